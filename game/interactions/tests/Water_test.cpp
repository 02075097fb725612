// Water and floating: the entry splash and rumble, the depths at which
// normal and light characters start floating, the jump out of the water,
// sinking types (and a frozen one that floats), hazardous liquid and a
// diver that never asks to surface.
#include "game/interactions/Water.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/spawnkit.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kWaterTestLiquid = 1;
constexpr uint8_t kWaterTestHazard = 6;

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        WaterResetForTests();
        GameSfxResetForTests();
        RumbleResetForTests();
        CharContextIds_SetAll();
        saved[0] = LayerTypeTable[kWaterTestLiquid].flags;
        saved[1] = LayerTypeTable[kWaterTestHazard].flags;
        LayerTypeTable[kWaterTestLiquid].flags = kSurfaceFlagWater;
        LayerTypeTable[kWaterTestHazard].flags = kSurfaceFlagWater;
        GameFrameTime = 0.1f;
        Clock_Init(&GameClock_Level, 10.0f);
        c = &kit.objects[0];
        Make(0);
    }
    void TearDown() override {
        LayerTypeTable[kWaterTestLiquid].flags = saved[0];
        LayerTypeTable[kWaterTestHazard].flags = saved[1];
        WaterResetForTests();
        CharContextIdsResetForTests();
    }
    // A character 1.6 tall (base at its feet), its box the same, in liquid
    // whose surface stands `water` above its feet at y 0.
    void Make(int32_t type) {
        *c = GameObject{};
        c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        c->ctx.contextId = -1;
        c->type = &kit.types[type];
        c->typeIndex = int16_t(type);
        c->model = &kit.models[type];
        c->input = &pad;
        c->scale = 1.0f;
        c->topOffset = 1.6f;
        c->boxMax = {0.3f, 1.6f, 0.3f};
        c->collisionHalfHeight = 0.5f;
        c->collisionHeight = 1.6f;
        c->layerKind = kWaterTestLiquid;
        c->groundY = 0.0f;
        c->waterHeight = kGameObjectNoGround;
    }
    bool Floating() const { return Char_InContext(c->ctx.contextId, CharContextId_Float); }
    void Update(uint32_t pressed = 0) {
        pad.pressed = pressed;
        Water_Update(c);
        pad.pressed = 0;
    }
    SpawnKit kit{2};
    GameObject* c = nullptr;
    PadInput pad = {};
    uint32_t saved[2] = {};
};

TEST_F(WaterTest, ADropAtOneUnitASecondRumblesWithoutASplash) {
    for (float speed : {-1.0f, -1.01f}) {
        Make(0);
        GameSfxResetForTests();
        RumbleResetForTests();
        c->prevPos.y = 0.1f;  // the feet crossed the surface at 0.05
        c->waterHeight = 0.05f;
        c->vel.y = speed;
        Update();
        EXPECT_FALSE(Floating()) << speed;
        EXPECT_EQ(Rumble_Record.padCalls >= 1, true) << speed;
        EXPECT_EQ(Sfx_PlayRecord.byId[103], speed < -1.0f ? 1 : 0) << speed;
    }
}

TEST_F(WaterTest, TheDepthAtWhichFloatingStarts) {
    constexpr uint32_t kLight = 0x10000000;  // type word 3
    kit.data[1].flagWords[1] = kLight;
    struct Case {
        int32_t type;
        bool onGround;
        float water;
        bool floats;
    };
    // Normal: more than 0.625 x 1.6 + 0.0125 above the base, falling or
    // standing; light: 0.2 x 1.6 + 0.0125 falling, 0.5 x 1.6 standing.
    const Case cases[] = {
        {0, false, 1.0125f, false}, {0, false, 1.02f, true},  {0, true, 1.0125f, false},
        {0, true, 1.02f, true},     {1, false, 0.33f, false}, {1, false, 0.34f, true},
        {1, true, 0.79f, false},    {1, true, 0.8f, true},
    };
    for (const Case& k : cases) {
        Make(k.type);
        c->onGround = k.onGround;
        c->waterHeight = k.water;
        c->prevPos.y = c->pos.y;
        Update();
        EXPECT_EQ(Floating(), k.floats) << k.type << " " << k.onGround << " " << k.water;
    }
}

