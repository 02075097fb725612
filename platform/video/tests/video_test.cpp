/*
 * Tests the movie player end to end: each test writes a small movie file, opens it, and checks the
 * pictures, timing, copies, sound or refusals that come back. The movies are described by a
 * MovieSpec, whose pixel function serves both to write the file and to compute the expected
 * planes, so decoded bytes are compared exactly. Playback follows one cycle: doFrame decodes the
 * frame at frameNum, the result is inspected, and nextFrame moves on. The player and the sound
 * engine keep process-wide state, so the fixtures reset it before and after each test.
 */
#include "platform/video.h"

#include "platform/audio.h"
#include "platform/os.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace video = plat::video;
namespace audio = plat::audio;
namespace os = plat::os;
using video::test::MovieSpec;

// The test clock counts nanoseconds, so one millisecond is 1,000,000 ticks and 99 * kMs is 99 ms.
constexpr uint64_t kMs = 1'000'000;  // clock ticks

// Gives each test a directory of its own and a player in its reset state. The helpers read back
// the current picture and compute the one the spec describes, both as tightly packed rows, so that
// two vectors can be compared with ==.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        video::resetForTests();
        // mkdtemp replaces the six X characters in place, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qomovieXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The reset comes before the directory is removed: a test that stopped at a failed ASSERT
        // can leave a movie open on a file in it.
        video::resetForTests();
        // Back to the real clock, so a test that froze time does not affect the next one.
        os::setTestClock(false);
        std::filesystem::remove_all(dir);
    }

    std::string write(const MovieSpec& spec, const std::string& name = "clip.qmv") {
        std::string path = dir + "/" + name;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a
        // void function. The same holds in currentPlane.
        EXPECT_TRUE(video::test::writeMovie(path, spec));
        return path;
    }

    // The current picture's plane as a row-major copy, through the frame buffers.
    std::vector<uint8_t> currentPlane(video::Movie* m, char plane) {
        // Needs a decoded frame, since current is -1 until the first doFrame succeeds. 'Y', 'R'
        // and 'B' pick luma, Cr and Cb; another letter picks alpha.
        video::FrameBuffers fb;
        EXPECT_TRUE(video::frameBuffersInfo(m, &fb));
        EXPECT_GE(fb.current, 0);
        const video::FrameBufferPlanes& f = fb.buffers[fb.current];
        const video::Plane& p = plane == 'Y'   ? f.y
                                : plane == 'R' ? f.cr
                                : plane == 'B' ? f.cb
                                               : f.a;
        uint32_t w = (plane == 'Y' || plane == 'A') ? fb.yaWidth : fb.cWidth;
        uint32_t h = (plane == 'Y' || plane == 'A') ? fb.yaHeight : fb.cHeight;
        std::vector<uint8_t> out;
        // Rows are pitch bytes apart, which can be more than the width. Copying w bytes from each
        // row drops the padding.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                out.push_back(p.data[y * p.pitch + x]);
        return out;
    }

    static std::vector<uint8_t> expectedPlane(const MovieSpec& s, uint32_t frame, char plane) {
        bool full = plane == 'Y' || plane == 'A';
        // Chroma has half the luma resolution in both directions, rounded up: a 15x7 movie has 8x4
        // chroma planes, and a 16x8 one also has 8x4.
        uint32_t w = full ? s.width : (s.width + 1) / 2, h = full ? s.height : (s.height + 1) / 2;
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                out.push_back(s.pixel(frame, plane, x, y));
        return out;
    }

    std::string dir;
};

