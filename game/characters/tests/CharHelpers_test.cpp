/*
 * Exercises the character helper functions by calling them directly and comparing what they return
 * and leave in global state. The helpers report through shared globals, such as the message table,
 * the last emitter call, the last particle request and the renderer switches, so the fixtures wipe
 * these around each test and loops often wipe them again per case. Most tests walk a table of
 * cases and stream the case's name or inputs into the failure text. Fixtures built on the base one
 * call its SetUp first, then add their own settings, a recording draw function or a material
 * system. The posed locator test stands on a separate animation fixture because it needs a real
 * character instance.
 */
#include "game/characters/CharHelpers.h"

#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "game/characters/CustomiserPool.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shared ground for most tests here: a fixed frame time of a sixtieth of a second and a level with
// 32 icon records. Derived fixtures must call this SetUp before changing settings, since it begins
// by resetting everything.
class CharHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // Saved after the reset and put back in TearDown. WorldInfo_Current will point at a member
        // of this fixture, which dies with the test, so leaving it in place would hand later tests
        // a dangling pointer.
        savedFrameTime = GameFrameTime;
        savedWorld = WorldInfo_Current;
        GameFrameTime = 1.0f / 60.0f;
        WorldInfo_Current = &world;
        // Each record counts as existing but has an empty special, so an icon is known to the
        // level yet has nothing to draw until a test fills in special.instance.
        for (int32_t i = 0; i < 32; ++i) {
            icons[i] = ResolvedIcon{};
            icons[i].id = uint16_t(i);
            icons[i].exists = 1;
        }
        world.icons = icons;
        world.iconCount = 32;
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        WorldInfo_Current = savedWorld;
        ResetAll();
    }
    // Runs both before and after a test, so neither an earlier test in the same process nor this
    // one can leak counts, clock or random state. The last particle request is a plain global and
    // is cleared by assignment.
    static void ResetAll() {
        CharHelpersResetForTests();
        GameMessagesResetForTests();
        GlobalClockResetForTests();
        QoRandResetForTests();
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        g_particlesLastEmit = ParticleEmitRequest{};
        CustomiserPoolResetForTests();
        QoRndrSwitchResetForTests();
        QoSpecialHandlesResetForTests();
    }

    float savedFrameTime = 0.0f;
    WorldInfo* savedWorld = nullptr;
    WorldInfo world;
    ResolvedIcon icons[32];
};

// ---- Random event count -------------------------------------------------------

TEST_F(CharHelpersTest, RandomEventCountOfNoRateIsAlwaysZero) {
    // Many draws are made because the result depends on chance: a stray 1 might show up only now
    // and then. NaN fails every ordered comparison, so a guard written as "rate <= 0" alone would
    // let it through.
    for (int32_t i = 0; i < 200; ++i) {
        ASSERT_EQ(RandomEventCount(0.0f, 1.0f), 0);
        ASSERT_EQ(RandomEventCount(5.0f, 0.0f), 0);
        ASSERT_EQ(RandomEventCount(-3.0f, 1.0f), 0);
        ASSERT_EQ(RandomEventCount(NAN, 1.0f), 0);
    }
}

TEST_F(CharHelpersTest, RandomEventCountAddsTheFractionByChance) {
    // 1.5 events a second over one second: 1 or 2, 2 about half the time;
    // the same rate given per frame (0.025 x 60) behaves alike.
    for (const bool perFrame : {false, true}) {
        // With an even chance about 2000 of the 4000 draws should give 2. The accepted band of
        // 1600 to 2400 is more than twelve standard deviations (about 32) wide on each side, so a
        // fair generator does not fail it by bad luck.
        int32_t twos = 0;
        constexpr int32_t kDraws = 4000;
        for (int32_t i = 0; i < kDraws; ++i) {
            // The per-frame form depends on GameFrameTime, which the fixture holds at 1/60: 0.025
            // a frame becomes 1.5 a second. With another frame time the two branches would no
            // longer expect the same counts.
            const int32_t n =
                perFrame ? RandomEventCountPerFrame(0.025f, 1.0f) : RandomEventCount(1.5f, 1.0f);
            ASSERT_TRUE(n == 1 || n == 2) << n;
            twos += n == 2;
        }
        EXPECT_GT(twos, kDraws * 4 / 10) << perFrame;
        EXPECT_LT(twos, kDraws * 6 / 10) << perFrame;
    }
    // A whole count has no fraction left to add.
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(RandomEventCount(3.0f, 1.0f), 3);
}

TEST_F(CharHelpersTest, RandomEventCountClampsHugeExpectations) {
    // Infinity has no integer value, so the limit has to be applied before the conversion. Two
    // results are accepted, which leaves room for the chance step to add its one on top of a count
    // held at 0xFFFF.
    for (const float rate : {65536.0f, 1.0e9f, INFINITY}) {
        const int32_t n = RandomEventCount(rate, 1.0f);
        EXPECT_TRUE(n == 0xFFFF || n == 0x10000) << rate << " gives " << n;
    }
}

// ---- Meter bubble -------------------------------------------------------------

class MeterBubbleTest : public CharHelpersTest {
protected:
    void SetUp() override {
        CharHelpersTest::SetUp();
        MeterBubbleSettings& g = Game_MeterBubble;
        g.playerIcons[0] = 10;
        g.playerIcons[1] = 11;
        g.stateIcon = 12;
        g.altIcons[0] = 13;
        g.altIcons[1] = 14;
        g.altSwitchIcon = 15;
        g.altSwitch = 0;
        g.secondIcon = 20;
        g.altSecondIcon = 21;
        g.meterTime = 2.0f;
        g.meterValue = 0.7f;
        // State 5 selects no special icon, and both timers are far enough along that neither
        // message is still growing. Tests that care about states or growth override these.
        character.playerIndex = 0;
        character.pos = {1.0f, 2.0f, 3.0f};
        character.collisionHeight = 1.5f;
        character.stateBlock.state = 5;
        character.stateTime = 1.0f;
        character.stateTimer = 5.0f;
    }
    // The byte just before the state index.
    void SetAltByte(uint8_t v) {
        character.stateBlock.scratch[sizeof character.stateBlock.scratch - 1] = v;
    }

    GameObject character{};
    // The follower starts here. Passing null instead of this point gives a bubble without a
    // follower.
    QoVec target = {7.0f, 8.0f, 9.0f};
};

