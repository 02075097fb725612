// The character ground probe driven by the scripted world (fakeworld.h), the
// water and mud tests, putting characters onto the ground, the level drift
// and the slide.
#include "game/characters/CharGround.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderTerrainSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stands for "nothing found" in the ground, water, reflection and ceiling heights alike. It is
// passed through unchanged, so the tests compare it with plain equality.
constexpr float kNone = kGameObjectNoGround;
// A surface number, not a bit: `surfaceType` is compared with it as a whole.
constexpr int32_t kSurfaceReflect = 2;
constexpr int32_t kSurfaceSlippy = 16;
constexpr int32_t kSurfaceKill = 1;

// The code under test keeps much of its state in globals and hooks. This runs before and after
// each test, so a switch or hook set in one test does not reach the next.
void ResetAll() {
    GameFlowResetForTests();
    WorldQueryResetForTests();
    SurfaceTypesResetForTests();
    GroundHooksResetForTests();
    BuilderTerrainSeamsResetForTests();
    CharGroundResetForTests();
    CharInteractionsResetForTests();
    CharContextIdsResetForTests();
    CharContextsResetForTests();
    CheatsResetForTests();
    Area_IsVehicle = 0;
    GameCameraResetForTests();
}

// Wires one character the way the code reaches its data: character to type to definition, and the
// current world to its level. Tests change these plain members and then call the function
// directly.
struct CharGround : ::testing::Test {
    // Must be declared before `c`, which is initialised from it; `c` is a plain pointer that owns
    // nothing.
    std::unique_ptr<GameObject> owner = std::make_unique<GameObject>();
    GameObject* c = owner.get();
    CharTypeData data = {};
    CharTypeInfo type = {};
    LevelData level = {};
    WorldInfo world = {};
    PadInput pad = {};

    // The members are rebuilt here as well as the globals, because one test calls SetUp again for
    // each row of its table and needs a clean character each time.
    void SetUp() override {
        ResetAll();
        *c = GameObject{};
        data = CharTypeData{};
        type = CharTypeInfo{};
        level = LevelData{};
        world = WorldInfo{};
        pad = PadInput{};
        type.gameData = &data;
        c->type = &type;
        // With scale, size and height at 1.0, limits that are a share of the body, such as 2/3 or
        // 0.333 of the height, read directly as distances.
        c->scale = 1.0f;
        c->sizeFactor = 1.0f;
        c->height = 1.0f;
        // Inside the floors from 0 to 2 that the tests lay out, and above them, so a downward
        // probe from here meets them.
        c->pos = {1.0f, 10.0f, 1.0f};
        // 0xFF means no layer, and in `surfaceType` no surface. It is not 0, which is a valid
        // entry.
        c->layerKind = c->prevLayerKind = c->layerKind3 = 0xFF;
        c->surfaceType = 0xFF;
        // Any value other than -1 will do: it shows whether a call cleared the link or left it.
        c->standBody = 7;
        level.slideSpeed = 1.2f;
        level.lateralSlideSpeed = 1.0f;
        world.level = &level;
        WorldInfo_Current = &world;
    }
    void TearDown() override { ResetAll(); }

    // Places the body: its bottom at the feet, its top one height above and
    // its centre half way.
    void Body(float y) {
        // For a height of 1.0, Body(10) puts the feet at 10, the centre at 10.5 and the top at 11.
        // The water tests read these points, not `pos`, so they have to be set together.
        c->pos.y = y;
        c->bottomPoint.y = y;
        c->topPoint.y = y + c->height;
        c->centre.y = y + 0.5f * c->height;
    }
};

// Global, because the hook is a free function; a test sets it to 0 before counting.
int32_t g_probeHookCalls = 0;
void CountingProbeHook(GameObject*) { ++g_probeHookCalls; }
// 42 cannot be mistaken for the 0 that the probe returns without a hook.
int32_t AnsweringGroundHook(GameObject*) { return 42; }

// ---- The probe -------------------------------------------------------------------

TEST_F(CharGround, WithoutGroundEverythingReadsNone) {
    // The fake is not handed to the code: declaring it is enough for the probes to land in it.
    // Loops declare a new one per row, so floors and recorded probes start empty.
    FakeWorld fake;
    // Stale values from an earlier probe. Each must be overwritten when nothing is found, or the
    // character would go on standing on ground that is gone.
    c->groundKind = 2;
    c->terrainObject = 3;
    c->reflectHeight = 1.0f;
    c->groundNormal = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Char_ProbeGround(c), 0);  // no ground hook
    // An assert and not an expect, because the next lines index the first record.
    ASSERT_EQ(fake.probes.size(), 1u);
    EXPECT_EQ(fake.probes[0].downRange, Game_GroundProbeRange);
    EXPECT_EQ(fake.probes[0].mask, 0xFF);
    EXPECT_EQ(c->groundY, kNone);
    EXPECT_EQ(c->groundKind, kGroundKindNone);
    EXPECT_EQ(c->terrainObject, -1);
    EXPECT_EQ(c->reflectHeight, kNone);
    // A probe without ground leaves 0 here, not the 0xFF that SetUp wrote.
    EXPECT_EQ(c->surfaceType, 0);
    EXPECT_EQ(c->rawSurface, 0);
    EXPECT_EQ(c->groundNormal.y, 1.0f);
    EXPECT_EQ(c->groundNormal.x, 0.0f);
    EXPECT_EQ(c->waterHeight, kNone);
    EXPECT_EQ(c->layerHeight, kNone);
    EXPECT_EQ(c->layerKind, 0xFF);
    EXPECT_EQ(c->layerKind3, 0xFF);
    EXPECT_EQ(c->ceilingHeight, kNone);
    EXPECT_EQ(c->volumeHeight2, kNone);
    EXPECT_EQ(c->underWater, 0);
    EXPECT_EQ(c->atWaterSurface, 0);

    // The game's hooks: the probe hook after each of the two takes, the
    // ground hook's answer is the probe's.
    ProbeHook = CountingProbeHook;
    GroundHook = AnsweringGroundHook;
    g_probeHookCalls = 0;
    EXPECT_EQ(Char_ProbeGround(c), 42);
    EXPECT_EQ(g_probeHookCalls, 2);
    // The ground hook is still installed and would answer 42, so the 0 shows that null is turned
    // away before the hook is asked.
    EXPECT_EQ(Char_ProbeGround(nullptr), 0);
}

