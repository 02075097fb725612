// Party fix-ups, the hub character lists and the collection actions on a
// level of characters built in code: the player table holds the party and
// the characters the players may switch to; Thief (1) and Buddy (3) are of
// one group, Hero (2) and Guard (0) of none.
#include "game/aiactions/PartyFixups.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "game/ai/PurchaseSys.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPermSeams.h"
#include "game/flow/savegamedata.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/hud/CollectionNoticeSeams.h"
#include "game/progress/Collection.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// These are type numbers: they index data[] and entries[], and have to agree with the names the
// scripts use, such as "Hero" for 2.
constexpr int32_t kGuard = 0, kThief = 1, kHero = 2, kBuddy = 3;

// The actions under test work on globals: the hub lists, the player table, the remembered party
// and the bus stop's party size. The fixture therefore resets them on both sides of a test. A test
// fills the table with Entry(), may set the last party with Remember(), runs an action and then
// checks who is in play and who holds which slot.
class PartyFixupsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // This has to come before the hub lists are set up below, because it sets
        // HUBCharacterInfo_Perm to null.
        ResetParty();
        // 0xFF stands for no group. Thief and Buddy then share group 1, which lets one of them
        // stand in for the other.
        for (CharTypeData& d : data)
            d.group = 0xFF;
        data[kThief].group = 1;
        data[kBuddy].group = 1;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        uintptr_t end = cursor + sizeof arena;
        HUBCharacterInfo_InitializePerm(&cursor, &end);
        HUBCharacterInfo_Clear();
        // Every type has a collection entry, none owned yet.
        for (int16_t t = 0; t < 4; ++t)
            entries[t] = CollectionEntry{t, 0, 255, 0, 0, 0, "", 0.0f, 0.0f};
        Collection_SetEntriesForTests(entries, 4);
        // The callback has no captures, so it can reach only static storage; that is why
        // lastUnlocked is a static member.
        Collection_SetUnlockCallback([](int32_t type) { lastUnlocked = type; });
        savedSave = g_saveGameData;
        g_saveGameData = save.get();
    }
    void TearDown() override {
        g_saveGameData = savedSave;
        ResetParty();
        AIActionKit::TearDown();
    }
    // It runs before and after each test, so neither an earlier test nor this one leaves lists,
    // unlocks or a play mode behind.
    static void ResetParty() {
        HUBCharacterInfo_Perm = nullptr;
        DoorSystemResetForTests();
        CollectionResetForTests();
        lastUnlocked = -1;
        CollectionNoticeSeamsResetForTests();
        playMode = 0;
    }
    // -1 is "nothing unlocked", since 0 is a real type, the Guard.
    static inline int32_t lastUnlocked = -1;  // the collection's last unlock
    CollectionEntry entries[4] = {};
    std::unique_ptr<SaveGameData> save = std::make_unique<SaveGameData>();
    SaveGameData* savedSave = nullptr;

    // Table entry `slot`: a character of the type, in play or out of it.
    GameObject* Entry(int32_t slot, int32_t type, bool active, bool player = false) {
        GameObject* c = Char(slot, type, {}, active);
        PlayerCharacters[slot] = c;
        c->playerIndex = int8_t(slot);
        if (player) {
            c->charFlags |= kCharFlagPlayerControlled;
            // Only slots 0 and 1 have an entry in CurrentPlayerChar; a controlled character in a
            // higher slot would get just the flag.
            if (slot < 2)
                CurrentPlayerChar[slot] = c;
        }
        return c;
    }
    static void Remember(std::initializer_list<std::pair<int32_t, int32_t>> members) {
        // The count starts again at 0, so a call replaces the remembered party instead of adding
        // to it. The members given must fit in LastParty.entries.
        LastParty.count = 0;
        for (const auto& [type, slot] : members)
            LastParty.entries[LastParty.count++] = {uint16_t(type), int8_t(slot)};
    }
    static bool Active(const GameObject* c) { return (c->charFlags & kCharFlagActive) != 0; }

    // The list structure is carved out of this buffer through the cursor, so it has to live as
    // long as the fixture; the 64 bytes are room to spare.
    alignas(16) uint8_t arena[sizeof(HUBCharacterInfo) + 64];
};

