// The creature-making actions: "CreateCreatures" with its group sizes,
// batches, formation, places and after-spawn steps, the two spawn-locator
// pickers and the locator set marks; "CreateSplineCreatures" and
// "CreateRailCreature". The level is the action kit's, with every type's
// model loaded and an AI manager holding the locators and sets a test adds.
#include "game/aiactions/CreatureActions.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/ZipUps.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/TrackRide.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamepath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Types 0 to 3, then an entry of -1 in the type field. SetUp installs it as AIGame_LevelTypes, so
// it has to stay in step with the type constants below.
constexpr AIGameTypeListEntry kCreatureLevelTypes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}};
constexpr int32_t kCreatureGuard = 0;
constexpr int32_t kCreatureThief = 1;

// Fixture for the tests of CreateCreatures and the pickers, and base of the spline and rail
// fixtures. The level, model table, navigation pool and AI manager belong to it, and globals point
// at them while a test runs, so TearDown has to unhook whatever SetUp hooks up.
class CreatureActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // Each type gets the model slot of its own number, already loaded, so a spawn of any type
        // finds its model without a load.
        for (int32_t i = 0; i < kTypes; ++i) {
            models[i] = {int16_t(i), kCharModelLoaded, 0, nullptr};
            slotOfType[i] = int16_t(i);
            // Value 3 is the type's height: the test that spawns at scale 1.5 expects 1.5 * 2.0 =
            // 3.0 from it.
            types[i].defaults[1] = 0.5f;
            types[i].defaults[3] = 2.0f;
        }
        table.typeCount = table.modelCapacity = table.modelCount = kTypes;
        table.models = models;
        table.slotOfType = slotOfType;
        level.area = &area;
        world.level = &level;
        world.charModels = &table;
        world.aiSys = &sys;
        WorldInfo_Current = &world;
        AIGame_LevelTypes = kCreatureLevelTypes;
        // The default list pool is global, so the old one is kept here and put back in TearDown.
        // The new pool is in place before the manager is built, so that lists set up from then on
        // draw on it.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        sys.manager = &*manager;
        // A fixed seed makes the random draws repeat from run to run. A test that wants other
        // draws must call Seed after SetUp, since this call replaces any earlier seed.
        Seed(7);
    }
    void TearDown() override {
        // Bodies go first, while the manager, the pool and the world that the characters were
        // spawned into are still there.
        for (int32_t i = 0; i < kChars; ++i)
            Char_DestroyBody(&chars[size_t(i)]);
        // The pointer is cleared before the manager is destroyed, so nothing can reach it through
        // sys. The list pool is changed back only after that, as the manager was built with the
        // navigation pool as the default.
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        WorldInfo_Current = nullptr;
        // Spawn state, zip-ups and level paths live in global tables that tests fill directly.
        // Without these resets a line marked as taken or a path of one test would still be there
        // in the next.
        CharSpawnResetForTests();
        ZipUpsResetForTests();
        LevelPathsResetForTests();
        AIActionKit::TearDown();
    }

    // Adds a locator at the tail of the manager's list, where the action can find it by name, and
    // returns it. Tests keep the pointer for comparisons and don't delete it. The yaw counts
    // 0x10000 to the full turn, so 0x4000 is a quarter.
    AIConvexLocator* AddLocator(const char* name, QoVec at, int32_t yaw = 0) {
        auto* l = new AIConvexLocator();
        l->SetNames(name);
        l->position = at;
        l->yaw = yaw;
        manager->locators.InsertAfter(l, manager->locators.Tail());
        return l;
    }
    // A set "<name>" of n locators "<name>_<i>" 10 m apart along x.
    AIConvexLocatorSet* AddSet(const char* name, int32_t n, int32_t yaw = 0) {
        // The set is entered in the manager's own list of sets, and its members also join the
        // general locator list through AddLocator. AddSet("spawns", 3) gives spawns_0 at x = 0,
        // spawns_1 at x = 10 and spawns_2 at x = 20.
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, name);
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        for (int32_t i = 0; i < n; ++i) {
            const std::string l = std::string(name) + "_" + std::to_string(i);
            set->AddLocator(AddLocator(l.c_str(), {float(i) * 10.0f, 0.0f, 0.0f}, yaw));
        }
        return set;
    }
    // The characters the actions made (slots beyond those the test placed).
    std::vector<GameObject*> Made(int32_t from = 0) {
        // The result is in slot order, so made[0] is the used character with the lowest slot and
        // need not be the first one spawned. A test that put its own character in slot 0 passes 1
        // to leave it out.
        std::vector<GameObject*> out;
        for (int32_t i = from; i < kChars; ++i)
            if (GameObject_IsInUse(&chars[size_t(i)]))
                out.push_back(&chars[size_t(i)]);
        return out;
    }

    CharModel models[kTypes] = {};
    int16_t slotOfType[kTypes] = {};
    CharModelTable table = {};
    AreaData area = {};
    LevelData level = {};
    WorldInfo world = {};
    // One megabyte (1 << 20 bytes) that serves both as the default list pool and as g_aiNavPool.
    // It is declared before the manager, so it also outlives it when the fixture itself is
    // destroyed.
    TestArenaPool nav{"creature actions navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    // Held in an optional so that SetUp can build it after the pool is installed, and so that a
    // test which runs TearDown and SetUp in a loop gets a new manager each time.
    std::optional<AIManager> manager;
};