// The reflection height is the probed ground height, here 3, when the surface reflects and the
// type is no jetpack type; otherwise it is none. Surface numbers outside the table, such as 40 or
// -1, become surface 0.
TEST_F(CharGround, TheReflectionFollowsTheSurfaceAndTheType) {
    const struct {
        const char* name;
        int32_t surface;
        bool jetpack;
        uint8_t surfaceType;
        float reflect;
    } cases[] = {
        {"reflective surface", kSurfaceReflect, false, kSurfaceReflect, 3.0f},
        {"plain surface", 0, false, 0, kNone},
        {"reflective surface, jetpack type", kSurfaceReflect, true, kSurfaceReflect, kNone},
        {"surface outside the table", 40, false, 0, kNone},
        {"no surface", -1, false, 0, kNone},
    };
    for (const auto& k : cases) {
        FakeWorld fake;
        fake.floors.push_back({0, 2, 0, 2, 3, k.surface});
        type.kindFlags = k.jetpack ? uint32_t{kCharTypeKindJetpack} : 0u;
        // The height probe has to run right before the take: the take receives just the height and
        // reads the surface and normal that the probe left behind.
        Char_TakeGroundProbe(c, 1, ProbeGroundHeight(c, &c->pos, 100, -1));
        EXPECT_EQ(c->surfaceType, k.surfaceType) << k.name;
        EXPECT_EQ(c->reflectHeight, k.reflect) << k.name;
        EXPECT_EQ(c->groundKind, kGroundKindGround) << k.name;
        // The raw byte keeps a number the table does not know: 40 stays 40 here while
        // `surfaceType` reads 0. Only a negative surface turns into 0.
        EXPECT_EQ(c->rawSurface, k.surface < 0 ? 0 : uint8_t(k.surface)) << k.name;
    }
    // Without the found flag the surface bytes and the normal stay.
    FakeWorld fake;
    // The floor's surface, normal and terrain object all differ from what the character holds, so
    // each check below tells whether that value was taken over.
    fake.floors.push_back({0, 2, 0, 2, 3, kSurfaceReflect, {0.0f, 0.8f, 0.6f}, 9});
    c->surfaceType = 5;
    c->groundNormal = {0.0f, 1.0f, 0.0f};
    Char_TakeGroundProbe(c, 0, ProbeGroundHeight(c, &c->pos, 100, -1));
    EXPECT_EQ(c->surfaceType, 5);
    EXPECT_EQ(c->groundNormal.z, 0.0f);
    EXPECT_EQ(c->terrainObject, 9);
    EXPECT_EQ(c->reflectHeight, 3.0f);  // the reflect rule reads the probe's surface
}

