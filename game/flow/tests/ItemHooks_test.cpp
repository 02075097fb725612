// The game's carryable-item hooks: loop sounds and lights, particles and the
// marker, the carry, take-over and release checks, landings, and the fire
// flicker that colours the item lights.
#include "game/flow/ItemHooks.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/WorldLightSeams.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Framework/LevelController.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/BlastRing.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/BlastKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kTestTypeA = 10, kTestTypeB = 11, kTestTypeC = 12, kTestTypeHeld = 13;

class ItemHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrameTime = GameFrameTime;
        Reset();
        ParticlesStartForTests(30);  // the item types are types of the table
        GameFrameTime = 1.0f;        // rates become whole counts: no random part
        ItemHookSettings& s = ItemHook_Settings;
        s.takerTypes[0] = 20;
        s.takerTypes[1] = 21;
        s.lightType = 22;
        s.holdState = 40;
        s.holdTimeLimit = 2.0f;
        s.bigBlastExtra = 1;
        s.particleA = kTestTypeA;
        s.particleB = kTestTypeB;
        s.particleC = kTestTypeC;
        s.heldParticle = kTestTypeHeld;
        s.emitterKind = 77;
        s.itemParticleRate = 4.0f;
        QoMtxSetIdentity(&matrix);
        matrix.m[3][0] = 1.0f;
        matrix.m[3][1] = 2.0f;
        matrix.m[3][2] = 3.0f;
        kind = ItemKind{};
        kind.loopSound = -1;
        kind.landingSound = -1;
        kind.particleType = -1;
        item = ItemInstance{};
        item.kind = &kind;
        item.shown = 1;
        record = CarryRecord{};
        record.item = &item;
        record.emitter = -1;
        carrier = GameObject{};
        carrier.typeIndex = 5;
        carrier.playerIndex = -1;
        carrier.pos = {7.0f, 8.0f, 9.0f};
    }
    void TearDown() override {
        Reset();
        GameFrameTime = savedFrameTime;
    }
    static void Reset() {
        ItemHooksResetForTests();
        ItemHookSlotsResetForTests();
        CarryTestSeamsResetForTests();
        GameSfxResetForTests();
        WorldLightSeamsResetForTests();
        BlastRingResetForTests();
        EmitterCallsResetForTests();
        ParticleSystemResetForTests();
        CharInteractionsResetForTests();
        GameCam_Main = GameCamera{};
        BuilderCameraSeamsResetForTests();
        ExtrasSeamsResetForTests();
        QoSeamsResetForTests();
        QoRandResetForTests();
        GlobalClockResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
    }
    static int32_t Emits() { return QoSeamCalls("Particles_EmitRotated"); }

    float savedFrameTime = 0.0f;
    QoMtx matrix;
    ItemKind kind;
    ItemInstance item;
    CarryRecord record;
    GameObject carrier;
};

// ---- Fire flicker --------------------------------------------------------------------

TEST_F(ItemHooksTest, FireFlickerColoursInBothByteOrders) {
    struct Case {
        int32_t channel;
        float v;
        uint32_t argb, abgr;
    };
    const Case cases[] = {
        {0, 0.0f, 0xFFF07300u, 0xFF0073F0u},   // red wraps below zero: 0xF0
        {1, 1.0f, 0xFFFFFF46u, 0xFF46FFFFu},   // 15 - 16 = -1: 0xFF
        {2, 0.5f, 0xFFF7B923u, 0xFF23B9F7u},   // trunc(7.5) - 16, 115 + 70, 35
        {3, 2.0f, 0xFF0E8B8Cu, 0xFF8C8B0Eu},   // out of range: each channel wraps
        {3, -1.0f, 0xFFE1E7BAu, 0xFFBAE7E1u},  // negative values wrap too
        {3, NAN, 0xFFF07300u, 0xFF0073F0u},    // no value: as 0
    };
    for (const Case& c : cases) {
        FireFlicker_Channels[c.channel].current = c.v;
        EXPECT_EQ(FireFlicker_Colour(c.channel), c.argb) << c.channel << " " << c.v;
        EXPECT_EQ(FireFlicker_ColourAbgr(c.channel), c.abgr) << c.channel << " " << c.v;
        // The channel is taken modulo 4, negative channels too.
        EXPECT_EQ(FireFlicker_Colour(c.channel + 4), c.argb);
        EXPECT_EQ(FireFlicker_Colour(c.channel - 8), c.argb);
    }
    FireFlicker_Channels[0].current = 0.5f;
    EXPECT_EQ(FireFlicker_Colour(INT32_MIN), FireFlicker_Colour(0));
    EXPECT_EQ(FireFlicker_Colour(-1), FireFlicker_Colour(3));
}

TEST_F(ItemHooksTest, FireFlickerReachesItsTargetsAndDrawsNewOnes) {
    // At rest every channel sits on its target (0): each draws a new one.
    FireFlicker_Update(0.1f);
    for (const FireFlickerChannel& c : FireFlicker_Channels) {
        EXPECT_GT(c.target, 0.0f);
        EXPECT_LT(c.target, 1.0f);
        EXPECT_FLOAT_EQ(c.current, std::fmin(0.1f, c.target));
    }
    // A channel moves by the step without passing its target, then keeps
    // the target for the frame it arrives on.
    FireFlicker_Channels[0] = {0.3f, 0.25f};
    FireFlicker_Channels[1] = {0.2f, 0.9f};
    FireFlicker_Update(0.1f);
    EXPECT_EQ(FireFlicker_Channels[0].target, 0.3f);
    EXPECT_EQ(FireFlicker_Channels[0].current, 0.3f);
    EXPECT_FLOAT_EQ(FireFlicker_Channels[1].current, 0.8f);
    // The next frame draws a new target for it and moves toward that.
    FireFlicker_Update(0.1f);
    const FireFlickerChannel c = FireFlicker_Channels[0];
    EXPECT_NE(c.target, 0.3f);
    EXPECT_FLOAT_EQ(std::fabs(c.current - 0.3f), std::fmin(0.1f, std::fabs(c.target - 0.3f)));
    // A negative or missing step moves nothing.
    const FireFlickerChannel before = FireFlicker_Channels[1];
    FireFlicker_Update(-1.0f);
    FireFlicker_Update(NAN);
    EXPECT_EQ(FireFlicker_Channels[1].current, before.current);
}

