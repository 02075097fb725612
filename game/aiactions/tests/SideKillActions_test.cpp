// "SetSide" and "Kill" on characters built in code: a few characters (some
// placed by the AI system), an AI system with creature records and a trigger
// area, and named characters for "character=".
#include "game/aiactions/SideKillActions.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/gameflow.h"
#include "game/interactions/LinkTrav.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSideKillChars = 6;
constexpr uint32_t kSideKillGoodies = 0x1000;
constexpr uint32_t kSideKillBaddies = 0x2000;
constexpr uint32_t kSideKillSideBits = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable;

GameObject g_sideKillChars[kSideKillChars];

class SideKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        CharDeathsResetForTests();
        PlayerSlotsResetForTests();
        CharContextIds_SetAll();
        TestNamedChars::Install();
        LinkFlag.forGoodies = kSideKillGoodies;
        LinkFlag.forBaddies = kSideKillBaddies;
        // Types: 0 a goodie, 1 a neutral type, 2 a baddie type.
        for (int32_t i = 0; i < 3; ++i) {
            types[i] = CharTypeInfo{};
            data[i] = CharTypeData{};
            types[i].gameData = &data[i];
            types[i].typeId = int16_t(i);
        }
        std::strcpy(names[0], "hero");
        std::strcpy(names[1], "bystander");
        std::strcpy(names[2], "brute");
        for (int32_t i = 0; i < 3; ++i)
            types[i].fileName = names[i];
        types[1].kindFlags = 0x200;
        types[2].kindFlags = 0x4;
        CharList_Set(types, 3);
        sys = AISys{};
        for (AICREATURE& r : records)
            r = AICREATURE{};
        records[0].characterType = 1;
        records[1].characterType = 2;
        sys.creatures = records;
        sys.creatureCount = 2;
        area = AIAREA{};
        std::strcpy(area.fixedName, "pit");
        area.sys = &sys;
        sys.areas = &area;
        sys.areaCount = 1;
        FreshChars();
        GameObjects = g_sideKillChars;
        NumGameObjects = kSideKillChars;
    }
    // Every character alive, in use and active, a goodie of type 0.
    void FreshChars() {
        for (int32_t i = 0; i < kSideKillChars; ++i) {
            GameObject& c = g_sideKillChars[i];
            c = GameObject{};
            c.index = i;
            c.type = &types[0];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            c.health = c.maxHealth = 4;
            c.ai.placementIndex = 255;
            c.ai.character = &c;
        }
    }
    void TearDown() override {
        QoSeamsResetForTests();
        CharDeathsResetForTests();
        PlayerSlotsResetForTests();
        CharContextIdsResetForTests();
        CharListsResetForTests();
        LinkFlag = LinkTravFlags{};
        GameObjects = nullptr;
        NumGameObjects = 0;
    }

    GameObject& C(int32_t i) { return g_sideKillChars[i]; }
    // Character i placed by the AI system from creature record `record`.
    GameObject& AIChar(int32_t i, uint8_t record, int16_t type) {
        GameObject& c = C(i);
        c.modeFlags |= kModeFlagAISetMember;
        c.ai.placementIndex = record;
        c.typeIndex = type;
        c.type = &types[type];
        return c;
    }
    static void Name(int32_t row, const char* name, GameObject& c) {
        TestNamedChars::rows[row] = {name, &c};
    }
    // Runs the action for a creature (null: a level script) on its first call.
    int32_t Run(AIActionFn fn, GameObject* own, std::vector<const char*> words) {
        std::vector<char*> argv;
        for (const char* w : words)
            argv.push_back(const_cast<char*>(w));
        return fn(&sys, &inst, own ? &own->ai : nullptr, argv.data(), int32_t(argv.size()), 1,
                  1.0f / 30.0f);
    }
    static bool Dead(const GameObject& c) { return c.deadKind != 0; }

    CharTypeInfo types[3];
    CharTypeData data[3];
    char names[3][16];
    AISys sys;
    AICREATURE records[2];
    AIAREA area;
    AIScriptInst inst{};
};

