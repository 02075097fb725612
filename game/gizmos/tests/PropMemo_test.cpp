/*
 * Puts progress records of level specials through their bit-mode save format and through capture
 * and restore on a live special. PropMemoTest_stream carries one record to or from a byte vector,
 * so a test writes a record and reads the same bytes into a fresh one of the same type; the types
 * write different numbers of bits. The fixture tests use a special with a 20-frame clip, and
 * change its state before a restore so that left-over values can't pass for restored ones.
 */
#include "game/gizmos/PropMemo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"

namespace {

// Writes (mode 2) or reads the record through a bit-mode save stream over
// `bytes`; the bits the record moved, -1 on a refusal. `first`, when given,
// receives the byte the record starts at (after the stream's header).
int64_t PropMemoTest_stream(ZuboSpecialProgress& record, std::vector<uint8_t>& bytes, bool write,
                            size_t* first = nullptr) {
    // The memory file works on the vector's own storage, so the vector must be big enough
    // beforehand and must not be resized while the handle is open.
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), write ? 1 : 0);
    if (!handle)
        return -1;
    bool failed = false;
    int64_t bits = 0;
    if (write) {
        EdFileOutputStream out;
        out.SetBitMode(1);
        out.Open(handle);
        EXPECT_EQ(out.mode, kEdStreamModeOutput);
        // Counted after Open, so the stream's header is left out of the result.
        const int32_t before = out.bitCount;
        if (first)
            *first = size_t(before / 8);
        record.Serialise(&out);
        EXPECT_EQ(out.bitWidth, 0) << "the width is reset after the flags";
        // Taken before Close, so that nothing closing may add is counted. The failure flag is read
        // after Close, so that an error while closing still gives -1.
        bits = out.bitCount - before;
        out.Close();
        failed = out.failed != 0;
    } else {
        EdFileInputStream in;
        in.SetBitMode(1);
        in.Open(handle);
        const int32_t before = in.bitCount;
        record.Serialise(&in);
        bits = in.bitCount - before;
        in.Close();
        failed = in.failed != 0;
    }
    QoFileClose(handle);
    return failed ? -1 : bits;
}

// All 16 values of the four flags are tried, so each bit is seen alone and beside the others.
TEST(PropMemoTest, NoAnimRecordsKeepFourReversedFlagBits) {
    for (uint16_t flags = 0; flags < 16; ++flags) {
        ZuboSpecialProgress_NoAnim_NoMatrix out;
        out.progressFlags = uint16_t(flags | 0x30);  // bits past the four are not written
        out.alpha = 0.25f;
        std::vector<uint8_t> bytes(64, 0);
        size_t first = 0;
        // 36 bits: four flags and a 32-bit alpha, with no time, speed or matrix.
        EXPECT_EQ(PropMemoTest_stream(out, bytes, true, &first), 4 + 32);
        // Bit 0 goes first: the top bit of the record's first byte.
        EXPECT_EQ((bytes[first] & 0x80) != 0, (flags & 1) != 0) << flags;
        // Bit 3 goes last of the four: flags 1 give the top half-byte 1000, flags 8 give 0001.
        EXPECT_EQ((bytes[first] & 0x10) != 0, (flags & 8) != 0) << flags;
        ZuboSpecialProgress_NoAnim_NoMatrix in;
        in.progressFlags = 0x100;  // the record's other bits stay
        EXPECT_EQ(PropMemoTest_stream(in, bytes, false), 4 + 32);
        // Reading replaces only the low four bits. With flags 5 the writer holds 0x35 and the
        // reader ends at 0x105: the 0x30 was never stored and the 0x100 was never touched.
        EXPECT_EQ(in.progressFlags, flags | 0x100);
        EXPECT_FLOAT_EQ(in.alpha, 0.25f);
    }
}

TEST(PropMemoTest, AnimMatrixRecordsRoundTripEveryField) {
    ZuboSpecialProgress_Anim_Matrix out;
    out.progressFlags = kZuboProgressEnabled | kZuboProgressLoop | kZuboProgressHold;
    out.time = 7.5f;
    out.speed = -2.0f;
    out.alpha = 0.5f;
    // Sixteen different entries, so a transposed or shifted matrix fails the comparison below.
    for (int32_t i = 0; i < 16; ++i)
        out.matrix.m[i / 4][i % 4] = float(i);
    // The record alone takes 616 bits, or 77 bytes, so the 64 bytes of the test above would not
    // hold it.
    std::vector<uint8_t> bytes(128, 0);
    size_t first = 0;
    EXPECT_EQ(PropMemoTest_stream(out, bytes, true, &first), 8 + 3 * 32 + 16 * 32);
    // Reversed within the byte, bit 0 becomes 0x80, bit 6 becomes 0x02 and bit 7 becomes 0x01,
    // together 0x83.
    EXPECT_EQ(bytes[first], 0x83) << "bits 0, 6 and 7 reversed";
    ZuboSpecialProgress_Anim_Matrix in;
    EXPECT_EQ(PropMemoTest_stream(in, bytes, false), 8 + 3 * 32 + 16 * 32);
    EXPECT_EQ(in.progressFlags, out.progressFlags);
    EXPECT_FLOAT_EQ(in.time, 7.5f);
    EXPECT_FLOAT_EQ(in.speed, -2.0f);
    EXPECT_FLOAT_EQ(in.alpha, 0.5f);
    EXPECT_EQ(std::memcmp(&in.matrix, &out.matrix, sizeof out.matrix), 0);
}

