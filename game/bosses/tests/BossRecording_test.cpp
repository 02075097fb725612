// The recording writer: the bytes it writes read back through the layout
// header, long names are cut, and failures (an unwritable folder, a full
// device, too many tracks) answer false. The frame look-up clamps.
#include "game/bosses/BossRecording.h"
#include "game/bosses/BossRecordingLayout.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Element [r][c] is base + 4r + c, so base 100 gives 100 to 115 and a swapped row and column or a
// skipped element shows up in the bytes.
QoMtx BossRecordingTest_matrix(float base) {
    QoMtx m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = base + float(4 * r + c);
    return m;
}

class BossRecordingTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-bossrec-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // root can be taken only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The trailing slash lets a plain file name follow the root directly, so what the writer
        // creates lands where Read() looks.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    }
    void TearDown() override {
        // The lists link nodes that are members of this fixture. Members are destroyed in reverse
        // order, samples, then frames, then the recorder, so lists still linked here would outlive
        // their nodes.
        for (BossRecordingFrame& f : frames) {
            f.samples.UnlinkAll();
        }
        recorder.frames.UnlinkAll();
        QoFileResetForTests();
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        // remove_all deletes the FULL.REC link itself and does not follow it to the device. The
        // error_code form does not throw, so a failed clean-up does not end the test run.
        std::filesystem::remove_all(root, ec);
    }
    // The file layer writes new files under upper-cased names.
    std::vector<uint8_t> Read(const char* name) const {
        std::ifstream in(root + "/" + name, std::ios::binary);
        // ASSERT cannot be used in a function that returns a value. A file that did not open gives
        // an empty vector, so callers check the size with ASSERT before they index it.
        EXPECT_TRUE(in.good()) << name;
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Two tracks, and `count` frames with a sample per track.
    void Fill(int32_t count) {
        // The count may be at most 4: frames holds 4 entries and samples 8, two for each frame.
        recorder.kindWord = 7;
        recorder.trackCount = 2;
        // The first track has a null name and the second an empty one; both must come out as a
        // zeroed field.
        recorder.tracks[0] = {{"wheel_a", "wheel_b", nullptr}, 0.25f};
        recorder.tracks[1] = {{"x", "", "z"}, -1.5f};
        for (int32_t i = 0; i < count; ++i) {
            BossRecordingFrame& f = frames[size_t(i)];
            f.matrix = BossRecordingTest_matrix(100.0f * float(i));
            for (int32_t t = 0; t < 2; ++t) {
                // Frame i, track t owns samples[2 * i + t], so frame 1, track 1 is samples[3]; the
                // tests use the same formula to find a sample again.
                BossRecordingSample& s = samples[size_t(2 * i + t)];
                for (int k = 0; k < 3; ++k)
                    s.matrices[k] = BossRecordingTest_matrix(float(10 * i + 3 * t + k));
                for (int k = 0; k < 4; ++k) {
                    s.vector[k] = float(i + t) + 0.5f * float(k);
                    // For k = t = 0 this is negative zero, whose sign bit counts when files are
                    // compared byte for byte.
                    s.values[k] = -float(k + t);
                }
                // Inserting after null has to leave the nodes in the order of the calls, because
                // the tests expect list order to match array order.
                f.samples.InsertAfter(&s, nullptr);
            }
            recorder.frames.InsertAfter(&f, nullptr);
        }
    }

    std::string root;
    BossRecorder recorder;
    BossRecordingFrame frames[4] = {};
    BossRecordingSample samples[8] = {};
};

