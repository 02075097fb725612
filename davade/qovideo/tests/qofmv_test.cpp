/*
 * Drives the two movie streams and the full-screen player with small movies written to temporary
 * files, on a clock that the tests move by hand. A stream test starts a device and the workers,
 * opens a file, then alternates clock steps with Update and checks the answer, the frame number
 * and the texels. The device level picks the picture path: below 6 one 32-bit texture, at 6
 * separate Y, Cr and Cb planes. The player tests make one blocking QoPlayMovie call, so its
 * callbacks have to move the clock and record what happens. Streams, buffers, subtitles and engine
 * switches are globals, which is why the fixtures set them up and reset them around each test.
 */
#include "davade/qovideo/qofmv.h"

#include "davade/pc/qoframe.h"
#include "davade/qo3d/qobufferlockmode.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "davade/qovideo/qoplaymovie.h"
#include "platform/audio.h"
#include "platform/os.h"
#include "platform/video.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace video = plat::video;
namespace os = plat::os;
using video::test::MovieSpec;

// The test clock counts in nanoseconds, so one millisecond is 1,000,000 of them.
constexpr uint64_t kMs = 1'000'000;

// The fixture owns the stream objects and the movie files. It starts no worker by itself: a test
// that needs them calls Start or QoFmvInitSystem, and the tests that do without rely on finding
// none running.
class Fmv : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoFmvBuffersInit();
        for (QoFmvStreamBink*& s : QoFmvStreams)
            s = new QoFmvStreamBink{};
        // The process id and the test's name go into each path, so test processes that run at the
        // same time do not overwrite or delete each other's movies.
        folder_ = ::testing::TempDir() + "fmv_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
        // From here movie time stands still until a test advances it, which makes "frame 2 after
        // exactly 100 ms" a fixed result instead of a race with the machine's speed.
        os::setTestClock(true, 1000 * kMs);
        ASSERT_EQ(QoMtlInitEx(16), 1);
    }
    void TearDown() override {
        QoFmvResetForTests();
        for (QoFmvStreamBink*& s : QoFmvStreams) {
            // The textures in a stream's records are deleted one by one here, before the stream
            // that lists them goes.
            for (QoTexture* t : s->records)
                delete t;
            delete s;
            // The slot is cleared so that the global does not keep a dangling pointer into the
            // next test.
            s = nullptr;
        }
        os::setTestClock(false);
        QoMtlShutdown();
        for (const std::string& f : files_)
            std::remove(f.c_str());
        DevLayerTest::TearDown();
    }

    // Writes the movie under this test's own prefix and notes the path for TearDown to remove. A
    // second call with the same name replaces the first file.
    std::string Write(const MovieSpec& spec, const std::string& name = "movie.qmv") {
        std::string path = folder_ + name;
        EXPECT_TRUE(video::test::writeMovie(path, spec));
        files_.push_back(path);
        return path;
    }
    // The streams with their workers, on a device at the level.
    void Start(int32_t level) {
        MakeDevice(320, 240, level);
        ASSERT_EQ(QoFmvSetupSound(nullptr, nullptr), 1);
    }
    // Update until it answers something else than 3 (the worker is busy).
    static int32_t Settle(QoFmvStream* s) {
        // Starting at 3 makes the loop run at least once. After 2000 tries a worker that hangs
        // shows up as a returned 3 and a failed check, not as a test that never ends. It suits
        // opening only: a movie that was cut short also answers 3, and for good.
        int32_t r = 3;
        for (int i = 0; i < 2000 && r == 3; ++i) {
            r = s->Update();
            if (r == 3)
                os::sleepMs(1);
        }
        return r;
    }

    std::string folder_;
    std::vector<std::string> files_;
};

using FmvIsolated = Fmv;

// The default movie opens under a .qmv name in other tests; here it is named .bik and has to be
// refused. The two ways of opening report that differently: the waiting one by its return value,
// the asynchronous one only through the state and Update.
TEST_F(FmvIsolated, AMovieThatWillNotOpenEndsInStateNine) {
    Start(0);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    ASSERT_NE(s, nullptr);
    const std::string bik = Write(MovieSpec{}, "intro.bik");
    // Waiting: false, and the stream is closed again.
    EXPECT_FALSE(s->Open(bik.c_str(), 0, nullptr, nullptr, 0));
    EXPECT_EQ(s->state.load(), kQoFmvClosed);
    EXPECT_EQ(s->Update(), 4);
    // Asynchronous: true at once, then state 9 and Update 4.
    EXPECT_TRUE(s->Open(bik.c_str(), 0, nullptr, nullptr, kQoFmvFlagAsync));
    // The true from the asynchronous Open only says that the request was taken. The failure is
    // known once the worker has tried the file, so the test polls until the answer is no longer 3.
    EXPECT_EQ(Settle(s), 4);
    EXPECT_EQ(s->state.load(), kQoFmvOpenFailed);
    // A position of -1 stands for "no picture", which keeps it apart from any real time in a
    // movie.
    EXPECT_EQ(s->GetPosition(), -1.0f);
    // A failed open still has to be closed: the stream stays in its failed state until Close
    // brings it back to closed.
    s->Close();
    EXPECT_EQ(s->state.load(), kQoFmvClosed);
}

