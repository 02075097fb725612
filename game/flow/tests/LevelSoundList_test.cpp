/*
 * Plants known answers in the sources a level's sound list is built from, then checks which sample
 * ids Level_BuildSfxList returns and in what order. The fixture starts with the sources at none,
 * so a test sets up only the ones it is about and can usually compare the whole list. Named
 * samples get low ids through Samples, game sounds get 1000 plus their number through G, and ids
 * planted by hand mostly lie above those, so an id shows where it came from. Level_CollectSfx is
 * tested on top, since it turns the same list into marks on the sound interface.
 */
#include "game/flow/LevelSoundList.h"

#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/tests/LevelSoundTestSupport.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/PulseHazards.h"

#include <algorithm>
#include <vector>

namespace {

// A manager that adds one sample id and counts how often it was asked.
class LevelSfxFileTest_SoundManager : public GizmoManager {
public:
    LevelSfxFileTest_SoundManager(WorldInfo* w, uint16_t kind, int32_t id)
        : GizmoManager(w, kind), id_(id) {}
    // Writes id_ at *count and advances it while there is room below max. The call is counted even
    // with a full list, so a manager that was passed over can be told from one that had no room.
    void CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) override {
        ++asked;
        if (*count < max)
            list[(*count)++] = id_;
    }
    // Counts calls, not ids added; the ordering test expects exactly 1 after one build.
    int32_t asked = 0;

private:
    // In the ordering test this is 1571, which the light-weight kind has already given, so the
    // manager's answer has to be dropped as a repeat.
    int32_t id_;
};

