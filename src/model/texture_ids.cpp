// Texture id counts and renumbering over triangles, loose and in groups.
#include "model/texture_ids.h"

namespace {

// The new id of a triangle's id, and whether it changes.
bool Moves(int32_t id, const std::vector<int32_t>& newId, int32_t& to) {
    // Only ids 1 .. newId.size() - 1 are mapped: with newId.size() == 5, id 5 is past the table
    // and stays, as do 0 and negative ids.
    if (id <= 0 || static_cast<size_t>(id) >= newId.size()) return false;
    to = newId[static_cast<size_t>(id)];
    return to != id;
}

// Stops at the first triangle whose id would change.
bool AnyMoves(const CadTriangleArray& triangles, const std::vector<int32_t>& newId) {
    int32_t to = 0;
    for (size_t i = 0; i < triangles.GetCount(); ++i)
        if (Moves(triangles[i].textureIndex, newId, to)) return true;
    return false;
}

}  // namespace

void CountTextureUses(const CadTriangleArray& triangles, std::vector<long long>& uses) {
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const int32_t id = triangles[i].textureIndex;
        // Id k counts at uses[k - 1]: with uses.size() == 3, id 3 counts at uses[2] and id 4
        // counts nowhere.
        if (id > 0 && static_cast<size_t>(id) <= uses.size()) ++uses[static_cast<size_t>(id) - 1];
    }
}

void CountTextureUses(const CadGroupArray& groups, std::vector<long long>& uses) {
    for (size_t g = 0; g < groups.GetCount(); ++g) CountTextureUses(groups[g].triangles, uses);
}

void RenumberTextures(CadTriangleArray& triangles, const std::vector<int32_t>& newId, TextureRenumbering& done) {
    // Reads go through the const view, so only a record whose id moves is reached through the
    // mutable one.
    const CadTriangleArray& read = triangles;
    int32_t to = 0;
    for (size_t i = 0; i < read.GetCount(); ++i) {
        if (!Moves(read[i].textureIndex, newId, to)) continue;
        triangles[i].textureIndex = to;
        // A new id of 0 means the entry left the list.
        ++(to == 0 ? done.untextured : done.renumbered);
    }
}

void RenumberTextures(CadGroupArray& groups, const std::vector<int32_t>& newId, TextureRenumbering& done) {
    const CadGroupArray& read = groups;
    for (size_t g = 0; g < read.GetCount(); ++g)
        if (AnyMoves(read[g].triangles, newId)) RenumberTextures(groups[g].triangles, newId, done);
}
