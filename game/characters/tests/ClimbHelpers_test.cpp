// The level's climb helpers: the arena system, registering objects, the
// build from the level's climb connections and their resolution.
#include "game/characters/ClimbHelpers.h"

#include "game/ai/ClimbHelperSeams.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The tests share one world and one arena: creating a system moves the cursor through the arena,
// and registering, building and finding then work on that system through the world or its pointer.
// The connection and gizmo tables are globals that the tests fill by hand.
class ClimbHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fill other than zero, so items that read 0 after creation must have been cleared by
        // it.
        arena.assign(4096, 0xAB);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        ClimbHelperSeamsResetForTests();
        WorldInfo_Current = nullptr;
    }
    ClimbHelperSys* Make(int32_t capacity) {
        // The result is stored even when it is null, so after a refused capacity the world has no
        // system.
        world.climbHelpers = CreateClimbHelperSys(&world, &cursor, &end, capacity);
        return static_cast<ClimbHelperSys*>(world.climbHelpers);
    }

    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
    WorldInfo world{};
};

TEST_F(ClimbHelpersTest, TheSystemIsCarvedFromTheArenaOrNotAtAll) {
    struct Case {
        int32_t capacity;
        size_t room;
        bool made;
    } cases[] = {{0, 4096, false}, {-3, 4096, false}, {4, 4096, true}, {100, 256, false}};
    for (const Case& c : cases) {
        // Each case carves from the start again, so the room left does not depend on the case
        // before.
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + c.room;
        const uintptr_t start = cursor;
        ClimbHelperSys* sys = Make(c.capacity);
        EXPECT_EQ(sys != nullptr, c.made) << c.capacity;
        if (!c.made) {
            EXPECT_EQ(cursor, start) << c.capacity;  // nothing carved
            continue;
        }
        EXPECT_EQ(sys->capacity, c.capacity);
        EXPECT_EQ(sys->used, 0);
        for (int32_t i = 0; i < c.capacity; ++i)
            EXPECT_EQ(sys->items[i].flags, 0u);  // zeroed
        // The next carve starts at the cursor, so the items must end at or before it; a gap is
        // allowed.
        EXPECT_LE(reinterpret_cast<uintptr_t>(sys->items + c.capacity), cursor);
    }
}

TEST_F(ClimbHelpersTest, RegisteringReusesTheObjectsItemAndStopsWhenFull) {
    ClimbHelperSys* sys = Make(2);
    const ClimbHelperObject a = {{1.0f, 2.0f}}, b = {{3.0f, 4.0f}}, c = {{5.0f, 6.0f}};
    // In 16-bit angles 0x4000 is a quarter turn; with the added half turn it makes 0xC000, three
    // quarters, where the sine is -1 and the cosine 0.
    const ClimbHelperOwner owner = {77, 0x4000};
    ClimbHelperItem* first = ClimbHelper_Register(&world, &a, &owner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags, kClimbHelperInUse);
    EXPECT_EQ(first->ownerWord, 77u);
    EXPECT_EQ(first->words[1], 2.0f);
    // (0, 0, 1) turned by 0x4000 + 0x8000.
    EXPECT_NEAR(first->direction.x, -1.0f, 1e-4f);
    EXPECT_NEAR(first->direction.z, 0.0f, 1e-4f);
    // Without this extra bit, the check that registering again resets the flags would pass even if
    // nothing was written.
    first->flags |= kClimbHelperFailed;
    EXPECT_EQ(ClimbHelper_Register(&world, &a, &owner), first);  // again: the same item
    EXPECT_EQ(first->flags, kClimbHelperInUse);
    EXPECT_NE(ClimbHelper_Register(&world, &b, &owner), nullptr);
    EXPECT_EQ(ClimbHelper_Register(&world, &c, &owner), nullptr);  // full
    EXPECT_EQ(sys->used, 2);
    world.climbHelpers = nullptr;
    EXPECT_EQ(ClimbHelper_Register(&world, &a, &owner), nullptr);
}

