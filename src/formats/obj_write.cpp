// The OBJ writer: per group, its distinct positions, texture coordinates and
// normals (exact equality, first met first written), then one face line per
// triangle; numbers run on across groups. Lookups go through flat hash tables,
// so a group of a million triangles costs no more than a pass over it.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/c_number.h"
#include "formats/message_text.h"
#include "formats/obj_file.h"
#include "formats/safe_file.h"
#include "formats/text_decode.h"
#include "model/host.h"

namespace {

using Value = std::array<double, 3>;  // a texture coordinate leaves the third 0

// The distinct values of one kind in one group, in the order first met.
class ValueTable {
public:
    void Clear() {
        values_.clear();
        std::fill(slots_.begin(), slots_.end(), 0u);
    }
    const std::vector<Value>& Values() const { return values_; }

    // The entry equal to v (the first made), or -1.
    long Find(const Value& v) const {
        if (slots_.empty()) return -1;
        for (size_t s = Hash(v) & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s] == 0) return -1;
            const Value& e = values_[slots_[s] - 1];
            if (e[0] == v[0] && e[1] == v[1] && e[2] == v[2]) return static_cast<long>(slots_[s] - 1);
        }
    }

    // A new entry at the end; it is found by later lookups unless an equal one
    // was made before it (or it equals nothing, holding a NaN).
    long Add(const Value& v) {
        values_.push_back(v);
        const long index = static_cast<long>(values_.size() - 1);
        if (v[0] != v[0] || v[1] != v[1] || v[2] != v[2] || Find(v) >= 0) return index;
        if (values_.size() * 2 > slots_.size()) Grow();
        Place(static_cast<uint32_t>(index + 1));
        return index;
    }

private:
    static size_t Hash(const Value& v) {
        uint64_t h = 0x9E3779B97F4A7C15ULL;
        for (double d : v) {
            if (d == 0) d = 0;  // -0 equals 0, so both hash alike
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 0xFF51AFD7ED558CCDULL;
            h ^= h >> 32;
        }
        return static_cast<size_t>(h);
    }
    void Place(uint32_t entry) {
        size_t s = Hash(values_[entry - 1]) & (slots_.size() - 1);
        while (slots_[s] != 0) s = (s + 1) & (slots_.size() - 1);
        slots_[s] = entry;
    }
    void Grow() {
        std::vector<uint32_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, 0u);
        for (uint32_t entry : old)
            if (entry != 0) Place(entry);
    }

    std::vector<Value> values_;
    std::vector<uint32_t> slots_;  // entry + 1, 0 for an empty slot
};

const char* const kBlockBreak = "\n\r\n";  // a line holding one line feed

class ObjWriter {
public:
    ObjWriter(const CadGroupArray& groups, const Point3& offset) : groups_(groups), offset_(offset) {}
    std::string Run();

private:
    void Group(const CadGroup& group);
    void Values(const char* tag, const ValueTable& table, int count, const Value& shift);

    const CadGroupArray& groups_;
    Point3 offset_;
    ValueTable positions_, uvs_, normals_;
    std::vector<std::array<long, 9>> faces_;
    long long before_[3] = {0, 0, 0};  // entries of each kind written for earlier groups
    std::string out_;
};

std::string ObjWriter::Run() {
    for (size_t g = 0; g < groups_.GetCount(); ++g) Group(groups_[g]);
    return std::move(out_);
}

// A triangle's corners are all looked up before any of them is added, so a
// value new at two of its corners makes two equal entries.
template <class Get>
void Corners(ValueTable& table, const CadTriangle& t, Get get, long* out) {
    Value v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = get(t, k);
        out[3 * k] = table.Find(v[k]);
    }
    for (int k = 0; k < 3; ++k)
        if (out[3 * k] < 0) out[3 * k] = table.Add(v[k]);
}

void ObjWriter::Group(const CadGroup& group) {
    positions_.Clear();
    uvs_.Clear();
    normals_.Clear();
    faces_.clear();
    const CadTriangleArray& triangles = group.triangles;
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        std::array<long, 9> f;
        Corners(positions_, t, [](const CadTriangle& c, int k) { const Point3& p = c.Vertex(k); return Value{p.x, p.y, p.z}; }, &f[0]);
        Corners(uvs_, t, [](const CadTriangle& c, int k) { const Uv& p = c.UvAt(k); return Value{p.u, p.v, 0}; }, &f[1]);
        Corners(normals_, t, [](const CadTriangle& c, int k) { const Point3& p = c.Normal(k); return Value{p.x, p.y, p.z}; }, &f[2]);
        faces_.push_back(f);
    }
    Values("v ", positions_, 3, {offset_.x, offset_.y, offset_.z});
    Values("vt ", uvs_, 2, {0, 0, 0});
    Values("vn ", normals_, 3, {0, 0, 0});
    out_ += kBlockBreak;
    for (const auto& f : faces_) {
        out_ += "f ";
        for (int k = 0; k < 9; ++k) {
            AppendInt(out_, before_[k % 3] + f[k] + 1);
            out_ += k == 8 ? "\r\n" : k % 3 == 2 ? " " : "/";
        }
    }
    before_[0] += static_cast<long long>(positions_.Values().size());
    before_[1] += static_cast<long long>(uvs_.Values().size());
    before_[2] += static_cast<long long>(normals_.Values().size());
}

void ObjWriter::Values(const char* tag, const ValueTable& table, int count, const Value& shift) {
    out_ += kBlockBreak;
    for (const Value& v : table.Values()) {
        out_ += tag;
        for (int k = 0; k < count; ++k) {
            if (k > 0) out_ += ' ';
            AppendFixed6(out_, v[k] + shift[k]);
        }
        out_ += "\r\n";
    }
}

}  // namespace

std::string EncodeObj(const CadGroupArray& groups, const Point3& originOffset) {
    return ObjWriter(groups, originOffset).Run();
}

bool ObjFile::Export(const std::string& path, const CadGroupArray& groups, const Point3& originOffset) {
    // Said through the owner (in the history) and in a box.
    const auto failed = [this](const std::string& text) {
        SendStatus(text);
        ModelHost& host = GetModelHost();
        host.ShowMessage(text, host.Translate("Fatal error"), kMsgOk | kMsgIconError);
        return false;
    };
    // An existing file is replaced only when it reads as text.
    if (FileExists(path)) {
        std::string bytes, text;
        if (!ReadWholeFile(path, bytes) || !DecodeModelText(bytes, text)) {
            return failed(FillMessage("Open file failed %s", "s", path));
        }
    }
    const SaveOutcome outcome = SaveFileAtomically(path, EncodeObj(groups, originOffset));
    // A file saved without the system's confirmation is saved all the same.
    if (!outcome.Done()) failed(SaveOutcomeText(path, outcome));
    return outcome.Saved();
}

std::string WithObjExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "obj") == 0) return path;
    return path + ".obj";
}