// ---- Sound and light ------------------------------------------------------------------

TEST_F(ItemHooksTest, LoopSoundNeedsTimeOrNoAllowanceAndAHolderForLandingKinds) {
    kind.loopSound = 300;
    SoundHandle handle;
    kind.loopSoundHandle = &handle;
    struct Case {
        bool withMatrix;
        int16_t sound;
        float seconds, allowance;
        uint32_t flags;
        bool withRecord, withItem;
        bool plays;
    };
    const Case cases[] = {
        {true, 300, 1.0f, 5.0f, 0, false, true, true},
        {false, 300, 1.0f, 5.0f, 0, false, true, false},     // no matrix
        {true, -1, 1.0f, 5.0f, 0, false, true, false},       // no loop sound
        {true, 300, 0.0f, 5.0f, 0, false, true, false},      // no time left
        {true, 300, 0.0f, 0.0f, 0, false, true, true},       // no time, no allowance
        {true, 300, 1.0f, 5.0f, 0x40, false, false, false},  // landing kind alone
        {true, 300, 1.0f, 5.0f, 0x40, false, true, true},    // ... with an instance
        {true, 300, 1.0f, 5.0f, 0x40, true, false, true},    // ... with a carry record
    };
    for (const Case& c : cases) {
        GameSfxResetForTests();
        kind.loopSound = c.sound;
        kind.allowance = c.allowance;
        kind.flags = c.flags;
        ItemHook_SoundAndLight(nullptr, c.withRecord ? &record : nullptr,
                               c.withItem ? &item : nullptr, &kind,
                               c.withMatrix ? &matrix : nullptr, c.seconds, 0);
        EXPECT_EQ(Sfx_EngineRecord.calls, c.plays ? 1 : 0) << int(&c - cases);
        if (c.plays) {
            EXPECT_EQ(Sfx_EngineRecord.sound, 300);
            EXPECT_EQ(Sfx_EngineRecord.handle, &handle);
            EXPECT_EQ(Sfx_EngineRecord.position.y, 2.0f);
        }
    }
    // Nothing at all without a kind.
    GameSfxResetForTests();
    ItemHook_SoundAndLight(nullptr, nullptr, nullptr, nullptr, &matrix, 1.0f, 0);
    EXPECT_EQ(Sfx_EngineRecord.calls, 0);
}

TEST_F(ItemHooksTest, CountedKindsAreCountedAndGetNoLight) {
    kind.flags = kItemKindCounted | kItemKindTimedLight;
    ItemHook_SoundAndLight(nullptr, nullptr, &item, nullptr, &matrix, 5.0f, 0);
    ItemHook_SoundAndLight(nullptr, &record, nullptr, nullptr, &matrix, 5.0f, 0);
    EXPECT_EQ(CarryItems_CountedThisFrame, 2);
    EXPECT_EQ(WorldLights_Record.calls, 0);
}

TEST_F(ItemHooksTest, TimedLightsArePlacedAtTheItemOrItsCarrier) {
    kind.flags = kItemKindTimedLight;
    FireFlicker_Channels[0].current = 0.5f;
    struct Case {
        bool carried;
        uint8_t shown, recordFlags;
        int32_t lightsOn;
        bool placed;
        QoVec at;
    };
    const Case cases[] = {
        {false, 1, 0, 1, true, {1.0f, 2.0f, 3.0f}},  // at the item's matrix
        {false, 0, 0, 1, false, {}},                 // a hidden item gets none
        {true, 0, 0, 1, true, {7.0f, 8.0f, 9.0f}},   // carried: at the carrier (no model)
        {true, 1, 0x20, 1, false, {}},               // held back this frame
        {true, 1, 0x08, 1, false, {}},               // no lights for this record
        {true, 1, 0, 0, false, {}},                  // the world's lights are off
    };
    for (const Case& c : cases) {
        WorldLightSeamsResetForTests();
        WorldLights_On = c.lightsOn;
        item.shown = c.shown;
        record.carrier = c.carried ? &carrier : nullptr;
        record.flags = c.recordFlags;
        ItemHook_SoundAndLight(nullptr, &record, nullptr, nullptr, &matrix, 5.0f, 0);
        const int32_t i = int32_t(&c - cases);
        ASSERT_EQ(WorldLights_Record.calls, c.placed ? 1 : 0) << i;
        if (c.placed) {
            EXPECT_EQ(WorldLights_Record.position.x, c.at.x) << i;
            EXPECT_EQ(WorldLights_Record.position.z, c.at.z) << i;
            EXPECT_EQ(WorldLights_Record.colour, FireFlicker_Colour(0));
            EXPECT_GE(WorldLights_Record.strength, 0.95f);
            EXPECT_LE(WorldLights_Record.strength, 1.0f);
        } else {
            // A record that got no light is free to get one next frame.
            EXPECT_EQ(record.flags & 0x20, 0) << i;
            EXPECT_EQ(record.flags & 0x08, c.recordFlags & 0x08) << i;
        }
    }
}

