// Internal: the text-encoding reader behind the first-line dispatch.
#pragma once

#include "formats/native_sink.h"
#include "formats/text_decode.h"

// Reads lines 2 onwards of a text file of version 1, 2, 3 or 4 into the sink.
void ReadNativeTextRows(LineCursor& lines, NativeSink& sink, int version);
