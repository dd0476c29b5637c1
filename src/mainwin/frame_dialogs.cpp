// The registry of the frame's dialog builders.
#include "mainwin/frame_dialogs.h"

#include <array>

namespace framedialogs {

namespace {
// Function-local statics are built on first use, so a module can register from its own static
// initializer in any order; each slot holds an empty function until set.
std::array<Builder, kCount>& Builders() {
    static std::array<Builder, kCount> builders;
    return builders;
}
TextureFilesDialog& TextureFiles() {
    static TextureFilesDialog dialog;
    return dialog;
}
}  // namespace

// which must be below kCount.
void SetBuilder(Which which, Builder builder) { Builders()[which] = std::move(builder); }
const Builder& GetBuilder(Which which) { return Builders()[which]; }
void SetTextureFilesDialog(TextureFilesDialog dialog) { TextureFiles() = std::move(dialog); }
const TextureFilesDialog& GetTextureFilesDialog() { return TextureFiles(); }

}  // namespace framedialogs
