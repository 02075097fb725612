/*
 * Tests the rule functions that the two installable rule variants plug into global hooks, together
 * with the code around them that shares the same globals: named characters, character groups,
 * level-complete messages, relic specials and the door network. The rules read most of their input
 * from global tables and pointers, so a test fills those tables, builds characters through the
 * fixture, calls a rule directly and compares its answer or the state it left. The seam globals
 * stand in for the engine: they count calls by name and keep the last arguments. The fixture
 * resets this shared state before and after each test, so a test can install pointers to its own
 * locals. Tests with many inputs are tables of cases, each row printed on failure.
 */
#include "game/flow/GameRules.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/DisturbanceSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharCapabilitySeams.h"
#include "game/characters/CharHitRecords.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharSides.h"
#include "game/characters/CharSuperSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/LevelSoundTestSupport.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/ObstacleGizmoSeams.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/HudSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Collection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The character list of the tests: the types named here, in this order, each
// with a game-data block.
const char* const kTypeNames[] = {
    "hero",     "bicycle",   "horse",      "elephant", "llama",         "camel",      "motorbike",
    "rickshaw", "rickshaw2", "trike",      "tuktuk",   "hopping_chair", "small_ball", "big_ball",
    "alien",    "companion", "super_tavi", "mount1",   "mount2",        "mount3",     "mount4",
};
// Sizes the fixture's type and data arrays, so a name added to the list gets both without further
// edits. Type indexes follow list order, and some tests use them as plain numbers: "hero" is 0,
// "bicycle" 1 and "horse" 2, so new names belong at the end.
constexpr int32_t kTypeCount = int32_t(sizeof kTypeNames / sizeof kTypeNames[0]);

// Linear, case-sensitive search of the fixed name list. It does not read the fileName fields, so
// it still finds the original index after a test has renamed a type there.
int32_t TypeOf(const char* name) {
    for (int32_t i = 0; i < kTypeCount; ++i)
        if (std::strcmp(kTypeNames[i], name) == 0)
            return i;
    return -1;
}

// Owns the type list, one data block per type and the characters of a test. The code under test
// reaches the types through the pointer handed to CharList_Set, so the arrays are members that
// outlive the test body.
class GameRulesTest : public ::testing::Test {
protected:
    // The order matters: state is reset first, then each type is given its name and data block,
    // then the list is published, and only then are the named characters resolved, because that
    // step looks their names up in the list.
    void SetUp() override {
        ResetAll();
        for (int32_t i = 0; i < kTypeCount; ++i) {
            types[i] = CharTypeInfo{};
            types[i].fileName = kTypeNames[i];
            types[i].gameData = &data[i];
            data[i] = CharTypeData{};
        }
        CharList_Set(types, kTypeCount);
        NamedChars_Resolve();
    }
    // Runs after the locals of the test body are gone, so this reset also drops global pointers to
    // them, such as WorldInfo_Current.
    void TearDown() override { ResetAll(); }

    // One place for the global state that the rules read or write. A rule that starts to use
    // another global needs its reset added here, or a value set by one test can change the result
    // of the next. The random generator is reset as well, which makes the random picks repeatable.
    static void ResetAll() {
        GameRulesResetForTests();
        CharListsResetForTests();
        CharSidesResetForTests();
        CharHitRecordsResetForTests();
        CharSuperSeamsResetForTests();
        CharCapabilitySeamsResetForTests();
        CharRosterResetForTests();
        CollectionResetForTests();
        DisturbanceSeamsResetForTests();
        HudSeamsResetForTests();
        BuilderCameraSeamsResetForTests();
        BuilderSeamsResetForTests();
        ObstacleGizmoSeamsResetForTests();
        ExtrasSeamsResetForTests();
        CharacterSeamsResetForTests();
        LevelSeamsResetForTests();
        LevelCompletionResetForTests();
        LevelLogicResetForTests();
        GizmoFlowSeamsResetForTests();
        GameFlagsResetForTests();
        ApiMenuResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        WorldInfo_Current = nullptr;
    }

    // A character of the named type (-1: none).
    GameObject* Make(const char* typeName) {
        // Each character is allocated on its own, so the pointer handed out stays valid when the
        // vector grows with later calls.
        auto c = std::make_unique<GameObject>();
        *c = GameObject{};
        // A null name and a name outside the list both end as type index -1 with a null type
        // pointer, which is the typeless character that several tests rely on.
        c->typeIndex = typeName ? TypeOf(typeName) : -1;
        c->type = c->typeIndex >= 0 ? &types[c->typeIndex] : nullptr;
        // Characters start as non-players; a test that needs a player sets the index itself.
        c->playerIndex = -1;
        characters.push_back(std::move(c));
        return characters.back().get();
    }
    // The name must be in the list: for an unknown one TypeOf gives -1, which is no valid index
    // here. The block belongs to the type, so a change shows in each character of that type,
    // including ones made earlier.
    CharTypeData& DataOf(const char* typeName) { return data[TypeOf(typeName)]; }

    CharTypeInfo types[kTypeCount];
    CharTypeData data[kTypeCount];
    // Keeps the characters alive to the end of the test, since globals and other characters may
    // hold raw pointers to them.
    std::vector<std::unique_ptr<GameObject>> characters;
};

// ---- Installers ------------------------------------------------------------------------

