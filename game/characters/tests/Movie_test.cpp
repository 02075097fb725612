#include "game/characters/Movie.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qobufferlockmode.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qotimer.h"
#include "davade/qovideo/qofmv.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/framework/ZuboGameFramework.h"
#include "platform/os.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void ResetMovieState() {
    MovieResetForTests();
    ApiTextResetForTests();
    QoPadEngine = nullptr;
    Game_Pads = nullptr;
    QoFrameTime = 0.0f;
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMovieState();
        QoPadEngine = &pad;
        QoFrameTime = 1.0f / 30.0f;
    }
    void TearDown() override { ResetMovieState(); }

    // One frame of the skip test with these buttons newly pressed.
    int32_t Frame(uint32_t pressed = 0) {
        pad.state.pressed = pressed;
        return Movie_FrameCheck();
    }

    QoPad pad{};
};

TEST_F(MovieTest, FindByNameIgnoresCase) {
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"attract", 0},   {"ATTRACT", 0}, {"Clip3", 3}, {"clip5", 5},
                          {"attract2", -1}, {"", -1},       {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MovieClips_FindByName(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(MovieTest, OnlyPlainClipNamesMakePaths) {
    char movie[kMoviePathChars];
    char subtitles[kMoviePathChars];
    ASSERT_TRUE(Movie_BuildPaths("intro", movie, subtitles));
    EXPECT_STREQ(movie, "movies\\intro.bik");  // no copy of the movie layer's own format
    EXPECT_STREQ(subtitles, "movies\\intro.sub");

    const std::string longest(kMovieNameMax, 'a');
    EXPECT_TRUE(Movie_BuildPaths(longest.c_str(), movie, subtitles));
    const std::string tooLong(kMovieNameMax + 1, 'a');
    const char* refused[] = {"",
                             "..",
                             "../intro",
                             "a..b",
                             "levels/intro",
                             "levels\\intro",
                             "c:intro",
                             "\\\\server\\intro",
                             "in\ntro",
                             tooLong.c_str(),
                             nullptr};
    uintptr_t cursor = 0x1000, end = 0x2000;
    for (const char* name : refused) {
        EXPECT_FALSE(Movie_BuildPaths(name, movie, subtitles)) << (name ? name : "null");
        EXPECT_STREQ(movie, "");
        EXPECT_STREQ(subtitles, "");
        Movie_Skip.skipped = 1;
        EXPECT_EQ(Movie_Play(name, &cursor, &end, 0.0f, 1.0f, 0, 1), kMovieNotPlayed);
        EXPECT_EQ(Movie_Skip.skipped, 0);
        EXPECT_EQ(Movie_Skip.promptAllowed, 0);  // refused before the skip state is set up
    }
}

TEST_F(MovieTest, NoArenaAnswersZeroWithTheSkipStateSetUp) {
    Movie_Skip = MovieSkipState{1, 1.5f, 4.0f, 0};
    uintptr_t cursor = 0x2000, end = 0x1000;
    struct Case {
        uintptr_t* cursor;
        const uintptr_t* end;
    };
    const Case cases[] = {{nullptr, &end}, {&cursor, nullptr}, {&cursor, &end}};  // last: reversed
    for (const Case& c : cases) {
        EXPECT_EQ(Movie_Play("intro", c.cursor, c.end, 0.0f, 1.0f, 0, 1), kMovieNotPlayed);
        EXPECT_EQ(Movie_Skip.skipped, 0);
        EXPECT_EQ(Movie_Skip.promptTimer, 0.0f);
        EXPECT_EQ(Movie_Skip.elapsed, 0.0f);
        EXPECT_EQ(Movie_Skip.promptAllowed, 1);
    }
}

TEST_F(MovieTest, TheAttractClipEndsOnAnyButton) {
    Movie_CurrentClip = 0;
    Movie_Skip.promptAllowed = 0;  // the attract clip needs no prompt
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(0x4), 2);
    EXPECT_EQ(Frame(0x80000000u), 2);
    EXPECT_EQ(Movie_Skip.skipped, 0);
}

TEST_F(MovieTest, ATagPressInTheFirstFifthOfASecondDoesNotSkip) {
    // The tag button is one of the prompt buttons too: its first press shows
    // the prompt, and skips once the movie has played 0.2 s.
    Movie_Skip.promptAllowed = 1;
    EXPECT_EQ(Frame(Movie_TagMask), 0);
    EXPECT_FLOAT_EQ(Movie_Skip.promptTimer, kMoviePromptTime - 1.0f / 30.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Frame(Movie_TagMask), 0);  // shown, but too early
    EXPECT_LT(Movie_Skip.elapsed, kMovieMinPlayTime);
    EXPECT_EQ(Movie_Skip.skipped, 0);
    Frame();
    EXPECT_GE(Movie_Skip.elapsed + 1e-4f, kMovieMinPlayTime);
    Frame();
    EXPECT_EQ(Frame(Movie_TagMask), 1);
    EXPECT_EQ(Movie_Skip.skipped, 1);
}

TEST_F(MovieTest, TheTagButtonSkipsOnlyWhileThePromptShows) {
    Movie_Skip.promptAllowed = 1;
    Movie_PromptMask = 0x800;  // a configuration whose prompt buttons leave the tag out
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Frame(Movie_TagMask), 0);  // hidden: nothing
    EXPECT_LT(Movie_Skip.promptTimer, 0.0f);
    EXPECT_EQ(Frame(0x800), 0);
    const float shown = Movie_Skip.promptTimer;
    for (int i = 0; i < 38; ++i)
        Frame();
    EXPECT_EQ(Frame(0x800), 0);  // a press while it shows does not extend it
    EXPECT_NEAR(Movie_Skip.promptTimer, shown - 39.0f / 30.0f, 1e-4f);
    while (Movie_Skip.promptTimer > 0.0f)
        Frame();
    EXPECT_EQ(Frame(Movie_TagMask), 0);          // hidden again after 2.6 s
    EXPECT_EQ(Frame(0x800 | Movie_TagMask), 1);  // a new press shows it, and the tag skips
    EXPECT_EQ(Movie_Skip.skipped, 1);
}

