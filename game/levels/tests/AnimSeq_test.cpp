/*
 * Checks how an animation sequence steps through its entries, and that a matrix built from three
 * angles gives those angles back. The sequence tests drive updates by hand with fixed time steps
 * and no character type loaded, so entries have no length unless a test sets the timer itself.
 */
#include "game/levels/AnimSeq.h"

#include <gtest/gtest.h>

#include <cmath>

#include "davade/qomath/qomtx.h"

// Entries whose animation has no length for the type (no type is loaded
// here) and entries that take no time both move on one update after they
// start; the first update starts the first entry.
TEST(AnimSequenceTest, EntriesStartInTurnAndTheRunEndsWithNone) {
    // The entries hold the addresses of these ids, so the variables must outlive the sequence's
    // use of them.
    const int32_t wave = 7, bow = 9, idle = 11;
    const AnimSequenceEntry entries[3] = {{&wave, 0}, {&bow, kAnimSeqEntryNoTime}, {&idle, 0}};
    AnimSequence seq = {};
    AnimSequence_Set(&seq, entries, 3);
    EXPECT_EQ(AnimSequence_Current(&seq), 7);
    // Setting the sequence selects the first entry but does not start it; the first update does
    // that.
    EXPECT_EQ(seq.state & kAnimSeqStarted, 0);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_NE(seq.state & kAnimSeqStarted, 0);
    EXPECT_EQ(AnimSequence_Current(&seq), 7);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), 9);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), 11);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), -1);
    // An extra update after the end must leave the index at 3.
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(seq.index, 3) << "stops past the last entry";
    AnimSequence_Reset(&seq);
    EXPECT_EQ(AnimSequence_Current(&seq), 7);
}

TEST(AnimSequenceTest, ATimedEntryWaitsForItsTimer) {
    const int32_t a = 1, b = 2;
    const AnimSequenceEntry entries[2] = {{&a, 0}, {&b, 0}};
    AnimSequence seq = {};
    AnimSequence_Set(&seq, entries, 2);
    // A step of zero starts the first entry without using up any time.
    AnimSequence_Update(&seq, 0, 0.0f);
    // Steps of 0.1 take the timer to 0.15, then 0.05, then below zero, so the third update is the
    // one that moves on.
    seq.timer = 0.25f;  // as if the animation lasted 0.25 s
    AnimSequence_Update(&seq, 0, 0.1f);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), 1);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), 2);
}

TEST(AnimSequenceTest, EmptyRunsAndMissingIdsAnswerNone) {
    AnimSequence seq = {};
    // The count of 4 comes with no list, so the count alone must not lead to a read.
    AnimSequence_Set(&seq, nullptr, 4);
    AnimSequence_Update(&seq, 0, 0.1f);
    EXPECT_EQ(AnimSequence_Current(&seq), -1);
    const AnimSequenceEntry none[1] = {{nullptr, 0}};
    AnimSequence_Set(&seq, none, 1);
    EXPECT_EQ(AnimSequence_Current(&seq), -1);
    EXPECT_EQ(AnimSequence_Current(nullptr), -1);
}

TEST(MtxToAnglesTest, AnglesOfRollPitchYawComeBack) {
    const struct {
        int32_t pitch, yaw, roll;
    } cases[] = {{0, 0, 0},
                 {0, 0x2000, 0},
                 {0x1000, 0, 0},
                 {0, 0, 0x3000},
                 {0x0800, -0x3000, 0x1800},
                 {-0x1200, 0x6000, -0x0400}};
    for (const auto& c : cases) {
        // Roll, pitch and yaw are applied in this order, and the order matters: the expected
        // angles hold for this sequence of rotations.
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoMtxRotateZ(&m, c.roll);
        QoMtxRotateX(&m, c.pitch);
        QoMtxRotateY(&m, c.yaw);
        int32_t pitch = 0, yaw = 0, roll = 0;
        Mtx_ToAngles(&m, &pitch, &yaw, &roll);
        // The cast wraps the result to 16 bits with a sign, so an answer of 0xD000 matches an
        // expected -0x3000. Rounding may cost up to 2 units.
        EXPECT_NEAR(int16_t(pitch), c.pitch, 2) << c.pitch << " " << c.yaw << " " << c.roll;
        EXPECT_NEAR(int16_t(yaw), int16_t(c.yaw), 2) << c.pitch << " " << c.yaw << " " << c.roll;
        EXPECT_NEAR(int16_t(roll), c.roll, 2) << c.pitch << " " << c.yaw << " " << c.roll;
        // Turned back by yaw and pitch, only the roll is left: forward is +z.
        EXPECT_NEAR(m.m[2][2], 1.0f, 1e-3f);
    }
}
