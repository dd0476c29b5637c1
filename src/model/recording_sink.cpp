// Recording vertex sink: every call becomes one event in a list.
#include "model/recording_sink.h"

#include <string>

namespace {

// Builds an event with only its kind set; every other field keeps the default from SinkEvent, so
// fields a kind does not use read as zero or kTriangles in tests that compare whole events.
SinkEvent Event(SinkEvent::Kind kind) {
    SinkEvent e;
    e.kind = kind;
    return e;
}

// Shared by Normal, Color and Vertex, which differ only in kind; the point is stored in value.
SinkEvent PointEvent(SinkEvent::Kind kind, const Point3& value) {
    SinkEvent e = Event(kind);
    e.value = value;
    return e;
}

}  // namespace

void RecordingSink::Begin(SinkBatch batch) {
    SinkEvent e = Event(SinkEvent::kBegin);
    e.batch = batch;
    events_.push_back(e);
}

void RecordingSink::End() { events_.push_back(Event(SinkEvent::kEnd)); }

void RecordingSink::BindTexture(uint32_t name) {
    SinkEvent e = Event(SinkEvent::kBind);
    e.name = name;
    events_.push_back(e);
}

void RecordingSink::TexCoord(float s, float t) {
    SinkEvent e = Event(SinkEvent::kTexCoord);
    e.s = s;
    e.t = t;
    events_.push_back(e);
}

void RecordingSink::Normal(const Point3& n) { events_.push_back(PointEvent(SinkEvent::kNormal, n)); }

void RecordingSink::Color(const Point3& rgb) { events_.push_back(PointEvent(SinkEvent::kColor, rgb)); }

void RecordingSink::Vertex(const Point3& p) { events_.push_back(PointEvent(SinkEvent::kVertex, p)); }

// A linear scan over every event; an empty list gives zero.
size_t RecordingSink::Count(SinkEvent::Kind kind) const {
    size_t n = 0;
    for (const SinkEvent& e : events_) n += (e.kind == kind) ? 1 : 0;
    return n;
}

std::vector<Point3> RecordingSink::Vertices() const {
    std::vector<Point3> out;
    for (const SinkEvent& e : events_)
        if (e.kind == SinkEvent::kVertex) out.push_back(e.value);
    return out;
}

std::vector<uint32_t> RecordingSink::Bindings() const {
    std::vector<uint32_t> out;
    for (const SinkEvent& e : events_)
        if (e.kind == SinkEvent::kBind) out.push_back(e.name);
    return out;
}

// kLetters must stay in the order of SinkEvent::Kind, since each kind's value indexes it: kBind is
// 2 and gives 'X'. A Begin, three Vertex calls and an End give "BVVVE".
std::string RecordingSink::Trace() const {
    static const char kLetters[] = "BEXTNCV";
    std::string out;
    out.reserve(events_.size());
    for (const SinkEvent& e : events_) out.push_back(kLetters[e.kind]);
    return out;
}
