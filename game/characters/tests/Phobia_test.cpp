// Fear in a level built in code: a party character of a type that fears
// snakes (key 0x1, layer row 13 "phobia1") and creatures of a snake type as
// fear sources; the game's phobia list and default layer rows.
#include "game/characters/Phobia.h"

#include "dovidaz/Effects/DynLightSeams.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameRules.h"
#include "game/hud/HintSystem.h"
#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kFearSnakes = 0x1;  // layer row 13
constexpr uint8_t kFearBugs = 0x2;    // layer row 14
constexpr uint8_t kFearSnakeLayer = 13;
// A layerKind that stands for no layer under the character.
constexpr uint8_t kFearNoLayer = 0xFF;
// Anim ids the tests give the frightened anims.
constexpr int32_t kFearIdle = 890, kFearWalk = 891, kFearIdle2 = 892, kFearWalk2 = 893;

// Builds one player character that fears snakes and leaves the rest to each test: the layer under
// it, the fear sources and safe zones of the frame, and its stick. Phobia_Update then decides
// whether it enters or leaves the phobia context. Sources and zones stay listed until
// Phobia_ResetFrame, so a test that changes them must reset first.
class PhobiaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write to shared state such as layer rows, rule switches and records, so the
        // same resets run before and after every test.
        PhobiaResetForTests();
        GameRulesResetForTests();
        HintSystemResetForTests();
        DynLightSeamsResetForTests();
        SurfaceTypesResetForTests();
        // CharAnimNames_Set is given a pointer into this vector. It must not be resized while set,
        // and TearDown withdraws the pointer before the vector is destroyed.
        names.assign(kCharAnimIdCount, nullptr);
        names[kFearIdle] = "phobia_idle";
        names[kFearWalk] = "phobia_walk";
        names[kFearIdle2] = "phobia_idle2";
        names[kFearWalk2] = "phobia_walk2";
        CharAnimNames_Set(names.data(), nullptr);
        // Called after each change of the name table, here and in TearDown, so that no id found
        // under the old names is used with the new ones.
        leap::ForgetAnimIds();
        Phobia_SetList(Phobia_VariantList(2));
        HintId_Phobia = 31;
        // The phobias field says what a type fears, phobiaAreas what kind a type is itself. A
        // source frightens when the two share a bit, which here is 0x1.
        kit.data.phobias = kFearSnakes;
        kit.data.walkSpeed = 2.0f;
        snakeType.gameData = &snakeData;
        snakeData.phobiaAreas = kFearSnakes;
        ch = kit.Party(0, 0, true);
        ch->input = &pad;
        // Starts on no layer, so the ground frightens nobody until a test sets a layer.
        ch->layerKind = kFearNoLayer;
        // Distances to a source are taken from the centre, while the top point limits how high a
        // source may be and still frighten.
        ch->centre = {0.0f, 1.0f, 0.0f};
        ch->topPoint = {0.0f, 2.0f, 0.0f};
    }
    void TearDown() override {
        PhobiaResetForTests();
        GameRulesResetForTests();
        HintSystemResetForTests();
        DynLightSeamsResetForTests();
        SurfaceTypesResetForTests();
        CharAnimNames_Set(nullptr, nullptr);
        leap::ForgetAnimIds();
        HintId_Phobia = 0;
    }

    // A snake at (x, y, z) scaring within `radius`, added to this frame's list.
    GameObject* Snake(int32_t index, float x, float y, float z, float radius) {
        GameObject* s = kit.Creature(index, x, z);
        s->type = &snakeType;
        const QoVec at = {x, y, z};
        Phobia_AddSource(&at, radius, s);
        return s;
    }
    bool Afraid() const { return leap::In(ch, CharContextId_Phobia); }

    TickKit kit;
    PadInput pad{};
    GameObject* ch = nullptr;
    CharTypeInfo snakeType = {};
    CharTypeData snakeData = {};
    std::vector<const char*> names;
};

// ---- The phobia list ----

