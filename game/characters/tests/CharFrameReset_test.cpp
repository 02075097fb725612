// The per-frame action bookkeeping and the small steps the movement controls
// call, on characters built in code: button taps and holds through frames
// and fades, the short timers, the heavy-fall wall test, hand colours, the
// follow step, the side-view facing, the speed fractions and the sock speed.
#include "game/characters/CharFrameReset.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/RtlTestLights.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Most tests set a few fields on one character, run Char_FrameReset through Frame, and check what
// was cleared, counted or kept. The rest call the smaller steps directly: following a player,
// side-view facing, speed fractions, sock speed and the puppet timer. These steps also read global
// state such as the current world, area list, camera, fade and frame time, so the fixture resets
// it before and after each test. Frames last 0.1 s, which lets the tables give times as whole
// numbers of frames.
constexpr float kFrameResetDt = 0.1f;

class CharFrameResetTest : public ::testing::Test {
protected:
    // Reset comes first because it zeroes the frame time and other globals that the rest of the
    // setup fills in. The context ids are assigned before a test compares against them.
    void SetUp() override {
        Reset();
        CharContextIds_SetAll();
        typeFixture.Apply(&ch);
        ch.input = &pad;
        // Without this bit a frame only clears the per-frame requests, and the holds and timers
        // stand still.
        ch.scheduleFlags = kCharScheduleStepped;
        ch.beamLight = -1;
        ch.groundY = kGameObjectNoGround;
        ch.ctx.contextId = -1;
        // Bytes of 255 read as -1 in the signed hand colours, so the type starts with no colours.
        std::memset(typeFixture.data.streakColours, 255, sizeof typeFixture.data.streakColours);
        level.flags = kLevelFlagHub;
        world.level = &level;
        WorldInfo_Current = &world;
        // The area list is this single member, so a test changes the current area by writing to
        // area.flags.
        Areas_List = &area;
        Areas_Count = 1;
        currentAreaIndex = 0;
        GameFrameTime = kFrameResetDt;
    }
    void TearDown() override {
        // The globals point at members of the fixture, so they are dropped before those members
        // are destroyed.
        WorldInfo_Current = nullptr;
        Areas_List = nullptr;
        Areas_Count = 0;
        Reset();
        CharContextIdsResetForTests();
    }
    // Used at both ends of a test, so state left over by an earlier test does not reach this one
    // and none is passed on. Resetting the random generator also makes the jitter repeat from run
    // to run.
    static void Reset() {
        QoSeamsResetForTests();
        RtlTestLights_Reset();
        LevelSeamsResetForTests();
        PlayerSlotsResetForTests();
        CheatsResetForTests();
        ScreenFadeResetForTests();
        GameRandom_Reset();
        GameCam_Main = GameCamera{};
        Game_BuilderArea = 0;
        GameFrameTime = 0.0f;
    }
    // One stepped frame with the buttons held (and those pressed this frame).
    void Frame(uint32_t held, uint32_t pressed = 0) {
        // Only the buttons are written. The stick keeps what the test gave it, which the
        // heavy-fall cases rely on.
        pad.held = held;
        pad.pressed = pressed;
        Char_FrameReset(&ch);
    }

    CharPlacementTypeFixture typeFixture;
    GameObject ch{};
    PadInput pad{};
    WorldInfo world{};
    LevelData level{};
    AreaData area{};
};

// ---- Buttons -------------------------------------------------------------------------