// ---------------------------------------------------------------------------
// CreateCreatures

TEST_F(CreatureActionsTest, GroupSizesFollowTheBoundsAndZeroMakesNone) {
    // The words are added to a fixed start of three, and least and most are both inclusive.
    struct Case {
        std::vector<const char*> words;
        int32_t least, most;
    };
    const Case cases[] = {
        {{}, 1, 1},                                    // the default size
        {{"mingroupsize=2"}, 2, 2},                    // a minimum alone
        {{"mingroupsize=2", "maxgroupsize=5"}, 2, 5},  // drawn between
        {{"mingroupsize=5", "maxgroupsize=2"}, 1, 1},  // reversed: the size stands
        {{"mingroupsize=5", "maxgroupsize=2", "groupsize=3"}, 3, 3},
        {{"groupsize=3"}, 3, 3},
        {{"groupsize=0"}, 0, 0},
        {{"mingroupsize=4", "maxgroupsize=4"}, 4, 4},
    };
    for (const Case& c : cases) {
        for (int32_t seed = 1; seed <= 6; ++seed) {
            // The test framework has already run SetUp once, so each round first tears that level
            // down. A new level means Made counts the characters of this round alone.
            TearDown();
            SetUp();
            // This has to follow SetUp, which seeds with 7 and would otherwise give all six rounds
            // the same draws.
            Seed(seed);
            // With "not_grouped" the batches use up locators. Six are enough for the largest group
            // of the table, which is 5, so a low count can't come from a lack of places.
            AddSet("spawns", 6);
            std::vector<std::string> text = {"type=Guard", "locator_set=spawns", "not_grouped"};
            text.insert(text.end(), c.words.begin(), c.words.end());
            // Call is given a braced list of exactly six words. Three are fixed and the longest
            // case adds three more, so a case with a fourth word needs a longer list here and in
            // the call.
            ASSERT_LE(text.size(), 6u);
            text.resize(6, "");
            EXPECT_EQ(Call("CreateCreatures",
                           {text[0].c_str(), text[1].c_str(), text[2].c_str(), text[3].c_str(),
                            text[4].c_str(), text[5].c_str()},
                           nullptr),
                      1);
            const int32_t n = int32_t(Made().size());
            // Where least equals most the two checks together pin the exact count. Only the case
            // with bounds 2 and 5 leaves room for the draw.
            EXPECT_GE(n, c.least) << text[3] << " " << text[4];
            EXPECT_LE(n, c.most) << text[3] << " " << text[4];
        }
    }
}

// The grouped default: one place is picked for the whole batch, and its members are joined in one
// formation whose count matches the group.
TEST_F(CreatureActionsTest, AGroupSharesOneLocatorAndFormationUnlessNotGrouped) {
    AddSet("spawns", 3);
    EXPECT_EQ(Call("CreateCreatures", {"type=Guard", "groupsize=3", "locator_set=spawns"}, nullptr),
              1);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    const AILOCATOR* at = made[0]->ai.script.locator;
    ASSERT_NE(at, nullptr);
    const AIFormation* formation = made[0]->ai.formation.formation;
    ASSERT_NE(formation, nullptr);
    EXPECT_EQ(formation->memberCount, 3);
    for (GameObject* c : made) {
        EXPECT_EQ(c->ai.script.locator, at);
        EXPECT_EQ(c->ai.formation.formation, formation);
        EXPECT_EQ(c->typeIndex, kCreatureGuard);
        // The members of a formation stand a little apart, so the place is checked loosely. 2 m is
        // still far below the 10 m between locators, so a character at another locator would fail.
        EXPECT_LT(std::hypot(c->pos.x - at->position.x, c->pos.z - at->position.z), 2.0f);
    }
}