TEST_F(PhobiaTest, KeysAreTheLayerRowsTheListNames) {
    const struct {
        const char* name;
        uint8_t key;
    } cases[] = {{"snakes", 0x1}, {"BUGS", 0x2}, {"rats", 0x4}, {"Ants", 0x8},
                 {"snake", 0},    {"bees", 0},   {nullptr, 0}};
    // Names are matched whole and without regard to case: "BUGS" gives 0x2, but "snake" gives 0
    // although it is the start of "snakes". A null name gives 0 as well.
    for (const auto& c : cases)
        EXPECT_EQ(Phobia_KeyForName(c.name), c.key) << (c.name ? c.name : "null");

    // A level's edit of the row is the key from then on.
    LayerTypeTable[13].phobiaKeys = 0x30;
    EXPECT_EQ(Phobia_KeyForName("snakes"), 0x30);

    // Other variants, no list, and types without a row (or one past the
    // table) give no key.
    for (int32_t variant : {1, 3}) {
        Phobia_SetList(Phobia_VariantList(variant));
        EXPECT_EQ(Phobia_KeyForName("ants"), 0) << variant;
    }
    Phobia_SetList(nullptr);
    EXPECT_EQ(Phobia_KeyForName("ants"), 0);
    // The last entry, with a null name, ends the list. Row -1 means no layer row, and 40 lies past
    // the layer table, so neither may be used as an index.
    const PhobiaType odd[] = {{"none", "", -1}, {"far", "", 40}, {nullptr, nullptr, -1}};
    Phobia_SetList(odd);
    EXPECT_EQ(Phobia_KeyForName("none"), 0);
    EXPECT_EQ(Phobia_KeyForName("far"), 0);
}

// ---- The per-frame lists ----

TEST_F(PhobiaTest, ListsDropEntriesBeyondTheirCapacityAndResetEachFrame) {
    const QoVec at = {1.0f, 0.0f, 1.0f};
    // One entry more than fits, with radii counting up from 1. The last one kept has a radius
    // equal to the capacity, so the checks below also show that the extra entry was dropped and
    // did not overwrite an older one.
    for (int32_t i = 0; i < kPhobiaMaxSources + 1; ++i)
        Phobia_AddSource(&at, 1.0f + float(i), ch);
    for (int32_t i = 0; i < kPhobiaMaxSafeZones + 1; ++i)
        Phobia_AddSafeZone(&at, 1.0f + float(i), 1);
    EXPECT_EQ(Phobia_Frame.sourceCount, kPhobiaMaxSources);
    EXPECT_EQ(Phobia_Frame.zoneCount, kPhobiaMaxSafeZones);
    EXPECT_EQ(Phobia_Frame.sources[kPhobiaMaxSources - 1].radius, float(kPhobiaMaxSources));
    // Zones store the radius squared, unlike sources, which keep it as given.
    EXPECT_EQ(Phobia_Frame.zones[kPhobiaMaxSafeZones - 1].radiusSqr,
              float(kPhobiaMaxSafeZones * kPhobiaMaxSafeZones));

    // The reset empties both lists, then the level's hook fills them anew.
    static int32_t collected = 0;
    // The hook is a lambda without captures and can only reach a static counter. Zeroed here so
    // that a repeated run of the test counts from the start.
    collected = 0;
    Phobia_CollectHook = [] {
        ++collected;
        const QoVec p = {};
        Phobia_AddSafeZone(&p, 2.0f, 0);
    };
    Phobia_ResetFrame();
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(Phobia_Frame.sourceCount, 0);
    // The hook's zone survives, which shows that the lists are emptied before the hook runs; the
    // other order would leave 0.
    EXPECT_EQ(Phobia_Frame.zoneCount, 1);
}

TEST_F(PhobiaTest, SafeZonesLightTheLevelsFearLights) {
    const QoVec at = {3.0f, 1.0f, 4.0f};
    Phobia_AddSafeZone(&at, 2.0f, 1);  // no record: nothing but the zone
    FearLightRecord lights;
    FearLight_Level = &lights;
    Phobia_AddSafeZone(&at, 2.0f, 1);
    // Two zones have been added by now, but the first came before the record was set and is not
    // counted in it.
    EXPECT_EQ(lights.zones, 1);
    EXPECT_EQ(lights.radius, 2.0f);
    EXPECT_FLOAT_EQ(lights.strength, 0.1f);
    EXPECT_EQ(lights.falloff, 0.0f);
    Phobia_AddSafeZone(&at, 5.0f, 0);
    EXPECT_EQ(lights.zones, 2);
    // The last argument chooses the falloff: 1 gives 0, and 0 gives -1.
    EXPECT_EQ(lights.falloff, -1.0f);
    EXPECT_EQ(Phobia_Frame.zoneCount, 3);
}

// ---- Who fears what ----

