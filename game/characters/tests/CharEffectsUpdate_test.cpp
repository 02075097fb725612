// The frame's per-character effects: who takes part, vehicle streaks and
// their colours, the effect requests (debris, detonator fuse, lightning,
// glow, fear), the jet emitter, thrusters, wake and the wheel-dust rates,
// read back from the recorded trail, particle, part and lightning calls.
#include "game/characters/CharEffects.h"

#include "davade/qo3d/qolightning.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharEffectsSeams.h"
#include "game/characters/CharLeapSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/DebrisPart.h"
#include "game/characters/GameObjects.h"
#include "game/characters/HandGlowColours.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/trail_probe.h"
#include "game/flow/CharEffectFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/CharAbilityGameplaySeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Size of the character array and the value given to NumGameObjects, so an index passed to Make
// must be 0 to 3.
constexpr int32_t kFxTestChars = 4;
// Half a second a frame, long enough that timed effects run out within a few updates: a footprint
// time of 0.75 lasts two frames.
constexpr float kFxTestDt = 0.5f;

// Points the engine's globals at objects the fixture owns, so a test sets up characters, calls
// Chars_UpdateEffects and reads the recorders. GoogleTest builds a new fixture for each test, so
// changes to type, data, area or pad last for one test but carry over between the rows of a table
// inside it.
class CharEffectsUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // The context ids are filled in at run time; the tests that put wheelie, Deactivated or
        // Float into a character need this to have run first.
        CharContextIds_SetAll();
        chars.reset(new GameObject[kFxTestChars]());
        GameObjects = chars.get();
        NumGameObjects = kFxTestChars;
        // The world, frame time and variant are saved before being replaced, because they are
        // process-wide and TearDown has to hand them back to whatever test runs next.
        savedWorld = WorldInfo_Current;
        world.level = &level;
        level.area = &area;
        WorldInfo_Current = &world;
        savedDt = GameFrameTime;
        GameFrameTime = kFxTestDt;
        savedVariant = GameVariant;
        GameVariant = kGameVariantTavi2;
        model.definition = &def.def;
        type.gameData = &data;
        // Bytes of 255 mean no locator or no colour. The data starts zeroed, and 0 is a real
        // locator and a real colour row (red), so without these fills a character would show
        // streaks, wakes and hand effects no test asked for.
        std::memset(data.streakLocators, 255, sizeof data.streakLocators);
        std::memset(data.streakColours, 255, sizeof data.streakColours);
        std::memset(data.handLocators, 255, sizeof data.handLocators);
        std::memset(data.debrisLocators, 255, sizeof data.debrisLocators);
        std::memset(data.wakeLocators, 255, sizeof data.wakeLocators);
    }
    // The globals must stop pointing at chars, world and level here, since those members are
    // destroyed with the fixture straight after. GameObjects is set to null and not restored, as
    // SetUp keeps no earlier value of it.
    void TearDown() override {
        Reset();
        CharContextIdsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = savedWorld;
        GameFrameTime = savedDt;
        GameVariant = savedVariant;
    }
    // Clears the effects state and the recorders. It runs at both ends of a test: before, so that
    // absolute call counts start from zero, and after, so that nothing is left for other tests in
    // the program.
    static void Reset() {
        CharEffectsUpdateResetForTests();
        CharEffectsSeamsResetForTests();
        CharEffectFlowSeamsResetForTests();
        CharAbilityGameplaySeamsResetForTests();
        CharLeapSeamsResetForTests();
        g_particlesLastEmit = ParticleEmitRequest{};
        EmitterCallsResetForTests();
        ParticleSystemResetForTests();
        FlyingPartsResetForTests();
        DebrisPartResetForTests();
        QoLightningResetForTests();
    }

    // A present, on-screen character at (x, 0, z) with the test type and
    // model, locator n at (n, 1, z + 1); player-controlled when asked.
    GameObject* Make(int32_t index, float x, float z, bool player) {
        // Overwrites the slot with a fresh object, so calling Make again for the same index in a
        // table loop drops the flags, links and timers of the previous row.
        GameObject* c = &chars[index];
        *c = GameObject();
        c->charFlags = kCharFlagInUse | kCharFlagActive | (player ? kCharFlagPlayerControlled : 0u);
        c->type = &type;
        c->model = &model;
        c->onScreen = 1;
        c->pos = {x, 0.0f, z};
        c->centre = {x, 1.0f, z};
        c->radius = 0.5f;
        // Players get their array index as player index and others get -1. A test that wants an AI
        // character holding a slot has to set playerIndex afterwards.
        c->playerIndex = player ? int8_t(index) : int8_t(-1);
        // Zero would be a usable index here, so "none" is written out as -1 for the glow and the
        // bolt, and likewise for the context below.
        c->glowIndex = -1;
        c->attachedBolt = -1;
        c->scaleFactor = 1.0f;
        c->waterHeight = kGameObjectNoGround;
        c->ctx.contextId = -1;
        // One pad serves every character made here, so setting pad.stickMag changes the stick for
        // each of them.
        c->input = &pad;
        QoMtxSetIdentity(&c->world);
        QoMtxSetTrans(&c->world, &c->pos);
        // The x of a locator is its own number and ignores the character's x, so a position read
        // back from an effect tells which locator it came from: x = 3 means locator 3.
        for (int32_t i = 0; i < kGameObjectLocators; ++i) {
            QoMtxSetIdentity(&c->locators[i]);
            const QoVec at = {float(i), 1.0f, z + 1.0f};
            QoMtxSetTrans(&c->locators[i], &at);
        }
        return c;
    }
    // Marks the shared type as a vehicle, which therefore holds for other characters of the test
    // too and is not undone by a later Make. The character is a moving player at z = 5, its
    // locators at z = 6.
    GameObject* Vehicle(int32_t index) {
        type.kindFlags |= kCharTypeKindVehicle;
        GameObject* c = Make(index, 0.0f, 5.0f, true);
        c->areaFlags |= kCharAreaMoving;
        return c;
    }

    std::unique_ptr<GameObject[]> chars;
    // The model has locators 0 to 5 only. Tests use number 9 for a locator the type names but the
    // model lacks.
    CharModelFixtureDef def{true, {0, 1, 2, 3, 4, 5}};
    CharModel model = {};
    // Type, data and model are shared by the characters Make builds; a change to data reaches
    // those already made as well.
    CharTypeInfo type = {};
    CharTypeData data = {};
    PadInput pad = {};
    WorldInfo world = {};
    LevelData level = {};
    AreaData area = {};
    WorldInfo* savedWorld = nullptr;
    float savedDt = 0.0f;
    int32_t savedVariant = 0;
};