TEST_F(CreatureActionsTest, NotGroupedBatchesTakeNewLocatorsUntilTheListIsUsedUp) {
    // The number of locators in the set and the number of characters a group of three then gives.
    // Two locators stop the spawning at two characters, as no locator is used twice.
    struct Case {
        int32_t locators;
        size_t made;
    };
    for (const Case c : {Case{3, 3}, Case{2, 2}}) {
        TearDown();
        SetUp();
        AddSet("spawns", c.locators);
        Call("CreateCreatures", {"type=Guard", "groupsize=3", "locator_set=spawns", "not_grouped"},
             nullptr);
        std::vector<GameObject*> made = Made();
        ASSERT_EQ(made.size(), c.made) << c.locators;
        // A set of addresses drops repeats, so a size equal to the number of characters proves
        // that no two of them share a locator.
        std::set<const AILOCATOR*> places;
        for (GameObject* c2 : made) {
            places.insert(c2->ai.script.locator);
            EXPECT_EQ(c2->ai.formation.formation, nullptr);
        }
        EXPECT_EQ(places.size(), c.made);
    }
}

TEST_F(CreatureActionsTest, WithoutAPlaceOrATypeNothingIsMade) {
    AddSet("spawns", 2);
    // This character takes slot 0 and owns the script the calls run for, which is why the counts
    // below start from slot 1.
    GameObject* own = Char(0, kCreatureThief, {1.0f, 0.0f, 1.0f});
    Start(own, Compile("own", "STATE Base\n{\n}\n"));
    // Each entry lacks one thing: the first has no place, the second no type, and the third names
    // a type that isn't known. Only the first two words of an entry are passed on, so a third
    // would be ignored.
    for (auto words : {std::vector<const char*>{"type=Guard", "groupsize=2"},
                       std::vector<const char*>{"locator_set=spawns", "groupsize=2"},
                       std::vector<const char*>{"type=Nobody", "locator_set=spawns"}}) {
        // The action reports 1 even when it makes nothing, so the result can't show a failed
        // spawn. Only the count of characters does.
        EXPECT_EQ(Call("CreateCreatures", {words[0], words[1]}, own), 1);
        EXPECT_EQ(Made(1).size(), 0u) << words[0] << " " << words[1];
    }
    // "locator=mylocator" of a script that holds no locator gives none.
    EXPECT_EQ(Call("CreateCreatures", {"type=Guard", "locator=mylocator"}, own), 1);
    EXPECT_EQ(Made(1).size(), 0u);
    // A repeated call does nothing.
    EXPECT_EQ(Call("CreateCreatures", {"type=Guard", "locator_set=spawns"}, own, 0), 1);
    EXPECT_EQ(Made(1).size(), 0u);
}

TEST_F(CreatureActionsTest, TheKeysDecideInTheirOrder) {
    AddSet("spawns", 1);
    // "mingroupsize" never counts as "groupsize"; "type=generic_goon" never
    // reaches "type" (no generic goon is set); a "scale" word is also tested
    // against every key and matches none; "script" takes its value one after
    // the key; "addtoset=" gives the set.
    Call("CreateCreatures",
         {"locator_set=spawns", "type=generic_goon", "type=Thief", "mingroupsize=2", "scale=1.5",
          "script=watch", "addtoset=4"},
         nullptr);
    std::vector<GameObject*> made = Made();
    // The two come from "mingroupsize=2", which used alone sets the size. They fit on the set's
    // single locator because the group shares its place.
    ASSERT_EQ(made.size(), 2u);
    for (GameObject* c : made) {
        EXPECT_EQ(c->typeIndex, kCreatureThief);
        EXPECT_FLOAT_EQ(c->scale, 1.5f);
        EXPECT_FLOAT_EQ(c->scaleFactor, 1.5f);
        EXPECT_FLOAT_EQ(c->height, 3.0f);  // the scale times the type's height
        EXPECT_EQ(c->setNumber, 4);
    }
}