TEST_F(CharFrameResetTest, TapsAreShortPressesReportedForOneFrame) {
    struct Case {
        const char* what;
        uint32_t button;
        uint32_t tap;
        bool builder;
        // The tag button has a longer tap limit in a builder area: 0.5 s is too long without the
        // builder but still a tap with it.
        int32_t heldFrames;  // of 0.1 s
        bool tapped;
    };
    const Case cases[] = {
        {"action, 0.2 s", kCharActionButton, kCharAreaActionTap, false, 2, true},
        {"action, 0.3 s", kCharActionButton, kCharAreaActionTap, false, 3, false},
        {"special, 0.2 s", kCharSpecialButton, kCharAreaSpecialTap, false, 2, true},
        {"special, 0.3 s", kCharSpecialButton, kCharAreaSpecialTap, false, 3, false},
        {"tag, 0.3 s", kCharFourthButton, kCharAreaTagTap, false, 3, true},
        {"tag, 0.5 s", kCharFourthButton, kCharAreaTagTap, false, 5, false},
        {"tag, 0.5 s with the builder", kCharFourthButton, kCharAreaTagTap, true, 5, true},
        {"tag, 0.8 s with the builder", kCharFourthButton, kCharAreaTagTap, true, 8, false},
    };
    // The limits lie between the pairs of cases: 0.2 and 0.3 s for action and special, 0.3 and 0.5
    // s for tag, and 0.5 and 0.8 s for tag with the builder.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        area.flags = k.builder ? kAreaFlagBuilder : 0u;
        ch.areaFlags = 0;
        // Hold times are cleared so that an earlier case's hold does not add to this one.
        ch.whipHoldTime = ch.whipHoldTimeAlt = ch.tagHoldTime = 0.0f;
        for (int32_t f = 0; f < k.heldFrames; ++f) {
            // The press is reported on the first frame only, and that frame already counts as 0.1
            // s of holding. The tap must not show while the button is still down.
            Frame(k.button, f == 0 ? k.button : 0);
            EXPECT_FALSE(ch.areaFlags & k.tap);
        }
        // Letting go decides the tap, from the time held up to then.
        Frame(0);
        EXPECT_EQ((ch.areaFlags & k.tap) != 0, k.tapped);
        Frame(0);  // for one frame only
        EXPECT_FALSE(ch.areaFlags & k.tap);
    }
}

TEST_F(CharFrameResetTest, APressHeldThroughAFadeIsNoTapUntilPressedAfresh) {
    Frame(kCharActionButton, kCharActionButton);
    EXPECT_FLOAT_EQ(ch.whipHoldTimeAlt, kFrameResetDt);
    // A fade has to be selected before its level has an effect here, so the test stops if the
    // selection fails.
    ASSERT_EQ(Fade_Select(0), 1);
    Fade_SetLevel(0.5f);
    Frame(kCharActionButton);
    // The fade throws away the 0.1 s already held and marks all three buttons to be ignored,
    // although only the action button is down.
    EXPECT_EQ(ch.whipHoldTimeAlt, 0.0f);
    EXPECT_TRUE(ch.areaFlags & kCharAreaActionIgnore);
    EXPECT_TRUE(ch.areaFlags & kCharAreaSpecialIgnore);
    EXPECT_TRUE(ch.areaFlags & kCharAreaTagIgnore);
    Fade_SetLevel(0.0f);
    // No new press is reported, so the ignore bit stays and the hold is not counted, even with the
    // fade over.
    Frame(kCharActionButton);  // still held after the fade
    EXPECT_EQ(ch.whipHoldTimeAlt, 0.0f);
    Frame(0);  // let go: no tap
    EXPECT_FALSE(ch.areaFlags & kCharAreaActionTap);
    // A fresh press clears the ignore bit without counting; the next frames do.
    Frame(kCharActionButton, kCharActionButton);
    EXPECT_FALSE(ch.areaFlags & kCharAreaActionIgnore);
    EXPECT_EQ(ch.whipHoldTimeAlt, 0.0f);
    // This frame brings the hold to 0.1 s, short enough for the release that follows to be a tap.
    Frame(kCharActionButton);
    Frame(0);
    EXPECT_TRUE(ch.areaFlags & kCharAreaActionTap);
}

