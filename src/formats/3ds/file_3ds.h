// The 3DS reader of File > Insert: walks the chunk tree of a 3DS file into object
// and material records, then turns every mesh into a preview group of white
// triangles with its texture map. Nothing here shows a window of its own: boxes
// go through the model host, progress lines to the owner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"
#include "formats/native_format.h"
#include "model/group.h"

// The header record of the chunk being walked. start is the file offset of its
// header, so the chunk ends at start + length.
struct Chunk3ds {
    uint16_t id = 0;
    uint32_t length = 0;
    size_t start = 0;
};

struct Material3ds {
    std::string name;
    std::string mapFile;
};

struct Object3ds {
    std::string name;
    int materialIndex = 0;  // 1-based into the material table, 0 for none
    std::vector<float> vertices;  // x, y, z per vertex
    int hasUv = 0;
    std::vector<float> uvs;  // u, v per vertex
    std::vector<uint16_t> indices;  // three per face
};

class File3ds : public StatusSender {
public:
    // Room of the material and object tables; a file that needs more is refused.
    static constexpr size_t kMaxRecords = 1024;
    // A name with its terminator fits in this many bytes.
    static constexpr size_t kMaxName = 256;
    // Deepest nesting of texture maps in texture maps and of chunks in face lists.
    static constexpr int kMaxDepth = 16;

    File3ds() = default;

    // Reads the file: 1 when it was walked, 0 after a "Fatal error" box.
    int Load(const std::string& path);
    // The same on bytes already in memory; directory is the folder of the file.
    int LoadBytes(std::string_view bytes, const std::string& directory);
    // Appends one group per object to groups and the texture maps to textures;
    // returns 1. The records are released.
    int BuildGroups(CadGroupArray& groups, TexturePaths& textures);

    std::vector<Material3ds> materials;
    std::vector<Object3ds> objects;
    std::string directory;
    // The file Load read (none for bytes read from memory): the lines that
    // tell damage begin with it.
    std::string fileName;
    // True when the walk stopped early at a chunk that does not fit its parent
    // or the file, or at a file cut short; what was read before stays.
    bool damaged = false;
    // True when the damage is the file's end: a chunk runs past it, or the
    // file ends inside the main chunk's header.
    bool endedEarly = false;
    // Where reading stopped: the byte of the damaged chunk or value, or the
    // file's size when it ends early.
    size_t damagedAt = 0;
    // True when the main chunk's length disagrees with the file while its
    // chunks, each read by its own length, tell where the model ends: it
    // claims more than the file holds though no chunk is cut, or less than the
    // chunks it holds.
    bool mainLengthDamaged = false;
    // The history lines that say what was damaged, translated, after the
    // file's path, in the order they are shown; none when the file was whole.
    std::vector<std::string> DamageLines() const;

private:
    // Why a walk ends before its chunk does.
    enum class Stop { kNone, kDamaged, kTooMany };

    template <class Dispatch>
    void WalkChildren(const Chunk3ds& chunk, Dispatch dispatch);
    bool Deeper(const Chunk3ds& chunk);
    // Stops the walk at damage at the byte at; when what did not fit ends with
    // the file (end), which was cut, the damage is the file's end instead.
    void StopAt(size_t at, size_t end = 0);
    // True when the walk stopped at the end of a file cut short.
    bool StoppedByCut() const;

    bool ReadChunkHeader(const Chunk3ds& parent, Chunk3ds& child);
    void SkipChunk(const Chunk3ds& chunk);
    void ReadEditor(const Chunk3ds& chunk);
    void ReadObject(const Chunk3ds& chunk);
    void ReadMesh(const Chunk3ds& chunk);
    void ReadMaterial(const Chunk3ds& chunk);
    // Mesh children; also the chunks nested in a face list after its faces.
    void ReadMeshChild(const Chunk3ds& child);
    void ReadFaces(const Chunk3ds& child);
    void ReadFaceMaterial(const Chunk3ds& child);
    // Float pairs or triples after a count, bounded by the chunk.
    bool ReadFloats(const Chunk3ds& chunk, size_t perItem, std::vector<float>& out);
    // A zero-terminated name of at most kMaxName bytes inside the chunk.
    bool ReadName(const Chunk3ds& chunk, std::string& out);
    // The payload of a name chunk up to its first zero.
    bool ReadPayloadName(const Chunk3ds& chunk, std::string& out);
    bool FaceIndicesFit() const;
    std::vector<std::string> MapPaths() const;
    size_t End(const Chunk3ds& chunk) const { return chunk.start + chunk.length; }

    // A main-level child that runs past the main chunk's end but not past the
    // file's: the main length is the damage, so the main chunk takes the file.
    bool WidenMain(const Chunk3ds& parent, size_t childEnd);

    ByteReader file_{std::string_view()};
    Chunk3ds main_;
    bool truncated_ = false;  // a chunk was shortened to the file's end
    Stop stop_ = Stop::kNone;
    size_t stopAt_ = 0;
    bool cut_ = false;  // a chunk runs past the file's end
    int depth_ = 0;
};