TEST_F(MeterBubbleTest, IconsFollowThePlayerAndTheState) {
    struct Case {
        const char* name;
        int32_t player;
        int32_t state;
        uint8_t altByte;
        uint8_t altSwitch;
        int32_t first;
        int32_t second;  // -1: no second message
    };
    // Players other than 0 and 1 get neither an icon nor a follower, even in state 137, which
    // otherwise has its own icon. The mark swaps the follower's icon from 20 to 21 in states 128,
    // 137, 144 and 153, but does nothing in states 5 and 154. With altSwitch set, state 128 shows
    // icon 15 in place of the player's own 13 or 14.
    const Case cases[] = {
        {"player 0", 0, 5, 1, 0, 10, 20},
        {"player 1", 1, 5, 0, 0, 11, 20},
        {"neither player", -1, 5, 0, 0, -1, -1},
        {"player 2", 2, 137, 1, 0, -1, -1},
        {"first icon state", 0, 137, 0, 0, 12, 20},
        {"first icon state marked", 1, 137, 1, 0, 12, 21},
        {"alternative state, player 0", 0, 128, 0, 0, 13, 20},
        {"alternative state, player 1 marked", 1, 128, 1, 0, 14, 21},
        {"alternative state with the switch", 1, 128, 0, 1, 15, 20},
        {"state 144 marked", 0, 144, 1, 0, 10, 21},
        {"state 153 marked", 1, 153, 1, 0, 11, 21},
        {"state 153 unmarked", 1, 153, 0, 0, 11, 20},
        {"other state marked", 0, 154, 1, 0, 10, 20},
    };
    for (const Case& c : cases) {
        GameMessagesResetForTests();
        character.playerIndex = c.player;
        character.stateBlock.state = int16_t(c.state);
        SetAltByte(c.altByte);
        Game_MeterBubble.altSwitch = c.altSwitch;
        // The return value is the first message, not the follower, so a caller that keeps the
        // pointer holds the bubble itself.
        EXPECT_EQ(Char_ShowMeterBubble(&character, &target), &GameMessages_Table[0]) << c.name;
        const GameMessage& first = GameMessages_Table[0];
        EXPECT_STREQ(first.text, "[    ]") << c.name;
        // userWord1 is unsigned, so "no icon" is stored as the wrapped value of -1 and cast back
        // for the comparison. The player is narrowed in the same way: player -1 is expected as
        // 255.
        EXPECT_EQ(int32_t(first.userWord1), c.first) << c.name;
        EXPECT_EQ(first.player, uint8_t(c.player)) << c.name;
        // With no player icon the bubble is still shown, just alone. The loop moves on here
        // because slot 1 holds nothing to compare.
        if (c.second == -1) {
            EXPECT_EQ(GameMessagesActiveForTests(), 1) << c.name;
            continue;
        }
        ASSERT_EQ(GameMessagesActiveForTests(), 2) << c.name;
        const GameMessage& second = GameMessages_Table[1];
        EXPECT_EQ(int32_t(second.userWord1), c.second) << c.name;
        EXPECT_EQ(second.startPosition.x, 7.0f) << c.name;
        EXPECT_FLOAT_EQ(second.ownerValue, 0.7f) << c.name;
    }
}

TEST_F(MeterBubbleTest, ColourIsGreenOnlyForAMarkedInteractionKind) {
    // Marks a single kind, so kGlowPlugItem, which is also a valid kind, acts as the unmarked
    // counterpart.
    Game_InteractionKinds[kGlowPickupItem].greenBubble = 1;
    int32_t item = 0;
    struct Case {
        void* interaction;
        int32_t kind;
        bool green;
    };
    // Green needs both an interaction and a marked kind; a marked kind with a null interaction
    // stays white. Kinds 99 and -1 must also give white, which means the number has to be range
    // checked before it is used as an index into Game_InteractionKinds.
    const Case cases[] = {
        {&item, kGlowPickupItem, true},
        {&item, kGlowPlugItem, false},
        {nullptr, kGlowPickupItem, false},
        {&item, 99, false},
        {&item, -1, false},
    };
    for (const Case& c : cases) {
        GameMessagesResetForTests();
        character.interaction = c.interaction;
        character.interactionKind = c.kind;
        Char_ShowMeterBubble(&character, nullptr);
        const GameMessage& m = GameMessages_Table[0];
        const std::vector<int> got = {m.red, m.green, m.blue};
        EXPECT_EQ(got,
                  c.green ? (std::vector<int>{63, 255, 31}) : (std::vector<int>{255, 255, 255}))
            << c.kind;
    }
}

TEST_F(MeterBubbleTest, SizePulsesAndGrowsInTheFirstFifthOfASecond) {
    struct Case {
        float clock;
        float stateTime;
        float stateTimer;
        int first;
        int second;
    };
    // The scale is 0.85 plus 0.15 times a sine with a period of half a second, multiplied by the
    // growth. At clock 0.125 the sine is at its peak, giving 1.0 or 128 parts; a stateTime of 0.1
    // is half of 0.2 seconds and halves that to 64. The follower takes this same size and a growth
    // of its own: meterTime is 2, half of it is 1 second, so a stateTimer of 0.5 halves the
    // follower alone.
    const Case cases[] = {
        {0.0f, 1.0f, 5.0f, 108, 108},     // 0.85
        {0.125f, 1.0f, 5.0f, 128, 128},   // a quarter of the pulse: 1.0
        {0.375f, 1.0f, 5.0f, 89, 89},     // three quarters: 0.7
        {10.125f, 1.0f, 5.0f, 128, 128},  // the pulse repeats every half second
        {0.125f, 0.1f, 5.0f, 64, 64},     // half way through the growth
        {0.125f, 0.0f, 5.0f, 0, 0},      {0.125f, -1.0f, 5.0f, 0, 0},
        {0.125f, 1.0f, 0.5f, 128, 64},  // the follower grows over half the meter time
        {0.125f, 1.0f, 0.0f, 128, 0},
    };
    for (const Case& c : cases) {
        GameMessagesResetForTests();
        GlobalClock_Set(c.clock);
        character.stateTime = c.stateTime;
        character.stateTimer = c.stateTimer;
        Char_ShowMeterBubble(&character, &target);
        ASSERT_EQ(GameMessagesActiveForTests(), 2);
        // Compared in 128ths with a tolerance of 1, because the table holds truncated numbers:
        // 0.85 x 128 is 108.8 and is written as 108.
        EXPECT_NEAR(GameMessages_Table[0].startScale * 128.0f, c.first, 1)
            << c.clock << " " << c.stateTime;
        EXPECT_NEAR(GameMessages_Table[1].startScale * 128.0f, c.second, 1) << c.stateTimer;
    }
}

