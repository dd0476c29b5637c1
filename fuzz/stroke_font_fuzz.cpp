// libFuzzer entry for the stroke-font reader: the input is a whole ".fnt" file,
// so decoding, the first-line test and the line and spacing sections are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/stroke_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StrokeFont font;
    font.LoadBytes("fuzz", std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