TEST_F(CharFrameResetTest, AFrameThatIsNotSteppedOnlyClearsTheRequests) {
    // 3 is just a value other than -1, so that the reset of these fields can be seen.
    ch.handEffectLocator = ch.attachedBolt = ch.attachedBoltLocator = ch.glowIndex = 3;
    ch.boomerangLaunch = 1;
    ch.areaFlags = 0x100 | 0x400000 | kCharAreaActionTap;
    // The same bit value 0x400000 is cleared in areaFlags but kept in followFlags, so the two sets
    // of flags must not be mixed up.
    ch.followFlags = 0x10 | 0x20000000 | 0x400000;
    ch.controlFlags2 = 0x8;
    ch.tetherFlags = 0x4;
    ch.jitter = {1.0f, 1.0f, 1.0f};
    ch.whipHoldTimeAlt = 0.1f;
    ch.heavyFallTime = 0.05f;
    // Takes away the stepped bit that SetUp gave.
    ch.scheduleFlags = 0;
    Frame(kCharActionButton);
    EXPECT_EQ(ch.handEffectLocator, -1);
    EXPECT_EQ(ch.attachedBolt, -1);
    EXPECT_EQ(ch.attachedBoltLocator, -1);
    EXPECT_EQ(ch.glowIndex, -1);
    EXPECT_EQ(ch.boomerangLaunch, 0);
    EXPECT_EQ(ch.areaFlags, kCharAreaActionTap);  // last frame's tap waits for a stepped frame
    EXPECT_EQ(ch.followFlags, 0x400000u);
    EXPECT_EQ(ch.controlFlags2, 0u);
    EXPECT_EQ(ch.tetherFlags, 0u);
    // The pose offsets are stepped once even in a frame that is not a stepped one.
    EXPECT_EQ(QoSeamCalls("Char_PoseOffsetSeeks"), 1);
    // The hold time and the timers stand still.
    EXPECT_EQ(ch.whipHoldTimeAlt, 0.1f);
    EXPECT_EQ(ch.heavyFallTime, 0.05f);
    EXPECT_EQ(ch.jitter.x, 1.0f);
}

TEST_F(CharFrameResetTest, ASteppedFrameRefreshesTheFrameBookkeeping) {
    // The jitter starts far outside its range of -0.015 to 0.015, so old values cannot pass for
    // fresh ones.
    ch.jitter = {1.0f, 1.0f, 1.0f};
    // The character itself serves as a handy non-null pointer; only the clearing matters.
    ch.threatPunch = ch.threatWhip = &ch;
    ch.blockObject = &ch;
    ch.followFlags = 0x4 | 0x1000 | 0x8000;
    ch.areaFlags = 0x80000 | 0x800000 | 0x2000000;
    ch.lookCount = 3;
    ch.glowOn = 0;
    ch.hoverLift = 2.0f;
    // Light 7 is switched on and handed to the character, so that the frame has a light to turn
    // off.
    ch.beamLight = 7;
    rtlEnable(7, 1);
    Frame(0);
    for (float j : {ch.jitter.x, ch.jitter.y, ch.jitter.z}) {
        EXPECT_GE(j, -0.015f);
        EXPECT_LE(j, 0.015f);
    }
    EXPECT_EQ(ch.threatPunch, nullptr);
    EXPECT_EQ(ch.threatWhip, nullptr);
    EXPECT_EQ(ch.blockObject, nullptr);
    EXPECT_EQ(ch.followFlags, 0u);
    EXPECT_EQ(ch.areaFlags, 0u);
    EXPECT_EQ(ch.lookCount, 0);
    EXPECT_EQ(ch.glowOn, 1);
    EXPECT_EQ(ch.hoverLift, 0.0f);
    EXPECT_FALSE(RtlTestLights_On(7));
    // The shooting bit stays while shooting.
    ch.ctx.contextId = int16_t(CharContextId_Shoot);
    ch.followFlags = 0x1000;
    Frame(0);
    EXPECT_EQ(ch.followFlags, 0x1000u);
}

// ---- Timers -----------------------------------------------------------------------------

