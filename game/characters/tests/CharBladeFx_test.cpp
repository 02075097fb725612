/*
 * Exercises the visual effects of a character's blades: the lit blade step, the hand effect, sword
 * and weapon trails, and the sparks and sound of a clash. A test sets fields on the fixture's
 * character ch and its model data, calls one effect function, then reads what that left behind,
 * either a trail point through TrailProbe or the counts and last arguments kept by the recording
 * seams. World collision is replaced by HalfwayRay, so g_rayHits decides whether a blade touches
 * anything. Recorders and globals outlive a table row, so tests that compare absolute counts over
 * several rows reset them first.
 */
#include "game/characters/CharBladeFx.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/tests/bladefx_fixture.h"
#include "game/characters/tests/trail_probe.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

#include <gtest/gtest.h>

using namespace bladefx_test;

namespace {

constexpr int16_t kTrailAnim = 720;      // trail locator 6
constexpr int16_t kNoTrailAnim = 721;    // names none
constexpr int16_t kLostTrailAnim = 722;  // names locator 9, which the model lacks

// The ray the tests cast: hits halfway (or misses), counted.
int32_t g_rays = 0;
bool g_rayHits = true;
// The displacement is both input and output. A hit shortens it in place to the part travelled:
// from x 5 to x 4 disp->x goes in as -1 and comes back as -0.5, which puts the contact at 4.5. A
// miss leaves it untouched.
uint32_t HalfwayRay(const QoVec*, QoVec* disp, uint32_t) {
    ++g_rays;
    if (!g_rayHits)
        return kWorldRayMiss;
    disp->x *= 0.5f;
    disp->y *= 0.5f;
    disp->z *= 0.5f;
    return kWorldRayHit;
}

class CharBladeFxTest : public BladeFxFixture {
protected:
    void SetUp() override {
        // A fatal assertion only returns from the function it sits in, so without this wrapper a
        // failure in the base SetUp would let the lines below run on a half-built character.
        ASSERT_NO_FATAL_FAILURE(BladeFxFixture::SetUp());
        GiveAnim(kTrailAnim, 6);
        GiveAnim(kNoTrailAnim, kGameAnimNoLocator);
        GiveAnim(kLostTrailAnim, 9);
        ch.trailSlot = 10;
        // These globals keep their values from one test to the next, and some tests turn hits off,
        // so both start over here.
        g_rays = 0;
        g_rayHits = true;
        CharBladeFx_CastRay = HalfwayRay;
    }
    void InState(int32_t id, int16_t anim = kTrailAnim) {
        ch.ctx.contextId = int16_t(id);
        ch.ctx.ctxAnim = anim;
    }
    TrailSeen Trail() const { return TrailProbe::Seen(ch); }
    // Fresh trails and counts.
    void Fresh() {
        CharLeapSeamsResetForTests();
        TrailProbe::Clear(ch);
    }
    TrailProbe trails;
};

// One value, -1, covers four causes: the anim names no locator, it names one the model lacks, the
// anim itself is not on the model, or there is no character. A caller therefore has a single
// result to test before it uses the locator.
TEST_F(CharBladeFxTest, TheTrailLocatorIsTheAnimsWhenTheModelHasIt) {
    EXPECT_EQ(CharBladeFx_TrailLocator(&ch, kTrailAnim), 6);
    EXPECT_EQ(CharBladeFx_TrailLocator(&ch, kNoTrailAnim), -1);
    EXPECT_EQ(CharBladeFx_TrailLocator(&ch, kLostTrailAnim), -1);
    EXPECT_EQ(CharBladeFx_TrailLocator(&ch, 799), -1);  // not on the model
    EXPECT_EQ(CharBladeFx_TrailLocator(nullptr, kTrailAnim), -1);
}

TEST_F(CharBladeFxTest, BladesComeFromTheHandPairsTheModelHas) {
    // The cursor carries the position of the walk between calls. Blade 1 has no usable pair on
    // this model, so the walk goes from blade 0 straight to blade 2. Once it has run out it keeps
    // answering -1, and a negative or null cursor gives -1 as well instead of reading outside the
    // pairs.
    int32_t cursor = 0, a = -1, b = -1;
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, &cursor, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, &cursor, &a, &b), 2);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, &cursor, &a, &b), -1);
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, &cursor, &a, &b), -1);
    cursor = -3;
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, &cursor, &a, &b), -1);
    EXPECT_EQ(CharBladeFx_NextBlade(&ch, nullptr, &a, &b), -1);
}