TEST_F(SideKillTest, SideWordsSetTheSideBitsAndTheLinkMask) {
    struct Case {
        std::vector<const char*> words;
        uint32_t sideBits;
        uint32_t linkBits;
    };
    const Case cases[] = {
        {{}, kModeFlagNeutral, 0},  // no words: neutral
        {{"GOODIE"}, 0, kSideKillGoodies},
        {{"goody"}, 0, kSideKillGoodies},
        {{"baddie"}, kModeFlagBaddie, kSideKillBaddies},
        {{"Baddy"}, kModeFlagBaddie, kSideKillBaddies},
        {{"goodiebaddie"}, kModeFlagHittable, kSideKillGoodies},
        {{"goodybaddy"}, kModeFlagHittable, kSideKillGoodies},
        {{"baddie", "neutral"}, kModeFlagNeutral, 0},  // the last side word wins
        {{"default"}, 0, kSideKillGoodies},            // not placed by the AI system
    };
    for (const Case& k : cases) {
        GameObject& own = C(0);
        own.modeFlags = kModeFlagBaddie | kModeFlagNeutral | 0x40000;
        own.ai.capabilityFlags = kSideKillGoodies | kSideKillBaddies | 0x1;
        EXPECT_EQ(Run(AIAction_SetSide, &own, k.words), 1);
        SCOPED_TRACE(k.words.empty() ? "(none)" : k.words[0]);
        EXPECT_EQ(own.modeFlags & kSideKillSideBits, k.sideBits);
        EXPECT_EQ(own.modeFlags & 0x40000u, 0x40000u) << "other bits stay";
        EXPECT_EQ(own.ai.capabilityFlags, k.linkBits | 0x1u);
    }
}

TEST_F(SideKillTest, DefaultTakesTheSideOfTheCreatureRecordsType) {
    GameObject& neutral = AIChar(1, 0, 0);  // record 0 names the neutral type
    GameObject& baddie = AIChar(2, 1, 0);   // record 1 the baddie type
    GameObject& noRecord = AIChar(3, 7, 2);
    for (GameObject* c : {&neutral, &baddie, &noRecord}) {
        c->modeFlags |= kModeFlagHittable;
        Run(AIAction_SetSide, c, {"default"});
    }
    EXPECT_EQ(neutral.modeFlags & kSideKillSideBits, kModeFlagNeutral);
    EXPECT_EQ(baddie.modeFlags & kSideKillSideBits, kModeFlagBaddie);
    EXPECT_EQ(noRecord.modeFlags & kSideKillSideBits, 0u) << "no record: a goodie";
}

// The target goes when the old and the new side share no side bit.
TEST_F(SideKillTest, TheTargetIsForgottenUnlessASideBitStays) {
    struct Case {
        uint32_t before;
        const char* word;
        bool forgets;
    };
    const Case cases[] = {
        {0, "goodie", true},  // goodie before and after: no shared bit
        {kModeFlagBaddie, "baddie", false},
        {kModeFlagBaddie, "neutral", true},
        {kModeFlagBaddie | kModeFlagNeutral, "neutral", false},
    };
    GameObject& other = C(5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.word);
        GameObject& own = C(0);
        own.modeFlags = k.before;
        own.currentTarget = &other;
        own.ai.target = &other;
        own.ai.opponent = &other.ai;
        own.ai.aiFlags = 0x800 | 0x1;
        Run(AIAction_SetSide, &own, {k.word});
        EXPECT_EQ(own.currentTarget == nullptr, k.forgets);
        EXPECT_EQ(own.ai.target == nullptr, k.forgets);
        EXPECT_EQ(own.ai.opponent == nullptr, k.forgets);
        EXPECT_EQ((own.ai.aiFlags & 0x800) == 0, k.forgets);
        EXPECT_EQ(own.ai.aiFlags & 0x1u, 0x1u);
    }
}

