// OBJ models: the reader behind File > Insert > OBJ (positions, texture
// coordinates, normals, faces, MTL libraries for their diffuse maps) and the
// writer behind File > Export > OBJ (the triangles of the document's groups).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/native_format.h"
#include "model/group.h"

// Reads a whole file named inside a model (a material library); false when it
// cannot be read.
using ObjFileSource = std::function<bool(const std::string& path, std::string& bytes)>;

// What the last import did.
struct ObjImportCounts {
    // The places a message names at most.
    static constexpr size_t kMostPlacesSaid = 8;
    long triangles = 0;     // triangles made, over all groups
    long skippedFaces = 0;  // face lines left out: bad or missing indices, fewer than three corners,
                            // a value named that is not finite or damaged, a number that does not read whole
    long damagedLines = 0;  // lines whose numbers or indices do not read whole
    std::vector<size_t> damagedAt;  // the first of them (from 1), kMostPlacesSaid at most
    bool read = false;      // false when the file could not be read as text (nothing was built)
};

class ObjFile : public StatusSender {
public:
    // The folder of the file being read (its path up to its last "/" or "\"),
    // where material libraries and texture maps are looked up.
    std::string directory;
    // The file Import reads (none for bytes): a line that tells damage begins
    // with it.
    std::string fileName;

    ObjFile();

    // Where material libraries are read from (the file system unless replaced).
    void SetLibrarySource(ObjFileSource source) { source_ = std::move(source); }
    bool ReadLibrary(const std::string& path, std::string& bytes) const { return source_(path, bytes); }

    // Appends one group per run of face lines to groups (ids: the first free
    // from 300) and one texture path per counted diffuse map to textures. A file
    // that cannot be read as text shows "Open failed %s" through the model host
    // and builds nothing. Returns 1 in every case.
    int Import(const std::string& path, CadGroupArray& groups, TexturePaths& textures);
    // The same from the file's bytes; directory is used as it is. False (and
    // nothing built, no box) when the bytes are not text.
    bool ImportBytes(std::string_view bytes, CadGroupArray& groups, TexturePaths& textures);
    const ObjImportCounts& Counts() const { return counts_; }

    // Writes the triangles of every group, positions shifted by the origin
    // offset. Failures show "Open file failed %s" (an existing file that is not
    // text) or the message of the save's outcome with the system's reasons
    // through the model host, and send the same line to the owner; false when
    // the file was not saved (an existing file is then left as it was, unless
    // the message says it may be damaged).
    bool Export(const std::string& path, const CadGroupArray& groups, const Point3& originOffset);

private:
    ObjFileSource source_;
    ObjImportCounts counts_;
};

// The bytes File > Export > OBJ writes.
std::string EncodeObj(const CadGroupArray& groups, const Point3& originOffset);

// The name the export gives a chosen path: ".obj" is appended unless the text
// after the path's last "." is exactly "obj".
std::string WithObjExtension(const std::string& path);

// A name read from a model file joined to that file's folder with "/". A name
// written with "\" is read with "/"; one that is absolute or climbs out of the
// folder with ".." keeps only its last part, so it stays inside the folder.
std::string JoinInFolder(const std::string& folder, std::string_view name);