class LevelSfxFileTest : public LevelSoundFixture {
protected:
    // The built list; checks the closing -1 after the last id.
    std::vector<int32_t> Build(const WorldInfo* w) {
        SfxIdList list;
        const int32_t count = Level_BuildSfxList(w, &list);
        EXPECT_EQ(count, list.count);
        // The end mark lies one past the last id, so a list filled to kSfxIdListCapacity still
        // needs a slot for it.
        EXPECT_EQ(list.ids[count], -1);
        return {list.ids, list.ids + count};
    }
    // Tells only whether the id is there. Tests that care about place or repeats compare whole
    // vectors instead.
    static bool Has(const std::vector<int32_t>& ids, int32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // Turns game sound numbers into sample ids, for example 88 into 1088. This only matches the
    // build after MapAllGameSounds has made the same mapping.
    static std::vector<int32_t> Games(std::initializer_list<int32_t> gameSfx) {
        std::vector<int32_t> out;
        for (const int32_t g : gameSfx)
            out.push_back(G(g));
        return out;
    }
    static void Append(std::vector<int32_t>* to, const std::vector<int32_t>& ids) {
        to->insert(to->end(), ids.begin(), ids.end());
    }

    // Zeroed set that the vehicle test hangs on world.gizmos, so the world has a gizmo set while
    // the sounds come from GizmoSound_Answers.
    GizmoSet gizmos{};
};

// With no other source answering, game sounds 88, 139 and 83 still go in, in that order and not by
// number. A null world gives the same three.
TEST_F(LevelSfxFileTest, AnEmptyLevelGetsTheSoundsEveryLevelHasAndStoresLevelBits) {
    // The fourth sample is the control: nothing asks for it, so it must stay unmarked after
    // Level_CollectSfx.
    Samples({"a", "b", "c", "unused"});
    GameSfx_SetEngineId(88, N("a"));
    GameSfx_SetEngineId(139, N("b"));
    GameSfx_SetEngineId(83, N("c"));
    const std::vector<int32_t> expected = {N("a"), N("b"), N("c")};
    EXPECT_EQ(Build(&world), expected);
    EXPECT_EQ(Build(nullptr), expected);

    SoundUsedSet* bits = Level_CollectSfx(&world);
    ASSERT_NE(bits, nullptr);
    EXPECT_STREQ(bits->name, "LevelBits");
    EXPECT_EQ(si->usedSets.count, 1);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(si->IsSampleMarked(si->GetSample(N(name))), 1) << name;
    EXPECT_EQ(si->IsSampleMarked(si->GetSample(N("unused"))), 0);
    const int32_t file = si->GetSample(N("a"))->FileId();
    // One bit per sound file, 32 to a word. The shift binds before the mask, so file 37 would test
    // bit 5 of word 1; sample "a" has file 0 and tests bit 0 of word 0.
    EXPECT_EQ(bits->bits[file / 32] >> (file % 32) & 1u, 1u);
    // The record is made once and refreshed after.
    EXPECT_EQ(Level_CollectSfx(&world), bits);
    EXPECT_EQ(si->usedSets.count, 1);

    delete si;
    // TearDown deletes si as well. Left set, the pointer would be deleted twice, while deleting
    // null does nothing.
    si = nullptr;
    EXPECT_EQ(Level_CollectSfx(&world), nullptr);
}

// Every source answers, each in its place, the repeated ones once.
TEST_F(LevelSfxFileTest, EverySourceAddsInItsOrder) {
    // Game sounds become 1000 plus their number, the named samples take 0 to 14 and the planted
    // ids lie between 1500 and 1597, so the ranges used here do not meet.
    MapAllGameSounds();
    Samples({"fly_paddle_rotate_lp", "fly_paddle_stuck", "env_door_flap", "Block_Shove",
             "Block_Push_Lp", "swim_splash_water", "SuitChange", "Demo_BombBeep",
             "Shop_NotEnufMuny", "ui_ZoomIn", "ui_ZoomOut", "ui_hover_lp", "Victory",
             "ui_DoubleScoreEntry", "ui_DoubleScoreText"});
    // A light-weight kind and a kind with a manager answer through the
    // level's gizmo set; a repeated id goes in once.
    GizTestSet kinds({{"SoundLight", "SL", 1}, {"SoundManaged", "SM"}}, &world);
    // Gives 1570 and 1571 and checks the room before each write. The managed kind behind it gives
    // 1571 again, which must not appear a second time.
    kinds.Calls(0).collectSounds = [](WorldInfo*, void*, int32_t* list, int32_t* count,
                                      int32_t max) {
        for (const int32_t id : {1570, 1571})
            if (*count < max)
                list[(*count)++] = id;
    };
    LevelSfxFileTest_SoundManager sounds(&world, 1, 1571);
    // Kept so that it can be put back below. The local sounds is destroyed before kinds, and the
    // set would otherwise be left with a dangling manager.
    GizmoManager* const made = kinds.set.kinds[1].manager;
    kinds.set.kinds[1].manager = &sounds;
    GizmoSound_Answers = {.doors = 1, .creatures = 2, .pushBlocks = 1, .namedTypes = {1, 1, 1}};
    const LevelSfxEntry entries[] = {{1500, {}}, {1501, {}}};
    LevelSfxSet levelSfx{entries, 2, {}};
    // One bit per sample id: 1590 is bit 22 of word 49, and 1500 is bit 28 of word 46. Sample 1500
    // is also a level entry, so it keeps its place at the front and only 1590 turns up late.
    levelSfx.requested[1590 / 32] |= 1u << (1590 % 32);
    levelSfx.requested[1500 / 32] |= 1u << (1500 % 32);
    world.levelSfx = &levelSfx;
    area.flags = kAreaFlagBuilder | kAreaFlagHub;
    world.paddleCount = 1;
    world.soundCount2 = 1;
    world.soundCount3 = 1;
    int32_t projectiles[kWorldProjectileSlots];
    // Sample 0 is a real id, so an empty slot has to hold -1. Slots 1 to 30 stay empty between the
    // two samples, which means the walk must step over -1 and not stop at it.
    std::fill(std::begin(projectiles), std::end(projectiles), -1);
    projectiles[0] = 1581;
    projectiles[31] = 1582;
    world.projectileSamples = projectiles;
    const int32_t grabberSystem[kGrabberSystemSounds] = {1510, 1511, 1512, 1513,
                                                         1514, 1515, 1516, 1517};
    const GrabberKindSounds grabberKinds[] = {{{1545, 1546, 1547, 1548, 1549}}};
    BoltType bolts[1] = {};
    bolts[0].sfxShoot = 1580;
    BoltType_Records = bolts;
    BoltType_RecordCount = 1;
    ProgressSound_Answers.grabberSystem = grabberSystem;
    ProgressSound_Answers.grabberKinds = grabberKinds;
    ProgressSound_Answers.grabberKindCount = 1;
    ProgressSound_Answers.detonatorExplosion = 1540;
    ProgressSound_Answers.detonatorAttach = 1541;
    ProgressSound_Answers.doubleScore = 1;
    const CutsceneSoundIds cutscenes[] = {{{1520, 1521, 1522, 1523, 1524, 1525}}};
    int cutsceneSet = 0;
    world.cutscenes = &cutsceneSet;
    CutsceneSound_Answers = {cutscenes, 1};
    LevelSound_Answers = {.areaExtraSound = 1};
    PulseSet pulses{};
    pulses.sfxTurnOn = 1530;
    pulses.sfxTurnOff = 1531;
    pulses.sfxOnLoop = 1532;
    pulses.sfxOffLoop = 1533;
    pulses.sfxHitPlayer = 1534;
    world.pulses = &pulses;
    const LevelSuitRecord suits[] = {{{'b', 'c'}}};
    CharSound_Answers.suits = suits;
    CharSound_Answers.suitCount = 1;
    level.ambientSound = 1550;
    Levels_CreditsLevel = &level;
    Mission_Global.active = 1;
    level.flags = 0x2 | 0x800 | 0x10000;
    LevelData_SetFlag(&level, 38, true);  // "hub_new_level"
    // One present character type with one sound.
    CharModel models[1] = {{0, kCharModelLoaded | kCharModelStreamed, 0, nullptr}};
    int16_t slots[1] = {0};
    CharTypeInfo types[1] = {};
    CharModelTable table{};
    table.typeCount = 1;
    table.modelCapacity = 1;
    table.modelCount = 1;
    table.models = models;
    table.slotOfType = slots;
    table.types = types;
    world.charModels = &table;
    CharTypeSounds typeSounds{};
    std::fill(std::begin(typeSounds.firstSlots), std::end(typeSounds.firstSlots), -1);
    std::fill(std::begin(typeSounds.furtherSlots), std::end(typeSounds.furtherSlots), -1);
    std::fill(std::begin(typeSounds.extra), std::end(typeSounds.extra), -1);
    typeSounds.firstSlots[0] = 1560;
    const CharTypeSounds* soundsByType[1] = {&typeSounds};
    CharSound_Answers.sounds = soundsByType;
    CharSound_Answers.typeCount = 1;
    AINodeSounds node{};
    std::fill(std::begin(node.ids), std::end(node.ids), -1);
    // Twelve empty ids come first, so the walk over a node skips -1 as well. A character type's
    // extra list is different and ends at its first -1.
    node.ids[12] = 1575;
    AISound_Answers = {&node, 1};
    const int32_t displays[] = {1585};
    DisplaySound_Answers = {displays, 1};
    const BossSoundResource second[] = {{1596}};
    const BossSoundResource first[] = {{1595}};
    const BossSoundResource global[] = {{1597}};
    const BossSoundRecord nextBoss = {nullptr, second, 1};
    const BossSoundRecord levelBoss = {&nextBoss, first, 1};
    // Sound 1597 is missing from the expected list on purpose: with a boss set for the level, the
    // global one is not followed.
    const BossSoundRecord globalBoss = {nullptr, global, 1};
    BossSound_Answers.levelBoss = &levelBoss;
    BossSound_Answers.globalBoss = &globalBoss;

    // The order is what is being tested. The level's own entries lead, its requested bits come
    // near the end as 1590, and the boss chain closes the list. A new source has to be entered
    // here at the place where the build adds it.
    std::vector<int32_t> e = {
        1500, 1501, G(276), N("fly_paddle_rotate_lp"), N("fly_paddle_stuck"), N("env_door_flap")};
    Append(&e, Games({120, 121, 122, 123, 125, 124, 88}));
    Append(&e, {1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517});
    Append(&e, {1520, 1521, 1522, 1523, 1524, 1525, 1530, 1531, 1532, 1533, 1534});
    Append(&e, {N("Block_Shove"), N("Block_Push_Lp"), 1540, 1541});
    Append(&e, Games({95, 96, 97, 98, 99, 262, 263, 264, 189, 85, 161, 160, 164, 165, 169}));
    e.push_back(N("swim_splash_water"));
    Append(&e, Games({28, 24, 25, 180, 190, 191, 188, 166, 220}));
    Append(&e, {1545, 1546, 1547, 1548, 1549});
    Append(&e, Games({162, 163, 29, 30, 139, 83}));
    Append(&e, {N("SuitChange"), N("Demo_BombBeep"), 1550, G(64), G(126)});
    Append(&e, {N("Shop_NotEnufMuny"), N("ui_ZoomIn"), N("ui_ZoomOut"), N("ui_hover_lp")});
    Append(&e, Games({203, 201, 202, 204, 205}));
    Append(&e, {N("Victory"), G(238)});
    Append(&e, Games({32, 33, 37, 38, 45, 46}));
    e.push_back(1560);
    Append(&e, Games({269, 270, 271, 272, 273, 274, 277, 278, 279, 280, 281, 282, 283}));
    Append(&e, {N("ui_DoubleScoreEntry"), N("ui_DoubleScoreText")});
    Append(&e, {1570, 1571, 1575, 1580, 1581, 1582, 1585, 1590, 1595, 1596});
    EXPECT_EQ(Build(&world), e);
    EXPECT_EQ(sounds.asked, 1);
    kinds.set.kinds[1].manager = made;
    // One handle for each of the two boss resources, 1595 and 1596, and both are given back within
    // the same build.
    EXPECT_EQ(BossSound_Answers.handlesTaken, 2);
    EXPECT_EQ(BossSound_Answers.handlesReleased, 2);

    // Variant 1 has its own on-foot sounds instead of game sound 85.
    GameVariant = kGameVariantFenn;
    // The changed GameVariant does not reach the next test, because ResetSources sets it again in
    // TearDown.
    const std::vector<int32_t> fenn = Build(&world);
    const auto at = std::find(fenn.begin(), fenn.end(), G(264));
    ASSERT_NE(at, fenn.end());
    // In the first list 189 and 85 follow directly after 264. Here seven other sounds come first
    // and 189 follows them, so eight ids are compared; the sources behind them fill the list well
    // past at + 9.
    EXPECT_EQ(std::vector<int32_t>(at + 1, at + 9),
              Games({185, 186, 187, 181, 182, 183, 184, 189}));
    EXPECT_FALSE(Has(fenn, G(85)));
}

// The answers stay the same over all cases and only the area flags change, so a sound that comes
// or goes does so because of the flags.
TEST_F(LevelSfxFileTest, VehicleAreasSkipTheOnFootSounds) {
    MapAllGameSounds();
    Samples({"Block_Shove", "swim_splash_water"});
    world.gizmos = &gizmos;
    GizmoSound_Answers.pushBlocks = 1;
    GizmoSound_Answers.namedTypes[0] = GizmoSound_Answers.namedTypes[1] = 1;
    GizmoSound_Answers.namedTypes[2] = 1;
    const GrabberKindSounds grabberKinds[] = {{{1510, -1, -1, -1, -1}}};
    ProgressSound_Answers.grabberKinds = grabberKinds;
    ProgressSound_Answers.grabberKindCount = 1;
    ProgressSound_Answers.detonatorExplosion = 1500;
    struct Case {
        const char* name;
        uint32_t areaFlags;
        // True expects the block, swim, detonator, grabber and on-foot game sounds; false expects
        // 197, 198 and 222 in their place.
        bool onFoot;
        bool floating;
    };
    const Case cases[] = {
        {"on foot", 0, true, false},
        {"vehicle_area", kAreaFlagVehicle, false, false},
        {"flying_vehicle_area", kAreaFlagVehicle | kAreaFlagFlyingVehicle, false, false},
        {"floating_vehicle_area", kAreaFlagVehicle | kAreaFlagFloatingVehicle, false, true},
    };
    for (const Case& c : cases) {
        area.flags = c.areaFlags;
        const std::vector<int32_t> ids = Build(&world);
        for (const int32_t id : Games({197, 198, 222}))
            EXPECT_EQ(Has(ids, id), !c.onFoot) << c.name << " " << id;
        EXPECT_EQ(Has(ids, G(100)), c.floating) << c.name;
        // 1500 is the detonator's sound and 1510 the grabber kind's. Both sources still have
        // answers in a vehicle area, but they are left out together with the on-foot sounds.
        for (const int32_t id : {N("Block_Shove"), N("swim_splash_water"), 1500, 1510, G(95),
                                 G(262), G(189), G(85), G(161), G(220)})
            EXPECT_EQ(Has(ids, id), c.onFoot) << c.name << " " << id;
        // These are the three sounds an empty level gets too, so no kind of area may lose them.
        EXPECT_TRUE(Has(ids, G(88)) && Has(ids, G(139)) && Has(ids, G(83))) << c.name;
    }
}

// Entries with ids 0 to 1099 are more than the list holds. It keeps the first ones in order, and
// what comes later is dropped instead of pushing out an earlier id.
TEST_F(LevelSfxFileTest, MoreThan1024SamplesKeepTheFirst1024) {
    MapAllGameSounds();
    std::vector<LevelSfxEntry> entries(1100);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].sampleId = uint16_t(i);
    LevelSfxSet levelSfx{entries.data(), int32_t(entries.size()), {}};
    world.levelSfx = &levelSfx;
    // Build also reads the closing -1 here, behind a completely full list.
    const std::vector<int32_t> ids = Build(&world);
    ASSERT_EQ(ids.size(), size_t(kSfxIdListCapacity));
    for (int32_t i = 0; i < kSfxIdListCapacity; ++i)
        ASSERT_EQ(ids[size_t(i)], i);
    // Sample 1088 is asked for twice, as entry 1088 and as game sound 88, and both come after the
    // list is full.
    EXPECT_FALSE(Has(ids, G(88)));
    // None of these ids was given a sample in this test, and collecting the full list must still
    // return a record.
    ASSERT_NE(Level_CollectSfx(&world), nullptr);
}