TEST_F(GameRulesTest, EachVariantInstallsItsOwnHooksAndValues) {
    // Function hooks are compared by address, so a hook wired to the wrong rule fails here even if
    // the two rules would give the same answers.
    GameRules_InstallVariant2();
    EXPECT_EQ(GameRule_ObstacleBlocks, &GameRules_ObstacleBlocks);
    EXPECT_EQ(GameRule_ObstacleResists, &GameRules_ObstacleResists);
    EXPECT_EQ(GameRule_ObstaclePlayed, &GameRules_ObstaclePlayed);
    EXPECT_EQ(GameRule_RiderPose, &GameRules_RiderPose);
    EXPECT_EQ(GameRule_SuperSubstitute, &GameRules_SuperSubstitute);
    EXPECT_EQ(GameRule_PairAnswer, &GameRules_PairAnswer);
    EXPECT_EQ(GameRule_LevelStart, &GameRules_LevelStart);
    EXPECT_EQ(GameRule_Companion, &GameRules_Companion);
    EXPECT_EQ(GameRule_Disturbance, &GameRules_Disturbance);
    EXPECT_EQ(GameRule_UnlockByName, &GameRules_UnlockByName);
    EXPECT_EQ(GameRule_LinkedLevels, &GameRules_LinkedLevels);
    EXPECT_EQ(GameRule_BestTimeRow, &GameRules_BestTimeRowFor);
    EXPECT_EQ(GameRule_ObstacleDefaultSound, &Obstacle_DefaultSound);
    EXPECT_EQ(GameRule_PushAbility, &Char_PushAbility);
    // What variant 2 leaves at its initial value.
    EXPECT_EQ(GameRule_ObstacleBroken, nullptr);
    // These hooks stay null after the installer ran on a freshly reset state, so a null hook is a
    // normal state that stands for "this variant has no such rule".
    EXPECT_EQ(GameRule_ObstacleState, nullptr);
    EXPECT_EQ(GameRule_BoltChoice, nullptr);
    EXPECT_EQ(GameRule_PickupKind, nullptr);
    EXPECT_EQ(Levels_LevelCompleteHook, nullptr);
    EXPECT_EQ(GameRule_DoorStory, nullptr);
    EXPECT_EQ(GameRule_PullChain, nullptr);
    EXPECT_EQ(GameRule_BehaviourAnswer, 2);
    EXPECT_EQ(GameRule_WhipCount, 8);
    EXPECT_EQ(GameRule_BuilderFlags[0], 0x20u);
    EXPECT_EQ(GameRule_BuilderFlags[1], 0x40u);
    EXPECT_EQ(GameRule_BuilderFlags[2], 0x80u);
    EXPECT_EQ(GameRule_BuilderAnswer, 0);
    EXPECT_EQ(GameRule_StatusCount, 4);
    EXPECT_EQ(GameRule_PhobiaSwitch, 1);
    EXPECT_FLOAT_EQ(GameRule_Settings.hudValues[0], 0.35f);
    EXPECT_FLOAT_EQ(GameRule_Settings.hudValues[1], -0.36f);
    EXPECT_EQ(GameRule_Settings.collectionsWord, 1);
    EXPECT_EQ(GameRule_Settings.doorGizmoWord, 0);

    // The installers are compared from the same clean start. Without this reset a hook that only
    // variant 2 sets, such as GameRule_ObstacleResists, could still be in place and the null
    // checks below would say nothing about variant 1.
    GameRulesResetForTests();
    GameRules_InstallVariant1();
    EXPECT_EQ(GameRule_ObstacleBlocks, &GameRules_V1ObstacleBlocks);
    EXPECT_EQ(GameRule_PickupKind, &GameRules_V1PickupKind);
    EXPECT_EQ(Levels_LevelCompleteHook, &GameRules_V1LevelCompleted);
    EXPECT_EQ(GameRule_DoorStory, &GameRules_V1DoorStory);
    EXPECT_EQ(GameRule_PullChain, &GameRules_V1PullChain);
    EXPECT_EQ(GameRule_RiderPose, &GameRules_V1RiderPose);
    // This hook and the push ability are shared: both variants install the same functions, while
    // the obstacle block and rider pose hooks get a function of their own in each.
    EXPECT_EQ(GameRule_ObstacleDefaultSound, &Obstacle_DefaultSound);
    EXPECT_EQ(GameRule_PushAbility, &Char_PushAbility);
    EXPECT_EQ(GameRule_ObstacleResists, nullptr);
    EXPECT_EQ(GameRule_SuperSubstitute, nullptr);
    EXPECT_EQ(GameRule_Disturbance, nullptr);
    EXPECT_EQ(GameRule_BehaviourAnswer, 2);
    EXPECT_EQ(GameRule_WhipCount, 0);
    EXPECT_EQ(GameRule_StatusCount, -1);
    EXPECT_EQ(GameRule_PhobiaSwitch, 0);
    const GameRuleSettings& s = GameRule_Settings;
    EXPECT_FLOAT_EQ(s.controlValue, 5.0f);
    EXPECT_EQ(s.meterByte, 1);
    EXPECT_EQ(s.pickupValue, 322);
    EXPECT_EQ(s.superCarryHold, 1);
    EXPECT_EQ(s.doorWord, 1);
    EXPECT_EQ(s.hooksWord, 1);
    // The entries are not simply their own index: they run from 0 to 6 and then jump to 16 and 17,
    // so the table has to be compared value by value.
    const int32_t table[9] = {0, 1, 2, 3, 4, 5, 6, 16, 17};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(s.table[i], table[i]) << i;
    EXPECT_EQ(s.words[0], 0);
    EXPECT_EQ(s.words[1], 3);
}

// ---- Named characters ------------------------------------------------------------------

TEST_F(GameRulesTest, AMissingNamedCharacterNeverMatches) {
    // Confirms that the lookup worked with the full list, so the -1 results below come from the
    // renaming and not from a resolve that never finds anything.
    EXPECT_EQ(NamedChar_Types[kNamedHorse], TypeOf("horse"));
    // A list without the small ball, the companion and the horse.
    types[TypeOf("small_ball")].fileName = "pebble";
    types[TypeOf("companion")].fileName = "friend";
    types[TypeOf("horse")].fileName = "pony";
    // The resolved indexes are stored, so renaming a type has no effect until the list is resolved
    // again.
    NamedChars_Resolve();
    EXPECT_EQ(NamedChar_Types[kNamedSmallBall], -1);
    EXPECT_EQ(NamedChar_Types[kNamedCompanion], -1);
    // A character without a type (-1) is not the missing one either.
    GameObject* typeless = Make(nullptr);
    // The trap is -1 == -1: the character's type index and the stored index of the missing name
    // are equal, and a plain comparison would call them the same character.
    EXPECT_FALSE(NamedChar_Is(typeless, kNamedCompanion));
    EXPECT_EQ(GameRules_Companion(typeless, 0), 0);
    // Make goes by the fixture's own name list, so this character has a real type index, but its
    // type is now called "friend" and nothing resolves to the companion any more.
    EXPECT_EQ(GameRules_Companion(Make("companion"), 0), 0);
    GizObstacle ball{};
    ball.ruleFlags = kObstacleRuleSmallBall;
    // With no small ball in the list the obstacle's condition cannot be met, so it blocks
    // everybody, the typeless character included.
    EXPECT_EQ(GameRules_ObstacleBlocks(&ball, Make("small_ball")), 1);
    EXPECT_EQ(GameRules_ObstacleBlocks(&ball, typeless), 1);
    int32_t pose = -7;
    GameObject* rider = Make("hero");
    // Layers 0x9 would give a pose on a known horse, so an untouched value shows that the mount
    // was not recognised rather than that the rider was idle.
    rider->busyAnimLayers = 0x9;
    GameRules_RiderPose(&pose, rider, Make("horse"));
    GameRules_RiderPose(&pose, rider, typeless);
    EXPECT_EQ(pose, -7);
}

// ---- Obstacles -------------------------------------------------------------------------

TEST_F(GameRulesTest, ObstacleBlockTest) {
    // One row per combination of obstacle flags and character. A blocked value of 1 means that the
    // character cannot pass.
    struct Case {
        uint32_t flags;
        const char* type;  // null: no character
        uint64_t capabilities;
        int32_t blocked;
    };
    // Flags of 0 let everyone through. A condition flag blocks unless the character meets it, and
    // having no character at all counts as not meeting it. The solid flag blocks even a character
    // with the climb capability, and each ball flag admits only its own ball.
    const Case cases[] = {
        {0, "hero", 0, 0},
        {kObstacleRuleNeedsClimb, "hero", 0, 1},
        {kObstacleRuleNeedsClimb, "hero", kCapabilityClimb, 0},
        {kObstacleRuleNeedsClimb, nullptr, 0, 1},
        {kObstacleRuleSolid, "hero", kCapabilityClimb, 1},
        {kObstacleRuleSmallBall, "small_ball", 0, 0},
        {kObstacleRuleSmallBall, "big_ball", 0, 1},
        {kObstacleRuleSmallBall, nullptr, 0, 1},
        {kObstacleRuleBigBall, "big_ball", 0, 0},
        {kObstacleRuleBigBall, "small_ball", 0, 1},
        {kObstacleRuleNeedsPower, nullptr, 0, 0},  // bit 0 alone: not a block
    };
    for (const Case& c : cases) {
        GizObstacle obstacle{};
        obstacle.ruleFlags = c.flags;
        GameObject* character = c.type ? Make(c.type) : nullptr;
        if (character)
            character->capabilityMask = c.capabilities;
        EXPECT_EQ(GameRules_ObstacleBlocks(&obstacle, character), c.blocked)
            << std::hex << c.flags << " " << (c.type ? c.type : "none");
    }
    // Without an obstacle there is nothing to block, so the answer is 0 and not the 1 that a
    // missing character gets from a conditional obstacle.
    EXPECT_EQ(GameRules_ObstacleBlocks(nullptr, Make("hero")), 0);
}

