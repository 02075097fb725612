/*
 * Runs the character's vertical update one frame at a time and compares the vertical speed, flags
 * and hover height it leaves with numbers worked out by hand. The fixture puts one creature in the
 * air, with no ground or water known, and makes it current in a one-level world. The tests then
 * change the type data, the area, the level or the creature itself and call Step, often from a
 * table of cases. State carries over from one row to the next, so the loops set again whatever the
 * update may have changed.
 */
#include "game/characters/CharVertical.h"

#include "game/ai/HubCreatures.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharLeap.h"
#include "game/characters/CharOnFoot.h"
#include "game/characters/CharRoster.h"
#include "game/characters/tests/tickkit.h"
#include "game/levels/LevelSeams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Expected speeds are written as an acceleration times this step, so they hold for whatever step
// the kit uses.
constexpr float kVertDt = TickKit::kDt;
// Stands for a missing height, of ground and of water alike. Tests that need a surface overwrite
// groundY or waterHeight with a real number.
constexpr float kVertNone = kGameObjectNoGround;

// The update changes speed but does not move the creature, so pos.y stays where a test put it and
// the distance to a target can be worked out by hand.
class CharVerticalTest : public ::testing::Test {
protected:
    // Also called by hand in the middle of a test to get a new creature, so it has to set
    // everything a case may have disturbed and must not rely on a newly built fixture.
    void SetUp() override {
        CharVerticalResetForTests();
        GameFrameTime = kVertDt;
        level = LevelData{};
        Levels_List = &level;
        Levels_Count = 1;
        Levels_Current = 0;
        kit.data.gravity = -10.0f;
        ch = kit.Creature(0, 0.0f, 0.0f);
        ch->input = &pad;
        ch->onGround = 0;
        // With neither ground nor water known, a plain Step is free fall. Hover and swim tests
        // supply the height they need.
        ch->groundY = ch->waterHeight = kVertNone;
        // Feet at 10 and top at 11 make the creature exactly 1 high, so a share of its height
        // reads straight off as a water level: 0.75 of it is 10.75.
        ch->pos.y = ch->centre.y = 10.0f;
        ch->topPoint.y = 11.0f;
        ch->onScreen = 1;
    }
    // The global level list points at a member of this fixture and must let go of it before the
    // fixture is destroyed. The hub creature set is made by one test and released here for all of
    // them.
    void TearDown() override {
        Levels_List = nullptr;
        Levels_Count = 0;
        CharVerticalResetForTests();
        HubCreatures_Free();
    }
    // The defaults are no hover height, an easing rate of 8 and no forced value. A test passes a
    // rate of 1000 when the speed should reach its target within a single frame.
    void Step(float hover = 0.0f, float rate = 8.0f, const float* forced = nullptr) {
        Char_UpdateVertical(ch, forced, hover, rate, nullptr);
    }

    TickKit kit;
    // Levels_List points here, so a test changes the current level by writing to this member
    // directly.
    LevelData level{};
    PadInput pad{};
    GameObject* ch = nullptr;
};

// The digit in these names counts the type's flag words from one while the array counts from zero:
// F4 goes into flagWords[3], F1 into flagWords[0].
constexpr uint32_t kVertF4SideView = 1u << 10;
constexpr uint32_t kVertF5HoverAlways = 1u << 1;
constexpr uint32_t kVertF1Diver = 1u << 4;
constexpr uint32_t kVertF2Swimmer = 1u << 30;