// A layer number is kept when the table has it and becomes 0 when it does not. The hover layers
// are dropped, height included, when the area is a vehicle area and the switch is on; one of the
// two conditions is not enough.
TEST_F(CharGround, LayersFromTheProbe) {
    const struct {
        const char* name;
        int32_t layer;
        int32_t vehicleArea;
        int32_t hoverSwitch;
        uint8_t wantLayer;
        float wantWater;
    } cases[] = {
        {"water", kLayerWater, 0, 0, kLayerWater, 4.0f},
        {"hover in a vehicle area, switch on", kLayerHover, 1, 1, 0xFF, kNone},
        {"hover2 in a vehicle area, switch on", kLayerHover2, 1, 1, 0xFF, kNone},
        {"hover with the switch off", kLayerHover, 1, 0, kLayerHover, 4.0f},
        {"hover outside a vehicle area", kLayerHover, 0, 1, kLayerHover, 4.0f},
        {"layer 20 is stored as 0", 20, 0, 0, 0, 4.0f},
        {"no flags byte is stored as 0", -1, 0, 0, 0, 4.0f},
    };
    for (const auto& k : cases) {
        FakeWorld fake;
        fake.water = {4.0f, k.layer, {0.0f, 0.8f, 0.6f}};
        Area_IsVehicle = k.vehicleArea;
        Game_HoverSwitch = k.hoverSwitch;
        // The 3 must turn up in `prevLayerKind` for each row, also where the hover layer is
        // dropped: the old layer is saved whether or not the new one is kept.
        c->layerKind = 3;
        // No ground height is passed, so the water is taken without any ground being found.
        Char_TakeGroundProbe(c, 1, kNone);
        EXPECT_EQ(c->layerKind, k.wantLayer) << k.name;
        EXPECT_EQ(c->waterHeight, k.wantWater) << k.name;
        EXPECT_EQ(c->layerHeight, k.wantWater) << k.name;
        EXPECT_EQ(c->prevLayerKind, 3) << k.name;
        // A dropped layer also resets the normal and slope to flat, as if there were no water at
        // all.
        if (k.wantWater == kNone) {
            EXPECT_EQ(c->waterNormal.y, 1.0f) << k.name;
            EXPECT_EQ(c->waterSlope[0], 0) << k.name;
        } else {
            EXPECT_EQ(c->waterNormal.z, 0.6f) << k.name;
            uint16_t x = 0, z = 0;
            DirToAnglesXZ(&c->waterNormal, &x, &z);
            EXPECT_EQ(c->waterSlope[0], x) << k.name;
            // The expected angle comes from the same helper the result is compared with, so this
            // check rules out that both are simply 0. The normal leans towards z, which shows in
            // the x angle.
            EXPECT_NE(c->waterSlope[0], 0) << k.name;
        }
    }
    // No water: no layer, and the previous layer is left alone.
    FakeWorld dry;
    c->layerKind = 1;
    c->prevLayerKind = 6;
    Char_TakeGroundProbe(c, 1, kNone);
    EXPECT_EQ(c->layerKind, 0xFF);
    EXPECT_EQ(c->prevLayerKind, 6);
}

// The ceiling's surface follows the same rule as the ground's: 12 is kept, 40 and -1 become 0.
// Without a ceiling the result is 0xFF even though the surface still says 12.
TEST_F(CharGround, TheCeilingAndTheSecondVolume) {
    const struct {
        float height;
        int32_t surface;
        uint8_t want;
    } cases[] = {{6.0f, 12, 12}, {6.0f, 40, 0}, {6.0f, -1, 0}, {kNone, 12, 0xFF}};
    for (const auto& k : cases) {
        FakeWorld fake;
        fake.ceiling = {k.height, k.surface, {0.0f, -1.0f, 0.0f}};
        // The second volume comes from a ceiling query of its own, so 8 is expected even in the
        // row without a first ceiling.
        fake.maskedCeiling.height = 8.0f;
        Char_TakeGroundProbe(c, 1, kNone);
        EXPECT_EQ(c->ceilingHeight, k.height);
        EXPECT_EQ(c->layerKind3, k.want) << k.surface;
        EXPECT_EQ(c->volumeHeight2, 8.0f);
    }
}

TEST_F(CharGround, AFullProbeOverSlopedGroundInWater) {
    FakeWorld fake;
    // The ground leans towards x, so the angle that must not be 0 is the second one,
    // `groundSlope[1]`.
    fake.floors.push_back({0, 2, 0, 2, 9.5f, 0, {0.6f, 0.8f, 0.0f}, -1});
    fake.water = {10.2f, kLayerWater, {0.0f, 1.0f, 0.0f}};
    Body(10.0f);
    c->layerKind = 4;
    Char_ProbeGround(c);
    EXPECT_EQ(c->groundY, 9.5f);
    EXPECT_EQ(c->groundNormal.x, 0.6f);
    uint16_t x = 0, z = 0;
    DirToAnglesXZ(&c->groundNormal, &x, &z);
    EXPECT_EQ(c->groundSlope[0], x);
    EXPECT_EQ(c->groundSlope[1], z);
    // After one call the previous slope already equals the new one, unlike the previous layer
    // below, which keeps the 4 from before the call.
    EXPECT_EQ(c->prevGroundSlope[1], z);
    EXPECT_NE(z, 0);
    EXPECT_EQ(c->layerKind, kLayerWater);
    EXPECT_EQ(c->waterHeight, 10.2f);
    EXPECT_EQ(c->atWaterSurface, 1);  // 10.2 lies between 10 and 11
    EXPECT_EQ(c->underWater, 0);      // below the centre (10.5)
    EXPECT_EQ(c->moveFlags5 & kCharMoveInMud, 0u);
    // The water is taken afresh after the tests; the previous layer stays
    // the one of the frame before.
    EXPECT_EQ(c->prevLayerKind, 4);
    Char_ProbeGround(c);
    EXPECT_EQ(c->prevLayerKind, kLayerWater);

    // The mud at 10.2 is over the feet at 10, which sets the bit. The bit is worked out afresh by
    // each probe, so it goes again once the layer is gone.
    fake.water = {10.2f, kLayerMudKill, {0.0f, 1.0f, 0.0f}};
    Char_ProbeGround(c);
    EXPECT_EQ(c->moveFlags5 & kCharMoveInMud, kCharMoveInMud);
    fake.water = {};
    Char_ProbeGround(c);
    EXPECT_EQ(c->moveFlags5 & kCharMoveInMud, 0u);
}