TEST_F(FmvIsolated, OpensPausedPlaysEndsAndLoops) {
    Start(0);
    QoFmvStreamBink* s = QoFmvGetStream(1);
    MovieSpec spec;  // 3 frames at 10 a second
    const std::string path = Write(spec);

    // Asynchronous open: 3 until the worker has the file, then the movie
    // waits paused for Play.
    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, nullptr, kQoFmvFlagAsync));
    // The answers of Update, as these tests pin them: 2 comes with the movie's first picture, 1
    // while a later call still has a picture (new or not), 3 when there is none for now, 4 when
    // the movie is over, failed or closed.
    EXPECT_EQ(Settle(s), 2);
    EXPECT_EQ(s->state.load(), kQoFmvOpen);
    EXPECT_EQ(s->paused, 1);
    // Three frames at 10 a second last 3 / 10 = 0.3 s.
    EXPECT_FLOAT_EQ(s->GetLength(), 0.3f);
    EXPECT_EQ(s->Update(), 1);  // paused: the frame stays
    // Five frame times pass while the movie is paused and must not count. If they did, the first
    // Update after Play would jump ahead instead of staying on frame 1.
    os::advanceTestClock(500 * kMs);
    EXPECT_EQ(s->Update(), 1);
    EXPECT_EQ(s->bink->frameNum, 1u);
    s->Play();
    EXPECT_EQ(s->Update(), 1);  // not yet time for frame 2
    os::advanceTestClock(100 * kMs);
    EXPECT_EQ(s->Update(), 1);
    EXPECT_EQ(s->bink->frameNum, 2u);
    // The position is the frame number over the rate, 2 / 10 = 0.2 s, so it gives the end of the
    // frame on show and not its start.
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.2f);
    os::advanceTestClock(100 * kMs);
    EXPECT_EQ(s->Update(), 1);
    EXPECT_EQ(s->bink->frameNum, 3u);  // the last frame is shown
    // The last frame gets its full 100 ms too. Only then does Update turn to 4, and it keeps that
    // answer when asked again.
    os::advanceTestClock(100 * kMs);
    EXPECT_EQ(s->Update(), 4);
    EXPECT_EQ(s->Update(), 4);
    s->Close();
    EXPECT_EQ(s->bink, nullptr);

    // Looping (waiting open): after the last frame comes the first again.
    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, nullptr, kQoFmvFlagLoop));
    EXPECT_EQ(s->loop, 1);
    s->Play();
    // The first Update shows frame 1 without any clock step, so the five steps below start from
    // there.
    EXPECT_EQ(s->Update(), 2);
    std::vector<uint32_t> frames;
    for (int i = 0; i < 5; ++i) {
        os::advanceTestClock(100 * kMs);
        EXPECT_EQ(s->Update(), 1);
        frames.push_back(s->bink->frameNum);
    }
    // From frame 1 the steps give 2 and 3, wrap to 1, then 2 and 3 again. The wrap costs no extra
    // step, so the movie's rate holds across the loop.
    EXPECT_EQ(frames, (std::vector<uint32_t>{2, 3, 1, 2, 3}));
    s->Stop();
    EXPECT_EQ(s->Update(), 4);

    // Reopening closes the movie on the worker and opens it again, paused
    // at its first frame.
    ASSERT_TRUE(s->Reopen(path.c_str(), 0));
    EXPECT_EQ(s->state.load(), kQoFmvOpen);
    EXPECT_EQ(s->loop, 0);
    EXPECT_EQ(s->Update(), 2);
    EXPECT_EQ(s->bink->frameNum, 1u);
    s->Close();
}

TEST_F(FmvIsolated, ACutShortFileStopsAtItsLastWholeFrame) {
    Start(0);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    MovieSpec spec;
    std::vector<uint8_t> bytes = video::test::movieBytes(spec);
    // Frame 1 stays whole and five bytes of frame 2 are left, so the header still promises three
    // frames while the data ends inside the second.
    bytes.resize(video::test::frameOffset(spec, 2) + 5);  // frame 2 is cut
    const std::string path = folder_ + "short.qmv";
    ASSERT_TRUE(video::test::writeBytes(path, bytes));
    // This file is not made by Write, so it has to be listed for removal by hand.
    files_.push_back(path);

    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, nullptr, 0));
    s->Play();
    EXPECT_EQ(s->Update(), 2);
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.1f);
    os::advanceTestClock(100 * kMs);
    // A movie whose data runs out answers 3, not the 4 of a proper end, and stopFrame holds the
    // number of the frame that could not be had. A caller that waits only for 4 would wait for
    // ever on such a file.
    EXPECT_EQ(s->Update(), 3);
    EXPECT_EQ(s->stopFrame, 2);
    EXPECT_EQ(s->GetPosition(), -1.0f);
    // The worker takes the idle message and the stream waits in state 7.
    for (int i = 0; i < 2000 && s->handled.load() != s->posted.load(); ++i)
        os::sleepMs(1);
    EXPECT_EQ(s->state.load(), kQoFmvStopped);
    EXPECT_EQ(s->Update(), 3);
    s->Close();
    EXPECT_EQ(s->state.load(), kQoFmvClosed);
}