TEST(PropMemoTest, UnusableSavedValuesReadAsSafeOnes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A matrix entry that is not finite, or finite but too big to multiply,
    // gives the identity.
    struct Case {
        int32_t row, col;
        float value;
    } const cases[] = {{3, 1, nan}, {0, 0, 3e38f}, {3, 0, -2e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ZuboSpecialProgress_Anim_Matrix out;
        out.time = nan;
        out.speed = std::numeric_limits<float>::infinity();
        out.alpha = 7.0f;
        QoMtxSetIdentity(&out.matrix);
        // A good entry beside the bad one: it must be lost too, which shows that the whole matrix
        // is replaced and not just the bad entry.
        out.matrix.m[3][2] = 5.0f;
        out.matrix.m[c.row][c.col] = c.value;
        std::vector<uint8_t> bytes(128, 0);
        ASSERT_GT(PropMemoTest_stream(out, bytes, true), 0);
        ZuboSpecialProgress_Anim_Matrix in;
        ASSERT_GT(PropMemoTest_stream(in, bytes, false), 0);
        // A NaN time becomes the first frame, an infinite speed becomes a stop, and an alpha of 7
        // is cut to 1.
        EXPECT_FLOAT_EQ(in.time, 1.0f);
        EXPECT_FLOAT_EQ(in.speed, 0.0f);
        EXPECT_FLOAT_EQ(in.alpha, 1.0f);
        EXPECT_FLOAT_EQ(in.matrix.m[c.row][c.col], c.row == c.col ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(in.matrix.m[3][2], 0.0f);
        EXPECT_FLOAT_EQ(in.matrix.m[0][0], 1.0f);
    }
}

// Asks the scene object and not the special, so the clip's own offset is included: a special at x
// = 10 on frame 5 shows at 14.
float PropMemoTest_shownX(SceneObject& o) {
    VuMtx m;
    o.GetMatrix(&m);
    return m.m[3][0];
}

struct PropMemoSpecialTest : ::testing::Test {
    std::vector<uint8_t> clip = PropClip_Make(20);
    SceneInstance object;
    ZuboSpecial* special = nullptr;

    void SetUp() override {
        QoMtxSetIdentity(&object.matrix);
        // Set before the special is built, which makes x = 10 the start place that the tests
        // expect after a reset.
        object.matrix.m[3][0] = 10.0f;
        special = new ZuboSpecial(&object);
        const QoSceneTrack record = PropClip_Record(kQoTrackLoop, 1.0f);
        special->SetOwnAnimation(&record, clip.data());
    }
    // The special goes first, while the object and clip it was built on still live; fixture
    // members are destroyed only after TearDown.
    void TearDown() override { delete special; }
};

TEST_F(PropMemoSpecialTest, AnimNoMatrixRestorePutsTheSpecialAtItsStartShowingTheStoredFrame) {
    ZuboSpecialProgress_Anim_NoMatrix record;
    record.CaptureStart(special);
    EXPECT_EQ(record.progressFlags, kZuboProgressEnabled | kZuboProgressVisible |
                                        kZuboProgressBodyQuery | kZuboProgressLoop);
    // The fixture's clip is stopped, so the start capture has no playing bit and the test adds it.
    record.progressFlags |= kZuboProgressPlaying;
    record.time = 5.0f;
    record.speed = 2.0f;
    record.alpha = 0.5f;

    QoMtx away;
    QoMtxSetIdentity(&away);
    away.m[3][0] = 40.0f;
    // Place, frame and visibility are all moved off the expected values, so each check below
    // depends on the restore.
    special->SetWorldMatrix(&away);
    special->SetAnimTime(9.0f);
    object.SetVisible(0);
    special->Reset(&record);
    EXPECT_FLOAT_EQ(special->worldMatrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(PropMemoTest_shownX(object), 14.0f) << "start place plus frame 5";
    const QoSceneTrack* a = special->GetAnimInstance();
    EXPECT_EQ(a->flags, uint32_t(kQoTrackPlaying | kQoTrackLoop));
    EXPECT_FLOAT_EQ(a->time, 5.0f);
    EXPECT_FLOAT_EQ(a->rate, 2.0f);
    EXPECT_EQ(object.IsVisible(), 1);
    // Alpha is scaled to a byte by 255 and cut: 0.5 x 255 = 127.5 gives 127.
    EXPECT_EQ(object.alpha, 127);
}

// A held record at the frame already shown: only the order of the steps
// decides whether the clip shows on the restored place (animation first:
// held before the place is set, so the place shows plainly).
TEST_F(PropMemoSpecialTest, TheAnimationIsRestoredBeforeOrAfterThePlace) {
    ZuboSpecialProgress_Anim_NoMatrix atStart;
    ZuboSpecialProgress_Anim_Matrix placed;
    // Only this record type stores a place. The other one falls back on the special's start at x =
    // 10.
    QoMtxSetIdentity(&placed.matrix);
    placed.matrix.m[3][0] = 20.0f;
    struct Case {
        const char* what;
        ZuboSpecialProgress* record;
        float* time;
        uint16_t* flags;
        float x;
    } const cases[] = {
        {"anim first: the start place", &atStart, &atStart.time, &atStart.progressFlags, 10.0f},
        {"anim after: frame 5 on the place", &placed, &placed.time, &placed.progressFlags, 24.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases begin with the clip released at frame 5; otherwise the second would inherit
        // the hold that the first one restored.
        special->SetAnimHold(0);
        special->SetAnimTime(5.0f);
        *c.flags = kZuboProgressEnabled | kZuboProgressVisible | kZuboProgressHold;
        *c.time = 5.0f;
        c.record->Restore(special);
        // With the place set first, frame 5 adds 4 to it: 20 + 4 = 24. With the hold set first,
        // the start place shows without the offset, at 10.
        EXPECT_FLOAT_EQ(PropMemoTest_shownX(object), c.x);
        EXPECT_TRUE(special->GetAnimInstance()->flags & kQoTrackUseInstanceMtx);
    }
}

TEST_F(PropMemoSpecialTest, CaptureTakesThePresentStateAndRestoreGivesItBack) {
    special->flags |= kZuboSpecialMatrixSaved;
    QoSceneTrack* a = special->GetAnimInstance();
    // A plain assignment, so the loop bit from the fixture is dropped. The record must therefore
    // be able to clear that bit as well as set others.
    a->flags = kQoTrackPlaying | kQoTrackHeld | kQoTrackUseInstanceMtx;
    a->rate = 3.0f;
    special->SetAnimTime(6.0f);
    object.alpha = 51;
    ZuboSpecialProgress_Anim_Matrix saved;
    saved.Capture(special);
    EXPECT_EQ(saved.progressFlags, kZuboProgressEnabled | kZuboProgressVisible |
                                       kZuboProgressBodyQuery | kZuboProgressPlaying |
                                       kZuboProgressPreRoll | kZuboProgressHold);
    EXPECT_FLOAT_EQ(saved.time, 6.0f);
    EXPECT_FLOAT_EQ(saved.speed, 3.0f);
    // 51 / 255 = 0.2, the byte alpha as a fraction.
    EXPECT_FLOAT_EQ(saved.alpha, 0.2f);
    EXPECT_FLOAT_EQ(saved.matrix.m[3][0], 10.0f);

    std::vector<uint8_t> bytes(128, 0);
    ASSERT_GT(PropMemoTest_stream(saved, bytes, true), 0);
    ZuboSpecialProgress_Anim_Matrix loaded;
    ASSERT_GT(PropMemoTest_stream(loaded, bytes, false), 0);

    special->Reset(nullptr);  // back at the start
    EXPECT_EQ(a->flags, uint32_t(kQoTrackLoop));
    special->Reset(&loaded);
    // The track's held bit travels as the record's PreRoll bit and its instance matrix bit as
    // Hold. The loop bit that the reset brought back must be gone again.
    EXPECT_EQ(a->flags, uint32_t(kQoTrackPlaying | kQoTrackHeld | kQoTrackUseInstanceMtx));
    EXPECT_FLOAT_EQ(a->time, 6.0f);
    EXPECT_FLOAT_EQ(a->rate, 3.0f);
    EXPECT_EQ(object.alpha, 51);
    EXPECT_FLOAT_EQ(special->worldMatrix.m[3][0], 10.0f);

    // A hidden, disabled special stays so through its record.
    ZuboSpecialProgress_NoAnim_NoMatrix plain;
    special->flags = uint16_t(special->flags & ~kZuboSpecialEnabled);
    object.SetVisible(0);
    plain.Capture(special);
    // Enabled and visible are both missing, while the body query bit is independent of them and
    // stays.
    EXPECT_EQ(plain.progressFlags, kZuboProgressBodyQuery);
    // Goes back to the start state first, so that the disabled and hidden state can come only from
    // the record.
    special->Reset(nullptr);
    special->Reset(&plain);
    EXPECT_FALSE(special->IsEnabled());
    EXPECT_EQ(object.IsVisible(), 0);
}

}  // namespace
