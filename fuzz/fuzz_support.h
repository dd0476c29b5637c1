// Shared by the native-file fuzz harnesses: the input read once as File > Open
// and once as File > Insert, each into a document of its own.
#pragma once

#include <string_view>

#include "../tests/formats/native_doc.h"

inline void ReadBothWays(std::string_view bytes) {
    TestDoc opened;
    opened.Read(bytes, "/fuzz");
    // An Insert adds to a list and to preview groups that already hold something.
    InsertDoc inserted;
    inserted.textures = {"/fuzz/a.png", "/fuzz/wood.png"};
    inserted.groups.FindOrCreate(300);
    inserted.options.version2GroupId = 300;
    inserted.Read(bytes, "/fuzz");
}