TEST_F(BossRecordingTest, ATakeWithoutFramesIsItsHeaderAndTrackTable) {
    Fill(0);
    ASSERT_TRUE(BossRecording_Write(&recorder, "empty.rec"));
    const std::vector<uint8_t> bytes = Read("EMPTY.REC");
    ASSERT_EQ(int64_t(bytes.size()), RecFile_Bytes(0, 2));
    // A track is three names of 256 bytes and a 4-byte value, 772 bytes, so the file is 16 + 1544
    // = 1560 bytes.
    EXPECT_EQ(bytes.size(), 16u + 2u * 772u);
    // The header is four words: the version 3, the frame count, the kind word and the track count.
    EXPECT_EQ(RecFile_GetWord(&bytes[0]), 3u);
    EXPECT_EQ(RecFile_GetWord(&bytes[4]), 0u);
    EXPECT_EQ(RecFile_GetWord(&bytes[8]), 7u);
    EXPECT_EQ(RecFile_GetWord(&bytes[12]), 2u);
    // The first track's names, zero-filled, and its value; an absent name
    // is an empty field.
    const uint8_t* track = &bytes[16];
    EXPECT_STREQ(reinterpret_cast<const char*>(track), "wheel_a");
    EXPECT_STREQ(reinterpret_cast<const char*>(track + 256), "wheel_b");
    // The whole field is checked, not just its first byte, so stray bytes behind the terminator
    // would fail too.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(track[512 + i], 0) << i;
    EXPECT_EQ(RecFile_GetFloat(track + 768), 0.25f);
    // The second track starts 772 bytes after the first, and its third name 512 bytes into it.
    EXPECT_STREQ(reinterpret_cast<const char*>(track + 772 + 512), "z");
    EXPECT_EQ(RecFile_GetFloat(track + 772 + 768), -1.5f);
}

TEST_F(BossRecordingTest, TwoFramesOfTwoTracksAreWrittenByteForByte) {
    Fill(2);
    ASSERT_TRUE(BossRecording_Write(&recorder, "take.rec"));
    const std::vector<uint8_t> bytes = Read("TAKE.REC");
    ASSERT_EQ(int64_t(bytes.size()), RecFile_Bytes(2, 2));

    // The expected file, built from the layout's own helpers.
    std::vector<uint8_t> want(size_t(RecFile_Bytes(2, 2)), 0);
    // The buffer starts zeroed and `at` walks through it; each helper below writes four bytes and
    // moves it on by four.
    uint8_t* at = want.data();
    auto word = [&](uint32_t v) { RecFile_PutWord(at, v), at += 4; };
    auto real = [&](float v) { RecFile_PutFloat(at, v), at += 4; };
    auto matrix = [&](const QoMtx& m) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                real(m.m[r][c]);
    };
    for (uint32_t v : {3u, 2u, 7u, 2u})
        word(v);
    for (const BossRecordingTrack& t : {recorder.tracks[0], recorder.tracks[1]}) {
        for (const char* name : t.names) {
            if (name)
                std::memcpy(at, name, std::strlen(name));
            // The cursor moves a full field even for a null name, so the value lands 768 bytes
            // into the track either way.
            at += 256;
        }
        real(t.value);
    }
    // A frame is its 64-byte matrix, then for each track three matrices, the vector and the
    // values, 224 bytes: 64 + 2 * 224 = 512.
    for (int i = 0; i < 2; ++i) {
        matrix(frames[i].matrix);
        for (int t = 0; t < 2; ++t) {
            const BossRecordingSample& s = samples[2 * i + t];
            for (const QoMtx& m : s.matrices)
                matrix(m);
            for (float v : s.vector)
                real(v);
            for (float v : s.values)
                real(v);
        }
    }
    // The walk must end exactly at 1560 + 2 * 512 = 2584 bytes, which ties the order written out
    // here to RecFile_Bytes.
    ASSERT_EQ(at, want.data() + want.size());
    // The expected bytes come from the layout's helpers, so this line alone does not prove the
    // byte order; the literal checks below pin it.
    EXPECT_EQ(bytes, want);
    // Big-endian: the version's bytes.
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(bytes[0], 0);
}