TEST_F(MovieTest, RefusesWhatItCannotPlay) {
    MovieSpec spec;
    std::vector<uint8_t> good = video::test::movieBytes(spec);
    std::vector<uint8_t> noise(4096);
    // A fixed seed yields the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    // Overwrites four bytes at an offset with a little-endian value. The vector is taken by value,
    // so the good movie stays intact and each case differs from it in one place.
    auto patched = [](std::vector<uint8_t> b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(value >> (8 * i));
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t size) {
        b.resize(size);
        return b;
    };
    // Two tracks put a 12-byte entry each at offsets 32 and 44: id, channels, sample rate. The
    // cases below patch the first entry's channels at 36 and its rate at 40. Writing 3 at 44 gives
    // the second track the first one's id.
    MovieSpec twoTracks;
    twoTracks.tracks = {{3, 1, 22050}, {4, 2, 48000}};
    std::vector<uint8_t> tracked = video::test::movieBytes(twoTracks);
    struct Case {
        const char* what;
        std::string name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a movie under a .bik name", "INTRO.BIK", good},
        {"random bytes", "noise.qmv", noise},
        {"a cut header", "cut.qmv", cut(good, 20)},
        {"width 0", "w0.qmv", patched(good, 4, 0)},
        {"width 4097", "w.qmv", patched(good, 4, 4097)},
        {"height 5000", "h.qmv", patched(good, 8, 5000)},
        {"no frames", "f.qmv", patched(good, 12, 0)},
        {"rate 0", "r.qmv", patched(good, 16, 0)},
        {"divisor 0", "d.qmv", patched(good, 20, 0)},
        {"unknown flags", "x.qmv", patched(good, 24, 6)},
        {"nine tracks", "t.qmv", patched(good, 28, 9)},
        {"a track table past the end", "tt.qmv", cut(patched(good, 28, 8), 60)},
        {"three channels", "c.qmv", patched(tracked, 36, 3)},
        {"sample rate 0", "s.qmv", patched(tracked, 40, 0)},
        {"a repeated track id", "i.qmv", patched(tracked, 44, 3)},
    };
    // The bytes under the .BIK name are those of a good movie, so that refusal comes from the
    // name. The table of eight tracks would need 32 + 8 * 12 = 128 bytes, but its file ends at 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/" + c.name;
        ASSERT_TRUE(video::test::writeBytes(path, c.bytes));
        EXPECT_EQ(video::open(path.c_str(), 0), nullptr);
        EXPECT_STREQ(video::lastError(), "video format not supported");
    }
    EXPECT_EQ(video::open((dir + "/missing.qmv").c_str(), 0), nullptr);
    EXPECT_STREQ(video::lastError(), "file not found");
    EXPECT_EQ(video::open(nullptr, 0), nullptr);
    EXPECT_STREQ(video::lastError(), "file not found");
    std::string huge = write(spec, "huge.qmv");  // sparse: the size alone is refused
    // The start of the file is still a good movie, so one byte over the limit is the one thing
    // left to refuse.
    std::filesystem::resize_file(huge, video::kMaxFileBytes + 1);
    EXPECT_EQ(video::open(huge.c_str(), 0), nullptr);
    EXPECT_STREQ(video::lastError(), "movie file too large");

    // A sound file opens, and clears the error.
    video::Movie* m = video::open(write(spec).c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(video::lastError(), "");
    video::close(m);
}