TEST_F(ClimbHelpersTest, TheBuildTakesMatchingConnectionsAndResolvesThemByTheNearestHelper) {
    ClimbHelperSys* sys = Make(8);
    // The point searched from has the first end's x and z and the mean of the two heights: (0 + 4)
    // / 2 = 2, giving (1, 2, 1) although the second end is at z 2.
    ClimbConnections_Table[0] = {{{1.0f, 0.0f, 1.0f}, {1.0f, 4.0f, 2.0f}}, {0x40, 0}};
    ClimbConnections_Table[1] = {{{5.0f, 0.0f, 5.0f}, {5.0f, 2.0f, 5.0f}}, {0x41, 7}};
    ClimbConnections_Table[2] = {{{9.0f, 0.0f, 9.0f}, {9.0f, 2.0f, 9.0f}}, {0x1, 0}};  // no match
    ClimbConnections_Count = 3;
    // Mid points: (1, 2, 1) and (5, 1, 5); the first has a helper 0.1 away.
    ClimbHelperGizmos_Table[0] = {{1.0f, 2.1f, 1.0f}, 0x4000};
    ClimbHelperGizmos_Table[1] = {{5.0f, 1.2f, 5.0f}, 0};  // 0.2 away: out of reach
    ClimbHelperGizmos_Count = 2;
    ClimbHelper_Register(&world, nullptr, nullptr);
    const ClimbHelperObject old = {{0, 0}};
    const ClimbHelperOwner owner = {1, 0};
    // This item would make the count 3 if the build added to the list instead of starting it over.
    ClimbHelper_Register(&world, &old, &owner);
    ClimbHelpers_Build(&world);
    ASSERT_EQ(sys->used, 2);  // the registered item went
    ClimbHelperItem* found = ClimbHelper_Find(sys, &ClimbConnections_Table[0]);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->flags, kClimbHelperInUse);
    EXPECT_EQ(found->words[0], 1.0f);
    EXPECT_EQ(found->words[1], 1.0f);
    // The gizmo's 0x4000 is used as it is, without the half turn that registering adds, so x is +1
    // here.
    EXPECT_NEAR(found->direction.x, 1.0f, 1e-4f);
    EXPECT_EQ(ClimbHelper_Find(sys, &ClimbConnections_Table[1]), nullptr);
    // An unresolved connection keeps its item, marked as failed, and the find answers null for it.
    EXPECT_EQ(sys->items[1].flags, kClimbHelperFailed);
    EXPECT_EQ(ClimbHelper_Find(sys, &ClimbConnections_Table[2]), nullptr);
    EXPECT_EQ(ClimbHelper_Find(nullptr, &ClimbConnections_Table[0]), nullptr);
}

TEST_F(ClimbHelpersTest, AnItemNotYetResolvedIsResolvedOnFirstUse) {
    ClimbHelperSys* sys = Make(2);
    ClimbConnections_Table[0] = {{{1.0f, 0.0f, 1.0f}, {1.0f, 4.0f, 2.0f}}, {0x40, 0}};
    ClimbConnections_Count = 1;
    // An item as the build would list it, but with flags still 0, which means not yet resolved.
    sys->items[0].object = &ClimbConnections_Table[0];
    sys->used = 1;
    EXPECT_EQ(ClimbHelper_Find(sys, &ClimbConnections_Table[0]), nullptr);  // no helper yet
    EXPECT_EQ(sys->items[0].flags, kClimbHelperFailed);
    // Back to not yet resolved, so the next find searches again, now with a helper 0.1 away.
    sys->items[0].flags = 0;
    ClimbHelperGizmos_Table[0] = {{1.0f, 2.0f, 1.1f}, 0};
    ClimbHelperGizmos_Count = 1;
    EXPECT_EQ(ClimbHelper_Find(sys, &ClimbConnections_Table[0]), &sys->items[0]);
    EXPECT_FLOAT_EQ(sys->items[0].words[1], 1.1f);
}

}  // namespace