TEST_F(MovieTest, WithoutThePromptAStoryMovieCannotBeSkipped) {
    Movie_Skip.promptAllowed = 0;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Frame(0xFFFFFFFFu), 0);
    EXPECT_NEAR(Movie_Skip.promptTimer, -1.0f, 1e-4f);
    EXPECT_NEAR(Movie_Skip.elapsed, 1.0f, 1e-4f);
    EXPECT_EQ(Movie_Skip.skipped, 0);
}

TEST_F(MovieTest, AGamePadsPressIsReadAfreshEachFrame) {
    // The game's pad records are not read by the game while a movie plays:
    // a press left from the frame before the movie does not count.
    QoPadResetForTests();
    QoPad* pads[4] = {QoPadCreate(0), QoPadCreate(1), nullptr, nullptr};
    ASSERT_NE(pads[1], nullptr);
    Game_Pads = pads;
    QoPadEngine = nullptr;
    pads[1]->state.pressed = 0x1;
    EXPECT_TRUE(Movie_ButtonPressed(0x1));
    Movie_CurrentClip = 0;
    EXPECT_EQ(Movie_FrameCheck(), 0);
    EXPECT_EQ(pads[1]->state.pressed, 0u);
    QoPadResetForTests();
}

TEST_F(MovieTest, PromptOpacityRampsInAndOut) {
    struct Case {
        float t, f;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},  {0.15f, 0.5f}, {0.3f, 1.0f}, {1.3f, 1.0f},
                          {2.3f, 1.0f},  {2.45f, 0.5f}, {2.6f, 0.0f},  {3.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Movie_PromptOpacity(c.t), c.f, 1e-5f) << c.t;
}

TEST_F(MovieTest, ThePromptPrintsTheSkipTextAndTheTagSymbol) {
    Movie_Skip.promptTimer = 1.0f;
    Movie_DrawPrompt();
    const ApiTextCall& c = ApiText_LastCall;
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(std::string(c.text), std::string(g_zuboapiText.GetText(13)) + " [T]");
    EXPECT_FLOAT_EQ(c.x, 0.775f);
    EXPECT_FLOAT_EQ(c.y, -0.745f);
    EXPECT_FLOAT_EQ(c.depth, 1.0f);
    EXPECT_FLOAT_EQ(c.xScale, 0.5f);
    EXPECT_FLOAT_EQ(c.yScale, 0.5f);
    EXPECT_EQ(c.justify, 8);
    EXPECT_EQ(c.colour[0], 255);
    EXPECT_EQ(c.colour[2], 255);
    EXPECT_FLOAT_EQ(c.width, 1.7f);
    EXPECT_EQ(c.lineSettings, 1);
    EXPECT_EQ(c.colour[3], 128);

    Movie_CachedSkipText = "Skip";
    Movie_Skip.promptTimer = 0.1f;  // a third faded in: 42.67
    Movie_DrawPrompt();
    EXPECT_STREQ(c.text, "Skip [T]");
    EXPECT_EQ(c.colour[3], 42);
    Movie_Skip.promptTimer = 0.0f;
    Movie_DrawPrompt();
    EXPECT_EQ(c.colour[3], 0);
}

// ---------------------------------------------------------------------------
// Movies played through the engine's movie player

namespace video = plat::video;
constexpr uint64_t kMs = 1'000'000;