TEST_F(CreatureActionsTest, TheNewCharactersLocatorIsMarkedAndMarkedLocatorsAreNotCollected) {
    AIConvexLocatorSet* set = AddSet("spawns", 2);
    Call("CreateCreatures", {"type=Guard", "locator_set=spawns", "state=Ready"}, nullptr);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    GameObject* first = made[0];
    EXPECT_EQ(first->ai.script.locatorSet, static_cast<AILOCATORSET*>(set));
    // A set entry's word holds the index of the character standing there, or a free or reserved
    // mark. Counting the matches shows that exactly one entry was claimed and that it is the one
    // the character was given.
    int32_t marked = 0;
    for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next))
        if (n->value.word == first->index) {
            ++marked;
            EXPECT_EQ(static_cast<AILOCATOR*>(n->value.locator), first->ai.script.locator);
        }
    EXPECT_EQ(marked, 1);
    // The next line collects only the free locator; a third finds none.
    Call("CreateCreatures", {"type=Guard", "locator_set=spawns"}, nullptr);
    made = Made();
    ASSERT_EQ(made.size(), 2u);
    // The second call could only take what the first had left, so the two places must differ
    // whatever the random draw was.
    EXPECT_NE(made[0]->ai.script.locator, made[1]->ai.script.locator);
    Call("CreateCreatures", {"type=Guard", "locator_set=spawns"}, nullptr);
    EXPECT_EQ(Made().size(), 2u);
    // A holder that left frees its mark at the next refresh; the other
    // holder's mark and a reserved mark stay.
    made[0]->charFlags = 0;
    // Points into the set's own list node, not at a copy, so the checks after each refresh read
    // the mark that the refresh left there.
    AILocatorSetEntry* kept = nullptr;
    for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next))
        if (n->value.word == made[1]->index)
            kept = &n->value;
    ASSERT_NE(kept, nullptr);
    AILocatorSet_RefreshMarks(set);
    EXPECT_EQ(kept->word, made[1]->index);
    // The set has two entries. One is still held by made[1] and the other belonged to the
    // character whose flags were cleared, so exactly one must now be free.
    int32_t free = 0;
    for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next))
        free += n->value.word == kLocatorMarkFree;
    EXPECT_EQ(free, 1);
    // The reserved mark is no character's index, so a refresh must not take it for a holder that
    // has left.
    kept->word = kLocatorMarkReserved;
    AILocatorSet_RefreshMarks(set);
    EXPECT_EQ(kept->word, kLocatorMarkReserved);
}

// The offset turns in place by the place's facing: with several batches at
// locators, each batch turns the already turned offset again by its own
// facing.
TEST_F(CreatureActionsTest, EachBatchAtALocatorTurnsTheAlreadyTurnedOffsetAgain) {
    AddSet("spawns", 2, 0x4000);  // both facing a quarter turn
    Call("CreateCreatures",
         {"type=Guard", "groupsize=2", "locator_set=spawns", "not_grouped", "zoffset=1",
          "dont_set_on_surface"},
         nullptr);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 2u);
    // The first batch turns (0, 0, 1) a quarter to (1, 0, 0); the second
    // turns that a quarter again, to (0, 0, -1).
    std::vector<QoVec> offsets;
    for (GameObject* c : made) {
        // Taking the locator's position away leaves just the turned offset, so the check doesn't
        // depend on which of the two locators a batch drew. Height is left out.
        const QoVec& at = c->ai.script.locator->position;
        offsets.push_back({c->pos.x - at.x, 0.0f, c->pos.z - at.z});
    }
    // Neither slot order nor the random locator tells which batch came first, so the offset itself
    // decides. Only the first batch has x near 1, while the second has x near 0.
    const bool firstIsFirst = std::fabs(offsets[0].x - 1.0f) < 0.01f;
    const QoVec& a = firstIsFirst ? offsets[0] : offsets[1];
    const QoVec& b = firstIsFirst ? offsets[1] : offsets[0];
    EXPECT_NEAR(a.x, 1.0f, 0.01f);
    EXPECT_NEAR(a.z, 0.0f, 0.01f);
    EXPECT_NEAR(b.x, 0.0f, 0.01f);
    EXPECT_NEAR(b.z, -1.0f, 0.01f);
}

TEST_F(CreatureActionsTest, AZipUpArrivalFacesAlongTheLineAndPitchesTheRope) {
    // Seen from the start at the origin, the second point is 1 up and 1 along, which gives the 45
    // degree pitch, and the third lies at (1, 0, 1), which gives the 45 degree heading. The flags
    // start at zero, so a taken mark found later was set by the action.
    ZipUp_Table[0] = {"line", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, 0};
    ZipUp_Count = 1;
    // More zip-up words than the list holds: the list's own room decides.
    std::vector<std::string> text(40, "zipup=line");
    text[0] = "type=Guard";
    // These pointers refer to the strings in text, so text must not be changed or resized from
    // here until the call is done.
    std::vector<const char*> words;
    for (const std::string& t : text)
        words.push_back(t.c_str());
    ASSERT_EQ(words.size(), 40u);
    Call("CreateCreatures",
         {words[0],  words[1],  words[2],  words[3],  words[4],  words[5],  words[6],  words[7],
          words[8],  words[9],  words[10], words[11], words[12], words[13], words[14], words[15],
          words[16], words[17], words[18], words[19], words[20], words[21], words[22], words[23],
          words[24], words[25], words[26], words[27], words[28], words[29], words[30], words[31],
          words[32], words[33], words[34], words[35], words[36], words[37], words[38], words[39]},
         nullptr);
    std::vector<GameObject*> made = Made();
    // The same line is named 39 times, yet the default group size still makes a single character.
    ASSERT_EQ(made.size(), 1u);
    GameObject* c = made[0];
    EXPECT_EQ(c->stateBlock.state, 69);
    EXPECT_NEAR(c->pos.x, 0.0f, 0.01f);  // at the line's start
    EXPECT_NEAR(c->pos.z, 0.0f, 0.01f);
    EXPECT_EQ(c->ctx.ctxObject, &ZipUp_Table[0]);
    EXPECT_NE(ZipUp_Table[0].flags & kZipUpTaken, 0u);
    EXPECT_EQ(c->heading, 0x2000);        // along (1, 0, 1)
    EXPECT_EQ(c->ctx.ropePitch, 0x2000);  // the top 45 degrees up
    EXPECT_EQ(c->ctx.zipBytes[1], 1);     // its zip-start value is below 1
    // The line is taken: the next line finds no free zip-up and ends.
    Call("CreateCreatures", {"type=Guard", "zipup=line"}, nullptr);
    // The count hasn't moved from the first call's one, so the taken mark kept the line from being
    // used a second time.
    EXPECT_EQ(Made().size(), 1u);
}