TEST_F(CharBladeFxTest, TheLitBladeStepsEachBladeOfAMovingOnScreenBladeWielder) {
    // The blade step marks a swinging blade's colour while the trail shows.
    CharMelee_Switches.bladeTrail = 1;
    data.streakColours[0] = 1;
    data.streakColours[2] = 2;
    const struct {
        const char* name;
        uint8_t onScreen;
        uint32_t area;
        uint32_t kind;
        uint64_t caps;
        bool pairs;
        int8_t colours[3];  // of blades 0, 1 and 2 after the step (-2 not stepped)
    } cases[] = {
        {"both blades", 1, 0x80, 0, 0x8000, true, {1, -2, 2}},
        {"off screen", 0, 0x80, 0, 0x8000, true, {-2, -2, -2}},
        {"not moving", 1, 0, 0, 0x8000, true, {-2, -2, -2}},
        {"a vehicle", 1, 0x80, 0x2000, 0x8000, true, {-2, -2, -2}},
        {"no lit blade", 1, 0x80, 0, 0x4000, true, {-2, -2, -2}},
        {"no pairs: blade 0", 1, 0x80, 0, 0x8000, false, {1, -2, -2}},
    };
    // Every row writes all the fields it depends on, because ch and data are shared and the
    // previous row's values would otherwise still be there.
    for (const auto& c : cases) {
        ch.onScreen = c.onScreen;
        ch.areaFlags = c.area;
        types[0].kindFlags = c.kind;
        ch.capabilityMask2 = c.caps;
        ch.beamLevel = 1.0f;
        ch.glowOn = kGlowSwing;
        // Locator 9 is not on the model, so using it as the first of a pair takes that pair away.
        // With both pairs gone the step still lights blade 0, which is why the last row expects a
        // colour there and not three untouched blades.
        data.streakLocators[0][0] = c.pairs ? 0 : 9;
        data.streakLocators[2][0] = c.pairs ? 4 : 9;
        for (int8_t& colour : ch.bladeColour)
            colour = -2;
        // A stepped blade takes the streak colour set at the top, 1 for blade 0 and 2 for blade 2,
        // so a value still at -2 proves that the blade was passed over.
        CharFx_LitBlade(&ch);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(ch.bladeColour[i], c.colours[i]) << c.name << " blade " << i;
    }
}

TEST_F(CharBladeFxTest, TheHandEffectFiresAtItsLocatorWithTheHitKind) {
    const struct {
        const char* name;
        bool player;
        int8_t locator;
        uint32_t area;
        int32_t handSwitch;
        int32_t effects, type;
    } cases[] = {
        {"plain", true, 7, 0, 1, 1, 147},
        {"landing a hit", true, 7, 0x40000, 1, 1, 148},
        {"switch off", true, 7, 0, 0, 0, -1},
        {"no locator", true, -1, 0, 1, 0, -1},
        {"locator past the kept ones", true, 60, 0, 1, 0, -1},
        {"not a player", false, 7, 0, 1, 0, -1},
    };
    // The hit bit 0x40000 in areaFlags only changes the effect type, from 147 to 148. The other
    // rows each break one condition of the plain row and must fire nothing, including locator 60,
    // which lies beyond the positions kept for the character.
    for (const auto& c : cases) {
        CharEffectSeamsResetForTests();
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        ch.handEffectLocator = c.locator;
        ch.areaFlags = c.area;
        CharBladeFx_Switches.handEffect = c.handSwitch;
        CharFx_HandEffect(&ch);
        EXPECT_EQ(CharEffectSeams_Record.effects, c.effects) << c.name;
        // When nothing fired there is no type or position from this row to compare.
        if (!c.effects)
            continue;
        EXPECT_EQ(CharEffectSeams_Record.lastType, c.type) << c.name;
        EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.x, 7.0f) << c.name;
        EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.y, 14.0f) << c.name;
    }
}