// A second probe is made when the character is over a terrain object, its type may reflect and the
// first surface did not reflect already. The fake has a single floor, so both probes give 3.
TEST_F(CharGround, TerrainObjectsReflectTheSolidGroundBelow) {
    const struct {
        const char* name;
        int32_t object;
        int32_t surface;
        bool jetpack;
        float reflect;
        size_t probes;
    } cases[] = {
        {"terrain object over plain ground", 4, 0, false, 3.0f, 2},
        {"no terrain object", -1, 0, false, kNone, 1},
        {"jetpack type", 4, 0, true, kNone, 1},
        {"already reflective", 4, kSurfaceReflect, false, 3.0f, 1},
    };
    for (const auto& k : cases) {
        FakeWorld fake;
        fake.floors.push_back({0, 2, 0, 2, 3.0f, k.surface, {0.0f, 1.0f, 0.0f}, k.object});
        type.kindFlags = k.jetpack ? uint32_t{kCharTypeKindJetpack} : 0u;
        Char_ProbeGround(c);
        EXPECT_EQ(c->reflectHeight, k.reflect) << k.name;
        // The count shows that the other rows skip the extra probe altogether, and do not just
        // ignore its answer.
        EXPECT_EQ(fake.probes.size(), k.probes) << k.name;
        if (k.probes == 2) {
            EXPECT_EQ(fake.probes[1].mask, 0) << k.name;  // the solid-ground probe
        }
    }
}

// ---- Water and mud -------------------------------------------------------------

TEST_F(CharGround, WaterAndMudTests) {
    // The limits differ. Under water begins at the centre itself (10.5 counts), at the body begins
    // at the feet themselves (10.0 counts) and ends below the head, and mud must lie over the feet
    // (10.0 does not count). Mud at 10.1 is between feet and head, yet it is not water.
    const struct {
        const char* name;
        uint8_t layer;
        float water;
        int32_t under, atBody, mud;
    } cases[] = {
        // The body spans 10 to 11 with its centre at 10.5.
        {"water over the centre", kLayerWater, 10.6f, 1, 1, 0},
        {"water at the centre", kLayerWater, 10.5f, 1, 1, 0},
        {"water at the feet", kLayerWater, 10.0f, 0, 1, 0},
        {"water below the feet", kLayerWater, 9.9f, 0, 0, 0},
        {"water over the head", kLayerWater, 11.5f, 1, 0, 0},
        {"swamp over the centre", kLayerSwamp, 10.6f, 1, 1, 0},
        {"snow is no water", 4, 10.6f, 0, 0, 0},
        {"mud over the feet", kLayerMudKill, 10.1f, 0, 0, 1},
        {"mud at the feet", kLayerMudKill, 10.0f, 0, 0, 0},
        {"no layer", 0xFF, 10.6f, 0, 0, 0},
        {"a water layer without a height", kLayerWater, kNone, 0, 0, 0},
        {"a mud layer without a height", kLayerMudKill, kNone, 0, 0, 0},
    };
    Body(10.0f);
    for (const auto& k : cases) {
        c->layerKind = k.layer;
        c->waterHeight = k.water;
        EXPECT_EQ(Char_IsUnderWater(c), k.under) << k.name;
        EXPECT_EQ(Char_IsWaterAtBody(c), k.atBody) << k.name;
        EXPECT_EQ(Char_IsInMud(c), k.mud) << k.name;
    }
    // A layer that gains "water" on a level counts as water.
    LayerTypeTable[4].flags |= kSurfaceFlagWater;
    // Same layer and height as the snow row above, which gave 0. The answer comes from the flags
    // in the layer table, not from fixed layer numbers.
    c->layerKind = 4;
    c->waterHeight = 10.6f;
    EXPECT_EQ(Char_IsUnderWater(c), 1);
    EXPECT_EQ(Char_IsUnderWater(nullptr), 0);
    EXPECT_EQ(Char_IsWaterAtBody(nullptr), 0);
    EXPECT_EQ(Char_IsInMud(nullptr), 0);
}

TEST_F(CharGround, WaterSounds) {
    // The depth is water minus ground. Kinds 0 and 1 have a sound of their own for shallow water,
    // 106 and 107; deeper water, a negative depth or a missing height gives 104 and 105.
    const struct {
        float ground, water;
        int32_t kind, sound;
    } cases[] = {
        {10.0f, 10.1f, 1, 107},                          // 0.1 deep, body height 1.0: shallow
        {10.0f, 10.1f, 0, 106}, {10.0f, 11.0f, 0, 104},  // deeper than 2/3 of the body
        {10.0f, 11.0f, 3, 105}, {10.0f, 10.0f, 0, 106},  // just at the ground is shallow
        {10.0f, 9.0f, 0, 104},                           // water under the ground is not
        {kNone, 10.0f, 0, 104},                          // no ground
        {10.0f, kNone, 1, 105},                          // no water
    };
    // The centre differs from `pos.y`, which is 10, so the check on the position shows that the
    // sound is played at the centre.
    c->centre = {1.0f, 10.5f, 1.0f};
    for (const auto& k : cases) {
        c->groundY = k.ground;
        c->waterHeight = k.water;
        Char_PlayWaterSound(c, k.kind);
        EXPECT_EQ(Sfx_PlayRecord.sound, k.sound) << k.ground << " " << k.water << " " << k.kind;
        EXPECT_EQ(Sfx_PlayRecord.position.y, 10.5f);
    }
    const int32_t calls = Sfx_PlayRecord.calls;
    Char_PlayWaterSound(nullptr, 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, calls);
}