TEST_F(CharFrameResetTest, GroundGraceAndSlowBitFollowTheCharacter) {
    // On the ground spinHoldTime is refilled to 0.2 s, and in the air it falls by the frame time:
    // 0.2 - 0.1 = 0.1. It stops at 0, and sliding clears it even with the ground underfoot.
    struct Case {
        const char* what;
        bool slide;
        uint8_t onGround;
        float before;
        float after;
    };
    const Case cases[] = {
        {"on the ground", false, 1, 0.0f, 0.2f},
        {"sliding", true, 1, 0.2f, 0.0f},
        {"in the air", false, 0, 0.2f, 0.1f},
        {"in the air, run out", false, 0, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ch.ctx.contextId = int16_t(k.slide ? CharContextId_Slide : -1);
        ch.onGround = k.onGround;
        ch.spinHoldTime = k.before;
        Frame(0);
        EXPECT_NEAR(ch.spinHoldTime, k.after, 1e-6f);
    }
    ch.slowTime = 1.0f;
    Frame(0);
    // Bit 0x2 is worked out from slowTime in each of these frames: set while time is left, gone
    // once it is 0.
    EXPECT_TRUE(ch.tetherFlags & 0x2);
    ch.slowTime = 0.0f;
    Frame(0);
    EXPECT_FALSE(ch.tetherFlags & 0x2);
}

// ---- The heavy fall ------------------------------------------------------------------------

// A player jumping up against a wall ahead of it (+z), its feet well above the
// ground; each case changes one thing.
TEST_F(CharFrameResetTest, TheHeavyFallStartsOnlyAgainstASteepFaceAhead) {
    struct Case {
        const char* what;
        // Applied after the whole starting state has been written, so each case differs from a
        // holding one only by what its function changes.
        void (*change)(GameObject& c, PadInput& p, AreaData& a);
        bool holds;
    };
    const Case cases[] = {
        {"pushing toward the wall", [](GameObject&, PadInput&, AreaData&) {}, true},
        {"only moving toward it",
         [](GameObject& c, PadInput& p, AreaData&) {
             // With the stick released, movement along +z is enough on its own to count as going
             // toward the wall.
             p.stickMag = 0.0f;
             c.vel = {0.0f, 0.0f, 2.0f};
         },
         true},
        {"neither pushing nor moving",
         [](GameObject&, PadInput& p, AreaData&) { p.stickMag = 0.0f; }, false},
        {"pushing away", [](GameObject& c, PadInput&, AreaData&) { c.targetHeading = 0x8000; },
         false},
        {"before half the jump time",
         [](GameObject& c, PadInput&, AreaData&) { c.ctx.ctxTimer = 0.4f; }, false},
        {"a vertical wall (normal y 0)",
         [](GameObject& c, PadInput&, AreaData&) {
             // Only the first three of the six contact floats are replaced: the normal.
             const float n[3] = {0.0f, 0.0f, -1.0f};
             std::memcpy(c.lastContact, n, sizeof n);
         },
         false},
        {"a slope (normal y 0.7072)",
         [](GameObject& c, PadInput&, AreaData&) {
             // 0.7072 is just above the cosine of 45 degrees (0.7071), so this face is too flat.
             // The starting normal has y 0.5 and is steep enough, while y 0 above is refused as
             // upright.
             const float n[3] = {0.0f, 0.7072f, -0.707f};
             std::memcpy(c.lastContact, n, sizeof n);
         },
         false},
        {"ground under the feet", [](GameObject& c, PadInput&, AreaData&) { c.onGround = 2; },
         false},
        {"no contact", [](GameObject& c, PadInput&, AreaData&) { c.contactValid = 0; }, false},
        {"feet near the ground", [](GameObject& c, PadInput&, AreaData&) { c.groundY = 0.8f; },
         false},
        {"a vehicle area", [](GameObject&, PadInput&, AreaData& a) { a.flags = kAreaFlagVehicle; },
         false},
        {"not player-controlled", [](GameObject& c, PadInput&, AreaData&) { c.charFlags = 0; },
         false},
        {"sliding",
         [](GameObject& c, PadInput&, AreaData&) {
             c.ctx.contextId = int16_t(CharContextId_Slide);
         },
         false},
    };
    // With a jump time of 1 s the half-way point is 0.5 s. The starting ctxTimer of 0.5 just
    // reaches it and the case with 0.4 does not.
    typeFixture.data.jumpAirTime = 1.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        area.flags = 0;
        ch.charFlags = kCharFlagPlayerControlled;
        ch.ctx.contextId = int16_t(CharContextId_Jump);
        ch.ctx.ctxTimer = 0.5f;
        ch.onGround = 0;
        ch.contactValid = 1;
        ch.pos = {0.0f, 1.0f, 0.0f};
        ch.boxMin = {-0.5f, 1.0f, -0.5f};
        ch.groundY = 0.0f;
        // The limit is a sixth of the height: 1.6 / 6 = 0.267. The feet start 1.0 above the
        // ground; with groundY at 0.8 only 0.2 is left and the test fails.
        ch.collisionHeight = 1.6f;  // the feet must be above 0.267
        ch.vel = {0.0f, 0.0f, 0.0f};
        ch.targetHeading = 0;
        pad.stickMag = 1.0f;
        // The normal points along -z, back at a character that heads along +z, and has length 1:
        // 0.25 + 0.75.
        const float contact[6] = {0.0f, 0.5f, -0.866f, 0.0f, 1.5f, 0.4f};
        std::memcpy(ch.lastContact, contact, sizeof contact);
        ch.heavyFallTime = 0.0f;
        k.change(ch, pad, area);
        // The wall test is asked first, on the state as the case left it; the frame then has to
        // reach the same answer, adding 0.1 s to heavyFallTime or leaving it at 0.
        EXPECT_EQ(HeavyFall_WallTest(&ch), k.holds ? 1 : 0);
        Frame(0);
        EXPECT_FLOAT_EQ(ch.heavyFallTime, k.holds ? 0.1f : 0.0f);
    }
    // Once it no longer holds the time runs out.
    ch.heavyFallTime = 0.1f;
    Frame(0);
    EXPECT_NEAR(ch.heavyFallTime, 0.0f, 1e-6f);
}

