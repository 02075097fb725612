// The movement step over 64 resting and 64 walking computer characters:
// only the walking ones take a physics step, and no step takes heap memory
// (operator new is counted for this program, which has no other tests; the
// engine heap by its total).
#include "game/characters/CharMotion.h"

#include "game/characters/tests/charmotion_fixture.h"
#include "tools/testsupport/qo_counting_new.h"

#include "davade/qocore/qomem.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"

#include <gtest/gtest.h>

namespace {

TEST(CharMotionHeap, RestingCharactersSkipThePhysicsMoveAndNoStepAllocates) {
    CharMotionResetForTests();
    CharContextsResetForTests();
    CharContextIds_SetAll();
    GameFrameTime = 1.0f / 30.0f;
    GameTime = 10.0f;
    constexpr int32_t kHalf = 64;
    CharMotionScene scene(4 * kHalf + 16);
    for (int32_t i = 0; i < 2 * kHalf; ++i) {
        GameObject* c = scene.Add(float(i % 16) * 2.0f - 16.0f, float(i / 16) * 2.0f - 8.0f);
        c->onGround = 1;
        c->groundY = 0.0f;
        if (i >= kHalf)
            c->vel = {1.0f, -0.1f, 0.0f};  // walking
    }
    // A first frame sets the bodies' touch records up.
    for (int32_t i = 0; i < scene.count; ++i)
        Char_UpdateMovement(&scene.chars[i]);
    for (int32_t i = kHalf; i < scene.count; ++i)
        scene.chars[i].vel = {1.0f, -0.1f, 0.0f};

    const int32_t stepsBefore = CharMotion_State.physicsSteps;
    const uint64_t newsBefore = QoCountingNewCount();
    const int32_t heapBefore = QoMemGetHeapTotal();
    for (int32_t frame = 0; frame < 3; ++frame)
        for (int32_t i = 0; i < scene.count; ++i) {
            if (i >= kHalf)
                scene.chars[i].vel = {1.0f, -0.1f, 0.0f};
            Char_UpdateMovement(&scene.chars[i]);
        }
    EXPECT_EQ(QoCountingNewCount(), newsBefore);
    EXPECT_EQ(QoMemGetHeapTotal(), heapBefore);
    EXPECT_EQ(CharMotion_State.physicsSteps - stepsBefore, 3 * kHalf);
    for (int32_t i = 0; i < kHalf; ++i)
        EXPECT_TRUE(scene.chars[i].charFlags & kCharFlagResting) << i;
    for (int32_t i = kHalf; i < scene.count; ++i)
        EXPECT_FALSE(scene.chars[i].charFlags & kCharFlagResting) << i;
    EXPECT_GT(scene.chars[kHalf].pos.x, -16.0f + 0.09f);
    CharContextIdsResetForTests();
}

}  // namespace