TEST_F(WaterTest, AJumpOutNeedsMoreThanHalfASecondAfloat) {
    c->waterHeight = 1.2f;  // deep enough, and below the jump-out line 1.4
    Update();
    ASSERT_TRUE(Floating());
    c->ctx.ctxTimer = 0.4f;
    Update(0x40);  // 0.5 s
    EXPECT_TRUE(Floating());
    Update(0x40);  // 0.6 s
    EXPECT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Jump));
    EXPECT_FLOAT_EQ(c->vel.y, 1.9f);
    EXPECT_TRUE(c->waterBits & kCharWaterJumpedOut);
    // Deeper water does not let it jump out.
    Make(0);
    c->waterHeight = 1.5f;
    Update();
    c->ctx.ctxTimer = 1.0f;
    Update(0x40);
    EXPECT_TRUE(Floating());
}

TEST_F(WaterTest, ASinkingTypeWalksTheBottomUnlessFrozen) {
    kit.data[1].flagWords[1] = 0x40000000;  // type word 3: sinks
    Make(1);
    c->waterHeight = 3.0f;
    Update();
    EXPECT_FALSE(Floating());
    EXPECT_EQ(Sfx_PlayRecord.byId[188], 1);
    EXPECT_TRUE(Char_SinksInWater(c));
    c->ctx.contextId = int16_t(CharContextId_Frozen);
    Update();
    EXPECT_TRUE(Floating());
}

TEST_F(WaterTest, HazardousLiquidEndsTheFloatOfAnUnprotectedCharacter) {
    c->waterHeight = 3.0f;
    Update();
    ASSERT_TRUE(Floating());
    c->layerKind = kWaterTestHazard;
    Update();
    EXPECT_FALSE(Floating());
    // A protected type ("hazard_protection") floats in it.
    kit.data[1].abilities = 0x4000000;
    Make(1);
    c->layerKind = kWaterTestHazard;
    c->waterHeight = 3.0f;
    Update();
    EXPECT_TRUE(Floating());
    Update();
    EXPECT_TRUE(Floating());
}

TEST_F(WaterTest, ADiverThatNeverAsksToSurfaceStaysAtItsRisingDepth) {
    kit.data[1].flagWords[0] = 0x10;  // type word 2: diver
    Make(1);
    c->waterHeight = 3.0f;
    Update();
    ASSERT_TRUE(Floating());  // a diver does not sink
    Update(0x40);
    EXPECT_FLOAT_EQ(c->floatDiveTime, 3.0f);
    EXPECT_EQ(Sfx_PlayRecord.byId[199], 1);
    for (int32_t i = 0; i < 40; ++i)
        Update();
    const float t = c->floatDiveTime;
    EXPECT_GT(t, 0.0f);
    EXPECT_LE(t, 0.5f);
    const float depth = c->floatDiveDepth;
    EXPECT_FLOAT_EQ(depth, 2.0f * t * 1.0f);  // the room is capped at 1
    for (int32_t i = 0; i < 10; ++i)
        Update();
    EXPECT_FLOAT_EQ(c->floatDiveTime, t);
    EXPECT_FLOAT_EQ(c->floatDiveDepth, depth);
    EXPECT_FLOAT_EQ(c->floatTargetHeight, 3.0f - depth);
    // Asking to surface brings it up: the dive ends.
    Update(0x40);
    for (int32_t i = 0; i < 10; ++i)
        Update();
    EXPECT_EQ(c->floatDiveDepth, 0.0f);
}

TEST_F(WaterTest, TheQueries) {
    EXPECT_FLOAT_EQ(Float_DepthFactor(c), 0.625f);
    kit.types[1].kindFlags = 0x2000;  // a "vehicle" definition is light
    Make(1);
    EXPECT_FLOAT_EQ(Float_DepthFactor(c), 0.2f);
    Make(0);
    EXPECT_FALSE(Float_IsIdle(c));
    c->waterHeight = 3.0f;
    Update();
    EXPECT_TRUE(Float_IsIdle(c));
    Float_StartBlocked(c);
    EXPECT_FALSE(Float_IsIdle(c));
    EXPECT_EQ(Sfx_PlayRecord.byId[197], 1);
    EXPECT_EQ(Rumble_Record.lightCalls, 1);
    // The blocked countdown runs out outside any no-go zone: it turns round.
    const uint16_t heading = c->heading;
    for (int32_t i = 0; i < 11; ++i)
        Update();
    EXPECT_TRUE(Float_IsIdle(c));
    EXPECT_EQ(uint16_t(c->heading - heading), 0x8000);
    // The swim speed falls back to two thirds of the run speed.
    kit.data[0].runSpeed = 3.0f;
    EXPECT_FLOAT_EQ(Float_SwimSpeed(c), 2.0f);
}

}  // namespace
