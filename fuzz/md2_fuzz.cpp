// libFuzzer entry for the MD2 reader: the input is a whole file; its header is
// read, then its first frame and (with inverted normals) its last.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/md2_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Md2File md2;
    if (!md2.ReadHeaderBytes(bytes) || md2.frameCount <= 0) return 0;
    CadTriangleArray first;
    md2.LoadFrameBytes(bytes, first);
    md2.frame = md2.frameCount - 1;
    md2.normalScale = -1.0;
    CadTriangleArray last;
    md2.LoadFrameBytes(bytes, last);
    return 0;
}
