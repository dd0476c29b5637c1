// A seed of the binary reader's fuzz harness that is a test of its own: a
// "[LINES]" section whose length runs past the file's end, its last record
// not plain, one byte before the file ends. Read from memory that ends where
// the file does, every check stays within the record (AddressSanitizer would
// stop the test at a byte beyond it). The committed seed must equal what
// the builder makes; run with KV_WRITE_FUZZ_SEEDS=1 to write it afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../native_doc.h"
#include "formats/byte_io.h"
#include "formats/safe_file.h"

namespace {

// The harness's input: the bytes from the character-size byte on.
std::string LinesPastTheEnd() {
    ByteWriter w;
    w.U8(1);
    // A section of a name this program does not know.
    w.I32(18), w.I16(3), w.Raw("[X]"), w.Raw("ab"), w.I16(5), w.Raw("[END]");
    // The lines, their length far beyond the file.
    w.I32(INT32_MAX), w.I16(7), w.Raw("[LINES]"), w.I32(2);
    for (int i = 0; i < 2; ++i) {
        for (int v = 0; v < 6; ++v) w.F64(v + i + 0.5);
        // The second line's colour is no plain one.
        for (int v = 0; v < 6; ++v) w.F64(i == 1 && v == 0 ? 2.0 : 0.5);
        w.I32(0), w.I32(0);
    }
    w.U8(0x41);
    return w.Bytes();
}

TEST(NativeBinarySeed, ALastRecordBeforeTheFilesEndIsReadWithinIt) {
    const std::string input = LinesPastTheEnd();
    ASSERT_EQ(input.size(), 245u);
    const std::string path = std::string(KV_TEST_DATA) + "/../../fuzz/corpus/native_binary/lines_past_the_end.bin";
    if (std::getenv("KV_WRITE_FUZZ_SEEDS") != nullptr) {
        EXPECT_TRUE(SaveFileAtomically(path, input).Done()) << path;
    } else {
        std::string committed;
        ASSERT_TRUE(ReadWholeFile(path, committed)) << path;
        EXPECT_EQ(committed, input) << path << " differs from its builder; rerun with KV_WRITE_FUZZ_SEEDS=1";
    }
    // What the harness reads: the header line and reserved word, then the input.
    const std::string file = std::string("ver3data=4.0b\n\0\0\0\0", 18) + input;
    std::unique_ptr<char[]> memory(new char[file.size()]);
    std::memcpy(memory.get(), file.data(), file.size());
    const std::string_view bytes(memory.get(), file.size());
    for (const bool insert : {false, true}) {
        InsertDoc inserted;
        TestDoc opened;
        TestDoc& doc = insert ? inserted : opened;
        const NativeReadResult r = doc.Read(bytes);
        EXPECT_TRUE(r.damaged);
        EXPECT_TRUE(r.endedEarly);
        size_t lines = doc.lines.GetCount();
        for (size_t g = 0; g < doc.groups.GetCount(); ++g) lines += doc.groups[g].lines.GetCount();
        // A colour of 2 is one a writer may give: both lines are read.
        EXPECT_EQ(lines, 2u);
    }
}

}  // namespace