TEST_F(CharBladeFxTest, TheSwordTrailFollowsTheTrailLocatorOfPunchesAndSpecialAttacks) {
    data.streakColours[0] = 2;  // blue
    // The width column is compared with the trail point's life, not with a size. Punches and
    // special attacks differ in that life, 0.18 against 0.25, and in the alpha held in the top
    // byte of the colour, 0xBF against 0xFF.
    const struct {
        const char* name;
        int32_t* state;
        int16_t anim;
        uint32_t bits;
        int8_t handLocator;
        bool player;
        int32_t trailSwitch;
        int32_t points;
        float width;
        uint32_t colour;
    } cases[] = {
        {"punch", &CharContextId_Punch, kTrailAnim, 0, -1, true, 1, 1, 0.18f, 0xBF0000FFu},
        {"special attack", &CharContextId_SpecialMoveAttacker, kTrailAnim, 0, -1, true, 1, 1, 0.25f,
         0xFF0000FFu},
        {"armed, with a hand effect", &CharContextId_Punch, kTrailAnim, 0x40, 4, true, 1, 1, 0.18f,
         0xBF0000FFu},
        {"armed", &CharContextId_Punch, kTrailAnim, 0x40, -1, true, 1, 0, 0, 0},
        {"anim without a trail", &CharContextId_Punch, kNoTrailAnim, 0, -1, true, 1, 0, 0, 0},
        {"trail locator not on the model", &CharContextId_Punch, kLostTrailAnim, 0, -1, true, 1, 0,
         0, 0},
        {"another state", &CharContextId_Combo, kTrailAnim, 0, -1, true, 1, 0, 0, 0},
        {"not a player", &CharContextId_Punch, kTrailAnim, 0, -1, false, 1, 0, 0, 0},
        {"switch off", &CharContextId_Punch, kTrailAnim, 0, -1, true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Points are compared as absolute counts, so a point left by the row before would make a
        // row that expects none fail.
        Fresh();
        InState(*c.state, c.anim);
        // Bit 0x40 marks the armed punch, which draws no sword trail unless the character also has
        // a hand effect locator.
        ch.ctx.ctxBits = c.bits;
        ch.handEffectLocator = c.handLocator;
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        CharBladeFx_Switches.swordTrail = c.trailSwitch;
        CharFx_SwordTrail(&ch);
        EXPECT_EQ(Trail().points, c.points) << c.name;
        if (!c.points)
            continue;
        EXPECT_EQ(Trail().slot, 0) << c.name;
        EXPECT_FLOAT_EQ(Trail().life, c.width) << c.name;
        EXPECT_EQ(Trail().colour, c.colour) << c.name;
        // Locator 6 (6, 12, 0), 0.1 x radius up and down.
        EXPECT_FLOAT_EQ(Trail().a.y, 12.05f) << c.name;
        // The fixture's radius works out at 0.5, so the ends lie 0.1 x 0.5 = 0.05 above and below
        // y 12.
        EXPECT_FLOAT_EQ(Trail().b.y, 11.95f) << c.name;
        EXPECT_FLOAT_EQ(Trail().a.x, 6.0f) << c.name;
    }
}

TEST_F(CharBladeFxTest, ACharacterWithoutATrailColourDrawsWhiteTrails) {
    InState(CharContextId_Punch);
    // Both values must end in white at the punch's alpha. 200 is not the "none" value, so it
    // checks that an index beyond the colour table is caught before it is used for a lookup.
    for (uint8_t colour : {uint8_t(255), uint8_t(200)}) {  // none, and past the table
        data.streakColours[0] = colour;
        CharFx_SwordTrail(&ch);
        EXPECT_EQ(Trail().colour, 0xBFFFFFFFu) << int(colour);
    }
}

TEST_F(CharBladeFxTest, TheWeaponTrailRunsInCombosLungesAndItemAttacksPastTheirStart) {
    // The start rule applies to lunges and item attacks, whose frame must be greater than 1: at
    // exactly 1.0 nothing is drawn. An item-set combo, recognised by mode 2, already trails at
    // frame 1.0. The punch row has mode 2 and kind 3 together, which shows that the state is
    // checked before either of them counts.
    const struct {
        const char* name;
        int32_t* state;
        int8_t mode;
        uint8_t kind;
        float frame;
        int32_t points;
    } cases[] = {
        {"item-set combo", &CharContextId_Combo, 2, 0, 1.0f, 1},
        {"other combo", &CharContextId_Combo, 1, 0, 5.0f, 0},
        {"lunge past its start", &CharContextId_LandLunge, 0, 0, 2.0f, 1},
        {"lunge at its start", &CharContextId_LandLunge, 0, 0, 1.0f, 0},
        {"item attack", &CharContextId_GizItem, 0, 3, 2.0f, 1},
        {"item attack at its start", &CharContextId_GizItem, 0, 3, 1.0f, 0},
        {"other item use", &CharContextId_GizItem, 0, 2, 2.0f, 0},
        {"a punch", &CharContextId_Punch, 2, 3, 2.0f, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        InState(*c.state);
        ch.ctx.ctxKind = c.mode;
        ch.actionKind = c.kind;
        ch.anim.frame = c.frame;
        CharFx_WeaponTrail(&ch);
        EXPECT_EQ(Trail().points, c.points) << c.name;
        if (!c.points)
            continue;
        // Nothing held: the trail locator upright, slot 2, life 0.18 s, alpha 0xBF.
        EXPECT_EQ(Trail().slot, 2) << c.name;
        EXPECT_FLOAT_EQ(Trail().life, 0.18f) << c.name;
        EXPECT_EQ(Trail().colour >> 24, 0xBFu) << c.name;
        EXPECT_FLOAT_EQ(Trail().a.y, 12.05f) << c.name;
    }
    Fresh();
    // An item-set combo would draw a trail, so the two zero counts below come from the switch and
    // then from the missing player flag. The switch goes back on in between to keep the two causes
    // apart.
    InState(CharContextId_Combo);
    ch.ctx.ctxKind = 2;
    CharBladeFx_Switches.weaponTrail = 0;
    CharFx_WeaponTrail(&ch);
    EXPECT_EQ(Trail().points, 0);
    CharBladeFx_Switches.weaponTrail = 1;
    ch.charFlags = kCharFlagInUse;  // not a player
    CharFx_WeaponTrail(&ch);
    EXPECT_EQ(Trail().points, 0);
}

TEST_F(CharBladeFxTest, AHeldBladeTrailsFromItsEndsInTheTrailLocatorsFrame) {
    GizItemType type = {};
    GizItem item;
    item.type = &type;
    CarriedItem held = {};
    held.item = &item;
    ch.carryCurrent = &held;
    InState(CharContextId_Combo);
    ch.ctx.ctxKind = 2;
    type.streakOffsets[0] = {0.0f, 1.0f, 0.0f};
    type.streakOffsets[1] = {0.0f, 0.0f, 2.0f};
    const struct {
        const char* name;
        uint16_t ends;
        QoVec a, b;
    } cases[] = {
        {"two ends", 2, {6.0f, 13.0f, 0.0f}, {6.0f, 12.0f, 2.0f}},
        {"one end: upright", 1, {6.0f, 13.05f, 0.0f}, {6.0f, 12.95f, 0.0f}},
        {"no ends: the locator", 0, {6.0f, 12.05f, 0.0f}, {6.0f, 11.95f, 0.0f}},
    };
    for (const auto& c : cases) {
        // The number of ends sits above the two lowest bits of counts, so two ends are stored as
        // 8. The offsets are added in the frame of locator 6 at (6, 12, 0): the first, (0, 1, 0),
        // gives y 13, and the second, (0, 0, 2), gives z 2. With one end, that point takes the
        // locator's place and is spread 0.05 up and down.
        type.counts = uint16_t(c.ends << 2);
        CharFx_WeaponTrail(&ch);
        EXPECT_FLOAT_EQ(Trail().a.y, c.a.y) << c.name;
        EXPECT_FLOAT_EQ(Trail().a.z, c.a.z) << c.name;
        EXPECT_FLOAT_EQ(Trail().b.y, c.b.y) << c.name;
        EXPECT_FLOAT_EQ(Trail().b.z, c.b.z) << c.name;
        EXPECT_FLOAT_EQ(Trail().b.x, c.b.x) << c.name;
    }
    // held and item are locals of this test, so the character must not keep pointing at them once
    // it returns.
    ch.carryCurrent = nullptr;
}

// Sets up a fully lit magic blade on both hands. Colour row 1 holds the spark ids the tests look
// for: 31 and 32 for strong combos and 33 for hits.
class BladeSparksTest : public CharBladeFxTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharBladeFxTest::SetUp());
        types[0].kindFlags = kKindMagic;
        ch.beamLevel = 1.0f;
        ch.handColour[0] = ch.handColour[2] = 1;
        CharColour_Table[1] = {31, {0, 255, 0}, 32, 33};
        // The copy comes last so that the second character has the same colours, beam and flags.
        // Only its index differs.
        other = ch;
        other.index = 1;
    }
    GameObject other = {};
};