TEST_F(GameRulesTest, ObstacleResistTest) {
    // Here checkPasses is the answer that the capability check seam is made to give, kept apart
    // from the capability bit itself so that each can fail alone.
    struct Case {
        uint32_t flags;
        uint64_t capabilities;
        bool checkPasses;
        int32_t resists;
    };
    // A power obstacle gives way only when the character has the break capability and the check
    // passes too; either one missing means 1. When both hold, the power rule wins over the solid
    // flag: power plus solid gives 0, while solid alone gives 1. An obstacle without flags does
    // not resist.
    const Case cases[] = {
        {kObstacleRuleNeedsPower, kCapabilityBreak, true, 0},
        {kObstacleRuleNeedsPower, kCapabilityBreak, false, 1},
        {kObstacleRuleNeedsPower, 0, true, 1},
        {kObstacleRuleNeedsPower | kObstacleRuleSolid, kCapabilityBreak, true, 0},
        {kObstacleRuleSolid, 0, true, 1},
        {0, kCapabilityBreak, true, 0},
    };
    for (const Case& c : cases) {
        GizObstacle obstacle{};
        obstacle.ruleFlags = c.flags;
        GameObject* character = Make("hero");
        character->capabilityMask = c.capabilities;
        CharCapability_CheckAnswer = c.checkPasses;
        EXPECT_EQ(GameRules_ObstacleResists(&obstacle, character), c.resists)
            << std::hex << c.flags << " " << c.capabilities << " " << c.checkPasses;
    }
}

// Starts from a combination that is handed over and then breaks one condition per row, so each
// refusal is tied to a single cause.
TEST_F(GameRulesTest, APlayedObstacleGoesToTheBuilderOnlyWhenAllowed) {
    // Area 0 has no builder flag and area 1 has it, which lets a row choose by index alone whether
    // the area allows the builder.
    AreaData areas[2]{};
    areas[1].flags = kAreaFlagBuilder;
    Areas_List = areas;
    Areas_Count = 2;
    WorldInfo world{};
    world.builderLevelIndex = 3;
    struct Case {
        uint32_t ruleFlags;
        int32_t area;
        int32_t builderMode;
        bool menuOpen;
        bool world;
        int32_t builderLevel;
        bool handed;
    };
    // The rule flags count as an unsigned number of 32 or more: 1 << 5 is 32 and passes, 31 does
    // not. The row with 1 << 31 would turn negative in a signed comparison and be refused. That
    // row also shows that builder mode 2 does not stop the hand-over and that builder level 0 is a
    // valid index, unlike -1.
    const Case cases[] = {
        {1u << 5, 1, 0, false, true, 3, true},   {1u << 31, 1, 2, false, true, 0, true},
        {31, 1, 0, false, true, 3, false},        // below 32
        {1u << 5, 0, 0, false, true, 3, false},   // the area cannot use the builder
        {1u << 5, -1, 0, false, true, 3, false},  // no area
        {1u << 5, 1, 1, false, true, 3, false},   // the builder is building
        {1u << 5, 1, 0, true, true, 3, false},    // a menu page is on top
        {1u << 5, 1, 0, false, false, 3, false},  // no world
        {1u << 5, 1, 0, false, true, -1, false},  // no builder data
    };
    for (const Case& c : cases) {
        // The call counter adds up, so it is cleared per row for the count below to be exactly 0
        // or 1.
        QoSeamsResetForTests();
        // The obstacle is a new local in each pass and may well get the same address again. A
        // pointer left from an earlier row would then look like a hand-over in this one.
        Builder_LastObstacle = nullptr;
        currentAreaIndex = c.area;
        Builder_CameraRecord.mode = c.builderMode;
        ApiMenuResetForTests();
        if (c.menuOpen) {
            // The pages are registered before one is pushed, since the reset above leaves the menu
            // without them for this row.
            ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
            ApiMenu_PushPage(13, 0);
        }
        world.builderLevelIndex = c.builderLevel;
        // The world pointer is installed last, after the row's builder level has been written into
        // the same object.
        WorldInfo_Current = c.world ? &world : nullptr;
        GizObstacle obstacle{};
        obstacle.ruleFlags = c.ruleFlags;
        GameRules_ObstaclePlayed(&obstacle);
        EXPECT_EQ(Builder_LastObstacle == &obstacle, c.handed) << std::hex << c.ruleFlags;
        EXPECT_EQ(QoSeamCalls("Builder_TakeObstacle"), c.handed ? 1 : 0);
    }
}

// ---- Rider poses -----------------------------------------------------------------------