// ---- Hand colours --------------------------------------------------------------------------

TEST_F(CharFrameResetTest, HandColoursComeFromTheTypeUnlessAnExtraOverridesAPlayers) {
    CheatRecord umbrane = {"CHEAT_UMBRANE", nullptr, 0, 0};
    CheatRecord glaives = {"CHEAT_SUPERGLAIVES", nullptr, 0, 0};
    CheatEntry list[3] = {};
    list[0].record = &umbrane;
    list[1].record = &glaives;
    Cheats_SetList(list);
    // 255 is read as -1, no colour for that hand, and the overrides keep it: the second entry is
    // -1 in every expected row.
    const uint8_t own[4] = {1, 255, 4, 2};
    std::memcpy(typeFixture.data.streakColours, own, sizeof own);
    struct Case {
        const char* what;
        int8_t slot;
        bool umbrane, glaives;
        float powerUp;
        int8_t expected[4];
    };
    // Umbrane gives colour 0 and comes before super glaives, as the row with both active shows.
    // Super glaives and a power-up both give 3. Without a player slot the type's own colours stay,
    // whatever is active.
    const Case cases[] = {
        {"no extras", 0, false, false, 0.0f, {1, -1, 4, 2}},
        {"umbrane", 0, true, true, 0.0f, {0, -1, 0, 0}},
        {"super glaives", 1, false, true, 0.0f, {3, -1, 3, 3}},
        {"a power-up", 1, false, false, 2.0f, {3, -1, 3, 3}},
        {"no player slot", -1, true, true, 2.0f, {1, -1, 4, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        list[0].active = k.umbrane;
        list[1].active = k.glaives;
        ch.playerIndex = k.slot;
        ch.powerUpTime = k.powerUp;
        // Filled with 5 so that the return to -1 is visible in each case.
        std::memset(ch.bladeColour, 5, sizeof ch.bladeColour);
        Frame(0);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(ch.handColour[i], k.expected[i]) << i;
            EXPECT_EQ(ch.bladeColour[i], -1) << i;
        }
    }
}

TEST_F(CharFrameResetTest, TheHoverPhaseCarriesOverOnlyForHoveringKinds) {
    struct Case {
        uint32_t kindFlags;
        uint8_t group;
        uint8_t kept;
    };
    // A hover phase of 2 drops to 0 for a plain kind. Either of the two kind flags or group 20 is
    // enough to keep it.
    const Case cases[] = {{0, 0, 0}, {0x40, 0, 2}, {0x8000, 0, 2}, {0, 20, 2}};
    for (const Case& k : cases) {
        typeFixture.type.kindFlags = k.kindFlags;
        typeFixture.data.group = k.group;
        ch.hoverPhase = 2;
        Frame(0);
        EXPECT_EQ(ch.hoverPhase, k.kept) << k.kindFlags << " " << int(k.group);
    }
}

// ---- Follow and side view ------------------------------------------------------------------

TEST_F(CharFrameResetTest, TheFollowerJoinsTheFirstPlayerControlledCharacter) {
    GameObject other{}, leader{};
    typeFixture.Apply(&other);
    typeFixture.Apply(&leader);
    leader.charFlags = kCharFlagPlayerControlled;
    leader.pos = {4.0f, 1.0f, 2.0f};
    // Only heading2 is set on the leader, so the follower's heading and heading2 both have to come
    // from it.
    leader.heading2 = 0x3000;
    // This slot comes before the leader's but is passed over, as are the empty ones.
    PlayerCharacters[1] = &other;  // not player-controlled
    PlayerCharacters[5] = &leader;
    // The second round runs with a locked heading: the position and both headings are still taken
    // over, but targetHeading keeps its 0x100.
    for (bool locked : {false, true}) {
        ch.vel = {1.0f, 1.0f, 1.0f};
        ch.wantedVel = {1.0f, 0.0f, 1.0f};
        ch.turnDelay = ch.areaTurnTime = 0.1f;
        ch.targetHeading = 0x100;
        ch.modeFlags = locked ? kModeFlagHeadingLocked : 0u;
        EXPECT_EQ(Char_FollowPlayer(&ch), &leader);
        EXPECT_EQ(ch.vel.x, 0.0f);
        EXPECT_EQ(ch.wantedVel.z, 0.0f);
        EXPECT_EQ(ch.pos.x, 4.0f);
        EXPECT_EQ(ch.pos.z, 2.0f);
        EXPECT_EQ(ch.heading, 0x3000);
        EXPECT_EQ(ch.heading2, 0x3000);
        EXPECT_EQ(ch.targetHeading, locked ? 0x100 : 0x3000);
        EXPECT_EQ(ch.turnDelay, 0.0f);
        EXPECT_EQ(ch.areaTurnTime, 0.0f);
    }
    // Without one it stops where it is.
    PlayerCharacters[5] = nullptr;
    // The velocity is still cleared with nobody to follow, while the position from the last join
    // stays.
    ch.vel = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Char_FollowPlayer(&ch), nullptr);
    EXPECT_EQ(ch.vel.x, 0.0f);
    EXPECT_EQ(ch.pos.x, 4.0f);
}

