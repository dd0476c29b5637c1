// Internal: the binary-encoding reader behind the first-line dispatch.
#pragma once

#include <string_view>

#include "formats/native_sink.h"

// Reads a whole "ver3data=4.0b" file into the sink, filling the result's
// message (a refused header) and damage flag.
void ReadNativeBinary(std::string_view bytes, NativeSink& sink, NativeReadResult& result);