TEST_F(GameRulesTest, RiderPoseByMount) {
    // The motorbike's rule compares the mount's context with this configurable number, so the test
    // names a state of its own: 50 matches and 49 does not.
    GameRules_RidingState = 50;
    struct Case {
        const char* mount;
        uint8_t riderLayers;  // busy animation layers of the rider
        uint8_t mountLayers;
        int32_t mountState;
        float mountSpeed;
        int32_t pose;  // -1: nothing written
    };
    // For the animals the rider's layers decide: 0x8 wins over 0x1, so an elephant rider with 0x9
    // gets 138 and not 136, and with neither bit nothing is written. Vehicles look at the mount
    // instead: a rickshaw gives a pose only while moving, a bicycle only while standing, and the
    // trike and tuktuk rows need neither layers nor state. For the hopping chair the rider's
    // layers give 347 and the mount's own layers 348.
    const Case cases[] = {
        {"elephant", 0x8, 0, 0, 0.0f, 138},      {"elephant", 0x9, 0, 0, 0.0f, 138},
        {"elephant", 0x1, 0, 0, 0.0f, 136},      {"elephant", 0x0, 0, 0, 0.0f, -1},
        {"horse", 0x8, 0, 0, 0.0f, 216},         {"horse", 0x1, 0, 0, 0.0f, 215},
        {"llama", 0x8, 0, 0, 0.0f, 331},         {"llama", 0x1, 0, 0, 0.0f, 218},
        {"camel", 0x8, 0, 0, 0.0f, 334},         {"camel", 0x1, 0, 0, 0.0f, 333},
        {"motorbike", 0, 0, 50, 0.0f, 329},      {"motorbike", 0, 0, 49, 0.0f, -1},
        {"rickshaw", 0, 0, 0, 1.0f, 342},        {"rickshaw2", 0, 0, 0, 1.0f, 342},
        {"rickshaw", 0, 0, 0, 0.0f, -1},         {"bicycle", 0, 0, 0, 0.0f, 345},
        {"bicycle", 0, 0, 0, 2.0f, -1},          {"trike", 0, 0, 0, 3.0f, 349},
        {"tuktuk", 0, 0, 0, 0.0f, 350},          {"hopping_chair", 0x9, 0, 0, 0.0f, 347},
        {"hopping_chair", 0, 0x8, 0, 0.0f, 348}, {"hopping_chair", 0, 0x1, 0, 0.0f, 348},
        {"hero", 0x9, 0, 0, 0.0f, -1},
    };
    for (const Case& c : cases) {
        GameObject* rider = Make("hero");
        rider->busyAnimLayers = c.riderLayers;
        GameObject* mount = Make(c.mount);
        mount->busyAnimLayers = c.mountLayers;
        mount->ctx.contextId = c.mountState;
        mount->speedXZ = c.mountSpeed;
        // The rule writes through the pointer only when it has a pose, so the preset value tells
        // "left alone" from a written pose.
        int32_t pose = -1;
        GameRules_RiderPose(&pose, rider, mount);
        EXPECT_EQ(pose, c.pose) << c.mount << " " << int(c.riderLayers);
    }
    // Until the riding state is named the motorbike gets no pose.
    GameRules_RidingState = -1;
    GameObject* bike = Make("motorbike");
    // The context equals the unset riding state, both -1. The rule has to treat -1 as "not known"
    // instead of as a state to match.
    bike->ctx.contextId = -1;
    int32_t pose = -1;
    GameRules_RiderPose(&pose, Make("hero"), bike);
    EXPECT_EQ(pose, -1);
}

// ---- Super-character substitute --------------------------------------------------------

TEST_F(GameRulesTest, SuperSubstitutePicksACollectedCharacterAtRandom) {
    const int32_t super = TypeOf("super_tavi");
    // Types 1 to 12 all name it as their super character; type 0 does not.
    std::vector<int16_t> superOf(kTypeCount, -1);
    // The master list puts type 0 first although it names no super character. A rule that indexed
    // the list directly, without filtering, would be off by one in the answers below.
    std::vector<CollectionEntry> master;
    for (int16_t t = 0; t <= 12; ++t) {
        master.push_back(CollectionEntry{t, 0, 255, 0, 0, 0, "", 0.0f, 0.0f});
        if (t > 0)
            superOf[t] = int16_t(super);
    }
    CharSuper_Types = superOf.data();
    CharSuper_Count = kTypeCount;
    Collection_SetEntriesForTests(master.data(), int32_t(master.size()));

    // Up to 10 gathered in list order (types 1 to 10): index r / (65535 / 10 + 1).
    for (int32_t i = 0; i < 200; ++i) {
        // Works out the generator's next value from a peek, which does not advance it, so the
        // expected pick is known before the call. The divisor is 65535 / 10 + 1 = 6554: r = 13108
        // gives index 2, hence type 3, and the largest r, 65535, gives 9, hence type 10. Types 11
        // and 12 fall outside the ten gathered and are not picked.
        const int32_t r = (Rand16Peek() * 9421 + 1) & 0xFFFF;
        const int32_t answer = GameRules_SuperSubstitute(super, "tavi_i0");
        EXPECT_EQ(answer, 1 + r / (65535 / 10 + 1)) << i;
    }
    // The name ending is matched without regard to case. Only the range is checked, as the pick
    // itself was covered above.
    EXPECT_GE(GameRules_SuperSubstitute(super, "TAVI_I1"), 1);

    // One gathered: always that one.
    master = {master[0], master[7]};
    Collection_SetEntriesForTests(master.data(), 2);
    EXPECT_EQ(GameRules_SuperSubstitute(super, "x_i1"), 7);

    struct Case {
        int32_t type;
        const char* name;
    };
    // Three kinds of refusal: a name that does not end in "_i0" or "_i1", where "i0" without the
    // underscore is not enough; a type that is no super character; and a type index outside the
    // table at either end, -1 or kTypeCount.
    const Case minusOne[] = {
        {super, "tavi_i2"},       {super, "tavi"}, {super, "i0"},        {super, nullptr},
        {TypeOf("hero"), "x_i0"}, {-1, "x_i0"},    {kTypeCount, "x_i0"},
    };
    for (const Case& c : minusOne)
        EXPECT_EQ(GameRules_SuperSubstitute(c.type, c.name), -1) << (c.name ? c.name : "null");
    // A super type that no collected character names.
    superOf[7] = -1;
    EXPECT_EQ(GameRules_SuperSubstitute(super, "x_i0"), -1);
    CollectionResetForTests();
    EXPECT_EQ(GameRules_SuperSubstitute(super, "x_i0"), -1);
}

// ---- Pairing, level start, companion ------------------------------------------------------

TEST_F(GameRulesTest, PairAnswer) {
    struct Case {
        uint32_t recordFlags;
        int32_t otherGroup;  // -1: no other character
        int32_t answer;
    };
    // With the pairing flag on the record the answer is 2, except for groups 2 and 3, which give
    // 1. Group 7 is there because its low two bits equal 3: a mask that is too narrow would read
    // it as group 3 and answer 1. Without the flag, or without another character, the answer is 1.
    const Case cases[] = {
        {kCharRecordPairs, 0, 2},  {kCharRecordPairs, 1, 2}, {kCharRecordPairs, 2, 1},
        {kCharRecordPairs, 3, 1},  {kCharRecordPairs, 7, 2}, {0, 0, 1},
        {kCharRecordPairs, -1, 1},
    };
    for (const Case& c : cases) {
        DataOf("hero").flagWords[0] = c.recordFlags;
        GameObject* other = nullptr;
        if (c.otherGroup >= 0) {
            other = Make("alien");
            // The group sits above the low five bits. Filling those with ones makes the row fail
            // if the rule does not strip them: group 2 becomes 0x5F here.
            other->firstStateWord = (c.otherGroup << 5) | 0x1F;  // the other bits do not count
        }
        EXPECT_EQ(GameRules_PairAnswer(Make("hero"), other), c.answer) << c.otherGroup;
    }
    EXPECT_EQ(GameRules_PairAnswer(nullptr, Make("alien")), 1);
}

TEST_F(GameRulesTest, LevelStartSetsTheNewHubLevelSwitch) {
    LevelData hub{};
    LevelData_SetFlag(&hub, 38, true);  // "hub_new_level"
    LevelData plain{};
    WorldInfo world{};
    world.level = &hub;
    world.loaded = 1;
    WorldInfo_Current = &world;
    EXPECT_EQ(GameRules_LevelStart(), 1);
    EXPECT_EQ(GameRules_NewHubLevel, 1);
    // The switch was left at 1 by the hub level, so this shows that a plain level clears it and
    // does not just leave it unset.
    world.level = &plain;
    EXPECT_EQ(GameRules_LevelStart(), 0);
    EXPECT_EQ(GameRules_NewHubLevel, 0);
    // Not loaded, or no world: cleared, false.
    world.level = &hub;
    world.loaded = 0;
    // Set by hand so that the check below can tell a cleared switch from one that was never
    // touched.
    GameRules_NewHubLevel = 1;
    EXPECT_EQ(GameRules_LevelStart(), 0);
    EXPECT_EQ(GameRules_NewHubLevel, 0);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(GameRules_LevelStart(), 0);
}