// The speed starts at 0, so after one frame it is the acceleration times the step. The swim rows
// show a band between 10.75 and the top at 11 where the earlier state decides: water at 10.9 keeps
// a swimmer swimming at -5, but leaves a character that was not swimming at 0. At 10.7 swimming
// starts, at 11.2 it ends.
TEST_F(CharVerticalTest, GravityBySectionTypeAndSwimming) {
    const struct {
        const char* name;
        bool section, sideViewType, swimLevel, partner;
        float gravity, water;
        bool swimBefore;
        float accel;  // the vertical speed one second of it gives
        bool swimAfter;
    } cases[] = {
        {"plain", false, false, false, false, -10.0f, kVertNone, true, -10.0f, false},
        {"side-view type, no gravity", false, true, false, false, 0.0f, kVertNone, false, -5.0f,
         false},
        {"other type, no gravity", false, false, false, false, 0.0f, kVertNone, false, 0.0f, false},
        {"section, no gravity", true, false, false, false, 0.0f, kVertNone, false, -5.0f, false},
        {"section, own gravity", true, false, false, false, -10.0f, kVertNone, false, -10.0f,
         false},
        {"section, with a partner", true, false, false, true, -10.0f, kVertNone, true, 0.0f, false},
        // The feet at 10, the top at 11: 0.75 of the height is 10.75.
        {"swim: head out", true, false, true, false, -10.0f, 10.7f, false, -5.0f, true},
        {"swim: between keeps it", true, false, true, false, -10.0f, 10.9f, true, -5.0f, true},
        {"swim: under", true, false, true, false, -10.0f, 11.2f, true, 0.0f, false},
        {"swim: under, free", true, false, true, false, -10.0f, 10.9f, false, 0.0f, false},
    };
    GameObject* other = kit.Creature(1, 5.0f, 5.0f);
    for (const auto& c : cases) {
        // The side-view answer comes from this record and the side-view type from a flag word.
        // They are set apart because either one alone turns a gravity of 0 into -5.
        CharControlShared_Record.sideViewAnswer = c.section;
        kit.data.flagWords[3] = c.sideViewType ? kVertF4SideView : 0u;
        kit.data.gravity = c.gravity;
        level.flags = c.swimLevel ? 0x80000000u : 0u;
        ch->partner = c.partner ? other : nullptr;
        ch->surfaceKind = 1;
        ch->waterHeight = c.water;
        // The flag is planted before the step because it is both an input and a result: the plain
        // row starts with it set and expects it cleared.
        ch->tetherFlags = c.swimBefore ? kCharTetherSwim : 0u;
        ch->vel.y = 0.0f;
        Step();
        EXPECT_NEAR(ch->vel.y, c.accel * kVertDt, 1e-5f) << c.name;
        EXPECT_EQ((ch->tetherFlags & kCharTetherSwim) != 0, c.swimAfter) << c.name;
    }
}

// A speed of 3 serves as the marker. An update that leaves the character alone returns it exactly,
// while gravity or a slow fall moves it off 3, so the check needs no expected value for the rows
// that do move.
TEST_F(CharVerticalTest, CharactersHeldOrMovedElsewhereAreLeftAlone) {
    GameObject* other = kit.Creature(1, 5.0f, 5.0f);
    const struct {
        const char* name;
        void (*set)(GameObject* c, GameObject* other);
        bool moved;
    } cases[] = {
        {"free", [](GameObject*, GameObject*) {}, true},
        {"fixed to another", [](GameObject* c, GameObject* o) { c->attachedTo = o; }, false},
        {"carried", [](GameObject* c, GameObject*) { c->ridingMode = 1; }, false},
        {"carried, hover_always",
         [](GameObject* c, GameObject*) {
             c->ridingMode = 1;
             // This writes to the type's data and not to the character, so a new creature does not
             // undo it. The end of the loop clears the word for the next row.
             const_cast<CharTypeData*>(CharType_Data(c->type))->flagWords[4] = kVertF5HoverAlways;
         },
         true},
        {"control override",
         [](GameObject* c, GameObject*) { c->controlOverride = [](GameObject*) {}; }, false},
        {"dying in the air without gravity",
         [](GameObject* c, GameObject*) {
             c->ctx.contextId = int16_t(CharContextId_DieAir);
             c->ctx.ctxBits = 0x200;
         },
         false},
        {"dying in the air",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_DieAir); },
         true},
        {"state bit 0x4", [](GameObject* c, GameObject*) { c->stateFlags1 = 0x4; }, false},
        {"launching",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_Launch); },
         false},
        {"following", [](GameObject* c, GameObject*) { c->followFlags = kCharFollowPlayer; },
         false},
        {"dropping in",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_DropIn); },
         false},
        {"a vehicle dropping in",
         [](GameObject* c, GameObject*) {
             c->ctx.contextId = int16_t(CharContextId_DropIn);
             // The vehicle kind lifts the drop-in exemption shown in the row before. It too sits
             // in the type and is cleared after the case.
             const_cast<CharTypeInfo*>(c->type)->kindFlags = kCharTypeKindVehicle;
         },
         true},
        {"fixed orientation", [](GameObject* c, GameObject*) { c->tiltMode = 4; }, false},
        {"climbing (its state holds it)",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_Climb); },
         false},
        {"floating, frozen",
         [](GameObject* c, GameObject*) {
             c->ctx.contextId = int16_t(CharContextId_Float);
             c->frozenFlag = 1;
         },
         false},
    };
    for (const auto& c : cases) {
        // Creature 0 is renewed and SetUp points ch at it again, so holds such as attachedTo or
        // controlOverride do not reach the next row. The other creature has number 1 and is made
        // once, before the loop.
        kit.Fresh(0);
        SetUp();
        c.set(ch, other);
        ch->vel.y = 3.0f;
        Step();
        EXPECT_EQ(ch->vel.y != 3.0f, c.moved) << c.name;
        kit.type.kindFlags = 0;
        kit.data.flagWords[4] = 0;
    }
}