TEST_F(FmvIsolated, SingleTexturePathHoldsExactBgraAndDraws) {
    Start(5);  // below 6: one 32-bit texture
    QoFmvStreamBink* s = QoFmvGetStream(0);
    EXPECT_EQ(s->GetOpenFlags(), 0);
    MovieSpec spec;
    spec.pixel = [](uint32_t frame, char plane, uint32_t, uint32_t) -> uint8_t {
        // With both colour planes at 128 only the brightness counts: 235 is white in video range
        // and 16 is black. Frame 1 is therefore plain white and the later frames plain black.
        if (plane == 'Y')
            return frame == 1 ? 235 : 16;
        return 128;
    };
    const std::string path = Write(spec);
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_NE(m, nullptr);
    // Opening with a material binds the movie's texture to it, both as its texture handle and in
    // its setup. The table entry behind that handle must lead to the very texture the frames are
    // copied into, or the material would draw something else.
    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, m, 0));
    ASSERT_NE(s->singleTexture, nullptr);
    EXPECT_EQ(m->kind, 168);
    EXPECT_EQ(m->textureHandle, s->textureSingle);
    EXPECT_EQ(m->setup.texture2, s->textureSingle) << "the video kind's stage 0";
    ASSERT_NE(QoTexTableEntryOf(s->textureSingle), nullptr);
    EXPECT_EQ(QoTexTableEntryOf(s->textureSingle)->texture->d3dTexture, s->singleTexture);
    s->Play();

    auto texels = [&]() {
        std::vector<uint8_t> out;
        plat::gfx::LockedRect lr{};
        EXPECT_EQ(s->singleTexture->lockRect(0, &lr, nullptr, plat::gfx::kLockReadOnly), plat::kOk);
        for (uint32_t y = 0; y < spec.height; ++y) {
            // Rows are found by the pitch, which may be larger than width * 4. Only the visible
            // bytes go into the result, so padding cannot upset the comparison.
            const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + y * uint32_t(lr.pitch);
            out.insert(out.end(), row, row + spec.width * 4);
        }
        s->singleTexture->unlockRect(0);
        return out;
    };
    auto uniform = [&](uint8_t b, uint8_t g, uint8_t r) {
        std::vector<uint8_t> v;
        for (uint32_t i = 0; i < spec.width * spec.height; ++i)
            v.insert(v.end(), {b, g, r, 255});
        return v;
    };
    // Draw runs the update, sets a camera that can see (far 10000 when the
    // current one has none) and switches the global fade off.
    QoRndrSetGlobalFade(1, 0, 0.5f, nullptr);
    // The far plane is set to 0 to force the fallback of 10000. The camera's own value and the
    // current-camera pointer are put back afterwards, because the camera belongs to the device
    // fixture and not to this test.
    QoCamera* current = QoCameraCurrent;
    const float far = current->farclip;
    current->farclip = 0.0f;
    // No Update comes before this call, so the 2 also shows that Draw itself brought up the first
    // picture.
    EXPECT_EQ(s->Draw(m, 1.0f, 1.0f, 0.5f), 2);
    EXPECT_EQ(QoRndrStateRec.fadeMode, 0);
    EXPECT_EQ(QoRndrCameraCopy.farclip, 10000.0f);
    current->farclip = far;
    QoCameraCurrent = current;
    QoRenderStateResetForTests();
    // The order is blue, green, red, alpha. The conversion's rounding is part of what is tested:
    // white comes out as 255, 254, 255 and black, below, as 1, 0, 1. A converter that gives pure
    // white and black would fail here.
    EXPECT_EQ(texels(), uniform(255, 254, 255));
    os::advanceTestClock(100 * kMs);
    EXPECT_EQ(s->Update(), 1);
    EXPECT_EQ(texels(), uniform(1, 0, 1));

    s->Close();
    // Close has to unbind the material as well as drop the texture; otherwise the material would
    // keep a handle to a texture that is gone.
    EXPECT_EQ(s->singleTexture, nullptr);
    EXPECT_EQ(m->textureHandle, 0);
}

TEST_F(FmvIsolated, FrameCopyBelowLevelSixIsWholeFromThreeQuartersElsePerRectangle) {
    Start(5);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    MovieSpec spec;  // 16 x 8: three quarters are 96 pixels
    spec.pixel = [](uint32_t, char plane, uint32_t, uint32_t) -> uint8_t {
        return plane == 'Y' ? 235 : 128;  // white
    };
    const std::string path = Write(spec);
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, m, 0));
    s->Play();
    ASSERT_EQ(s->Update(), 2);
    // Which texels are set (non-zero blue), row by row.
    auto setMap = [&]() {
        // A white frame has blue at 255 and a cleared texel has 0, so '#' marks just the texels
        // that a copy has written since the last clear.
        std::string out;
        plat::gfx::LockedRect lr{};
        EXPECT_EQ(s->singleTexture->lockRect(0, &lr, nullptr, 0), plat::kOk);
        for (uint32_t y = 0; y < spec.height; ++y) {
            uint8_t* row = static_cast<uint8_t*>(lr.bits) + y * uint32_t(lr.pitch);
            for (uint32_t x = 0; x < spec.width; ++x)
                out += row[x * 4] ? '#' : '.';
            out += '/';
        }
        s->singleTexture->unlockRect(0);
        return out;
    };
    auto clear = [&]() {
        plat::gfx::LockedRect lr{};
        ASSERT_EQ(s->singleTexture->lockRect(0, &lr, nullptr, 0), plat::kOk);
        for (uint32_t y = 0; y < spec.height; ++y)
            std::memset(static_cast<uint8_t*>(lr.bits) + y * uint32_t(lr.pitch), 0, spec.width * 4);
        s->singleTexture->unlockRect(0);
    };
    const std::string full =
        "################/################/################/################/"
        "################/################/################/################/";
    EXPECT_EQ(setMap(), full);

    // 96 of 128 pixels changed: the whole frame is copied.
    clear();
    // 16 * 6 = 96 of 16 * 8 = 128 pixels is exactly three quarters, so this also pins that the
    // limit itself counts as a whole copy. Rows 6 and 7 lie outside the rectangle and are filled
    // all the same.
    const video::Rect threeQuarters[] = {{0, 0, 16, 6}};
    s->CopyFrameRects(threeQuarters, 1);
    EXPECT_EQ(setMap(), full);

    // Less: only the rectangles; one outside the texture is passed over.
    clear();
    // Together 8 + 16 + 2 = 26 pixels, well below 96. The second rectangle would reach x = 18 and
    // y = 10 in a 16 x 8 texture; it is left out entirely, not clipped, so its corner at 14, 6
    // stays empty.
    const video::Rect some[] = {{0, 0, 4, 2}, {14, 6, 4, 4}, {8, 4, 2, 1}};
    s->CopyFrameRects(some, 3);
    EXPECT_EQ(setMap(),
              "####............/####............/................/................/"
              "........##....../................/................/................/");
    s->Close();
}

