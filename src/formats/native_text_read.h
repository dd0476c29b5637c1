// Internal: the text-encoding reader behind the first-line dispatch.
#pragma once

#include "formats/native_sink.h"
#include "formats/text_decode.h"

struct TextReadOutcome {
    // The file ended before its content did (it was cut short); lastLine is
    // then the number of its last line.
    bool endedEarly = false;
    size_t lastLine = 0;
    // A section held more sound rows than the header counts.
    bool moreRowsThanCounted = false;
};

// Reads lines 2 onwards of a text file of version 1, 2, 3 or 4 into the sink.
TextReadOutcome ReadNativeTextRows(LineCursor& lines, NativeSink& sink, int version);