TEST_F(MovieTest, FramesComeInOrderAndWrapAround) {
    MovieSpec spec;
    // A fractional rate, about 29.97 frames a second, kept as numerator and divisor so that the
    // summary can be checked without rounding.
    spec.rateNum = 30000;
    spec.rateDen = 1001;
    video::Movie* m = video::open(write(spec).c_str(), 0);
    ASSERT_NE(m, nullptr);
    // These sizes are the MovieSpec defaults, which the later tests rely on: 16x8 pixels and three
    // frames. Frame numbers start at 1.
    EXPECT_EQ(m->width, 16u);
    EXPECT_EQ(m->height, 8u);
    EXPECT_EQ(m->frames, 3u);
    EXPECT_EQ(m->frameNum, 1u);
    EXPECT_EQ(m->readError, 0u);
    EXPECT_EQ(m->numTracks, 0u);

    video::Summary s;
    ASSERT_TRUE(video::summary(m, &s));
    EXPECT_EQ(s.totalFrames, 3u);
    EXPECT_EQ(s.frameRate, 30000u);
    EXPECT_EQ(s.frameRateDiv, 1001u);
    video::Realtime rt;
    ASSERT_TRUE(video::realtime(m, &rt));
    // The read buffer is reported as large as the whole file and already full, straight after
    // opening.
    EXPECT_EQ(rt.readBufferSize, video::test::movieBytes(spec).size());
    EXPECT_EQ(rt.readBufferUsed, rt.readBufferSize);
    EXPECT_TRUE(video::backgroundIO(m, video::kIoSuspend));
    EXPECT_TRUE(video::backgroundIO(m, video::kIoResume));
    EXPECT_FALSE(video::backgroundIO(m, 3));

    video::Rect rects[2];
    EXPECT_EQ(video::dirtyRects(m, 0, rects, 2), 0u);  // no picture yet
    // The fourth round checks the wrap: nextFrame on frame 3 leads back to frame 1. frameNum
    // changes in nextFrame and not in doFrame, so the checks in the loop still see the frame just
    // decoded.
    for (uint32_t frame : {1u, 2u, 3u, 1u}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(m->frameNum, frame);
        ASSERT_TRUE(video::doFrame(m));
        for (char plane : {'Y', 'R', 'B'})
            EXPECT_EQ(currentPlane(m, plane), expectedPlane(spec, frame, plane)) << plane;
        // A decoded frame is reported as one rectangle covering the whole picture.
        ASSERT_EQ(video::dirtyRects(m, 0, rects, 2), 1u);
        EXPECT_EQ(rects[0].left, 0);
        EXPECT_EQ(rects[0].top, 0);
        EXPECT_EQ(rects[0].width, 16);
        EXPECT_EQ(rects[0].height, 8);
        ASSERT_TRUE(video::realtime(m, &rt));
        EXPECT_EQ(rt.frameNum, frame);
        EXPECT_TRUE(video::nextFrame(m));
    }

    // Going to a frame, clamped to the movie.
    for (auto [to, at] : {std::pair{3u, 3u}, {0u, 1u}, {99u, 3u}}) {
        ASSERT_TRUE(video::gotoFrame(m, to));
        EXPECT_EQ(m->frameNum, at);
    }
    ASSERT_TRUE(video::doFrame(m));
    EXPECT_EQ(currentPlane(m, 'Y'), expectedPlane(spec, 3, 'Y'));
    EXPECT_EQ(m->readError, 0u);
    video::close(m);
}

TEST_F(MovieTest, WaitFollowsTheClock) {
    // Time stands still unless the test advances it, so the limits can be checked to the
    // millisecond. The start value is arbitrary; the times in the comments below count from the
    // first doFrame.
    os::setTestClock(true, 1000 * kMs);
    MovieSpec spec;  // 10 frames a second
    video::Movie* m = video::open(write(spec).c_str(), 0);
    ASSERT_NE(m, nullptr);
    // wait returns true while the next picture is not yet due, and false once it should be shown.
    EXPECT_FALSE(video::wait(m));  // the first frame is due at once
    ASSERT_TRUE(video::doFrame(m));
    EXPECT_TRUE(video::wait(m));
    os::advanceTestClock(99 * kMs);
    EXPECT_TRUE(video::wait(m));
    os::advanceTestClock(1 * kMs);
    EXPECT_FALSE(video::wait(m));  // frame 2 is due at 100 ms
    // Being exactly on time is not being late: a skip is advised only when the frame after the due
    // one has come due as well.
    EXPECT_FALSE(video::shouldSkip(m));
    video::nextFrame(m);
    ASSERT_TRUE(video::doFrame(m));
    // Frame 2 was decoded at 100 ms, and the next is due at 200 ms.
    EXPECT_TRUE(video::wait(m));

    // Paused time does not count: paused at 150 ms for a second.
    os::advanceTestClock(50 * kMs);
    EXPECT_TRUE(video::pause(m, true));
    os::advanceTestClock(1000 * kMs);
    // The clock has passed 200 ms by far, but movie time stands at 150 ms, so the next frame is
    // still not due.
    EXPECT_TRUE(video::wait(m));
    // pause returns the new state, so false here means running again and not a failure.
    EXPECT_FALSE(video::pause(m, false));
    // 150 + 49 = 199 ms of movie time is one short of the due time; the next step reaches 200.
    os::advanceTestClock(49 * kMs);
    EXPECT_TRUE(video::wait(m));
    os::advanceTestClock(1 * kMs);
    EXPECT_FALSE(video::wait(m));  // frame 3 at 200 ms of movie time
    EXPECT_FALSE(video::shouldSkip(m));
    // Movie time is now 300 ms, with frame 2 still the last one decoded. Both the frame due at 200
    // ms and the one due at 300 ms are waiting.
    os::advanceTestClock(100 * kMs);
    EXPECT_TRUE(video::shouldSkip(m));  // frame 4 (the first again) is due too

    // After going to a frame its time counts from its decoding.
    video::gotoFrame(m, 1);
    // The jump drops the old schedule: the target is due at once, and the lag from before does not
    // make it skippable after decoding.
    EXPECT_FALSE(video::wait(m));
    ASSERT_TRUE(video::doFrame(m));
    EXPECT_TRUE(video::wait(m));
    EXPECT_FALSE(video::shouldSkip(m));
    video::close(m);
}