TEST_F(ItemHooksTest, TimedLightsPulseInTheirLastTwoSecondsAndTheLimitCapsTheTime) {
    kind.flags = kItemKindTimedLight;
    struct Case {
        float seconds, limit, strength;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.5f},    // two whole pulses: sine 0
        {0.125f, 0.0f, 1.0f},  // a quarter pulse: the top
        {0.375f, 0.0f, 0.0f},  // three quarters: the bottom
        {1e9f, 1.0f, 0.5f},    // the positive limit caps the time left
    };
    for (const Case& c : cases) {
        item.limit = c.limit;
        ItemHook_SoundAndLight(nullptr, nullptr, &item, nullptr, &matrix, c.seconds, 0);
        EXPECT_NEAR(WorldLights_Record.strength, c.strength, 1e-5f) << c.seconds;
    }
}

TEST_F(ItemHooksTest, ARunningOutTimedLightIsResetOnlyPastItsFigures) {
    kind.flags = kItemKindTimedLight;
    int32_t link = 0;
    struct Case {
        uint8_t runFlags;
        bool linked;
        float level, timer;
        bool reset;
    };
    const Case cases[] = {
        {kItemRunningOut | kItemRunning, true, 1.5f, 9.0f, true},
        {kItemRunningOut, true, 1.0f, 9.0f, false},   // level not above 1.0
        {kItemRunningOut, true, 1.5f, 8.0f, false},   // timer not above 8.0
        {kItemRunningOut, false, 1.5f, 9.0f, false},  // no carry link
        {kItemRunning, true, 1.5f, 9.0f, false},      // not running out
    };
    for (const Case& c : cases) {
        item.runFlags = c.runFlags;
        item.link = c.linked ? &link : nullptr;
        item.level = c.level;
        item.timer = c.timer;
        ItemHook_SoundAndLight(nullptr, nullptr, &item, nullptr, &matrix, 5.0f, 0);
        const int32_t i = int32_t(&c - cases);
        if (c.reset) {
            EXPECT_EQ(item.timer, 1.0f) << i;
            EXPECT_EQ(item.level, 1.0f) << i;
            EXPECT_EQ(item.runFlags, 0) << i;
            EXPECT_EQ(item.link, nullptr) << i;
        } else {
            EXPECT_EQ(item.timer, c.timer) << i;
            EXPECT_EQ(item.runFlags, c.runFlags) << i;
        }
    }
}

TEST_F(ItemHooksTest, GlowingItemsGetAHalfLightAndHandTheirPositionOnWhenLoose) {
    kind.flags = kItemKindGlow;
    FireFlicker_Channels[1].current = 1.0f;
    ItemHook_SoundAndLight(nullptr, nullptr, &item, nullptr, &matrix, 5.0f, 0);
    EXPECT_EQ(WorldLights_Record.calls, 1);
    EXPECT_EQ(WorldLights_Record.strength, 0.5f);
    EXPECT_EQ(WorldLights_Record.colour, FireFlicker_Colour(1));
    EXPECT_EQ(CarryItems_Record.glows, 1);
    EXPECT_EQ(CarryItems_Record.glowValue, 1.0f);
    EXPECT_EQ(CarryItems_Record.glowPosition.z, 3.0f);
    // Carried: the light follows the carrier and nothing is handed on.
    record.carrier = &carrier;
    ItemHook_SoundAndLight(nullptr, &record, nullptr, nullptr, &matrix, 5.0f, 0);
    EXPECT_EQ(WorldLights_Record.calls, 2);
    EXPECT_EQ(WorldLights_Record.position.x, 7.0f);
    EXPECT_EQ(CarryItems_Record.glows, 1);
}