TEST_F(MeterBubbleTest, ModesSetTheCallbackAndTheValueScaledForAnIconInside) {
    struct Case {
        bool pulse;
        int32_t iconCount;  // the level's icon records (icon 10 is in from 11)
        uint8_t iconExists;
        float amount;
    };
    // An icon in the level's table scales the value, with or without a
    // special to draw.
    const Case cases[] = {
        {false, 32, 1, 0.0f}, {true, 10, 1, 0.1f}, {true, 32, 1, 0.04f}, {true, 11, 0, 0.04f}};
    for (const Case& c : cases) {
        GameMessagesResetForTests();
        world.iconCount = c.iconCount;
        icons[10].exists = c.iconExists;
        // The pulsing form takes no target, so it cannot create a follower. The plain form gets
        // null here to match, and one message is expected either way.
        const GameMessage* shown = c.pulse ? Char_ShowMeterBubblePulse(&character)
                                           : Char_ShowMeterBubble(&character, nullptr);
        EXPECT_EQ(shown, &GameMessages_Table[0]);
        ASSERT_EQ(GameMessagesActiveForTests(), 1);
        const GameMessage& m = GameMessages_Table[0];
        EXPECT_EQ(m.onDraw, c.pulse ? &MeterBubble_DrawPulse : &MeterBubble_DrawPlain);
        EXPECT_FLOAT_EQ(m.ownerValue, c.amount);
        EXPECT_EQ(m.userWord1, 10u);  // recorded whether the level has it or not
    }
    EXPECT_EQ(Char_ShowMeterBubble(nullptr, &target), nullptr);
}

TEST_F(MeterBubbleTest, FollowerTakesTheSecondIconOnlyWhenTheLevelHasIt) {
    // Unlike the bubble, which records its icon number even if the level lacks it, the follower
    // falls back to -1. Twenty records cover 0 to 19, so icon 20 is the first one outside.
    world.iconCount = 20;  // icon 20 is past the level's records
    Char_ShowMeterBubble(&character, &target);
    ASSERT_EQ(GameMessagesActiveForTests(), 2);
    EXPECT_EQ(int32_t(GameMessages_Table[1].userWord1), -1);
    // In the table without a special to draw: still taken.
    GameMessagesResetForTests();
    world.iconCount = 32;
    icons[20].exists = 0;
    Char_ShowMeterBubble(&character, &target);
    ASSERT_EQ(GameMessagesActiveForTests(), 2);
    EXPECT_EQ(GameMessages_Table[1].userWord1, 20u);
    // Without icon records at all the bubble still shows.
    GameMessagesResetForTests();
    // With no current level there is no table to look icons up in. The helper must cope with the
    // null pointer and still show both messages.
    WorldInfo_Current = nullptr;
    Char_ShowMeterBubble(&character, &target);
    EXPECT_EQ(GameMessagesActiveForTests(), 2);
}

TEST_F(MeterBubbleTest, DrawCallbacksDrawTheInsideIconOnlyWhenTheLevelHasIt) {
    QoSceneInstance instance{};
    // Only record 10 gets an instance. Record 11 keeps its empty special and is used further down
    // as the icon that exists but cannot be drawn.
    icons[10].special.instance = &instance;
    GameMessage message = {};
    message.userWord1 = 10;
    message.currentAlpha = 0;  // fully faded: the draw is counted, nothing drawn
    const QoVec point = {};
    for (const auto draw : {&MeterBubble_DrawPlain, &MeterBubble_DrawPulse}) {
        // Clears the draw counter, so each callback has to account for exactly one draw of its
        // own.
        QoSpecialHandlesResetForTests();
        draw(nullptr, &message, &point, 1.0f);
        EXPECT_EQ(QoFadedDraws.calls, 1);
        EXPECT_EQ(QoFadedDraws.handle.instance, &instance);
        EXPECT_EQ(QoFadedDraws.fade, 0.0f);
    }
    QoSpecialHandlesResetForTests();
    // Drawing asks for more than showing did: the number must be in the table, the record must
    // exist and its special must have an instance. The calls from here on each break one of these
    // conditions, or pass no message at all, and the counter must stay at 0.
    icons[10].exists = 0;
    MeterBubble_DrawPlain(nullptr, &message, &point, 1.0f);
    message.userWord1 = 11;  // no special
    MeterBubble_DrawPlain(nullptr, &message, &point, 1.0f);
    message.userWord1 = uint32_t(-1);
    MeterBubble_DrawPulse(nullptr, &message, &point, 1.0f);
    MeterBubble_DrawPulse(nullptr, nullptr, &point, 1.0f);
    EXPECT_EQ(QoFadedDraws.calls, 0);
}

// ---- Cursor ---------------------------------------------------------------------

