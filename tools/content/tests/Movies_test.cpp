// The "movie" block kind: the file it writes opens through the video layer
// with its size, frames and rate, its frames decode to the grey gradient of
// its levels, and bad lines give their reasons.
#include "tools/content/Content.h"

#include "platform/video.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Text is parsed and built in memory, stopping at the first step that fails with the reason left
// in the error. The good case writes the built bytes to a temporary file, opens it through the
// video layer and checks the pixels of each decoded frame. The bad cases stop at the build and
// look only at the reason and at the files, which must be empty.
bool MoviesBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("movies.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(ContentMovie, AMovieBlockWritesAGradientThatPlays) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        MoviesBuild("begin movie movies/ramp.qmv\n  size 8 4\n  frames 3\n  rate 25\n"
                    "  levels 16 235\nend\n",
                    &files, &error))
        << error.Text();
    const std::string path = ::testing::TempDir() + "content_ramp.qmv";
    ASSERT_TRUE(plat::video::test::writeBytes(path, files.files.at("movies/ramp.qmv")));
    plat::video::Movie* movie = plat::video::open(path.c_str(), 0);
    ASSERT_NE(movie, nullptr) << plat::video::lastError();
    EXPECT_EQ(movie->width, 8u);
    EXPECT_EQ(movie->height, 4u);
    EXPECT_EQ(movie->frames, 3u);
    EXPECT_EQ(movie->numTracks, 0u);
    plat::video::Summary summary{};
    ASSERT_TRUE(plat::video::summary(movie, &summary));
    EXPECT_EQ(summary.frameRate, 25u);
    EXPECT_EQ(summary.frameRateDiv, 1u);
    // Every frame: the same grey in a column, rising from the left edge to
    // the right one (video range 16 to 235 is black to white; grey within the
    // conversion's rounding).
    for (uint32_t frame = 1; frame <= movie->frames; ++frame) {
        ASSERT_TRUE(plat::video::doFrame(movie)) << frame;
        std::vector<uint8_t> bgra(8 * 4 * 4);
        // The pitch is 32 bytes: 8 pixels of 4 bytes, with no padding between rows.
        ASSERT_TRUE(plat::video::copyToBuffer(movie, bgra.data(), 8 * 4, 4, 0, 0,
                                              plat::video::kCopyEngine));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // For column 3 of row 2 the offset is (2 * 8 + 3) * 4 = 76.
                const uint8_t* p = &bgra[(y * 8 + x) * 4];
                EXPECT_NEAR(p[0], p[1], 2) << frame << " " << x;
                EXPECT_NEAR(p[1], p[2], 2) << frame << " " << x;
                // Green is compared with the top row exactly, without the tolerance used between
                // channels, as rows of one column come from the same level.
                EXPECT_EQ(p[1], bgra[x * 4 + 1]) << "column " << x << " row " << y;
                if (x > 0) {
                    // From 16 to 235 is 219 levels over 7 steps, about 31 a column, so rounding
                    // cannot hide the rise.
                    EXPECT_GT(p[1], bgra[(y * 8 + x - 1) * 4 + 1]) << "column " << x;
                }
            }
        EXPECT_LE(bgra[1], 2);
        // 7 * 4 + 1 is the green byte of the last column in the top row.
        EXPECT_GE(bgra[7 * 4 + 1], 253);
        plat::video::nextFrame(movie);
    }
    plat::video::close(movie);
}

TEST(ContentMovie, BadMovieBlocksGiveTheirReasons) {
    // The numbers sit just outside the limits, such as 0 and 4097 for a size of 1 to 4096. An
    // unknown word or a missing value is only expected to be named in the message.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"begin movie m.qmv\n  size 0 4\nend\n", "a movie is 1 to 4096 whole pixels"},
        {"begin movie m.qmv\n  size 4097 4\nend\n", "a movie is 1 to 4096 whole pixels"},
        {"begin movie m.qmv\n  size 2.5 4\nend\n", "a movie is 1 to 4096 whole pixels"},
        {"begin movie m.qmv\n  frames 0\nend\n", "a movie has 1 to 10000 whole frames"},
        {"begin movie m.qmv\n  rate 0\nend\n", "a movie plays 1 to 1000 whole frames"},
        {"begin movie m.qmv\n  levels 0 256\nend\n", "movie levels are 0 to 255"},
        {"begin movie m.qmv\n  colour 1\nend\n", "colour"},
        {"begin movie m.qmv\n  size 4\nend\n", "size"},
    };
    for (const auto& c : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(MoviesBuild(c.text, &files, &error)) << c.text;
        EXPECT_NE(error.Text().find(c.reason), std::string::npos) << error.Text();
        EXPECT_TRUE(files.files.empty()) << c.text;
    }
}

}  // namespace