TEST_F(ItemHooksTest, AFlameDiesDownWhenAnActiveCharacterStandsBy) {
    kind.flags2 = kItemKind2Flame;
    kind.size = 32;  // two units
    item.position = {0.0f, 0.0f, 0.0f};
    GameObject c{};
    GameObjects = &c;
    NumGameObjects = 1;
    struct Case {
        uint8_t active;
        QoVec at;
        float level, limit;
        bool dies;
    };
    const Case cases[] = {
        {1, {1.2f, 1.5f, 1.2f}, 0.0f, 1.0f, true},
        {0, {1.2f, 1.5f, 1.2f}, 0.0f, 1.0f, false},  // not active
        {1, {1.5f, 0.0f, 1.5f}, 0.0f, 1.0f, false},  // beyond two units on the ground
        {1, {0.0f, 2.0f, 0.0f}, 0.0f, 1.0f, false},  // two units above
        {1, {0.0f, -1.9f, 0.0f}, 0.0f, 1.0f, true},  // just under two units below
        {1, {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false},  // level not more than 0.5 below
    };
    for (const Case& k : cases) {
        c.active = k.active;
        c.pos = k.at;
        item.level = k.level;
        item.limit = k.limit;
        item.flame = 1.0f;
        ItemHook_SoundAndLight(nullptr, nullptr, &item, nullptr, &matrix, 5.0f, 0);
        EXPECT_EQ(item.flame, k.dies ? 0.001f : 1.0f) << int(&k - cases);
    }
}

TEST_F(ItemHooksTest, AnOwnerTakesItsItemBackWithinReach) {
    kind.flags = kItemKindOwnerTakes;
    carrier.typeIndex = 21;
    carrier.radius = 0.5f;
    item.owner = &carrier;
    item.radius = 0.4f;
    item.position = {7.0f, 0.0f, 9.9f};  // 0.9 away on the ground; reach 1.0
    struct Case {
        int32_t carryMode, typeId;
        float z;
        int32_t releaseAnswer;
        bool takes;
        float timer;
    };
    const Case cases[] = {
        {1, 21, 9.9f, 1, true, 7.0f},
        {1, 21, 9.9f, 0, true, 0.0f},    // the release refuses: no timer
        {1, 21, 10.2f, 1, false, 0.0f},  // out of reach
        {0, 21, 9.9f, 1, false, 0.0f},   // not in carry mode 1
        {1, 5, 9.9f, 1, false, 0.0f},    // not a named type
    };
    for (const Case& c : cases) {
        CarryTestSeamsResetForTests();
        CarryItems_Record.releaseAnswer = c.releaseAnswer;
        item.carryMode = c.carryMode;
        carrier.typeIndex = c.typeId;
        item.position.z = c.z;
        record.timer = 0.0f;
        ItemHook_SoundAndLight(nullptr, &record, nullptr, nullptr, &matrix, 5.0f, 0);
        const int32_t i = int32_t(&c - cases);
        EXPECT_EQ(CarryTest_Record.attaches, c.takes ? 1 : 0) << i;
        EXPECT_EQ(record.timer, c.timer) << i;
        if (c.takes) {
            EXPECT_EQ(CarryTest_Record.character, &carrier);
            EXPECT_EQ(CarryTest_Record.attached, &item);
        }
    }
}

TEST_F(ItemHooksTest, TheLightCarryingTypeCarriesAHalfLight) {
    ItemHook_CharacterLight(&carrier);
    ItemHook_CharacterLight(nullptr);
    EXPECT_EQ(WorldLights_Record.calls, 0);
    carrier.typeIndex = 22;
    ItemHook_CharacterLight(&carrier);
    EXPECT_EQ(WorldLights_Record.calls, 1);
    EXPECT_EQ(WorldLights_Record.strength, 0.5f);
    EXPECT_EQ(WorldLights_Record.position.y, 8.0f);
    EXPECT_EQ(WorldLights_Record.colour, FireFlicker_Colour(2));
}

// ---- Particles --------------------------------------------------------------------------

TEST_F(ItemHooksTest, TimedSparksEmitByTheTimeLeft) {
    kind.id = 108;
    struct Case {
        float seconds;
        int32_t emits, lastType;
    };
    const Case cases[] = {
        {3.0f, 2, kTestTypeB},                 // A at 60 and B at 15
        {2.0f, 1, kTestTypeC},                 // exactly 2.0 s: C alone
        {0.5f, 1, kTestTypeC}, {1e9f, 0, -1},  // no time limit: nothing
        {0.0f, 0, -1},                         // no time left
    };
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        EmitterCallsResetForTests();
        ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, c.seconds, 0);
        EXPECT_EQ(Emits(), c.emits) << c.seconds;
        if (c.emits) {
            EXPECT_EQ(Emitter_LastCall.type, c.lastType) << c.seconds;
        }
    }
}

TEST_F(ItemHooksTest, CarriedSparksKeepAMovingEmitterAndSparkOnlyWhileTheStickIsLow) {
    kind.id = 108;
    kind.offset = {0.0f, 1.0f, 0.0f};
    PadInput pad{};
    carrier.control = &pad;
    record.carrier = &carrier;
    pad.stickMag = 0.5f;
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 3.0f, 0);
    EXPECT_EQ(Emitter_LastCall.starts, 1);
    EXPECT_NE(record.emitter, -1);
    EXPECT_EQ(Emitter_LastCall.positionMoves, 1);
    EXPECT_EQ(Emitter_LastCall.type, kTestTypeB);
    EXPECT_EQ(Emitter_LastCall.position[1], 3.0f);  // moved by the kind's offset
    EXPECT_EQ(Emits(), 1);
    // Full stick: the emitter moves on, no sparks.
    pad.stickMag = 1.0f;
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 3.0f, 0);
    EXPECT_EQ(Emitter_LastCall.starts, 1);
    EXPECT_EQ(Emitter_LastCall.positionMoves, 2);
    EXPECT_EQ(Emits(), 1);
    // A frame that does not move the emitter releases it.
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1.0f, 0);
    EXPECT_EQ(Emitter_LastCall.releases, 1);
    EXPECT_EQ(record.emitter, -1);
}

TEST_F(ItemHooksTest, TimedLightParticles) {
    kind.flags = kItemKindTimedLight;
    // Without a character: A, B, then C.
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emits(), 3);
    EXPECT_EQ(Emitter_LastCall.type, kTestTypeC);
    // Carried: the emitter, B and C.
    QoSeamsResetForTests();
    EmitterCallsResetForTests();
    record.carrier = &carrier;
    ItemHook_Particles(&carrier, &record, nullptr, nullptr, &matrix, 5.0f, 0);
    EXPECT_EQ(Emitter_LastCall.starts, 1);
    EXPECT_EQ(Emits(), 2);
    EXPECT_EQ(Emitter_LastCall.type, kTestTypeC);
    // A record flagged 8 keeps no emitter: C alone, and the emitter goes.
    QoSeamsResetForTests();
    EmitterCallsResetForTests();
    record.flags = kCarryRecordNoEmitter;
    ItemHook_Particles(&carrier, &record, nullptr, nullptr, &matrix, 5.0f, 0);
    EXPECT_EQ(Emits(), 1);
    EXPECT_EQ(Emitter_LastCall.releases, 1);
    EXPECT_STREQ(Emitter_LastCall.lastOp, "Particles_ReleaseEmitter") << "after the emission";
    EXPECT_EQ(record.emitter, -1);
    // No time left: nothing.
    QoSeamsResetForTests();
    EmitterCallsResetForTests();
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 0.0f, 0);
    EXPECT_EQ(Emits(), 0);
}