TEST_F(CreatureActionsTest, ZipDownPlaysTheRopeUnlessTheFallChanceWins) {
    struct Case {
        const char* chance;
        bool rope;
    };
    // The two ends of the chance settle the outcome, 1 for a certain fall and 0 for none, so no
    // loop over seeds is needed.
    for (const Case c : {Case{"fall_chance=1", false}, Case{"fall_chance=0", true}}) {
        TearDown();
        SetUp();
        AddSet("spawns", 1);
        Call("CreateCreatures", {"type=Guard", "locator_set=spawns", "zipdown", c.chance}, nullptr);
        std::vector<GameObject*> made = Made();
        ASSERT_EQ(made.size(), 1u);
        // For the fall the test asks only that the state isn't 52, and leaves open which state the
        // character is in instead.
        EXPECT_EQ(made[0]->stateBlock.state == 52, c.rope) << c.chance;
        if (c.rope) {
            EXPECT_EQ(made[0]->ctx.ctxAnim, 5);  // the model has none of the rope anims
        }
    }
}

TEST_F(CreatureActionsTest, AfterSpawnFlagsAndMasks) {
    AddSet("spawns", 1);
    // This locator is outside the set, so the character can't have spawned there. Finding it in
    // the script afterwards shows that the later step replaced the spawn place.
    AIConvexLocator* later = AddLocator("later", {5.0f, 0.0f, 5.0f});
    Call("CreateCreatures",
         {"type=Guard", "locator_set=spawns", "CheapAsChips", "no_gun",
          "setlocator_afterspawn=later", "dont_inherit_locator_set"},
         nullptr);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    GameObject* c = made[0];
    // Comparing with the whole mask requires both bits, 0x800 and 0x20. Other flags may be set as
    // well.
    EXPECT_EQ(c->charFlags & 0x820u, 0x820u);
    EXPECT_EQ(c->weapons[0], -1);
    EXPECT_EQ(c->ai.script.locator, static_cast<AILOCATOR*>(later));
    // Without "dont_inherit_locator_set" a character keeps the set it was spawned from, as the
    // test of the locator marks shows.
    EXPECT_EQ(c->ai.script.locatorSet, nullptr);
}

// ---------------------------------------------------------------------------
// The pickers

