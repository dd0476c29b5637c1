// Shared by the native-file fuzz harnesses: a document whose collections a read
// fills, read once as File > Open and once as File > Insert.
#pragma once

#include <string_view>

#include "formats/native_format.h"

inline void ReadBothWays(std::string_view bytes) {
    for (int insert = 0; insert < 2; ++insert) {
        CadLineArray lines;
        CadTriangleArray triangles;
        CadTextArray texts;
        CadGroupArray groups;
        GroupNameArray names;
        GroupNameLinkArray links;
        TexturePaths textures;
        Point3 offset;
        NativeInsertOptions options;
        if (!insert) names.AddNew();
        NativeTarget target{lines, triangles, texts, groups, names, links, textures, offset};
        if (insert) {
            // An Insert adds to a list and to preview groups that already hold something.
            textures = {"/fuzz/a.png", "/fuzz/wood.png"};
            groups.FindOrCreate(300);
            options.version2GroupId = 300;
            target.insert = &options;
        }
        ReadNativeBytes(bytes, "/fuzz", target);
    }
}