// While water slows the character, a fall faster than 1 is first cut to 1 and then gains 1 per
// second: -3 becomes -1 - dt. A rise of 2 still gets full gravity. Holding jump leaves the speed
// alone when the slowing is at 0.3 but not at 0.2, and a diver is capped in either case.
TEST_F(CharVerticalTest, FloatingAndSlowingWaterFallSlowly) {
    const struct {
        const char* name;
        bool floatState, jumpHeld, diver;
        float slow, vy, expected;
    } cases[] = {
        {"Float sinks at 1", true, false, false, 0.0f, 0.0f, -kVertDt},
        {"slowed and falling: capped", false, false, false, 0.1f, -3.0f, -1.0f - kVertDt},
        {"slowed and rising: gravity", false, false, false, 0.1f, 2.0f, 2.0f - 10.0f * kVertDt},
        {"long slowed, jump held: left alone", false, true, false, 0.3f, -3.0f, -3.0f},
        {"long slowed, jump held, diver", false, true, true, 0.3f, -3.0f, -1.0f - kVertDt},
        {"short slowed, jump held", false, true, false, 0.2f, -3.0f, -1.0f - kVertDt},
    };
    for (const auto& c : cases) {
        ch->ctx.contextId = int16_t(c.floatState ? CharContextId_Float : kCharContextNone);
        pad.held = c.jumpHeld ? kCharJumpButton : 0u;
        kit.data.flagWords[0] = c.diver ? kVertF1Diver : 0u;
        // The two flags are exchanged, never combined, so the diver rows differ from the swimmer
        // rows in the kind of swimming alone.
        kit.data.flagWords[1] = c.diver ? 0u : kVertF2Swimmer;  // both can swim
        ch->slowTime = c.slow;
        ch->vel.y = c.vy;
        Step();
        EXPECT_NEAR(ch->vel.y, c.expected, 1e-5f) << c.name;
    }
    kit.data.flagWords[0] = kit.data.flagWords[1] = 0u;
}

// The target speed is the distance above the hover height times gravity times 0.333: (2 - 1) * -10
// * 0.333 = -3.33. Off screen at 1/30 s it is -1.667, which moves 0.056 in the frame, as much as
// -3.333 does at 1/60 s.
TEST_F(CharVerticalTest, TheHoverFollowsTheGroundOnScreenAndOff) {
    // A rate high enough that the speed takes its target in one frame; the
    // character 1 above its hover height of 1 over ground at 0.
    const struct {
        const char* name;
        uint8_t onScreen;
        float dt, expected;
    } cases[] = {
        {"on screen", 1, 1.0f / 30.0f, -10.0f * 0.333f},
        {"off screen, short frame", 0, 1.0f / 90.0f, -10.0f * 0.333f},
        // At 1/60 s the two forms meet; longer frames take a smaller share
        // per second, the same share per frame.
        {"off screen at 1/60", 0, 1.0f / 60.0f, -10.0f / 3.0f},
        {"off screen, long frame", 0, 1.0f / 30.0f, -10.0f / 6.0f},
    };
    ch->groundY = 0.0f;
    for (const auto& c : cases) {
        GameFrameTime = c.dt;
        ch->onScreen = c.onScreen;
        ch->pos.y = 2.0f;
        ch->vel.y = 0.0f;
        Step(1.0f, 1000.0f);
        // The tolerance of 0.001 is tight enough to tell the factor 0.333 from a true third, since
        // -3.33 and -3.3333 lie 0.0033 apart.
        EXPECT_NEAR(ch->vel.y, c.expected, 1e-3f) << c.name;
        EXPECT_EQ(ch->hoverLift, 1.0f) << c.name;
    }
}