// ---- Onto the ground -----------------------------------------------------------

TEST_F(CharGround, SnapModes) {
    // The result says whether the character counts as on the ground; `snap` decides whether it is
    // also moved to 0.1 above it. Mode 0 accepts any height, mode 1 only feet close to the ground
    // or below it. Mode 2 lifts first: -0.05 becomes 0.05 and is accepted, 0.05 becomes 0.15 and
    // is refused, and that lift stays.
    const struct {
        const char* name;
        int32_t mode, snap;
        float above;  // the feet's height over the ground
        int32_t result;
        float wantY;  // the feet's height over the ground afterwards
    } cases[] = {
        {"mode 1, 0.2 above", 1, 1, 0.2f, 0, 0.2f},
        {"mode 1, 0.05 above", 1, 1, 0.05f, 1, 0.1f},
        {"mode 1, 0.05 above, no snap", 1, 0, 0.05f, 1, 0.05f},
        {"mode 1, below the ground", 1, 1, -0.3f, 1, 0.1f},
        {"mode 0, high above", 0, 1, 3.0f, 1, 0.1f},
        {"mode 0, high above, no snap", 0, 0, 3.0f, 1, 3.0f},
        {"mode 2 lifts by 0.1 first", 2, 1, -0.05f, 1, 0.1f},
        {"mode 2, just above", 2, 1, 0.05f, 0, 0.15f},
    };
    c->bottomOffset = 0.25f;  // the feet are 0.25 above the position
    for (const auto& k : cases) {
        c->groundY = 5.0f;
        // The wanted height applies to the feet. For 0.05 above, the position is 4.8 and the feet
        // are at 5.05; after the snap the feet are at 5.1 and the position at 4.85.
        c->pos.y = 5.0f + k.above - 0.25f;
        c->bottomPoint.y = c->pos.y + 0.25f;
        // Far from any result, so a match below means that the previous position was really set to
        // the new one.
        c->prevPos.y = 100.0f;
        c->standBody = 7;
        EXPECT_EQ(Char_SnapToGround(c, k.mode, k.snap), k.result) << k.name;
        EXPECT_NEAR(c->pos.y + 0.25f - 5.0f, k.wantY, 1e-5f) << k.name;
        EXPECT_EQ(c->standBody, -1) << k.name;  // the ground-contact link is cleared either way
        if (k.result) {
            EXPECT_EQ(c->prevPos.y, c->pos.y) << k.name;
            EXPECT_EQ(c->moveStartPos.y, c->pos.y) << k.name;
        }
    }
}

TEST_F(CharGround, SnapRefusals) {
    c->pos.y = 5.0f;
    c->groundY = kNone;
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 0);
    EXPECT_EQ(c->pos.y, 5.0f);
    // With no ground at all the link is kept, unlike the refusals for height in the test before,
    // which clear it.
    EXPECT_EQ(c->standBody, 7);
    c->groundY = 4.0f;
    level.flags = kLevelFlagNoSnap;
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 0);
    EXPECT_EQ(c->pos.y, 5.0f);
    EXPECT_EQ(Char_SnapToGround(nullptr, 0, 1), 0);
    level.flags = 0;
    WorldInfo_Current = nullptr;  // without a level every level rule is off
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    // `bottomOffset` is 0 in this test, so the position is the feet: ground 4.0 plus 0.1.
    EXPECT_NEAR(c->pos.y, 4.1f, 1e-6f);
}

TEST_F(CharGround, SnapOnBuilderLevels) {
    LevelData_SetFlag(&level, kLevelBitBuiltByBuilder, true);
    // Set from the start but without effect until the type has the lift-hover flag and the terrain
    // mode is on.
    data.hoverHeight = 0.5f;
    c->groundY = 2.0f;
    c->pos.y = 2.05f;

    // Deadly water below: the character stands 1.1 above it.
    c->layerKind = kLayerMudKill;
    c->waterHeight = 3.0f;
    // 3.0 plus 1.1 gives 4.1; the ground rule would have given 2.1.
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    EXPECT_NEAR(c->pos.y, 4.1f, 1e-6f);
    // Harmless water: the ground rule.
    c->layerKind = kLayerWater;
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    EXPECT_NEAR(c->pos.y, 2.1f, 1e-6f);

    // A lift-hover type over the builder's terrain stands its hover height
    // above the ground (no terrain is there yet, and 2,000,000 is not a
    // height to stand on).
    data.flagWords[0] = kCharTypeLiftHover;
    Builder_TerrainMode = 1;
    c->layerKind = kLayerMudKill;
    // The layer is deadly again, so both rules could apply. 2.0 plus 0.5 gives 2.5 and not 4.1:
    // the hover rule goes before the water rule.
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    EXPECT_NEAR(c->pos.y, 2.5f, 1e-6f);
    // With the terrain mode off, the water rule again.
    Builder_TerrainMode = 0;
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    EXPECT_NEAR(c->pos.y, 4.1f, 1e-6f);
    // On other levels, neither.
    LevelData_SetFlag(&level, kLevelBitBuiltByBuilder, false);
    // The deadly layer and the lift-hover flag are still set; the level flag alone brings back the
    // ground rule, 2.0 plus 0.1.
    EXPECT_EQ(Char_SnapToGround(c, 0, 1), 1);
    EXPECT_NEAR(c->pos.y, 2.1f, 1e-6f);
}