TEST_F(MovieTest, CopiesExactBgraFromKnownPlanes) {
    // Chroma column i (pixel columns 2i and 2i + 1) holds combination i.
    struct Colour {
        uint8_t y, cr, cb, b, g, r;
    };
    // Expected results are exact and include the rounding of the conversion: black (16, 128, 128)
    // gives 1, 0, 1 and white gives 255, 254, 255. A change to the arithmetic, even by one step,
    // shows up here.
    static constexpr Colour kColours[] = {
        {16, 128, 128, 1, 0, 1},    {235, 128, 128, 255, 254, 255}, {126, 100, 160, 194, 138, 84},
        {60, 150, 110, 16, 40, 87}, {100, 140, 120, 83, 91, 118},   {81, 240, 90, 0, 0, 255},
        {16, 128, 128, 1, 0, 1},    {235, 128, 128, 255, 254, 255},
    };
    MovieSpec spec;
    spec.frames = 1;
    spec.alpha = true;
    // x and y count in the plane's own samples. Luma therefore divides x by 2 to find its colour,
    // while a chroma x is the colour index itself. Alpha peaks at 10 * 15 + 7 = 157, so it fits a
    // byte and differs from one neighbour to the next.
    spec.pixel = [](uint32_t, char plane, uint32_t x, uint32_t y) -> uint8_t {
        switch (plane) {
            case 'Y':
                return kColours[x / 2].y;
            case 'R':
                return kColours[x].cr;
            case 'B':
                return kColours[x].cb;
            default:
                return uint8_t(10 * x + y);
        }
    };
    video::Movie* m = video::open(write(spec).c_str(), 0);
    ASSERT_NE(m, nullptr);
    // The arguments that follow the buffer are its pitch in bytes, its height in rows and the x
    // and y to copy to. Here 64 is 16 pixels of 4 bytes, with no padding.
    std::vector<uint8_t> out(16 * 8 * 4, 0xCD);
    EXPECT_FALSE(
        video::copyToBuffer(m, out.data(), 64, 8, 0, 0, video::kCopyEngine));  // no picture
    ASSERT_TRUE(video::doFrame(m));
    ASSERT_TRUE(video::copyToBuffer(m, out.data(), 64, 8, 0, 0, video::kCopyEngine));
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const Colour& c = kColours[x / 2];
            const uint8_t* px = &out[(y * 16 + x) * 4];
            EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}),
                      (std::vector<int>{c.b, c.g, c.r, int(10 * x + y)}))
                << x << "," << y;
        }

    // A part of the frame into a padded destination, at an offset.
    std::vector<uint8_t> part(48 * 6, 0xCD);
    video::Rect source = {4, 1, 4, 3};
    ASSERT_TRUE(video::copyToBuffer(m, part.data(), 48, 6, 1, 2, video::kCopyEngine, &source));
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            const uint8_t* px = &part[y * 48 + x * 4];
            bool inside = x >= 1 && x < 5 && y >= 2 && y < 5;
            if (!inside) {
                EXPECT_EQ(px[0], 0xCD) << x << "," << y;
                continue;
            }
            // Undoes the destination offset (1, 2) and adds the source corner (4, 1). Destination
            // pixel (1, 2) comes from source (4, 1), so its blue is kColours[2].b = 194 and its
            // alpha is 10 * 4 + 1 = 41.
            uint32_t sx = x - 1 + 4, sy = y - 2 + 1;
            EXPECT_EQ(px[0], kColours[sx / 2].b);
            EXPECT_EQ(px[3], 10 * sx + sy);
        }

    // Refused copies change nothing.
    std::vector<uint8_t> before = part;
    // Columns 14 to 17 run past a 16-pixel picture. A copy that does not fit is refused whole and
    // not clipped.
    video::Rect outside = {14, 0, 4, 1};
    video::Rect empty = {0, 0, 0, 1};
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 0, 0, video::kCopyBt601 | 4));
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 0, 0, video::kCopyEngine, &outside));
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 0, 0, video::kCopyEngine, &empty));
    // A full row needs 64 bytes and the pitch is 48.
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 0, 0, video::kCopyEngine));  // 16 wide
    // x 9 plus 4 columns needs 13 of the 12 available; in the next line y 4 plus 3 rows needs 7 of
    // 6.
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 9, 0, video::kCopyEngine, &source));
    EXPECT_FALSE(video::copyToBuffer(m, part.data(), 48, 6, 0, 4, video::kCopyEngine, &source));
    EXPECT_EQ(part, before);
    video::close(m);

    // Without an alpha plane every pixel is opaque.
    spec.alpha = false;
    m = video::open(write(spec, "opaque.qmv").c_str(), 0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(video::doFrame(m));
    ASSERT_TRUE(video::copyToBuffer(m, out.data(), 64, 8, 0, 0, video::kCopyEngine));
    for (size_t i = 3; i < out.size(); i += 4)
        ASSERT_EQ(out[i], 255);
    video::close(m);
}