// The answer needs both the companion type and a second argument of 0; a null character is simply
// not the companion.
TEST_F(GameRulesTest, CompanionTest) {
    EXPECT_EQ(GameRules_Companion(Make("companion"), 0), 1);
    EXPECT_EQ(GameRules_Companion(Make("companion"), 1), 0);
    EXPECT_EQ(GameRules_Companion(Make("hero"), 0), 0);
    EXPECT_EQ(GameRules_Companion(nullptr, 0), 0);
}

// ---- Disturbance -----------------------------------------------------------------------

TEST_F(GameRulesTest, DisturbancePointsOfRidersAndTheAlien) {
    GameObject* fast = Make("hero");  // rides a mount moving at 0.3 (speed² 0.09)
    GameObject* slow = Make("hero");  // rides a mount moving just below it
    GameObject* alien = Make("alien");
    GameObject* walker = Make("hero");
    GameObject* idle = Make("alien");  // not active
    GameObject* fastMount = Make("horse");
    GameObject* slowMount = Make("horse");
    // The squared horizontal speed is 0.3 * 0.3 = 0.09 for the fast mount and 0.2 * 0.2 + 0.2 *
    // 0.2 = 0.08 for the slow one, which puts them on either side of the limit.
    fastMount->vel = {0.3f, 5.0f, 0.0f};
    slowMount->vel = {0.2f, 0.0f, 0.2f};
    for (auto [rider, mount] : {std::pair{fast, fastMount}, std::pair{slow, slowMount}}) {
        // A rider is set up by three things together: the riding capability, the linked object and
        // the link kind that says the object is a mount.
        rider->capabilityMask = kCapabilityRiding;
        rider->linked = mount;
        rider->linkKind = kGameObjectLinkMount;
    }
    GameObject* players[] = {fast, slow, alien, walker, idle};
    for (int32_t i = 0; i < 5; ++i) {
        players[i]->active = i < 4;
        // The x position equals the slot number, so the points in the result can be traced back to
        // the player they came from.
        players[i]->pos = {float(i), 0.0f, 0.0f};
        PlayerCharacters[i] = players[i];
    }
    DataOf("alien").footprints = 1;

    GameRules_Disturbance();
    const DisturbanceRecord& r = Disturbance_Last;
    // The two riders and the active alien give a point each. The walker has no mount and the
    // second alien is inactive, so neither adds one.
    ASSERT_EQ(r.count, 3);
    EXPECT_FLOAT_EQ(r.strength, 0.1f);
    const float xs[] = {0.0f, 1.0f, 2.0f};
    // Only the fast rider's point is marked as moving. The slow rider still gets a point, so speed
    // decides the mark and not whether a point exists.
    const uint8_t moving[] = {1, 0, 0};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(r.points[i].position.x, xs[i]);
        EXPECT_FLOAT_EQ(r.points[i].radius, 1.0f);
        EXPECT_EQ(r.points[i].moving, moving[i]) << i;
    }
    // Only the active alien leaves footprints.
    EXPECT_EQ(QoSeamCalls("Footprints_Leave"), 1);
    EXPECT_EQ(Footprints_LastCharacter, alien);
    EXPECT_FLOAT_EQ(Footprints_LastSize, 0.75f);

    // At most 16 points a frame; none: nothing passed on.
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        PlayerCharacters[i] = Make("alien");
        PlayerCharacters[i]->active = 1;
    }
    GameRules_Disturbance();
    EXPECT_EQ(Disturbance_Last.count, kDisturbancePointsMax);
    // Takes the characters out of the player slots, and the next reset clears the call counts, so
    // the count of 0 below belongs to the last call alone.
    CharacterSeamsResetForTests();
    QoSeamsResetForTests();
    GameRules_Disturbance();
    EXPECT_EQ(QoSeamCalls("Disturbance_SetPoints"), 0);
}

// ---- Unlocks, linked levels, best times --------------------------------------------------

TEST_F(GameRulesTest, UnlockByName) {
    ExtraEntry extras[4]{};
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 4;
    // Rows are tried in order and matched without regard to case. A row is used only if its extra
    // exists and is not yet owned, which is why two rows may share a name: index 9 lies outside
    // the four extras and the search moves on to the row for extra 3.
    const UnlockByNameRow rows[] = {
        {"Hat", "A fine hat", 1},
        {"hat", "A second hat", 2},
        {"Cape", "A cape", 9},  // no such extra: passed over
        {"Cape", "The real cape", 3},
    };
    GameRules_UnlockTable = rows;
    GameRules_UnlockCount = 4;
    const char* text = nullptr;
    EXPECT_EQ(GameRules_UnlockByName("HAT", &text), 1);
    EXPECT_STREQ(text, "A fine hat");
    EXPECT_EQ(extras[1].owned, 1);
    // The first is unlocked now: the next row of the name.
    EXPECT_EQ(GameRules_UnlockByName("hat", &text), 1);
    EXPECT_STREQ(text, "A second hat");
    // Both extras of this name are owned by now, so the name is known but there is nothing left to
    // unlock.
    EXPECT_EQ(GameRules_UnlockByName("hat", &text), 0);
    // The caller may pass null when it does not want the text; the extra is unlocked all the same.
    EXPECT_EQ(GameRules_UnlockByName("cape", nullptr), 1);
    EXPECT_EQ(extras[3].owned, 1);
    EXPECT_EQ(GameRules_UnlockByName("boots", &text), 0);
    EXPECT_EQ(GameRules_UnlockByName(nullptr, &text), 0);
    EXPECT_EQ(extras[0].owned, 0);
}

// A pair is ordered: the first level must lead to the second, so swapped arguments give 0, and so
// does mixing the first level of one pair with the second of the other.
TEST_F(GameRulesTest, LinkedLevelsAreTheTwoStoryPairs) {
    LevelData levels[5]{};
    Levels_DrossmoorStory = &levels[0];
    Levels_ControlRoomStory = &levels[1];
    Levels_AlienChamberStory = &levels[2];
    Levels_AlienChamberStoryB = &levels[3];
    EXPECT_EQ(GameRules_LinkedLevels(&levels[0], &levels[1]), 1);
    EXPECT_EQ(GameRules_LinkedLevels(&levels[2], &levels[3]), 1);
    EXPECT_EQ(GameRules_LinkedLevels(&levels[1], &levels[0]), 0);
    EXPECT_EQ(GameRules_LinkedLevels(&levels[0], &levels[3]), 0);
    EXPECT_EQ(GameRules_LinkedLevels(&levels[4], &levels[1]), 0);
    // Levels missing from the list never pair.
    Levels_DrossmoorStory = nullptr;
    Levels_ControlRoomStory = nullptr;
    // Null arguments equal the null pointers of the missing levels, so a plain comparison would
    // report a pair here.
    EXPECT_EQ(GameRules_LinkedLevels(nullptr, nullptr), 0);
    EXPECT_EQ(GameRules_LinkedLevels(&levels[0], &levels[1]), 0);
}

