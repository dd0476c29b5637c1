// The 3DS chunk walk and the groups built from it. Every chunk is bounded by its
// parent and the file, every array by its chunk, every name by kMaxName; a walk
// that meets a chunk that does not fit stops there, keeps what it read and says
// at which byte (the file's end, for a file cut short). A main chunk length that
// disagrees with the chunks it holds gives way to them.
#include "formats/3ds/file_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "formats/message_text.h"
#include "formats/native_sink.h"
#include "formats/safe_file.h"
#include "model/free_ids.h"
#include "model/host.h"

namespace {

enum : uint16_t {
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    kObject = 0x4000,
    kMesh = 0x4100,
    kVertexList = 0x4110,
    kFaceList = 0x4120,
    kFaceMaterial = 0x4130,
    kTextureCoords = 0x4140,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kTextureMap = 0xA200,
    kMapFileName = 0xA300,
};

constexpr size_t kHeaderBytes = 6;
// The byte of the main chunk's length, after its identifier.
constexpr size_t kMainLengthAt = 2;

const char* const kTooManyRecords = "The 3ds file holds more than 1024 objects or materials";
const char* const kCornersBeyondLists =
    "The 3ds file has faces whose corners lie beyond its vertex or texture-coordinate list";

}  // namespace

int File3ds::Load(const std::string& path) {
    fileName = path;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowFatalError("Open failed");
        return 0;
    }
    return LoadBytes(bytes, FolderOf(path));
}

int File3ds::LoadBytes(std::string_view bytes, const std::string& folder) {
    directory = folder;
    materials.clear();
    objects.clear();
    damaged = endedEarly = mainLengthDamaged = cut_ = truncated_ = false;
    damagedAt = stopAt_ = 0;
    stop_ = Stop::kNone;
    depth_ = 0;
    file_ = ByteReader(bytes);
    main_ = Chunk3ds();

    if (!file_.U16(main_.id) || main_.id != kMain) {
        ShowFatalError("This is not a 3ds file");
        return 0;
    }
    SendStatus(FileLine(fileName, GetModelHost().Translate("Loading 3DS file...")));
    int32_t length = 0;
    if (!file_.I32(length)) {
        // The file ends inside the main chunk's header: nothing of the model is there.
        damaged = endedEarly = true;
        damagedAt = bytes.size();
        for (const std::string& line : DamageLines()) SendStatus(line);
        file_ = ByteReader(std::string_view());
        return 1;
    }
    main_.length = static_cast<uint32_t>(length);
    // A main chunk that claims more than the file holds is a cut file, or one
    // whose main length is damaged: its chunks are walked as far as the file
    // goes, and whether one of them is cut tells which. One whose length is
    // below its own header's was never given its length by its writer: it
    // spans the file.
    const bool claimsMore = main_.length > bytes.size();
    cut_ = claimsMore;
    if (main_.length < kHeaderBytes || claimsMore)
        main_.length = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));

    bool editorRead = false;
    const auto walkMain = [this, &editorRead] {
        WalkChildren(main_, [this, &editorRead](const Chunk3ds& child) {
            if (child.id != kEditor) return;
            ReadEditor(child);
            editorRead = true;
        });
    };
    walkMain();
    // A main chunk that ends before the file and before the model's own chunk
    // holds no model: the file's bytes after it are its chunks.
    if (!editorRead && stop_ == Stop::kNone && End(main_) < bytes.size() &&
        WidenMain(main_, std::min<size_t>(End(main_) + kHeaderBytes, bytes.size())))
        walkMain();
    // Every chunk whole, and the model's own chunk among them: the main length
    // is what is wrong. Without that chunk the file was cut before it.
    damaged = stop_ == Stop::kDamaged || truncated_ || (claimsMore && !editorRead);
    if (claimsMore && !damaged) mainLengthDamaged = true;
    damagedAt = stop_ == Stop::kDamaged ? stopAt_ : bytes.size();
    endedEarly = damaged && damagedAt == bytes.size();
    file_ = ByteReader(std::string_view());

    const char* refusal = nullptr;
    if (stop_ == Stop::kTooMany) refusal = kTooManyRecords;
    else if (!FaceIndicesFit()) refusal = kCornersBeyondLists;
    if (refusal) {
        materials.clear();
        objects.clear();
        ShowFatalError(refusal);
        return 0;
    }
    for (const std::string& line : DamageLines()) SendStatus(line);
    return 1;
}