TEST_F(MovieTest, FillsTheCallersFrameBuffers) {
    MovieSpec spec;
    spec.width = 15;  // odd: the chroma planes round up
    spec.height = 7;
    spec.alpha = true;
    video::Movie* m = video::open(write(spec).c_str(), video::kOpenFrameBuffers);
    ASSERT_NE(m, nullptr);
    video::FrameBuffers fb;
    ASSERT_TRUE(video::frameBuffersInfo(m, &fb));
    EXPECT_EQ(fb.count, 2u);
    EXPECT_EQ(fb.yaWidth, 15u);
    EXPECT_EQ(fb.yaHeight, 7u);
    EXPECT_EQ(fb.cWidth, 8u);
    EXPECT_EQ(fb.cHeight, 4u);
    EXPECT_EQ(fb.hasAlpha, 1u);
    EXPECT_EQ(fb.next, 0u);
    // No picture yet, and the first will go to buffer 0. The plane sizes are already known, so the
    // caller can allocate from them.
    EXPECT_EQ(fb.current, -1);
    EXPECT_EQ(fb.buffers[0].y.data, nullptr);

    EXPECT_FALSE(video::doFrame(m));  // nowhere to decode to
    // The failed decode leaves the position alone, so frame 1 is not lost and can be decoded once
    // buffers are registered.
    EXPECT_EQ(m->frameNum, 1u);

    // Two buffers with padded rows.
    std::vector<uint8_t> store[2][4];
    for (int b = 0; b < 2; ++b) {
        // The order y, cr, cb, a fixes the plane index used for store, pitch and rows, and again
        // in the plane lambda below.
        video::Plane* planes[4] = {&fb.buffers[b].y, &fb.buffers[b].cr, &fb.buffers[b].cb,
                                   &fb.buffers[b].a};
        uint32_t pitch[4] = {20, 12, 12, 20}, rows[4] = {7, 4, 4, 7};
        for (int p = 0; p < 4; ++p) {
            // The vectors must not be resized after this, as the movie decodes straight into their
            // memory. The marker fills the padding too, so a write past the row width is noticed.
            store[b][p].assign(pitch[p] * rows[p], 0xEE);
            *planes[p] = {store[b][p].data(), pitch[p]};
        }
    }
    video::FrameBuffers narrow = fb;
    // One byte less than the 8 the chroma rows need, in the second buffer, so a check of the first
    // buffer alone would miss it.
    narrow.buffers[1].cb.pitch = 7;
    EXPECT_FALSE(video::registerFrameBuffers(m, &narrow));
    video::FrameBuffers noAlpha = fb;
    // The movie has alpha, so a buffer without an alpha plane is incomplete.
    noAlpha.buffers[0].a.data = nullptr;
    EXPECT_FALSE(video::registerFrameBuffers(m, &noAlpha));
    ASSERT_TRUE(video::registerFrameBuffers(m, &fb));

    auto plane = [&](int b, int p, uint32_t w, uint32_t h, uint32_t pitch) {
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < pitch; ++x)
                if (x < w)
                    out.push_back(store[b][p][y * pitch + x]);
                else
                    EXPECT_EQ(store[b][p][y * pitch + x], 0xEE);  // padding untouched
        return out;
    };
    for (uint32_t frame : {1u, 2u}) {
        ASSERT_TRUE(video::doFrame(m));
        // Decoding alternates between the two buffers: frame 1 goes to buffer 0 and frame 2 to
        // buffer 1, with next naming the other one each time.
        int b = int(frame - 1);
        EXPECT_EQ(plane(b, 0, 15, 7, 20), expectedPlane(spec, frame, 'Y'));
        EXPECT_EQ(plane(b, 1, 8, 4, 12), expectedPlane(spec, frame, 'R'));
        EXPECT_EQ(plane(b, 2, 8, 4, 12), expectedPlane(spec, frame, 'B'));
        EXPECT_EQ(plane(b, 3, 15, 7, 20), expectedPlane(spec, frame, 'A'));
        ASSERT_TRUE(video::frameBuffersInfo(m, &fb));
        EXPECT_EQ(fb.current, b);
        EXPECT_EQ(fb.next, uint32_t(1 - b));
        video::nextFrame(m);
    }
    EXPECT_EQ(plane(0, 0, 15, 7, 20), expectedPlane(spec, 1, 'Y'));  // the older picture stays

    // Taking the buffers back: nothing decodes until they return.
    video::FrameBuffers none = fb;
    // Null planes in both buffers are accepted as a withdrawal, unlike the partly filled set
    // refused above. The current picture goes with them, so copying fails too.
    none.buffers[0] = none.buffers[1] = {};
    ASSERT_TRUE(video::registerFrameBuffers(m, &none));
    EXPECT_FALSE(video::doFrame(m));
    std::vector<uint8_t> out(15 * 7 * 4);
    EXPECT_FALSE(video::copyToBuffer(m, out.data(), 60, 7, 0, 0, video::kCopyEngine));
    video::close(m);

    // A movie with its own buffers takes none from the caller.
    m = video::open(write(spec, "own.qmv").c_str(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(video::registerFrameBuffers(m, &fb));
    video::close(m);
}

TEST_F(MovieTest, ShortOrDamagedFilesSetTheReadErrorFlag) {
    MovieSpec spec;
    spec.tracks = {{0, 1, 48000}};
    spec.samplesPerFrame = 100;
    std::vector<uint8_t> whole = video::test::movieBytes(spec);
    size_t frame3 = video::test::frameOffset(spec, 3);
    size_t frame2 = video::test::frameOffset(spec, 2);
    std::vector<uint8_t> hugeCount = whole;
    // A frame holds its 16x8 luma plane, then two 8x4 chroma planes, then the sample count, which
    // puts the count 128 + 64 = 192 bytes into the frame.
    size_t count2 = frame2 + 16 * 8 + 2 * 8 * 4;  // frame 2's sample count
    // Sets the highest byte of the little-endian count, turning 100 into 0x7F000064, far more than
    // the file holds.
    hugeCount[count2 + 3] = 0x7F;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t framesInFile;
    } cases[] = {
        {"cut inside frame 3's planes", {whole.begin(), whole.begin() + frame3 + 10}, 2},
        {"cut inside frame 3's sound", {whole.begin(), whole.end() - 2}, 2},
        {"a sample count past the end", hugeCount, 1},
        {"the header alone", {whole.begin(), whole.begin() + 44}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/short.qmv";
        ASSERT_TRUE(video::test::writeBytes(path, c.bytes));
        video::Movie* m = video::open(path.c_str(), 0);
        ASSERT_NE(m, nullptr);
        // The header's frame count is kept even when the file holds fewer frames.
        EXPECT_EQ(m->frames, 3u);
        // The flag tells whether the frame at the current position can be read. It is set on
        // arrival, by open for frame 1 or by nextFrame later, before doFrame is tried.
        EXPECT_EQ(m->readError, c.framesInFile == 0 ? 1u : 0u);
        for (uint32_t f = 1; f <= c.framesInFile; ++f) {
            ASSERT_TRUE(video::doFrame(m));
            EXPECT_EQ(currentPlane(m, 'Y'), expectedPlane(spec, f, 'Y'));
            EXPECT_EQ(m->readError, 0u);
            video::nextFrame(m);
        }
        EXPECT_EQ(m->readError, 1u);
        EXPECT_FALSE(video::doFrame(m));
        video::close(m);
    }
}

// An engine on the manual sink, for the movies' sound.
class MovieSoundTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        audio::resetAudioForTests();
        audio::setSinkKind(audio::SinkKind::Manual);
        ASSERT_EQ(audio::createEngine(&engine), audio::kOk);
        ASSERT_EQ(engine->initialize(), audio::kOk);
        audio::MasteringVoice* mastering = nullptr;
        ASSERT_EQ(engine->createMasteringVoice(&mastering), audio::kOk);
        // The player must know the engine before a movie is opened, as the tests open their movies
        // with sound from the start.
        video::setSoundSystem(engine);
        spec.tracks = {{0, 1, 48000}, {10, 1, 48000}};
        // One frame's sound is as long as one call of level(), so each doFrame supplies exactly
        // one block to listen to.
        spec.samplesPerFrame = 480;
        path = write(spec);
    }
    void TearDown() override {
        MovieTest::TearDown();  // closes the movies and lets the engine go
        // SetUp can stop before an engine exists. The release comes after the base TearDown,
        // because open movies still use the engine until then.
        if (engine)
            engine->release();
        audio::resetAudioForTests();
    }

    // The left output in the middle of the next 480 frames of mix.
    float level() {
        const float* out = engine->manualSink()->render(480);
        // The output is interleaved stereo, so frame 240 starts at index 480, with the left sample
        // first.
        return out[2 * 240];
    }

    static constexpr float kFront = 0.70710678f;  // a mono voice on each front speaker
    // The level expected at full volume. index is the place in spec.tracks and not the track id:
    // id 10 is index 1, giving 8000 / 32768 * 0.7071 = 0.1726.
    static float track(int index) { return float(4000 * (index + 1)) / 32768.0f * kFront; }

    audio::Engine* engine = nullptr;
    MovieSpec spec;
    std::string path;
};