TEST_F(PartyFixupsTest, LevelFixupsWaitForTheHubListsAndPlainPlay) {
    Entry(0, kHero, true, true);
    // This one entry is the mark to watch: if the level actions touched the lists in level-play
    // mode, countA would not stay 1.
    HUBCharacterInfo_AddA(&sys, "Hero");
    playMode = 1;
    EXPECT_EQ(Run("LevelFixupPlayers", {"Hero", "Hero"}, nullptr), 1);
    EXPECT_EQ(Run("LevelSwitchPlayers", {"Hero"}, nullptr), 1);
    EXPECT_EQ(HUBCharacterInfo_Perm->countA, 1) << "level-play mode: the lists stay";
    EXPECT_EQ(HUBCharacterInfo_Perm->countB, 0);
    playMode = 0;
    HUBCharacterInfo_Perm = nullptr;
    // Without the hub lists each of these actions still finishes on its first update, so a script
    // that runs one is not held up.
    for (const char* action : {"LevelFixupPlayers", "LevelSwitchPlayers", "HubFixupPlayers",
                               "HUBSetMainChars", "HUBSetCurrentChars"})
        EXPECT_EQ(Run(action, {"Hero"}, nullptr), 1) << action;
}

TEST_F(PartyFixupsTest, OnePlayerInPlayGetsTheFirstCurrentCharactersOutOfPlay) {
    GameObject* p0 = Entry(0, kHero, true, true);
    GameObject* thief = Entry(1, kThief, false);
    GameObject* buddy = Entry(2, kBuddy, false);
    GameObject* thief2 = Entry(3, kThief, false);
    GameObject* guard = Entry(4, kGuard, false);
    Remember({{kHero, 1}});  // ignored: only one player character is in play
    // "Nobody" is no type of the level and is dropped, so both lists get two entries out of three
    // words.
    Run("LevelFixupPlayers", {"Thief", "Buddy", "Nobody"}, nullptr);
    EXPECT_EQ(HUBCharacterInfo_Perm->countA, 2);
    EXPECT_EQ(HUBCharacterInfo_Perm->countB, 2);
    EXPECT_EQ(PlayerCharacters[0], thief) << "slot 0 to the first";
    EXPECT_EQ(PlayerCharacters[1], buddy) << "slot 1 to the second";
    EXPECT_NE(thief->charFlags & kCharFlagPlayerControlled, 0u);
    EXPECT_TRUE(Active(thief2)) << "the rest of the current list comes back without a player";
    EXPECT_EQ(thief2->charFlags & kCharFlagPlayerControlled, 0u);
    EXPECT_FALSE(Active(guard)) << "not on the current list";
    // The hero has lost slot 0 to the thief but is not taken out of play.
    EXPECT_TRUE(Active(p0));
}

TEST_F(PartyFixupsTest, ARememberedMemberGivesWayToTheCurrentCharacterOfItsGroup) {
    // The member is Thief, the current character of its group is Buddy. If Buddy is out of play,
    // it comes in and takes the member's slot 1, and hero2 gets slot 0. If Buddy is already in
    // play, there is nobody to bring in for the member, so hero2 gets slot 1 and p0 keeps slot 0.
    for (const bool buddyInPlay : {false, true}) {
        SCOPED_TRACE(buddyInPlay ? "buddy in play" : "buddy out of play");
        // The two rounds need separate levels, so the fixture is taken down and set up by hand.
        // The framework's own SetUp() and TearDown() enclose these calls, which keeps the pairs
        // balanced.
        TearDown();
        SetUp();
        GameObject* p0 = Entry(0, kHero, true, true);
        // A second player in play is needed here: with one only, the remembered party is ignored.
        Entry(1, kGuard, true, true);
        GameObject* thief = Entry(2, kThief, false);
        GameObject* buddy = Entry(3, kBuddy, buddyInPlay);
        GameObject* hero2 = Entry(4, kHero, false);
        Remember({{kThief, 1}});
        Run("LevelFixupPlayers", {"Buddy", "Hero"}, nullptr);
        EXPECT_FALSE(Active(thief));
        EXPECT_TRUE(Active(buddy));
        EXPECT_TRUE(Active(hero2));
        if (!buddyInPlay) {
            EXPECT_EQ(PlayerCharacters[1], buddy) << "the member's slot";
            EXPECT_EQ(PlayerCharacters[0], hero2) << "the free slot 0 to the current list";
        } else {
            EXPECT_EQ(PlayerCharacters[1], hero2) << "the member's slot to the current list";
            EXPECT_EQ(PlayerCharacters[0], p0);
        }
    }
}