TEST_F(CharHelpersTest, CursorEasesTowardTheStick) {
    struct Case {
        const char* name;
        bool pad;
        float stick[2];
        float stateTime;
        float frameTime;
        float velocityIn;
        float velocityOut[2];
        uint8_t steering;
    };
    // Each frame the velocity covers rate x frame time of the distance to the wanted velocity,
    // limited to the whole distance. Full stick wants 1.25, so at rate 10 and 1/60 s one step
    // gives 1.25 / 6. At stateTime 0.1 the wanted velocity is 1.25 x 0.4 = 0.5. Released, rate 20
    // covers a third, taking 0.9 to 0.6. A frame of 0.5 s would cover five times the distance and
    // is held at one.
    const Case cases[] = {
        // 1.25 wanted, a sixth of the way at rate 10.
        {"pushed",
         true,
         {1.0f, -0.5f},
         1.0f,
         1.0f / 60.0f,
         0.0f,
         {1.25f / 6.0f, -0.625f / 6.0f},
         1},
        // In the first quarter second the wanted velocity is scaled by 4t.
        {"early", true, {1.0f, 0.0f}, 0.1f, 1.0f / 60.0f, 0.0f, {0.5f / 6.0f, 0.0f}, 1},
        {"state start", true, {1.0f, 0.0f}, 0.0f, 1.0f / 60.0f, 0.0f, {0.0f, 0.0f}, 1},
        // Released: back toward rest at rate 20, a third of the way.
        {"released", true, {0.0f, 0.0f}, 1.0f, 1.0f / 60.0f, 0.9f, {0.6f, 0.6f}, 0},
        {"no pad", false, {0.0f, 0.0f}, 1.0f, 1.0f / 60.0f, 0.9f, {0.6f, 0.6f}, 0},
        // A long frame eases all the way, never past.
        {"long frame", true, {1.0f, 1.0f}, 1.0f, 0.5f, 0.0f, {1.25f, 1.25f}, 1},
        // A frame time below 0 moves nothing.
        {"negative frame", true, {1.0f, 1.0f}, 1.0f, -0.5f, 0.3f, {0.3f, 0.3f}, 1},
    };
    for (const Case& c : cases) {
        PadInput pad{};
        pad.stickX = c.stick[0];
        pad.stickY = c.stick[1];
        GameObject character{};
        character.control = c.pad ? &pad : nullptr;
        character.stateTime = c.stateTime;
        // Starts at the opposite of the expected value, so the check passes only if the helper
        // really writes the flag, both when it sets it and when it clears it.
        character.cursorSteering = 1 - c.steering;
        GameFrameTime = c.frameTime;
        float point[2] = {10.0f, 20.0f};
        float velocity[2] = {c.velocityIn, c.velocityIn};
        Char_SteerCursor(&character, point, velocity);
        EXPECT_NEAR(velocity[0], c.velocityOut[0], 1e-5f) << c.name;
        EXPECT_NEAR(velocity[1], c.velocityOut[1], 1e-5f) << c.name;
        // The point moves by the velocity after easing, not the one passed in. For the long frame
        // that is 10 + 1.25 x 0.5 = 10.625. A negative frame time counts as 0, so the point stays
        // put.
        const float dt = c.frameTime > 0.0f ? c.frameTime : 0.0f;
        EXPECT_NEAR(point[0], 10.0f + c.velocityOut[0] * dt, 1e-5f) << c.name;
        EXPECT_NEAR(point[1], 20.0f + c.velocityOut[1] * dt, 1e-5f) << c.name;
        EXPECT_EQ(character.cursorSteering, c.steering) << c.name;
    }
    Char_SteerCursor(nullptr, nullptr, nullptr);  // nothing to steer
}

// ---- Silhouettes ------------------------------------------------------------------

struct SilhouetteDrawSeen {
    int32_t calls;
    std::vector<int16_t> parts;
    std::vector<const float*> weights;
    QoMaterial* material;
    uint32_t tintFlags;
    float tintFactor;
    uint8_t flag;
    // Points at the byte the draw call is expected to change for its duration. It must be set
    // before drawing, otherwise flag is recorded as 0.
    uint8_t* flagByte;
};
SilhouetteDrawSeen g_silhouetteSeen;

// Takes the place of the real scene draw. The part list is copied by value, since the caller
// restores its order afterwards; weights are kept as pointers, which is enough to tell whose array
// came along.
int32_t SeeSilhouetteDraw(QoScene*, const QoMtx*, int32_t layerCount, const int16_t* layers, QoMtx*,
                          const float* const* weights, int32_t, const QoMtx*, const QoMtx*) {
    ++g_silhouetteSeen.calls;
    g_silhouetteSeen.parts.assign(layers, layers + layerCount);
    g_silhouetteSeen.weights.clear();
    if (weights)
        g_silhouetteSeen.weights.assign(weights, weights + layerCount);
    g_silhouetteSeen.material = QoRndrMaterialOverride;
    g_silhouetteSeen.tintFlags = QoRndrSwitches.tintFlags;
    g_silhouetteSeen.tintFactor = QoRndrSwitches.tintFactor;
    g_silhouetteSeen.flag = g_silhouetteSeen.flagByte ? *g_silhouetteSeen.flagByte : 0;
    // An arbitrary non-zero result. Seeing 7 come out of CharSilhouette_Draw shows that the draw
    // ran and its result was passed on, while 0 means it was skipped.
    return 7;
}

// Adds a material system and the recording draw function. CharSilhouette_Init is left to the
// tests, because one of them checks drawing before it has run.
class SilhouetteTest : public CharHelpersTest {
protected:
    void SetUp() override {
        CharHelpersTest::SetUp();
        ASSERT_EQ(QoMtlInitEx(8), 1);
        CharSilhouetteSetDrawForTests(SeeSilhouetteDraw);
        // Clearing the record also clears flagByte, so the pointer has to be set after this line.
        g_silhouetteSeen = {};
        g_silhouetteSeen.flagByte = &flag;
        args.scene = &scene;
        args.modelFlag = &flag;
    }
    void TearDown() override {
        // The reverse of SetUp: the helpers are reset while the material system is still up, and
        // only then is that system shut down and reset.
        CharHelpersTest::TearDown();
        QoMtlShutdown();
        QoMtlResetForTests();
    }

    QoScene scene = {};
    uint8_t flag = 7;
    CharSilhouetteDrawArgs args = {};
};