TEST_F(MovieSoundTest, ChosenTracksPlayAtTheirVolume) {
    const uint32_t ten = 10;
    // The choice is made before open, which applies it only when given kOpenSoundTracks.
    video::setSoundTracks(1, &ten);
    video::Movie* m = video::open(path.c_str(), video::kOpenSoundTracks);
    ASSERT_NE(m, nullptr);
    // Both tracks are still listed, though just one of them was chosen to play.
    EXPECT_EQ(m->numTracks, 2u);
    EXPECT_EQ(m->firstTrackId, 0u);
    EXPECT_EQ(m->trackIds[1], 10u);
    ASSERT_TRUE(video::doFrame(m));
    EXPECT_NEAR(level(), track(1), 1e-5);

    EXPECT_TRUE(video::setVolume(m, 10, 16384));
    EXPECT_FALSE(video::setVolume(m, 0, 16384));  // not playing
    video::nextFrame(m);
    ASSERT_TRUE(video::doFrame(m));
    // 16384 halves the level the track opened with.
    EXPECT_NEAR(level(), track(1) / 2, 1e-5);

    // A paused movie is silent; its sound goes on where it stopped.
    video::nextFrame(m);
    ASSERT_TRUE(video::doFrame(m));
    video::pause(m, true);
    // The mix runs on for a block while the movie is paused, yet the frame's sound is not used up:
    // the next block after resuming has it at the expected level.
    EXPECT_EQ(level(), 0.0f);
    video::pause(m, false);
    EXPECT_NEAR(level(), track(1) / 2, 1e-5);
    video::close(m);

    // Without a choice the first track plays; an empty choice plays nothing.
    struct Case {
        uint32_t flags;
        uint32_t chosen;
        // In the first case track 10 is chosen but the flag is missing, so the first track plays.
        // In the second the flag is given with a count of 0.
        float expected;
    } cases[] = {{0, 1, track(0)}, {video::kOpenSoundTracks, 0, 0.0f}};
    for (const Case& c : cases) {
        video::setSoundTracks(c.chosen, &ten);
        m = video::open(path.c_str(), c.flags);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(video::doFrame(m));
        EXPECT_NEAR(level(), c.expected, 1e-5) << c.flags;
        video::close(m);
    }

    // Without a sound system a movie opens silent.
    video::setSoundSystem(nullptr);
    video::setSoundTracks(1, &ten);
    m = video::open(path.c_str(), video::kOpenSoundTracks);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(video::doFrame(m));
    // A chosen track still accepts a volume although nothing can play it.
    EXPECT_TRUE(video::setVolume(m, 10, 100));
    EXPECT_EQ(level(), 0.0f);
    video::close(m);
}