// Too few members for two slots: the free slots 0 and 1 follow the slots of
// the members left unplaced.
TEST_F(PartyFixupsTest, FreeSlotsFollowTheUnplacedMembersSlots) {
    Entry(0, kHero, true, true);
    Entry(1, kGuard, true, true);
    Entry(2, kThief, false);
    Entry(3, kBuddy, true);  // its group's current character is in play
    GameObject* hero2 = Entry(4, kHero, false);
    GameObject* hero3 = Entry(5, kHero, false);
    // Buddy is in play, so the Thief's slot 4 is left unplaced, and the slots are dealt in the
    // order 4, 0.
    Remember({{kThief, 4}});
    Run("LevelFixupPlayers", {"Buddy", "Hero"}, nullptr);
    EXPECT_EQ(PlayerCharacters[4], hero2) << "the member's own slot first";
    // hero2 stood at entry 4 from the start, so this line is what proves the order: had slot 0
    // been dealt first, hero2 and not hero3 would be in it.
    EXPECT_EQ(PlayerCharacters[0], hero3) << "then slot 0";
}

TEST_F(PartyFixupsTest, TheHubBringsBackAMemberOfNoMainGroupItself) {
    Entry(0, kHero, true, true);
    Entry(1, kGuard, true, true);
    GameObject* thief = Entry(2, kThief, false);
    GameObject* hero2 = Entry(3, kHero, false);
    // Thief is of group 1, and the main list below holds only Hero, so no main character stands
    // for the group and Thief comes back in person. It moves from entry 2 to its remembered slot
    // 1.
    Remember({{kThief, 1}});
    // HubFixupPlayers gets no character names in this call, so its lists are filled beforehand.
    HUBCharacterInfo_AddA(&sys, "Hero");
    HUBCharacterInfo_AddB(&sys, "Hero");
    Run("HubFixupPlayers", {}, nullptr);
    EXPECT_TRUE(Active(thief));
    EXPECT_EQ(PlayerCharacters[1], thief) << "its own slot";
    EXPECT_TRUE(Active(hero2)) << "the rest of the current list";
    EXPECT_EQ(BusStopCount, 2) << "the party size without PartySize=";
    EXPECT_EQ(lastUnlocked, kHero);
}

TEST_F(PartyFixupsTest, SwitchingTakesTheWholeCastOutAndFixesItUp) {
    GameObject* thief = Entry(0, kThief, true, true);
    GameObject* hero = Entry(1, kHero, true, true);
    GameObject* buddy = Entry(2, kBuddy, false);
    GameObject* guard = Entry(3, kGuard, true);
    // All four start from a full table with two players, and Buddy is the only current character.
    // The guard goes out as well, although no player controls it.
    Run("LevelSwitchPlayers", {"Buddy"}, nullptr);
    EXPECT_FALSE(Active(thief));
    EXPECT_FALSE(Active(hero));
    EXPECT_FALSE(Active(guard));
    EXPECT_TRUE(Active(buddy));
    // Thief and Buddy share group 1, which is why slot 0 and not the hero's slot 1 is the one to
    // go to Buddy.
    EXPECT_EQ(PlayerCharacters[0], buddy) << "the thief's slot goes to its group's current one";
}

TEST_F(PartyFixupsTest, TheHubListsAppendUpToTheirSize) {
    Entry(0, kHero, true);
    Entry(1, kBuddy, true);
    Run("HUBSetMainChars", {"Hero"}, nullptr);
    // The unknown name takes no place in the list, so the count goes from 1 to 2, not to 3.
    Run("HUBSetMainChars", {"Buddy", "Nobody"}, nullptr);
    EXPECT_EQ(HUBCharacterInfo_Perm->countA, 2) << "appended, not cleared";
    EXPECT_EQ(HUBCharacterInfo_Perm->listA[1].type, kBuddy);
    EXPECT_EQ(HUBCharacterInfo_Perm->listA[1].group, 1);
    // Hero's group is 0xFF, and the entry stores its type number, 2, in place of it.
    EXPECT_EQ(HUBCharacterInfo_Perm->listA[0].group, kHero) << "no group: the type itself";
    // The words point into these strings, so the vector must stay alive and unchanged until the
    // action has run.
    std::vector<std::string> many(40, "Hero");
    std::vector<char*> words;
    for (std::string& w : many)
        words.push_back(w.data());
    // The list of words is built at run time, so the action is called directly instead of through
    // Run(). Forty valid names are more than the list holds, and the surplus is dropped.
    AIAction_HUBSetCurrentChars(&sys, &levelInstance, nullptr, words.data(), int32_t(words.size()),
                                1, kDt);
    EXPECT_EQ(HUBCharacterInfo_Perm->countB, kHubCharListSize);
}