TEST_F(PhobiaTest, FearOfTheLayerUnderTheCharacter) {
    ZapExtras extras{kPhobiaImmunityExtra};
    const struct {
        const char* what;
        uint8_t layer;
        uint8_t fears, kinds;
        uint32_t control2;
        int32_t builderMode;
        bool immune, player;
        int32_t expected;
    } cases[] = {
        {"a feared layer", kFearSnakeLayer, kFearSnakes, 0, 0, 0, false, true, 1},
        {"no layer", kFearNoLayer, kFearSnakes, 0, 0, 0, false, true, 0},
        {"a plain layer", 1, kFearSnakes, 0, 0, 0, false, true, 0},
        {"a layer it does not fear", 14, kFearSnakes, 0, 0, 0, false, true, 0},
        {"its own kind", kFearSnakeLayer, kFearSnakes, kFearSnakes, 0, 0, false, true, 0},
        {"never afraid", kFearSnakeLayer, kFearSnakes, 0, kCharControl2Aim, 0, false, true, 0},
        {"the builder edits", kFearSnakeLayer, kFearSnakes, 0, 0, 1, false, true, 0},
        {"another builder mode", kFearSnakeLayer, kFearSnakes, 0, 0, 2, false, true, 1},
        {"an immune player", kFearSnakeLayer, kFearSnakes, 0, 0, 0, true, true, 0},
        {"the extra spares no creature", kFearSnakeLayer, kFearSnakes, 0, 0, 0, true, false, 1},
    };
    for (const auto& c : cases) {
        // The cases share one character and one type, so each field is written in every round,
        // including those a case leaves at 0. The player flag is set or cleared explicitly for the
        // same reason.
        ch->layerKind = c.layer;
        kit.data.phobias = c.fears;
        kit.data.phobiaAreas = c.kinds;
        ch->controlFlags2 = c.control2;
        Builder_CameraRecord.mode = c.builderMode;
        extras.Set(kPhobiaImmunityExtra, c.immune);
        ch->charFlags = c.player ? ch->charFlags | kCharFlagPlayerControlled
                                 : ch->charFlags & ~kCharFlagPlayerControlled;
        EXPECT_EQ(Char_FearsSurface(ch), c.expected) << c.what;
    }
}

TEST_F(PhobiaTest, SafeZonesAreFlatCirclesAndShowTheHintOnDeadlyFearedGround) {
    const QoVec centre = {10.0f, 0.0f, 0.0f};
    Phobia_AddSafeZone(&centre, 2.0f, 1);
    const struct {
        QoVec point;
        int32_t expected;
    } cases[] = {
        {{10.0f, 50.0f, 1.9f}, 1},  // height does not matter
        {{12.0f, 0.0f, 0.0f}, 0},   // on the rim is outside
        {{0.0f, 0.0f, 0.0f}, 0},
    };
    // The first point is 50 up but only 1.9 away on the ground, and 3.61 is less than the squared
    // radius of 4. On the rim 4 is not less than 4, so the zone does not hold it.
    for (const auto& c : cases)
        EXPECT_EQ(Phobia_InSafeZone(&c.point, ch), c.expected) << c.point.x << " " << c.point.z;
    EXPECT_EQ(Hint_ShowRecord.calls, 0);

    // Inside a zone on feared ground that kills: the hint; not without the flag.
    ch->layerKind = kFearSnakeLayer;
    EXPECT_EQ(Phobia_InSafeZone(&centre, ch), 1);
    EXPECT_EQ(Hint_ShowRecord.calls, 0);
    // The hint needs all three: a point inside the zone, a layer the character fears and this flag
    // on the layer. The calls before had at most two of them.
    LayerTypeTable[kFearSnakeLayer].flags |= kSurfaceFlagPhobiaKill;
    EXPECT_EQ(Phobia_InSafeZone(&centre, ch), 1);
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
    EXPECT_EQ(Hint_ShowRecord.hint, 31);

    // An immune player is safe anywhere.
    ZapExtras extras{kPhobiaImmunityExtra};
    extras.Set(kPhobiaImmunityExtra, true);
    const QoVec far = {-50.0f, 0.0f, 0.0f};
    // The point is 60 units from the only zone, so the answer comes from the immunity alone.
    EXPECT_EQ(Phobia_InSafeZone(&far, ch), 1);
}

// ---- Becoming afraid ----