TEST_F(CharFrameResetTest, TheStickPicksTheSideAsTheScreenShowsIt) {
    struct Case {
        uint16_t stick;  // 0: released
        bool cameraReversed;
        // Where a change is expected the start is the opposite side, so that a call which does
        // nothing would fail.
        bool startNegative;
        bool negative;
    };
    // With 65536 units to a turn, 30 degrees is 5461.3 and 150 degrees is 27306.7, so 5462 to
    // 27305 counts as right. Left runs from 38230 to 60073, about 210 to 330 degrees. The 60
    // degree gaps around straight up and straight down leave the side as it is.
    const Case cases[] = {
        {0, false, true, true},        // released: unchanged
        {5461, false, true, true},     // the edges leave the side
        {5462, false, true, false},    // right: the positive side
        {27305, false, true, false},   //
        {27306, false, true, true},    //
        {38229, false, false, false},  //
        {38230, false, false, true},   // left: the negative side
        {60073, false, false, true},   //
        {60074, false, false, false},  //
        {0x4000, true, false, true},   // the camera looks the other way: swapped
        {0xC000, true, true, false},   //
        {0x8000, false, true, true},   // straight down: unchanged
    };
    ch.sideViewYaw = 0x1000;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stick);
        // It matters only on which side of sideViewYaw the camera yaw lies: 0x0F00 keeps left and
        // right as they are, 0x1100 swaps them.
        GameCam_Main.yaw = k.cameraReversed ? 0x1000 + 0x100 : 0x1000 - 0x100;
        ch.objectFlags = k.startNegative ? kCharObjectSideNegative : 0u;
        pad.stickAngle = k.stick;
        pad.stickMag = k.stick ? 1.0f : 0.0f;
        ch.heading = ch.heading2 = 0x1000;
        SideView_Face(&ch, &pad);
        EXPECT_EQ((ch.objectFlags & kCharObjectSideNegative) != 0, k.negative);
        // The negative side faces half a turn from the axis: 0x1000 + 0x8000 = 0x9000.
        EXPECT_EQ(ch.targetHeading, k.negative ? 0x9000 : 0x1000);
    }
}