TEST_F(FmvIsolated, YuvPathUploadsExactPlanesAndSurvivesADeviceReset) {
    Start(6);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    EXPECT_EQ(s->GetOpenFlags(), int32_t(video::kOpenFrameBuffers));
    MovieSpec spec;
    spec.width = 15;  // odd: the chroma planes round up
    spec.height = 7;
    const std::string path = Write(spec);
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_TRUE(s->Open(path.c_str(), 0, nullptr, m, 0));
    EXPECT_EQ(m->textureHandle, s->textureY);
    EXPECT_EQ(m->setup.texture2, s->textureY) << "the video kind's stage 0";
    EXPECT_EQ(m->setup.stageTextures[0], s->textureCr);
    EXPECT_EQ(m->setup.stageTextures[1], s->textureCb);
    EXPECT_EQ(s->frameBuffers.video[3], nullptr);  // no alpha plane
    s->Play();

    auto check = [&](uint32_t frame) {
        const char planes[3] = {'Y', 'R', 'B'};
        for (int p = 0; p < 3; ++p) {
            plat::gfx::Texture* t = s->frameBuffers.video[p];
            ASSERT_NE(t, nullptr);
            // Plane 0 is the full 15 x 7 picture. The colour planes halve it and round up: (15 +
            // 1) / 2 = 8 and (7 + 1) / 2 = 4. Rounding down would lose the last column and row of
            // colour.
            const uint32_t w = p ? 8 : 15, h = p ? 4 : 7;
            EXPECT_EQ(s->frameBuffers.videoWidth[p], w);
            EXPECT_EQ(s->frameBuffers.videoHeight[p], h);
            plat::gfx::LockedRect lr{};
            ASSERT_EQ(t->lockRect(0, &lr, nullptr, plat::gfx::kLockReadOnly), plat::kOk);
            int wrong = 0;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    wrong += static_cast<const uint8_t*>(lr.bits)[y * uint32_t(lr.pitch) + x] !=
                             video::test::patternPixel(frame, planes[p], x, y);
            t->unlockRect(0);
            EXPECT_EQ(wrong, 0) << "frame " << frame << " plane " << planes[p];
        }
    };
    EXPECT_EQ(s->Update(), 2);
    check(1);

    // A reset keeps the system-memory frame buffers and makes the video
    // textures again; a stream that noticed a focus loss skips frames until
    // they are back.
    plat::gfx::Texture* system = s->frameBuffers.system[0].planes[0];
    // The flag has to be set for the stream to hold back: it makes the next Update answer 3 while
    // the video textures are gone, instead of copying into null pointers.
    QoFmvFocusLossNoticed = 1;
    QoRndrReleaseDefaultPool(0);
    EXPECT_EQ(s->frameBuffers.video[0], nullptr);
    EXPECT_EQ(s->frameBuffers.system[0].planes[0], system);
    EXPECT_EQ(QoFmvFramesReleased.load(), 1);
    EXPECT_EQ(s->Update(), 3);
    QoRndrRebuildDefaultPool();
    EXPECT_EQ(QoFmvFramesRestored.load(), 1);
    EXPECT_EQ(s->frameBuffers.system[0].planes[0], system);
    ASSERT_NE(s->frameBuffers.video[0], nullptr);
    // The material refers to the texture by its table handle, so the entry has to be pointed at
    // the new texture. With the old pointer left in place the movie would draw from a released
    // one.
    EXPECT_EQ(QoTexTableEntryOf(s->textureY)->texture->d3dTexture, s->frameBuffers.video[0]);
    // The skipped Update did not use up a frame. One frame time later the movie goes on with frame
    // 2, and that successful Update also clears the focus-loss flag.
    os::advanceTestClock(100 * kMs);
    EXPECT_EQ(s->Update(), 1);
    EXPECT_EQ(QoFmvFocusLossNoticed.load(), 0);
    check(2);
    s->Close();
}

