/*
 * Checks the effect-node allocator against a tiny arena pool and the crane's mesh part switches
 * against the layer masks of two characters. The allocator works through the global
 * g_frameworkPool, which the first test sets and clears again.
 */
#include "game/bosses/BossMonitors.h"
#include "game/bosses/EffectNodes.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

TEST(EffectNodes, BlocksAreAlignedAndGoBackToTheFrameworkPool) {
    EXPECT_EQ(EffectNode_Alloc(), nullptr);  // no pool yet
    TestArenaPool arena("effect nodes", 256);
    g_frameworkPool = &arena.pool;
    EffectNode* nodes[16] = {};
    int got = 0;
    for (EffectNode*& n : nodes) {
        n = EffectNode_Alloc();
        if (!n)
            break;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % 16, 0u);
        EXPECT_EQ(n->next, nullptr);
        ++got;
    }
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 16) << "a full pool answers null";
    // The loop above stopped at the first null, so this also passes null entries to
    // EffectNode_Free.
    for (EffectNode* n : nodes)
        EffectNode_Free(n);
    EXPECT_TRUE(arena.AllReturned());
    // The arena is a local, so the global must let go of it before the test returns.
    g_frameworkPool = nullptr;
}

TEST(BossCraneParts, PartsSwitchInTheNamedCharacterOrTheBossCharacter) {
    auto boss = std::make_unique<GameObject>();
    auto arm = std::make_unique<GameObject>();
    BossCrane crane;
    crane.bossCharacter = boss.get();
    boss->pendingLayers = 0x1;
    boss->hiddenLayers = 0x8 | 0x4;
    // Part 3 is bit 0x8: pending goes from 0x1 to 0x9 and hidden from 0xC to 0x4.
    crane.SetMeshPartVisible(3, true, nullptr);
    EXPECT_EQ(boss->pendingLayers, 0x9u);
    EXPECT_EQ(boss->hiddenLayers, 0x4u);
    EXPECT_EQ(arm->pendingLayers | arm->hiddenLayers, 0u);
    crane.SetMeshPartVisible(0, false, arm.get());
    crane.SetMeshPartVisible(31, true, arm.get());
    EXPECT_EQ(arm->pendingLayers, 0x80000000u);
    EXPECT_EQ(arm->hiddenLayers, 0x1u);
    // Parts outside 0 to 31 change nothing.
    crane.SetMeshPartVisible(32, false, nullptr);
    crane.SetMeshPartVisible(-1, false, nullptr);
    EXPECT_EQ(boss->pendingLayers, 0x9u);
    EXPECT_EQ(boss->hiddenLayers, 0x4u);
    crane.bossCharacter = nullptr;
    crane.SetMeshPartVisible(3, true, nullptr);  // no character: nothing
}

}  // namespace