// The glow step serves as the sign that a character took part. The first row passes all the
// conditions and each later row breaks exactly one of them.
TEST_F(CharEffectsUpdateTest, OnlyActivePresentLivingCharactersWithEffectsOnTakePart) {
    const struct {
        uint32_t clearFlags;
        uint8_t deadKind, effectsOff;
        int32_t glowSteps;
    } cases[] = {
        {0, 0, 0, 1},
        {kCharFlagInUse, 0, 0, 0},   // not active
        {kCharFlagActive, 0, 0, 0},  // not present
        {0, 1, 0, 0},                // dying
        {0, 0, 1, 0},                // effects off
    };
    // The flow recorder is cleared for each row, so a row that should do nothing reads back 0 for
    // lastGlow and not the 3 left by an earlier row.
    for (const auto& c : cases) {
        CharEffectFlowSeamsResetForTests();
        GameObject* ch = Make(0, 0.0f, 5.0f, true);
        ch->charFlags &= ~c.clearFlags;
        ch->deadKind = c.deadKind;
        ch->effectsOff = c.effectsOff;
        ch->glowIndex = 3;
        Chars_UpdateEffects();
        EXPECT_EQ(CharEffectFlow_Record.glowSteps, c.glowSteps) << c.clearFlags;
        EXPECT_EQ(CharEffectFlow_Record.lastGlow, c.glowSteps ? 3 : 0);
    }
}

// Being on screen or having the life flag is enough on its own; the middle row has neither and
// gets no upkeep. Two separate results are checked, the bolt step and the dropped link.
TEST_F(CharEffectsUpdateTest, UpkeepRunsOnScreenOrWithTheLifeFlag) {
    const struct {
        uint8_t onScreen, lifeFlags;
        int32_t boltSteps;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {0, kCharLifeEffectsOffScreen, 1}};
    for (const auto& c : cases) {
        CharAbilityGameplaySeamsResetForTests();
        GameObject* ch = Make(0, 0.0f, 5.0f, true);
        // Without the active flag this character takes no part itself, and a link to it counts as
        // stale. It is rebuilt each row because Make resets the slot.
        GameObject* gone = Make(1, 3.0f, 5.0f, false);
        gone->charFlags &= ~kCharFlagActive;
        ch->linked = gone;
        ch->onScreen = c.onScreen;
        ch->lifeFlags = c.lifeFlags;
        ch->attachedBolt = 2;
        Chars_UpdateEffects();
        EXPECT_EQ(CharAbilityGameplay_Record.boltSteps, c.boltSteps) << int(c.onScreen);
        EXPECT_EQ(ch->linked == nullptr, c.boltSteps == 1) << "a stale link goes with the upkeep";
    }
}