// The level's files are outside input: ids past the sample table are
// skipped and a bad count reads nothing.
TEST_F(LevelSfxFileTest, TheLevelFilesSoundsSkipIdsOutsideTheSampleTable) {
    // The ids lie on both sides of the table's end: 1599 is kept, 1600 and 65535 are skipped. The
    // repeated 7 counts once, and 0 is an ordinary id.
    const LevelSfxEntry entries[] = {{65535, {}}, {1600, {}}, {1599, {}},
                                     {7, {}},     {7, {}},    {0, {}}};
    LevelSfxSet levelSfx{entries, 6, {}};
    for (const int32_t bit : {3, 0, 7, 1599})
        levelSfx.requested[bit / 32] |= 1u << (bit % 32);
    world.levelSfx = &levelSfx;
    // The entries give 1599, 7 and 0 in file order. Of the requested bits 0, 3, 7 and 1599 only 3
    // is new, so it comes last.
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{1599, 7, 0, 3}));
    levelSfx.count = -5;
    // A negative count leaves the entries unread but not the requested bits, which are read from
    // the lowest id up.
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{0, 3, 7, 1599}));
    levelSfx.count = 6;
    // The count is valid again but there is no array behind it, so it must be treated like an
    // empty one.
    levelSfx.entries = nullptr;
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{0, 3, 7, 1599}));
}