TEST_F(PhobiaTest, ACreatureScaresOnlyInsideItsRadiusAndBelowTheTopOfTheCharacter) {
    // With the top at 0 the height limit becomes 0.1: a source at 0.09 frightens and one at 0.1
    // does not. The radius is strict in the same way, 2.99 being inside 3 and 3.0 not.
    ch->topPoint.y = 0.0f;
    const struct {
        const char* what;
        float x, y;
        int32_t afraid;
    } cases[] = {
        {"exactly at the radius", 3.0f, 0.0f, 0},
        {"slightly inside", 2.99f, 0.0f, 1},
        {"just below the height limit", 1.0f, 0.09f, 1},
        {"0.1 above the top", 1.0f, 0.1f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the fear of the case before. Together with the reset of the lists this leaves the
        // new snake as the only possible cause.
        leap::Leave(ch);
        Phobia_ResetFrame();
        // Brought to the snake's height, so that the distance is exactly x and the height case
        // tests nothing but the limit.
        ch->centre.y = c.y;  // the distance stays in the horizontal
        GameObject* snake = Snake(1, c.x, c.y, 0.0f, 3.0f);
        // Cleared first, so the scaring bit can only come from the update below.
        snake->objectFlags = 0;
        Phobia_Update(ch);
        EXPECT_EQ(Afraid(), c.afraid != 0);
        EXPECT_EQ((snake->objectFlags & kCharObjectScaring) != 0, c.afraid != 0);
        if (c.afraid) {
            EXPECT_EQ(ch->ctx.ctxAnim, kFearIdle);
        }
    }
}

TEST_F(PhobiaTest, OtherKindsLoseTheirScaringBitAndTheHatWidensTheFear) {
    // A source's kind is its type's when it is added.
    snakeData.phobiaAreas = kFearBugs;
    GameObject* bug = Snake(1, 1.0f, 1.0f, 0.0f, 3.0f);
    // Set beforehand to show that the update takes the bit away from a source the character does
    // not fear.
    bug->objectFlags = kCharObjectScaring;
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
    EXPECT_EQ(bug->objectFlags & kCharObjectScaring, 0u);

    // The hat of kind 12 on a snake-fearing type: every kind but snakes.
    kit.data.layerRule = 12;
    // The bug added above is still listed. The hat turns the feared keys from 0x1 into all but
    // 0x1, so its 0x2 now frightens.
    Phobia_Update(ch);
    EXPECT_TRUE(Afraid());
    EXPECT_EQ(bug->objectFlags & kCharObjectScaring, kCharObjectScaring);
    leap::Leave(ch);
    // The old source has to go first: it was listed as a bug and would keep frightening after
    // snakeData changes.
    Phobia_ResetFrame();
    snakeData.phobiaAreas = kFearSnakes;
    Snake(1, 1.0f, 1.0f, 0.0f, 3.0f);
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
}

TEST_F(PhobiaTest, FearedGroundFrightensUntilSafeOrProtectedOrLeft) {
    ch->layerKind = kFearSnakeLayer;
    Phobia_Update(ch);
    ASSERT_TRUE(Afraid());
    EXPECT_EQ(ch->ctx.ctxAnim, kFearIdle);

    // Afraid it keeps choosing its anim.
    pad.stickMag = 1.0f;
    Phobia_Update(ch);
    EXPECT_TRUE(Afraid());
    EXPECT_EQ(ch->ctx.ctxAnim, kFearWalk);

    // Off the feared ground it calms down.
    ch->layerKind = kFearNoLayer;
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());

    // A safe zone keeps it calm and calms it.
    ch->layerKind = kFearSnakeLayer;
    const QoVec here = ch->pos;
    Phobia_AddSafeZone(&here, 1.0f, 0);
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
    // Removes the safe zone, so the feared ground works again at the next update.
    Phobia_ResetFrame();
    Phobia_Update(ch);
    ASSERT_TRUE(Afraid());
    Phobia_AddSafeZone(&here, 1.0f, 0);
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());

    // Carrying the protecting item ends the fear at the next frame.
    Phobia_ResetFrame();
    Phobia_Update(ch);
    ASSERT_TRUE(Afraid());
    // The character still stands on feared ground with no safe zone, so only the protection can
    // end the fear.
    ch->capabilityMask = kCapFearProtection;
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
    // And keeps it from starting.
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
}

// The hook is a plain function pointer and cannot carry a test's locals, so the recorder writes to
// this shared list. The test clears it before use.
std::vector<GameObject*> ReleasedFromGizmos;
void RecordRelease(GameObject* c, int32_t) { ReleasedFromGizmos.push_back(c); }

