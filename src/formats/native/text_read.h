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
    // What NativeReadResult says of the same names.
    long linesRead = 0, trianglesRead = 0;
    long lineTotal = -1, triangleTotal = -1;
    long joinedRows = 0;
    long strayLines = 0;
    size_t strayAt = 0;
    // Tag lines one byte from the one a writer puts where they stand (or a
    // known tag of another section whose rows are of the section in their
    // place), read as it: sections', the group's parts', closing "[END]"s.
    DamageTally damagedTags, damagedPartTags, damagedEnds;
};

// Reads lines 2 onwards of a text file of version 1, 2, 3 or 4 into the sink.
TextReadOutcome ReadNativeTextRows(LineCursor& lines, NativeSink& sink, int version);