TEST_F(FmvIsolated, SoundTracksVolumeAndSpeakerLayout) {
    Start(0);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    // One row holds the movie's track ids, the track base and flags given to Open, and what the
    // stream should end up with. The track is compared only when sound is on, so its value in the
    // silent rows has no effect.
    struct Case {
        std::vector<uint32_t> ids;
        int32_t base;
        uint32_t flags;
        uint8_t soundOn;
        int32_t track;
        uint8_t layout;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},                     // silent movie
        {{10}, 1, 0, 1, 10, 1},                  // the asked track
        {{20, 21, 22, 23}, 2, 0, 1, 20, 4},      // four channels
        {{30, 31, 32, 33, 34}, 3, 0, 1, 30, 5},  // five
        {{7, 8}, 1, 0, 1, 7, 1},                 // not carried: the movie's first
        {{10}, 1, kQoFmvFlagNoSound, 0, -1, 0},  // sound off
    };
    for (const Case& c : cases) {
        MovieSpec spec;
        for (uint32_t id : c.ids)
            spec.tracks.push_back({id, 1, 22050});
        // The name depends on the track count alone, so both rows with the single track 10 use the
        // same path. The stream is closed at the end of each round, before the file is written
        // again.
        const std::string path = Write(spec, "tracks" + std::to_string(c.ids.size()) + ".qmv");
        ASSERT_TRUE(s->Open(path.c_str(), c.base, nullptr, nullptr, c.flags));
        EXPECT_EQ(s->soundOn, c.soundOn) << c.base;
        if (c.soundOn) {
            EXPECT_EQ(s->soundTrack, c.track) << c.base;
        }
        EXPECT_EQ(s->speakerLayout, c.layout) << c.base;
        s->SetVolume(0.5f);
        EXPECT_FLOAT_EQ(s->volume, 0.5f);
        s->Close();
    }
    // Before opening the volume is only stored; an open sets it back to 1.
    s->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(s->volume, 0.25f);
}

TEST_F(FmvIsolated, PlayerStopsClosesAndFreesItsBuffer) {
    Start(0);
    QoFmvStreamBink* s = QoFmvGetStream(0);
    // This memory is a local and is gone before TearDown runs, so the stop below must have
    // returned each allocation and let go of the heap by then.
    std::vector<uint8_t> memory(4 << 20);
    QoFmvBuffer& buffer = QoFmvBuffers[0];
    ASSERT_TRUE(buffer.Init(memory.data(), memory.data() + memory.size()));
    ASSERT_NE(buffer.heap, nullptr);
    const std::string path = Write(MovieSpec{});
    ASSERT_TRUE(s->Open(path.c_str(), 0, &buffer, nullptr, 0));
    // The movie's buffers came from the stream's range on its worker.
    EXPECT_GT(buffer.liveAllocations, 0);
    QoFmvPlayer player{nullptr, 1, &buffer, s};
    QoFmvPlayerPlay(&player);
    EXPECT_EQ(s->pauseRequested, 0);
    QoFmvPlayerSetVolume(&player, 0.5f);
    EXPECT_FLOAT_EQ(QoFmvPlayerGetLength(&player), 0.3f);
    // One call does the whole ending: it stops and closes the stream, which returns the movie's
    // allocations, then drops the buffer's heap and marks the player free.
    QoFmvPlayerStop(&player);
    EXPECT_EQ(s->state.load(), kQoFmvClosed);
    EXPECT_EQ(buffer.liveAllocations, 0);
    EXPECT_EQ(buffer.heap, nullptr);
    EXPECT_EQ(player.inUse, 0);
    // A null record does nothing.
    QoFmvPlayerStop(nullptr);
    EXPECT_EQ(QoFmvPlayerGetPosition(nullptr), 0.0f);
}

// A stream whose worker never answers stays busy for good: stopping its
// player gives up after 2 s, closes it and frees the player.
TEST(FmvPlayer, StopGivesUpOnAStreamThatNeverStops) {
    // Update answers 3 without end and Stop changes nothing, which is what a caller sees of a hung
    // worker. The counters tell how often the player tried.
    struct StuckStream : QoFmvStream {
        bool Open(const char*, int32_t, QoFmvBuffer*, QoMaterial*, uint32_t) override {
            return true;
        }
        bool OpenOnThread() override { return true; }
        void Close() override { ++closes; }
        void CloseOnThread() override {}
        void Play() override {}
        void Stop() override { ++stops; }
        void SetVolume(float) override {}
        int32_t Update() override {
            ++updates;
            return 3;
        }
        int32_t closes = 0, stops = 0, updates = 0;
    } stream;
    // Set by hand so that the zero checked at the end proves that the player released the stream
    // and not merely found it free.
    stream.inUse = 1;
    QoFmvPlayer player{nullptr, 1, nullptr, &stream};
    QoFmvPlayerStop(&player);
    EXPECT_EQ(stream.stops, 1);
    EXPECT_EQ(stream.closes, 1);
    // More than 2000 polls show that the player really waited before it gave up. Stop and Close
    // are still sent once each, not once per poll.
    EXPECT_GT(stream.updates, 2000);
    EXPECT_EQ(stream.inUse, 0);
    EXPECT_EQ(player.inUse, 0);
}

// Only the device is made here, since Start would already take both workers. Each call starts the
// next idle stream and returns it; with both running the answer is null.
TEST_F(FmvIsolated, StartsTwoWorkersOnce) {
    MakeDevice(320, 240, 0);
    EXPECT_EQ(QoFmvStartThread(), QoFmvStreams[0]);
    EXPECT_EQ(QoFmvStartThread(), QoFmvStreams[1]);
    EXPECT_EQ(QoFmvStartThread(), nullptr);
    EXPECT_NE(QoFmvStreams[0]->threadId.load(), QoFmvStreams[1]->threadId.load());
    EXPECT_EQ(QoFmvGetStream(2), nullptr);
}

TEST_F(FmvIsolated, InitSystemMakesTheMaterialsAndStartsBothWorkers) {
    MakeDevice(320, 240, 0);
    EXPECT_EQ(QoFmvInitSystem(nullptr, nullptr), 1);
    for (QoMaterial* m : QoFmvMaterials) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->inputs.videoWord, 1);
    }
    EXPECT_TRUE(QoFmvStreams[0]->threadStarted.load());
    EXPECT_TRUE(QoFmvStreams[1]->threadStarted.load());
    EXPECT_NE(QoFmvStreams[0]->lock, 0);
    // A repeated setup still reports success but starts nothing, and the null on the next line
    // confirms that no stream was left to start.
    EXPECT_EQ(QoFmvSetupSound(nullptr, nullptr), 1);  // once per run
    EXPECT_EQ(QoFmvStartThread(), nullptr);
}