TEST_F(BossRecordingTest, NamesAreCutTo255BytesAndMissingSamplesAreZero) {
    Fill(1);
    frames[0].samples.Remove(&samples[1]);  // the second track has no sample
    // The track keeps only a pointer into this string, so the string has to live until the write
    // is done.
    const std::string longName(300, 'n');
    recorder.tracks[0].names[0] = longName.c_str();
    ASSERT_TRUE(BossRecording_Write(&recorder, "cut.rec"));
    const std::vector<uint8_t> bytes = Read("CUT.REC");
    ASSERT_EQ(int64_t(bytes.size()), RecFile_Bytes(1, 2));
    // The string is read up to the first zero, so exactly 255 letters also proves that the field's
    // last byte is a terminator. Without it the read would run on into the next name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16])), std::string(255, 'n'));
    // Past the header, two tracks, the frame's matrix and the first track's sample: 16 + 1544 + 64
    // + 224 = 1848. The 224 bytes from there end the 2072-byte file.
    const size_t second = size_t(16 + 2 * 772 + 64 + 224);
    for (size_t i = 0; i < 224; ++i)
        ASSERT_EQ(bytes[second + i], 0) << i;
}

TEST_F(BossRecordingTest, FailuresAnswerFalse) {
    Fill(2);
    // A folder that cannot be written to (root writes anywhere), and a
    // folder that is a file.
    const std::string locked = root + "/LOCKED";
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    if (access(locked.c_str(), W_OK) != 0) {
        EXPECT_FALSE(BossRecording_Write(&recorder, "locked/take.rec"));
    }
    // The temporary stream closes at the end of the statement, so PLAIN exists as a regular file
    // before the writer tries to go through it as a folder.
    std::ofstream(root + "/PLAIN").put('x');
    EXPECT_FALSE(BossRecording_Write(&recorder, "plain/take.rec"));
    // A device that takes no bytes: the file opens and every write comes up
    // short.
    const std::string full = root + "/FULL.REC";
    // symlink succeeds even if its target does not exist; access follows the link, so the block is
    // skipped where there is no /dev/full.
    if (symlink("/dev/full", full.c_str()) == 0 && access(full.c_str(), W_OK) == 0) {
        // Opening the file by itself first shows that the false answers below come from the writes
        // and not from the open.
        const int32_t h = QoFileOpen("full.rec", kQoFileModeWrite);
        ASSERT_NE(h, 0);
        QoFileClose(h);
        EXPECT_FALSE(BossRecording_Write(&recorder, "full.rec"));
        // With no tracks and no frames only the 16 header bytes are left, so the result of that
        // one write must be noticed on its own.
        recorder.trackCount = 0;
        recorder.frames.UnlinkAll();
        EXPECT_FALSE(BossRecording_Write(&recorder, "full.rec"));  // the header alone
        recorder.trackCount = 2;
    }
    // More tracks than a file can hold, and no recorder or name.
    recorder.trackCount = 9;
    EXPECT_FALSE(BossRecording_Write(&recorder, "many.rec"));
    recorder.trackCount = -1;
    EXPECT_FALSE(BossRecording_Write(&recorder, "many.rec"));
    EXPECT_FALSE(BossRecording_Write(nullptr, "none.rec"));
    EXPECT_FALSE(BossRecording_Write(&recorder, nullptr));
}

TEST_F(BossRecordingTest, TheFrameMatrixIsClampedAndTheIdentityWhenEmpty) {
    QoMtx identity = {};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // The comparison is by bits, so the look-up has to hand back the stored floats unchanged.
    auto same = [](const QoMtx& a, const QoMtx& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_TRUE(same(BossRecording_GetFrameMatrix(&recorder.frames, 0), identity));
    EXPECT_TRUE(same(BossRecording_GetFrameMatrix(nullptr, 3), identity));
    // The three matrices start at 0, 100 and 200, so a wrong index cannot match by chance.
    Fill(3);
    const struct {
        int32_t n;
        int32_t frame;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}};
    // With three frames the last index is 2: 3 and 1000 come down to it, and -5 comes up to 0.
    for (const auto& c : cases) {
        EXPECT_TRUE(
            same(BossRecording_GetFrameMatrix(&recorder.frames, c.n), frames[c.frame].matrix))
            << c.n;
    }
}

}  // namespace
