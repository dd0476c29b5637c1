// Routing of native-file rows into a reading target, and the index bounds and
// finishing steps every read ends with.
#include "formats/native_sink.h"

#include <algorithm>
#include <utility>

#include "formats/native_strings.h"
#include "formats/text_decode.h"
#include "model/document_shift.h"
#include "model/finite.h"

// An Insert's rows go only to groups of this read: the groups already there are
// an earlier import's preview, still waiting, whose ids the renumbering gave and
// the file may use too.
NativeSink::NativeSink(NativeTarget& target, const std::string& folder, int version, size_t fileBytes)
    : target_(target), folder_(folder), version_(version),
      texturesBefore_(target.textures.size()), linksBefore_(target.links.GetCount()),
      strokesLeft_(fileBytes > kLeastTextStrokes / kTextStrokesPerFileByte ? fileBytes * kTextStrokesPerFileByte
                                                                            : kLeastTextStrokes) {
    if (!Inserting())
        for (size_t g = target.groups.GetCount(); g-- > 0;) groupIndex_[target.groups[g].id] = g;
    for (size_t i = 0; i < target.textures.size(); ++i) textureIndex_[target.textures[i]] = i + 1;
}

CadGroup& NativeSink::GroupFor(int32_t id) {
    if (lastGroup_ != kNoGroup && id == lastGroupId_) return target_.groups[lastGroup_];
    const auto found = groupIndex_.find(id);
    if (found != groupIndex_.end()) {
        lastGroupId_ = id;
        lastGroup_ = found->second;
        return target_.groups[lastGroup_];
    }
    CadGroup& group = target_.groups.AGroup.AddNew();
    group.SetId(id);
    lastGroupId_ = id;
    lastGroup_ = groupIndex_[id] = target_.groups.GetCount() - 1;
    return group;
}

std::string BareFileName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return std::string();
    return path.substr(0, cut == 0 ? 1 : cut);  // a file in the root folder
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void NativeSink::Begin() {
    if (Inserting()) {
        target_.insert->textureMap.clear();
        return;
    }
    target_.textures.clear();
    textureIndex_.clear();
    texturesBefore_ = 0;
}

// Open keeps top-level rows top-level; Insert puts every row of a 2.0, 3.0 or
// 4.0 file into a group.
bool NativeSink::ToGroups() const { return Inserting() && version_ >= 2; }

int32_t NativeSink::RoutedGroup(int32_t groupId) const {
    if (Inserting() && version_ == 2) return target_.insert->version2GroupId;
    return groupId;
}

bool NativeSink::Line(CadLine& line, int32_t groupId) {
    if (!IsFinite(line)) {
        Skip();
        return false;
    }
    groupId = RoutedGroup(groupId);
    if (groupId == 0 && !ToGroups()) target_.lines.Append(line);
    else GroupFor(groupId).AddLine(line);
    return true;
}

// The triangle just built is left out: a group made for it alone goes too.
void NativeSink::LeaveOutLastTriangle(CadTriangleArray& into, size_t groupsBefore) {
    into.RemoveAt(into.GetCount() - 1, 1);
    if (target_.groups.GetCount() != groupsBefore) {
        groupIndex_.erase(target_.groups[groupsBefore].id);
        target_.groups.AGroup.RemoveAt(groupsBefore, 1);
        lastGroup_ = kNoGroup;
    }
    Skip();
}

void NativeSink::MapTextureIndex(int32_t& k) {
    if (Inserting() && version_ >= 3) {
        const auto& map = target_.insert->textureMap;
        k = (k >= 1 && static_cast<size_t>(k) < map.size()) ? map[k] : 0;
    } else if (Inserting() && k < 0) {
        // No list entry has a negative index: as on Open, no texture, rather
        // than letting the shift land it on an unrelated texture of the document.
        k = 0;
    } else if (Inserting() && k != 0) {
        // Shifted past the list's earlier entries; a sum beyond 32 bits is out
        // of every list, so it becomes 0 here rather than overflow.
        const long long shifted = static_cast<long long>(k) + static_cast<long long>(texturesBefore_);
        k = shifted > INT32_MAX ? 0 : static_cast<int32_t>(shifted);
    }
    lowestTexture_ = std::min(lowestTexture_, k);
    highestTexture_ = std::max(highestTexture_, k);
}

bool NativeSink::Text(CadText& text, const Point3& insertion, int32_t justification, int32_t mirrored,
                      int32_t plane, double angle, double height, const Point3& colour, std::string fontName,
                      int32_t groupId) {
    const size_t index = textsRead_++;
    std::u16string content = std::move(text.text);
    if (!utf8_.Empty()) {
        std::string whole;
        if (utf8_.Take(static_cast<uint8_t>(Utf8StringKind::kText), index, TextToLatin1(content), whole))
            content = Utf8ToText(whole);
        WholeString(Utf8StringKind::kFontName, index, fontName);
    }
    justification = std::clamp<int32_t>(justification, 1, 9);
    plane = std::clamp<int32_t>(plane, 0, 2);
    mirrored = mirrored != 0 ? 1 : 0;
    text.SetAttributes(insertion, justification, mirrored, plane, angle, height, colour);
    text.SetFontName(fontName);
    const bool beyondAllowance = text.LayoutWithin(content, strokesLeft_);
    strokesLeft_ -= std::min(strokesLeft_, static_cast<size_t>(text.strokes.GetCount()));
    // A height or place too large for the layout to stay finite is damage too.
    if (!IsFinite(text)) {
        Skip();
        return false;
    }
    if (beyondAllowance) ++textsBeyondAllowance_;
    groupId = RoutedGroup(groupId);
    if (groupId == 0 && !ToGroups()) {
        target_.texts.Append(std::move(text));
    } else {
        GroupFor(groupId).AddText(text);
    }
    return true;
}