TEST_F(ItemHooksTest, EmittingKindsAndTheNamedEmitterKind) {
    struct Case {
        int16_t id;
        uint32_t flags;
        int16_t particle;
        float rate;
        int32_t emits;
    };
    const Case cases[] = {
        {5, kItemKindEmitting, 7, 0.0f, 1},   // at the game's item rate
        {5, kItemKindEmitting, -1, 0.0f, 0},  // no particle type
        {5, 0, 7, 0.0f, 0},                   // not an emitting kind
        {77, 0, 7, 3.0f, 1},                  // the named kind at its own rate
        {77, kItemKindEmitting, 7, 0.0f, 0},  // ... which is 0
    };
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        EmitterCallsResetForTests();
        kind.id = c.id;
        kind.flags = c.flags;
        kind.particleType = c.particle;
        kind.particleRate = c.rate;
        ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 1e9f, 0);
        EXPECT_EQ(Emits(), c.emits) << int(&c - cases);
        if (c.emits) {
            EXPECT_EQ(Emitter_LastCall.type, 7);
        }
    }
    // No emission without a matrix or for an item whose display hides it.
    kind.id = 5;
    kind.flags = kItemKindEmitting;
    QoSeamsResetForTests();
    EmitterCallsResetForTests();
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, nullptr, 1e9f, 0);
    item.displayFlags = kItemDisplayNoParticles;
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emits(), 0);
}

TEST_F(ItemHooksTest, AHeldItemEmitsWhileItsCarrierIsInTheHoldingState) {
    kind.flags2 = kItemKind2HeldParticles;
    record.carrier = &carrier;
    carrier.ctx.contextId = 40;
    carrier.stateTime = 1.0f;
    const int16_t byType[6] = {-1, -1, -1, -1, -1, 33};
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emitter_LastCall.type, kTestTypeHeld);  // the general type
    EXPECT_EQ(Emitter_LastCall.position[0], 7.0f);
    ItemHook_Settings.heldParticleByType = byType;
    ItemHook_Settings.heldParticleTypeCount = 6;
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emitter_LastCall.type, 33);  // the one its type names
    EXPECT_EQ(Emits(), 2);
    carrier.stateTime = 2.0f;  // held too long
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1e9f, 0);
    carrier.stateTime = 0.0f;
    carrier.ctx.contextId = 41;  // another state
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emits(), 2);
}

struct MarkerDraws {
    int32_t count;
    QoMtx matrix;
};
MarkerDraws g_markerDraws;
int32_t ItemHooksTest_draw(const QoHSpecial*, const QoMtx* m, uint32_t) {
    ++g_markerDraws.count;
    g_markerDraws.matrix = *m;
    return 1;
}

TEST_F(ItemHooksTest, TheMarkerFacesTheCameraAndTurnsWithTheClock) {
    struct Case {
        uint16_t angle;
        float clock;
        int32_t turn;
    };
    const Case cases[] = {
        {0x0001, 0.0f, 0x4000},   // bit 0 set: turned the positive way
        {0x0002, 0.0f, -0x8000},  // clear: the negative way
        {0x0001, 7.5f, 0xC000},   // half the 15 s spin taken off
        {0x8003, 22.5f, 0x4000},  // the top bit ignored; the clock wraps at 15 s
    };
    QoMtx camera;
    QoMtxSetRotY(&camera, 0x2000);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    for (const Case& c : cases) {
        QoMtx out, rz, expected;
        ItemMarker_Matrix(&out, &at, &camera, c.angle, c.clock);
        QoMtxSetRotZ(&rz, c.turn);
        QoMtxMul3x3(&expected, &rz, &camera);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_NEAR(out.m[r][k], expected.m[r][k], 1e-6f) << c.angle << " " << c.clock;
        EXPECT_EQ(out.m[3][0], 1.0f);
        EXPECT_EQ(out.m[3][2], 3.0f);
    }
}

TEST_F(ItemHooksTest, TheMarkerIsDrawnOnlyForAShownLooseMarkedItem) {
    kind.flags2 = kItemKind2Marker;
    const QoHSpecial special{};
    ItemHook_Inputs.drawSpecial = ItemHooksTest_draw;
    ItemHook_Inputs.markerSpecial = &special;
    struct Case {
        uint32_t flags, flags2;
        bool withRecord, kindGiven;
        uint8_t shown, stateFlags;
        bool loaded, draws;
    };
    const Case cases[] = {
        {0, 0x10, false, false, 1, 0, true, true},
        {0x4000000, 0x10, false, false, 1, 0, true, false},  // a no-marker kind
        {0x8000000, 0x10, false, false, 1, 0, true, false},
        {0, 0x11, false, false, 1, 0, true, false},     // second flag 1
        {0, 0x00, false, false, 1, 0, true, false},     // not a marked kind
        {0, 0x10, true, false, 1, 0, true, false},      // carried
        {0, 0x10, false, true, 1, 0, true, false},      // the kind given outright
        {0, 0x10, false, false, 0, 0, true, false},     // hidden
        {0, 0x10, false, false, 1, 0x20, true, false},  // flagged 0x20
        {0, 0x10, false, false, 1, 0, false, false},    // no marker special loaded
    };
    for (const Case& c : cases) {
        g_markerDraws = MarkerDraws{};
        kind.flags = c.flags;
        kind.flags2 = c.flags2;
        item.shown = c.shown;
        item.stateFlags = c.stateFlags;
        ItemHook_Inputs.markerSpecial = c.loaded ? &special : nullptr;
        ItemHook_Particles(nullptr, c.withRecord ? &record : nullptr, &item,
                           c.kindGiven ? &kind : nullptr, &matrix, 1e9f, 0x0001);
        EXPECT_EQ(g_markerDraws.count, c.draws ? 1 : 0) << int(&c - cases);
    }
    ItemHook_Inputs.markerSpecial = &special;
    kind.flags = 0;
    kind.flags2 = kItemKind2Marker;
    item.stateFlags = 0;
    item.shown = 1;
    GlobalClock_Set(7.5f);
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 1e9f, 0x0001);
    ASSERT_EQ(g_markerDraws.count, 1);
    EXPECT_EQ(g_markerDraws.matrix.m[3][1], 2.0f);  // at the item
    // Turned by the global clock.
    QoMtx expected;
    const QoVec at = {1.0f, 2.0f, 3.0f};
    ItemMarker_Matrix(&expected, &at, nullptr, 0x0001, 7.5f);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(g_markerDraws.matrix.m[r][k], expected.m[r][k], 1e-6f);
    EXPECT_GT(std::fabs(expected.m[0][1]), 0.5f);  // a real turn, not the rest pose
}