TEST_F(CharGround, LevelDrift) {
    // The two entries are x and z. With the conveyor on they are added whole, 1 + 0.5 and 1 -
    // 0.25, and y is left alone.
    level.conveyor[0] = 0.5f;
    level.conveyor[1] = -0.25f;
    // Length 5, so the unit step is (0.6, 0, 0.8), which is easy to tell from the raw input.
    const QoVec stick = {3.0f, 0.0f, 4.0f};
    const QoVec still = {0.0f, 0.0f, 0.0f};
    QoVec v = {1.0f, 2.0f, 1.0f};
    Level_ApplyDrift(&v, &stick);  // conveyor off
    EXPECT_EQ(v.x, 1.0f);
    world.conveyorOn = 1;
    Level_ApplyDrift(&v, &stick);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 0.75f);

    LevelData_SetFlag(&level, kLevelBitBuiltByBuilder, true);
    v = {1.0f, 2.0f, 1.0f};
    // The conveyor is still on, but x goes from 1 to 1.6 and not to 2.1: on such a level the input
    // step replaces it.
    Level_ApplyDrift(&v, &stick);  // a unit step along the input, no conveyor
    EXPECT_NEAR(v.x, 1.6f, 1e-6f);
    EXPECT_NEAR(v.z, 1.8f, 1e-6f);
    // An input of length 0 has no direction; the velocity must stay as it is and not be divided by
    // zero.
    Level_ApplyDrift(&v, &still);
    EXPECT_NEAR(v.x, 1.6f, 1e-6f);
    Level_ApplyDrift(&v, nullptr);
    EXPECT_NEAR(v.x, 1.6f, 1e-6f);
    // Drive mode turns the input step off as well, so x stays at 1.6.
    Builder_DriveMode = 1;
    Level_ApplyDrift(&v, &stick);
    EXPECT_NEAR(v.x, 1.6f, 1e-6f);
    Level_ApplyDrift(nullptr, &stick);
}

// ---- Sliding -------------------------------------------------------------------

struct CharSlide : CharGround {
    // The base has to run first: it resets the context ids, which are filled in afterwards. A
    // slide cannot start while its id is unset.
    void SetUp() override {
        CharGround::SetUp();
        CharContextIds_SetAll();
        c->ctx.contextId = -1;
        // A unit normal leaning towards x: its horizontal part is the way down, and it becomes the
        // slide direction.
        c->groundNormal = {0.6f, 0.8f, 0.0f};
        c->groundY = 10.0f;
        // The slide asks for this bit; a contact value of 0x1 does not count as ground for it.
        c->onGround = 0x2;
        GameFrameTime = 0.1f;
    }
};

bool g_objectThere = false;
CharStandObject g_object = {};
// Fills the object in even when it answers false, so the "no object" row shows that the answer
// decides and not the contents.
bool StandObject(const GameObject*, CharStandObject* out) {
    *out = g_object;
    return g_objectThere;
}