TEST_F(PhobiaTest, EnteringFearReleasesTheCharacterFromGizmosOnce) {
    ReleasedFromGizmos.clear();
    // Puts the recorder in place and keeps the former hook for later.
    const auto saved = std::exchange(CharHook_Release, &RecordRelease);
    // Protected, it equips its item instead and stays where it is.
    ch->layerKind = kFearSnakeLayer;
    ch->capabilityMask = kCapFearProtection;
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
    EXPECT_TRUE(ReleasedFromGizmos.empty());
    ch->capabilityMask = 0;
    // Without the protection the same ground frightens, and this change of state makes the single
    // release.
    Phobia_Update(ch);
    EXPECT_TRUE(Afraid());
    Phobia_Update(ch);  // staying afraid releases nothing more
    // Restored before the ASSERT below, because a failing ASSERT returns from the test and would
    // leave the recorder installed for the tests after it.
    CharHook_Release = saved;
    ASSERT_EQ(ReleasedFromGizmos.size(), 1u);
    EXPECT_EQ(ReleasedFromGizmos[0], ch);
}

TEST_F(PhobiaTest, SomeStatesAreNeverInterrupted) {
    // This ground would frighten the character in an ordinary state. The jump at the end shows it,
    // so the unchanged contexts above are due to the states and not to missing fear.
    ch->layerKind = kFearSnakeLayer;
    for (const char* state :
         {"Cloaking", "Doomed", "Teleport", "BigJump", "Slide", "Float", "DieAir"}) {
        const int32_t id = CharContext_FindByName(state);
        leap::Enter(ch, id);
        Phobia_Update(ch);
        EXPECT_EQ(ch->ctx.contextId, id) << state;
    }
    leap::Enter(ch, CharContext_FindByName("Jump"));
    Phobia_Update(ch);
    EXPECT_TRUE(Afraid());
}

TEST_F(PhobiaTest, OnlyVariantOneHoldsFearBack) {
    Phobia_HeldBackKey = kFearSnakes;
    Snake(1, 1.0f, 1.0f, 0.0f, 3.0f);
    Phobia_Update(ch);  // the switch is 1: the creature frightens
    EXPECT_TRUE(Afraid());
    EXPECT_EQ(ch->tetherFlags & kCharTetherFearHeld, 0u);

    // The snake stays in the list, so the switch going to 0 is the only difference from the first
    // update. The fear is then held back and marked in tetherFlags.
    leap::Leave(ch);
    GameRule_PhobiaSwitch = 0;
    Phobia_Update(ch);
    EXPECT_FALSE(Afraid());
    EXPECT_EQ(ch->tetherFlags & kCharTetherFearHeld, kCharTetherFearHeld);
    // Out of reach the hold ends.
    Phobia_ResetFrame();
    // With no source left there is nothing to hold back, and the mark is taken off again.
    Phobia_Update(ch);
    EXPECT_EQ(ch->tetherFlags & kCharTetherFearHeld, 0u);

    // Fear of the ground is never held back.
    ch->layerKind = kFearSnakeLayer;
    // The switch is still 0 and the held key still covers snakes, yet the ground frightens.
    Phobia_Update(ch);
    EXPECT_TRUE(Afraid());
}

// ---- Anims and motion ----

TEST_F(PhobiaTest, AnimsFollowTheGroundTheStickAndTheSwitch) {
    const struct {
        uint8_t onGround;
        float stick;
        uint8_t layer;
        uint8_t phobiaSwitch;
        int32_t anim;
    } cases[] = {
        {1, 0.0f, kFearSnakeLayer, 1, kFearIdle},
        {1, 0.5f, kFearSnakeLayer, 1, kFearWalk},
        {1, 0.0f, 14, 1, kFearIdle},
        {1, 0.0f, 14, 0, kFearIdle2},
        {1, 0.5f, 14, 0, kFearWalk2},
        {1, 0.5f, kFearSnakeLayer, 0, kFearWalk},
        {0, 0.5f, 14, 0, kAnimFall},
    };
    // Layer 14 is the bugs' row, which this character does not fear. The second pair of anims
    // appears only there and with the switch at 0; on feared ground the first pair stays in use.
    // Off the ground the fall anim comes before all of these.
    for (const auto& c : cases) {
        ch->onGround = c.onGround;
        pad.stickMag = c.stick;
        ch->layerKind = c.layer;
        GameRule_PhobiaSwitch = c.phobiaSwitch;
        Phobia_ChooseAnim(ch);
        EXPECT_EQ(ch->ctx.ctxAnim, c.anim) << int(c.layer) << " " << c.stick;
    }
}