// With a hover height of 1 over ground at 0, the limit of five hover heights lies at y = 5, and
// 5.1 and 4.9 stand on either side of it. Past it the character takes plain gravity in place of
// the follow speed.
TEST_F(CharVerticalTest, FarAboveItsTargetAHoveringCharacterFalls) {
    constexpr uint32_t kLiftHover = 1u << 17;
    const struct {
        const char* name;
        int32_t highFall;
        bool liftHover;
        float y;
        bool falls;
    } cases[] = {
        {"more than 5 hovers up", 1, false, 5.1f, true},
        {"within 5 hovers", 1, false, 4.9f, false},
        {"lift_hover keeps following", 1, true, 5.1f, false},
        {"switch off", 0, false, 5.1f, false},
        {"no ground at all", 0, false, 1.0f, true},
    };
    for (const auto& c : cases) {
        CharVertical_Level.highFall = c.highFall;
        kit.data.flagWords[0] = c.liftHover ? kLiftHover : 0u;
        // A row that falls with the switch off can do so only for want of ground, so the missing
        // ground is derived from those two columns and has no column of its own.
        ch->groundY = c.falls && c.highFall == 0 ? kVertNone : 0.0f;
        ch->pos.y = c.y;
        ch->vel.y = 0.0f;
        Step(1.0f);
        if (c.falls) {
            EXPECT_NEAR(ch->vel.y, -10.0f * kVertDt, 1e-5f) << c.name;
        } else {
            // Following from 4.9 aims at 3.9 * -3.33, about -13, and eases there at rate 8, near
            // -104 per second. That is far beyond the -15 per second used as the limit, so
            // following cannot be mistaken for falling.
            EXPECT_LT(ch->vel.y, -10.0f * kVertDt * 1.5f) << c.name;  // eased toward the target
        }
    }
}

// The sources use different heights, so the resulting lift tells which one won. On the floating
// surfaces the override (0.9) beats the level (0.6), the level beats the type (0.4), and all of
// them beat the height passed in. An override of 0 or 1e9 counts as none.
TEST_F(CharVerticalTest, HoverHeightsOfStatesFloatsAndOverrides) {
    kit.data.hoverHeight = 0.4f;
    CharVertical_Level.forcedBackLift = 1.25f;
    const struct {
        const char* name;
        int32_t state;
        uint8_t surface;
        float levelFloat, override, given, lift;
    } cases[] = {
        {"given", kCharContextNone, 0, 0.0f, 0.0f, 1.0f, 1.0f},
        {"override", kCharContextNone, 0, 0.0f, 0.7f, 1.0f, 0.7f},
        {"override none", kCharContextNone, 0, 0.0f, 1e9f, 1.0f, 1.0f},
        {"ForcedBack", CharContextId_ForcedBack, 0, 0.0f, 0.0f, 1.0f, 1.25f},
        {"ZappedByFloor", CharContextId_ZappedByFloor, 0, 0.0f, 0.0f, 0.0f, 0.2f},
        {"floating: the type's", kCharContextNone, 7, 0.0f, 0.0f, 1.0f, 0.4f},
        {"floating: the level's", kCharContextNone, 16, 0.6f, 0.0f, 1.0f, 0.6f},
        {"floating: the override", kCharContextNone, 7, 0.6f, 0.9f, 1.0f, 0.9f},
    };
    kit.area.flags = 0x100000;  // the water switch
    ch->groundY = 0.0f;
    ch->waterHeight = 0.5f;
    for (const auto& c : cases) {
        ch->ctx.contextId = int16_t(c.state);
        ch->surfaceKind = c.surface;
        level.hoverHeight = c.levelFloat;
        ch->hoverOverride = c.override;
        // No case expects -1, so a lift left over from the row before cannot pass for a new one.
        ch->hoverLift = -1.0f;
        Step(c.given);
        EXPECT_FLOAT_EQ(ch->hoverLift, c.lift) << c.name;
    }
}

