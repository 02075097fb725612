// "SetSide" and "Kill" on a level of characters built in code: Guard (0) is
// a goodie type, Thief (1) a neutral one, Hero (2) a baddie one; the AI
// system has two creature records (of a Thief and of a Hero) and a trigger
// area "pit".
#include "game/aiactions/SideKillActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/ai/Locators.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharReset.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/interactions/LinkTrav.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSideGuard = 0, kSideThief = 1, kSideHero = 2, kSideBuddy = 3;
constexpr uint32_t kSideGoodies = 0x1000;
constexpr uint32_t kSideBaddies = 0x2000;
constexpr uint32_t kSideBits = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable;
constexpr uint32_t kSideRespawnBits = kCharFrameRespawnWanted | kCharFrameRespawnUncounted;

class SideKillTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        CharDeathsResetForTests();
        LinkFlag.forGoodies = kSideGoodies;
        LinkFlag.forBaddies = kSideBaddies;
        types[kSideThief].kindFlags = 0x200;
        types[kSideHero].kindFlags = 0x4;
        records[0] = records[1] = AICREATURE{};
        records[0].characterType = kSideThief;
        records[1].characterType = kSideHero;
        sys.creatures = records;
        sys.creatureCount = 2;
        area = AIAREA{};
        std::strcpy(area.fixedName, "pit");
        area.sys = &sys;
        sys.areas = &area;
        sys.areaCount = 1;
        Fresh();
    }
    void TearDown() override {
        CharDeathsResetForTests();
        LinkFlag = LinkTravFlags{};
        AIActionKit::TearDown();
    }
    // Six living Guards in play, none placed by the AI system.
    void Fresh() {
        for (int32_t i = 0; i < kChars; ++i)
            chars[size_t(i)] = GameObject{};
        for (int32_t i = 0; i < 6; ++i) {
            GameObject* c = Char(i, kSideGuard);
            c->health = c->maxHealth = 4;
        }
    }
    GameObject* C(int32_t i) { return &chars[size_t(i)]; }
    // Character i placed by the AI system from creature record `record`.
    GameObject* AIChar(int32_t i, uint8_t record, int32_t type) {
        GameObject* c = C(i);
        c->type = &types[type];
        c->typeIndex = int16_t(type);
        c->modeFlags |= kModeFlagAISetMember;
        c->ai.placementIndex = record;
        return c;
    }
    int32_t Side(std::initializer_list<const char*> words, GameObject* own) {
        return Run("SetSide", words, own);
    }
    int32_t Kill(std::initializer_list<const char*> words, GameObject* own) {
        return Run("Kill", words, own);
    }
    bool Dead(int32_t i) { return C(i)->deadKind != 0; }

    AICREATURE records[2];
    AIAREA area;
};

TEST_F(SideKillTest, SideWordsSetTheSideBitsAndTheLinkMask) {
    struct Case {
        std::initializer_list<const char*> words;
        uint32_t sideBits;
        uint32_t linkBits;
    };
    const Case cases[] = {
        {{}, kModeFlagNeutral, 0},  // no words: neutral
        {{"GOODIE"}, 0, kSideGoodies},
        {{"goody"}, 0, kSideGoodies},
        {{"baddie"}, kModeFlagBaddie, kSideBaddies},
        {{"Baddy"}, kModeFlagBaddie, kSideBaddies},
        {{"goodiebaddie"}, kModeFlagHittable, kSideGoodies},
        {{"goodybaddy"}, kModeFlagHittable, kSideGoodies},
        {{"baddie", "neutral"}, kModeFlagNeutral, 0},  // the last side word wins
        {{"default"}, 0, kSideGoodies},                // not placed by the AI system
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words.size() ? *k.words.begin() : "(none)");
        GameObject* own = C(0);
        own->modeFlags = kModeFlagBaddie | kModeFlagNeutral | 0x40000;
        own->ai.capabilityFlags = kSideGoodies | kSideBaddies | 0x1;
        EXPECT_EQ(Side(k.words, own), 1);
        EXPECT_EQ(own->modeFlags & kSideBits, k.sideBits);
        EXPECT_EQ(own->modeFlags & 0x40000u, 0x40000u) << "other bits stay";
        EXPECT_EQ(own->ai.capabilityFlags, k.linkBits | 0x1u);
    }
}