TEST_F(CharFrameResetTest, TheSideViewFacingReportsATurnStillToGo) {
    struct Case {
        uint16_t heading;
        int32_t expected;
    };
    // The target is the axis (0x1000): more than 60 degrees off is a turn.
    const Case cases[] = {{0x1000, 0},
                          {0x1000 + 10922, 0},
                          {0x1000 + 10923, 1},
                          {uint16_t(0x1000 - 10923), 1},
                          {0x9000, 1}};
    ch.sideViewYaw = 0x1000;
    pad.stickMag = 0.0f;
    for (const Case& k : cases) {
        ch.heading = k.heading;
        EXPECT_EQ(SideView_Face(&ch, &pad), k.expected) << k.heading;
    }
    // A held yaw is not written.
    ch.modeFlags = kModeFlagHeadingLocked;
    ch.targetHeading = 0x2222;
    pad.stickAngle = 0x4000;
    pad.stickMag = 1.0f;
    SideView_Face(&ch, &pad);
    EXPECT_EQ(ch.targetHeading, 0x2222);
}

// ---- Speed fractions and the sock speed ----------------------------------------------------

TEST_F(CharFrameResetTest, TheSpeedFractionTarget) {
    struct Case {
        const char* what;
        bool player;
        float idle, run;
        float input;
        // 127 is a marker of this table alone; the loop below turns it into a null partner.
        int8_t riderSkill;  // 127: no rider
        int8_t ownSkill;
        float expected;
    };
    // A player gets input / run with the input raised to at least idle: 0.1 becomes 2 / 8 = 0.25,
    // and 6 / 8 = 0.75. An AI is measured from idle to run: (5 - 2) / (8 - 2) = 0.5, and not below
    // 0. With equal speeds that divisor would be 0, and the expected value is 2 / 4 = 0.5. A rider
    // scales the result by skill / 100: 0.75 x 0.5 = 0.375.
    const Case cases[] = {
        {"a player's stick just touched: idle speed", true, 2.0f, 8.0f, 0.1f, 127, 0, 0.25f},
        {"a player at speed", true, 2.0f, 8.0f, 6.0f, 127, 0, 0.75f},
        {"an AI from idle to run", false, 2.0f, 8.0f, 5.0f, 127, 0, 0.5f},
        {"an AI below idle", false, 2.0f, 8.0f, 1.0f, 127, 0, 0.0f},
        {"an AI with equal speeds", false, 4.0f, 4.0f, 2.0f, 127, 0, 0.5f},
        {"no run speed", true, 0.0f, 0.0f, 3.0f, 127, 0, 0.0f},
        {"a rider's pilot skill", true, 2.0f, 8.0f, 6.0f, 50, 80, 0.375f},
        {"a rider without its own: the vehicle's", true, 2.0f, 8.0f, 6.0f, -1, 80, 0.6f},
        {"a rider of skill 0", true, 2.0f, 8.0f, 6.0f, 0, 80, 0.0f},
    };
    // The rider has a type of its own so that its pilot skill can differ from the vehicle's.
    CharPlacementTypeFixture riderType;
    GameObject rider{};
    riderType.Apply(&rider);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ch.charFlags = k.player ? kCharFlagPlayerControlled : 0u;
        typeFixture.data.idleSpeed = k.idle;
        typeFixture.data.runSpeed = k.run;
        // The rider cases also need this type flag on the vehicle, so it is set and cleared
        // together with the partner.
        typeFixture.data.flagWords[3] = k.riderSkill != 127 ? 1u << 31 : 0u;
        typeFixture.data.pilotSkill[0] = uint8_t(k.ownSkill);
        // A skill of -1 is stored as 255 and means the rider has none, so the vehicle's 80
        // applies: 0.75 x 0.8 = 0.6. A skill of 0 is a real value and gives 0.
        riderType.data.pilotSkill[0] = uint8_t(k.riderSkill);
        ch.partner = k.riderSkill != 127 ? &rider : nullptr;
        EXPECT_NEAR(Vehicle_SpeedFractionTarget(&ch, k.input), k.expected, 1e-6f);
    }
    // A loop runs at full speed.
    ch.partner = nullptr;
    typeFixture.data.flagWords[3] = 0;
    ch.ctx.contextId = int16_t(CharContextId_Loop);
    // The input is 0, so the full fraction can come only from the loop context.
    EXPECT_FLOAT_EQ(Vehicle_SpeedFractionTarget(&ch, 0.0f), 1.0f);
}