TEST_F(PhobiaTest, TheControlWalksAlongTheHeadingAtTheTypesWalkSpeed) {
    // Ties the direct calls below to the game: the phobia context really uses this function as its
    // handler.
    ASSERT_EQ(CharContext_Row(CharContextId_Phobia)->handler, Phobia_Control);
    const struct {
        int32_t anim;
        uint16_t heading;
        float x, z;
    } cases[] = {
        {kFearWalk, 0x0000, 0.0f, 2.0f},
        {kFearWalk2, 0x4000, 2.0f, 0.0f},
        {kFearIdle, 0x4000, 0.0f, 0.0f},
        {-1, 0x4000, 0.0f, 0.0f},
    };
    // Heading 0 runs along +z, and 0x4000, a quarter turn, along +x; moveVelocity holds x first
    // and z second. Only the two walk anims take the type's speed of 2, while the idle anim and no
    // anim at all give 0.
    for (const auto& c : cases) {
        ch->ctx.ctxAnim = int16_t(c.anim);
        ch->heading = c.heading;
        EXPECT_EQ(Phobia_Control(ch, 0, &pad, 0.0f, nullptr), 1);
        EXPECT_NEAR(ch->moveVelocity[0], c.x, 1e-4f) << c.anim;
        EXPECT_NEAR(ch->moveVelocity[1], c.z, 1e-4f) << c.anim;
    }
}

// With the model's anim, its root speed drives the walk (also of other
// anims); the type's walk speed is only the stand-in without one.
int32_t PhobiaTest_idOfName(const char*) { return -1; }

// Uses the anim fixture in place of the kit, because these cases need a model whose anims have a
// root speed of their own.
class PhobiaRootSpeedTest : public CharAnimFixture {
protected:
    PhobiaRootSpeedTest() : CharAnimFixture("phobia root speed", PhobiaTest_idOfName) {}
};

TEST_F(PhobiaRootSpeedTest, TheAnimsRootSpeedComesFirst) {
    Data(AddEntry(int16_t(kFearWalk), 9))->zSpeed = 1.5f;
    // The idle anim gets a speed too. Without a model's anim it would stand still, so 0.5 can only
    // come from here.
    Data(AddEntry(int16_t(kFearIdle), 9))->zSpeed = 0.5f;
    fixture->def.BuildAnimTable();
    CharTypeData data = {};
    // Differs from both root speeds, so a wrong fall back to the walk speed would show as 2.
    data.walkSpeed = 2.0f;
    CharTypeInfo type = {};
    type.gameData = &data;
    // Zero-initialised, so the heading is 0 and the whole speed must appear in the second
    // component, along z.
    GameObject walker = {};
    walker.type = &type;
    walker.model = &model;
    for (const auto& [anim, speed] : {std::pair{kFearWalk, 1.5f}, std::pair{kFearIdle, 0.5f}}) {
        walker.ctx.ctxAnim = int16_t(anim);
        EXPECT_EQ(Phobia_Control(&walker, 0, nullptr, 0.0f, nullptr), 1);
        EXPECT_NEAR(walker.moveVelocity[0], 0.0f, 1e-4f) << anim;
        EXPECT_NEAR(walker.moveVelocity[1], speed, 1e-4f) << anim;
    }
}

// ---- The hint ----

TEST_F(PhobiaTest, TheHintTestAsksForTheHintWhileAPlayerIsAfraid) {
    // The table counts from 0, and row 30 asks for hint 31, the id that SetUp stores in
    // HintId_Phobia.
    ASSERT_EQ(Variant2_HintTable[30].test, HintTest_Phobia);
    GameObject* second = kit.Party(1, 1, true);
    EXPECT_EQ(HintTest_Phobia(nullptr), 0);
    EXPECT_EQ(Hint_RequestRecord.calls, 0);
    // Only the second player is afraid and the fixture's own character stays calm, so a test that
    // looked at the first player alone would fail here.
    leap::Enter(second, CharContextId_Phobia);
    EXPECT_EQ(HintTest_Phobia(nullptr), 1);
    EXPECT_EQ(Hint_RequestRecord.calls, 1);
    EXPECT_EQ(Hint_RequestRecord.hint, 31);
}

}  // namespace