void NativeSink::WholeString(Utf8StringKind kind, size_t index, std::string& field) {
    std::string whole;
    // The field was read from ISO-8859-1 bytes, so it converts back to them.
    if (utf8_.Take(static_cast<uint8_t>(kind), index, Utf8ToLatin1(field), whole)) field = std::move(whole);
}

// The texture map of an Insert starts afresh at each texture section: a file
// without one leaves the map empty.
void NativeSink::TextureSection() {
    if (Inserting() && version_ >= 3) target_.insert->textureMap.assign(1, 0);
}

void NativeSink::Texture(const std::string& row) {
    const std::string bare = BareFileName(row);
    const std::string path = folder_.empty() ? bare : folder_ + "/" + bare;
    TexturePaths& list = target_.textures;
    if (!(Inserting() && version_ >= 3)) {
        list.push_back(path);
        return;
    }
    // Insert of 3.0/4.0 merges: an equal entry (the last one) is reused.
    size_t& index = textureIndex_[path];
    if (index == 0) {
        list.push_back(path);
        index = list.size();
    }
    target_.insert->textureMap.push_back(static_cast<int32_t>(std::min<size_t>(index, INT32_MAX)));
}

void NativeSink::Name(const std::string& name, const std::string& description) {
    const size_t index = namesRead_++;
    GroupName& entry = target_.names.AddNew();
    entry.name = name;
    entry.description = description;
    if (utf8_.Empty()) return;
    WholeString(Utf8StringKind::kGroupName, index, entry.name);
    WholeString(Utf8StringKind::kDescription, index, entry.description);
}

void NativeSink::Link(int32_t groupId, int32_t nameIndex) {
    GroupNameLink& link = target_.links.AddNew();
    link.groupId = groupId;
    link.nameIndex = nameIndex;
}

// A texture index names an entry of the list or nothing (0). The pass over
// every triangle is made only when a row named something else.
void NativeSink::BoundTextureIndices() {
    const long long count = static_cast<long long>(target_.textures.size());
    if (lowestTexture_ >= 0 && highestTexture_ <= count) return;
    const auto bound = [count](CadTriangleArray& tris) {
        for (size_t i = 0; i < tris.GetCount(); ++i) {
            int32_t& k = tris[i].textureIndex;
            if (k < 0 || k > count) k = 0;
        }
    };
    bound(target_.triangles);
    for (size_t g = 0; g < target_.groups.GetCount(); ++g) bound(target_.groups[g].triangles);
}

// A link's name index names an entry of the name table or no name (0). Open's
// table starts with the placeholder entry 0; Insert's file table has none, so
// its indices run from 1 to its count. A link naming no entry at all is
// dropped: pointed at any entry, it would give its group a name the file never
// gave it, and it would hide a later link of the same group.
void NativeSink::BoundNameIndices() {
    GroupNameLinkArray& links = target_.links;
    const long long count = static_cast<long long>(target_.names.GetCount());
    const long long last = Inserting() ? count : count - 1;
    size_t kept = linksBefore_;
    for (size_t i = linksBefore_; i < links.GetCount(); ++i) {
        const int32_t n = links[i].nameIndex;
        if (n < 0 || n > last) continue;
        if (kept != i) links[kept] = links[i];
        ++kept;
    }
    links.RemoveAt(kept, links.GetCount() - kept);
}

void NativeSink::Finish(bool complete) {
    if (complete) utf8_.CountUnused();
    BoundTextureIndices();
    BoundNameIndices();
    for (size_t g = 0; g < target_.groups.GetCount(); ++g) target_.groups[g].UpdateBasePoint();
    if (Inserting()) return;
    offsetDropped_ = ApplyOriginOffset(target_);
}

// An offset that is not a finite number would turn every coordinate into one
// too: it is damage, and the document keeps its coordinates as stored.
OffsetDropped ApplyOriginOffset(NativeTarget& target) {
    const Point3 off = target.originOffset;
    if (off.x == 0 && off.y == 0 && off.z == 0) return OffsetDropped::kNo;
    target.originOffset = Point3{};
    if (!IsFinite(off)) return OffsetDropped::kNotANumber;
    const Point3 by{-off.x, -off.y, -off.z};
    // The coordinates read are what the user saw, under no offset yet.
    const ShiftVerdict verdict =
        CheckShift(target.lines, target.triangles, target.texts, target.groups, {}, by, Point3{});
    if (verdict == ShiftVerdict::kRoundedAway) return OffsetDropped::kRoundsAway;
    if (verdict != ShiftVerdict::kKept ||
        !TranslateDocumentAndCopies(target.lines, target.triangles, target.texts, target.groups, {}, by))
        return OffsetDropped::kOutOfRange;
    target.originOffset = off;
    return OffsetDropped::kNo;
}
