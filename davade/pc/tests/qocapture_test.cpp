// Screen and movie captures: the grabber's TGA pairs and capture-file
// frames, the tiled, pending and in-memory BMP screenshots, read back from
// the files they write on a small software device.
#include "davade/pc/qocapture.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qomoviefile.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the value from the highest byte down, so bytes 36 00 00 00 give 0x36, which is 54. The
// read goes through at(), so a file that is too short throws and fails the test instead of reading
// past the end.
uint32_t CaptureTestLE(const Bytes& b, size_t at, int bytes = 4) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b.at(at + size_t(i));
    return v;
}

// The warning hook is a plain function and can't carry a fixture pointer, so the lines go to one
// static list that outlives each test. SetUp empties it, which lets a test count its own warnings.
std::vector<std::string>& CaptureTestWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}
void CaptureTestWarning(const char* line) { CaptureTestWarnings().emplace_back(line); }

constexpr int32_t kCaptureTestWidth = 8;
constexpr int32_t kCaptureTestHeight = 6;
// The four channel bytes all differ, so a swapped channel or byte order shows up in the
// comparisons.
constexpr uint32_t kCaptureTestBack = 0x80112233;  // A 80, R 11, G 22, B 33
constexpr uint32_t kCaptureTestTop = 0xFF445566;   // the top row

// Gives each test an 8 x 6 device with a known picture and a scratch folder as the user root. The
// capture modules keep global state, so it is reset on both sides of a test.
class CaptureTest : public devlayer_test::DevLayerTest {
protected:
    // The user root is set and old state dropped before the device is made. The picture is one
    // clear of the whole target, then a second clear of row 0 in another colour; that odd row lets
    // a test tell bottom-up from top-down files. A failed ASSERT here makes gtest skip the test
    // body.
    void SetUp() override {
        DevLayerTest::SetUp();
        env_.set("QO_USER_ROOT", scratch_.path().c_str());
        Reset();
        CaptureTestWarnings().clear();
        QoSetWarningHook(CaptureTestWarning);
        MakeDevice(kCaptureTestWidth, kCaptureTestHeight);
        const plat::gfx::Rect top{0, 0, kCaptureTestWidth, 1};
        ASSERT_EQ(QoD3DClear(0, nullptr, plat::gfx::kClearTarget, kCaptureTestBack, 1.0f, 0),
                  plat::kOk);
        ASSERT_EQ(QoD3DClear(1, &top, plat::gfx::kClearTarget, kCaptureTestTop, 1.0f, 0),
                  plat::kOk);
    }
    // The hook comes off first, so nothing the resets report lands in the list. The resets run
    // while arena_ still exists, because the grabber's buffers point into it.
    void TearDown() override {
        QoSetWarningHook(nullptr);
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoMovieGrabResetForTests();
        QoScreenshotResetForTests();
        QoMovieFileResetForTests();
        QoRndrHelpersResetForTests();
        QoAppNamesResetForTests();
        QoSceneTargetsResetForTests();
    }
    // The grabber started in an arena of the test.
    void StartGrabber() {
        // The cursor and end are locals, so the advanced cursor is dropped and a second call would
        // start again at the front of the arena. A failed ASSERT leaves only this helper, not the
        // calling test.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena_.data());
        uintptr_t end = cursor + arena_.size();
        QoMovieGrabInit(&cursor, &end);
        ASSERT_NE(QoMovieGrab.buffer.pixels, nullptr);
    }
    // The callers append a file name directly, so the folder has to come back with its trailing
    // separator. EXPECT is used because gtest's ASSERT needs a void function.
    static std::string Folder() {
        char folder[kQoUserPathMax];
        EXPECT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
        return folder;
    }
    // A file's bytes through the file layer (empty when missing).
    static Bytes File(const std::string& path) {
        // A zero handle means the file did not open. Tests use the empty result to show that a
        // file was not written, so an existing file of zero length would look the same as a
        // missing one.
        const int32_t handle = QoFileOpen(path.c_str(), kQoFileModeRead);
        if (!handle)
            return Bytes();
        Bytes b(size_t(QoFileGetLength(handle)));
        EXPECT_EQ(QoFileRead(handle, b.data(), int32_t(b.size())), int32_t(b.size()));
        QoFileClose(handle);
        return b;
    }
    std::string Scratch(const std::string& name) const { return scratch_ / name; }