// Three sources give "x" and four give "Victory": game sound 139, requested bit 1, the bonus area
// and the mission. Each id stays where it was first added.
TEST_F(LevelSfxFileTest, ARepeatedSampleKeepsItsFirstPlace) {
    Samples({"x", "Victory"});
    GameSfx_SetEngineId(88, N("x"));
    GameSfx_SetEngineId(139, N("Victory"));
    const LevelSfxEntry entries[] = {{uint16_t(N("x")), {}}};
    LevelSfxSet levelSfx{entries, 1, {}};
    levelSfx.requested[0] = 0x3;  // samples 0 and 1 again
    world.levelSfx = &levelSfx;
    area.flags = kAreaFlagBonus;  // "Victory" by name
    Mission_Global.active = 1;    // and again
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{N("x"), N("Victory")}));
}

// A level counts as a status level by its own flag or by being Levels_StatusLevel. That wins over
// a bonus area, whose sounds then stay out.
TEST_F(LevelSfxFileTest, LevelKindSounds) {
    MapAllGameSounds();
    Samples({"Status_GoldBarDec", "PickupCoin", "Victory", "exp_debris"});
    struct Case {
        const char* name;
        bool statusFlag;
        bool foundStatus;
        bool bonusArea;
        bool credits;
        bool expectStatus;
        bool expectBonus;
        // Expected for a status level and for credits outside a bonus area. Credits inside a bonus
        // area still bring 272 but not 64.
        bool expect64;
    };
    const Case cases[] = {
        {"plain level", false, false, false, false, false, false, false},
        {"status_level", true, false, false, false, true, false, true},
        {"status level found by name", false, true, false, false, true, false, true},
        {"status level of a bonus area", true, false, true, false, true, false, true},
        {"bonus area", false, false, true, false, false, true, false},
        {"credits in a bonus area", false, false, true, true, false, true, false},
        {"credits", false, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        // All four inputs are written anew for each case, so nothing carries over although SetUp
        // is not run again.
        level.flags = c.statusFlag ? uint32_t(kLevelFlagStatus) : 0u;
        Levels_StatusLevel = c.foundStatus ? &level : nullptr;
        Levels_CreditsLevel = c.credits ? &level : nullptr;
        area.flags = c.bonusArea ? uint32_t(kAreaFlagBonus) : 0u;
        const std::vector<int32_t> ids = Build(&world);
        for (const int32_t id : {N("Status_GoldBarDec"), N("PickupCoin"), G(59), G(65)})
            EXPECT_EQ(Has(ids, id), c.expectStatus) << c.name << " " << id;
        EXPECT_EQ(Has(ids, N("Victory")), c.expectBonus) << c.name;
        EXPECT_EQ(Has(ids, N("exp_debris")), c.expectBonus) << c.name;
        EXPECT_EQ(Has(ids, G(64)), c.expect64) << c.name;
        EXPECT_EQ(Has(ids, G(272)), c.credits) << c.name;
    }
}

// The suit sounds are asked for by name, and each one the sound interface
// knows is added.
TEST_F(LevelSfxFileTest, SuitSoundsAreAddedWhenTheSoundInterfaceKnowsThem) {
    Samples({"SuitChange", "Demo_BombBeep", "FS_Magnetic_Normal"});
    // The samples exist but no suit record does, so none of the names is asked for.
    EXPECT_TRUE(Build(&world).empty());
    // Four records give only three sounds, with "SuitChange" once and first, so at least two of
    // them add nothing of their own.
    const LevelSuitRecord suits[] = {{{'r', 'm'}}, {{'x', 'y'}}, {{'b', 'c'}}, {{'c', 'b'}}};
    CharSound_Answers.suits = suits;
    CharSound_Answers.suitCount = 4;
    // "FS_Magnetic_Surface" is not a sample: skipped.
    EXPECT_EQ(Build(&world),
              (std::vector<int32_t>{N("SuitChange"), N("FS_Magnetic_Normal"), N("Demo_BombBeep")}));
}

// Types are taken by type number and reach their model through slotOfType. What counts as present
// is the kCharModelStreamed bit: type 3 has only that one and still adds its sounds.
TEST_F(LevelSfxFileTest, PresentCharacterTypesAddTheirSoundsInTypeOrder) {
    MapAllGameSounds();
    Samples({"TowCable_Fire", "TowCable_Latch", "TowCable_Detach", "TowCable_Snap",
             "Elec_Bars_Loop", "Zubo_Poo", "Zubo_PLOP", "FliesLp"});
    // Type 0 present; type 1 without a model; type 2 loaded without the
    // present bit; type 3 present, after type 0.
    CharModel models[3] = {{0, kCharModelLoaded | kCharModelStreamed, 0, nullptr},
                           {2, kCharModelLoaded, 0, nullptr},
                           {3, kCharModelStreamed, 0, nullptr}};
    // Model slot per type; -1 is a type without a model, and types 2 and 3 lie one slot below
    // their number.
    int16_t slots[4] = {0, -1, 1, 2};
    CharTypeInfo types[4] = {};
    for (int16_t t = 0; t < 4; ++t)
        types[t].typeId = t;
    CharModelTable table{};
    table.typeCount = 4;
    table.modelCapacity = 3;
    table.modelCount = 3;
    table.models = models;
    table.slotOfType = slots;
    table.types = types;
    world.charModels = &table;
    CharTypeSounds s[4] = {};
    for (CharTypeSounds& r : s) {
        std::fill(std::begin(r.firstSlots), std::end(r.firstSlots), -1);
        std::fill(std::begin(r.furtherSlots), std::end(r.furtherSlots), -1);
        std::fill(std::begin(r.extra), std::end(r.extra), -1);
    }
    s[0].flags = kCharSoundVehicle | kCharSound206 | kCharSound130 | kCharSound199 |
                 kCharSoundTowCable | kCharSound115 | kCharSound223;
    s[0].firstSlots[0] = 1400;
    s[0].firstSlots[2] = 1401;
    s[0].furtherSlots[0] = 1402;
    // Slots 1 to 16 stay at -1 and 1403 is still expected, so gaps in firstSlots and furtherSlots
    // are stepped over.
    s[0].furtherSlots[17] = 1403;
    s[0].extra[0] = 1404;
    s[0].extra[2] = 1405;  // after the first -1: not read
    // Types 1 and 2 have sounds as well, so their absence from the list can only come from the
    // missing model and the missing bit.
    s[1].firstSlots[0] = 1450;
    s[2].firstSlots[0] = 1451;
    s[3].firstSlots[0] = 1452;
    s[3].flags = kCharSound170;
    const CharTypeSounds* byType[4] = {&s[0], &s[1], &s[2], &s[3]};
    // Type 0 is a car with a horn (game sound 114).
    CharTypeData carData{};
    std::fill(std::begin(carData.sounds), std::end(carData.sounds), int16_t(-1));
    carData.abilities = 0x100000;  // "car_wheels"
    types[0].gameData = &carData;
    // The array types is local, so the globals have to get their old values back before the test
    // ends.
    CharTypeInfo* const savedTypes = PermCharTypes;
    const int32_t savedTypeCount = PermCharTypeCount;
    PermCharTypes = types;
    PermCharTypeCount = 4;
    const uint8_t droppings[4] = {1, 0, 0, 0};
    CharSound_Answers.sounds = byType;
    CharSound_Answers.makesDroppings = droppings;
    CharSound_Answers.typeCount = 4;

    const std::vector<int32_t> ids = Build(&world);
    // With the other sources at none, 83 is the last sound before the characters. Everything
    // behind it must be theirs, which is why the comparison runs to the end of the list.
    const auto at = std::find(ids.begin(), ids.end(), G(83));
    ASSERT_NE(at, ids.end());
    const std::vector<int32_t> expected = {G(198),
                                           1400,
                                           1401,
                                           G(206),
                                           1402,
                                           1403,
                                           G(130),
                                           G(199),
                                           1404,
                                           N("TowCable_Fire"),
                                           N("TowCable_Latch"),
                                           N("TowCable_Detach"),
                                           N("TowCable_Snap"),
                                           N("Elec_Bars_Loop"),
                                           G(114),
                                           N("Zubo_Poo"),
                                           N("Zubo_PLOP"),
                                           N("FliesLp"),
                                           G(115),
                                           G(223),
                                           1452,
                                           G(170)};
    EXPECT_EQ(std::vector<int32_t>(at + 1, ids.end()), expected);
    PermCharTypes = savedTypes;
    PermCharTypeCount = savedTypeCount;

    // A slot number past the model slots is not followed.
    slots[3] = 3;
    // Three models fill slots 0 to 2, so slot 3 is the first one outside and following it would
    // read past the array.
    EXPECT_FALSE(Has(Build(&world), 1452));
}

TEST_F(LevelSfxFileTest, BossSoundsFollowTheChainFromTheLevelsOrTheGlobalBoss) {
    // The -1 in the middle is an empty resource and not an end mark: 1401 behind it is still
    // expected.
    const BossSoundResource a[] = {{1400}, {-1}, {1401}};
    const BossSoundResource b[] = {{1402}};
    BossSoundRecord second = {nullptr, b, 1};
    const BossSoundRecord first = {&second, a, 3};
    BossSound_Answers.globalBoss = &first;
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{1400, 1401, 1402}));
    // Three resources in the first record and one in the second make four handles, so the empty
    // resource takes and releases one too.
    EXPECT_EQ(BossSound_Answers.handlesTaken, 4);
    EXPECT_EQ(BossSound_Answers.handlesReleased, 4);
    BossSound_Answers.levelBoss = &second;  // the level's boss comes first
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{1402}));
    second.next = &first;  // a chain that loops still ends
    // The records now lead to each other. Dropping repeated ids would keep the list right but not
    // end the walk, so the chain needs a stop of its own.
    EXPECT_EQ(Build(&world), (std::vector<int32_t>{1402, 1400, 1401}));
}

}  // namespace