// ---- Checks, release and landing ---------------------------------------------------------

TEST_F(ItemHooksTest, CanInteractAnswers) {
    GameObject other{};
    other.playerIndex = -1;
    carrier.interactionBits = 0x0C;
    struct Case {
        uint32_t flags;
        uint16_t mask;
        bool owned;
        int32_t typeId, player, otherPlayer;
        bool withOther;
        int32_t takeOver, pair, charTest;
        int32_t answer;
        bool takes;
    };
    const Case cases[] = {
        // The owner-takes kind: the owner of a named type takes it back ...
        {kItemKindOwnerTakes, 0, true, 20, -1, -1, false, 0, 0, 0, 0, true},
        // ... anyone else gets its type id.
        {kItemKindOwnerTakes, 0, false, 20, -1, -1, false, 0, 0, 0, 20, false},
        {kItemKindOwnerTakes, 0, true, 9, -1, -1, false, 0, 0, 0, 9, false},
        // Shared interaction bits answer the character's word.
        {0, 0x04, false, 9, -1, -1, true, 0, 0, 0, 0x0C, false},
        // A player and a non-player: the take-over test, then the pairing.
        {kItemKindPairs, 0, false, 9, 0, -1, true, 1, 5, 0, 5, false},
        {kItemKindPairs, 0, false, 9, -1, 1, true, 0, 5, 0, 0, false},
        // Any other pair: whether the other is a player.
        {kItemKindPairs, 0, false, 9, 0, 1, true, 1, 5, 0, 1, false},
        {kItemKindPairs, 0, false, 9, -1, -1, true, 1, 5, 0, 0, false},
        // The character-to-character test, 1 without another character.
        {kItemKindEmitting, 0, false, 9, -1, -1, true, 0, 0, 3, 3, false},
        {kItemKindEmitting, 0, false, 9, -1, -1, false, 0, 0, 3, 1, false},
        {kItemKindPairs | kItemKindEmitting, 0, false, 9, -1, -1, false, 0, 0, 3, 1, false},
        {0, 0x30, false, 9, -1, -1, true, 1, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        CarryTestSeamsResetForTests();
        CarryTest_Record.takeOverAnswer = c.takeOver;
        CarryTest_Record.pairAnswer = c.pair;
        CarryTest_Record.characterAnswer = c.charTest;
        kind.flags = c.flags;
        kind.interactionMask = c.mask;
        item.owner = c.owned ? &carrier : nullptr;
        item.carryMode = 1;
        carrier.typeIndex = c.typeId;
        carrier.playerIndex = c.player;
        other.playerIndex = c.otherPlayer;
        const int32_t i = int32_t(&c - cases);
        EXPECT_EQ(ItemHook_CanInteract(&record, &carrier, c.withOther ? &other : nullptr), c.answer)
            << i;
        EXPECT_EQ(CarryTest_Record.attaches, c.takes ? 1 : 0) << i;
    }
    EXPECT_EQ(ItemHook_CanInteract(nullptr, &carrier, &other), 0);
}

TEST_F(ItemHooksTest, CarryCheckReleasesALooseUnanchoredItemInPlayLevels) {
    LevelData level{};
    level.flags = kLevelFlagPlay;
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    item.flags = kItemNeedsAnchor;
    CarryItems_Record.anchorAnswer = 0;
    // Any condition missing: 0 and nothing released.
    const int32_t claim = 0;
    for (int32_t missing = 0; missing < 5; ++missing) {
        item.flags = missing == 0 ? 0u : uint32_t(kItemNeedsAnchor);
        item.claim = missing == 1 ? &claim : nullptr;
        level.flags = missing == 2 ? 0u : uint32_t(kLevelFlagPlay);
        Builder_CameraRecord.mode = missing == 3 ? 1 : 0;
        CarryItems_Record.anchorAnswer = missing == 4 ? 1 : 0;
        EXPECT_EQ(ItemHook_CarryCheck(&record), 0) << missing;
    }
    EXPECT_EQ(CarryItems_Record.releases, 0);
    item.flags = kItemNeedsAnchor;
    item.claim = nullptr;
    level.flags = kLevelFlagPlay;
    Builder_CameraRecord.mode = 0;
    CarryItems_Record.anchorAnswer = 0;
    // Without slot 5 the layer releases it.
    EXPECT_EQ(ItemHook_CarryCheck(&record), 1);
    EXPECT_EQ(CarryItems_Record.releases, 1);
    // Slot 5 answering 0: released by the layer as well.
    ItemSlot_Release = [](CarryRecord*) { return int32_t(0); };
    EXPECT_EQ(ItemHook_CarryCheck(&record), 1);
    EXPECT_EQ(CarryItems_Record.releases, 2);
    // The game's release answers 1 after releasing it itself: once.
    ItemSlot_Release = ItemHook_Release;
    EXPECT_EQ(ItemHook_CarryCheck(&record), 1);
    EXPECT_EQ(CarryItems_Record.releases, 3);
    EXPECT_EQ(CarryItems_Record.released, &item);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(ItemHook_CarryCheck(&record), 0);
}

TEST_F(ItemHooksTest, ReleaseDropsTheCarrierAndLandsTheItemWhenAsked) {
    ItemSlot_Landed = ItemHook_Landed;
    item.position = {4.0f, 5.0f, 6.0f};
    record.carrier = &carrier;
    // A plain release: only the item is released.
    EXPECT_EQ(ItemHook_Release(&record), 1);
    EXPECT_EQ(CarryItems_Record.releases, 1);
    EXPECT_EQ(CarryItems_Record.drops, 0);
    EXPECT_EQ(CarryItems_Record.landings, 0);
    // Record flag 2, or a landing kind: drop, land, release.
    for (int32_t which = 0; which < 2; ++which) {
        CarryItems_Record = CarryItemsRecord{};
        record.flags = which == 0 ? uint8_t(kCarryRecordDropOnRelease) : uint8_t(0);
        kind.flags = which == 1 ? uint32_t(kItemKindLanding) : 0u;
        EXPECT_EQ(ItemHook_Release(&record), 1);
        EXPECT_EQ(CarryItems_Record.drops, 1) << which;
        EXPECT_EQ(CarryItems_Record.dropped, &carrier);
        EXPECT_EQ(CarryItems_Record.dropPoint.y, 5.0f);
        EXPECT_EQ(CarryItems_Record.landings, 1) << which;
        EXPECT_EQ(CarryItems_Record.landingPoint.z, 6.0f);
        EXPECT_EQ(CarryItems_Record.landingKind, &kind);
        EXPECT_EQ(CarryItems_Record.releases, 1);
    }
    // Nobody carrying: no drop, the landing still runs.
    CarryItems_Record = CarryItemsRecord{};
    record.carrier = nullptr;
    EXPECT_EQ(ItemHook_Release(&record), 1);
    EXPECT_EQ(CarryItems_Record.drops, 0);
    EXPECT_EQ(CarryItems_Record.landings, 1);
    EXPECT_EQ(ItemHook_Release(nullptr), 1);
}

TEST_F(ItemHooksTest, LandingSoundsShakeAndExplosions) {
    ExtraEntry extras[2] = {};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 2;
    const QoVec at = {1.0f, 0.0f, -1.0f};
    kind.landingSound = 40;
    struct Case {
        uint32_t flags, flags2;
        int32_t player;
        uint8_t extraOn;
        int32_t sounds, lastSound, shakes;
        uint32_t explosion;  // 0: none
    };
    const Case cases[] = {
        {0, 0, -1, 0, 2, 83, 0, 0},                       // landing sound, then 83
        {kItemKindOwnerTakes, 0, -1, 0, 1, 40, 0, 0},     // no 83 for the owner-takes kind
        {0, kItemKind2LandingShake, -1, 0, 2, 83, 1, 0},  // a shake (2, 1, 2)
        // An explosion plays sound 142 (twice when big) and shakes the camera.
        {kItemKindLanding, 0, -1, 1, 2, 142, 1, 551},  // nobody's: small
        {kItemKindLanding, 0, 0, 0, 2, 142, 1, 551},   // a player's, extra off
        {kItemKindLanding, 0, 1, 1, 3, 142, 1, 4647},  // a player's with the extra
        {kItemKindLanding, kItemKind2BigLanding, 0, 1, 3, 142, 1, 4647 | 0x40000},
        {kItemKindLanding, kItemKind2BigLanding, 2, 1, 2, 142, 1, 551 | 0x40000},
    };
    record.carrier = &carrier;
    for (const Case& c : cases) {
        CharInteractionsResetForTests();
        GameCam_Main = GameCamera{};
        CarryItems_Record = CarryItemsRecord{};
        kind.flags = c.flags;
        kind.flags2 = c.flags2;
        extras[1].current = c.extraOn;
        GameObject causer{};
        causer.playerIndex = c.player;
        BlastRecord* e = ItemHook_Landed(&record, nullptr, &at, &causer);
        const int32_t i = int32_t(&c - cases);
        EXPECT_EQ(CarryItems_Record.landings, 1) << i;
        EXPECT_EQ(Sfx_PlayRecord.calls, c.sounds) << i;
        EXPECT_EQ(Sfx_PlayRecord.history[0], 40) << i;
        EXPECT_EQ(Sfx_PlayRecord.sound, c.lastSound) << i;
        EXPECT_EQ(Sfx_PlayRecord.position.z, -1.0f) << i;
        if (!c.explosion) {
            // A shake of strength 2 for 1 s at speed 2.
            EXPECT_EQ(GameCam_Main.shakeTarget, c.shakes ? 2.0f : 0.0f) << i;
            EXPECT_EQ(GameCam_Main.shakeTime, c.shakes ? 1.0f : 0.0f) << i;
            EXPECT_EQ(GameCam_Main.shakeSpeed, c.shakes ? 2.0f : 1.0f) << i;
        }
        if (!c.explosion) {
            EXPECT_EQ(e, nullptr) << i;
            continue;
        }
        ASSERT_NE(e, nullptr) << i;
        const bool big = c.explosion & kExplosionBig;
        EXPECT_EQ(e->flags, c.explosion | kBlastExplosion) << i;
        EXPECT_EQ(e->radius, big ? 0.875f : 0.5f) << i;
        EXPECT_EQ(e->duration, big ? 0.875f : 0.5f) << i;
        // The explosion's shake: 2 (big) or 1, for 1 s at speed 1.
        EXPECT_EQ(GameCam_Main.shakeTarget, big ? 2.0f : 1.0f) << i;
        EXPECT_EQ(GameCam_Main.shakeTime, 1.0f) << i;
        EXPECT_EQ(e->position.x, 1.0f);
        EXPECT_EQ(e->team, c.player == 0 || c.player == 1 ? c.player : 255) << i;
        EXPECT_EQ(e->owner, &carrier) << i;  // it had none: the carrier's
    }
    // Without a landing point nothing happens.
    CarryItems_Record = CarryItemsRecord{};
    EXPECT_EQ(ItemHook_Landed(&record, &kind, nullptr, nullptr), nullptr);
    EXPECT_EQ(CarryItems_Record.landings, 0);
}

TEST_F(ItemHooksTest, TypeTestAndZero) {
    struct Case {
        int32_t flag, typeId, carryAnswer, answer;
    };
    const Case cases[] = {
        {1, 20, 1, 0}, {1, 21, 1, 0}, {0, 20, 1, 1}, {1, 9, 1, 1}, {1, 20, 0, 1},
    };
    for (const Case& c : cases) {
        CarryTest_Record.carryAnswer = c.carryAnswer;
        carrier.typeIndex = c.typeId;
        EXPECT_EQ(ItemHook_TypeTest(c.flag, &carrier), c.answer) << int(&c - cases);
    }
    EXPECT_EQ(ItemHook_TypeTest(1, nullptr), 1);
    EXPECT_EQ(ItemHook_Zero(&item), 0);
    EXPECT_EQ(ItemHook_Zero(nullptr), 0);
}

TEST_F(ItemHooksTest, UnnamedIdsMatchNothingAndEmitNothing) {
    ItemHooks_Install();
    // No character type takes items back, carry-tests or carries a light,
    // even one whose type id is -1.
    for (const int32_t typeId : {-1, 1, 3}) {
        carrier.typeIndex = typeId;
        EXPECT_EQ(ItemHook_TypeTest(1, &carrier), 1) << typeId;
        ItemHook_CharacterLight(&carrier);
        kind.flags = kItemKindOwnerTakes;
        item.owner = &carrier;
        item.carryMode = 1;
        EXPECT_EQ(ItemHook_CanInteract(&record, &carrier, nullptr), typeId) << typeId;
    }
    EXPECT_EQ(WorldLights_Record.calls, 0);
    EXPECT_EQ(CarryTest_Record.attaches, 0);
    // No particles: timed sparks loose and carried, timed lights, a held item
    // whose carrier's state is -1, and a kind whose id is -1.
    PadInput pad{};
    carrier.control = &pad;
    carrier.ctx.contextId = -1;
    carrier.stateTime = 0.0f;
    record.carrier = &carrier;
    kind.id = 108;
    kind.flags = 0;
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 3.0f, 0);
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 3.0f, 0);
    kind.flags = kItemKindTimedLight;
    ItemHook_Particles(nullptr, nullptr, &item, nullptr, &matrix, 1.0f, 0);
    ItemHook_Particles(&carrier, &record, nullptr, nullptr, &matrix, 5.0f, 0);
    const int16_t byType[4] = {-1, -1, -1, 33};  // the carrier's type (3) names one
    ItemHook_Settings.heldParticleByType = byType;
    ItemHook_Settings.heldParticleTypeCount = 4;
    kind.flags = 0;
    kind.flags2 = kItemKind2HeldParticles;
    kind.id = -1;
    kind.particleType = 7;
    kind.particleRate = 3.0f;
    ItemHook_Particles(nullptr, &record, nullptr, nullptr, &matrix, 1e9f, 0);
    EXPECT_EQ(Emits(), 0);
    EXPECT_EQ(Emitter_LastCall.starts, 0);
    EXPECT_EQ(record.emitter, -1);
    // No extra makes a player's landing explosion big.
    ExtraEntry extras[1] = {};
    extras[0].current = 1;
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 1;
    kind.flags = kItemKindLanding;
    carrier.playerIndex = 0;
    const QoVec at = {0.0f, 0.0f, 0.0f};
    const BlastRecord* e = ItemHook_Landed(&record, nullptr, &at, &carrier);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags, 551u | kBlastExplosion);
}

