/*
 * Checks how the default security door type is found among the loaded flag words, and that doors
 * and their manager are allocated from the framework pool. Both work through globals, the type
 * table in one test and g_frameworkPool in the other, so the fixture clears them afterwards.
 */
#include "game/gizmokinds/Hatchway.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/gizmokinds/SecurityDoorTypes.h"

namespace {

struct DoorTypesTest : ::testing::Test {
    void* region = nullptr;
    void SetUp() override {
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
    }
    void TearDown() override {
        SecurityDoorTypesResetForTests();
        HatchwayResetForTests();
        // The pool is a local of the test and is gone by now, so the global must not keep pointing
        // at it. The region is null in a test that took none, which free accepts.
        g_frameworkPool = nullptr;
        std::free(region);
    }
};

}  // namespace

TEST_F(DoorTypesTest, TheDefaultIsTheFirstRedslabTypeElseNone) {
    const struct {
        // One flag word for each type. The first with the Redslab bit wins whatever other bits it
        // has, so the first case answers 1, not 2, and the second answers 0.
        std::vector<uint32_t> flags;
        int32_t expected;
    } cases[] = {
        {{0, kSecurityDoorRedslab, kSecurityDoorRedslab | kSecurityDoorKnockFirst}, 1},
        {{kSecurityDoorRedslab | kSecurityDoorNoGuard, kSecurityDoorRedslab}, 0},
        {{kSecurityDoorAlwaysDrawCharacter, kSecurityDoorNoGuard, kSecurityDoorTurn180}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        SecurityDoorTypes_Flags = c.flags.data();
        SecurityDoorTypes_FlagCount = int32_t(c.flags.size());
        SecurityDoorTypes_Count = 8;  // more names than flag words: only the flags are read
        // A stale answer, so -1 has to be written and cannot just be left over.
        SecurityDoor_DefaultType = 7;
        SecurityDoor_FindDefaultType();
        EXPECT_EQ(SecurityDoor_DefaultType, c.expected);
    }
    // No table loaded (the file could not be read): none.
    SecurityDoorTypes_Flags = nullptr;
    // The count still says 3, so the search has to check the pointer before it reads.
    SecurityDoorTypes_FlagCount = 3;
    SecurityDoor_DefaultType = 2;
    SecurityDoor_FindDefaultType();
    EXPECT_EQ(SecurityDoor_DefaultType, -1);
}

TEST_F(DoorTypesTest, DoorsAndTheirManagerComeFromTheFrameworkPool) {
    constexpr uint32_t kBytes = 64 * 1024;
    region = std::malloc(kBytes + 16);
    MemoryManager pool{"Game"};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
    ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kBytes));
    pool.Init();
    // Set once the pool has its region and is initialised, as the allocations below draw on it.
    g_frameworkPool = &pool;
    const auto inPool = [&](const void* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        return a >= reinterpret_cast<uintptr_t>(region) &&
               a < reinterpret_cast<uintptr_t>(region) + kBytes + 16;
    };
    SecurityDoors_KindIndex = 21;
    // Not 0, so the check of doorType below shows that a new door does not take the default.
    SecurityDoor_DefaultType = 4;
    GizmoManager* manager = SecurityDoor_CreateManager(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(inPool(manager));
    EXPECT_EQ(manager->GetKindIndex(), 21);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    GizmoBase* made = manager->CreateGizmo(nullptr, &at, 0x2000);
    auto* door = dynamic_cast<GizmoSecurityDoor*>(made);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(inPool(door));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(door) % alignof(GizmoSecurityDoor), 0u);
    EXPECT_EQ(door->doorType, 0);  // type 0 until its file record names one
    EXPECT_TRUE((door->flags & kGizmoVisible) && (door->flags & kGizmoActive));
    EXPECT_FLOAT_EQ(door->position.y, 2.0f);
    EXPECT_EQ(door->angleY, 0x2000);
    // Given back with its own size, the same block serves the next door.
    delete made;
    // No position is given this time, which the manager accepts.
    GizmoBase* again = manager->CreateGizmo(nullptr, nullptr, 0);
    EXPECT_EQ(again, made);
    delete again;
    // Deleted while the pool still exists, since the pool ends with this test.
    delete manager;
}