TEST_F(GameRulesTest, BestTimeRowHoldsTheKeyInAnyColumn) {
    // Key 5 stands in the first and the third row, in the last column of both, to show that the
    // earlier row wins.
    const BestTimeRow rows[] = {
        {{1, 2, 3, 4, 5}, 10.0f},
        {{6, 7, 8, 9, 10}, 20.0f},
        {{11, 12, 13, 14, 5}, 30.0f},
    };
    GameRules_BestTimes = rows;
    GameRules_BestTimeCount = 3;
    EXPECT_EQ(GameRules_BestTimeRowFor(1), &rows[0]);
    EXPECT_EQ(GameRules_BestTimeRowFor(10), &rows[1]);
    EXPECT_EQ(GameRules_BestTimeRowFor(5), &rows[0]);
    EXPECT_EQ(GameRules_BestTimeRowFor(14), &rows[2]);
    EXPECT_EQ(GameRules_BestTimeRowFor(15), nullptr);
    // The count stays at 3 on purpose: the null table alone must be enough to stop the search.
    GameRules_BestTimes = nullptr;
    EXPECT_EQ(GameRules_BestTimeRowFor(1), nullptr);
}

// ---- Variant-1 rules -------------------------------------------------------------------

TEST_F(GameRulesTest, Variant1ObstacleBlocksByFlags) {
    struct Case {
        uint32_t flags;
        const char* type;
        uint32_t abilities;
        uint16_t groups;
        int32_t blocked;
    };
    // In this variant one satisfied flag is enough: with both mount flags set, mount2 passes
    // although it is not mount1. A group flag shifted by n matches bit n of the type's group bits,
    // so a shift of 2 goes with 0x4 and not with 0x2. A missing character is blocked by a
    // conditional obstacle.
    const Case cases[] = {
        {0, "hero", 0, 0, 0},
        {kObstacleV1Mount1, "mount1", 0, 0, 0},
        {kObstacleV1Mount1, "mount2", 0, 0, 1},
        {kObstacleV1Mount2, "mount2", 0, 0, 0},
        {kObstacleV1Mount1 | kObstacleV1Mount2, "mount2", 0, 0, 0},
        {kObstacleV1Ability, "hero", 4, 0, 0},
        {kObstacleV1Ability, "hero", 0, 0, 1},
        {kObstacleV1Group0 << 2, "hero", 0, 0x4, 0},
        {kObstacleV1Group0 << 2, "hero", 0, 0x2, 1},
        {kObstacleV1Group0 << 3, "hero", 0, 0x8, 0},
        {kObstacleV1Mount1, nullptr, 0, 0, 1},
    };
    for (const Case& c : cases) {
        GameObject* character = nullptr;
        if (c.type) {
            character = Make(c.type);
            // Both masks are written in each row because the data block belongs to the type and
            // would otherwise keep the values of the row before.
            DataOf(c.type).abilityMask = c.abilities;
            DataOf(c.type).groupBits = c.groups;
        }
        GizObstacle obstacle{};
        obstacle.ruleFlags = c.flags;
        EXPECT_EQ(GameRules_V1ObstacleBlocks(&obstacle, character), c.blocked)
            << std::hex << c.flags << " " << (c.type ? c.type : "none");
    }
}

TEST_F(GameRulesTest, Variant1CharacterRules) {
    // Pull chains: the record flag, no item, or an item of kind 1.
    GameObject* c = Make("hero");
    GizItem item;
    GizItemType type = {};
    item.type = &type;
    // No item is held yet, and empty hands are enough to pull a chain.
    EXPECT_EQ(GameRules_V1PullChain(c), 1);
    c->interaction = &item;
    c->interactionKind = kGlowPickupItem;
    type.typeIndex = 2;
    EXPECT_EQ(GameRules_V1PullChain(c), 0);
    type.typeIndex = 1;
    EXPECT_EQ(GameRules_V1PullChain(c), 1);
    type.typeIndex = 2;
    // The held item is still of the wrong kind, 2, so this shows that the record flag overrides
    // the item test.
    DataOf("hero").flagWords[0] = kCharRecordPullsChains;
    EXPECT_EQ(GameRules_V1PullChain(c), 1);
    EXPECT_EQ(GameRules_V1PullChain(nullptr), 0);

    // Rider poses of the four mounts.
    const std::pair<const char*, int32_t> poses[] = {
        {"mount1", 135}, {"mount2", 136}, {"mount3", 138}, {"mount4", 116}, {"horse", -1}};
    for (const auto& [mount, expected] : poses) {
        int32_t pose = -1;
        GameRules_V1RiderPose(&pose, Make("hero"), Make(mount));
        EXPECT_EQ(pose, expected) << mount;
    }

    // Pickup kinds 13 to 16 need the matching ability of a player.
    RosterEntry roster[kTypeCount]{};
    Roster_Entries = roster;
    Roster_Count = kTypeCount;
    // The abilities come from the roster entry of the player's type. With only 0x4 set, kind 15 is
    // allowed while 13 and 16 are refused; kinds 12 and 17 lie just outside the restricted range
    // and need no ability, even without a character.
    roster[TypeOf("hero")].abilities = 0x4;  // the ability of kind 15
    GameObject* player = Make("hero");
    player->playerIndex = 0;
    const std::pair<int32_t, int32_t> kinds[] = {{12, 1}, {13, 0}, {15, 1}, {16, 0}, {17, 1}};
    for (const auto& [kind, expected] : kinds)
        EXPECT_EQ(GameRules_V1PickupKind(player, kind), expected) << kind;
    EXPECT_EQ(GameRules_V1PickupKind(Make("hero"), 15), 0);  // not a player
    EXPECT_EQ(GameRules_V1PickupKind(nullptr, 12), 1);
}

TEST_F(GameRulesTest, Variant1LevelAndMapRules) {
    LevelProgressEntry progress[3]{};
    LevelProgress_Table = progress;
    LevelProgress_Count = 3;
    // A bit that is already set must survive: completing the level adds 0x1 to 0x8 and gives 0x9.
    progress[2].flags = 0x8;
    GameRules_V1LevelCompleted(2);
    EXPECT_EQ(progress[2].flags, 0x9);
    // Index 3 equals the count and is the first one past the end. This call and the one with -1
    // must leave the table as it is.
    GameRules_V1LevelCompleted(3);  // outside the table
    GameRules_V1LevelCompleted(-1);
    EXPECT_EQ(progress[0].flags, 0);

    // Only this story flag is raised. Kinds 1 and 3 then answer 1, and the others, up to 5, answer
    // 0.
    GameRules_V1StoryFlags[1] = 1;
    const std::pair<int32_t, int32_t> kinds[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}};
    for (const auto& [kind, expected] : kinds)
        EXPECT_EQ(GameRules_V1DoorStory(kind), expected) << kind;
}

// ---- Character groups ------------------------------------------------------------------