TEST_F(SilhouetteTest, InitMakesTwoMaterialsThatDifferInOneModeBit) {
    CharSilhouette_Init();
    QoMaterial* a = CharSilhouette_Materials[0];
    QoMaterial* b = CharSilhouette_Materials[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(QoMtlCount(), 2);
    for (const QoMaterial* m : {a, b}) {
        EXPECT_EQ(m->r, 0.0f);
        EXPECT_EQ(m->g, 0.0f);
        EXPECT_EQ(m->b, 0.0f);
        EXPECT_EQ(m->alpha, 1.0f);
    }
    EXPECT_EQ(a->blendByte, b->blendByte);
    EXPECT_EQ(a->alphaByte, b->alphaByte);
    // The exclusive or of the two bytes is exactly 0x40, so that one bit differs and the others
    // agree.
    EXPECT_EQ(a->depthByte ^ b->depthByte, 0x40);
}

TEST_F(SilhouetteTest, DrawLeavesOutKindsZeroAndSixAndGivesEverythingBack) {
    CharSilhouette_Init();
    struct Case {
        const char* name;
        std::vector<int16_t> parts;
        std::vector<uint8_t> kinds;
        std::vector<int16_t> drawn;
    };
    // A left-out entry is replaced by the last one and the list shrinks. In "middle ones" 11 has
    // kind 0, so 14 moves into its place; 13 with kind 6 then drops off the end, leaving 10, 14,
    // 12. In the next case 22 moves into the first place, is itself left out, and 21 follows.
    // Kinds go with list positions, not part numbers, so a moved entry must bring its own kind
    // along.
    const Case cases[] = {
        {"none left out", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"middle ones", {10, 11, 12, 13, 14}, {1, 0, 2, 6, 3}, {10, 14, 12}},
        // The last entry moved in is tested in its turn.
        {"moved-in entry left out too", {20, 21, 22}, {0, 5, 0}, {21}},
        {"all left out", {30, 31, 32}, {6, 0, 6}, {}},
        {"empty", {}, {}, {}},
    };
    QoMaterial other{};
    const float w[5][1] = {{0.1f}, {0.2f}, {0.3f}, {0.4f}, {0.5f}};
    for (const Case& c : cases) {
        g_silhouetteSeen.calls = 0;
        // Sets up a state unlike the one used for drawing: another material, the tint off but with
        // a stored factor of 0.75, and the model byte at 7. Restoring only the on/off state would
        // lose that factor, since the draw uses 0.
        QoRndrSetMaterialOverride(&other);
        QoRndrEnableTint(1, 0.75f);  // a factor kept while the tint is off
        QoRndrEnableTint(0, 0.0f);
        flag = 7;
        std::vector<int16_t> parts = c.parts;
        std::vector<const float*> weights;
        // Each entry gets a distinct weight array, so its address identifies the part it belongs
        // to.
        for (size_t i = 0; i < parts.size(); ++i)
            weights.push_back(w[i]);
        args.weights = weights.empty() ? nullptr : weights.data();
        EXPECT_EQ(CharSilhouette_Draw(&args, int32_t(parts.size()), parts.data(), c.kinds.data()),
                  7)
            << c.name;
        // The scene is drawn once even if no parts remain; in that case the layer list is simply
        // empty.
        ASSERT_EQ(g_silhouetteSeen.calls, 1) << c.name;
        EXPECT_EQ(g_silhouetteSeen.parts, c.drawn) << c.name;
        // Each weight array went with its part.
        ASSERT_EQ(g_silhouetteSeen.weights.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            // Finds where the drawn part stood before the reordering and so which weight array it
            // must have. This works because part numbers do not repeat within a case.
            const auto at = std::find(c.parts.begin(), c.parts.end(), c.drawn[i]);
            EXPECT_EQ(g_silhouetteSeen.weights[i], w[at - c.parts.begin()]) << c.name;
        }
        EXPECT_EQ(g_silhouetteSeen.material, CharSilhouette_Materials[0]) << c.name;
        EXPECT_TRUE(g_silhouetteSeen.tintFlags & kQoRndrTintActive) << c.name;
        EXPECT_EQ(g_silhouetteSeen.tintFactor, 0.0f) << c.name;
        EXPECT_EQ(g_silhouetteSeen.flag, 1) << c.name;
        // Afterwards: the list in its order, the renderer and the model as
        // they were.
        EXPECT_EQ(parts, c.parts) << c.name;
        EXPECT_EQ(QoRndrMaterialOverride, &other) << c.name;
        EXPECT_FALSE(QoRndrSwitches.tintFlags & kQoRndrTintActive) << c.name;
        EXPECT_EQ(QoRndrSwitches.tintFactor, 0.75f) << c.name;
        EXPECT_EQ(flag, 7) << c.name;
    }
    // A tint that was on comes back on with its factor.
    QoRndrEnableTint(1, 0.5f);
    int16_t parts[1] = {4};
    const uint8_t kinds[1] = {1};
    CharSilhouette_Draw(&args, 1, parts, kinds);
    EXPECT_TRUE(QoRndrSwitches.tintFlags & kQoRndrTintActive);
    EXPECT_EQ(QoRndrSwitches.tintFactor, 0.5f);
}

TEST_F(SilhouetteTest, DrawIsSkippedWithoutMaterialInModeOneOrForBadArguments) {
    // A count above the limit is passed with this two-entry array, so the helper has to refuse the
    // count before it reads the list.
    int16_t parts[2] = {1, 2};
    const uint8_t kinds[2] = {1, 1};
    EXPECT_EQ(CharSilhouette_Draw(&args, 2, parts, kinds), 0);  // no material yet
    CharSilhouette_Init();
    // Mode 1 turns drawing off. Mode 2 must be set again before the argument checks, or they would
    // return 0 for the wrong reason.
    CharSilhouette_Mode = 1;
    EXPECT_EQ(CharSilhouette_Draw(&args, 2, parts, kinds), 0);
    CharSilhouette_Mode = 2;
    EXPECT_EQ(CharSilhouette_Draw(nullptr, 2, parts, kinds), 0);
    EXPECT_EQ(CharSilhouette_Draw(&args, -1, parts, kinds), 0);
    EXPECT_EQ(CharSilhouette_Draw(&args, kCharSilhouetteMaxParts + 1, parts, kinds), 0);
    EXPECT_EQ(CharSilhouette_Draw(&args, 2, parts, nullptr), 0);
    EXPECT_EQ(g_silhouetteSeen.calls, 0);
    EXPECT_EQ(flag, 7);
    // The same arguments with nothing wrong do draw, so the zeros above came from the condition
    // each call broke.
    EXPECT_EQ(CharSilhouette_Draw(&args, 2, parts, kinds), 7);
}

// ---- Locators ---------------------------------------------------------------------

TEST_F(CharHelpersTest, LocatorMatricesAreIdentityWhereNoPoseGivesThem) {
    QoScene scene = {};
    QoSceneSpecialEntry specials[2] = {};
    uint8_t table[8];
    // The table maps a locator number to an entry in specials, with 255 for none. Locators 2 and 5
    // are named here, yet they too must come out as identity because the character has no instance
    // to supply a pose.
    std::memset(table, 255, sizeof table);
    table[2] = 0;
    table[5] = 1;
    scene.specials = specials;
    scene.specialCount = 2;
    scene.nameBytes = table;
    scene.nameByteCount = 8;
    GameObject character{};
    QoMtx out[kCharLocatorMatrices];
    QoMtx identity;
    std::memset(&identity, 0, sizeof identity);
    for (int32_t i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    for (const QoScene* s :
         {static_cast<const QoScene*>(&scene), static_cast<const QoScene*>(nullptr)}) {
        // Fills the output with a pattern that is not identity, so a matrix the helper failed to
        // write is noticed.
        std::memset(out, 0x7F, sizeof out);
        CharModel_GetLocatorMatrices(s, nullptr, &character, out);
        for (int32_t i = 0; i < kCharLocatorMatrices; ++i)
            ASSERT_EQ(std::memcmp(&out[i], &identity, sizeof identity), 0) << i;
    }
    CharModel_GetLocatorMatrices(&scene, nullptr, nullptr, nullptr);  // nowhere to write
}

// Animation lookup for the fixture: no name is ever found, as the locator test plays no
// animations.
int32_t CharHelpersTest_noAnimId(const char*) { return -1; }

// An instance of a model whose scene names locators 0 and 2 (and has joint
// entries for 0 to 2), posed with joint 0 ten units up.
class LocatorMatricesTest : public CharAnimFixture {
protected:
    LocatorMatricesTest() : CharAnimFixture("locator matrix tests", CharHelpersTest_noAnimId) {}
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function only. The wrapper makes
        // this one stop too, before it uses a fixture pointer that may not be set.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        QoMtxSetIdentity(&skeletonJoint.bind);
        skeletonJoint.parent = 255;
        charModel.skeleton = {1, &skeletonJoint, 0, nullptr};
        charModel.jointToMatrix = jointToMatrix;
        charModel.jointToMatrixCount = 1;
        // All three locators hang on joint 0, each with its own offset along X of 1, 2 or 3, so a
        // result can be traced back to its locator. Row 3 of a matrix holds the translation.
        for (int32_t i = 0; i < 3; ++i) {
            locators[i].joint = 0;
            QoMtxSetIdentity(&locators[i].offset);
            locators[i].offset.m[3][0] = float(i + 1);
        }
        charModel.locatorJoints = locators;
        charModel.locatorJointCount = 3;
        fixture->scene.charModel = &charModel;
        fixture->scene.locatorCount = 3;
        inst = CharSysAllocInstance();
        ASSERT_NE(inst, nullptr);
        inst->Init(&fixture->def, nullptr);
        inst->modelVariant = -1;
        // The instance's own joint array is set aside and replaced by a one-joint pose that
        // belongs to this fixture. TearDown has to undo this before the instance is freed.
        ownJoints = inst->joints;
        ownJointCount = inst->jointCount;
        QoMtxSetIdentity(&pose);
        pose.m[3][1] = 10.0f;
        inst->joints = &pose;
        inst->jointCount = 1;
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when inst may still be null. Joints and count
        // go back first, so that Free works on the instance's own array and not on the fixture's
        // member.
        if (inst) {
            inst->joints = ownJoints;
            inst->jointCount = ownJointCount;
            inst->Free();
            CharSysFreeInstance(inst);
        }
        CharInstResetForTests();
        // The scene belongs to the base fixture, while charModel is a member here, so the link is
        // cut before the base tears its part down.
        fixture->scene.charModel = nullptr;
        CharAnimFixture::TearDown();
    }

    QoSkelJoint skeletonJoint = {};
    uint8_t jointToMatrix[1] = {0};
    QoCharLocatorJoint locators[3] = {};
    QoCharModel charModel = {};
    CharInst* inst = nullptr;
    QoMtx* ownJoints = nullptr;
    int32_t ownJointCount = 0;
    QoMtx pose;
};

TEST_F(LocatorMatricesTest, PosedLocatorsOfTheSceneAndIdentityForTheRest) {
    GameObject character{};
    character.charInst = inst;
    QoMtx out[kCharLocatorMatrices];
    // Through the context, and through the character's own instance.
    for (const CharInst* context :
         {static_cast<const CharInst*>(inst), static_cast<const CharInst*>(nullptr)}) {
        std::memset(out, 0x7F, sizeof out);
        CharModel_GetLocatorMatrices(&fixture->scene, context, &character, out);
        for (int32_t i = 0; i < kCharLocatorMatrices; ++i) {
            // A posed locator is its offset carried by the joint: locator 2 ends up at X = 3 from
            // the offset and Y = 10 from the pose. The others stay at the origin.
            const bool posed = i == 0 || i == 2;  // locator 1 has a joint but no scene entry
            EXPECT_EQ(out[i].m[3][0], posed ? float(i + 1) : 0.0f) << i;
            EXPECT_EQ(out[i].m[3][1], posed ? 10.0f : 0.0f) << i;
            EXPECT_EQ(out[i].m[0][0], 1.0f) << i;
            EXPECT_EQ(out[i].m[3][3], 1.0f) << i;
        }
    }
}

// ---- Character effect tables ----------------------------------------------------------

TEST_F(CharHelpersTest, EffectTableStartsOnlyFilledSlotsInRange) {
    const int32_t types[3] = {5, -1, 7};
    const CharFxTable table = {0, 3, types};
    const CharFxTable noTypes = {0, 3, nullptr};
    const QoVec at = {1.0f, 2.0f, 3.0f};
    struct Case {
        const CharFxTable* table;
        int32_t slot;
        int32_t result;
    };
    // A type of -1 marks an empty slot. Slots 3 and -1 lie outside the three entries, and a
    // missing table or type list must give 0 too, without being read.
    const Case cases[] = {{&table, 0, 1},  {&table, 2, 1},  {&table, 1, 0},  {&table, 3, 0},
                          {&table, -1, 0}, {nullptr, 0, 0}, {&noTypes, 0, 0}};
    for (const Case& c : cases) {
        EmitterCallsResetForTests();
        g_particlesLastEmit = ParticleEmitRequest{};
        EXPECT_EQ(CharFx_Start(c.table, c.slot, &at), c.result) << c.slot;
        EXPECT_EQ(CharFx_StartAtXYZ(c.table, c.slot, 4.0f, 5.0f, 6.0f), c.result) << c.slot;
        EXPECT_EQ(CharFx_StartDir(c.table, c.slot, &at, &at, &at), c.result) << c.slot;
        EXPECT_EQ(CharFx_Emit(c.table, c.slot, &at, 1.0f, nullptr), c.result) << c.slot;
        EXPECT_EQ(CharFx_EmitRotated(c.table, c.slot, &at, 1.0f, 1, 2), c.result) << c.slot;
        EXPECT_EQ(CharFx_EmitWithMatrix(c.table, c.slot, &at, 1.0f, nullptr), c.result) << c.slot;
        // Three effects and three emissions.
        EXPECT_EQ(Emitter_LastCall.effects, c.result ? 3 : 0) << c.slot;
        EXPECT_EQ(g_particlesLastEmit.calls, c.result ? 3 : 0) << c.slot;
    }
    // The started effects' types and points.
    EXPECT_EQ(CharFx_StartAtXYZ(&table, 2, 4.0f, 5.0f, 6.0f), 1);
    EXPECT_EQ(Emitter_LastCall.type, 7);
    EXPECT_EQ(Emitter_LastCall.position[2], 6.0f);
    const QoVec up = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(CharFx_StartDir(&table, 0, &at, &up, &at), 1);
    EXPECT_EQ(Emitter_LastCall.type, 5);
    EXPECT_EQ(Emitter_LastCall.position[1], 2.0f);
    EXPECT_EQ(Emitter_LastCall.directions[0].y, 1.0f);
    EXPECT_EQ(Emitter_LastCall.directions[1].z, 3.0f);
}

TEST_F(CharHelpersTest, EffectTableEmitsForPositiveDurationsWithTheirPlacement) {
    const int32_t types[2] = {5, 9};
    const CharFxTable table = {0, 2, types};
    const QoVec target = {1.0f, 1.0f, 1.0f};
    // NaN belongs with the refused durations: only a duration that compares greater than 0 may
    // emit.
    for (const float duration : {0.0f, -1.0f, NAN}) {
        EXPECT_EQ(CharFx_Emit(&table, 0, &target, duration, nullptr), 0);
        EXPECT_EQ(CharFx_EmitRotated(&table, 0, &target, duration, 0, 0), 0);
        EXPECT_EQ(CharFx_EmitWithMatrix(&table, 0, &target, duration, nullptr), 0);
    }
    EXPECT_EQ(g_particlesLastEmit.calls, 0);

    const QoVec offset = {0.5f, 0.25f, -1.0f};
    EXPECT_EQ(CharFx_Emit(&table, 1, &target, 2.0f, &offset), 1);
    // A reference to the global, not a copy, so the checks below see the latest request after each
    // further call.
    const ParticleEmitRequest& r = g_particlesLastEmit;
    EXPECT_EQ(r.type, 9);
    EXPECT_EQ(r.position.x, target.x);
    EXPECT_EQ(r.duration, 2.0f);
    EXPECT_EQ(r.frame.m[3][0], 0.5f);
    EXPECT_EQ(r.frame.m[3][2], -1.0f);
    EXPECT_EQ(r.frame.m[0][0], 1.0f);
    // Follows an emission with an offset of 0.5, so a zero here shows that the frame is rebuilt
    // for each request and keeps nothing from the one before.
    EXPECT_EQ(CharFx_Emit(&table, 1, &target, 2.0f, nullptr), 1);  // no offset: zero
    EXPECT_EQ(r.frame.m[3][0], 0.0f);

    // Turned about Z first, then about Y.
    EXPECT_EQ(CharFx_EmitRotated(&table, 0, &target, 0.5f, 0x1000, 0x2000), 1);
    QoMtx aboutZ, aboutY, turned;
    QoMtxSetRotZ(&aboutZ, 0x1000);
    QoMtxSetRotY(&aboutY, 0x2000);
    QoMtxMul(&turned, &aboutZ, &aboutY);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(r.frame.m[i][j], turned.m[i][j], 1e-6f) << i << j;
    EXPECT_EQ(r.duration, 0.5f);

    // A quarter turn about X before the given matrix: Y turns onto Z.
    QoMtx given;
    std::memset(&given, 0, sizeof given);
    for (int32_t i = 0; i < 4; ++i)
        given.m[i][i] = 1.0f;
    given.m[3][0] = 3.0f;
    EXPECT_EQ(CharFx_EmitWithMatrix(&table, 0, &target, 1.0f, &given), 1);
    // After a quarter turn the Y row has nothing left along Y and a full unit along Z. Either sign
    // is accepted, while the X row and the given translation of 3 come through unchanged.
    EXPECT_NEAR(r.frame.m[1][1], 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(r.frame.m[1][2]), 1.0f, 1e-5f);
    EXPECT_NEAR(r.frame.m[0][0], 1.0f, 1e-5f);
    EXPECT_EQ(r.frame.m[3][0], 3.0f);
}

// ---- Lists and memory -------------------------------------------------------------------

TEST_F(CharHelpersTest, NameListFindsFromStartWithoutCase) {
    NameListRecord records[4] = {};
    std::strcpy(records[0].name, "Alpha");
    std::strcpy(records[1].name, "beta");
    std::strcpy(records[2].name, "ALPHA");
    // All 16 bytes are used and there is no terminating zero, so the comparison has to stop at the
    // size of the field. The 17-letter name that begins with the same letters must not match it.
    std::memcpy(records[3].name, "ABCDEFGHIJKLMNOP", 16);  // fills the name, no end
    struct Case {
        int32_t start;
        int32_t end;
        const char* name;
        int32_t found;
    };
    // The range runs from start up to but not including end, and the first match in it wins: from
    // 0 "alpha" finds record 0, from 1 it finds record 2. A negative start, a start at or past the
    // end, and an empty or null name all give -1.
    const Case cases[] = {
        {0, 4, "alpha", 0},
        {1, 4, "alpha", 2},
        {0, 4, "BETA", 1},
        {0, 4, "delta", -1},
        {0, 2, "ALPHA", 0},
        {1, 2, "alpha", -1},  // the end is not searched
        {0, 4, "abcdefghijklmnop", 3},
        {0, 4, "abcdefghijklmnopq", -1},
        {0, 4, "", -1},
        {4, 4, "alpha", -1},
        {9, 4, "alpha", -1},  // start beyond the end
        {-1, 4, "alpha", -1},
        {0, 4, nullptr, -1},
    };
    for (const Case& c : cases) {
        const NameList list = {c.start, c.end, records};
        EXPECT_EQ(NameList_Find(&list, c.name), c.found)
            << c.start << " " << (c.name ? c.name : "null");
    }
    EXPECT_EQ(NameList_Find(nullptr, "alpha"), -1);
}

TEST_F(CharHelpersTest, ZeroedBumpAllocAlignsZeroesAndStopsBeforeTheEnd) {
    // The buffer is aligned to 32 itself, so the offsets in the cases can be read as aligned
    // positions directly.
    alignas(32) uint8_t buffer[256];
    std::memset(buffer, 0xAA, sizeof buffer);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer);
    struct Case {
        uintptr_t cursor;
        uintptr_t end;
        uint32_t size;
        bool given;
        uintptr_t block;
    };
    // The cursor is rounded up to a multiple of 32, and the block must end strictly before the
    // end. From 64, 191 bytes end at 255 and fit, while 192 would end at 256 and are refused. From
    // 225 the rounding alone reaches 256, so even one byte is too many. A size of 0 returns the
    // aligned position and leaves the cursor there.
    const Case cases[] = {
        {1, 256, 40, true, 32},          {32, 256, 0, true, 32},
        {64, 256, 191, true, 64},  // ends one before the end
        {64, 256, 192, false, 0},  // would end at the end
        {225, 256, 1, false, 0},   // aligned to the end itself
        {0, 256, 0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : cases) {
        uintptr_t cursor = base + c.cursor;
        void* block = ZeroedBump_Alloc(&cursor, base + c.end, c.size);
        if (!c.given) {
            EXPECT_EQ(block, nullptr) << c.cursor << " " << c.size;
            // A refused request leaves the cursor exactly where it was, without even the alignment
            // applied, so a smaller request can still follow.
            EXPECT_EQ(cursor, base + c.cursor);
            continue;
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block), base + c.block) << c.cursor;
        EXPECT_EQ(cursor, base + c.block + c.size);
    }
    // The bytes given are zero; the ones after them are untouched.
    std::memset(buffer, 0xAA, sizeof buffer);
    // Offset 3 rounds up to 32, so the block covers bytes 32 to 71. Byte 31, in the gap skipped
    // for alignment, and byte 72, just past the block, must keep the fill pattern.
    uintptr_t cursor = base + 3;
    auto* block = static_cast<uint8_t*>(ZeroedBump_Alloc(&cursor, base + 256, 40));
    ASSERT_NE(block, nullptr);
    for (int32_t i = 0; i < 40; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[40], 0xAA);
    EXPECT_EQ(buffer[31], 0xAA);
    // Rounding this cursor up to 32 would run past the largest address and wrap to 0, which then
    // looks like plenty of room. The request has to be refused instead.
    uintptr_t high = UINTPTR_MAX - 3;
    EXPECT_EQ(ZeroedBump_Alloc(&high, UINTPTR_MAX, 1), nullptr);
    EXPECT_EQ(ZeroedBump_Alloc(nullptr, base + 256, 1), nullptr);
}