TEST_F(CreatureActionsTest, ThePickersTestRangeAndHeightAndNullTheSlotTheyTake) {
    AILOCATOR near{}, far{}, high{}, low{};
    near.position = {1.0f, 0.0f, 0.0f};
    far.position = {30.0f, 0.0f, 0.0f};
    high.position = {2.0f, 5.0f, 0.0f};  // d.y = -5
    low.position = {2.0f, -5.0f, 0.0f};  // d.y = 5
    const QoVec ref = {0.0f, 0.0f, 0.0f};
    struct Case {
        // The height bounds apply to the reference height minus the locator's height, so a locator
        // above the reference has a negative value. A dyMax of 1 drops low (5) and keeps high
        // (-5), and a dyMin of -1 does the reverse.
        float range, dyMax, dyMin;
        std::set<const AILOCATOR*> allowed;
    };
    const Case cases[] = {
        {kSpawnNoBound, kSpawnNoBound, kSpawnNoBound, {&near, &far, &high, &low}},
        {10.0f, kSpawnNoBound, kSpawnNoBound, {&near, &high, &low}},
        {10.0f, 1.0f, kSpawnNoBound, {&near, &high}},
        {10.0f, kSpawnNoBound, -1.0f, {&near, &low}},
        {10.0f, 1.0f, -1.0f, {&near}},
    };
    for (const Case& c : cases) {
        for (int32_t seed = 1; seed <= 8; ++seed) {
            Seed(seed);
            // The list is built anew for each draw, because the picker nulls the slot it takes and
            // a reused list would shrink.
            AILOCATOR* list[4] = {&near, &far, &high, &low};
            // A radius of 0 with on-screen 0 asks for no visibility test, so the result doesn't
            // depend on where the main camera stands.
            AILOCATOR* got =
                SpawnLocators_PickRandom(list, 4, 0.0f, &ref, c.range, 0, c.dyMax, c.dyMin);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(c.allowed.count(got), 1u) << c.range << " " << c.dyMax << " " << c.dyMin;
            // Exactly one null means the chosen locator left the list and the others stayed. A
            // caller can go on drawing from the same list without getting a place twice.
            int32_t nulled = 0;
            for (AILOCATOR* l : list)
                nulled += l == nullptr;
            EXPECT_EQ(nulled, 1);
        }
    }
    // Nothing passing gives null and leaves the list alone.
    AILOCATOR* list[2] = {&far, nullptr};
    // far is 30 m away and fails the range of 10, and the other entry is already null, so there is
    // no candidate at all.
    EXPECT_EQ(SpawnLocators_PickRandom(list, 2, 0.0f, &ref, 10.0f, 0, kSpawnNoBound, kSpawnNoBound),
              nullptr);
    EXPECT_EQ(list[0], &far);
}

TEST_F(CreatureActionsTest, ThePickerOfTheNearestTakesTheFirstOfEquals) {
    AILOCATOR a{}, b{}, c{}, d{};
    a.position = {3.0f, 0.0f, 0.0f};
    b.position = {0.0f, 0.0f, 2.0f};
    c.position = {-2.0f, 0.0f, 0.0f};  // as near as b, later in the list
    d.position = {0.0f, 1.0f, 1.0f};   // nearest, but d.y = -1 fails a minimum of 0
    const QoVec ref = {};
    AILOCATOR* list[4] = {&a, &b, &c, &d};
    // The distances are 3 for a, 2 for b and c, and about 1.41 for d, which the height bound
    // removes. A later locator has to be strictly nearer to win, so b stays ahead of c.
    EXPECT_EQ(SpawnLocators_PickNearest(list, 4, 0.0f, &ref, kSpawnNoBound, 0, kSpawnNoBound, 0.0f),
              &b);
    EXPECT_EQ(list[1], nullptr);
    // The same list is used again with b's slot now null, so the tie is gone and c is next.
    EXPECT_EQ(SpawnLocators_PickNearest(list, 4, 0.0f, &ref, kSpawnNoBound, 0, kSpawnNoBound, 0.0f),
              &c);
    // A range bounds the best distance from the start.
    EXPECT_EQ(SpawnLocators_PickNearest(list, 4, 0.0f, &ref, 2.5f, 0, kSpawnNoBound, 0.0f),
              nullptr);
    // Only a can still be taken, as b and c are null and d fails the height bound. At 3 m it lies
    // outside the range of 2.5 tried before and inside 3.5.
    EXPECT_EQ(SpawnLocators_PickNearest(list, 4, 0.0f, &ref, 3.5f, 0, kSpawnNoBound, 0.0f), &a);
    // Counts above 64 count as 64; null entries are passed over.
    std::vector<AILOCATOR*> many(100, nullptr);
    // Index 70 lies beyond the 64 entries that are looked at, so the one real locator is never
    // seen and both pickers return null despite the count of 100.
    many[70] = &a;
    EXPECT_EQ(SpawnLocators_PickNearest(many.data(), 100, 0.0f, &ref, kSpawnNoBound, 0,
                                        kSpawnNoBound, kSpawnNoBound),
              nullptr);
    EXPECT_EQ(SpawnLocators_PickRandom(many.data(), 100, 0.0f, &ref, kSpawnNoBound, 0,
                                       kSpawnNoBound, kSpawnNoBound),
              nullptr);
}

