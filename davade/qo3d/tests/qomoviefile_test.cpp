// The movie capture file: captures written in the per-user folder, finished,
// and read back by a small RIFF reader that checks every chunk size, the
// headers' frame counts and the index against the frames.
#include "davade/qo3d/qomoviefile.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian word. Past the end it gives 0xDEADDEAD, which as a chunk size fails the
// reader's bounds checks, so a cut-off file becomes an error and not a read outside the buffer.
uint32_t MovieRead32(const Bytes& b, size_t at) {
    if (at + 4 > b.size())
        return 0xDEADDEADu;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
uint32_t MovieRead16(const Bytes& b, size_t at) {
    return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0xDEADu;
}
std::string MovieCode(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? std::string(reinterpret_cast<const char*>(&b[at]), 4) : "";
}

// What the reader found in a file.
struct MovieRead {
    bool ok = false;
    std::string error;
    // 0xFFFFFFFF in extendedFrames means that no dmlh header was met, which tells a missing header
    // from one that says 0 frames.
    uint32_t mainFrames = 0, streamFrames = 0, extendedFrames = 0xFFFFFFFFu;
    Bytes mainHeader, streamHeader, format;
    std::string handler;
    std::vector<Bytes> frames;  // the frame chunks of the movie list, in order (as indexed)
    std::vector<std::string> codes;
    std::vector<uint32_t> chunkSizes;
    uint32_t indexEntries = 0;
};

// Walks the file: RIFF size, hdrl with its headers, the movie list's chunks
// and the index, whose every entry must name the chunk at its offset.
MovieRead MovieReadFile(const Bytes& b) {
    MovieRead r;
    // Returns a copy of the result with the message set. ok is still false then, since it is set
    // just before the final return.
    auto fail = [&r](const std::string& e) {
        r.error = e;
        return r;
    };
    if (MovieCode(b, 0) != "RIFF" || MovieCode(b, 8) != "AVI ")
        return fail("not a RIFF AVI file");
    // The RIFF size leaves out the eight bytes of its own code and size.
    if (MovieRead32(b, 4) != b.size() - 8)
        return fail("RIFF size " + std::to_string(MovieRead32(b, 4)));
    // Offset of the "movi" code. 0 can stand for "none found", because the first chunk starts at
    // byte 12 and a list's type code lies 8 bytes into it.
    size_t movieCode = 0;
    std::vector<size_t> chunks;
    for (size_t at = 12; at < b.size();) {
        const std::string code = MovieCode(b, at);
        const size_t size = MovieRead32(b, at + 4);
        if (at + 8 + size > b.size())
            return fail(code + " runs past the end");
        if (code == "LIST" && MovieCode(b, at + 8) == "hdrl") {
            // A list's data begins with its four-letter type, so its first child is at at + 12:
            // code, size and type are 4 bytes each.
            for (size_t h = at + 12; h < at + 8 + size;) {
                const std::string c = MovieCode(b, h);
                const size_t s = MovieRead32(b, h + 4);
                if (h + 8 + s > at + 8 + size)
                    return fail(c + " runs past hdrl");
                if (c == "avih") {
                    r.mainHeader.assign(b.begin() + long(h + 8), b.begin() + long(h + 8 + s));
                    r.mainFrames = MovieRead32(b, h + 8 + 16);
                } else if (c == "LIST" && MovieCode(b, h + 8) == "strl") {
                    // The stream list must open with strh. Its 8-byte chunk head and 56 bytes of
                    // data put strf at strh + 64, with no search for it.
                    const size_t strh = h + 12;
                    if (MovieCode(b, strh) != "strh" || MovieRead32(b, strh + 4) != 56)
                        return fail("no strh");
                    r.streamHeader.assign(b.begin() + long(strh + 8), b.begin() + long(strh + 64));
                    r.handler = MovieCode(b, strh + 12);
                    r.streamFrames = MovieRead32(b, strh + 8 + 32);
                    const size_t strf = strh + 64;
                    // strf has to end exactly where the strl list ends, so a wrong size in either
                    // of them is caught here.
                    if (MovieCode(b, strf) != "strf" ||
                        strf + 8 + MovieRead32(b, strf + 4) != h + 8 + s)
                        return fail("strf does not close strl");
                    r.format.assign(b.begin() + long(strf + 8), b.begin() + long(h + 8 + s));
                } else if (c == "LIST" && MovieCode(b, h + 8) == "odml") {
                    if (MovieCode(b, h + 12) != "dmlh")
                        return fail("no dmlh");
                    // From h the list's code, size and type take 12 bytes and the code and size of
                    // dmlh another 8, so its first word, the frame count, is at h + 20.
                    r.extendedFrames = MovieRead32(b, h + 20);
                }
                // Chunks start at even offsets, so an odd size is followed by one byte that the
                // size does not count.
                h += 8 + s + (s & 1);
            }
        } else if (code == "LIST" && MovieCode(b, at + 8) == "movi") {
            // Index offsets are measured from this code and not from the start of the file, so the
            // first frame's chunk has offset 4.
            movieCode = at + 8;
            for (size_t m = at + 12; m < at + 8 + size;) {
                const size_t s = MovieRead32(b, m + 4);
                const std::string c = MovieCode(b, m);
                if ((c != "00db" && c != "00dc") || m + 8 + s > at + 8 + size)
                    return fail("a bad movie chunk");
                chunks.push_back(m);
                r.codes.push_back(c);
                r.chunkSizes.push_back(uint32_t(s));
                r.frames.emplace_back(b.begin() + long(m + 8), b.begin() + long(m + 8 + s));
                m += 8 + s + (s & 1);
            }
        } else if (code == "idx1") {
            if (size % 16)
                return fail("idx1 size");
            r.indexEntries = uint32_t(size / 16);
            // The chunks are collected while the movie list is walked, so the index has to come
            // after that list in the file.
            if (r.indexEntries != chunks.size())
                return fail("index entries " + std::to_string(r.indexEntries));
            for (uint32_t i = 0; i < r.indexEntries; ++i) {
                const size_t e = at + 8 + 16 * i;
                // An entry is four words: code, flags, offset and size. Its size may be one less
                // than the chunk's, for a padded frame: 5 against a chunk of 6. The test for a
                // larger size comes first, because the unsigned subtraction after it would wrap.
                if (MovieCode(b, e) != r.codes[i] || MovieRead32(b, e + 4) != 16 ||
                    movieCode + MovieRead32(b, e + 8) != chunks[i] ||
                    MovieRead32(b, e + 12) > r.frames[i].size() ||
                    r.frames[i].size() - MovieRead32(b, e + 12) > 1)
                    return fail("index entry " + std::to_string(i));
                // Cuts off the padding byte, so that the frames compare equal to the bytes that
                // were appended.
                r.frames[i].resize(MovieRead32(b, e + 12));
            }
        } else if (code != "JUNK" && code != "LIST") {
            return fail("unknown chunk " + code);
        }
        at += 8 + size + (size & 1);
    }
    if (!movieCode)
        return fail("no movie list");
    r.ok = true;
    return r;
}

// The hook is a plain function pointer with no context argument, so the captured lines live in a
// static that both it and the tests can reach.
std::vector<std::string>& MovieWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}
void MovieCaptureWarning(const char* line) { MovieWarnings().emplace_back(line); }

class MovieFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before the resets, so anything looked up again after them finds the
        // scratch folder and not the user's own.
        env_.set("QO_USER_ROOT", scratch_.path().c_str());
        Reset();
        MovieWarnings().clear();
        QoSetWarningHook(MovieCaptureWarning);
    }
    void TearDown() override {
        // The hook goes first, so warnings raised by the resets are not recorded.
        QoSetWarningHook(nullptr);
        Reset();
    }
    static void Reset() {
        QoMovieFileResetForTests();
        QoAppNamesResetForTests();
        PCSettingsResetForTests();
        QoSceneTargetsResetForTests();
    }
    // A file of the per-user folder, read through the file layer (which
    // finds host names without regard to case).
    static Bytes File(const std::string& name) {
        char folder[kQoUserPathMax];
        EXPECT_EQ(QoGetSaveFolder(folder, kQoUserPathMax), 1);
        const int32_t handle = QoFileOpen((folder + name).c_str(), kQoFileModeRead);
        if (!handle)
            return Bytes();
        Bytes b(size_t(QoFileGetLength(handle)));
        EXPECT_EQ(QoFileRead(handle, b.data(), int32_t(b.size())), int32_t(b.size()));
        QoFileClose(handle);
        return b;
    }
    static Bytes Frame(uint32_t size, uint8_t seed) {
        Bytes f(size);
        // The seed sets the first byte and each next one is 7 more, modulo 256: seed 50 gives 50,
        // 57, 64. Frames of different seeds differ from the first byte, so a swapped order shows.
        for (uint32_t i = 0; i < size; ++i)
            f[i] = uint8_t(seed + i * 7);
        return f;
    }

    // Declared before env_, so it is destroyed after it and the folder object outlives the
    // environment setting that names its path.
    PcScratch scratch_;
    ScopedEnv env_;
};

