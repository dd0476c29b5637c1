// libFuzzer entry for the OBJ and MTL readers: the input is an OBJ file, and
// after a line "#mtl" the bytes every material library it names reads as.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/obj/obj_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\n#mtl\n");
    const std::string_view obj = input.substr(0, cut);
    const std::string mtl(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 6));
    ObjFile reader;
    reader.directory = "/fuzz";
    reader.SetLibrarySource([&mtl](const std::string&, std::string& bytes) {
        bytes = mtl;
        return !mtl.empty();
    });
    reader.SetOwner([](const std::string&) {});
    // An import adds to previews and a texture list that already hold something.
    CadGroupArray groups;
    groups.AGroup.AddNew().SetId(300);
    TexturePaths textures = {"/fuzz/a.png"};
    if (reader.ImportBytes(obj, groups, textures)) {
        // What was read must write out again.
        (void)EncodeObj(groups, Point3{1, 2, 3});
    }
    return 0;
}