// The three characters all ask for a ground step, but only the player (slot 0) and the AI without
// a slot (-1) get one. The two variant steps run for all three, so the slot rule must not spread
// to them.
TEST_F(CharEffectsUpdateTest, GroundStepAndVariantStepsRunWhenAsked) {
    GameVariant = kGameVariantFenn;
    GameObject* player = Make(0, 0.0f, 5.0f, true);
    GameObject* slotless = Make(1, 2.0f, 5.0f, false);
    GameObject* aiWithSlot = Make(2, 4.0f, 5.0f, false);
    aiWithSlot->playerIndex = 1;
    for (GameObject* c : {player, slotless, aiWithSlot})
        c->effectFlags |= kCharEffectGroundStep;
    Chars_UpdateEffects();
    EXPECT_EQ(CharEffectsSeams_Record.groundSteps, 2) << "not for an AI character with a slot";
    EXPECT_EQ(CharEffectFlow_Record.variantSteps, 3);
    EXPECT_EQ(CharEffectFlow_Record.variantSteps2, 3);
}

// Three pairs are named, but the third needs locator 9, so it is skipped whole and a full frame
// adds two points. Each row changes what stands between the vehicle and those two points.
TEST_F(CharEffectsUpdateTest, MovingVehicleOnScreenAddsAStreakPerPairItHas) {
    TrailProbe trails;
    data.streakLocators[0][0] = 0;
    data.streakLocators[0][1] = 1;
    data.streakLocators[1][0] = 2;
    data.streakLocators[1][1] = 3;
    data.streakLocators[2][0] = 4;
    data.streakLocators[2][1] = 9;  // the model has no locator 9
    data.streakColours[0] = 0;
    // Streak times are stored as bytes-sized steps and converted: 64 here comes back as a life of
    // 0.5.
    data.streakTimes[1] = 64;
    const int32_t wheelie = CharContextId_wheelie, deactivated = CharContextId_Deactivated;
    const struct {
        uint8_t onScreen;
        bool moving;
        int32_t context;
        uint32_t area;
        int32_t points;
    } cases[] = {
        {1, true, -1, 0, 2},
        {0, true, -1, 0, 0},  // off screen: none even while moving
        {1, false, -1, 0, 0},
        {1, true, deactivated, 0, 0},
        // On its back wheels: only on plain vehicle ground.
        {1, true, wheelie, kAreaFlagVehicle | kAreaFlagFloatingVehicle, 0},
        {1, true, wheelie, kAreaFlagVehicle | kAreaFlagFlyingVehicle, 0},
        {1, true, wheelie, 0, 0},
        {1, true, wheelie, kAreaFlagVehicle, 2},
    };
    // The last row has to be one that draws, because the checks after the loop read the trail it
    // leaves on character 0.
    for (const auto& c : cases) {
        CharLeapSeamsResetForTests();
        GameObject* ch = Vehicle(0);
        // The expected counts are absolute, so points recorded for the same character in an
        // earlier row must go before the update.
        TrailProbe::Clear(*ch);
        ch->onScreen = c.onScreen;
        // A nonzero trail slot shows that the slot read back after the loop, 1, is the pair's
        // number and not this value.
        ch->trailSlot = 8;
        if (!c.moving)
            ch->areaFlags &= ~kCharAreaMoving;
        ch->ctx.contextId = int16_t(c.context);
        area.flags = c.area;
        Chars_UpdateEffects();
        EXPECT_EQ(TrailProbe::Seen(*ch).points, c.points) << int(c.onScreen) << c.moving;
        // Make leaves effectFlags at zero, so the streak flag seen here was set by the update, and
        // only when points were really added.
        EXPECT_EQ((ch->effectFlags & kCharEffectStreaks) != 0, c.points > 0);
    }
    // The last point is pair 1's, into the character's trail 1, white
    // (colour -1), living the type's streak time.
    const TrailSeen seen = TrailProbe::Seen(chars[0]);
    // Pair 1 runs between locators 2 and 3, which gives the x values 2 and 3 below. Pair 0 has
    // colour row 0, so white also proves that each pair uses its own colour entry.
    EXPECT_EQ(seen.slot, 1);
    EXPECT_EQ(seen.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(seen.life, 0.5f);
    EXPECT_EQ(seen.a.x, 2.0f);
    EXPECT_EQ(seen.b.x, 3.0f);
}

// The alpha passed in is kept even when the index yields white: -7 with alpha 0x10 gives
// 0x10FFFFFF, and row 2 (blue) with 0xBF gives 0xBF0000FF.
TEST_F(CharEffectsUpdateTest, ColourRowsAndWhiteForNone) {
    const struct {
        int32_t index;
        uint8_t alpha;
        uint32_t argb;
    } cases[] = {
        {-1, 0xFF, 0xFFFFFFFFu}, {0, 0xFF, 0xFFFF0000u}, {2, 0xBF, 0xBF0000FFu},
        {4, 0xFF, 0xFFFF8000u},  {5, 0xFF, 0xFFFFFFFFu}, {-7, 0x10, 0x10FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharColour_Argb(c.index, c.alpha), c.argb) << c.index;
}

// A full turn is 65536 units, so 16384 a second gives 25 within the limits 10 to 50, and at run
// speed 10 with full stick that is 2.5 for one point or 1.25 for each of two. The lower limit
// applies before the stick does: with the stick at 0 the rate is 0, not the minimum.
TEST_F(CharEffectsUpdateTest, WheelDustRateTable) {
    const struct {
        float turn, stick, run;
        int32_t points;
        float rate;
    } cases[] = {
        {0.0f, 1.0f, 10.0f, 1, 1.0f},       // at least 10
        {32768.0f, 1.0f, 10.0f, 1, 5.0f},   // a half turn a second: 50
        {-65536.0f, 1.0f, 10.0f, 1, 5.0f},  // at most 50, either way round
        {16384.0f, 1.0f, 10.0f, 1, 2.5f},   // 25
        {16384.0f, 1.0f, 10.0f, 2, 1.25f},  // halved for two points
        {16384.0f, 0.5f, 10.0f, 1, 1.25f}, {16384.0f, 0.0f, 10.0f, 2, 0.0f},
        {16384.0f, 1.0f, 0.0f, 2, 0.0f},  // no run speed: none
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CharFx_WheelDustRate(c.turn, c.stick, c.run, c.points), c.rate)
            << c.turn << " " << c.stick << " " << c.run << " " << c.points;
}

// Each table cell in use gets its own particle type, so the type emitted shows which cell was
// chosen. In these rows the second index is 1 in a vehicle area and 0 otherwise, while the first
// follows the surface or the party slot.
TEST_F(CharEffectsUpdateTest, WheelDustAtTheBackWheelsByGround) {
    data.abilities = kCharAbilityFourFoot;
    data.runSpeed = 10.0f;
    data.wheelBackX = 0.5f;
    data.wheelBackZ = -1.0f;
    CharFx_Types.wheelDust[0][0] = 60;
    CharFx_Types.wheelDust[1][1] = 61;
    CharFx_Types.wheelDust[2][0] = 62;
    CharFx_Types.wheelDust[2][1] = 63;
    CharFx_Types.levelSpecialFlags = 0x1;
    const struct {
        uint8_t surface;
        int8_t partySlot;
        uint32_t area, f3;
        float stick;
        int32_t calls, kind;
        float rate;
    } cases[] = {
        {0, -1, 0, 0, 1.0f, 2, 62, 0.5f},
        {6, -1, 0, 0, 1.0f, 2, 60, 0.5f},
        {0, 16, kAreaFlagVehicle, 0, 1.0f, 2, 61, 0.5f},
        {0, 3, kAreaFlagVehicle, 0, 1.0f, 2, 63, 0.5f},
        {0, -1, 0, 0x100, 1.0f, 1, 62, 1.0f},  // one back wheel: the midpoint
        {0, -1, 0, 0, 0.0f, 0, 0, 0.0f},       // rate 0: nothing
    };
    // The characters do not turn, so the rate starts from the minimum of 10, which is 1.0 for one
    // point and 0.5 for each of two, as in the rate table test.
    for (const auto& c : cases) {
        g_particlesLastEmit = ParticleEmitRequest{};
        GameObject* ch = Make(0, 2.0f, 5.0f, false);
        ch->onGround = 1;
        ch->surfaceKind = c.surface;
        ch->partySlot = c.partySlot;
        area.flags = c.area;
        data.flagWords[2] = c.f3;
        pad.stickMag = c.stick;
        Chars_UpdateEffects();
        EXPECT_EQ(g_particlesLastEmit.calls, c.calls) << int(c.surface) << " " << c.area;
        if (!c.calls)
            continue;
        EXPECT_EQ(g_particlesLastEmit.type, c.kind);
        // The emit count is a whole number, so a rate of 0.5 reads back as 0 and 1.0 as 1.
        EXPECT_EQ(g_particlesLastEmit.count, int32_t(c.rate));
        // Only the last emit is kept. With two wheels that is the one at 2 + 0.5 = 2.5; the single
        // midpoint stays at the character's x of 2. Both lie at z = 5 - 1 = 4.
        EXPECT_FLOAT_EQ(g_particlesLastEmit.position.x, c.calls == 1 ? 2.0f : 2.5f);
        EXPECT_FLOAT_EQ(g_particlesLastEmit.position.z, 4.0f);
    }
}

// The locators are a bit mask, 0x5 being bits 0 and 2. Character 0 shares the type and is still
// there for the second update, so the two calls must come from the player alone, the last of them
// at locator 2.
TEST_F(CharEffectsUpdateTest, ThrustersOnlyForPlayersAtLocatorsTheModelHas) {
    data.thrustLocators = 0x5 | (1u << 9);  // locators 0 and 2, and 9 the model lacks
    CharFx_Types.thruster = 7;
    Make(0, 0.0f, 5.0f, false);
    Chars_UpdateEffects();
    EXPECT_EQ(g_particlesLastEmit.calls, 0);
    Make(1, 0.0f, 5.0f, true);
    Chars_UpdateEffects();
    EXPECT_EQ(g_particlesLastEmit.calls, 2);
    EXPECT_EQ(g_particlesLastEmit.type, 7);
    EXPECT_EQ(g_particlesLastEmit.position.x, 2.0f);
    EXPECT_EQ(g_particlesLastEmit.count, 50);
}

// Follows one emitter through start, move, stop, restart and stop. The steps depend on each other,
// as the handle kept in CharFx_JetEmitters lives from frame to frame.
TEST_F(CharEffectsUpdateTest, JetEmitterStartsMovesAndStops) {
    area.flags = kAreaFlagVehicle;
    CharFx_Types.jet = 12;
    ParticlesStartForTests(12);
    GameObject* ch = Make(1, 0.0f, 5.0f, true);
    ch->areaFlags = kCharAreaMoving;
    Chars_UpdateEffects();
    // Handle 0 is a running emitter and -1 is none, so code that tests the handle must not treat 0
    // as empty.
    EXPECT_EQ(CharFx_JetEmitters[1], 0) << "started";
    EXPECT_EQ(Emitter_LastCall.position[0], 1.0f) << "at locator 1";
    // Clears the call record but not the running emitter, so that the move counted next belongs to
    // the second frame only.
    EmitterCallsResetForTests();
    Chars_UpdateEffects();
    EXPECT_EQ(Emitter_LastCall.matrixMoves, 1);
    EXPECT_EQ(CharFx_JetEmitters[1], 0) << "moved, still running";
    ch->scaleFactor = 2.0f;
    Chars_UpdateEffects();
    EXPECT_EQ(CharFx_JetEmitters[1], -1) << "stopped off a unit height scale";
    EXPECT_EQ(CharFx_JetEmitters[0], -1);
    ch->scaleFactor = 1.0f;
    Chars_UpdateEffects();
    // The emitter has to be running again, or the -1 expected at the end would prove nothing.
    ASSERT_NE(CharFx_JetEmitters[1], -1);
    // A dying character is passed over by the effects, yet its emitter must still be stopped, or
    // it would keep running with nothing to move it.
    ch->deadKind = 2;
    Chars_UpdateEffects();
    EXPECT_EQ(CharFx_JetEmitters[1], -1) << "its character no longer takes part";
}

// With no wake locators the wake falls back to one point behind the character: z = 5 - 0.5, its
// radius, at the height of the water. The character drifts towards -z, so "behind" follows its
// facing and not its velocity.
TEST_F(CharEffectsUpdateTest, WakeOnWaterAtLocatorsOrBehind) {
    area.flags = kAreaFlagVehicle | kAreaFlagFloatingVehicle;
    CharFx_Types.wake = 30;
    GameObject* ch = Make(0, 0.0f, 5.0f, false);
    ch->ctx.contextId = int16_t(CharContextId_Float);
    ch->depthSlow = 1;
    ch->waterHeight = -0.25f;
    ch->areaFlags = kCharAreaMoving;
    ch->vel = {1.0f, 0.0f, -2.0f};
    Chars_UpdateEffects();
    // A reference to the global record, so the later checks see each new emit and also the reset,
    // without reading it again.
    const ParticleEmitRequest& r = g_particlesLastEmit;
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.type, 30);
    EXPECT_FLOAT_EQ(r.position.y, -0.25f) << "behind, at the water";
    EXPECT_FLOAT_EQ(r.position.z, 4.5f);
    EXPECT_EQ(r.velocity.x, 1.0f) << "moves with the character";
    EXPECT_EQ(r.velocity.z, -2.0f);
    EXPECT_EQ(r.count, -1) << "the type's own rate, not a count";
    // Entry 0 is still empty, so an empty entry must not end the search. The x of 3 shows that
    // locator 3 replaced the point behind.
    data.wakeLocators[1] = 3;
    Chars_UpdateEffects();
    EXPECT_EQ(r.position.x, 3.0f);
    g_particlesLastEmit = ParticleEmitRequest{};
    ch->depthSlow = 0;
    Chars_UpdateEffects();
    EXPECT_EQ(r.calls, 0);
}

// A plain type gets a fuse from the request alone, with no time and no sound. A type with flag 0x2
// also needs the lit flag and then passes its own kind, time and sound.
TEST_F(CharEffectsUpdateTest, DetonatorFuseByType) {
    const struct {
        uint32_t f1, area;
        int32_t fuses, kind;
        float time;
        int32_t sound;
    } cases[] = {
        {0, 0, 1, kDetonatorFusePlain, 0.0f, -1},
        {0x2, 0, 0, 0, 0.0f, 0},  // "use_special": only while it burns
        {0x2, kCharAreaDetonatorLit, 1, kDetonatorFuseSpecial, 6.0f, 244},
    };
    for (const auto& c : cases) {
        CharAbilityGameplaySeamsResetForTests();
        data.flagWords[0] = c.f1;
        GameObject* ch = Make(0, 0.0f, 5.0f, true);
        ch->effectFlags = kCharEffectDetonator;
        ch->areaFlags = c.area;
        Chars_UpdateEffects();
        const CharAbilityGameplayRecord& r = CharAbilityGameplay_Record;
        EXPECT_EQ(r.fuses, c.fuses) << c.f1 << " " << c.area;
        // With no fuse made, the kind, time and sound in the record mean nothing.
        if (!c.fuses)
            continue;
        EXPECT_EQ(r.fuseKind, c.kind);
        EXPECT_EQ(r.fuseTime, c.time);
        EXPECT_EQ(r.fuseSound, c.sound);
    }
}

// The bolt needs both the lit bit and a target; the first two updates each lack one and leave the
// queue empty, so the bolt at index 0 comes from the third.
TEST_F(CharEffectsUpdateTest, LightningFromTheHandToThePartner) {
    data.handLocators[0] = 2;
    GameObject* ch = Make(0, 0.0f, 5.0f, true);
    GameObject* partner = Make(1, 2.0f, 9.0f, false);
    ch->ctx.ctxBits = 0x100;  // the action is lit
    Chars_UpdateEffects();
    EXPECT_EQ(QoLightningCount, 0) << "no partner: no bolt";
    ch->ctx.ctxTarget = partner;
    ch->ctx.ctxBits = 0;
    Chars_UpdateEffects();
    EXPECT_EQ(QoLightningCount, 0) << "not lit: no bolt";
    ch->ctx.ctxBits = 0x100;
    Chars_UpdateEffects();
    ASSERT_EQ(QoLightningCount, 1);
    const QoLightningBolt& bolt = QoLightningQueue[0];
    // Hand locator 2 is at (2, 1, 6) and the partner's centre at (2, 1, 9), so the bolt runs
    // straight along z for a length of 3.
    EXPECT_EQ(bolt.start[0], 2.0f);
    EXPECT_EQ(bolt.start[2], 6.0f);
    EXPECT_EQ(bolt.end[0], 2.0f);
    EXPECT_EQ(bolt.end[2], 9.0f);
    EXPECT_FLOAT_EQ(bolt.taperLength, 3.0f) << "the distance";
}

// The value in boomerangLaunch is what the fear step receives, read back as lastPhobia. The carry
// request is independent, and both are served in the same frame.
TEST_F(CharEffectsUpdateTest, FearAndCarryRequests) {
    GameObject* ch = Make(0, 0.0f, 5.0f, true);
    ch->boomerangLaunch = 5;
    ch->effectFlags = kCharEffectCarry;
    Chars_UpdateEffects();
    EXPECT_EQ(CharEffectsSeams_Record.fearSteps, 1);
    EXPECT_EQ(CharEffectsSeams_Record.lastPhobia, 5);
    EXPECT_EQ(CharEffectsSeams_Record.carrySteps, 1);
}

// At 0.5 a frame, 0.75 leaves 0.25 after the first update and nothing after the second, so the
// third makes no print.
TEST_F(CharEffectsUpdateTest, FootprintsWhileTheTimeLasts) {
    GameObject* ch = Make(0, 2.0f, 5.0f, false);
    ch->footprintTime = 0.75f;
    Chars_UpdateEffects();
    Chars_UpdateEffects();
    Chars_UpdateEffects();
    EXPECT_EQ(CharEffectsSeams_Record.footprints, 2);
    const QoVec at = CharEffectsSeams_Record.lastFootprint;
    const float dx = at.x - 2.0f, dz = at.z - 5.0f;
    const float reach = std::sqrt(dx * dx + dz * dz);
    // The print lands in a ring from half the radius to the full radius (0.25 to 0.5) around the
    // character. Only the ring is checked, not the exact spot, with a small margin for float
    // rounding.
    EXPECT_GE(reach, 0.25f - 1e-5f);
    EXPECT_LE(reach, 0.5f + 1e-5f);
    EXPECT_FLOAT_EQ(at.y, 0.05f);
}

// The flags differ by 0x200 between the player and the AI rows; the rest of the part is expected
// to be the same.
TEST_F(CharEffectsUpdateTest, DebrisRequestSpawnsAPartAimedAtTheCharacterAhead) {
    // Off screen, or on screen naming a locator the model lacks: the tilt at
    // the centre, facing backwards, so thrown forward.
    const struct {
        bool player;
        uint32_t flags;
        uint8_t onScreen;
        uint8_t locator;
    } cases[] = {{true, 0xC11B, 0, 255}, {false, 0xC31B, 0, 255}, {true, 0xC11B, 1, 9}};
    for (const auto& c : cases) {
        // Empties the pool for each row, so the new part is the only live one and sits at index 0.
        FlyingPartsResetForTests();
        data.debrisLocators[0] = c.locator;
        GameObject* ch = Make(0, 0.0f, 5.0f, c.player);
        GameObject* ahead = Make(1, 0.0f, 7.0f, false);
        ch->team = 3;
        ch->onScreen = c.onScreen;
        ch->effectFlags = kCharEffectDebris;
        Chars_UpdateEffects();
        // The second update must add nothing: the first one clears the request flag as it spawns
        // the part.
        Chars_UpdateEffects();
        ASSERT_EQ(Parts_CountLive(), 1) << c.player << ": one part a request";
        EXPECT_EQ(ch->effectFlags & kCharEffectDebris, 0u);
        const FlyingPart& part = FlyingParts_Pool[0];
        EXPECT_EQ(part.flagsA, c.flags);
        EXPECT_EQ(part.team, 3);
        EXPECT_EQ(part.owner, ch);
        EXPECT_EQ(part.hitOwner, ch);
        EXPECT_EQ(part.callbacks.move, DebrisPart_Move);
        EXPECT_GT(part.velocity.z, 0.0f) << "thrown ahead";
        EXPECT_EQ(part.update, DebrisPart_Update);
        const DebrisPart* debris = DebrisPart_Of(&part);
        ASSERT_NE(debris, nullptr);
        // The character faces +z from z = 5, so the one at z = 7 is ahead and becomes the target.
        EXPECT_EQ(debris->target, ahead);
        EXPECT_EQ(debris->size, 0.1f);
    }
}

}  // namespace