std::vector<std::string> File3ds::DamageLines() const {
    std::vector<std::string> lines;
    if (mainLengthDamaged)
        lines.push_back(FileLine(fileName, FillMessage("The 3ds file is damaged at byte %d, in the length of its main "
                                                       "chunk; its chunks were read by their own lengths",
                                                       "d", std::to_string(kMainLengthAt))));
    if (damaged) {
        const char* format = endedEarly ? "The 3ds file ends early, at byte %d; the rest of the model is missing"
                                        : "The 3ds file is damaged at byte %d; reading stopped there";
        lines.push_back(FileLine(fileName, FillMessage(format, "d", std::to_string(damagedAt))));
    }
    return lines;
}

void File3ds::StopAt(size_t at, size_t end) {
    stop_ = Stop::kDamaged;
    stopAt_ = cut_ && end == file_.Limit() ? end : at;
}

bool File3ds::StoppedByCut() const { return stop_ == Stop::kDamaged && stopAt_ == file_.Limit(); }

// A child must start inside its parent and end inside it (and so inside the
// file, which bounds the main chunk).
bool File3ds::ReadChunkHeader(const Chunk3ds& parent, Chunk3ds& child) {
    child.start = file_.Pos();
    WidenMain(parent, child.start + kHeaderBytes);
    size_t parentEnd = End(parent);
    int32_t length = 0;
    if (parentEnd - child.start < kHeaderBytes || !file_.U16(child.id) || !file_.I32(length)) {
        StopAt(child.start, parentEnd);
        return false;
    }
    child.length = static_cast<uint32_t>(length);
    if (child.length < kHeaderBytes) {
        StopAt(child.start);
        return false;
    }
    if (child.length > parentEnd - child.start && WidenMain(parent, child.start + child.length))
        parentEnd = End(parent);
    if (child.length > parentEnd - child.start) {
        // Past a parent that ends with the file: the file was cut here, so the
        // chunk keeps what is left of it. Past any other parent: damage.
        if (parentEnd != file_.Limit()) {
            StopAt(child.start);
            return false;
        }
        cut_ = truncated_ = true;
        child.length = static_cast<uint32_t>(parentEnd - child.start);
    }
    return true;
}

bool File3ds::WidenMain(const Chunk3ds& parent, size_t childEnd) {
    if (&parent != &main_ || childEnd <= End(main_) || childEnd > file_.Limit()) return false;
    mainLengthDamaged = true;
    main_.length = static_cast<uint32_t>(std::min<size_t>(file_.Limit(), UINT32_MAX));
    return true;
}

void File3ds::SkipChunk(const Chunk3ds& chunk) {
    if (stop_ == Stop::kNone) file_.Seek(End(chunk));
}

// Walks the children of a chunk from the reader's position to the chunk's end;
// each child is left exactly at its end whatever its reader consumed.
template <class Dispatch>
void File3ds::WalkChildren(const Chunk3ds& chunk, Dispatch dispatch) {
    while (stop_ == Stop::kNone && file_.Pos() < End(chunk)) {
        Chunk3ds child;
        if (!ReadChunkHeader(chunk, child)) return;
        dispatch(child);
        SkipChunk(child);
    }
}

// One nesting level more for a chunk walked by its own reader; false (and the
// walk stops) beyond kMaxDepth.
bool File3ds::Deeper(const Chunk3ds& chunk) {
    if (depth_ >= kMaxDepth) {
        StopAt(chunk.start);
        return false;
    }
    ++depth_;
    return true;
}

void File3ds::ReadEditor(const Chunk3ds& chunk) {
    WalkChildren(chunk, [this](const Chunk3ds& child) {
        if (child.id == kObject) {
            ReadObject(child);
        } else if (child.id == kMaterial) {
            if (materials.size() >= kMaxRecords) {
                stop_ = Stop::kTooMany;
                return;
            }
            materials.emplace_back();
            ReadMaterial(child);
        }
    });
}

void File3ds::ReadMaterial(const Chunk3ds& chunk) {
    WalkChildren(chunk, [this](const Chunk3ds& child) {
        if (child.id == kMaterialName) {
            ReadPayloadName(child, materials.back().name);
        } else if (child.id == kMapFileName) {
            ReadPayloadName(child, materials.back().mapFile);
        } else if (child.id == kTextureMap && Deeper(child)) {
            ReadMaterial(child);
            --depth_;
        }
    });
}