// The low ride of 0.1 needs three things together: the water vehicle flag, a party slot and the
// roster flag. The other rows take away one of them and get the given height of 1 back.
TEST_F(CharVerticalTest, APartyWaterVehicleRidesLowWhereTheRosterSaysSo) {
    constexpr uint32_t kWaterVehicle = 1u << 13;
    RosterEntry entries[1] = {};
    Roster_Entries = entries;
    Roster_Count = 1;
    // Type index 0 ties the creature to the single roster entry, whose flags the loop rewrites.
    ch->typeIndex = 0;
    ch->groundY = 0.0f;
    const struct {
        const char* name;
        bool waterVehicle;
        int8_t slot;
        uint32_t rosterFlags;
        float lift;
    } cases[] = {
        {"party water vehicle, flag on", true, 2, 0x200, 0.1f},
        {"flag off", true, 2, 0, 1.0f},
        {"not in the party", true, -1, 0x200, 1.0f},
        {"not a water vehicle", false, 2, 0x200, 1.0f},
    };
    for (const auto& c : cases) {
        kit.data.flagWords[2] = c.waterVehicle ? kWaterVehicle : 0u;
        ch->partySlot = c.slot;
        entries[0].flags = c.rosterFlags;
        Step(1.0f);
        EXPECT_FLOAT_EQ(ch->hoverLift, c.lift) << c.name;
    }
    // The roster globals point at an array local to this test, and TearDown does not clear them,
    // so they have to be reset before the array goes away.
    CharRosterResetForTests();
}

// Here actionPhase holds the height to reach. From 5 toward 3 the target is 2 * -10 * 0.333 =
// -6.66, approached at rate 8. A height of 1e9, or a kind of 2, gives plain gravity.
TEST_F(CharVerticalTest, SecurityAndAHeldBalloonEaseTowardTheirHeightAtTheirOwnRate) {
    ch->pos.y = 5.0f;
    const struct {
        float phase;
        int8_t kind;
        float expected;
    } cases[] = {
        {3.0f, 0, (5.0f - 3.0f) * -10.0f * 0.333f * 8.0f * kVertDt},
        {1e9f, 0, -10.0f * kVertDt},  // no height: it falls
        {3.0f, 2, -10.0f * kVertDt},
    };
    for (const int32_t state : {CharContextId_Security, CharContextId_Ballooning}) {
        for (const auto& c : cases) {
            ch->ctx.contextId = int16_t(state);
            ch->actionPhase = c.phase;
            ch->ctx.ctxKind = c.kind;
            ch->vel.y = 0.0f;
            // The rate of 1000 is passed to show that it is ignored. Had it been used, the speed
            // would reach -6.66 in this one frame.
            Step(0.0f, 1000.0f);
            EXPECT_NEAR(ch->vel.y, c.expected, 1e-4f)
                << state << " " << c.phase << " " << int(c.kind);
        }
    }
}

// The stunt-area rows fit a pull of gravity times the state's time less one, held between 1 and 5:
// 1.5 s gives 0.5, raised to 1; 2.5 s gives 1.5; 9 s gives 8, cut to 5. Without the area flag even
// 9 s leaves gravity as it is.
TEST_F(CharVerticalTest, AWheelieInAStuntAreaPullsHarderWithTime) {
    ch->ctx.contextId = int16_t(CharContextId_wheelie);
    ch->actionFlags = 0x200;
    const struct {
        uint32_t areaFlags;
        float time, accel;
    } cases[] = {
        {0x1, 1.5f, -10.0f},
        {0x1, 2.5f, -15.0f},
        {0x1, 9.0f, -50.0f},
        {0x0, 9.0f, -10.0f},
    };
    for (const auto& c : cases) {
        kit.area.flags = c.areaFlags;
        ch->stateTime = c.time;
        ch->vel.y = 0.0f;
        Step();
        EXPECT_NEAR(ch->vel.y, c.accel * kVertDt, 1e-5f) << c.time << " " << c.areaFlags;
    }
}

// The offset lifts the target from 1 to 3 for one follow, so a character at 1 is driven up at
// 6.66. The update then clears the offset, and the second step finds the character already at its
// height.
TEST_F(CharVerticalTest, TheOneShotLiftRaisesOneFollowOnly) {
    ch->groundY = 0.0f;
    ch->pos.y = 1.0f;
    CharVertical_Level.liftOffset = 2.0f;
    Step(1.0f, 1000.0f);
    EXPECT_NEAR(ch->vel.y, -2.0f * -10.0f * 0.333f, 1e-4f);  // two below its target
    EXPECT_EQ(CharVertical_Level.liftOffset, 0.0f);
    Step(1.0f, 1000.0f);
    EXPECT_NEAR(ch->vel.y, 0.0f, 1e-5f);
}