TEST_F(SideKillTest, DefaultTakesTheSideOfTheCreatureRecordsType) {
    GameObject* neutral = AIChar(1, 0, kSideGuard);  // record 0 is of the neutral type
    GameObject* baddie = AIChar(2, 1, kSideGuard);   // record 1 of the baddie type
    GameObject* noRecord = AIChar(3, 7, kSideHero);
    for (GameObject* c : {neutral, baddie, noRecord}) {
        c->modeFlags |= kModeFlagHittable;
        Side({"default"}, c);
    }
    EXPECT_EQ(neutral->modeFlags & kSideBits, kModeFlagNeutral);
    EXPECT_EQ(baddie->modeFlags & kSideBits, kModeFlagBaddie);
    EXPECT_EQ(noRecord->modeFlags & kSideBits, 0u) << "no record: a goodie";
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
    GameObject* other = C(5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.word);
        GameObject* own = C(0);
        own->modeFlags = k.before;
        own->currentTarget = other;
        own->ai.target = other;
        own->ai.opponent = &other->ai;
        own->ai.aiFlags = 0x800 | 0x1;
        Side({k.word}, own);
        EXPECT_EQ(own->currentTarget == nullptr, k.forgets);
        EXPECT_EQ(own->ai.target == nullptr, k.forgets);
        EXPECT_EQ(own->ai.opponent == nullptr, k.forgets);
        EXPECT_EQ((own->ai.aiFlags & 0x800) == 0, k.forgets);
        EXPECT_EQ(own->ai.aiFlags & 0x1u, 0x1u);
    }
}

TEST_F(SideKillTest, RangeAndTypesPickActiveAICharactersAroundTheTarget) {
    for (int32_t i = 1; i < 6; ++i)
        AIChar(i, 0, i % 2 ? kSideHero : kSideThief)->pos = {float(i), 0.0f, 0.0f};
    C(4)->charFlags &= ~kCharFlagActive;       // out of play: never
    GameObject* centre = Char(6, kSideBuddy);  // not placed by the AI system: never
    // A level script with a range reaches every active AI character (no
    // target: every distance counts as 0).
    Side({"baddie", "range=1"}, nullptr);
    for (int32_t i : {1, 2, 3, 5})
        EXPECT_EQ(C(i)->modeFlags & kSideBits, kModeFlagBaddie) << i;
    EXPECT_EQ(C(4)->modeFlags & kSideBits, 0u);
    EXPECT_EQ(centre->modeFlags & kSideBits, 0u);
    // Around the Buddy within 2.5 (squared distance below 6.25): 1 and 2.
    Side({"character=Buddy", "range=2.5", "neutral"}, nullptr);
    EXPECT_EQ(C(1)->modeFlags & kSideBits, kModeFlagNeutral);
    EXPECT_EQ(C(2)->modeFlags & kSideBits, kModeFlagNeutral);
    EXPECT_EQ(C(3)->modeFlags & kSideBits, kModeFlagBaddie);
    EXPECT_EQ(centre->modeFlags & kSideBits, 0u) << "the centre only serves as the centre";
    // Types without a range: every active AI character of the type; an
    // unknown type name adds nothing.
    Side({"goodybaddy", "type=Hero", "type=nobody"}, nullptr);
    for (int32_t i : {1, 3, 5})
        EXPECT_EQ(C(i)->modeFlags & kSideBits, kModeFlagHittable) << i;
    EXPECT_EQ(C(2)->modeFlags & kSideBits, kModeFlagNeutral);
}

TEST_F(SideKillTest, ANameThatFindsNobodyChangesNobody) {
    GameObject* own = C(0);
    own->modeFlags = kModeFlagBaddie;
    EXPECT_EQ(Side({"character=ghost", "goodie"}, own), 1);
    EXPECT_EQ(own->modeFlags, kModeFlagBaddie);
    EXPECT_EQ(Call("SetSide", {"neutral"}, own, 0), 1) << "a later call does nothing";
    EXPECT_EQ(own->modeFlags, kModeFlagBaddie);
}