TEST_F(ItemHooksTest, GameHooksInstallFillsTheNineSlotsInOrder) {
    GameHooksResetForTests();
    g_saveGameData = nullptr;
    GameHooks_Install();
    EXPECT_EQ(ItemSlot_SoundAndLight, &ItemHook_SoundAndLight);
    EXPECT_EQ(ItemSlot_Particles, &ItemHook_Particles);
    EXPECT_EQ(ItemSlot_CharacterLight, &ItemHook_CharacterLight);
    EXPECT_EQ(ItemSlot_CarryCheck, &ItemHook_CarryCheck);
    EXPECT_EQ(ItemSlot_CanInteract, &ItemHook_CanInteract);
    EXPECT_EQ(ItemSlot_Release, &ItemHook_Release);
    EXPECT_EQ(ItemSlot_Landed, &ItemHook_Landed);
    EXPECT_EQ(ItemSlot_TypeTest, &ItemHook_TypeTest);
    EXPECT_EQ(ItemSlot_Zero, &ItemHook_Zero);
    // No ids are named until the game's data names them.
    EXPECT_EQ(ItemHook_Settings.particleA, -1);
    EXPECT_EQ(ItemHook_Settings.takerTypes[0], -1);
    EXPECT_EQ(ItemHook_Settings.emitterKind, -1);
    EXPECT_GT(ItemHook_Settings.itemParticleRate, 0.0f);
    GameHooksResetForTests();
    LevelControllerResetForTests();
    LevelCallbacksResetForTests();
    BlastKindsResetForTests();
    BuilderEditorResetForTests();
    ScreenCallbacksResetForTests();
}

}  // namespace