TEST_F(CharFrameResetTest, ThePartysAverageSpeedFractionIsAtLeastAQuarter) {
    GameObject a{}, b{}, c{};
    a.charFlags = b.charFlags = kCharFlagPlayerControlled;
    a.speedFraction = 0.1f;
    b.speedFraction = 0.8f;
    c.speedFraction = 1.0f;  // not player-controlled
    PlayerCharacters[0] = &a;
    PlayerCharacters[3] = &c;
    // Outside a vehicle area the result is 0, not the lower limit of a quarter.
    EXPECT_EQ(Players_AverageSpeedFraction(), 0.0f);  // not a vehicle area
    area.flags = kAreaFlagVehicle;
    // Only `a` counts, and its 0.1 is raised to 0.25. Had `c` been counted, the average would be
    // 0.55.
    EXPECT_FLOAT_EQ(Players_AverageSpeedFraction(), 0.25f);
    PlayerCharacters[1] = &b;
    // (0.1 + 0.8) / 2 = 0.45, above the limit and so returned as it is.
    EXPECT_FLOAT_EQ(Players_AverageSpeedFraction(), 0.45f);
}

TEST_F(CharFrameResetTest, TheSockSpeedSendsTheCharacterAlongTheSock) {
    auto socks = std::make_unique<SockSet>();
    // Two records make 0 and 1 the valid indexes; the cases below use 2 as the first one beyond
    // the table.
    socks->header.count = 2;
    socks->records[1].currentSpeed = 2.0f;
    world.sockSet = socks.get();
    ch.sockIndex = 1;
    // The side-view yaw gives the direction of travel. A quarter turn, 0x4000, is +x, so the speed
    // of 2 x 1.5 = 3 shows in x and z stays 0.
    ch.sideViewYaw = 0x4000;  // along +x
    ch.speedScale = 1.5f;
    ch.ai.moveFlags = 0x40000;
    Char_UseSockSpeed(&ch, 1, 1);
    EXPECT_FLOAT_EQ(ch.sockSpeed, 2.0f);
    EXPECT_NEAR(ch.vel.x, 3.0f, 1e-4f);
    EXPECT_NEAR(ch.vel.z, 0.0f, 1e-4f);
    EXPECT_NEAR(ch.wantedVel.x, 3.0f, 1e-4f);
    EXPECT_EQ(ch.ai.moveFlags, 0u);
    // The scale behind the reference while its bit is set.
    float other = 0.5f;
    ch.speedScaleRef = &other;
    ch.scheduleFlags |= 0x4000000;
    Char_UseSockSpeed(&ch, 1, 1);
    EXPECT_NEAR(ch.vel.x, 1.0f, 1e-4f);

    // Nothing more without a sock, a speed, a sock table or the apply flag.
    struct Case {
        const char* what;
        int8_t sock;
        bool table;
        int32_t apply;
    };
    const Case cases[] = {{"no sock", -1, true, 1},
                          {"a sock without a speed", 0, true, 1},
                          {"a sock beyond the table", 2, true, 1},
                          {"no table", 1, false, 1},
                          {"the reset", 1, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The values 7 and 9 are ones the call would not produce. In each of these cases sockSpeed
        // is still cleared to 0, but the velocity is left alone.
        ch.vel = {7.0f, 0.0f, 7.0f};
        ch.sockSpeed = 9.0f;
        ch.sockIndex = k.sock;
        world.sockSet = k.table ? socks.get() : nullptr;
        Char_UseSockSpeed(&ch, k.apply, 1);
        EXPECT_EQ(ch.sockSpeed, 0.0f);
        EXPECT_EQ(ch.vel.x, 7.0f);
    }
}

TEST_F(CharFrameResetTest, APuppetsTimerRunsOnlyInThatState) {
    // In any context other than Puppet the tick leaves the timer alone; in it, one 0.1 s frame
    // takes 1.0 down to 0.9.
    ch.ctx.ctxTimer = 1.0f;
    Puppet_Tick(&ch);
    EXPECT_EQ(ch.ctx.ctxTimer, 1.0f);
    ch.ctx.contextId = int16_t(CharContextId_Puppet);
    Puppet_Tick(&ch);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 0.9f);
}

}  // namespace
