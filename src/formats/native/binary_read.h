// Internal: the binary-encoding reader behind the first-line dispatch.
#pragma once

#include "formats/byte_io.h"
#include "formats/native_sink.h"

// Reads a whole "ver3data=4.0b" file (in memory or fetched in windows) into the
// sink, filling the result's message (a refused header) and damage flag.
void ReadNativeBinary(ByteReader& in, NativeSink& sink, NativeReadResult& result);
