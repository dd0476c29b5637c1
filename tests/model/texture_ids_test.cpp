// The texture ids of triangles following their pictures when the texture
// list changes.
#include <gtest/gtest.h>

#include <vector>

#include "model/texture_ids.h"

namespace {

CadTriangle Triangle(int32_t texture) {
    CadTriangle t;
    t.SetVertex1(1, 0, 0);
    t.SetVertex2(0, 1, 0);
    t.textureIndex = texture;
    return t;
}

// Old ids 1..3 of a list whose first entry was removed and whose third moved
// to the second place: ids 1 lose their texture, ids 3 become 2, and no id
// outside the old list (none, or one that named no entry) changes.
TEST(TextureIds, TrianglesFollowTheirPicturesAndLoseARemovedOne) {
    const std::vector<int32_t> newId = {0, 0, 1, 2};  // old 2 is now 1, old 3 now 2
    CadTriangleArray loose;
    for (int32_t id : {0, 1, 2, 3, 4, -1, 3}) loose.Append(Triangle(id));
    CadGroupArray groups;
    CadGroup& untouched = groups.AGroup.AddNew();
    untouched.SetId(300);
    untouched.AddTriangle(Triangle(0));
    CadGroup& moving = groups.AGroup.AddNew();
    moving.SetId(301);
    moving.AddTriangle(Triangle(1));
    moving.AddTriangle(Triangle(3));

    std::vector<long long> uses(3, 0);
    CountTextureUses(loose, uses);
    CountTextureUses(groups, uses);
    EXPECT_EQ(uses, (std::vector<long long>{2, 1, 3}));

    const CadGroupArray snapshot = groups;
    TextureRenumbering done;
    RenumberTextures(loose, newId, done);
    RenumberTextures(groups, newId, done);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < loose.GetCount(); ++i) ids.push_back(loose[i].textureIndex);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 0, 1, 2, 4, -1, 2}));
    const CadGroupArray& read = groups;
    EXPECT_EQ(read[1].triangles[0].textureIndex, 0);
    EXPECT_EQ(read[1].triangles[1].textureIndex, 2);
    EXPECT_EQ(done.untextured, 2);
    EXPECT_EQ(done.renumbered, 4);
    // A group with nothing to move is not written: it still shares its chunk.
    EXPECT_EQ(&read[0], &static_cast<const CadGroupArray&>(snapshot)[0]);
    EXPECT_EQ(static_cast<const CadGroupArray&>(snapshot)[1].triangles[0].textureIndex, 1);
}

}  // namespace