    // Members are destroyed in reverse order, so env_ goes away before the scratch folder whose
    // path it was given.
    PcScratch scratch_;
    ScopedEnv env_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(8192);
};

// ---------------------------------------------------------------------------
// The movie grabber

TEST_F(CaptureTest, TheStartUpStepLeavesTheGrabberReadyInItsBlock) {
    // One byte into the arena gives an odd address, so the check for 16-byte alignment below
    // passes only if the start-up step rounds the cursor up.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena_.data()) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(arena_.data()) + arena_.size();
    const uintptr_t start = cursor;
    QoMovieGrabInit(&cursor, &end);
    const QoMovieGrabState& s = QoMovieGrab;
    EXPECT_EQ(s.mode, kQoMovieGrabImagesStart);
    EXPECT_EQ(s.enabled, 1);
    EXPECT_STREQ(s.prefix, "moviegrab");
    EXPECT_EQ(s.buffer.bytesPerPixel, 4);
    // 8 x 6 pixels at 4 bytes each, 192 bytes.
    EXPECT_EQ(s.capacity, uint32_t(kCaptureTestWidth * kCaptureTestHeight * 4));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.buffer.pixels) % 16, 0u);
    EXPECT_GT(reinterpret_cast<uintptr_t>(s.buffer.pixels), start);
    // The block holds the pixels first and the JPEG buffer straight after them, and the cursor
    // ends right behind both. The next user of the block starts there.
    EXPECT_EQ(s.jpeg, s.buffer.pixels + s.capacity);
    EXPECT_EQ(s.jpegCapacity, s.capacity + kQoMovieGrabJpegSlack);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(s.jpeg) + s.jpegCapacity);

    // No room, or no back buffer: the grabber is off and the block untouched.
    for (int32_t room : {0, 100}) {
        // Neither size can hold even the 192 bytes of pixels. The cursor must stay where it was,
        // so that a failed start costs the block nothing.
        uintptr_t c = reinterpret_cast<uintptr_t>(arena_.data());
        uintptr_t e = c + uintptr_t(room);
        QoMovieGrabInit(&c, &e);
        EXPECT_EQ(QoMovieGrab.enabled, 0) << room;
        EXPECT_EQ(c, reinterpret_cast<uintptr_t>(arena_.data())) << room;
        EXPECT_EQ(QoMovieGrabFrame(), 0);
    }
    // One warning for each of the two failed starts, so neither the good start nor the grabs on a
    // disabled grabber reported anything.
    EXPECT_EQ(CaptureTestWarnings().size(), 2u);
}

