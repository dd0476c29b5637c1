// The seed corpora of the 3DS and MD2 fuzz harnesses are the fixtures of these
// tests: each committed seed must equal what its builder makes. Run with
// KV_WRITE_FUZZ_SEEDS=1 to write them afresh after a builder changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "3ds/build_3ds.h"
#include "formats/safe_file.h"
#include "md2/build_md2.h"

namespace {

struct Seed {
    const char* path;  // under fuzz/corpus/
    std::string bytes;
};

std::vector<Seed> Seeds() {
    std::string cut = fix3ds::TexturedFile();
    cut.resize(cut.size() - 10);
    std::vector<fixmd2::Frame> frames = {{{1, 1, 1}, {0, 0, 0}, {{0, 0, 0, 0}, {1, 0, 0, 7}, {0, 1, 0, 161}}}};
    // A strip's face list cut after three faces and a half.
    const fix3ds::Mesh strip = fix3ds::Strip(4);
    const std::string stripFile = fix3ds::File(fix3ds::MeshObject(strip));
    const std::string cutFaces = stripFile.substr(0, stripFile.find(fix3ds::FaceList(strip)) + 6 + 2 + 8 * 3 + 5);
    // Whole files whose main chunk's length alone is damaged, claiming more
    // than the file and less.
    std::string mainLong = fix3ds::TexturedFile(), mainShort = mainLong;
    mainLong.replace(2, 4, fixbytes::U32(1u << 31));
    mainShort.replace(2, 4, fixbytes::U32(40));
    // Whole files in the usual layout with one header field damaged: the
    // command count, the frames offset, the end offset.
    std::string md2Commands = fixmd2::Sample(fixmd2::Layout::kUsual), md2Frames = md2Commands, md2End = md2Commands;
    fixmd2::SetField(md2Commands, fixmd2::kCommands, 1000);
    fixmd2::SetField(md2Frames, fixmd2::kFramesAt, 9999);
    fixmd2::SetField(md2End, fixmd2::kEndAt, 0);
    return {
        {"file_3ds/textured.3ds", fix3ds::TexturedFile()},
        {"file_3ds/strip.3ds", stripFile},
        {"file_3ds/cut.3ds", cut},
        {"file_3ds/cut_faces.3ds", cutFaces},
        {"file_3ds/main_length_long.3ds", mainLong},
        {"file_3ds/main_length_short.3ds", mainShort},
        {"file_3ds/cut_in_main_header.3ds", fix3ds::TexturedFile().substr(0, 4)},
        {"md2/sample.md2", fixmd2::Sample()},
        {"md2/open_list.md2", fixmd2::Build(frames, {{true, {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}}}, false)},
        // Cut inside the second frame, after the command list and the first frame.
        {"md2/cut_after_frame.md2", fixmd2::Sample(fixmd2::Layout::kListFirst).substr(0, 246)},
        // Cut inside the fan of the command list, after every frame.
        {"md2/cut_in_list.md2", fixmd2::Sample().substr(0, 330)},
        // Laid out as MD2 tools write it (texture coordinates and triangles
        // before the frames), cut inside frame 1; and with the triangles after
        // the frames, cut inside the triangle list.
        {"md2/usual_cut_after_frame.md2", fixmd2::Sample(fixmd2::Layout::kUsual).substr(0, 300)},
        {"md2/cut_in_triangles.md2", fixmd2::Sample(fixmd2::Layout::kTrianglesLast).substr(0, 370)},
        {"md2/header_command_count.md2", md2Commands},
        {"md2/header_frames_offset.md2", md2Frames},
        {"md2/header_end_offset.md2", md2End},
    };
}

}  // namespace

TEST(FuzzSeeds3dsMd2, CommittedSeedsAreTheTestFixtures) {
    const std::string corpus = std::string(KV_TEST_DATA) + "/../../fuzz/corpus/";
    const bool write = std::getenv("KV_WRITE_FUZZ_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        const std::string path = corpus + seed.path;
        if (write) {
            EXPECT_TRUE(SaveFileAtomically(path, seed.bytes).Done()) << path;
            continue;
        }
        std::string committed;
        ASSERT_TRUE(ReadWholeFile(path, committed)) << path;
        EXPECT_EQ(committed, seed.bytes) << path << " differs from its builder; rerun with KV_WRITE_FUZZ_SEEDS=1";
    }
}