TEST_F(GameRulesTest, CharGroupsBuildBitMap) {
    // The side names are looked up without regard to case, so "ENEMY" serves as the enemy side. A
    // record refers to its side by index into this list, and -1 means that it has none.
    const char* const sides[] = {"Neutral", "murrasi", "ENEMY"};
    CharSides_Names = sides;
    CharSides_Count = 3;
    std::vector<CharHitRecord> hits(kTypeCount, CharHitRecord{0, -1});
    CharHitRecords = hits.data();
    CharHitRecord_Count = kTypeCount;
    struct Case {
        uint32_t record;
        uint32_t kind;
        uint32_t hit;
        int32_t side;
        uint16_t groups;
    };
    // Each row gives the flags of the three sources, the record, the type and the hit record, and
    // the group bits they lead to. Bit 10 can come from two of them, 0x4000000 in the record or
    // 0x800000 in the hit record. The neutral side gives no bit.
    const Case cases[] = {
        {0, 0, 0, -1, 0},
        {0x200, 0, 0, -1, 1u << 0},
        {0, 0x20000, 0, -1, 1u << 2},
        {0, 0, 0x800, -1, 1u << 3},
        {0, 0, 0x100, -1, 1u << 4},
        {0, 0, 0x200, -1, 1u << 5},
        {0, 0, 0, 2, 1u << 7},
        {0, 0, 0x2, 2, (1u << 7) | (1u << 1)},
        {0, 0, 0x2, 1, 1u << 6},  // hit flag 2 gives bit 1 only with the side "Enemy"
        {0, 0, 0, 1, 1u << 6},
        {0, 0, 0, 0, 0},
        {0, 0x40000, 0, -1, 1u << 8},
        {0, 0, 0x200000, -1, 1u << 9},
        {0x4000000, 0, 0, -1, 1u << 10},
        {0, 0, 0x800000, -1, 1u << 10},
        {0, 0, 0x1000000, -1, 1u << 11},
        {0, 0, 0x1, -1, 1u << 12},
        {0, 0, 0x1000, -1, 1u << 13},
        {0, 0, 0x2000, -1, 1u << 14},
        {0, 0, 0x100000, -1, 1u << 15},
    };
    for (const Case& c : cases) {
        data[0].flagWords[0] = c.record;
        // Starting from all bits set shows that the build replaces the old value instead of adding
        // to it.
        data[0].groupBits = 0xFFFF;
        types[0].kindFlags = c.kind;
        hits[0] = CharHitRecord{c.hit, c.side};
        CharGroups_Build();
        EXPECT_EQ(data[0].groupBits, c.groups)
            << std::hex << c.record << " " << c.kind << " " << c.hit << " " << std::dec << c.side;
    }
    // The rows together cover all 16 bits, but the last one sets only bit 15, so the full mask
    // cannot come from the last build alone.
    EXPECT_EQ(CharGroups_InUse, 0xFFFFu);

    // Vehicles keep their bits; a type without a hit record still gets its
    // record and type bits.
    types[1].kindFlags = kCharTypeKindVehicle | 0x40000;
    data[1].groupBits = 0x1234;
    CharHitRecord_Count = 0;
    data[2].flagWords[0] = 0x200;
    CharGroups_Build();
    EXPECT_EQ(data[1].groupBits, 0x1234);
    EXPECT_EQ(data[2].groupBits, 1u << 0);
}

// ---- Level-complete messages -----------------------------------------------------------

TEST_F(GameRulesTest, LevelCompleteMessagesAreResetAndCreated) {
    MessageBoardScope board;
    std::vector<LevelData> levels(40);
    for (int32_t i = 0; i < 40; ++i) {
        levels[i] = LevelData{};
        std::snprintf(levels[i].file, sizeof levels[i].file, "Story%02d", i);
        LevelData_SetFlag(&levels[i], 41, i != 3);  // level 3 is not a story level
    }
    // A name too long for a message: kept cut to 31 characters.
    std::snprintf(levels[5].file, sizeof levels[5].file, "AVeryLongStoryLevelNameIs");
    Levels_List = levels.data();
    Levels_Count = 40;
    // Created before the reset so that one of the 32 messages already exists. It must be reused
    // with its value set back to 0 and its set field left alone, which is also why the final
    // message count is 32 and not 33.
    ZUBOMessage* existing =
        ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"Story01Complete", 0, nullptr});
    ASSERT_NE(existing, nullptr);
    existing->value = 1.0f;
    existing->set = 1;

    // There are 39 story levels, but the work stops at 32. With level 3 left out, the 32nd is
    // level 32: three levels before the gap and 29 from 4 to 32.
    EXPECT_EQ(LevelComplete_ResetMessages(), 32);
    EXPECT_FLOAT_EQ(existing->value, 0.0f);
    EXPECT_EQ(existing->set, 1);
    ASSERT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Story00Complete", 0), nullptr);
    // The 32nd story level.
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Story32Complete", 0), nullptr);
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Story33Complete", 0), nullptr);
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Story03Complete", 0), nullptr);
    // The level name has 25 characters and "Complete" adds 8, which makes 33; cut to 31 the name
    // keeps "Comple".
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "AVeryLongStoryLevelNameIsComple", 0), nullptr);
    EXPECT_EQ(Game_MessageSys->messages.count, 32);
    Levels_List = nullptr;
    EXPECT_EQ(LevelComplete_ResetMessages(), 0);
    Levels_List = levels.data();
    ZUBOMessageSys_Destroy();  // no message system: no message is set
    EXPECT_EQ(LevelComplete_ResetMessages(), 0);
    // The level vector goes away at the end of this body, before the fixture's teardown, so the
    // global must not keep pointing into it.
    Levels_List = nullptr;
}

// ---- Adventure relics ------------------------------------------------------------------

class QfrgRelicsTest : public GameRulesTest {
protected:
    // Builds a scene with two specials per relic, a PIC_ one at index 2i and a CUT_ one at 2i + 1.
    // The names and instances are completed before any entry is made, because the entries hold raw
    // pointers into both vectors and a later growth would leave them dangling.
    void SetUp() override {
        GameRulesTest::SetUp();
        for (int32_t i = 0; i < kQfrgRelics; ++i) {
            names.push_back(std::string("PIC_") + QfrgRelic_Names[i]);
            names.push_back(std::string("CUT_") + QfrgRelic_Names[i] + "1");
        }
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        ShowAll();
        world.levelScene = &scene;
        Builder_Adventure = &adventure;
    }
    // Makes everything visible, so that a relic can only disappear through the code under test.
    void ShowAll() {
        for (QoSceneInstance& instance : instances)
            instance.flags = kQoInstanceVisiblePair;
    }
    // The names of the level's specials whose instances are visible.
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (const QoSceneSpecialEntry& entry : entries) {
            QoHSpecial h;
            if (QoSpecialFind(&scene, &h, entry.name) && QoSpecialIsVisible(&h))
                out.push_back(entry.name);
        }
        return out;
    }

    // Backing store for the pointers in the scene entries; it must not be resized once the setup
    // is done.
    std::vector<std::string> names;
    std::vector<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    WorldInfo world{};
    BuilderAdventure adventure{};
};