TEST_F(CharSlide, StartRefreshAndEnd) {
    c->surfaceType = kSurfaceSlippy;
    c->vel = {0.3f, -1.0f, 0.4f};
    // What the previous context left behind.
    const auto leaveTraces = [this] {
        // Each field gets a value that expectFresh would reject, so a start or end that forgets to
        // clear one is noticed.
        c->ctx.ctxStage = 3;
        c->ctx.ctxTimer = c->ctx.ctxTimer2 = 2.0f;
        c->stateBlock.scratch[0] = 7;
        c->stateBlock.state = 5;
    };
    const auto expectFresh = [this](int32_t state) {
        EXPECT_EQ(c->ctx.ctxStage, 0);
        EXPECT_EQ(c->ctx.ctxTimer, 0.0f);
        EXPECT_EQ(c->ctx.ctxTimer2, 0.0f);
        EXPECT_EQ(c->stateBlock.scratch[0], 0);
        EXPECT_EQ(c->stateBlock.state, state);
        EXPECT_EQ(c->stateBlock.none, 255);
    };
    leaveTraces();
    // The start stores the hold time, the ground normal as direction and the current velocity. It
    // makes no sound; that begins with the next update.
    Char_UpdateSlide(c);  // outside the slide: it starts
    EXPECT_EQ(c->ctx.contextId, CharContextId_Slide);
    expectFresh(CharContextId_Slide);
    EXPECT_EQ(c->ctx.ctxAnim, GameAnim_Fall);  // no model has the slide anim
    EXPECT_EQ(c->slideTimer, kSlideHoldTime);
    EXPECT_EQ(c->slideDir.x, 0.6f);
    EXPECT_EQ(c->slideVel.x, 0.3f);
    EXPECT_EQ(c->slideWord2, 0u);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);

    Char_UpdateSlide(c);  // in the slide on slippy ground: the sound
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSfxSlide);

    // The hold time of 0.25 loses 0.1 a call: 0.15, then 0.05. The sound goes on, since the
    // character is still on the ground.
    c->surfaceType = 0;  // off the slippy ground: the timer runs down
    Char_UpdateSlide(c);
    EXPECT_NEAR(c->slideTimer, 0.15f, 1e-6f);
    Char_UpdateSlide(c);
    EXPECT_NEAR(c->slideTimer, 0.05f, 1e-6f);
    EXPECT_EQ(Sfx_PlayRecord.calls, 3);

    c->surfaceType = kSurfaceSlippy;  // back on: refreshed
    c->groundNormal = {0.0f, 0.8f, 0.6f};
    Char_UpdateSlide(c);
    EXPECT_EQ(c->slideTimer, kSlideHoldTime);
    EXPECT_EQ(c->slideDir.z, 0.6f);

    c->surfaceType = 0;
    // Three calls in the air: 0.15, 0.05, and the third one runs out and ends the slide. The sound
    // count stays at 4 throughout.
    c->onGround = 0;  // in the air: no sound
    Char_UpdateSlide(c);
    Char_UpdateSlide(c);
    EXPECT_EQ(c->ctx.contextId, CharContextId_Slide);
    EXPECT_EQ(Sfx_PlayRecord.calls, 4);
    // Traces are put back while the slide still runs, so the checks after the next call prove that
    // the end clears them as the start did.
    leaveTraces();
    Char_UpdateSlide(c);  // 0.25 s are over
    EXPECT_EQ(c->ctx.contextId, kCharContextNone);
    EXPECT_EQ(c->ctx.ctxAnim, -1);
    expectFresh(kCharContextNone);
    EXPECT_EQ(Sfx_PlayRecord.calls, 4);
    Char_UpdateSlide(nullptr);
}

// Each row breaks one condition of a slide that would otherwise start. The lambdas capture
// nothing, so that they fit a plain function pointer, and reach the fixture through their
// argument.
TEST_F(CharSlide, WhatKeepsASlideFromStarting) {
    const struct {
        const char* name;
        void (*set)(CharSlide* t);
    } cases[] = {
        {"the Slide id unset", [](CharSlide*) { CharContextIdsResetForTests(); }},
        {"the no-slide game mode", [](CharSlide*) { Game_NoSlideMode = 1; }},
        {"a cut-scene forbids it",
         [](CharSlide*) { CutsceneHook_ForbidsSlide = [] { return 1; }; }},
        {"frozen", [](CharSlide* t) { t->c->stateFlags1 = 0x1; }},
        {"in the no-slide state",
         [](CharSlide* t) {
             // The state number and the character's context must match for this rule, so both are
             // set to 20.
             GameState_NoSlide = 20;
             t->c->ctx.contextId = 20;
         }},
        {"a type that never slides", [](CharSlide* t) { t->data.flagWords[3] = kCharTypeNoSlide; }},
        {"no ground contact", [](CharSlide* t) { t->c->onGround = 0x1; }},
        {"a surface that is not slippy", [](CharSlide* t) { t->c->surfaceType = 0; }},
        {"no surface", [](CharSlide* t) { t->c->surfaceType = 0xFF; }},
    };
    for (const auto& k : cases) {
        // Takes back what the previous row changed; without it the conditions would pile up and a
        // row could pass because of an earlier one.
        SetUp();
        c->surfaceType = kSurfaceSlippy;
        k.set(this);
        // Read after the row's change, because one row sets the context itself.
        const int16_t before = c->ctx.contextId;
        EXPECT_EQ(Char_StartSlide(c, 1), 0) << k.name;
        EXPECT_EQ(c->ctx.contextId, before) << k.name;
    }
    // Without the ground check the contact is not asked for.
    SetUp();
    c->surfaceType = kSurfaceSlippy;
    c->onGround = 0;
    EXPECT_EQ(Char_StartSlide(c, 0), 1);
    EXPECT_EQ(Char_StartSlide(nullptr, 0), 0);
}

TEST_F(CharSlide, SlippyObjectsUnderfoot) {
    CharGround_StandObjectHook = StandObject;
    // The ground itself is not slippy, so a slide can only come from the object underfoot.
    c->surfaceType = 0;
    c->pos.y = 10.0f;
    const struct {
        const char* name;
        bool there;
        int32_t surface, kind;
        float top, ground;
        int32_t started;
    } cases[] = {
        // The target is 10 + 0.333 x the height 1.0.
        {"slippy object under the target", true, kSurfaceSlippy, 0, 10.2f, 10.0f, 1},
        {"slippy object over the target", true, kSurfaceSlippy, 0, 10.5f, 10.0f, 0},
        {"over the target, ground far below", true, kSurfaceSlippy, 0, 10.5f, 8.0f, 1},
        {"over the target, no ground", true, kSurfaceSlippy, 0, 10.5f, kNone, 1},
        {"an object of kind 6", true, kSurfaceSlippy, kStandObjectNoSlideKind, 10.2f, 10.0f, 0},
        {"a plain object", true, 0, 0, 10.2f, 10.0f, 0},
        {"no object", false, kSurfaceSlippy, 0, 10.2f, 10.0f, 0},
    };
    // The target is 10.333. A top at 10.2 lies under it and starts the slide. A top at 10.5 does
    // not while the ground is at 10, but does when the ground is at 8 or missing.
    for (const auto& k : cases) {
        // A row that started a slide leaves the character in it, so the context is cleared before
        // the next.
        c->ctx.contextId = -1;
        c->groundY = k.ground;
        g_objectThere = k.there;
        g_object = {k.surface, k.kind, k.top, {0.0f, 0.6f, 0.8f}};
        EXPECT_EQ(Char_StartSlide(c, 1), k.started) << k.name;
        if (k.started) {
            // 0.8 is the z of the object's normal; the ground's normal has 0 there, so the
            // direction came from the object.
            EXPECT_EQ(c->slideDir.z, 0.8f) << k.name;
        }
    }
}