// The main camera at the origin looks along +z: a locator 20 m ahead is
// seen, one 20 m behind is culled. On screen takes the seen one; off screen
// (a radius above 0) the culled one, as a seen point in no scene zone fails.
TEST_F(CreatureActionsTest, ThePickersVisibilityTestsUseTheMainCamera) {
    // The main camera is global, so the test works on it directly and puts the copy back at the
    // end to keep its view out of later tests.
    const QoCamera saved = QoCameraMain;
    QoMtxSetIdentity(&QoCameraMain.mtx);
    // About pi / 2, a view of 90 degrees. With clip distances of 0.5 and 200 the locator 20 m
    // ahead is well inside, so only the one behind is culled.
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 0.5f;
    QoCameraMain.farclip = 200.0f;
    // Setting the fields doesn't change the values derived from them. Both updates are needed
    // before the visibility tests, the matrices first and then the planes.
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    AILOCATOR ahead{}, behind{};
    ahead.position = {0.0f, 0.0f, 20.0f};
    behind.position = {0.0f, 0.0f, -20.0f};
    struct Case {
        int32_t onScreen;
        float radius;
        const AILOCATOR* want;
    };
    for (const Case c : {Case{1, 0.5f, &ahead}, Case{0, 0.5f, &behind}}) {
        for (bool nearest : {false, true}) {
            AILOCATOR* list[2] = {&ahead, &behind};
            const QoVec ref = {};
            // The random picker gets no reference point here, which is allowed because range and
            // heights are unbounded. The nearest picker needs one to measure from.
            AILOCATOR* got =
                nearest ? SpawnLocators_PickNearest(list, 2, c.radius, &ref, kSpawnNoBound,
                                                    c.onScreen, kSpawnNoBound, kSpawnNoBound)
                        : SpawnLocators_PickRandom(list, 2, c.radius, nullptr, kSpawnNoBound,
                                                   c.onScreen, kSpawnNoBound, kSpawnNoBound);
            EXPECT_EQ(got, c.want) << c.onScreen << " " << nearest;
        }
    }
    QoCameraMain = saved;
}

// ---------------------------------------------------------------------------
// CreateSplineCreatures

class SplineCreaturesTest : public CreatureActionsTest {
protected:
    void SetUp() override {
        CreatureActionsTest::SetUp();
        // AddPath enters its paths under this same scene, which makes them paths of the current
        // level.
        world.levelScene = &scene;
    }
    void AddPath(const char* name) {
        ASSERT_LT(LevelPaths_Count, kLevelPathsMax);
        names.push_back(name);
        // The table keeps the bare character pointer of the name, so the string has to stay where
        // it is in names for as long as the entry is used.
        LevelPaths_Table[LevelPaths_Count++] = {&scene, names.back().c_str(), 2, points};
    }
    QoScene scene = {};
    // A straight line of 10 m along z from the origin, so a character's z is also its distance
    // along the spline.
    QoVec points[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}};
    std::vector<std::string> names = std::vector<std::string>();

public:
    // Room for every possible path is reserved at the start. If the vector grew later it would
    // move its strings, and the name pointers already in the table could dangle.
    SplineCreaturesTest() { names.reserve(kLevelPathsMax); }
};

TEST_F(SplineCreaturesTest, AMinimumAloneMakesOneAndTheBoundsDrawBetween) {
    AddPath("walk");
    // Here a minimum alone leaves the default size of one, unlike CreateCreatures, where
    // "mingroupsize=2" alone makes two.
    Call("CreateSplineCreatures", {"type=Guard", "spline=walk", "mingroupsize=3"}, nullptr);
    EXPECT_EQ(Made().size(), 1u);
    Call("CreateSplineCreatures", {"type=Guard", "spline=walk", "mingroupsize=2", "maxgroupsize=3"},
         nullptr);
    // The character of the first call is still there and is taken off, so that n counts the second
    // call alone.
    const size_t n = Made().size() - 1;
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 3u);
}

TEST_F(SplineCreaturesTest, OneDistanceDrawServesTheWholeGroup) {
    AddPath("walk");
    Call("CreateSplineCreatures",
         {"type=Guard", "spline=walk", "groupsize=3", "mindistance=2", "maxdistance=6"}, nullptr);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    for (GameObject* c : made) {
        EXPECT_GE(c->pos.z, 2.0f - 0.01f);
        EXPECT_LE(c->pos.z, 6.0f + 0.01f);
        // The range allows any z from 2 to 6, so three equal values show one shared draw. With a
        // draw for each character they would be spread out.
        EXPECT_NEAR(c->pos.z, made[0]->pos.z, 0.001f);
        ASSERT_NE(c->pathFollower, nullptr);
    }
}