TEST_F(Fmv, SystemVolumeIsSavedAndRestored) {
    // Reads the volume when given a pointer and sets it otherwise, so the second argument is
    // ignored on a read. The device is opened and closed in each call, and nothing but the system
    // setting carries over.
    auto waveOut = [](uint32_t* get, uint32_t set) {
        plat::audio::WaveOut* w = nullptr;
        ASSERT_EQ(plat::audio::waveOutOpen(&w), plat::kOk);
        if (get)
            w->getVolume(get);
        else
            w->setVolume(set);
        w->close();
    };
    QoFmvStreamBink* s = QoFmvStreams[0];
    // The four bytes all differ, so a value with its two channels swapped or one half lost would
    // not pass as the right one.
    waveOut(nullptr, 0x12345678u);
    s->SaveSystemVolume();
    EXPECT_EQ(s->savedWaveOutVolume, 0x12345678u);
    waveOut(nullptr, 0);
    s->RestoreSystemVolume();
    uint32_t now = 0;
    waveOut(&now, 0);
    EXPECT_EQ(now, 0x12345678u);
    plat::audio::resetAudioForTests();
}

TEST_F(Fmv, BackgroundReadingSuspendsOnceAndResumes) {
    const std::string path = Write(MovieSpec{});
    QoFmvStreamBink* s = QoFmvStreams[0];
    // The movie is put into the stream directly and the state set to match, which gives an open
    // movie without any worker.
    s->bink = video::open(path.c_str(), 0);
    ASSERT_NE(s->bink, nullptr);
    s->state = kQoFmvOpen;
    EXPECT_TRUE(QoFmvSuspendBackgroundIO());
    // The second request answers false because reading is already suspended. After the resume a
    // new request takes effect again, so one resume is enough to undo both calls.
    EXPECT_FALSE(QoFmvSuspendBackgroundIO());
    EXPECT_TRUE(QoFmvResumeBackgroundIO());
    EXPECT_TRUE(QoFmvSuspendBackgroundIO());
    QoFmvResumeBackgroundIO();
}

TEST_F(Fmv, SubtitleClockTicksAtTheDisplayRate) {
    static const QoFmvSubtitle kEntries[] = {{0.0f, "a"}, {0.05f, "b"}, {0.05f, "c"}, {0.1f, "d"}};
    QoFmvSubtitles = QoFmvSubtitleState{4, kEntries, 0, 0.0f, 0};
    struct Case {
        uint32_t rate;
        float step;
    };
    // 30 and 60 Hz both advance the clock by 1/30 s, 50 Hz by 0.04 s, and 75 Hz by nothing, so at
    // that rate the clock moves only when a frame time is passed in.
    for (const Case& c :
         {Case{30, 1.0f / 30.0f}, Case{60, 1.0f / 30.0f}, Case{50, 0.04f}, Case{75, 0.0f}}) {
        QoDeviceRecord.presentation.fullScreenRefreshRate = c.rate;
        QoFmvSubtitles.clock = 0.0f;
        QoFmvSubtitles.current = 0;
        QoFmvSubtitleTick(0.0f);
        EXPECT_FLOAT_EQ(QoFmvSubtitles.clock, c.step) << c.rate;
    }
    // At 30 Hz: entries 1 and 2 share a start time and are passed over
    // together; the cursor moves by one start time a tick.
    QoDeviceRecord.presentation.fullScreenRefreshRate = 30;
    QoFmvSubtitles.clock = 0.0f;
    QoFmvSubtitles.current = 0;
    std::vector<int32_t> cursor;
    for (int i = 0; i < 4; ++i) {
        QoFmvSubtitleTick(0.0f);
        cursor.push_back(QoFmvSubtitles.current);
    }
    // The clock reads about 0.033, 0.067, 0.1 and 0.133 after the four ticks. The first is short
    // of 0.05, the second reaches entry 1, the third goes past its twin and lands on entry 3, and
    // the last entry then stays.
    EXPECT_EQ(cursor, (std::vector<int32_t>{0, 1, 3, 3}));
    // A given frame time counts as it is.
    QoFmvSubtitleTick(0.5f);
    EXPECT_FLOAT_EQ(QoFmvSubtitles.clock, 4.0f / 30.0f + 0.5f);
    // Without entries nothing moves.
    QoFmvSubtitles = {};
    QoFmvSubtitleTick(1.0f);
    EXPECT_EQ(QoFmvSubtitles.clock, 0.0f);
}

TEST_F(Fmv, ShadersAreMadeOnceAndReleased) {
    MakeDevice(320, 240, 6);
    EXPECT_EQ(QoFmvCreateShaders(Dev()), 1);
    ASSERT_NE(QoFmvVertexDecl, nullptr);
    ASSERT_NE(QoFmvPixelShaders[0], nullptr);
    ASSERT_NE(QoFmvPixelShaders[1], nullptr);
    plat::gfx::PixelShader* first = QoFmvPixelShaders[0];
    EXPECT_EQ(QoFmvCreateShaders(Dev()), 1);
    // The same pointer after the second call shows that the shader was kept. A second creation
    // would leave the first without an owner.
    EXPECT_EQ(QoFmvPixelShaders[0], first);
    QoFmvReleaseShaders();
    EXPECT_EQ(QoFmvVertexDecl, nullptr);
    EXPECT_EQ(QoFmvPixelShaders[0], nullptr);
}

