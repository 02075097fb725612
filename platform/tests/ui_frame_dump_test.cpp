// Frames of the frame slot dumped as PNG files (QO_DUMP_FRAMES).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/tests/gfx_images.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui.h"
#include "platform/ui_window.h"

namespace {

namespace ui = plat::ui;

// Filled by the debug output hook, a plain function pointer, so it must be global; SetUp empties
// it for the next test.
std::vector<std::string> g_dumpMessages;

void captureDumpMessage(const char* text) { g_dumpMessages.push_back(text); }

bool dumpExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A 5 x 3 frame in rows of 6 words; its alpha bytes are not shown.
std::vector<uint32_t> dumpTestFrame(uint32_t seed) {
    std::vector<uint32_t> px(6 * 3);
    // The top byte stays 0x12 for the seeds used here: with seed 5 and i = 17 the sum is 0x050A0F
    // + 0xAABBCC = 0xAFC5DB, which does not carry into it.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0x12000000u | (seed * 0x010203u + uint32_t(i) * 0x0A0B0Cu);
    return px;
}

// Members are destroyed after TearDown in reverse order: windowing is reset first, then the
// environment is restored, then the folder is removed.
class UiFrameDump : public ::testing::Test {
protected:
    void SetUp() override { g_dumpMessages.clear(); }
    void TearDown() override {
        ui::setDebugOutputHook(nullptr);
        ui::resetWindowingForTests();
    }
    ScratchFolder dir;
    ScopedEnv env;
};

TEST_F(UiFrameDump, EveryNthFrameIsWrittenAndReadsBackEqual) {
    // The number after the colon is the interval: 2 writes frames 1, 3 and 5 and skips 2 and 4. It
    // must be set before the reset below, which makes the setting be read afresh.
    env.set("QO_DUMP_FRAMES", (dir / "dumps:2").c_str());
    ui::resetWindowingForTests();
    for (uint32_t n = 1; n <= 5; ++n)
        ASSERT_TRUE(ui::publishFrame(dumpTestFrame(n).data(), 5, 3, 6 * 4));
    for (uint32_t n = 1; n <= 5; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "dumps/frame_%06u.png", n);
        EXPECT_EQ(dumpExists(dir / name), n % 2 == 1) << name;
    }
    std::ifstream in(dir / "dumps/frame_000003.png", std::ios::binary);
    gfximg::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t w = 0;
    uint32_t h = 0;
    std::vector<uint32_t> got;
    ASSERT_TRUE(gfximg::readPng(file, &w, &h, &got));
    ASSERT_EQ(w, 5u);
    ASSERT_EQ(h, 3u);
    std::vector<uint32_t> sent = dumpTestFrame(3);
    for (uint32_t y = 0; y < 3; ++y) {
        // The picture read back has packed rows while the sent one has a padding word per row:
        // pixel (0,1) is got[5] but sent[6]. The file is opaque, so 0x12 in the alpha byte must
        // come back as 0xFF.
        for (uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(got[y * 5 + x], sent[y * 6 + x] | 0xFF000000u) << x << "," << y;
    }
}

TEST_F(UiFrameDump, AFolderThatCannotBeWrittenIsReportedOnceAndDumpingStops) {
    { std::ofstream(dir / "file") << "not a folder"; }
    // The path names a regular file, so no frame can be created beneath it.
    env.set("QO_DUMP_FRAMES", (dir / "file").c_str());
    ui::resetWindowingForTests();
    ui::setDebugOutputHook(captureDumpMessage);
    // Publishing still succeeds when the dump fails; three frames lead to one message, which names
    // the first.
    for (uint32_t n = 1; n <= 3; ++n)
        ASSERT_TRUE(ui::publishFrame(dumpTestFrame(n).data(), 5, 3, 6 * 4));
    ASSERT_EQ(g_dumpMessages.size(), 1u);
    EXPECT_NE(g_dumpMessages[0].find(dir / "file/frame_000001.png"), std::string::npos)
        << g_dumpMessages[0];
    // A new start reads the setting again; without it nothing is written.
    env.set("QO_DUMP_FRAMES", nullptr);
    ui::resetWindowingForTests();
    ASSERT_TRUE(ui::publishFrame(dumpTestFrame(1).data(), 5, 3, 6 * 4));
    EXPECT_EQ(g_dumpMessages.size(), 1u);
}

}  // namespace