void File3ds::ReadObject(const Chunk3ds& chunk) {
    std::string name;
    if (!ReadName(chunk, name)) return;
    WalkChildren(chunk, [this, &name](const Chunk3ds& child) {
        if (child.id != kMesh) return;
        if (objects.size() >= kMaxRecords) {
            stop_ = Stop::kTooMany;
            return;
        }
        objects.emplace_back();
        objects.back().name = name;
        ReadMesh(child);
    });
}

void File3ds::ReadMesh(const Chunk3ds& chunk) {
    WalkChildren(chunk, [this](const Chunk3ds& child) { ReadMeshChild(child); });
}

void File3ds::ReadMeshChild(const Chunk3ds& child) {
    Object3ds& object = objects.back();
    switch (child.id) {
        case kVertexList:
            ReadFloats(child, 3, object.vertices);
            break;
        case kFaceList:
            ReadFaces(child);
            break;
        case kFaceMaterial:
            ReadFaceMaterial(child);
            break;
        case kTextureCoords:
            // A list cut short by the end of the file leaves the mesh without
            // texture coordinates rather than refusing its faces.
            if (ReadFloats(child, 2, object.uvs)) object.hasUv = 1;
            break;
        default:
            break;
    }
}

// The faces, then the chunks that follow them inside the face list, read as
// children of the mesh. A list cut short by the end of the file keeps the
// faces before the cut.
void File3ds::ReadFaces(const Chunk3ds& child) {
    Object3ds& object = objects.back();
    const size_t countAt = file_.Pos();
    uint16_t count = 0;
    const bool haveCount = file_.U16(count);
    if (!haveCount || size_t{count} * 8 > End(child) - file_.Pos()) {
        StopAt(countAt, End(child));
        if (!haveCount || !StoppedByCut()) return;
        count = static_cast<uint16_t>((End(child) - file_.Pos()) / 8);
    }
    object.indices.resize(size_t{count} * 3);
    uint16_t flags = 0;
    for (size_t f = 0; f < count; ++f) {
        file_.U16(object.indices[3 * f]);
        file_.U16(object.indices[3 * f + 1]);
        file_.U16(object.indices[3 * f + 2]);
        file_.U16(flags);
    }
    if (stop_ != Stop::kNone || !Deeper(child)) return;
    WalkChildren(child, [this](const Chunk3ds& nested) { ReadMeshChild(nested); });
    --depth_;
}

// The last material read so far with the name wins; a later one in the file is
// not seen.
void File3ds::ReadFaceMaterial(const Chunk3ds& child) {
    std::string name;
    if (!ReadName(child, name)) return;
    Object3ds& object = objects.back();
    object.materialIndex = 0;
    for (size_t m = 0; m < materials.size(); ++m)
        if (materials[m].name == name) object.materialIndex = static_cast<int>(m + 1);
}

bool File3ds::ReadFloats(const Chunk3ds& chunk, size_t perItem, std::vector<float>& out) {
    const size_t countAt = file_.Pos();
    uint16_t count = 0;
    if (!file_.U16(count) || size_t{count} * perItem * 4 > End(chunk) - file_.Pos()) {
        StopAt(countAt, End(chunk));
        return false;
    }
    out.resize(size_t{count} * perItem);
    for (float& value : out) file_.F32(value);
    return true;
}

// A name that the file's end cuts is the file's end; one longer than a name
// may be is damage.
bool File3ds::ReadName(const Chunk3ds& chunk, std::string& out) {
    const size_t at = file_.Pos();
    const size_t room = std::min(kMaxName, End(chunk) - at);
    std::string_view bytes;
    file_.Raw(room, bytes);
    const size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos) {
        StopAt(at, room < kMaxName ? End(chunk) : 0);
        return false;
    }
    out.assign(bytes.data(), zero);
    file_.Seek(file_.Pos() - room + zero + 1);
    return true;
}

