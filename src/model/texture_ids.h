// The texture ids of triangles when the texture list changes: how many
// triangles stand on each entry, and every triangle moved to the number its
// picture has in the new list, so that no triangle ends on another picture.
#pragma once

#include <cstdint>
#include <vector>

#include "model/group.h"

// uses[k - 1] grows by the number of triangles whose texture id is k, for
// k = 1 .. uses.size(); other ids count nowhere.
void CountTextureUses(const CadTriangleArray& triangles, std::vector<long long>& uses);
void CountTextureUses(const CadGroupArray& groups, std::vector<long long>& uses);

// What a renumbering did.
struct TextureRenumbering {
    long long untextured = 0;  // on an entry that left the list: now drawn without texture
    long long renumbered = 0;  // on an entry that moved: now under its new number
};

// newId[k] is the id old entry k has in the new list (0 when it left it), for
// k = 1 .. newId.size() - 1. A triangle whose id is one of them takes its new
// id; any other id (none, or one that named no entry) stays. Only records
// whose id changes are written, so chunks shared with undo snapshots stay
// shared.
void RenumberTextures(CadTriangleArray& triangles, const std::vector<int32_t>& newId, TextureRenumbering& done);
void RenumberTextures(CadGroupArray& groups, const std::vector<int32_t>& newId, TextureRenumbering& done);