TEST_F(CharSlide, SlideControlVelocity) {
    // The vertical part is dropped before the length is made 1: (0.3, 0.4) has length 0.5 and
    // becomes (0.6, 0.8), then times the slide speed 1.2.
    c->slideDir = {0.3f, 0.8f, 0.4f};  // horizontally (0.6, 0.8)
    EXPECT_EQ(Char_SlideControl(c, 0, 0, 0, 0), 0);
    EXPECT_NEAR(c->wantedVel.x, 1.2f * 0.6f, 1e-6f);
    EXPECT_NEAR(c->wantedVel.z, 1.2f * 0.8f, 1e-6f);

    // Flat ground keeps the stored slide velocity.
    c->groundNormal = {0.0f, 1.0f, 0.0f};
    c->slideVel = {0.25f, 0.0f, -0.5f};
    // Used by mistake, this direction would give a z of 1.2 and not the stored -0.5.
    c->slideDir = {0.0f, 1.0f, 1.0f};
    Char_SlideControl(c, 0, 0, 0, 0);
    EXPECT_EQ(c->wantedVel.x, 0.25f);
    EXPECT_EQ(c->wantedVel.z, -0.5f);

    // The stick pushes across the character's facing only: facing +z, a
    // stick to +x pushes by its magnitude x the lateral slide speed; a
    // stick straight ahead adds nothing.
    level.lateralSlideSpeed = 2.0f;
    c->input = &pad;
    c->heading = 0;
    pad.stickMag = 0.5f;
    // A quarter turn, where 0x10000 is the full circle. The push is 0.5 x 2.0 = 1.0, so x becomes
    // 1.25.
    pad.stickAngle = 0x4000;
    Char_SlideControl(c, 0, 0, 0, 0);
    EXPECT_NEAR(c->wantedVel.x, 0.25f + 1.0f, 1e-5f);
    EXPECT_NEAR(c->wantedVel.z, -0.5f, 1e-5f);
    pad.stickAngle = 0;
    // The wanted velocity is built anew in each call: the push from the call before is gone and x
    // is back at 0.25.
    Char_SlideControl(c, 0, 0, 0, 0);
    EXPECT_NEAR(c->wantedVel.x, 0.25f, 1e-5f);
    EXPECT_NEAR(c->wantedVel.z, -0.5f, 1e-5f);
    EXPECT_EQ(Char_SlideControl(nullptr, 0, 0, 0, 0), 0);
}

TEST_F(CharSlide, TheSlideRowRunsTheSlideControl) {
    c->ctx.contextId = static_cast<int16_t>(CharContextId_Slide);
    c->slideDir = {1.0f, 0.0f, 0.0f};
    // Goes through the context table by the character's context id, and not straight to the slide
    // control. Slide speed 1.2 along x shows that the right row ran.
    CharContext_Dispatch(c, nullptr, 0, 0, 0, 0);
    EXPECT_NEAR(c->wantedVel.x, 1.2f, 1e-6f);
}

TEST_F(CharGround, TurnToward) {
    c->heading = 0;
    c->heading2 = 0;
    c->targetHeading = 0;
    // Without a controller, or with the stick at rest, the call changes nothing, so a character
    // does not turn without being asked to.
    Char_TurnToward(c, 0x2000);  // no controller
    EXPECT_EQ(c->targetHeading, 0);
    c->input = &pad;
    Char_TurnToward(c, 0x2000);  // no speed asked for
    EXPECT_EQ(c->targetHeading, 0);

    pad.stickMag = 1.0f;
    GameFrameTime = 0.05f;
    Char_TurnToward(c, 0x2000);
    EXPECT_EQ(c->targetHeading, 0x2000);
    // The target and `heading2` take the new angle at once, while the heading itself moves through
    // the angle blend at a rate of 10.
    EXPECT_EQ(c->heading, AngleLerp16(0, 0x2000, 10.0f));
    EXPECT_EQ(c->heading2, 0x2000);
    // With this bit set `heading2` is held: it stays at 0x2000 while the target goes on to 0x3000.
    c->moveFlags5 = 0x40000;
    Char_TurnToward(c, 0x3000);
    EXPECT_EQ(c->targetHeading, 0x3000);
    EXPECT_EQ(c->heading2, 0x2000);
    Char_TurnToward(nullptr, 0);
}

}  // namespace
