// libFuzzer entry for the 3DS reader: the input is a whole file, walked and then
// built into groups added to ones already there, as File > Insert does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/3ds/file_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    File3ds reader;
    reader.SetOwner([](const std::string&) {});
    if (!reader.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size), "/fuzz")) return 0;
    CadGroupArray groups;
    groups.FindOrCreate(300);
    TexturePaths textures{"/fuzz/a.png"};
    reader.BuildGroups(groups, textures);
    return 0;
}