namespace {
int g_allocs = 0;
int g_frees = 0;
// Number of allocations that may succeed before countingAlloc returns null. Refused requests are
// not counted in g_allocs, so that number can be compared directly with g_frees.
int g_allocsAllowed = 0;
void* countingAlloc(size_t bytes) {
    if (g_allocs >= g_allocsAllowed)
        return nullptr;
    ++g_allocs;
    return std::malloc(bytes);
}
void countingFree(void* block) {
    // Null blocks count too, so the equal totals checked below also require that null is not
    // passed here.
    ++g_frees;
    std::free(block);
}
}  // namespace

TEST_F(MovieTest, BuffersComeFromTheMemoryFunctions) {
    std::string path = write(MovieSpec{});
    video::setMemory(countingAlloc, countingFree);
    g_allocs = g_frees = 0;
    g_allocsAllowed = 100;
    video::Movie* m = video::open(path.c_str(), 0);
    ASSERT_NE(m, nullptr);
    // The number of blocks a successful open takes, which also sets the range of the failure loop
    // below.
    int taken = g_allocs;
    EXPECT_GT(taken, 0);
    ASSERT_TRUE(video::doFrame(m));
    EXPECT_EQ(g_allocs, taken);  // nothing after opening
    video::close(m);
    EXPECT_EQ(g_frees, taken);

    // Each allocation failing in turn fails the open cleanly.
    for (int allowed = 0; allowed < taken; ++allowed) {
        g_allocs = g_frees = 0;
        g_allocsAllowed = allowed;
        EXPECT_EQ(video::open(path.c_str(), 0), nullptr);
        EXPECT_STREQ(video::lastError(), "out of memory");
        EXPECT_EQ(g_frees, g_allocs);
    }
}