TEST_F(BladeSparksTest, TwoCharactersClashingInOneFrameMakeOneSound) {
    // The clash timer is shared by all characters: the first call starts it and makes the sound,
    // and the second finds it running and stays silent. Both still cast their rays.
    CharFx_BladeSparks(&ch);
    CharFx_BladeSparks(&other);
    EXPECT_EQ(CharSfx_Record.swordSounds, 1);
    EXPECT_EQ(Rumble_Record.padCalls, 1);
    EXPECT_GE(Rumble_Record.strength, 0.2f);
    EXPECT_LE(Rumble_Record.strength, 0.4f);
    EXPECT_GE(Blade_ClashTimer(), 0.3f);
    // Each player casts a ray each way along each of its two blades.
    EXPECT_EQ(g_rays, 8);
    // Once the clash time has run out (at most 0.6 s) the next clash sounds.
    GameFrameTime = 0.7f;
    // The post-increment moves to a new frame and keeps the old number, which is put back at the
    // end because the counter is global.
    const uint32_t frame = QoFrameCount++;
    CharFx_BladeSparks(&other);
    EXPECT_EQ(CharSfx_Record.swordSounds, 2);
    QoFrameCount = frame;
}

TEST_F(BladeSparksTest, AClashNeedsAHitAnIdleFreeHandAndAFullyLitMagicBlade) {
    // The rays column shows how far each row gets. With 0 rays the character is turned away before
    // casting; with 4 rays but no sound the blades were tested and the clash was dropped
    // afterwards.
    const struct {
        const char* name;
        bool hits;
        float beam;
        uint32_t kind;
        uint8_t onScreen;
        bool player;
        uint8_t blending;
        int32_t* state;
        int32_t rays, sounds;
    } cases[] = {
        {"clash", true, 1.0f, kKindMagic, 1, true, 0, nullptr, 4, 1},
        {"no hit", false, 1.0f, kKindMagic, 1, true, 0, nullptr, 4, 0},
        {"blade not fully lit", true, 0.99f, kKindMagic, 1, true, 0, nullptr, 0, 0},
        {"not magic", true, 1.0f, 0, 1, true, 0, nullptr, 0, 0},
        {"off screen", true, 1.0f, kKindMagic, 0, true, 0, nullptr, 0, 0},
        {"not a player", true, 1.0f, kKindMagic, 1, false, 0, nullptr, 0, 0},
        {"blending anims", true, 1.0f, kKindMagic, 1, true, 1, nullptr, 4, 0},
        {"in a combo", true, 1.0f, kKindMagic, 1, true, 0, &CharContextId_Combo, 4, 0},
        {"swiping", true, 1.0f, kKindMagic, 1, true, 0, &CharContextId_Swipe, 4, 0},
        {"lunging", true, 1.0f, kKindMagic, 1, true, 0, &CharContextId_LandLunge, 4, 0},
        {"slamming", true, 1.0f, kKindMagic, 1, true, 0, &CharContextId_LandSlam, 4, 0},
    };
    for (const auto& c : cases) {
        CharStrikeSeamsResetForTests();
        CharMeleeBladeResetForTests();
        g_rays = 0;
        g_rayHits = c.hits;
        ch.beamLevel = c.beam;
        types[0].kindFlags = c.kind;
        ch.onScreen = c.onScreen;
        ch.charFlags = kCharFlagInUse | (c.player ? kCharFlagPlayerControlled : 0u);
        ch.anim.blending = c.blending;
        ch.ctx.contextId = int16_t(c.state ? *c.state : -1);
        CharFx_BladeSparks(&ch);
        EXPECT_EQ(g_rays, c.rays) << c.name;
        EXPECT_EQ(CharSfx_Record.swordSounds, c.sounds) << c.name;
    }
}