bool File3ds::ReadPayloadName(const Chunk3ds& chunk, std::string& out) {
    std::string_view bytes;
    if (chunk.length - kHeaderBytes > kMaxName || !file_.Raw(chunk.length - kHeaderBytes, bytes)) {
        StopAt(chunk.start);
        return false;
    }
    out.assign(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
    return true;
}

bool File3ds::FaceIndicesFit() const {
    for (const Object3ds& object : objects) {
        const size_t vertices = object.vertices.size() / 3;
        const size_t uvs = object.hasUv ? object.uvs.size() / 2 : SIZE_MAX;
        for (uint16_t index : object.indices)
            if (index >= vertices || index >= uvs) return false;
    }
    return true;
}

// The texture path of each material with a map: the file of the map's name in
// the model's folder, found whatever its letter case (3DS tools often store
// names in capitals). A map that is not there keeps its name as written, and
// the history says which file is missing, once per name.
std::vector<std::string> File3ds::MapPaths() const {
    std::vector<std::string> paths(materials.size());
    for (size_t m = 0; m < materials.size(); ++m) {
        if (materials[m].mapFile.empty()) continue;
        const std::string bare = BareFileName(materials[m].mapFile);
        const std::string found = NameInFolderIgnoringCase(directory, bare);
        paths[m] = PathInFolder(directory, found.empty() ? bare : found);
    }
    for (const std::string& line : TextureNotFoundLines(paths)) SendStatus(line);
    return paths;
}

namespace {

// A face whose corners' positions or texture coordinates hold a number that is
// not finite is damage: it is left out, never let into the document.
bool CornersFinite(const Object3ds& object, size_t face) {
    for (size_t k = 0; k < 3; ++k) {
        const size_t i = object.indices[face + k];
        for (size_t a = 0; a < 3; ++a)
            if (!std::isfinite(object.vertices[3 * i + a])) return false;
        if (object.hasUv && !(std::isfinite(object.uvs[2 * i]) && std::isfinite(object.uvs[2 * i + 1]))) return false;
    }
    return true;
}

}  // namespace

// A read that made no triangle leaves no group and no texture behind: there
// would be nothing to place.
int File3ds::BuildGroups(CadGroupArray& groups, TexturePaths& textures) {
    const size_t groupsBefore = groups.GetCount(), texturesBefore = textures.size();
    FreeIdWalker ids(groups);
    int lastId = kFirstGroupId - 1;
    long triangleTotal = 0;
    long long skipped = 0;
    const std::vector<std::string> mapPaths = MapPaths();
    for (Object3ds& object : objects) {
        int textureIndex = 0;
        const int m = object.materialIndex;
        if (m >= 1 && static_cast<size_t>(m) <= mapPaths.size() && !mapPaths[static_cast<size_t>(m - 1)].empty()) {
            textures.push_back(mapPaths[static_cast<size_t>(m - 1)]);
            textureIndex = static_cast<int>(textures.size());
        }
        object.materialIndex = textureIndex;
        CadGroup& group = groups.AGroup.AddNew();
        lastId = ids.Next(lastId + 1);
        group.SetId(lastId);
        const std::vector<float>& v = object.vertices;
        const std::vector<float>& uv = object.uvs;
        for (size_t f = 0; f + 2 < object.indices.size(); f += 3) {
            if (!CornersFinite(object, f)) {
                ++skipped;
                continue;
            }
            CadTriangle& t = group.triangles.AddNew();
            for (int k = 0; k < 3; ++k) {
                const size_t i = object.indices[f + static_cast<size_t>(k)];
                t.Vertex(k) = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
                t.UvAt(k) = object.hasUv ? Uv{uv[2 * i], uv[2 * i + 1]} : Uv{};
            }
            t.textureIndex = textureIndex;
            t.ComputeFaceNormal();
        }
        triangleTotal += static_cast<long>(group.triangles.GetCount());
        group.MeanNormals();
        group.UpdateBasePoint();
    }
    if (triangleTotal == 0) {
        groups.AGroup.RemoveAt(groupsBefore, groups.GetCount() - groupsBefore);
        textures.resize(texturesBefore);
    }
    const int loaded = static_cast<int>(objects.size());
    objects.clear();
    materials.clear();
    SendStatus(FileLine(fileName, FillMessage("Objects loaded=%d", "d", std::to_string(loaded))));
    SendStatus(FileLine(fileName, FillMessage("Triangles Total=%ld", "ld", std::to_string(triangleTotal))));
    if (skipped > 0)
        SendStatus(FileLine(fileName, FillCountMessage("%d damaged record was not read: a number in it is not finite",
                                                       "%d damaged records were not read: a number in them is not "
                                                       "finite",
                                                       "d", skipped)));
    return 1;
}
