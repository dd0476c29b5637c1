// The lines of a DXF drawing as group-code/value pairs, for the reader: a
// pair that cannot be one is damage, noted by its line and passed over so
// that one lost or extra line costs the record it is in and no other.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/dxf/dxf_file.h"

namespace dxfpairs {

// Blanks are looked at byte by byte: a line rarely has any, and searching a
// set for each byte costs a call.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

inline std::string_view Trim(std::string_view s) {
    size_t first = 0, end = s.size();
    while (first < end && IsBlank(s[first])) ++first;
    while (end > first && IsBlank(s[end - 1])) --end;
    return s.substr(first, end - first);
}

// A whole (trimmed) value as a decimal integer that fits 32 bits.
inline bool ParseInt(std::string_view s, int32_t& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int32_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

// A whole (trimmed) value as a finite C-locale real; infinities and NaN would
// defeat every later comparison and bound, so they do not parse.
inline bool ParseReal(std::string_view s, double& out) {
    s = Trim(s);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A line that reads as a record's name, the value of a code 0: a word of
// letters, digits and a few marks, never a number.
inline bool IsRecordName(std::string_view s) {
    s = Trim(s);
    bool letter = false;
    for (const char c : s) {
        const bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!isLetter && !(c >= '0' && c <= '9') && c != '_' && c != '-' && c != '$' && c != '.') return false;
        letter = letter || isLetter;
    }
    return letter;
}

// The highest group code there is (extended data).
constexpr int32_t kLastGroupCode = 1071;

// The file as group-code/value pairs: a code line, then its value line. Lines
// end at LF (a CR before it is dropped), or at CR in a file that has no LF. A
// pair that cannot be one (a code line that is no group code, a record name
// that is a number) is damage: the reading goes on from the next line that
// starts a record ("0" followed by a name), so one lost or extra line costs
// the record it is in and no other. Every damage is noted by its line.
class PairReader {
public:
    explicit PairReader(std::string_view text)
        : text_(text), lineEnd_(text.find('\n') == std::string_view::npos ? '\r' : '\n') {}

    // Takes the next pair; false at the end of the file (a code left without
    // its value there ends the file too). Comments are passed over; the one
    // this program's export writes before the lines of a text is kept until
    // TakeLinesMark. Called once a pair in every loop of the reader, so kept
    // inline there.
    __attribute__((always_inline)) bool Next() {
        if (held_) {
            held_ = false;
            passed_ = 0;
            return true;
        }
        const size_t before = report_.damagedPlaces;
        const bool got = NextPair();
        if (got && code_ == 999) return PassComments(before);
        passed_ = report_.damagedPlaces > before ? kPassedDamage : 0;
        return got;
    }
    // The next Next gives the pair just taken again.
    void Hold() { held_ = true; }
    // The number of lines the last mark announced (0 without one), which it
    // then forgets.
    int32_t TakeLinesMark() { return std::exchange(linesMark_, 0); }
    // True when damage was passed over on the way to the pair just taken.
    bool PassedDamage() const { return (passed_ & kPassedDamage) != 0; }
    // True when the pair just taken follows a comment that reads as a
    // record's name: inside a record, the line that stood there as that
    // record's "0" was damaged into "999", and the record joined the one
    // before it. The comment's code line and text (the first such comment
    // of the run).
    bool AfterNamedComment() const { return (passed_ & kPassedNamedComment) != 0; }
    size_t CommentLine() const { return commentLine_; }
    std::string_view CommentName() const { return commentName_; }
    // True when the pair just taken follows comments, any at all.
    bool AfterComment() const { return (passed_ & kPassedComment) != 0; }
    int32_t Code() const { return code_; }
    std::string_view Value() const { return Trim(value_); }
    // Texts keep their blanks.
    std::string_view RawValue() const { return value_; }
    // A value that does not read as its code's kind is damage too; the target
    // keeps what it held.
    bool Int(int32_t& out) { return Checked(ParseInt(value_, out)); }
    bool Real(double& out) { return Checked(ParseReal(value_, out)); }

    // True when the record name of the last pair stood on a code line: the
    // "0" before it was lost, or the code line was damaged into a name.
    bool NameOnCodeLine() const { return lastValue_.number == lastCodeNumber_; }
    // The line of the last pair's value, from 1, and where it starts in the
    // file; the line of its code.
    size_t ValueLine() const { return lastValue_.number; }
    size_t ValueOffset() const { return lastValue_.offset; }
    size_t CodeLine() const { return lastCodeNumber_; }
    // The line at offset, which stands at or before the last pair's value:
    // counted back from that, over the lines between.
    size_t LineOf(size_t offset) const {
        if (offset >= lastValue_.offset) return lastValue_.number;
        const auto from = text_.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto to = text_.begin() + static_cast<std::ptrdiff_t>(lastValue_.offset);
        return lastValue_.number - static_cast<size_t>(std::count(from, to, lineEnd_));
    }
    // The codes of the two pairs after the last one, read ahead without
    // taking them; -1 past the end of the file or where a line is no group
    // code.
    void CodesAhead(int32_t& first, int32_t& second) const {
        size_t offset = pos_, next = 0;
        first = second = -1;
        if (held_) first = code_;
        else if (offset >= text_.size() || !ParseCode(LineAt(offset, next), first)) return;
        else LineAt(next, offset);  // its value
        if (offset >= text_.size() || !ParseCode(LineAt(offset, next), second)) second = -1;
    }
    // The line that starts at offset, trimmed.
    std::string_view LineFrom(size_t offset) const {
        size_t next = 0;
        return Trim(LineAt(offset, next));
    }
    // The value line just before the last pair's code line: the value of the
    // pair before it, when nothing stood between them.
    std::string_view ValueBefore() const {
        const size_t code = LineStartBefore(lastValue_.offset);
        if (code == 0 || code >= lastValue_.offset) return {};
        size_t next = 0;
        return Trim(LineAt(LineStartBefore(code), next));
    }
    // The line of the damage noted last; 0 before any.
    size_t LastDamageLine() const { return report_.damagedPlaces > 0 ? lastDamage_ : 0; }

    // A line that broke the run of pairs: a code line that is no group
    // code, or a "0" whose value is no record's name (a carriage return
    // inside a line is dropped, and breaks nothing). Whose damage it was, the
    // record being read or the one after it, the reader tells from what
    // stands around it: where the damaged pair's value line starts and where
    // the reading went on.
    struct Break {
        size_t value = 0;   // where the value line of the damaged pair starts
        size_t resume = 0;  // where the reading went on
        bool zero = false;  // the damaged pair's code was "0"
        bool echo = false;  // the pair before it held its own code as its value (its code line doubled)
    };
    size_t Breaks() const { return breaks_; }
    const Break& LastBreak() const { return break_; }
    // Values that did not read as their code's kind, so far.
    size_t ValueFaults() const { return valueFaults_; }
    // Where the line after the one at offset starts.
    size_t LineAfter(size_t offset) const {
        size_t next = 0;
        LineAt(offset, next);
        return next;
    }
    // The group codes below 64 of the pairs from offset up to the first
    // pair of code 0 or the offset end, a bit each: a line that is no code
    // where a code stands is passed over alone, so pairs a line out of step
    // are still found. Read ahead without taking anything, where damage
    // asks whose pairs they are.
    uint64_t CodesBetween(size_t offset, size_t end) const {
        uint64_t codes = 0;
        int32_t code = 0;
        size_t next = 0, after = 0;
        while (offset < end && offset < text_.size()) {
            if (!ParseCode(LineAt(offset, next), code)) {
                offset = next;
                continue;
            }
            if (code == 0 || next >= text_.size()) break;
            if (code < 64) codes |= uint64_t{1} << code;
            LineAt(next, after);
            offset = after;
        }
        return codes;
    }
    // The group code of the line at offset, -1 where it is none.
    int32_t CodeAt(size_t offset) const {
        size_t next = 0;
        int32_t code = -1;
        if (offset >= text_.size() || !ParseCode(LineAt(offset, next), code)) return -1;
        return code;
    }
    // True when a pair of that code comes after the last one taken, before
    // the next record's name.
    bool RecordAheadHolds(int32_t wanted) const {
        size_t offset = pos_, next = 0, end = 0;
        int32_t code = 0;
        while (offset < text_.size() && ParseCode(LineAt(offset, next), code) && code != 0 && next < text_.size()) {
            if (code == wanted) return true;
            LineAt(next, end);
            offset = end;
        }
        return false;
    }
    // The same of the pairs after the last one taken, up to the next
    // record's name; with the last pair's own code when withLast.
    uint64_t RecordCodesAhead(bool withLast) const {
        const uint64_t codes = withLast && code_ < 64 ? uint64_t{1} << code_ : 0;
        return codes | CodesBetween(pos_, text_.size());
    }
    // The code line of the first pair after the record whose name is the
    // line at offset (numbered line), and before the line end, whose value
    // reads value; 0 when none does. A record's pairs are read again only
    // where the record after it shows damage.
    size_t FindValue(size_t offset, size_t line, size_t end, std::string_view value) const {
        size_t next = 0, after = 0;
        LineAt(offset, next);
        for (size_t number = line + 1; number + 1 < end && next < text_.size(); number += 2) {
            LineAt(next, next);
            if (next >= text_.size()) break;
            if (Trim(LineAt(next, after)) == value) return number;
            next = after;
        }
        return 0;
    }
    // The name of the first record after the one whose pairs are being
    // taken that skip (called with each name) does not pass over, read ahead
    // without taking anything; empty when damage or the end of the file comes
    // first.
    template <class Skip>
    std::string_view RecordAhead(Skip skip) const {
        if (held_ && code_ == 0 && !skip(Value())) return Value();
        size_t offset = pos_, next = 0, after = 0;
        int32_t code = 0;
        while (offset < text_.size() && ParseCode(LineAt(offset, next), code) && next < text_.size()) {
            const std::string_view value = LineAt(next, after);
            if (code == 0 && !IsRecordName(value)) return {};
            if (code == 0 && !skip(Trim(value))) return Trim(value);
            offset = after;
        }
        return {};
    }
    // True when another pair follows the last one, at once or, past damage,
    // where the next record starts. Lines that form no pair (blanks, stray
    // bytes after the end) do not count, and nothing is noted.
    bool PairFollows() const {
        size_t offset = pos_, next = 0, after = 0;
        int32_t code = 0;
        while (offset < text_.size() && ParseCode(LineAt(offset, next), code) && next < text_.size()) {
            const std::string_view value = LineAt(next, after);
            if (code != 999 && (code != 0 || IsRecordName(value))) return true;
            if (code != 999) break;
            offset = after;  // a comment
        }
        return RecordFrom(offset) < text_.size();
    }

    // Notes damage at the value of the last pair (one that reads but cannot
    // be what its place asks for), or at its code line, or at a line taken
    // before.
    void MarkDamage() { Damage(lastValue_.number); }
    void MarkDamageAtCode() { Damage(lastCodeNumber_); }
    void MarkDamageAt(size_t line) { Damage(line); }
    // Notes damage at the start of the last pair: the comment before it that
    // stood as a record's "0", else its code line.
    void MarkDamageAtPair() { Damage(AfterNamedComment() ? commentLine_ : lastCodeNumber_); }
    const DxfReadReport& Report() const { return report_; }

private:
    struct Line {
        std::string_view text;
        size_t offset = 0;  // where the line starts in the file
        size_t number = 0;  // from 1
    };

    // Everything it calls but the handling of damage is kept inline in it.
    __attribute__((flatten)) bool NextPair() {
        for (;;) {
            Line code, value;
            if (!Take(code, codeStore_) || !Take(value, valueStore_)) return false;
            codeLine_ = code.text;
            value_ = value.text;
            if (!ParseCode(codeLine_, code_)) {
                if (NoCode(code, value)) return true;
                continue;
            }
            if (code_ == 0 && !IsRecordName(value_)) {
                Damage(value.number);
                Resync(value);
                NoteBreak(value.offset, true);
                continue;
            }
            lastValue_ = value;
            lastCodeNumber_ = code.number;
            return true;
        }
    }

    // A code line that is no group code is damage. When the "0" before a
    // record's name was lost, the name starts the record and its pairs follow
    // in step: the pair (0, name) is taken and true returned. A name followed
    // by anything else is a garbled line of its own, so it does not start a
    // record after a value that reads "0" either; the reading goes on from the
    // next record. Kept apart from the taking of sound pairs, which it would
    // slow.
    __attribute__((noinline)) bool NoCode(const Line& code, const Line& value) {
        Damage(code.number);
        int32_t next = 0;
        const bool name = StartsRecord(Trim(codeLine_));
        if (name && ParseCode(value_, next) && PairInStep(value.offset)) {
            TakeAsName(code, value);
            return true;
        }
        Resync(name ? code : lastValue_);
        NoteBreak(value.offset);
        return false;
    }

    __attribute__((noinline, cold)) void NoteBreak(size_t value, bool zero = false) {
        ++breaks_;
        int32_t echoed = -1, code = -2;
        size_t next = 0;
        // Read again from the file: the line taken may be held in a store
        // that later lines have reused.
        const bool echo = lastValue_.number > 1 && ParseCode(Trim(LineAt(lastValue_.offset, next)), echoed) &&
                          ParseCode(Trim(LineAt(LineStartBefore(lastValue_.offset), next)), code) && echoed == code;
        break_ = Break{value, pos_, zero, echo};
    }

    // The names whose loss would cost a whole section or an entity the
    // reader knows.
    static bool StartsRecord(std::string_view name) {
        static const char* const kNames[] = {"SECTION", "ENDSEC", "EOF",  "LINE",
                                             "3DFACE",  "MTEXT",  "TEXT", "LWPOLYLINE"};
        for (const char* known : kNames)
            if (name == known) return true;
        return false;
    }

    // True when the lines from offset on read as a code and its value, then
    // as a code or the end of the file.
    bool PairInStep(size_t offset) const {
        size_t valueAt = 0, codeAt = 0, after = 0;
        int32_t code = 0;
        if (!ParseCode(LineAt(offset, valueAt), code) || valueAt >= text_.size()) return false;
        LineAt(valueAt, codeAt);
        return codeAt >= text_.size() || ParseCode(LineAt(codeAt, after), code);
    }

    // Takes the pairs after a comment up to the first that is none, keeping
    // the mark of the lines of a text, and the first comment that reads as a
    // record's name; notes what was passed since damage had been noted in
    // places. Comments are few: kept out of the reading loops.
    __attribute__((noinline)) bool PassComments(size_t places) {
        bool got = true;
        commentLine_ = 0;
        while (got && code_ == 999) {
            int32_t lines = 0;
            if (ReadTextLinesMark(Value(), lines)) linesMark_ = lines;
            if (commentLine_ == 0 && IsRecordName(value_)) {
                commentLine_ = lastCodeNumber_;
                commentName_.assign(Value());
            }
            got = NextPair();
        }
        passed_ = (report_.damagedPlaces > places ? kPassedDamage : 0) | kPassedComment |
                  (commentLine_ != 0 ? kPassedNamedComment : 0);
        return got;
    }

    // The pair (0, the code line); the line taken as its value is read again.
    void TakeAsName(const Line& code, const Line& value) {
        valueStore_.assign(codeLine_);
        code_ = 0;
        value_ = valueStore_;
        pos_ = value.offset;
        number_ = value.number - 1;
        lastValue_ = code;
        lastCodeNumber_ = code.number;
    }

    static bool ParseCode(std::string_view s, int32_t& code) {
        return ParseInt(s, code) && code >= 0 && code <= kLastGroupCode;
    }

    // Where the line before the one that starts at offset starts.
    size_t LineStartBefore(size_t offset) const {
        if (offset < 2) return 0;
        const size_t end = text_.rfind(lineEnd_, offset - 2);
        return end == std::string_view::npos ? 0 : end + 1;
    }

    // The line at offset, without its line end; next is where the one after starts.
    std::string_view LineAt(size_t offset, size_t& next) const {
        const size_t end = std::min(text_.find(lineEnd_, offset), text_.size());
        next = end < text_.size() ? end + 1 : end;
        std::string_view line = text_.substr(offset, end - offset);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // Takes the next line; a carriage return inside it is damage and is dropped
    // (store holds the mended line).
    bool Take(Line& line, std::string& store) {
        if (pos_ >= text_.size()) return false;
        line.offset = pos_;
        line.number = ++number_;
        line.text = LineAt(pos_, pos_);
        if (line.text.find('\r') != std::string_view::npos) {
            Damage(line.number);
            store.assign(line.text);
            store.erase(std::remove(store.begin(), store.end(), '\r'), store.end());
            line.text = store;
        }
        return true;
    }

    // Goes on from the first line, from the one given on, that starts a
    // record; to the end of the file when none does.
    void Resync(const Line& from) {
        size_t passed = 0;
        pos_ = RecordFrom(from.offset, &passed);
        number_ = (from.number == 0 ? 1 : from.number) + passed - 1;
    }

    // Where the first line, from offset on, that starts a record begins (the
    // end of the file when none does); passed, when given, counts the lines
    // before it.
    size_t RecordFrom(size_t offset, size_t* passed = nullptr) const {
        size_t lines = 0;
        while (offset < text_.size()) {
            size_t next = 0, after = 0;
            const std::string_view line = LineAt(offset, next);
            if (Trim(line) == "0" && next < text_.size() && IsRecordName(LineAt(next, after))) break;
            offset = next;
            ++lines;
        }
        if (passed != nullptr) *passed = lines;
        return offset;
    }

    bool Checked(bool ok) {
        if (!ok) {
            ++valueFaults_;
            Damage(lastValue_.number);
        }
        return ok;
    }

    // The first line noted is the lowest, whatever the order of the notes. A
    // line noted again at once (a record whose damage two records show) is
    // one place. Kept out of the taking of sound pairs, which never calls it.
    // The lowest lines noted are kept, as many as a message names; a line
    // among them noted again is no new place.
    __attribute__((noinline, cold)) void Damage(size_t line) {
        if (report_.damagedPlaces > 0 && line == lastDamage_) return;
        lastDamage_ = line;
        std::vector<size_t>& places = report_.places;
        const auto at = std::lower_bound(places.begin(), places.end(), line);
        if (at != places.end() && *at == line) return;
        if (report_.damagedPlaces++ == 0 || line < report_.damagedLine) report_.damagedLine = line;
        if (places.size() < DxfReadReport::kMostPlacesSaid) places.insert(at, line);
        else if (at != places.end()) {
            places.pop_back();
            places.insert(at, line);
        }
    }

    std::string_view text_;
    char lineEnd_;
    size_t pos_ = 0;
    size_t number_ = 0;  // lines taken so far
    Line lastValue_;     // the value line of the last good pair
    size_t lastCodeNumber_ = 0;  // and its code line
    std::string_view codeLine_, value_;
    std::string codeStore_, valueStore_;
    int32_t code_ = 0;
    // What was passed on the way to the pair just taken.
    static constexpr uint8_t kPassedDamage = 1, kPassedNamedComment = 2, kPassedComment = 4;
    uint8_t passed_ = 0;
    size_t commentLine_ = 0;   // the code line of the last comment run's first named comment; 0 for none
    std::string commentName_;  // and its text
    size_t lastDamage_ = 0;    // the line last noted
    bool held_ = false;
    int32_t linesMark_ = 0;
    size_t breaks_ = 0;
    Break break_;
    size_t valueFaults_ = 0;
    DxfReadReport report_;
};

}  // namespace dxfpairs
