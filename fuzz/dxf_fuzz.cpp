// libFuzzer entry for the DXF reader: the input is a whole file, decoded as an
// Insert decodes it (the code page a drawing older than AC1021 names, else
// UTF-8, else the code page its header names, else ISO-8859-1), read into the
// arrays of one group that already holds a line. Texts are laid out in the
// data folder's font.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/dxf/dxf_file.h"
#include "model/finite.h"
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
    DecodeDxfBytes(bytes, text);
    CadGroup group;
    group.lines.AddNew();
    const DxfReadReport report = ImportDxfText(text, group.triangles, group.lines, group.texts);
    // Damage is named by a line of the file.
    if (report.damagedPlaces > 0 && (report.damagedLine == 0 || report.damagedLine > size + 1)) __builtin_trap();
    // Where a text is placed, from its alignment, its direction and the lines
    // joined to it, is a finite point at a finite angle, and so is every
    // stroke drawn of it.
    for (size_t i = 0; i < group.texts.GetCount(); ++i)
        if (!IsFinite(group.texts[i])) __builtin_trap();
    return 0;
}