TEST_F(CharHelpersTest, FreeingTheCustomiserBlockDetachesItAndReturnsItToThePool) {
    GameObject character{};
    CharCustomiserBlock* block = CustomiserPool_Alloc();
    ASSERT_NE(block, nullptr);
    // Attaching sets flag bits on the character as well as the pointer. The headings are given
    // values after this, so that freeing has something to clear.
    CustomiserBlock_Attach(block, &character);
    character.customiserFlags |= 0x04;  // not the block's
    character.heading = 0x1234;
    character.targetHeading = 0x2345;
    character.heading2 = 0x3456;
    EXPECT_EQ(character.customiser, block);
    EXPECT_EQ(CustomiserPool_InUse(), 1);

    Char_FreeCustomiserBlock(&character);
    EXPECT_EQ(character.customiser, nullptr);
    // Exact equality checks two things at once: the bits that came with the block are gone, and
    // the unrelated bit 0x04 is still there.
    EXPECT_EQ(character.customiserFlags, 0x04);
    EXPECT_EQ(character.heading, 0);
    EXPECT_EQ(character.targetHeading, 0);
    EXPECT_EQ(character.heading2, 0);
    EXPECT_EQ(block->owner, nullptr);
    EXPECT_EQ(CustomiserPool_InUse(), 0);

    // Nothing more to free; the block cannot be given back twice.
    character.heading = 0x1111;
    Char_FreeCustomiserBlock(&character);
    Char_FreeCustomiserBlock(nullptr);
    EXPECT_EQ(character.heading, 0x1111);
    // The pool refuses a block that is already free, one that was never its own, and null,
    // reporting false each time.
    EXPECT_FALSE(CustomiserPool_Free(block));
    CharCustomiserBlock stranger{};
    EXPECT_FALSE(CustomiserPool_Free(&stranger));
    EXPECT_FALSE(CustomiserPool_Free(nullptr));

    // A block the character does not hold leaves the character's own alone.
    CharCustomiserBlock* own = CustomiserPool_Alloc();
    CharCustomiserBlock* other = CustomiserPool_Alloc();
    CustomiserBlock_Attach(own, &character);
    character.heading = 0x2222;
    // Detaching acts only if the character holds the very block that is passed in. Otherwise the
    // pointer, the headings and the flag bits stay as they are.
    CustomiserBlock_Detach(other, &character);
    EXPECT_EQ(character.customiser, own);
    EXPECT_EQ(character.heading, 0x2222);
    EXPECT_NE(character.customiserFlags & kCharCustomiserBits, 0);
}