TEST_F(CharVerticalTest, AHoveringKind2PlayerKeepsUnderItsSinkingPeak) {
    kit.data.group = 2;
    ch->charFlags |= kCharFlagPlayerControlled;
    ch->groundY = 0.0f;
    ch->pos.y = 4.0f;
    ch->peakHeight = 3.0f;
    // The ceiling's follow has one form on screen and off it, whatever the
    // frame time.
    const struct {
        float elapsed, peakAfter;
        uint8_t onScreen;
        float dt;
    } cases[] = {
        {0.5f, 3.0f, 1, kVertDt},
        {0.7f, 3.0f - 3.0f * kVertDt, 1, kVertDt},
        {0.5f, 3.0f, 0, 1.0f / 30.0f},
    };
    for (const auto& c : cases) {
        GameFrameTime = c.dt;
        ch->onScreen = c.onScreen;
        // The update lowers the peak in the second row, so it is put back for each case.
        ch->peakHeight = 3.0f;
        ch->hoverElapsed = c.elapsed;
        ch->vel.y = 0.0f;
        Step(1.0f, 1000.0f);
        EXPECT_NEAR(ch->peakHeight, c.peakAfter, 1e-6f);
        EXPECT_NEAR(ch->vel.y, (4.0f - c.peakAfter) * -10.0f * 0.333f, 1e-4f);
    }
    GameFrameTime = kVertDt;
    ch->onScreen = 1;
    // Others hover lower by half the time used.
    ch->charFlags &= ~kCharFlagPlayerControlled;
    // One second elapsed takes 0.5 off the given height of 1.
    ch->hoverElapsed = 1.0f;
    Step(1.0f);
    EXPECT_FLOAT_EQ(ch->hoverLift, 0.5f);
}

// hoverState runs from 1, rising, through 2, holding at the top, to 3, ended. A rise of 1.0 goes
// on, while one of 0.1 counts as the top and is set to 0. The hold is not counted down here: the
// held row keeps its full second. After the end, holding the button still softens the fall from 10
// to 1 per second.
TEST_F(CharVerticalTest, TheHoverJumpHoldsAtTheTopForTheHoverTime) {
    kit.data.hoverTime = 2.0f;
    ch->ctx.contextId = int16_t(CharContextId_Jump);
    ch->ctx.ctxKind = kJumpKindHover;
    const struct {
        const char* name;
        bool player, held;
        int8_t slot;
        float hoverTime;
        uint8_t phase;
        float vy;
        float vyAfter;
        uint8_t phaseAfter;
        float timeAfter;
    } cases[] = {
        {"rising on", true, true, 0, 2.0f, 1, 1.0f, 1.0f - 10.0f * kVertDt, 1, 0.0f},
        {"top: a player holds 2 s", true, true, 0, 2.0f, 1, 0.1f, 0.0f, 2, 2.0f},
        {"top: the AI holds 3 s", false, true, 0, 2.0f, 1, 0.1f, 0.0f, 2, 3.0f},
        {"top without a hover time", true, true, 0, 0.0f, 1, 0.1f, 0.1f - 10.0f * kVertDt, 3, 0.0f},
        {"held", true, true, 0, 2.0f, 2, 0.0f, 0.0f, 2, 1.0f},
        {"released", true, false, 0, 2.0f, 2, 0.0f, -10.0f * kVertDt, 3, 0.0f},
        {"ended, held: slow fall", true, true, 0, 2.0f, 3, 0.0f, -kVertDt, 3, 0.0f},
        {"slot 26 ends it", true, true, 26, 2.0f, 2, 0.0f, -10.0f * kVertDt, 3, 1.0f},
    };
    for (const auto& c : cases) {
        kit.data.hoverTime = c.hoverTime;
        // The player bit alone is switched and the creature's other flags stay as the kit made
        // them.
        ch->charFlags = c.player ? ch->charFlags | kCharFlagPlayerControlled
                                 : ch->charFlags & ~kCharFlagPlayerControlled;
        pad.held = c.held ? kCharJumpButton : 0u;
        ch->partySlot = c.slot;
        ch->hoverState = c.phase;
        // Starting at 1 in the holding phase lets the result tell three outcomes apart: 1 was left
        // alone, 0 was cleared, and 2 or 3 was newly set at the top.
        ch->hoverTime = c.phase == 2 ? 1.0f : 0.0f;
        ch->vel.y = c.vy;
        Step();
        EXPECT_NEAR(ch->vel.y, c.vyAfter, 1e-5f) << c.name;
        EXPECT_EQ(ch->hoverState, c.phaseAfter) << c.name;
        EXPECT_FLOAT_EQ(ch->hoverTime, c.timeAfter) << c.name;
    }
}