TEST_F(Fmv, RebuildLeavesAClosedStreamAlone) {
    MakeDevice(320, 240, 6);
    QoFmvStreamBink* s = QoFmvStreams[0];
    // Device resets can come while no movie is open. The rebuild then has to make no textures and
    // not count as a restore, and it has to accept a null stream too.
    QoMovieStreamRebuild(s);
    QoMovieStreamRebuild(nullptr);
    EXPECT_EQ(QoFmvFramesRestored.load(), 0);
    EXPECT_EQ(s->frameBuffers.video[0], nullptr);
}

TEST_F(Fmv, WithoutAWorkerAnOpenFailsAtOnce) {
    const std::string path = Write(MovieSpec{});
    QoFmvStreamBink* s = QoFmvStreams[0];
    // Start was not called, so nobody would ever answer a waiting Open. It has to notice that and
    // return false instead of blocking.
    EXPECT_FALSE(s->Open(path.c_str(), 0, nullptr, nullptr, 0));
    EXPECT_EQ(s->Update(), 4);
}

// ---------------------------------------------------------------------------
// The full-screen player

class PlayMovieIsolated : public Fmv {
protected:
    // The base SetUp comes first, because the stream objects have to exist before QoFmvInitSystem
    // starts their workers. The static recorders outlive a test and are reset here; a skip frame
    // of 1000 means that a test which sets none never asks for a stop.
    void SetUp() override {
        Fmv::SetUp();
        MakeDevice(320, 240, 0);
        ASSERT_EQ(QoFmvInitSystem(nullptr, nullptr), 1);
        QoSettingsWordsResetForTests();
        QoTimerInit();  // the counter's frequency: the elapsed times
        s_frames = 0;
        s_code = 0;
        s_skipFrom = 1000;
        s_volumes.clear();
        s_subtitleCurrent.clear();
        memory_.assign(2 << 20, 0);
    }
    void TearDown() override {
        QoBufferLockModeResetForTests();
        QoFrameResetForTests();
        QoTimerResetForTests();
        QoSettingsWordsResetForTests();
        Fmv::TearDown();
    }
    // Each engine frame asks this: the clock moves on by a 60th of a second.
    static int32_t FrameCheck() {
        // A plain function pointer carries no object, hence the static state. The step is 1000 /
        // 60 = 16.67 ms, so a movie frame at 10 a second lasts about six engine frames. Without
        // this step the movie would never advance and QoPlayMovie would not return.
        ++s_frames;
        os::advanceTestClock(kMs * 1000 / 60);
        return s_frames >= s_skipFrom ? s_code : 0;
    }
    static void NewFrame() {
        s_volumes.push_back(QoFmvStreams[0]->volume);
        s_subtitleCurrent.push_back(QoFmvSubtitles.current);
    }
    std::vector<uintptr_t> Options(const std::string& name, std::vector<uintptr_t> more = {}) {
        // The list holds raw pointers, so the name is kept in a member that outlives this call. A
        // second call changes it, and a list built earlier must not be used after that.
        name_ = name;
        std::vector<uintptr_t> o = {kQoMovieName,
                                    uintptr_t(name_.c_str()),
                                    kQoMovieFrameCheck,
                                    uintptr_t(&FrameCheck),
                                    kQoMovieNewFrame,
                                    uintptr_t(&NewFrame),
                                    kQoMovieMemory,
                                    uintptr_t(memory_.data()),
                                    memory_.size(),
                                    11,
                                    99};
        // The extra options go before the end tag, since reading stops there. The 11 and 99 just
        // ahead of them are an ignored tag and its value, so each test also checks that such a
        // pair is skipped as a whole.
        o.insert(o.end(), more.begin(), more.end());
        o.push_back(kQoMovieEnd);
        return o;
    }
    // Every switch the player changes is back where it was, and both
    // objects are free.
    void ExpectRestored(float frameRate) {
        EXPECT_EQ(QoBufferLockMovieMode, 0);
        EXPECT_EQ(QoFrameBackgroundMode, 0);
        EXPECT_EQ(g_qoSettingsWords.frameRate, frameRate);
        EXPECT_EQ(QoFmvStreams[0]->inUse, 0);
        EXPECT_EQ(QoFmvBuffers[0].inUse, 0);
        EXPECT_EQ(QoFmvSubtitles.count, 0);
    }

    static inline int32_t s_frames = 0;
    static inline int32_t s_code = 0;
    static inline int32_t s_skipFrom = 1000;
    static inline std::vector<float> s_volumes;
    static inline std::vector<int32_t> s_subtitleCurrent;
    std::vector<uint8_t> memory_;
    std::string name_;
};

TEST_F(PlayMovieIsolated, PlaysToTheEndWithSubtitlesAndRestoresTheEngine) {
    MovieSpec spec;
    spec.frames = 6;  // 0.6 s
    const std::string movie = Write(spec);
    files_.push_back(folder_ + "movie.sub");
    {
        std::FILE* f = std::fopen((folder_ + "movie.sub").c_str(), "w");
        std::fputs("0 first\n0.25 second\n0.45 third\n", f);
        std::fclose(f);
    }
    // The .txt file does not exist. The player has to turn the extension into .sub and so find the
    // file written above.
    const std::string subs = folder_ + "movie.txt";
    const std::vector<uintptr_t> o = Options(movie, {kQoMovieSubtitles, uintptr_t(subs.c_str())});
    EXPECT_EQ(QoPlayMovie(o.data()), 1);
    // Six movie frames at 10 a second, engine frames at 60.
    EXPECT_GE(s_frames, 30);
    // 0.6 s at 60 engine frames a second is 36, and the bounds leave room for the frames around
    // the start and the end.
    EXPECT_LE(s_frames, 45);
    // Every engine frame but the last (the end) shows the current picture.
    ASSERT_EQ(s_volumes.size(), size_t(s_frames - 1));
    for (float v : s_volumes)
        EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(s_subtitleCurrent.front(), 0);
    // The third entry starts at 0.45 s and the movie runs to 0.6 s, so index 2 must be current on
    // the last picture.
    EXPECT_EQ(s_subtitleCurrent.back(), 2);
    EXPECT_EQ(QoVideoFrameBytes.newFrame, 255);
    ExpectRestored(60.0f);
}

