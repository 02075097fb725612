// The game's hook installation and the rules its callbacks run: the build-it
// step times, variant cycling, the control-script choice, the world-map box
// name, footstep effects and the start-up settings.
#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameHooks.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/BlastKinds.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The framework pool the build-it records come from.
struct GameHooksPool {
    // Carves a heap block into a pool and publishes it as g_frameworkPool. An instance has to
    // exist before GizBuildItArray::Create is called, and has to outlive the use of what that
    // returns.
    GameHooksPool() {
        block.reset(new uint8_t[kRegion]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        pool.CarveRegion(&cursor, &end, kRegion - 16);
        pool.Init();
        g_frameworkPool = &pool;
    }
    // The body runs before the members are destroyed, so the global never points at a dead pool.
    ~GameHooksPool() { g_frameworkPool = nullptr; }
    static constexpr uint32_t kRegion = 0x10000;
    // Declared before the pool on purpose: members are destroyed in reverse order, so the memory
    // outlasts the pool that manages it.
    std::unique_ptr<uint8_t[]> block;
    MemoryManager pool{"hooks test"};
};

class GameHooksTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test. The pointers cleared by hand (level and area lists, save
    // data, next and played level) are ones the tests aim at their own locals, which are gone when
    // the body returns.
    static void Reset() {
        GameHooksResetForTests();
        LevelControllerResetForTests();
        LevelCallbacksResetForTests();
        BlastKindsResetForTests();
        BuilderEditorResetForTests();
        ScreenCallbacksResetForTests();
        Mission_Clear(nullptr);
        freePlay = 0;
        nextLevel = playedLevel = nullptr;
        Levels_List = nullptr;
        Levels_Count = 0;
        Areas_List = nullptr;
        Areas_Count = 0;
        g_saveGameData = nullptr;
        // Tests here start from this variant whatever other suites chose.
        GameVariant = 2;
    }
};

TEST_F(GameHooksTest, BuildStepTimesSlowAtTheEndsOfTheBuild) {
    struct Case {
        int32_t total, placed;
        float time;
        int32_t answer;
    };
    // Times are the same from either end: 5 or 25 of 30 pieces give 0.2, and 2 or 6 of 8 give
    // 0.25. The middle runs at 0.15. A build without pieces gets the slowest time and the answer
    // 0, and 40 placed of 30 counts as the end.
    const Case cases[] = {
        {30, 0, 0.3f, 20},   {30, 5, 0.2f, 20},  {30, 10, 0.15f, 20}, {30, 15, 0.15f, 20},
        {30, 20, 0.15f, 20}, {30, 25, 0.2f, 20}, {30, 30, 0.3f, 20},  {8, 2, 0.25f, 4},
        {8, 6, 0.25f, 4},    {0, 0, 0.3f, 0},    {30, 40, 0.3f, 20},
    };
    // Must come before the first Create, which takes its records from this pool.
    GameHooksPool pool;
    for (const Case& c : cases) {
        GizmoBuildIt build;
        // An empty build has no array at all, so BuildIt_StepTime has to cope with null items.
        GizBuildItArray* items = c.total ? GizBuildItArray::Create(c.total) : nullptr;
        build.items = items;
        build.placed = uint8_t(c.placed);
        EXPECT_EQ(BuildIt_StepTime(&build), c.answer) << c.total << " " << c.placed;
        // The time is not returned but written into the build; the return value is the other
        // number of the row.
        EXPECT_NEAR(build.pieceDuration, c.time, 1e-6f) << c.total << " " << c.placed;
        // The timer starts with the full duration, ready to count the next piece.
        EXPECT_EQ(build.pieceDuration, build.pieceTimer);
    }
    EXPECT_EQ(BuildIt_StepTime(nullptr), 0);
}

TEST_F(GameHooksTest, VariantsCycleThroughUnlockedSlotsWithoutWrapping) {
    // The first row says whose slot it is, 7 for slots 0 to 4 and 9 for slots 5 to 9. The second
    // is the typeIndex a slot gives, and the last number is the current slot.
    CharVariantList list{
        {7, 7, 7, 7, 7, 9, 9, 9, 9, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 0};
    GameObject c{};
    c.variants = &list;
    c.typeIndex = 10;
    CharVariant_UnlockedMask = 0b1000010101;  // slots 0, 2, 4 and 9
    // Starts the call counts from zero, since a single sound is expected further down.
    QoSeamsResetForTests();
    // The second argument is the direction, 0 forward and 1 back; the third asks for the sound.
    // Slot 1 is locked, so the step goes from 0 straight to 2 and the type becomes 12.
    EXPECT_EQ(Char_CycleVariant(&c, 0, 1), 1);
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(c.typeIndex, 12);
    EXPECT_EQ(GameSound_Last, 0x36);
    EXPECT_EQ(Char_CycleVariant(&c, 0, 0), 1);
    EXPECT_EQ(list.current, 4);
    EXPECT_EQ(QoSeamCalls("GameSound_Play"), 1);  // no sound asked
    // Slot 5 belongs to another character: the last unlocked slot stays.
    EXPECT_EQ(Char_CycleVariant(&c, 0, 1), 0);
    // Slot 9 is unlocked in the mask but has the other owner number, so the search finds nothing
    // and leaves slot and type as they were.
    EXPECT_EQ(list.current, 4);
    EXPECT_EQ(c.typeIndex, 14);
    // Going back skips the locked slot 3 and plays a sound of its own, 0x37 instead of 0x36.
    EXPECT_EQ(Char_CycleVariant(&c, 1, 1), 1);
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(GameSound_Last, 0x37);
    list.current = 0;
    EXPECT_EQ(Char_CycleVariant(&c, 1, 1), 0);  // no wrap at the first slot
    EXPECT_EQ(list.current, 0);
    // A character without a variant list answers 0, just as a null one does.
    GameObject none{};
    EXPECT_EQ(Char_CycleVariant(&none, 0, 1), 0);
    EXPECT_EQ(Char_CycleVariant(nullptr, 0, 1), 0);
}

TEST_F(GameHooksTest, ControlScriptsFollowTheLevelsScriptSet) {
    const char* const all[] = {"PlayerControl", "Freeplay", "Hero", "Magic",
                               "Blaster",       "NoWeapon", "party"};
    const char* const partyOnly[] = {"party"};
    const char* const none[] = {"Other"};
    const char* const missionNames[] = {"Mission"};
    // The number is the count of names in the set. Scripts are looked up by name, so a set decides
    // which choices are open at all.
    const ControlScriptSet setAll{all, 7}, setParty{partyOnly, 1}, setNone{none, 1};
    const ControlScriptSet missionSet{missionNames, 1};
    CharTypeInfo hero{}, magic{}, blaster{}, plain{};
    hero.fileName = "Hero";
    // Neither this file name nor "Gunner" is in any set, so these two types can get their script
    // only through their flags.
    magic.fileName = "Mage";
    magic.flags = kCharTypeMagic;
    blaster.fileName = "Gunner";
    blaster.flags = kCharTypeBlaster;
    plain.fileName = "Plain";
    struct Case {
        const ControlScriptSet* set;
        const CharTypeInfo* type;
        int32_t restart, active, free, mission;
        const char* script;
        uint8_t bit;
    };
    // The rows show the order of choice. PlayerControl needs both restart and an active player;
    // either one alone falls to the next choice. Free play comes before the character's own name,
    // and a mission takes its script from the mission set. Then come the type's kind and NoWeapon.
    // A set with none of these gives "party", and without that, or without a set, "GeneralParty"
    // is used.
    const Case cases[] = {
        {&setAll, &hero, 1, 1, 0, 0, "PlayerControl", 1},
        {&setAll, &hero, 0, 1, 0, 0, "Hero", 0},
        {&setAll, &hero, 1, 0, 0, 0, "Hero", 0},
        {&setAll, &hero, 0, 0, 1, 0, "Freeplay", 0},
        {&setParty, &hero, 0, 0, 1, 0, "party", 0},
        {&setAll, &hero, 0, 0, 0, 1, "Mission", 0},
        {&setAll, &magic, 0, 0, 0, 0, "Magic", 0},
        {&setAll, &blaster, 0, 0, 0, 0, "Blaster", 0},
        {&setAll, &plain, 0, 0, 0, 0, "NoWeapon", 0},
        {&setParty, &plain, 0, 0, 0, 0, "party", 0},
        {&setNone, &plain, 0, 0, 0, 0, "GeneralParty", 0},
        {nullptr, &plain, 0, 0, 0, 0, "GeneralParty", 0},
    };
    MissionState& mission = Mission_Global;
    for (const Case& c : cases) {
        ControlScript_LevelSet = c.set;
        ControlScript_MissionSet = &missionSet;
        freePlay = c.free;
        mission.active = c.mission;
        GameObject ch{};
        ch.type = c.type;
        ch.partyFlags = 0x20;
        // Visible in each row, so the start state stays null; the player flag varies with the row.
        ch.charFlags = (c.active ? uint32_t(kCharFlagPlayerControlled) : 0u) | kCharFlagVisible;
        // Left over from an earlier script, so that starting a new one has to clear the first
        // state.
        ch.scriptStates[0] = ch.scriptStates[1] = 5;
        Char_StartControlScript(&ch, c.restart);
        EXPECT_STREQ(ControlScript_Last.script, c.script) << c.script;
        // The bit marks a character run by PlayerControl, so it is 1 in the first row and 0 in the
        // others.
        EXPECT_EQ(ch.controlScript, c.bit) << c.script;
        EXPECT_EQ(ch.scriptStates[0], 0);
        EXPECT_EQ(ControlScript_Last.startState, nullptr);
    }
    mission.active = 0;
    // A character without the visible flag starts inactive; a locked one or
    // one outside the player slots starts nothing and loses its bit.
    ControlScript_LevelSet = &setAll;
    GameObject ch{};
    ch.type = &hero;
    // 0x40 is accepted as a player slot like the 0x20 used above, while 0x01 below is not.
    ch.partyFlags = 0x40;
    Char_StartControlScript(&ch, 0);
    EXPECT_STREQ(ControlScript_Last.startState, "InActive");
    const int32_t starts = ControlScript_Last.starts;
    // The first pair fails by the lock alone, its slot being valid. The second is unlocked and
    // fails by its slot.
    for (const auto& [lock, party] : {std::pair{1, 0x20}, std::pair{0, 0x01}}) {
        GameObject other{};
        other.type = &hero;
        other.scriptLock = uint8_t(lock);
        other.partyFlags = uint8_t(party);
        // Set beforehand, so that a plain early return would leave it at 1 and be noticed.
        other.controlScript = 1;
        Char_StartControlScript(&other, 1);
        EXPECT_EQ(other.controlScript, 0);
    }
    // No start was counted for either of them, although restart was asked for.
    EXPECT_EQ(ControlScript_Last.starts, starts);
}

TEST_F(GameHooksTest, TheWorldMapBoxFollowsTheNextOrPlayedLevelsHub) {
    LevelData next{}, played{};
    struct Case {
        int8_t nextHub, playedHub;
        uint32_t nextFlags;
        const char* box;
    };
    // The next level's area comes first: 6 wins over a played 1. If it names no box, as with -1 or
    // 20, the played level's area is tried, so 20 with 1 gives Map_Morvane. With neither,
    // Map_Tirrel is the default. The flag in the last row overrides the areas, since area 0 alone
    // would give Map_Quorrels.
    const Case cases[] = {
        {0, -1, 0, "Map_Quorrels"},         {6, 1, 0, "Map_Quorrels"},  {-1, 7, 0, "Map_Morvane"},
        {2, -1, 0, "Map_Varnesse"},         {8, -1, 0, "Map_Varnesse"}, {3, -1, 0, "Map_Tirrel"},
        {14, -1, 0, "Map_Tirrel"},          {20, 1, 0, "Map_Morvane"},  {-1, -1, 0, "Map_Tirrel"},
        {0, 0, 0x4000000, "FrontEndBoxes"},
    };
    nextLevel = &next;
    playedLevel = &played;
    for (const Case& c : cases) {
        next.areaIndex = c.nextHub;
        played.areaIndex = c.playedHub;
        next.flags = c.nextFlags;
        EXPECT_STREQ(WorldMap_BoxName(), c.box) << int(c.nextHub) << " " << int(c.playedHub);
    }
    // A world map that is there but not showing chooses no box.
    next.flags = 0;
    // These indexes gave Map_Tirrel in the table, so the null that follows comes from the map
    // state alone.
    next.areaIndex = played.areaIndex = -1;
    WorldMap_State.present = 1;
    EXPECT_EQ(WorldMap_BoxName(), nullptr);
    // Present and showing together bring the usual choice back.
    WorldMap_State.showing = 1;
    EXPECT_STREQ(WorldMap_BoxName(), "Map_Tirrel");
}

TEST_F(GameHooksTest, FootstepKindBitsChooseTheirEffects) {
    struct Case {
        int32_t kind;
        FootstepEffectsRecord expected;
    };
    // One bit switches one effect on; bits 8 and 0x10 also set one entry each of the inner pair.
    // Kind 0 is taken as 7 = 1 + 2 + 4 and so lights the same three fields as those bits together.
    // The closing -1 is the locator passed in.
    const Case cases[] = {
        {1, {1, 0, 0, 0, 0, 0, {0, 0}, 0, -1}},
        {2, {0, 0, 1, 0, 0, 0, {0, 0}, 0, -1}},
        {4, {0, 0, 0, 1, 0, 0, {0, 0}, 0, -1}},
        {8, {0, 0, 0, 0, 1, 0, {1, 0}, 0, -1}},
        {0x10, {0, 0, 0, 0, 0, 1, {0, 1}, 0, -1}},
        {0, {1, 0, 1, 1, 0, 0, {0, 0}, 0, -1}},  // the default kind 7
    };
    GameObject c{};
    for (const Case& k : cases) {
        // The record is cleared for each row, or effects of the row before would remain in it.
        Footstep_Record = {};
        Char_FootstepEffects(-1, &c, k.kind);
        // Compares the whole record, so an effect too many fails just as a missing one does.
        EXPECT_EQ(std::memcmp(&Footstep_Record, &k.expected, sizeof k.expected), 0) << k.kind;
    }
    Footstep_Record = {};
    // The least that can be built as a controller: the footstep code needs an object to tell, and
    // its camera is not used here.
    struct : LevelControllerObject {
        void Camera(int32_t*, int32_t*, int32_t*, QoVec*, QoMtx*) override {}
    } controller;
    Footstep_SplashWater = 1;
    Level_ControllerObject = &controller;
    // Kind 2 on splash water also tells the level's controller, and the locator given, 3, is kept.
    Char_FootstepEffects(3, &c, 2);
    EXPECT_EQ(Footstep_Record.splash, 1);
    EXPECT_EQ(Footstep_Record.controllerTold, 1);
    EXPECT_EQ(Footstep_Record.lastLocator, 3);
}

TEST_F(GameHooksTest, InstallFillsEveryHookTheMasksAndTheLinks) {
    auto save = std::make_unique<SaveGameData>();
    std::memset(save->bytes, 0, sizeof save->bytes);
    save->SetWord(kSaveAbilityMasksAt, 0x12345678);
    // The value does not fit a signed word, hence the cast. The masks are read as unsigned, so the
    // same bits are expected back below.
    save->SetWord(kSaveAbilityMasksAt + 4, int32_t(0x9ABCDEF0));
    g_saveGameData = save.get();

    std::vector<LevelData> levels(3);
    std::vector<AreaData> areas(2);
    for (int32_t i = 0; i < 3; ++i) {
        levels[i].index = i;
        // Install has to replace this with the area's index, which is checked for two of the
        // levels.
        levels[i].areaIndex = -1;
    }
    levels[2].flags = 0x20;  // an intro level stays out of the episode
    // The area lists levels 0 and 2, so level 2 has position 1 in it, which differs from its own
    // index.
    areas[0].levels[0] = 0;
    areas[0].levels[1] = 2;
    areas[0].levelCount = 2;
    areas[1].flags = 0x100;  // a special area
    areas[1].levels[0] = 1;
    areas[1].levelCount = 1;
    Levels_List = levels.data();
    Levels_Count = 3;
    Areas_List = areas.data();
    Areas_Count = 2;

    EXPECT_EQ(CoinPart_ModelSlot, -1);  // until the hooks are installed
    // Reads the save data and the level and area lists, so all of them have to be in place before
    // this call.
    GameHooks_Install();
    // The start-up gives the context id variables their rows' ids.
    EXPECT_EQ(CharContextId_WeaponIn, 6);
    EXPECT_EQ(CharContextId_Deactivated, 22);
    // The hooks have different function types; casting them to one pointer type lets a single loop
    // check that none is null. The table copies their values, so it must be built after the
    // install.
    const void* hooks[] = {
        (void*)SfxHook_Suppress,
        (void*)SfxHook_Busy,
        (void*)SfxHook_LevelState,
        (void*)CharHook_ControlScript,
        (void*)CharHook_Release,
        (void*)CharHook_CycleVariant,
        (void*)CharHook_VariantChanged,
        (void*)CharHook_AnimSound,
        (void*)CharHook_AbilityDefault,
        (void*)CharHook_MoveAnim,
        (void*)CharHook_AbilityBit40,
        (void*)CharHook_AbilityBit100,
        (void*)CharHook_AbilityBit2,
        (void*)CharHook_GroundLimit,
        (void*)CharHook_ModelId1,
        (void*)CharHook_ModelId2,
        (void*)CharHook_Zero1,
        (void*)CharHook_Zero2,
        (void*)CharHook_Zero3,
        (void*)CharHook_Alpha,
        (void*)CharHook_AlphaVeto,
        (void*)BuildHook_StepTime,
        (void*)BuildHook_PieceHit,
        (void*)BuildHook_CanAfford,
        (void*)BuildHook_Done,
        (void*)BuildHook_PlaceInfo,
        (void*)BuildHook_Draw,
        (void*)RenderHook_Darken,
        (void*)RenderHook_MenuQuery,
        (void*)RenderHook_Front,
        (void*)CutHook_Configure,
        (void*)HintHook_Block,
        (void*)HintHook_Text,
        (void*)PickupHook_Drift,
        (void*)IconHook_Players,
        (void*)LevelHook_IsTitlesActive,
        (void*)LevelHook_FrontEnd,
        (void*)MapHook_BoxName,
        (void*)PauseHook,
        (void*)Hook_WorldResetValue,
        (void*)Hook_WorldResetGizmos,
        (void*)Completion_AllPointsHook,
        (void*)Completion_AllSpecialsHook,
        (void*)PushHook_Target,
        (void*)PushHook_Kind,
        (void*)PushHook_Extra,
        (void*)LightHook_Source,
        (void*)ParticleHook_Jitter,
        (void*)KillHook_Detonation,
        (void*)GrappleHook_1,
        (void*)GrappleHook_2,
        (void*)DeathHook,
        (void*)CamHook_Settings,
        (void*)AnimHook_Lerp,
        (void*)FootStepHook,
        (void*)SuperCarryHook_Allow,
        (void*)AbilityHook_Allowed,
        (void*)Grabbers_FinishHook,
    };
    // The printed index is the place in the table above, which is how to find an empty hook.
    for (size_t i = 0; i < std::size(hooks); ++i)
        EXPECT_NE(hooks[i], nullptr) << i;
    EXPECT_EQ(FootStepHook, &Char_FootstepEffects);
    EXPECT_EQ(BuildHook_StepTime, &BuildIt_StepTime);
    EXPECT_EQ(MapHook_BoxName, &WorldMap_BoxName);
    // The masks are copied out of the two save words set at the start.
    EXPECT_EQ(AbilityHook_Masks[0], 0x12345678u);
    EXPECT_EQ(AbilityHook_Masks[1], 0x9ABCDEF0u);
    EXPECT_EQ(Levels_BeforeLoadTable, Level_GameKeywordTable());
    // The second slot stays empty: the game's own keyword table takes the first.
    EXPECT_EQ(Levels_BeforeLoadSecond, nullptr);
    EXPECT_EQ(CoinPart_ModelSlot, 131);
    EXPECT_EQ(GameIds.words[0], 1);  // the aimed-scream switch
    EXPECT_EQ(GameIds.stepIds[5], 48);
    EXPECT_EQ(GameIds.furtherIds[2], 268);

    // The answers of the constant callbacks.
    EXPECT_EQ(SfxHook_Suppress(), 0);
    EXPECT_EQ(CutHook_Configure(), 1);
    EXPECT_EQ(SuperCarryHook_Allow(nullptr), 1);
    EXPECT_EQ(AbilityHook_Allowed(nullptr, 0), 1);
    EXPECT_EQ(PushHook_Kind(nullptr), -1);
    // Both start at other values, so the zeros show that the callback wrote to its outputs as well
    // as answering 0.
    int32_t a = 5, b = 6;
    EXPECT_EQ(PushHook_Target(nullptr, &a, &b), 0);
    EXPECT_EQ(a + b, 0);
    float scale = 0.0f;
    EXPECT_EQ(PickupHook_Drift(&scale), 0);
    // The callback returns 0 but sets the scale to 1, so a caller that multiplies by it changes
    // nothing.
    EXPECT_EQ(scale, 1.0f);

    // The blast kinds.
    EXPECT_EQ(Projectiles_BlastKindCount, 4);
    EXPECT_EQ(Projectiles_BlastKinds[0].radius, 10.0f);
    EXPECT_EQ(Projectiles_BlastKinds[0].extraIds[0], 247);
    EXPECT_STREQ(Projectiles_BlastKinds[1].name, "WaddleBomb");
    // An end hook is optional: the second kind has one and the third has none, so it has to be
    // checked before it is called.
    EXPECT_NE(Projectiles_BlastKinds[1].endHook, nullptr);
    EXPECT_STREQ(Projectiles_BlastKinds[2].name, "TechDecoy");
    EXPECT_EQ(Projectiles_BlastKinds[2].endHook, nullptr);
    EXPECT_EQ(Projectiles_BlastKinds[3].idGroup, 433);
    EXPECT_EQ(Projectiles_BlastKinds[3].kindClass, 502);

    // Level and area links: the in-episode flag only for a plain level of a
    // plain area.
    EXPECT_EQ(levels[0].areaIndex, 0);
    // The position counts within the area's list, where level 2 comes second.
    EXPECT_EQ(levels[2].areaPosition, 1);
    EXPECT_EQ(levels[1].areaIndex, 1);
    // Bit 0x2000 is the in-episode flag. Level 1 misses it because its area is special, level 2
    // because it is an intro level.
    EXPECT_TRUE(levels[0].flags & 0x2000);
    EXPECT_FALSE(levels[1].flags & 0x2000);
    EXPECT_FALSE(levels[2].flags & 0x2000);
    EXPECT_NE(levels[0].nameText, nullptr);

    // Installed once.
    AbilityHook_Masks[0] = 0;
    // The save still holds 0x12345678, so a second full run would put that back in place of the 0.
    GameHooks_Install();
    EXPECT_EQ(AbilityHook_Masks[0], 0u);
    // Cleared while the save object is still alive, since the unique_ptr frees it at the end of
    // the test.
    g_saveGameData = nullptr;
}

TEST_F(GameHooksTest, BuildsInHubAreasAreCheckedAgainstTheSpecialCount) {
    auto save = std::make_unique<SaveGameData>();
    std::memset(save->bytes, 0, sizeof save->bytes);
    g_saveGameData = save.get();
    // Fills BuildHook_CanAfford, through which the rule is called below.
    GameHooks_Install();
    AreaData hub{};
    hub.flags = kAreaFlagHub;
    LevelData level{};
    level.area = &hub;
    WorldInfo world{};
    world.level = &level;
    // The rule gets to the area through the current world and its level, so the whole chain has to
    // be set up.
    WorldInfo_Current = &world;
    struct Case {
        uint32_t areaFlags;
        int32_t specials, cost;
        uint8_t paying, reward;
        int32_t answer;
    };
    // In a hub a paying build needs as many specials as it costs: 3 of 4 is refused and 4 is
    // enough. A build that is neither paying nor a reward is always allowed. The reward pile is
    // refused at 7 and allowed at 8. Outside a hub nothing is checked, so the last row passes with
    // no specials.
    const Case cases[] = {
        {kAreaFlagHub, 3, 4, 1, 0, 0}, {kAreaFlagHub, 4, 4, 1, 0, 1}, {kAreaFlagHub, 3, 4, 0, 0, 1},
        {kAreaFlagHub, 7, 4, 0, 1, 0}, {kAreaFlagHub, 8, 4, 0, 1, 1}, {0, 0, 4, 1, 1, 1},
    };
    GameHooksPool pool;
    GizmoBuildIt build;
    build.items = GizBuildItArray::Create(4);  // the cost: one per piece
    // Static, because a lambda without captures may still read it.
    static const GizmoBase* gameHooksPaying = nullptr;
    gameHooksPaying = &build;
    BuildIt_HubShop.purchasable = [](const GizmoBase* pile) {
        return pile == gameHooksPaying ? 1 : 0;
    };
    for (const Case& c : cases) {
        // The level keeps its pointer to this area, so changing the flags here is enough to switch
        // between hub and plain.
        hub.flags = c.areaFlags;
        save->SpecialCount() = uint8_t(c.specials);
        gameHooksPaying = c.paying ? &build : nullptr;
        BuildIt_HubShop.rewardPile = c.reward ? &build : nullptr;
        EXPECT_EQ(BuildHook_CanAfford(&build, nullptr), c.answer) << c.specials << " " << c.cost;
    }
    // Drops the callback and the pile pointer before the local build they refer to is gone.
    BuildIt_HubShop = {};
    WorldInfo_Current = nullptr;
    g_saveGameData = nullptr;
}

TEST_F(GameHooksTest, StartupSettingsMakeTheBuilderEditorAndTheColours) {
    // Static memory aligned to 16, so addresses handed out from its start need no padding at
    // first.
    alignas(16) static uint8_t arena[4096];
    // The cursor starts at the beginning of the arena and the end is one past its 4096 bytes;
    // taking memory moves the cursor up.
    Game_PermRegion = {uintptr_t(arena), uintptr_t(arena), uintptr_t(arena) + sizeof arena};
    GameStartup_Settings();
    ASSERT_NE(BuilderEditor_Current, nullptr);
    const BuilderEditorRecord& e = *BuilderEditor_Current;
    // A row is name, bit and whether it is shown. The bits don't rise with the position: Creatures
    // (16) and Director (32) come after Props (4096), so a category must be found by its bit, not
    // by its index.
    const BuilderEditorCategory expected[] = {
        {"BasePlate", 1, 1},    {"Terrain", 2, 0},        {"Foliage", 256, 1},
        {"Mechanical", 512, 1}, {"PlayerItems", 1024, 1}, {"SubMenu", 2048, 1},
        {"Props", 4096, 1},     {"Creatures", 16, 1},     {"Director", 32, 0},
    };
    ASSERT_EQ(e.categoryCount, int32_t(std::size(expected)));
    for (int32_t i = 0; i < e.categoryCount; ++i) {
        EXPECT_STREQ(e.categories[i].name, expected[i].name);
        EXPECT_EQ(e.categories[i].bit, expected[i].bit);
        EXPECT_EQ(e.categories[i].shown, expected[i].shown);
    }
    // These are category bits: base plate, terrain, creatures, player items and director, and last
    // 4608 = 4096 + 512, which is props and mechanical together.
    const uint32_t words[kBuilderEditorWords] = {1, 2, 16, 1024, 32, 4608};
    EXPECT_EQ(std::memcmp(e.words, words, sizeof words), 0);
    // The cursor has moved, so the editor record was taken from the arena.
    EXPECT_GT(Game_PermRegion.cursor, uintptr_t(arena));
    EXPECT_EQ(Menu_TextColours[0][0], 251);
    EXPECT_EQ(Menu_TextColours[5][2], 175);
    const uint8_t hud[8] = {0, 0, 0, 255, 255, 128, 255, 80};
    EXPECT_EQ(std::memcmp(Hud_ColourBytes, hud, 8), 0);
    // No room in the arena: no editor, nothing taken.
    BuilderEditorResetForTests();
    // Leaves 8 bytes, too few for the editor record.
    Game_PermRegion.cursor = Game_PermRegion.end - 8;
    const uintptr_t before = Game_PermRegion.cursor;
    GameStartup_CreateBuilderEditor(&Game_PermRegion.cursor, &Game_PermRegion.end);
    EXPECT_EQ(BuilderEditor_Current, nullptr);
    // A failed creation must not move the cursor, or the memory would be lost to whatever is taken
    // next.
    EXPECT_EQ(Game_PermRegion.cursor, before);
    Game_PermRegion = {};
}

TEST_F(GameHooksTest, RumbleNumberLabelAndChallengeHelpers) {
    // Mask bit 1 drives the first player and bit 2 the second. A mask of 255 drives nobody even
    // though it contains both bits, and neither does a request whose first number is 2.
    const struct {
        RumbleRequest request;
        float p1, p2;
    } rumbles[] = {
        {{1, 0x1}, 0.2f, 0.0f}, {{1, 0x2}, 0.0f, 0.2f}, {{1, 0x3}, 0.2f, 0.2f},
        {{1, 255}, 0.0f, 0.0f}, {{2, 0x3}, 0.0f, 0.0f},
    };
    for (const auto& r : rumbles) {
        // The motors keep their strength between calls, so without this a silent row would see the
        // values of the row before.
        GameHooksResetForTests();
        Players_RumbleByMask(&r.request);
        EXPECT_EQ(Players_RumbleMotors[0][0], r.p1);
        EXPECT_EQ(Players_RumbleMotors[1][0], r.p2);
        // A player's two motors go together: 0.2 on the first comes with 0.8 on the second.
        EXPECT_EQ(Players_RumbleMotors[0][1], r.p1 ? 0.8f : 0.0f);
    }
    char label[8];
    const int32_t n = Text_NumberLabel(label, sizeof label, 12345);
    // The number has only five digits, so the label holds more than the number. The return value
    // counts the characters that fit, without the closing zero.
    EXPECT_EQ(n, 7);  // cut to the buffer
    EXPECT_EQ(label[7], 0);
    EXPECT_EQ(Text_NumberLabel(nullptr, 8, 1), 0);

    AreaData area{};
    LevelData level{};
    level.area = &area;
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    // Armed, with id 2. A challenge is current only if the area has challenges, the gizmo is armed
    // and its id equals Challenge_CurrentId; the checks below break one of these at a time.
    ChallengeGizmo gizmo{1, 2};
    Challenge_CurrentId = 2;
    EXPECT_FALSE(Challenge_IsCurrent(&gizmo));  // no challenges in the area
    area.challengeCount = 3;
    // There is no save data yet, and the answer is still true, so missing save data does not stand
    // in the way.
    EXPECT_TRUE(Challenge_IsCurrent(&gizmo));
    gizmo.armed = 0;
    EXPECT_FALSE(Challenge_IsCurrent(&gizmo));
    gizmo.armed = 1;
    Challenge_CurrentId = 1;
    EXPECT_FALSE(Challenge_IsCurrent(&gizmo));
    // Matches the gizmo again, so the false that follows can come only from the flag in the save
    // data.
    Challenge_CurrentId = 2;
    auto save = std::make_unique<SaveGameData>();
    std::memset(save->bytes, 0, sizeof save->bytes);
    save->bytes[kSaveFirstFlagAt] = 1;
    g_saveGameData = save.get();
    EXPECT_FALSE(Challenge_IsCurrent(&gizmo));
    g_saveGameData = nullptr;
    WorldInfo_Current = nullptr;
}

}  // namespace
