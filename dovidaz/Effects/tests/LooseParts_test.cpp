// The loose-part pool: spawning into free or given slots, slot numbers and
// kills with their reasons.
#include "dovidaz/Effects/LooseParts.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with the pool reset, because the pool, the template and the kill
// record are globals. The slot numbers below, such as 0 for the first spawn, hold only from an
// empty pool.
class LoosePartsTest : public ::testing::Test {
protected:
    void SetUp() override { LoosePartsResetForTests(); }
    void TearDown() override { LoosePartsResetForTests(); }
};

TEST_F(LoosePartsTest, SpawnCopiesTheTemplateIntoTheFirstFreeSlot) {
    Parts_Template.kind = 12;
    Parts_Template.radius = 0.5f;
    Parts_Template.killReason = 2;
    LoosePart* a = Parts_Spawn(&Parts_Template, -1);
    LoosePart* b = Parts_Spawn(&Parts_Template, -1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Parts_SlotOf(a), 0);
    EXPECT_EQ(Parts_SlotOf(b), 1);
    EXPECT_EQ(a->kind, 12);
    EXPECT_FLOAT_EQ(a->radius, 0.5f);
    EXPECT_TRUE(a->live);
    // The template's reason of 2 is not carried over: a spawned part starts at -1, meaning not
    // killed yet.
    EXPECT_EQ(a->killReason, -1);
    Parts_Kill(a, kPartKillTaken);
    EXPECT_EQ(Parts_Spawn(&Parts_Template, -1), a);  // the freed slot first
    EXPECT_EQ(Parts_LiveCount(), 2);
}

TEST_F(LoosePartsTest, RefusedSpawns) {
    LoosePart t{};
    EXPECT_EQ(Parts_Spawn(static_cast<const LoosePart*>(nullptr), -1), nullptr);
    EXPECT_EQ(Parts_Spawn(&t, -2), nullptr);
    EXPECT_EQ(Parts_Spawn(&t, kLoosePartSlots), nullptr);
    ASSERT_NE(Parts_Spawn(&t, 7), nullptr);
    EXPECT_EQ(Parts_Spawn(&t, 7), nullptr);  // in use
    // Slot 7 is already taken, so kLoosePartSlots - 1 more spawns fill the pool, and the search
    // for a free slot has to step over slot 7 on its way.
    for (int32_t i = 1; i < kLoosePartSlots; ++i)
        ASSERT_NE(Parts_Spawn(&t, -1), nullptr);
    EXPECT_EQ(Parts_Spawn(&t, -1), nullptr);  // full
    EXPECT_EQ(Parts_LiveCount(), kLoosePartSlots);
}

TEST_F(LoosePartsTest, KillsKeepTheirReasonOnce) {
    LoosePart t{};
    LoosePart* part = Parts_Spawn(&t, 3);
    Parts_Kill(part, kPartKillSpent);
    Parts_Kill(part, kPartKillTaken);  // already dead
    Parts_Kill(static_cast<LoosePart*>(nullptr), kPartKillTaken);
    EXPECT_FALSE(part->live);
    EXPECT_EQ(part->killReason, kPartKillSpent);
    // Three kill calls leave one entry: the second kill of a dead part and the null kill change
    // neither the counters nor the part's first reason.
    EXPECT_EQ(Parts_KillRecord.kills, 1);
    EXPECT_EQ(Parts_KillRecord.byReason[kPartKillSpent], 1);
    EXPECT_EQ(Parts_KillRecord.last, part);
}

TEST_F(LoosePartsTest, PartsOutsideThePoolHaveNoSlot) {
    LoosePart outside{};
    EXPECT_EQ(Parts_SlotOf(&outside), -1);
    EXPECT_EQ(Parts_SlotOf(nullptr), -1);
    // The last slot is the upper edge of the range that still counts as inside the pool.
    EXPECT_EQ(Parts_SlotOf(&LooseParts_Pool[kLoosePartSlots - 1]), kLoosePartSlots - 1);
}

}  // namespace