TEST_F(MovieFile, ThreeUncompressedFramesReadBack) {
    // A 4 x 2 picture at 3 bytes a pixel makes frames of 24 bytes, at 30 / 1 frames a second.
    ASSERT_EQ(QoMovieFileOpen("cap", 0, 4, 2, 30, 1, 0), 1);
    EXPECT_NE(QoRndrCaptureFile, 0);
    std::vector<Bytes> frames;
    for (uint8_t i = 0; i < 3; ++i) {
        frames.push_back(Frame(24, uint8_t(i * 50)));
        ASSERT_EQ(QoMovieFileAppend(frames.back().data(), 24), 1);
    }
    QoMovieFileFinish();
    EXPECT_EQ(QoRndrCaptureFile, 0);
    EXPECT_EQ(QoMovieCapture.compressed, 0);
    EXPECT_EQ(QoMovieCapture.workBuffer, nullptr);

    // The name is the capture's name, an underscore and the number in three digits.
    const Bytes file = File("cap_000.avi");
    const MovieRead r = MovieReadFile(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, frames);
    EXPECT_EQ(r.indexEntries, 3u) << "the frames the file holds, not one more";
    EXPECT_EQ(r.mainFrames, 3u);
    EXPECT_EQ(r.streamFrames, 3u);
    EXPECT_EQ(r.extendedFrames, 0xFFFFFFFFu) << "no extended header";
    EXPECT_EQ(r.handler, "DIB ");
    // Main header: 33333 us a frame, 720 bytes a second, flags 0x810, one
    // stream, a buffer of w x h x 4, the size.
    const uint32_t main[14] = {33333, 720, 0, 0x810, 3, 0, 1, 32, 4, 2, 0, 0, 0, 0};
    // The derived words are 1000000 / 30 = 33333 cut to a whole number, 24 x 30 = 720 and 4 x 2 x
    // 4 = 32.
    ASSERT_EQ(r.mainHeader.size(), 56u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(MovieRead32(r.mainHeader, size_t(4 * i)), main[i]) << "word " << i;
    // Stream header: scale, rate, start, length, buffer, quality, sample
    // size, then the frame rectangle.
    EXPECT_EQ(MovieCode(r.streamHeader, 0), "vids");
    // These ten words start at byte 8, after the type and the handler, and end at byte 48. The
    // rectangle follows as four 16-bit values, so its right and bottom edges are at 52 and 54.
    const uint32_t stream[] = {0, 0, 0, 1, 30, 0, 3, 32, 1, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(MovieRead32(r.streamHeader, size_t(8 + 4 * i)), stream[i]) << "word " << i;
    EXPECT_EQ(MovieRead16(r.streamHeader, 52), 4u);
    EXPECT_EQ(MovieRead16(r.streamHeader, 54), 2u);
    ASSERT_EQ(r.format.size(), 40u);
    EXPECT_EQ(MovieRead32(r.format, 4), 4u);
    EXPECT_EQ(MovieRead16(r.format, 14), 24u);
    EXPECT_EQ(MovieRead32(r.format, 16), 0u);
    // The word is "00db" read as little-endian, so the chunk's head is at 2048 and the picture's
    // bytes begin at 2056.
    EXPECT_EQ(MovieRead32(file, 2048), 0x62643030u) << "the first frame at byte 2048";
    EXPECT_TRUE(MovieWarnings().empty());
}

TEST_F(MovieFile, JpegFramesCarryTheirOwnSizes) {
    ASSERT_EQ(QoMovieFileOpen("jpg", 7, 640, 480, 30000, 1001, 1), 1);
    // Two odd sizes and an even one, so that frames with and without padding stand next to each
    // other.
    std::vector<Bytes> frames = {Frame(5, 1), Frame(10, 2), Frame(1001, 3)};
    for (const Bytes& f : frames)
        ASSERT_EQ(QoMovieFileAppend(f.data(), uint32_t(f.size())), 1);
    EXPECT_EQ(QoMovieFileAppend(frames[0].data(), 0), 0) << "an empty frame is refused";
    QoMovieFileFinish();

    const Bytes file = File("jpg_007.avi");
    const MovieRead r = MovieReadFile(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.frames, frames);
    EXPECT_EQ(r.codes, std::vector<std::string>(3, "00dc"));
    // The padding is counted in the chunk's size here, and the true size of 5 or 1001 is kept in
    // the index alone.
    EXPECT_EQ(r.chunkSizes, (std::vector<uint32_t>{6, 10, 1002})) << "rounded up to even";
    EXPECT_EQ(r.mainFrames, 3u);
    EXPECT_EQ(r.streamFrames, 3u);
    EXPECT_EQ(r.extendedFrames, 3u);
    EXPECT_EQ(r.handler, "mjpg");
    EXPECT_EQ(MovieRead32(r.mainHeader, 0), 33366u);  // 1001 x 1000000 / 30000
    // 640 x 480 x 3 x 30000 / 1001, rounded down. The product before the division is 27648000000,
    // which does not fit in 32 bits.
    EXPECT_EQ(MovieRead32(r.mainHeader, 4), 27620379u);
    EXPECT_EQ(MovieRead32(r.mainHeader, 12), 31u);
    EXPECT_EQ(MovieRead32(r.mainHeader, 28), 0u);
    EXPECT_EQ(MovieCode(r.format, 16), "MJPG");
}

TEST_F(MovieFile, RefusedArgumentsAndFramesLeaveTheCaptureAsItWas) {
    const uint8_t bytes[32] = {};
    EXPECT_EQ(QoMovieFileAppend(bytes, 24), 0) << "nothing open";
    QoMovieFileFinish();  // nothing open: nothing happens
    struct Case {
        const char* name;
        int32_t number, width, height;
        uint32_t rate, scale;
    } const refused[] = {
        {nullptr, 0, 4, 2, 30, 1}, {"a", -1, 4, 2, 30, 1}, {"a", 0, 0, 2, 30, 1},
        {"a", 0, 4, 40000, 30, 1}, {"a", 0, 4, 2, 0, 1},   {"a", 0, 4, 2, 30, 0},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QoMovieFileOpen(c.name, c.number, c.width, c.height, c.rate, c.scale, 0), 0);
        EXPECT_EQ(QoRndrCaptureFile, 0);
    }
    EXPECT_EQ(QoMovieFileOpen(std::string(200, 'x').c_str(), 0, 4, 2, 30, 1, 0), 0);
    // Six refused cases and the name that is too long make seven, so the append and the finish
    // with nothing open added no warning.
    EXPECT_EQ(MovieWarnings().size(), 7u);

    ASSERT_EQ(QoMovieFileOpen("short", 0, 4, 2, 30, 1, 0), 1);
    EXPECT_EQ(QoMovieFileAppend(bytes, 23), 0) << "a frame is w x h x 3 bytes";
    EXPECT_EQ(QoMovieFileAppend(nullptr, 24), 0);
    ASSERT_EQ(QoMovieFileAppend(bytes, 24), 1);
    // Opening another capture finishes this one first.
    ASSERT_EQ(QoMovieFileOpen("short", 1, 4, 2, 30, 1, 0), 1);
    // Read before any call to finish, so the file is complete only if the second open closed it.
    // Its single index entry shows that the two refused frames left no trace.
    const MovieRead r = MovieReadFile(File("short_000.avi"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.indexEntries, 1u);
    QoMovieFileFinish();
    // A capture without frames still has its movie list and an index of no entries, which the
    // reader requires.
    const MovieRead empty = MovieReadFile(File("short_001.avi"));
    ASSERT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.indexEntries, 0u);
    EXPECT_EQ(empty.mainFrames, 0u);
}

// Offsets and sizes are 32-bit: a capture moves on to the next numbered file
// before its file would pass the limit.
TEST_F(MovieFile, ACaptureContinuesInTheNextFileAtTheLimit) {
    // The limit is changed after the open. It comes to 2048 + 64 + 8 + 32 = 2152 bytes, and a
    // third frame with its index entry would need 2200.
    ASSERT_EQ(QoMovieFileOpen("long", 3, 4, 2, 30, 1, 0), 1);
    // Room for two 24-byte frames with their index, not three.
    QoMovieCapture.byteLimit = 2048 + 2 * (8 + 24) + 8 + 2 * 16;
    std::vector<Bytes> frames;
    for (uint8_t i = 0; i < 5; ++i) {
        frames.push_back(Frame(24, i));
        ASSERT_EQ(QoMovieFileAppend(frames.back().data(), 24), 1) << int(i);
    }
    // The capture starts at 3 and moves on before the third and the fifth frame, so the last file
    // is number 5.
    EXPECT_EQ(QoMovieCapture.number, 5);
    QoMovieFileFinish();
    const uint32_t counts[] = {2, 2, 1};
    for (int n = 0; n < 3; ++n) {
        const Bytes file = File("long_00" + std::to_string(3 + n) + ".avi");
        const MovieRead r = MovieReadFile(file);
        ASSERT_TRUE(r.ok) << n << ": " << r.error;
        EXPECT_EQ(r.mainFrames, counts[n]);
        EXPECT_LE(file.size(), QoMovieCapture.byteLimit);
        // Each full file holds two frames, so file n of the capture begins with frame 2n, none
        // lost or repeated at the change.
        EXPECT_EQ(r.frames.front(), frames[size_t(2 * n)]);
    }

    // A frame no file of the limit can hold is refused.
    ASSERT_EQ(QoMovieFileOpen("long", 9, 64, 64, 30, 1, 0), 1);
    const Bytes big(64 * 64 * 3);
    EXPECT_EQ(QoMovieFileAppend(big.data(), uint32_t(big.size())), 0);
    EXPECT_EQ(MovieWarnings().size(), 1u);
    EXPECT_EQ(QoMovieCapture.number, 9);
}

TEST_F(MovieFile, TheIndexComesFromTheEngineHeapWhenThereIsOne) {
    std::vector<uint8_t> region(1 << 16);
    QoMemHeap* heap = QoMemHeapCreate(region.data(), uint32_t(region.size()), 0);
    ASSERT_NE(heap, nullptr);
    // The earlier heap is kept and put back at the end, since the new one lives in a local buffer
    // that goes away with this test.
    QoMemHeap* previous = QoMemSetHeap(heap);
    const int32_t free = QoMemHeapFreeCount(heap);
    ASSERT_EQ(QoMovieFileOpen("heap", 0, 4, 2, 30, 1, 1), 1);
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(QoMovieFileAppend(bytes, 3), 1);
    EXPECT_EQ(QoMovieCapture.workHeap, heap);
    const uintptr_t at = reinterpret_cast<uintptr_t>(QoMovieCapture.workBuffer);
    // The addresses are compared as integers, because ordering pointers into unrelated blocks has
    // no specified result in C++.
    EXPECT_TRUE(at >= reinterpret_cast<uintptr_t>(region.data()) &&
                at < reinterpret_cast<uintptr_t>(region.data()) + region.size());
    QoMovieFileFinish();
    EXPECT_EQ(QoMemHeapFreeCount(heap), free) << "given back to the heap";
    QoMemSetHeap(previous);
}

TEST_F(MovieFile, TheRenderersShutDownFinishesAnOpenCapture) {
    ASSERT_EQ(QoMovieFileOpen("down", 0, 4, 2, 30, 1, 0), 1);
    const Bytes frame = Frame(24, 9);
    ASSERT_EQ(QoMovieFileAppend(frame.data(), 24), 1);
    // Nothing here calls QoMovieFileFinish, so the index and the frame counts read back below can
    // come only from the shutdown.
    QoRndrShutdown();
    EXPECT_EQ(QoRndrCaptureFile, 0);
    const MovieRead r = MovieReadFile(File("down_000.avi"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.mainFrames, 1u);
    // The fixture's own reset does not cover the device state, so it is reset here after the
    // shutdown.
    QoDeviceResetForTests();
}

}  // namespace