TEST_F(MovieTest, NullAndClosedMoviesFailCleanly) {
    // Opened for caller buffers, where an empty set would be accepted on an open movie. The
    // refusal of registerFrameBuffers below is therefore due to the closed movie and not to the
    // mode.
    video::Movie* closed = video::open(write(MovieSpec{}).c_str(), video::kOpenFrameBuffers);
    ASSERT_NE(closed, nullptr);
    video::close(closed);
    // A pointer kept after close has to be recognised as no longer open, and is answered just like
    // null by every call here. Closing it again must do no harm.
    for (video::Movie* m : {static_cast<video::Movie*>(nullptr), closed}) {
        video::Realtime rt;
        video::Summary s;
        video::FrameBuffers fb = {};
        video::Rect r;
        uint8_t px[4];
        EXPECT_FALSE(video::setVolume(m, 0, 1));
        EXPECT_FALSE(video::pause(m, true));
        EXPECT_FALSE(video::wait(m));
        EXPECT_FALSE(video::doFrame(m));
        EXPECT_FALSE(video::nextFrame(m));
        EXPECT_FALSE(video::shouldSkip(m));
        EXPECT_FALSE(video::gotoFrame(m, 1));
        EXPECT_FALSE(video::realtime(m, &rt));
        EXPECT_FALSE(video::summary(m, &s));
        EXPECT_FALSE(video::backgroundIO(m, video::kIoSuspend));
        EXPECT_FALSE(video::frameBuffersInfo(m, &fb));
        EXPECT_FALSE(video::registerFrameBuffers(m, &fb));
        EXPECT_EQ(video::dirtyRects(m, 0, &r, 1), 0u);
        EXPECT_FALSE(video::copyToBuffer(m, px, 4, 1, 0, 0, video::kCopyEngine));
        video::close(m);
    }
}

}  // namespace