TEST_F(PartyFixupsTest, PartySizes) {
    struct Case {
        const char* action;
        std::initializer_list<const char*> words;
        int32_t size;
    };
    // The last number wins ("5", "3" gives 3) and fractions are cut off (2.9 gives 2). Without
    // words the two actions differ: one sets 0, the other 2. "xPartySize=4" counts too, so the key
    // need not stand at the start of the word.
    const Case cases[] = {
        {"BusStopInitMaxPartySize", {}, 0},       {"BusStopInitMaxPartySize", {"5", "3"}, 3},
        {"BusStopInitMaxPartySize", {"2.9"}, 2},  {"HubFixupPlayers", {}, 2},
        {"HubFixupPlayers", {"xPartySize=4"}, 4},
    };
    for (const Case& k : cases) {
        // No case expects 9, so a size that the action failed to write would show.
        BusStopCount = 9;
        Run(k.action, k.words, nullptr);
        EXPECT_EQ(BusStopCount, k.size) << k.action;
    }
}

TEST_F(PartyFixupsTest, SetCollectedUnlocksTheTargetsType) {
    GameObject* own = Char(0, kHero);
    GameObject* buddy = Char(1, kBuddy);
    // Both carry the excluded tag at first, so it can be seen whose tag "taggable" clears.
    own->tagByte = buddy->tagByte = kCharTagExcluded;
    // Without "character=" the target is the script's own character.
    Run("SetCollected", {"taggable"}, own);
    EXPECT_EQ(lastUnlocked, kHero);
    EXPECT_EQ(own->tagByte & kCharTagExcluded, 0);
    Run("SetCollected", {"character=Buddy"}, own);
    EXPECT_EQ(lastUnlocked, kBuddy);
    EXPECT_EQ(buddy->tagByte & kCharTagExcluded, kCharTagExcluded) << "not taggable";
    lastUnlocked = -1;
    // A name that matches nobody does not fall back to the script's own character, even though one
    // is given.
    Run("SetCollected", {"character=Nobody", "taggable"}, own);
    Run("SetCollected", {}, nullptr);
    EXPECT_EQ(lastUnlocked, -1) << "no target: nothing";
}

TEST_F(PartyFixupsTest, TheCollectionDisplayIsEnabledAndEmptied) {
    EXPECT_EQ(Run("EnableCollectionManager", {}, nullptr), 1);  // no display: nothing
    EXPECT_EQ(Run("ClearCollectionQue", {}, nullptr), 1);
    CollectionDisplay display{};
    // Bit 0x1 is set beforehand to show that enabling adds its flag and keeps the others.
    display.flags = 0x1;
    display.queueCounts[0] = 2;
    display.queueCounts[1] = 1;
    display.queues[0][0] = kHero;
    Hud_CollectionDisplay = &display;
    Run("EnableCollectionManager", {}, nullptr);
    EXPECT_EQ(display.flags, 0x1u | kCollectionDisplayEnabled);
    Run("ClearCollectionQue", {}, nullptr);
    EXPECT_EQ(display.queueCounts[0], 0);
    EXPECT_EQ(display.queueCounts[1], 0);
    // An emptied place holds -1, because 0 would read as the Guard's type.
    EXPECT_EQ(display.queues[0][0], -1);
}

TEST_F(PartyFixupsTest, ContentUnlockedMenuTakesUpToEightNamedTexts) {
    EXPECT_EQ(GameText_Labels[0].id, 193);
    EXPECT_STREQ(GameText_Labels[kGameTextLabels - 1].label, "CREATOR_UNLOCKED");
    EXPECT_EQ(GameText_Labels[kGameTextLabels - 1].id, 255);
    // The entry after the last label has a null label, so the table can also be walked to its end
    // without the count.
    EXPECT_EQ(GameText_Labels[kGameTextLabels].label, nullptr);
    Doors_MenuPages.contentUnlocked = 37;
    Run("ShowContentUnlockedMenu", {"nothing", "at all"}, nullptr);
    EXPECT_EQ(Doors_LevelSelect.contentUnlocked, 0) << "no id: the menu stays shut";
    // Labels match in either case, and "bogus" uses up no place. That leaves ten known labels for
    // eight places, so "COST" and "POINTS" are dropped, and the ids keep the order of the words.
    Run("ShowContentUnlockedMenu",
        {"hints", "bogus", "PAUSED", "creator_unlocked", "LEVEL", "MODE", "TARGET", "PLAY", "BUY",
         "COST", "POINTS"},
        nullptr);
    EXPECT_EQ(Doors_LevelSelect.contentUnlocked, 1);
    // Asserted, not expected, because the loop below reads this many values.
    ASSERT_EQ(Doors_LevelSelect.contentCount, kContentUnlockedIds);
    const int32_t expected[kContentUnlockedIds] = {196, 205, 255, 233, 234, 235, 237, 239};
    for (int32_t i = 0; i < kContentUnlockedIds; ++i)
        EXPECT_EQ(Doors_LevelSelect.contentValues[i], expected[i]) << i;
}

}  // namespace