TEST_F(BladeSparksTest, BladeHitsAndStrongCombosGiveOffTheirColoursSparks) {
    // A hit each way on both blades: the hit sparks (50 a second) halfway.
    GameFrameTime = 0.1f;
    CharFx_BladeSparks(&ch);
    EXPECT_EQ(Emitter_LastCall.type, 33);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], 4.5f);  // halfway along locators 5 to 4
    // One emit call for each hit: two blades, each cast in both directions.
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 4);
    const struct {
        const char* name;
        uint8_t comboIndex;
        uint32_t bits;
        int32_t type;  // -1: no sparks
    } cases[] = {
        {"strong move 6: the first spark id", 6, 0, 31},
        {"strong move 2: the second spark id", 2, 0, 32},
        {"other move", 3, 0, -1},
        {"past its strike", 6, 0x8, -1},
    };
    // With hits off, any emit call counted below comes from the combo and not from a contact.
    g_rayHits = false;
    for (const auto& c : cases) {
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        ch.ctx.contextId = int16_t(CharContextId_Combo);
        ch.comboIndex = c.comboIndex;
        ch.ctx.ctxBits = c.bits;
        CharFx_BladeSparks(&ch);
        if (c.type < 0) {
            EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 0) << c.name;
            continue;
        }
        // 100 a second for 0.1 s on each of the two blades, each somewhere
        // along its blade.
        EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 20) << c.name;
        // The position is random along the blade, so only its range can be checked. The last call
        // belongs to blade 2, whose locators 4 and 5 stand at x 4 and x 5.
        EXPECT_EQ(Emitter_LastCall.type, c.type) << c.name;
        EXPECT_GE(Emitter_LastCall.position[0], 4.0f) << c.name;
        EXPECT_LE(Emitter_LastCall.position[0], 5.0f) << c.name;
    }
}

}  // namespace