// A heavy fall doubles gravity but pulls with at least 5: -10 becomes -20, while -1 would give -2
// and is raised to -5. In the Doomed state kind 3 rises and the other kinds shown sink. The limit
// applies to the finished speed, so a start at -5 ends at exactly 0.1, with no acceleration added
// on top.
TEST_F(CharVerticalTest, HeavyFallsAndDoomedClamps) {
    const struct {
        const char* name;
        float gravity, heavy;
        int32_t state;
        int8_t kind;
        float vy, expected;
    } cases[] = {
        {"heavy fall doubles", -10.0f, 0.1f, kCharContextNone, 0, 0.0f, -20.0f * kVertDt},
        {"heavy fall: at least 5", -1.0f, 0.1f, kCharContextNone, 0, 0.0f, -5.0f * kVertDt},
        {"Doomed rising: at least 0.1", -10.0f, 0.0f, CharContextId_Doomed, 3, -5.0f, 0.1f},
        {"Doomed rising", -10.0f, 0.0f, CharContextId_Doomed, 3, 1.0f, 1.0f + 10.0f * kVertDt},
        {"Doomed: at most -0.1", -10.0f, 0.0f, CharContextId_Doomed, 0, 5.0f, -0.1f},
        {"Doomed slowly", -10.0f, 0.0f, CharContextId_Doomed, 2, -1.0f, -1.0f - 0.25f * kVertDt},
        {"Doomed kind 4", -10.0f, 0.0f, CharContextId_Doomed, 4, -1.0f, -1.0f - 2.0f * kVertDt},
    };
    for (const auto& c : cases) {
        kit.data.gravity = c.gravity;
        ch->heavyFallTime = c.heavy;
        ch->ctx.contextId = int16_t(c.state);
        ch->ctx.ctxKind = c.kind;
        ch->vel.y = c.vy;
        Step();
        EXPECT_NEAR(ch->vel.y, c.expected, 1e-5f) << c.name;
    }
}

TEST_F(CharVerticalTest, TheContactLatchLetsGoOnLevelGroundOnly) {
    const struct {
        const char* name;
        float normalY;
        uint8_t contact;
        int32_t state;
        uint8_t after;
    } cases[] = {
        {"level ground", 0.999f, 0, kCharContextNone, 0x2},
        {"a slope of 6 degrees", 0.994f, 0, kCharContextNone, 0x3},
        {"touching", 0.999f, 1, kCharContextNone, 0x3},
        {"sliding", 0.999f, 0, CharContextId_Slide, 0x3},
    };
    for (const auto& c : cases) {
        ch->onGround = 0x3;
        ch->groundNormal = {0.0f, c.normalY, 0.0f};
        ch->contactValid = c.contact;
        ch->ctx.contextId = int16_t(c.state);
        ch->vel.y = 0.0f;
        Step();
        EXPECT_EQ(ch->onGround, c.after) << c.name;
    }
}

TEST_F(CharVerticalTest, ACreatureOnAFastAttachIsHeldLevel) {
    HubCreatureSet* set = HubCreatures_Create();
    // attachIndex counts from one, so 1 refers to attaches[0].
    ch->attachIndex = 1;
    for (const float speed : {50.0f, 150.0f}) {
        set->attaches[0].moveSpeed = speed;
        ch->vel.y = 1.0f;
        Step();
        // The faster attach sets the speed to exactly 0. On the slower one the speed of 1 goes
        // through the usual update and does not end there.
        EXPECT_EQ(ch->vel.y == 0.0f, speed > 100.0f) << speed;
    }
}

// Sneaking alone keeps normal gravity; the factor of three needs the contact as well.
TEST_F(CharVerticalTest, SneakingAgainstAWallFallsThreeTimesAsFast) {
    ch->onFootFlags = kOnFootSneak;
    for (const uint8_t contact : {uint8_t(0), uint8_t(1)}) {
        ch->contactValid = contact;
        ch->vel.y = 0.0f;
        Step();
        EXPECT_NEAR(ch->vel.y, -10.0f * kVertDt * (contact ? 3.0f : 1.0f), 1e-5f) << int(contact);
    }
}

}  // namespace