TEST_F(CharHelpersTest, CustomiserPoolRunsOutAndComesBackZeroed) {
    std::vector<CharCustomiserBlock*> blocks;
    for (int32_t i = 0; i < kCustomiserPoolBlocks; ++i) {
        blocks.push_back(CustomiserPool_Alloc());
        ASSERT_NE(blocks.back(), nullptr);
        // Dirties each block, so that the zero found at the end must come from the pool and not
        // from fresh memory.
        blocks.back()->data[0] = 0x5A;
    }
    // An exhausted pool answers with null, so callers have to check the result.
    EXPECT_EQ(CustomiserPool_Alloc(), nullptr);
    // A pointer into the middle of a block in use is not a block.
    auto* inside = reinterpret_cast<CharCustomiserBlock*>(blocks[3]->data + 8);
    EXPECT_FALSE(CustomiserPool_Free(inside));
    EXPECT_EQ(CustomiserPool_InUse(), kCustomiserPoolBlocks);
    EXPECT_TRUE(CustomiserPool_Free(blocks[3]));
    // All other blocks are still taken, so the pool can only hand back the one just freed, and its
    // old contents must be gone.
    CharCustomiserBlock* again = CustomiserPool_Alloc();
    EXPECT_EQ(again, blocks[3]);
    EXPECT_EQ(again->data[0], 0);
}

}  // namespace
