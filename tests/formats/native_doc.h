// A document that owns every collection a native read fills or a writer saves,
// for the format tests and the fuzz harnesses alike (no test framework here).
#pragma once

#include <string>
#include <string_view>

#include "formats/native_format.h"

struct TestDoc {
    CadLineArray lines;
    CadTriangleArray triangles;
    CadTextArray texts;
    CadGroupArray groups;
    GroupNameArray names;
    GroupNameLinkArray links;
    TexturePaths textures;
    Point3 originOffset;
    NativeTarget target{lines, triangles, texts, groups, names, links, textures, originOffset};

    // A document as File > New leaves it: only the placeholder name.
    TestDoc() { names.AddNew(); }
    NativeDocument View() const {
        return {lines, triangles, texts, groups, names, links, textures, originOffset};
    }
    NativeReadResult Read(std::string_view bytes, const std::string& folder = "/models") {
        return ReadNativeBytes(bytes, folder, target);
    }
};

// Preview arrays plus the file's own name and link tables (no placeholder).
struct InsertDoc : TestDoc {
    NativeInsertOptions options;
    InsertDoc() {
        names.Empty();
        target.insert = &options;
    }
};