TEST_F(QfrgRelicsTest, IntroAndOutroShowOnlyTheChosenRelic) {
    // Relic 4 is the Idol. The intro leaves its PIC_ special visible and hides its CUT_ one, while
    // the outro further down keeps both.
    adventure.chosenRelic = 4;
    QfrgRelics_ShowIntro(&world);
    EXPECT_EQ(Visible(), std::vector<std::string>{"PIC_Idol"});

    ShowAll();
    // Showing works once per reset, so without this call the outro would find the relics already
    // set and leave everything visible.
    QfrgRelics_Reset(&world);
    QfrgRelics_ShowOutro(&world);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"PIC_Idol", "CUT_Idol1"}));

    // A chosen relic of 20 or more shows none.
    for (int32_t chosen : {20, 255}) {
        ShowAll();
        adventure.chosenRelic = uint8_t(chosen);
        QfrgRelics_Reset(&world);
        QfrgRelics_Show(&world, 1);
        EXPECT_TRUE(Visible().empty()) << chosen;
    }
}

// Covers the conditions around showing: specials that are absent from the scene, the latch that
// allows one pass per reset, and the world, scene and adventure pointers that must all be there.
TEST_F(QfrgRelicsTest, RelicsAreSetOncePerResetAndOnlyWithAWorldAndAnAdventure) {
    // Missing specials are skipped; one that places no instance is left alone.
    entries.erase(entries.begin() + 2, entries.begin() + 4);  // PIC_/CUT_Chalice
    // Erasing moves the later entries down without reallocating, so the scene's pointer stays good
    // and only the count has to follow. The Crown's PIC_ entry moves from index 4 to 2.
    scene.specialCount = int32_t(entries.size());
    entries[2].instance = nullptr;  // PIC_Crown
    adventure.chosenRelic = 0;
    QfrgRelics_Show(&world, 1);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"PIC_Amulet", "CUT_Amulet1"}));
    EXPECT_EQ(QfrgRelics_Shown, 1);
    EXPECT_EQ(instances[2].flags, kQoInstanceVisiblePair);  // the Chalice's, not in the scene

    // Shown once: a later change of the chosen relic waits for a reset.
    adventure.chosenRelic = 2;
    QfrgRelics_Show(&world, 1);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"PIC_Amulet", "CUT_Amulet1"}));

    struct Case {
        bool world, scene, adventure;
    };
    for (const Case& c :
         {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        // Reopens the latch, so that it is the missing pointer that stops the call. Reset itself
        // does not touch visibility: the Amulet stays the only relic shown. Because the call did
        // nothing, the latch stays at 0 and a later call can still do the work.
        QfrgRelics_Reset(&world);
        WorldInfo w = world;
        if (!c.scene)
            w.levelScene = nullptr;
        Builder_Adventure = c.adventure ? &adventure : nullptr;
        QfrgRelics_Show(c.world ? &w : nullptr, 1);
        EXPECT_EQ(QfrgRelics_Shown, 0);
        EXPECT_EQ(Visible(), (std::vector<std::string>{"PIC_Amulet", "CUT_Amulet1"}));
    }
}

TEST_F(QfrgRelicsTest, TheAdventureLevelsRunTheRelicCallbacks) {
    int32_t rows = 0;
    // The table ends at a row with neither a level name nor a variable. A row with only a variable
    // is a real entry, so it is skipped before its null name could reach strcmp.
    for (const LevelCallbackRow* row = LevelLogic_Table(2); row->levelName || row->variable;
         ++row) {
        if (!row->levelName)
            continue;
        const bool intro = std::strcmp(row->levelName, "QFRG_Intro") == 0;
        if (!intro && std::strcmp(row->levelName, "QFRG_Outro") != 0)
            continue;
        ++rows;
        EXPECT_EQ(row->callbacks[kLevelCallbackReset], &QfrgRelics_Reset);
        EXPECT_EQ(row->callbacks[kLevelCallbackPostUpdate],
                  intro ? &QfrgRelics_ShowIntro : &QfrgRelics_ShowOutro);
    }
    // Without this count the test would pass if neither level were in the table, since the checks
    // in the loop would never run.
    EXPECT_EQ(rows, 2);
}

// ---- World info ------------------------------------------------------------------------

TEST_F(GameRulesTest, DoorNetworkEntryOfAWorld) {
    TestKindSet set;
    GizmoManager doors;
    // The manager is stored under kind 9, so it is found only once the door network's kind number
    // is set to the same value.
    set.Put(9, &doors);
    WorldInfo world{};
    world.gizmos = set.get();
    EXPECT_EQ(WorldInfo_DoorNetwork(&world), nullptr);  // kind not registered yet
    GizKind_DoorNetwork = 9;
    EXPECT_EQ(WorldInfo_DoorNetwork(&world), &doors);
    EXPECT_EQ(WorldInfo_DoorNetwork(nullptr), nullptr);
    world.gizmos = nullptr;
    EXPECT_EQ(WorldInfo_DoorNetwork(&world), nullptr);
}

}  // namespace

// The answer is 1 unless the type carries the push-backwards flag, which makes it 3. A missing
// character or a character without a type falls back to 1.
TEST_F(GameRulesTest, PushAbilityLetsFlaggedTypesPushTurnedAway) {
    CharTypeInfo plain{}, backwards{};
    backwards.kindFlags = kCharTypeKindPushBackwards;
    GameObject c{};
    EXPECT_EQ(Char_PushAbility(nullptr, nullptr), 1);
    EXPECT_EQ(Char_PushAbility(&c, nullptr), 1);
    c.type = &plain;
    EXPECT_EQ(Char_PushAbility(&c, nullptr), 1);
    c.type = &backwards;
    EXPECT_EQ(Char_PushAbility(&c, nullptr), 3);
}

using ObstacleSoundTest = LevelSoundFixture;

// Old obstacle records name no sound: a slow type-2 obstacle gets "SwPPad".
TEST_F(ObstacleSoundTest, SlowTypeTwoObstaclesGetTheDefaultSound) {
    // "SwPPad" is placed second so that its index is 1. Had it been first, a lookup that always
    // gave 0 would pass unnoticed.
    Samples({"Other", "SwPPad"});
    struct Case {
        uint8_t type;
        float motion2;
        int16_t sound;  // after the call (-7 kept)
    };
    // The limit is exclusive: 0.2499 gets the sound and exactly 0.25 does not. Both conditions are
    // needed, so types 1 and 0 keep their value even when slow.
    const Case cases[] = {
        {2, 0.1f, 1}, {2, 0.2499f, 1}, {2, 0.25f, -7}, {2, 3.0f, -7}, {1, 0.1f, -7}, {0, 0.0f, -7},
    };
    for (const Case& c : cases) {
        GizObstacle obstacle{};
        obstacle.type = c.type;
        obstacle.motion2 = c.motion2;
        // A marker that is neither a sample index of this test nor the usual -1, so an obstacle
        // that was left alone can be told from one that was written to.
        obstacle.soundId = -7;
        Obstacle_DefaultSound(nullptr, &obstacle);
        EXPECT_EQ(obstacle.soundId, c.sound) << int(c.type) << " " << c.motion2;
    }
    Obstacle_DefaultSound(nullptr, nullptr);  // nothing to give a sound to
}