TEST_F(SideKillTest, KillPicksItsVictim) {
    struct Case {
        const char* word;
        int32_t victim;
    };
    // 0 is the own character, 1 its opponent, 2 and 3 the players, 4 the
    // only Buddy.
    const Case cases[] = {
        {"character=Buddy", 4}, {"opponent", 1}, {"player2", 3},
        {"player1", 2},         {"player", 2},   {"whatever", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.word);
        Fresh();
        Char(4, kSideBuddy);
        MakePlayer(C(2), 0);
        MakePlayer(C(3), 1);
        C(0)->ai.opponent = &C(1)->ai;
        EXPECT_EQ(Kill({k.word}, C(0)), 1);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Dead(i), i == k.victim) << i;
    }
}

TEST_F(SideKillTest, KillSetsTheRespawnBitsOnEachVictim) {
    struct Case {
        std::initializer_list<const char*> words;
        uint32_t bits;
    };
    const Case cases[] = {
        {{"all_ai"}, 0},
        {{"respawn", "all_ai"}, kCharFrameRespawnWanted},
        {{"all_ai", "respawn_at_origin"}, kSideRespawnBits},
    };
    for (const Case& k : cases) {
        Fresh();
        for (int32_t i = 1; i < 6; ++i)
            AIChar(i, 0, kSideGuard)->frameFlags = kSideRespawnBits;
        Kill(k.words, nullptr);
        EXPECT_FALSE(Dead(0)) << "not placed by the AI system";
        for (int32_t i = 1; i < 6; ++i) {
            EXPECT_TRUE(Dead(i));
            EXPECT_EQ(C(i)->frameFlags & kSideRespawnBits, k.bits) << i;
        }
    }
}

TEST_F(SideKillTest, KillAllAISkipsTheExceptedAndWithCheckTheWaiting) {
    for (int32_t i = 1; i < 6; ++i)
        AIChar(i, 0, kSideGuard);
    AIChar(1, 0, kSideBuddy);  // the only Buddy
    C(2)->respawnTime = 1.0f;  // waiting to respawn
    C(3)->dying = 1;
    Kill({"all_ai_except=Buddy", "check_if_dead"}, nullptr);
    for (int32_t i : {0, 1, 2, 3})
        EXPECT_FALSE(Dead(i)) << i;
    EXPECT_TRUE(Dead(4));
    EXPECT_TRUE(Dead(5));
}

TEST_F(SideKillTest, KillASetOrATriggerArea) {
    C(1)->setNumber = 3;
    C(2)->setNumber = 3;
    C(2)->charFlags &= ~kCharFlagActive;  // sets kill only active members
    C(3)->setNumber = 4;
    Kill({"set=3"}, nullptr);
    EXPECT_TRUE(Dead(1));
    EXPECT_FALSE(Dead(2));
    EXPECT_FALSE(Dead(3));
    // Outside 1 to 32 there is no set, and a level script has no target.
    Kill({"set=33"}, nullptr);
    EXPECT_FALSE(Dead(3));
    C(4)->ai.triggerAreaMask = 1;
    C(5)->ai.triggerAreaMask = 2;
    Kill({"area=PIT"}, nullptr);
    EXPECT_TRUE(Dead(4));
    EXPECT_FALSE(Dead(5));
}

TEST_F(SideKillTest, DebrisDiesAloneAndANormalDeathTakesThePartner) {
    C(0)->partner = C(2);
    C(1)->partner = C(3);
    Kill({"debris"}, C(0));
    Kill({}, C(1));
    EXPECT_TRUE(Dead(0));
    EXPECT_FALSE(Dead(2)) << "debris: death kind 2";
    EXPECT_TRUE(Dead(1));
    EXPECT_TRUE(Dead(3)) << "kind 4 is a partner's death";
}

TEST_F(SideKillTest, LastTakeOverObjectKillsWhatTheTargetRides) {
    GameObject* rider = C(0);
    GameObject* mount = C(1);
    // Nothing taken over: nothing dies, whatever else the words say.
    Kill({"lastTakeOverObject", "all_ai"}, rider);
    EXPECT_FALSE(Dead(0));
    rider->rider = mount;
    mount->rider = rider;
    rider->lastMount = mount;
    Kill({"lastTakeOverObject", "respawn"}, rider);
    EXPECT_TRUE(Dead(1));
    EXPECT_FALSE(Dead(0));
    EXPECT_EQ(mount->frameFlags & kCharFrameRespawnWanted, 0u)
        << "a taken-over object never respawns";
}

}  // namespace
