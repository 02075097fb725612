// The vehicle record helpers on the state byte and the timer word, and the
// blocks of the controller and the set-up, each from and back to its own
// pool.
#include "game/vehicles/VehicleBlocks.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/GameHelpers.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleSetup.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// Checks the record helpers on plain local values with no vehicle built: a table of state bytes
// goes through the player-control setter, then three timer words and a null pointer go through the
// running test.
TEST(VehicleBlocks, PlayerControlKeepsThePreviousBitAndTheOthers) {
    struct Case {
        uint8_t before;
        int32_t on;
        uint8_t after, answer;
    };
    // Bit 0x20 holds the current control state and 0x40 the one before; the answer is the byte
    // without both. From 0xFF with on = 0, the set 0x20 moves to 0x40 and 0x20 clears, giving
    // 0xDF, and the answer is 0xFF & 0x9F = 0x9F.
    const Case cases[] = {
        {0x00, 1, 0x20, 0x00}, {0x20, 1, 0x60, 0x00}, {0x20, 0, 0x40, 0x00},
        {0x40, 0, 0x00, 0x00}, {0x9F, 1, 0xBF, 0x9F}, {0xFF, 0, 0xDF, 0x9F},
    };
    for (const Case& c : cases) {
        uint8_t state = c.before;
        EXPECT_EQ(Vehicle_SetPlayerControlled(&state, c.on), c.answer) << int(c.before);
        EXPECT_EQ(state, c.after) << int(c.before);
    }
    EXPECT_EQ(Vehicle_SetPlayerControlled(nullptr, 1), 0);
    // Only a timer above zero runs; a negative one counts as stopped, like zero.
    const int32_t timers[] = {-3, 0, 1};
    EXPECT_FALSE(VehicleRecord_TimerRunning(&timers[0]));
    EXPECT_FALSE(VehicleRecord_TimerRunning(&timers[1]));
    EXPECT_TRUE(VehicleRecord_TimerRunning(&timers[2]));
    EXPECT_FALSE(VehicleRecord_TimerRunning(nullptr));
}

TEST(VehicleBlocks, ControllerAndSetUpBlocksGoBackToTheirOwnPools) {
    std::vector<unsigned char> gameRegion(size_t(64) << 10), frameworkRegion(size_t(64) << 10);
    MemoryManager game{"Game"}, framework{"Framework"};
    uintptr_t at = reinterpret_cast<uintptr_t>(gameRegion.data());
    ASSERT_TRUE(game.CarveRegion(&at, nullptr, uint32_t(gameRegion.size() - 64)));
    game.Init();
    at = reinterpret_cast<uintptr_t>(frameworkRegion.data());
    ASSERT_TRUE(framework.CarveRegion(&at, nullptr, uint32_t(frameworkRegion.size() - 64)));
    framework.Init();
    // Must come before Game_Pool is set below, as it needs the pool pointer still null.
    EXPECT_EQ(poVehicle_Alloc(), nullptr);  // no game pool
    Game_Pool = &game;
    g_frameworkPool = &framework;

    void* block = poVehicle_Alloc();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    auto* v = new (block) poVehicle;
    EXPECT_EQ(v->GetKind(), 6);
    // Placement new pairs with an explicit destructor call; the block is handed back as raw memory
    // afterwards.
    v->~poVehicle();
    poVehicle_Free(block);
    EXPECT_EQ(poVehicle_Alloc(), block);  // given back: the same block again
    poVehicle_Free(block);

    void* setupBlock = framework.AllocMem(int32_t(sizeof(VehicleSetup)), 16);
    ASSERT_NE(setupBlock, nullptr);
    VehicleSetup_Free(new (setupBlock) VehicleSetup);
    // Getting the same address from the framework pool shows that VehicleSetup_Free returned the
    // block there and not to the game pool.
    EXPECT_EQ(framework.AllocMem(int32_t(sizeof(VehicleSetup)), 16), setupBlock);
    framework.FreeMem(setupBlock, int32_t(sizeof(VehicleSetup)));
    VehicleSetup_Free(nullptr);
    poVehicle_Free(nullptr);
    // Both pools are locals of this test, so the globals must let go of them before it returns.
    Game_Pool = nullptr;
    g_frameworkPool = nullptr;
}

}  // namespace