TEST_F(SideKillTest, RangeAndTypesPickActiveAICharactersAroundTheTarget) {
    for (int32_t i = 1; i < kSideKillChars; ++i)
        AIChar(i, 0, i % 2 ? 2 : 1).pos = {float(i), 0.0f, 0.0f};
    C(4).charFlags &= ~kCharFlagActive;  // inactive: never
    GameObject& centre = C(0);           // not placed by the AI system: never
    Name(0, "centre", centre);
    // A level script with a range reaches every active AI character (no
    // target: every distance counts as 0).
    Run(AIAction_SetSide, nullptr, {"baddie", "range=1"});
    for (int32_t i : {1, 2, 3, 5})
        EXPECT_EQ(C(i).modeFlags & kSideKillSideBits, kModeFlagBaddie) << i;
    EXPECT_EQ(C(4).modeFlags & kSideKillSideBits, 0u);
    EXPECT_EQ(centre.modeFlags & kSideKillSideBits, 0u);
    // Around "centre" within 2.5 (squared distance below 6.25): 1 and 2.
    Run(AIAction_SetSide, nullptr, {"character=centre", "range=2.5", "neutral"});
    EXPECT_EQ(C(1).modeFlags & kSideKillSideBits, kModeFlagNeutral);
    EXPECT_EQ(C(2).modeFlags & kSideKillSideBits, kModeFlagNeutral);
    EXPECT_EQ(C(3).modeFlags & kSideKillSideBits, kModeFlagBaddie);
    EXPECT_EQ(centre.modeFlags & kSideKillSideBits, 0u) << "the centre only serves as the centre";
    // Types without a range: every active AI character of the type; an
    // unknown type name adds nothing.
    Run(AIAction_SetSide, nullptr, {"goodybaddy", "type=brute", "type=nobody"});
    for (int32_t i : {1, 3, 5})
        EXPECT_EQ(C(i).modeFlags & kSideKillSideBits, kModeFlagHittable) << i;
    EXPECT_EQ(C(2).modeFlags & kSideKillSideBits, kModeFlagNeutral);
}

TEST_F(SideKillTest, ANameThatFindsNobodyChangesNobody) {
    GameObject& own = C(0);
    own.modeFlags = kModeFlagBaddie;
    EXPECT_EQ(Run(AIAction_SetSide, &own, {"character=ghost", "goodie"}), 1);
    EXPECT_EQ(own.modeFlags, kModeFlagBaddie);
    // A later call of the same line does nothing.
    char word[] = "neutral";
    char* argv[] = {word};
    EXPECT_EQ(AIAction_SetSide(&sys, &inst, &own.ai, argv, 1, 0, 0.0f), 1);
    EXPECT_EQ(own.modeFlags, kModeFlagBaddie);
}

TEST_F(SideKillTest, KillPicksItsVictim) {
    GameObject& own = C(0);
    GameObject& opponent = C(1);
    GameObject& p1 = C(2);
    GameObject& p2 = C(3);
    GameObject& named = C(4);
    Name(0, "named", named);
    CurrentPlayerChar[0] = &p1;
    CurrentPlayerChar[1] = &p2;
    struct Case {
        const char* word;
        GameObject* victim;
    };
    const Case cases[] = {
        {"character=named", &named},
        {"opponent", &opponent},
        {"player2", &p2},
        {"player1", &p1},
        {"player", &p1},
        {"whatever", &own},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.word);
        FreshChars();
        own.ai.opponent = &opponent.ai;
        EXPECT_EQ(Run(AIAction_Kill, &own, {k.word}), 1);
        for (int32_t i = 0; i < kSideKillChars; ++i)
            EXPECT_EQ(Dead(C(i)), &C(i) == k.victim) << i;
    }
}