TEST_F(SplineCreaturesTest, SplineWordsStopAtThirtyTwoAndAnUnselectedSplineIsNoWord) {
    // Fills the whole path table, so that the prefix words further down find more splines than the
    // word list can take.
    for (int32_t i = 0; i < kLevelPathsMax; ++i)
        AddPath(("route_" + std::to_string(i)).c_str());
    // Without a selected spline the whole word "use_selected_spline" is
    // tested as a spline word and adds nothing: nothing is made.
    Call("CreateSplineCreatures", {"type=Guard", "use_selected_spline"}, nullptr);
    EXPECT_EQ(Made().size(), 0u);
    // Two prefix words fill the 32 places; the named spline after them is
    // not added, so every character walks one of the "route_" splines.
    for (int32_t seed = 1; seed <= 5; ++seed) {
        Seed(seed);
        // The last entry loses its "route_" name, so the prefix words can't add it and only
        // "spline=other" could.
        LevelPaths_Table[kLevelPathsMax - 1].name = "other";
        Call("CreateSplineCreatures",
             {"type=Guard", "splines=route_", "splines=route_", "spline=other"}, nullptr);
    }
    for (GameObject* c : Made())
        EXPECT_NE(c->pathFollower->path, LevelPath_Points(&LevelPaths_Table[kLevelPathsMax - 1]));
    EXPECT_EQ(Made().size(), 5u);
    // A selected spline is used.
    LevelPaths_Selected = &LevelPaths_Table[3];
    Call("CreateSplineCreatures", {"type=Guard", "use_selected_spline"}, nullptr);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 6u);
    // made.back() is the character in the highest used slot. The test takes it for the newest,
    // which holds while slots fill upwards and none is freed in between.
    EXPECT_EQ(made.back()->pathFollower->path, LevelPath_Points(&LevelPaths_Table[3]));
}

// ---------------------------------------------------------------------------
// CreateRailCreature

TEST_F(CreatureActionsTest, ARailCreatureNeedsADriverTypeAndItsSpecial) {
    // No special of that name in the level scene: no driver is made.
    for (auto words : {std::vector<const char*>{"driver_type=Guard", "obj=nowhere"},
                       std::vector<const char*>{"driver_type=Nobody", "obj=nowhere"},
                       std::vector<const char*>{"obj=nowhere", "passenger_type=Thief"}}) {
        // Only the first two words are passed, so the third entry runs without any driver type.
        // This fixture leaves world.levelScene null, so "nowhere" has no scene to be found in
        // either.
        EXPECT_EQ(Call("CreateRailCreature", {words[0], words[1]}, nullptr), 1);
        EXPECT_EQ(Made().size(), 0u);
    }
}

// A level with one special "cart" and a rail table of two slots.
class RailCreatureTest : public CreatureActionsTest {
protected:
    void SetUp() override {
        CreatureActionsTest::SetUp();
        // The instance starts as all zeros, so both of its matrices get a diagonal of ones. That
        // puts the cart at the origin, unturned and at its natural size.
        for (int32_t k = 0; k < 4; ++k)
            instance.matrix.m[k][k] = instance.baseMatrix.m[k][k] = 1.0f;
        instance.flags = kQoInstanceVisible;
        entries.push_back({nullptr, "cart", &instance});
        // The scene keeps a bare pointer into the vector. An entry pushed after this line could
        // move the storage and leave that pointer dangling.
        scene.specials = entries.data();
        scene.specialCount = 1;
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        // The rail table takes its memory from the world's arena, so the cursor, the end and the
        // number of rail creatures must be set before Rails_Create runs.
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        level.maxRailCreatures = 2;
        ASSERT_NE(Rails_Create(&world, 3), nullptr);
    }
    void TearDown() override {
        // The rail state is reset first, while the world it was created for is still current,
        // since the base TearDown clears WorldInfo_Current.
        TrackRideResetForTests();
        CreatureActionsTest::TearDown();
    }
    static constexpr uint32_t kArenaBytes = 256 * 1024;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]()};
    QoSceneInstance instance = {};
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
};

TEST_F(RailCreatureTest, TheDriverTakesARailSlotWithItsSpecialAndNoPassengerOfAnInvalidType) {
    // A driver type missing from the roster keeps the earlier one; a
    // passenger type missing from it gives none.
    EXPECT_EQ(Call("CreateRailCreature",
                   {"driver_type=Thief", "driver_type=Nobody", "passenger_type=Nobody", "obj=cart",
                    "scriptname=watch", "addtoset=3"},
                   nullptr),
              1);
    std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    GameObject* driver = made[0];
    EXPECT_EQ(driver->setNumber, 3);
    // The slot is checked before it is used as an index, as the search can come back without one.
    const int32_t slot = Rails_FindSlot(world.rails, driver);
    ASSERT_GE(slot, 0);
    const RailEntry& e = world.rails->entries[slot];
    EXPECT_EQ(e.riderType, kCreatureThief);
    // A passenger type of "Nobody" leaves the second place empty: type -1 and a player without an
    // instance.
    EXPECT_EQ(e.cartType, -1);
    EXPECT_EQ(e.cartPlayer.instance, nullptr);
    EXPECT_TRUE(QoSpecialExists(&e.track));
    // Without a special there is no driver.
    Call("CreateRailCreature", {"driver_type=Thief", "obj=nowhere"}, nullptr);
    EXPECT_EQ(Made().size(), 1u);
}

}  // namespace