class MoviePlayIsolated : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        ResetMovieState();
        QoFmvBuffersInit();
        for (QoFmvStreamBink*& s : QoFmvStreams)
            s = new QoFmvStreamBink{};
        plat::os::setTestClock(true, 1000 * kMs);
        ASSERT_EQ(QoMtlInitEx(16), 1);
        MakeDevice(320, 240, 0);
        ASSERT_EQ(QoFmvInitSystem(nullptr, nullptr), 1);
        QoSettingsWordsResetForTests();
        QoTimerInit();
        QoFixedFrameTime = 1.0f / 30.0f;
        folder_ = ::testing::TempDir() + "movie_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
        std::snprintf(Movie_Folder, sizeof Movie_Folder, "%s", folder_.c_str());
        QoPadEngine = &pad_;
        s_pad = &pad_;
        s_frames = 0;
        s_maxAlpha = 0;
        s_presses.clear();
        QoFrameSteps steps = QoGetFrameSteps();
        steps.endOfTick[0] = &AfterPadRead;  // the movie's frames end after the pad read
        QoSetFrameSteps(&steps);
        arena_.assign(2 << 20, 0);
        cursor_ = uintptr_t(arena_.data());
        end_ = cursor_ + arena_.size();
    }
    void TearDown() override {
        QoSetFrameSteps(nullptr);
        QoBufferLockModeResetForTests();
        QoFrameResetForTests();
        QoTimerResetForTests();
        QoSettingsWordsResetForTests();
        QoFmvResetForTests();
        for (QoFmvStreamBink*& s : QoFmvStreams) {
            for (QoTexture* t : s->records)
                delete t;
            delete s;
            s = nullptr;
        }
        plat::os::setTestClock(false);
        QoMtlShutdown();
        for (const std::string& f : files_)
            std::remove(f.c_str());
        ResetMovieState();
        DevLayerTest::TearDown();
    }

    // A 60-frame-a-second movie of that many frames in the movie folder.
    void Write(const std::string& file, uint32_t frames) {
        video::test::MovieSpec spec;
        spec.frames = frames;
        spec.rateNum = 60;
        files_.push_back(folder_ + file);
        ASSERT_TRUE(video::test::writeMovie(folder_ + file, spec));
    }
    int32_t Play(const char* name, uint8_t promptAllowed) {
        return Movie_Play(name, &cursor_, &end_, 0.0f, 1.0f, 0, promptAllowed);
    }

    // Runs in every engine frame after the engine's pad is read: the
    // scripted presses land there, and the clock moves on by a frame.
    // s_frames counts the frames the movie plays in (not the black frames
    // around it); s_maxAlpha keeps the most opaque prompt drawn.
    static void AfterPadRead() {
        if (QoFmvStreams[0] && QoFmvStreams[0]->inUse)
            ++s_frames;
        s_maxAlpha = std::max<int32_t>(s_maxAlpha, ApiText_LastCall.colour[3]);
        s_pad->state.pressed = 0;
        for (const auto& [frame, buttons] : s_presses)
            if (frame == s_frames)
                s_pad->state.pressed = buttons;
        plat::os::advanceTestClock(kMs * 1000 / 60);
    }

    static inline QoPad* s_pad = nullptr;
    static inline int32_t s_frames = 0;
    static inline int32_t s_maxAlpha = 0;
    static inline std::vector<std::pair<int32_t, uint32_t>> s_presses;
    QoPad pad_{};
    std::string folder_;
    std::vector<std::string> files_;
    std::vector<uint8_t> arena_;
    uintptr_t cursor_ = 0, end_ = 0;
};

TEST_F(MoviePlayIsolated, TheAttractClipEndsOnAButtonWithItsSoundFadingOverASecond) {
    Write("attract.qmv", 600);  // 10 s
    s_presses = {{5, 0x2}};
    Movie_CurrentClip = MovieClips_FindByName("attract");
    EXPECT_EQ(Play("attract", 0), kMoviePlayed);
    // Thirty fade steps of a 30th of a second after the press.
    EXPECT_GE(s_frames, 5 + 30);
    EXPECT_LE(s_frames, 5 + 32);
    EXPECT_EQ(QoFmvStreams[0]->volume, 0.0f);
    EXPECT_EQ(QoFmvStreams[0]->inUse, 0);
}

TEST_F(MoviePlayIsolated, AStoryMovieIsSkippedWithTheTagButtonOnceThePromptShows) {
    Write("story.qmv", 600);
    s_presses = {{1, 0x10}, {2, 0x800}, {3, 0x10}, {12, 0x10}};  // 3: too early
    EXPECT_EQ(Play("story", 1), kMovieSkipped);
    EXPECT_EQ(s_frames, 13);     // the next frame's test sees the press and stops at once
    EXPECT_EQ(s_maxAlpha, 128);  // the prompt was drawn
    EXPECT_NE(std::string(ApiText_LastCall.text).find(" [T]"), std::string::npos);
}

TEST_F(MoviePlayIsolated, AMovieThatRunsToItsEndAnswersTwo) {
    Write("story.qmv", 6);
    s_presses = {{2, 0x10}};  // no prompt: no skip
    EXPECT_EQ(Play("story", 1), kMoviePlayed);
    EXPECT_GE(s_frames, 6);
}

TEST_F(MoviePlayIsolated, TheGamesOwnMovieFilesAreRefused) {
    Write("intro.bik", 6);  // a playable movie under the game's movie name
    EXPECT_EQ(Play("intro", 1), kMovieNotPlayed);
    EXPECT_EQ(Play("missing", 1), kMovieNotPlayed);
    Write("attract.qmv", 6);
    EXPECT_EQ(Play("../attract", 1), kMovieNotPlayed);
    EXPECT_EQ(QoFmvStreams[0]->inUse, 0);
}

}  // namespace