TEST_F(SideKillTest, KillSetsTheRespawnBitsOnEachVictim) {
    struct Case {
        std::vector<const char*> words;
        uint32_t bits;
    };
    const Case cases[] = {
        {{}, 0},
        {{"respawn"}, kCharFrameRespawnWanted},
        {{"respawn_at_origin"}, kCharFrameRespawnWanted | kCharFrameRespawnUncounted},
    };
    constexpr uint32_t kBoth = kCharFrameRespawnWanted | kCharFrameRespawnUncounted;
    for (const Case& k : cases) {
        FreshChars();
        for (int32_t i = 1; i < kSideKillChars; ++i)
            AIChar(i, 0, 0).frameFlags = kBoth;
        std::vector<const char*> words = k.words;
        words.push_back("all_ai");
        Run(AIAction_Kill, nullptr, words);
        for (int32_t i = 1; i < kSideKillChars; ++i) {
            EXPECT_TRUE(Dead(C(i)));
            EXPECT_EQ(C(i).frameFlags & kBoth, k.bits) << i;
        }
    }
}

TEST_F(SideKillTest, KillAllAISkipsTheExceptedAndWithCheckTheWaiting) {
    for (int32_t i = 1; i < kSideKillChars; ++i)
        AIChar(i, 0, 0);
    Name(0, "spared", C(1));
    C(2).respawnTime = 1.0f;  // waiting to respawn
    C(3).dying = 1;
    Run(AIAction_Kill, nullptr, {"all_ai_except=spared", "check_if_dead"});
    EXPECT_FALSE(Dead(C(0))) << "not placed by the AI system";
    EXPECT_FALSE(Dead(C(1)));
    EXPECT_FALSE(Dead(C(2)));
    EXPECT_FALSE(Dead(C(3)));
    EXPECT_TRUE(Dead(C(4)));
    EXPECT_TRUE(Dead(C(5)));
}

TEST_F(SideKillTest, KillASetOrATriggerArea) {
    C(1).setNumber = 3;
    C(2).setNumber = 3;
    C(2).charFlags &= ~kCharFlagActive;  // sets kill only active members
    C(3).setNumber = 4;
    Run(AIAction_Kill, nullptr, {"set=3"});
    EXPECT_TRUE(Dead(C(1)));
    EXPECT_FALSE(Dead(C(2)));
    EXPECT_FALSE(Dead(C(3)));
    // Outside 1 to 32 there is no set: the level script has no target.
    Run(AIAction_Kill, nullptr, {"set=33"});
    EXPECT_FALSE(Dead(C(3)));
    C(4).ai.triggerAreaMask = 1;
    C(5).ai.triggerAreaMask = 2;
    Run(AIAction_Kill, nullptr, {"area=PIT"});
    EXPECT_TRUE(Dead(C(4)));
    EXPECT_FALSE(Dead(C(5)));
}

TEST_F(SideKillTest, DebrisDiesAloneAndANormalDeathTakesThePartner) {
    GameObject& a = C(0);
    GameObject& b = C(1);
    a.partner = &C(2);
    b.partner = &C(3);
    Run(AIAction_Kill, &a, {"debris"});
    Run(AIAction_Kill, &b, {});
    EXPECT_TRUE(Dead(a));
    EXPECT_FALSE(Dead(C(2))) << "debris: death kind 2";
    EXPECT_TRUE(Dead(b));
    EXPECT_TRUE(Dead(C(3))) << "kind 4 is a partner's death";
}

TEST_F(SideKillTest, LastTakeOverObjectKillsWhatTheTargetRides) {
    GameObject& rider = C(0);
    GameObject& mount = C(1);
    // Nothing taken over: nothing dies, whatever else the words say.
    Run(AIAction_Kill, &rider, {"lastTakeOverObject", "all_ai"});
    EXPECT_FALSE(Dead(rider));
    rider.rider = &mount;
    mount.rider = &rider;
    rider.lastMount = &mount;
    Run(AIAction_Kill, &rider, {"lastTakeOverObject", "respawn"});
    EXPECT_TRUE(Dead(mount));
    EXPECT_FALSE(Dead(rider));
    EXPECT_EQ(mount.frameFlags & kCharFrameRespawnWanted, 0u)
        << "a taken-over object never respawns";
}

}  // namespace
