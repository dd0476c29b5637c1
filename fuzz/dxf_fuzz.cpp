// libFuzzer entry for the DXF reader: the input is a whole file, decoded as an
// Insert decodes it (UTF-8, else ISO-8859-1), read into the arrays of one group
// that already holds a line. Texts are laid out in the data folder's font.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/dxf_file.h"
#include "formats/native_strings.h"
#include "formats/text_decode.h"
#include "model/host.h"

namespace {

// The repository's data folder (fuzz/run.sh runs from the repository root).
struct FuzzHost : ModelHost {
    std::string ProgramPath() override { return "data"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    SetModelHost(&host);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (!DecodeModelText(bytes, text)) text = Latin1ToUtf8(bytes);
    CadGroup group;
    group.lines.AddNew();
    ImportDxfText(text, group.triangles, group.lines, group.texts);
    return 0;
}