TEST_F(PlayMovieIsolated, CodeTwoFadesOutOverThirtyFramesAndHalfVolumeScales) {
    MovieSpec spec;
    spec.frames = 100;  // longer than the fade
    spec.rateNum = 60;
    const std::string movie = Write(spec);
    static const float kHalf = 0.5f;
    s_code = 2;
    // The first two checks answer 0 and the third onwards 2. The movie lasts 100 / 60 = 1.67 s and
    // the fade about 0.5 s, so it is the fade that ends the playing and not the movie's own end.
    s_skipFrom = 3;
    const std::vector<uintptr_t> o = Options(movie, {kQoMovieVolume, uintptr_t(&kHalf)});
    EXPECT_EQ(QoPlayMovie(o.data()), 1);
    // Two frames at full volume (halved), then 30 fade steps; the stop ends it.
    EXPECT_GE(s_frames, 32);
    EXPECT_LE(s_frames, 34);
    ASSERT_GE(s_volumes.size(), 3u);
    EXPECT_FLOAT_EQ(s_volumes[0], 0.5f);
    // The fade multiplies the caller's volume and does not replace it: the first step gives 0.5 *
    // 29 / 30 = 0.483.
    EXPECT_FLOAT_EQ(s_volumes[2], 0.5f * (1.0f - 1.0f / 30.0f));
    EXPECT_EQ(QoFmvStreams[0]->volume, 0.0f);
    ExpectRestored(60.0f);
}

TEST_F(PlayMovieIsolated, CodeOneStopsAtOnce) {
    MovieSpec spec;
    spec.frames = 100;
    const std::string movie = Write(spec);
    s_code = 1;
    s_skipFrom = 1;
    const std::vector<uintptr_t> o = Options(movie);
    EXPECT_EQ(QoPlayMovie(o.data()), 1);
    EXPECT_EQ(s_frames, 1);
    ExpectRestored(60.0f);
}

TEST_F(PlayMovieIsolated, TagThreeTakesNoValueAndTagTenOne) {
    MovieSpec spec;
    spec.frames = 100;
    const std::string movie = Write(spec);
    static const float kHalf = 0.5f;
    s_code = 1;
    s_skipFrom = 1;
    // Read wrongly, the aspect tag or the volume pointer would be taken as
    // a value and the volume would stay whole.
    const std::vector<uintptr_t> o =
        Options(movie, {kQoMovieNoValueTag, kQoMovieIgnoredTag, kQoMovieAspect, kQoMovieVolume,
                        uintptr_t(&kHalf)});
    EXPECT_EQ(QoPlayMovie(o.data()), 1);
    EXPECT_EQ(QoFmvStreams[0]->volume, 0.5f);
    ExpectRestored(60.0f);
}

TEST_F(PlayMovieIsolated, MoviesThatDoNotPlayReturnZeroWithEverySwitchRestored) {
    const std::string bik = Write(MovieSpec{}, "intro.bik");
    const std::string ok = Write(MovieSpec{});
    struct Case {
        std::string name;
        std::vector<uintptr_t> more;
    };
    const Case cases[] = {
        {bik, {}},                  // the movie layer cannot play it
        {ok, {kQoMovieAspect, 5}},  // refused aspect mode
        {"fmvlegal.bik", {}},       // missing: nothing is touched
        {folder_ + "missing.qmv", {}},
    };
    // Mode 3 makes the frame rate 30 instead of the usual 60, so a player that put back a fixed
    // default rather than the earlier setting would be caught.
    QoFrameRateSetMode(3);
    for (const Case& c : cases) {
        const std::vector<uintptr_t> o = Options(c.name, c.more);
        EXPECT_EQ(QoPlayMovie(o.data()), 0) << c.name;
        ExpectRestored(30.0f);
        EXPECT_EQ(g_qoSettingsWords.frameRateMode, 3);
    }
    // Without a name there is nothing to open, and the call returns 0 even though the aspect mode
    // given is an accepted one.
    const uintptr_t none[] = {kQoMovieAspect, 1, kQoMovieEnd};
    EXPECT_EQ(QoPlayMovie(none), 0);
}

TEST_F(FmvIsolated, CloseAllPausesAndClosesTheStreamsMovies) {
    const std::string path = Write(MovieSpec{});
    // Only slot 1 gets a movie, without a worker and with the stream's state untouched.
    // QoFmvCloseAll therefore has to go by the movie pointer, and to pass over the empty slot 0.
    QoFmvStreams[1]->bink = video::open(path.c_str(), 0);
    ASSERT_NE(QoFmvStreams[1]->bink, nullptr);
    QoFmvCloseAll();
    EXPECT_EQ(QoFmvStreams[0]->bink, nullptr);
    EXPECT_EQ(QoFmvStreams[1]->bink, nullptr);
}

}  // namespace