TEST_F(CaptureTest, ImageModeWritesAColourAndAnAlphaTgaAFrame) {
    StartGrabber();
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(QoMovieGrabFrame(), 1) << frame;
    // The first grabbed frame moves the mode from start to running, and the counter is the number
    // the next pair will take.
    EXPECT_EQ(QoMovieGrab.mode, kQoMovieGrabImagesRunning);
    EXPECT_EQ(QoMovieGrab.counter, 2);

    const uint32_t pixels = kCaptureTestWidth * kCaptureTestHeight;
    const Bytes colour = File(Folder() + "moviegrab_00000.tga");
    const Bytes alpha = File(Folder() + "moviegrab_alpha_00000.tga");
    ASSERT_EQ(colour.size(), 18 + pixels * 4);
    ASSERT_EQ(alpha.size(), 18 + pixels * 4);
    // An uncompressed true-colour TGA header: type 2, width 8 at byte 12, height 6 at byte 14, 32
    // bits a pixel. The zero descriptor means the rows run from the bottom up.
    const Bytes header = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kCaptureTestWidth, 0, kCaptureTestHeight, 0, 32, 0};
    EXPECT_EQ(Bytes(colour.begin(), colour.begin() + 18), header);
    EXPECT_EQ(Bytes(alpha.begin(), alpha.begin() + 18), header);
    // Bottom row first: B, G, R, A.
    EXPECT_EQ(Bytes(colour.begin() + 18, colour.begin() + 22), (Bytes{0x33, 0x22, 0x11, 0x80}));
    // The last pixel in the file belongs to the top row, which has the second clear colour.
    EXPECT_EQ(Bytes(colour.end() - 4, colour.end()), (Bytes{0x66, 0x55, 0x44, 0xFF}));
    // The alpha image repeats the alpha value in all four channels, 80 for the background and FF
    // for the top row.
    EXPECT_EQ(Bytes(alpha.begin() + 18, alpha.begin() + 22), (Bytes{0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(Bytes(alpha.end() - 4, alpha.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // Nothing is drawn between the two grabs, so the second pair must match the first byte for
    // byte.
    EXPECT_EQ(File(Folder() + "moviegrab_00001.tga"), colour);
    EXPECT_EQ(File(Folder() + "moviegrab_alpha_00001.tga"), alpha);

    // Disabled: nothing, and the sequence waits to start again.
    QoMovieGrabSetEnabled(0);
    EXPECT_EQ(QoMovieGrabFrame(), 0);
    EXPECT_EQ(QoMovieGrab.mode, kQoMovieGrabImagesStart);
    EXPECT_TRUE(File(Folder() + "moviegrab_00002.tga").empty());
    QoMovieGrabSetEnabled(1);
    // Disabling set the mode back to start but left the counter at 2. The offset is added only for
    // the name, so the next file is 2 + 100 = 102.
    QoMovieGrab.counterOffset = 100;
    EXPECT_EQ(QoMovieGrabFrame(), 1);
    EXPECT_EQ(File(Folder() + "moviegrab_00102.tga"), colour);
}

TEST_F(CaptureTest, WithoutAPerUserFolderTheGrabberTurnsItselfOffReportedOnce) {
    StartGrabber();
    // All three variables have to go, since any one left in place could still lead to a folder.
    env_.set("QO_USER_ROOT", nullptr);
    env_.set("XDG_DATA_HOME", nullptr);
    env_.set("HOME", nullptr);
    // Runs the image path, then the video path. The grabber has to be enabled again on each pass
    // because the failure before it switched it off.
    for (int32_t video : {0, 1}) {
        QoMovieGrabSetVideoMode(video, 0);
        QoMovieGrabSetEnabled(1);
        EXPECT_EQ(QoMovieGrabFrame(), 0) << video;
        EXPECT_EQ(QoMovieGrab.enabled, 0) << video;
    }
    // Two failures but one warning: the report is not repeated when the second path fails for the
    // same reason.
    EXPECT_EQ(CaptureTestWarnings().size(), 1u);
    EXPECT_EQ(QoRndrCaptureFile, 0);
}

TEST_F(CaptureTest, AnImageThatCannotBeMadeGivesZeroAndCountsNothing) {
    StartGrabber();
    // The prefix names a folder that does not exist, so the image can't be created. The counter
    // stays at 0, which keeps the number free for the next try.
    std::strcpy(QoMovieGrab.prefix, "no_such_folder\\grab");
    EXPECT_EQ(QoMovieGrabFrame(), 0);
    EXPECT_EQ(QoMovieGrab.counter, 0);
}

// The frame chunks of a finished capture file: code and data, in order.
struct CaptureTestChunk {
    std::string code;
    Bytes data;
};
// Walks the chunks that follow the movie list's code. Each has a 4-byte code, a 4-byte size, the
// data, and a pad byte when the size is odd. A missing file arrives empty and gives no chunks and
// a count of 0.
std::vector<CaptureTestChunk> CaptureTestChunks(const Bytes& file, uint32_t* frames) {
    std::vector<CaptureTestChunk> chunks;
    *frames = file.size() > 48 ? CaptureTestLE(file, 48) : 0;  // the main header's count
    for (size_t at = kQoMovieCodeAt + 4; at + 8 <= file.size();) {
        const std::string code(file.begin() + long(at), file.begin() + long(at + 4));
        const uint32_t size = CaptureTestLE(file, at + 4);
        // Stops at the index, or at a chunk whose size runs past the end, so a cut-off file gives
        // fewer chunks instead of a bad read.
        if (code == "idx1" || at + 8 + size > file.size())
            break;
        chunks.push_back(
            {code, Bytes(file.begin() + long(at + 8), file.begin() + long(at + 8 + size))});
        // The size field leaves the pad byte out: 144 bytes of data step 152 onward, while 145
        // would step 154.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

TEST_F(CaptureTest, VideoModeWritesDibFramesAndFinishesWhenDisabled) {
    StartGrabber();
    QoMovieGrabSetVideoMode(1, 0);
    EXPECT_EQ(QoMovieGrab.mode, kQoMovieGrabVideo);
    ASSERT_EQ(QoMovieGrabFrame(), 1);
    ASSERT_EQ(QoMovieGrabFrame(), 1);
    // The file stays open between frames. It is closed by the time the first grab after disabling
    // returns, and only then is it read back.
    EXPECT_NE(QoRndrCaptureFile, 0);
    EXPECT_EQ(QoMovieCapture.frameCount, 2u);
    QoMovieGrabSetEnabled(0);
    EXPECT_EQ(QoMovieGrabFrame(), 0);
    EXPECT_EQ(QoRndrCaptureFile, 0) << "finished when disabled";

    uint32_t frames = 0;
    const auto chunks = CaptureTestChunks(File(Folder() + "moviegrab_000.avi"), &frames);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(frames, 2u);
    for (const CaptureTestChunk& c : chunks) {
        EXPECT_EQ(c.code, "00db");
        // 8 x 6 x 3 = 144 bytes: alpha is dropped, and a row of 24 bytes is already a multiple of
        // four and needs no padding. The first pixel is again from the bottom row.
        ASSERT_EQ(c.data.size(), size_t(kCaptureTestWidth * kCaptureTestHeight * 3));
        EXPECT_EQ(Bytes(c.data.begin(), c.data.begin() + 3), (Bytes{0x33, 0x22, 0x11}));
        EXPECT_EQ(Bytes(c.data.end() - 3, c.data.end()), (Bytes{0x66, 0x55, 0x44}));
    }
}

TEST_F(CaptureTest, CompressedVideoFramesAreEvenJpegChunks) {
    StartGrabber();
    QoMovieGrabSetVideoMode(1, 1);
    ASSERT_EQ(QoMovieGrabFrame(), 1);
    EXPECT_GT(QoMovieGrab.compressedSize, 0u);
    QoMovieGrabSetEnabled(0);
    EXPECT_EQ(QoMovieGrabFrame(), 0);

    uint32_t frames = 0;
    const auto chunks = CaptureTestChunks(File(Folder() + "moviegrab_000.avi"), &frames);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].code, "00dc");
    // The chunk's own size is rounded up to even, so a JPEG of 701 bytes would be stored as 702.
    // The bytes FF D8 checked next are the JPEG start marker.
    EXPECT_EQ(chunks[0].data.size(),
              size_t(QoMovieGrab.compressedSize + (QoMovieGrab.compressedSize & 1)));
    EXPECT_EQ(chunks[0].data[0], 0xFF);
    EXPECT_EQ(chunks[0].data[1], 0xD8);
}

TEST_F(CaptureTest, AFullUncompressedFileContinuesInTheNextNumber) {
    StartGrabber();
    QoMovieGrabSetVideoMode(1, 0);
    ASSERT_EQ(QoMovieGrabFrame(), 1);
    // 8 x 6 x 3 bytes a frame: the file takes far more than two.
    EXPECT_GT(QoMovieGrab.framesPerFile, 1000000u);
    // Lowering the limit after one frame makes the open file count as full, so the second grab
    // must finish it and open number 001. Each file then holds one frame, and its header says so.
    QoMovieGrab.framesPerFile = 1;
    ASSERT_EQ(QoMovieGrabFrame(), 1);
    QoMovieGrabSetVideoMode(0, 0);  // finishes the open file
    EXPECT_EQ(QoRndrCaptureFile, 0);
    for (const char* name : {"moviegrab_000.avi", "moviegrab_001.avi"}) {
        uint32_t frames = 0;
        EXPECT_EQ(CaptureTestChunks(File(Folder() + name), &frames).size(), 1u) << name;
        EXPECT_EQ(frames, 1u) << name;
    }
}

TEST_F(CaptureTest, AFailedVideoStartDisablesTheGrabber) {
    StartGrabber();
    QoMovieGrabSetVideoMode(1, 0);
    // Choosing video mode opens nothing; the file is made at the first grab. That is why a prefix
    // changed after the mode still makes the start fail.
    std::strcpy(QoMovieGrab.prefix, "no_such_folder\\grab");
    EXPECT_EQ(QoMovieGrabFrame(), 0);
    EXPECT_EQ(QoMovieGrab.enabled, 0);
    EXPECT_EQ(QoRndrCaptureFile, 0);
}

TEST_F(CaptureTest, TheFrameEndRunsTheGrabberAndThenTheScreenshotFlush) {
    // Compares the function addresses in the frame-step table; neither step is run here.
    EXPECT_EQ(QoGetFrameSteps().movieGrabFrame, &QoMovieGrabFrameStep);
    EXPECT_EQ(QoGetFrameSteps().screenshotFlush, &QoScreenshotFlush);
}

// ---------------------------------------------------------------------------
// Screenshots

// The two BMP headers of a width x height 24-bit file.
Bytes CaptureTestBmpHeaders(uint32_t width, uint32_t height) {
    Bytes h(54, 0);
    auto put = [&h](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    put(2, 54 + width * height * 3);
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    // One 32-bit write fills two 16-bit fields: 1 plane at byte 26 and 24 bits a pixel at byte 28.
    put(26, 1 | 24u << 16);
    put(34, width * height * 3);
    put(38, 1);
    put(42, 1);
    return h;
}

TEST_F(CaptureTest, TiledScreenshotsTakeTheRoundedScaleAndReserveThePixels) {
    // Scales go to the nearest half and are held between 0.5 and 4, so 2.2 gives 2.0 but 2.26
    // gives 2.5. The tile counts match the rounded scale divided by 0.75 and rounded up: 4.0 /
    // 0.75 = 5.33 gives 6.
    const struct {
        float scale;
        float rounded;
        float tiles;
    } cases[] = {{1.3f, 1.5f, 2.0f}, {0.1f, 0.5f, 1.0f}, {9.0f, 4.0f, 6.0f},
                 {1.0f, 1.0f, 2.0f}, {2.2f, 2.0f, 3.0f}, {2.26f, 2.5f, 4.0f}};
    // Static so that the lambda can reach it without a capture, which it needs to convert to a
    // plain function pointer. It is emptied after each case.
    static std::vector<float> s_windows;
    s_windows.clear();
    QoRndrSetViewWindowHook([](float x, float, float w, float) {
        s_windows.push_back(x);
        s_windows.push_back(w);
    });
    int32_t number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::string base = Scratch("shot");
        // The first call starts the shot and returns 1. The caller must go on calling until it
        // gets 0, since that last call closes the file and puts the view window back.
        ASSERT_EQ(QoScreenshotHiRes(base.c_str(), c.scale, number), 1);
        const QoScreenshotHiResState& s = QoScreenshotHiResInfo;
        EXPECT_EQ(s.running, 0);
        EXPECT_EQ(s.tilesX, c.tiles);
        EXPECT_EQ(s.tilesY, c.tiles);
        EXPECT_EQ(s.tileX, 0);
        EXPECT_EQ(s.countdown, 3);
        EXPECT_EQ(s.pixelOffset, 54u);
        EXPECT_FLOAT_EQ(QoRndrViewWindow[0], -0.125f);
        EXPECT_FLOAT_EQ(QoRndrViewWindow[2], 0.75f * c.rounded);
        EXPECT_FLOAT_EQ(QoRndrViewWindow[3], 0.75f * c.rounded);
        // Each shot adds one frame request, and number counts the shots already taken.
        EXPECT_EQ(QoRndrCaptureFrameRequests, number + 1);
        // Three more frames run, the fourth call ends it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(QoScreenshotHiRes(base.c_str(), c.scale, number), 1);
        EXPECT_EQ(QoScreenshotHiRes(base.c_str(), c.scale, number), 0);
        EXPECT_EQ(s.running, -1);
        EXPECT_EQ(s.file, 0);
        EXPECT_EQ(QoRndrViewWindow[2], 1.0f);
        // Just two window changes in a whole shot, shown as x and width: the enlarged window at
        // the start and the full 0 to 1 window at the end.
        EXPECT_EQ(s_windows, (std::vector<float>{-0.125f, 0.75f * c.rounded, 0.0f, 1.0f}));
        s_windows.clear();

        // At scale 1.5 the image is 12 x 9, so the file has 54 + 12 x 9 x 3 = 378 bytes.
        const uint32_t w = uint32_t(float(kCaptureTestWidth) * c.rounded);
        const uint32_t h = uint32_t(float(kCaptureTestHeight) * c.rounded);
        const Bytes file = File(base + std::to_string(number) + ".bmp");
        ASSERT_EQ(file.size(), 54 + w * h * 3);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), CaptureTestBmpHeaders(w, h));
        ++number;
    }
}

TEST_F(CaptureTest, ScreenshotNamesAreProbedAndNeverOverwritten) {
    const std::string base = Scratch("shot");
    scratch_.Put("shot.bmp", "keep");
    // Runs one whole shot, from the starting call until 0 comes back. The number -1 asks for a
    // free name instead of a given one.
    auto take = [&base] {
        if (QoScreenshotHiRes(base.c_str(), 1.0f, -1) != 1)
            return false;
        while (QoScreenshotHiRes(base.c_str(), 1.0f, -1) == 1) {
        }
        return true;
    };
    ASSERT_TRUE(take());
    ASSERT_TRUE(take());
    EXPECT_EQ(scratch_.Read("shot.bmp"), "keep");
    EXPECT_EQ(File(Scratch("shot000.bmp")).size(), 54u + 8 * 6 * 3);
    EXPECT_FALSE(File(Scratch("shot001.bmp")).empty());
    EXPECT_TRUE(File(Scratch("shot002.bmp")).empty());

    // Takes up the remaining three-digit names, so the next probe finds none free.
    for (int n = 2; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "shot%03d.bmp", n);
        scratch_.Put(name, "x");
    }
    CaptureTestWarnings().clear();
    EXPECT_FALSE(take());
    EXPECT_EQ(CaptureTestWarnings().size(), 1u);
    // Only the two finished shots asked for a frame; the one that found no name failed before
    // that.
    EXPECT_EQ(QoRndrCaptureFrameRequests, 2);
    EXPECT_EQ(scratch_.Read("shot999.bmp"), "x");
}

TEST_F(CaptureTest, AScreenshotThatCannotStartLeavesEverythingIdle) {
    const std::string base = Scratch("no_such_folder/shot");
    EXPECT_EQ(QoScreenshotHiRes(base.c_str(), 2.0f, 1), 0);
    EXPECT_EQ(QoScreenshotHiResInfo.running, -1);
    EXPECT_EQ(QoScreenshotHiResInfo.file, 0);
    // The view window is still the full one, so a failed start does not leave the scene drawn
    // through an enlarged window.
    EXPECT_EQ(QoRndrViewWindow[0], 0.0f);
    EXPECT_EQ(QoRndrViewWindow[2], 1.0f);
    // No screen: nothing to write.
    QoDevice = nullptr;
    QoScreenWidth = QoScreenHeight = 0;
    EXPECT_EQ(QoScreenshotHiRes(Scratch("shot").c_str(), 1.0f, 0), 0);
    EXPECT_TRUE(File(Scratch("shot0.bmp")).empty());
}

TEST_F(CaptureTest, APendingScreenshotIsWrittenOnceAtTheFlush) {
    const std::string prefix = Scratch("snap");
    QoScreenshotFlush();  // nothing pending
    // The request only records the prefix and number. The file is written by the flush, which also
    // clears the pending flag.
    QoScreenshotRequest(prefix.c_str(), 7);
    EXPECT_EQ(QoScreenshotPending.pending, 1);
    QoScreenshotFlush();
    EXPECT_EQ(QoScreenshotPending.pending, 0);
    const Bytes file = File(prefix + "_7.bmp");
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(CaptureTestLE(file, 18), uint32_t(kCaptureTestWidth));
    EXPECT_EQ(CaptureTestLE(file, 22), uint32_t(kCaptureTestHeight));
    EXPECT_EQ(CaptureTestLE(file, 28, 2), 24u);
    // Bottom row first: the clear colour's blue, green, red.
    const size_t pixels = CaptureTestLE(file, 10);
    EXPECT_EQ(Bytes(file.begin() + long(pixels), file.begin() + long(pixels) + 3),
              (Bytes{0x33, 0x22, 0x11}));
}

TEST_F(CaptureTest, TheInMemoryScreenshotIsABmpImageOfTheAskedSize) {
    // A height of 0 is worked out from the aspect setting: width 16 gives 9 for setting 1, 12 for
    // 0 and 10 for 2. The last case gives its own height, which is kept.
    const struct {
        int32_t aspect;
        int32_t width, height;
        uint32_t expectHeight;
    } cases[] = {{1, 16, 0, 9}, {0, 16, 0, 12}, {2, 16, 0, 10}, {0, 5, 3, 3}};
    for (const auto& c : cases) {
        g_pcSettings.AspectRatio = c.aspect;
        void* image = nullptr;
        const uint32_t size = QoScreenshotToMemory(c.width, c.height, &image);
        ASSERT_NE(image, nullptr);
        const Bytes b(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
        // Rows are padded to four bytes: 5 pixels take 15 bytes and are stored as 16, so the 5 x 3
        // image has 54 + 48 = 102 bytes.
        const uint32_t row = (uint32_t(c.width) * 3 + 3) & ~3u;
        EXPECT_EQ(size, 54 + row * c.expectHeight);
        EXPECT_EQ(CaptureTestLE(b, 2), size);
        EXPECT_EQ(CaptureTestLE(b, 18), uint32_t(c.width));
        EXPECT_EQ(CaptureTestLE(b, 22), c.expectHeight);
        // The image belongs to the caller, who frees it with QoMemFree.
        QoMemFree(image);
    }
    // Starts with a non-null pointer to prove that a failed call sets it to null and does not just
    // leave it alone.
    void* image = &image;
    EXPECT_EQ(QoScreenshotToMemory(0, 0, &image), 0u);
    EXPECT_EQ(image, nullptr);
    QoDevice = nullptr;
    image = &image;
    EXPECT_EQ(QoScreenshotToMemory(16, 9, &image), 0u);
    EXPECT_EQ(image, nullptr);
}

}  // namespace

namespace {

// The mode words the cutscene capture and the cutscene end set.
TEST(CaptureModeWords, SettingTheModeClearsTheSubStepSwitchAndAStartedModeEnables) {
    QoMovieGrabResetForTests();
    // Set to 1 first, so the test can see which of the two calls clears it.
    QoFilterTimeSwitch = 1;
    QoMovieGrabSetModeStarted(kQoMovieGrabImagesStart);
    EXPECT_EQ(QoMovieGrab.mode, kQoMovieGrabImagesStart);
    EXPECT_EQ(QoMovieGrab.enabled, 1);
    EXPECT_EQ(QoFilterTimeSwitch, 1) << "the started form leaves the switch";
    QoMovieGrabSetMode(kQoMovieGrabVideo);
    EXPECT_EQ(QoMovieGrab.mode, kQoMovieGrabVideo);
    EXPECT_EQ(QoFilterTimeSwitch, 0);
    EXPECT_EQ(QoMovieGrab.enabled, 1) << "the plain form does not stop the grabber";
    QoMovieGrabResetForTests();
    // Runs after a reset, so the enabled flag left by the steps above can't affect the result.
    QoMovieGrabSetModeStarted(0);
    EXPECT_EQ(QoMovieGrab.enabled, 0) << "mode 0 does not start it";
    QoMovieGrabResetForTests();
    // Set by hand so that the 1 from above can't reach a later test, even if an expectation on the
    // way failed.
    QoFilterTimeSwitch = 0;
}

}  // namespace
