#include "game/levels/SuperCounter.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Serialise/tests/byte_stream_fixture.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/CollectionNoticeSeams.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Area 2 ("Marsh", levels 4 and 5) is the world's area, level 4 its level.
// Hero is character 7; character 9 has a 20-character name.
struct SuperCounterPlayTest : ::testing::Test {
    static constexpr int32_t kArea = 2;
    static constexpr int32_t kLevel = 4;

    AreaData areas[3] = {};
    CharTypeInfo types[10] = {};
    SuperCounterSet sets[2] = {};
    WorldInfo world = {};
    QoCamera camera = {};

    void SetUp() override {
        QoSeamsResetForTests();
        for (int32_t i = 0; i < 3; ++i)
            areas[i].index = i;
        areas[kArea].levels[0] = 4;
        areas[kArea].levels[1] = 5;
        areas[kArea].levelCount = 2;
        areas[kArea].superCounters = sets;
        areas[kArea].superCounterCount = 2;
        Areas_List = areas;
        Areas_Count = 3;
        for (CharTypeInfo& t : types)
            t.fileName = "Other";
        types[7].fileName = "Hero";
        types[9].fileName = "Abcdefghijklmnopqrst";
        CharList_Set(types, 10);
        for (SuperCounterSet& set : sets)
            SuperCounter_Init(&set);
        world.area = &areas[kArea];
        world.areaIndex = kArea;
        world.levelIndex = kLevel;
        camera.mtx.m[3][0] = 100.0f;
        QoCameraCurrent = &camera;
        gizmos.emplace(std::initializer_list<GizTestKind>{{"GizPickup", ""}}, &world);
        board.emplace();
    }
    void TearDown() override {
        board.reset();
        gizmos.reset();
        QoCameraCurrent = &QoCameraMain;
        WorldInfo_Current = nullptr;
        currentAreaIndex = -1;
        CharListsResetForTests();
        LevelSeamsResetForTests();
        GameMessagesResetForTests();
        CollectionNoticeSeamsResetForTests();
        CollectionRecordsResetForTests();
        CharInteractionsResetForTests();
        SuperCounterResetForTests();
        Players_ClearSlots();
        QoSeamsResetForTests();
        // Tests may point the game's sets at the fixture's.
        GameRules.superCounters = nullptr;
        GameRules.superCounterCount = 0;
    }
    // Entry e of set s: a pickup in a level, or an area's entry.
    SuperCounterEntry& Entry(int32_t s, int32_t e, const char* name, int16_t level,
                             uint8_t area = 0xFF, int16_t character = -1) {
        SuperCounterEntry& entry = sets[s].entries[e];
        std::strcpy(entry.name, name);
        entry.level = level;
        entry.area = area;
        entry.character = character;
        entry.drawAtKind = 1;
        if (sets[s].entryCount <= e)
            sets[s].entryCount = uint16_t(e + 1);
        return entry;
    }
    // A gizmo of the level's set, shown and switched on.
    GizmoBase* Gizmo(const char* name, QoVec position) {
        return gizmos->Add(0, name, nullptr, position);
    }

    std::optional<GizTestSet> gizmos;
    std::optional<MessageBoardScope> board;
};

constexpr uint16_t kSuperCounterPlayShownAndOn = kGizmoVisible | kGizmoActive;

TEST_F(SuperCounterPlayTest, ResolveFindsPickupsAndDrawAtGizmos) {
    GizmoBase* gem = Gizmo("Gem_A", {1, 2, 3});
    GizmoBase* post = Gizmo("post_1", {4, 5, 6});
    SuperCounterEntry& a = Entry(0, 0, "gem_a", kLevel);
    std::strcpy(a.drawAtName, "POST_1");
    a.drawAtKind = 0;
    SuperCounterEntry& b = Entry(0, 1, "missing", kLevel);
    std::strcpy(b.drawAtName, "rock");  // a special, but the level has no scene
    b.drawAtGizmo = post;
    b.drawAtSpecial.instance = &b;
    SuperCounters_Resolve(&world);
    EXPECT_EQ(a.pickupGizmo, gem);
    EXPECT_EQ(a.drawAtGizmo, post);
    EXPECT_EQ(b.pickupGizmo, nullptr);
    EXPECT_EQ(b.drawAtGizmo, nullptr);
    EXPECT_FALSE(QoSpecialExists(&b.drawAtSpecial));
    SuperCounters_Resolve(nullptr);  // nothing for no world
}

// Entries of the gizmo: one without a draw-at gizmo wins at once, else the
// nearest draw-at gizmo; other levels and other gizmos do not count.
TEST_F(SuperCounterPlayTest, FindEntryForGizmoTakesTheNearestDrawAtGizmo) {
    GizmoBase* gem = Gizmo("gem", {});
    GizmoBase* other = Gizmo("other", {});
    GizmoBase* west = Gizmo("west", {-10, 0, 0});
    GizmoBase* east = Gizmo("east", {10, 0, 0});
    GizmoBase* far = Gizmo("far", {1.0e5f, 0, 0});
    Entry(0, 0, "gem", kLevel + 1).pickupGizmo = gem;  // another level
    Entry(0, 1, "other", kLevel).pickupGizmo = other;
    SuperCounterEntry& w = Entry(0, 2, "gem", kLevel);
    SuperCounterEntry& e = Entry(1, 0, "gem", kLevel);
    SuperCounterEntry& f = Entry(1, 1, "gem", kLevel);
    for (SuperCounterEntry* entry : {&w, &e, &f})
        entry->pickupGizmo = gem;
    w.drawAtGizmo = west;
    e.drawAtGizmo = east;
    f.drawAtGizmo = far;
    const struct {
        QoVec point;
        SuperCounterEntry* entry;
    } cases[] = {
        {{-8, 0, 0}, &w},
        {{9, 5, 0}, &e},
        {{1.0e5f, 0, 0}, &f},
        {{1.0e6f, 0, 0}, nullptr},  // every draw-at gizmo 1.0e9 or more away
    };
    for (const auto& c : cases) {
        SuperCounterEntry* found = nullptr;
        SuperCounterSet* set = SuperCounters_FindEntryForGizmo(&world, gem, &c.point, &found);
        EXPECT_EQ(found, c.entry) << c.point.x;
        EXPECT_EQ(set, c.entry == &w ? &sets[0] : c.entry ? &sets[1] : nullptr) << c.point.x;
    }
    // An entry without a draw-at gizmo is taken even when one lies nearer.
    SuperCounterEntry& plain = Entry(1, 2, "gem", kLevel);
    plain.pickupGizmo = gem;
    SuperCounterEntry* found = nullptr;
    const QoVec atWest = {-10, 0, 0};
    EXPECT_EQ(SuperCounters_FindEntryForGizmo(&world, gem, &atWest, &found), &sets[1]);
    EXPECT_EQ(found, &plain);
    EXPECT_EQ(SuperCounters_FindEntryForGizmo(&world, nullptr, &atWest, &found), nullptr);
}

// Collecting one pickup of a set of ten with an id: the count, the gizmo
// switches, the message, the progress counter, the HUD notice and the sound.
TEST_F(SuperCounterPlayTest, CollectingAPickupCountsShowsAndSwitchesIt) {
    const struct {
        uint16_t before;
        uint16_t after;
        const char* text;
        int32_t progress;   // added to the area's counter of id 3
        bool switchedBack;  // the pickup is switched on and shown again
    } cases[] = {
        {0, 1, "1/10", 1, false},
        {9, 10, "10/10", 1, true},   // the last missing one
        {10, 10, "10/10", 0, true},  // a full set counts nothing more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CollectionRecordsResetForTests();
        CharInteractionsResetForTests();
        GizmoBase* gem = Gizmo("gem", {1, 2, 3});
        GizmoBase* post = Gizmo("post", {7, 8, 9});
        sets[1] = {};
        SuperCounter_Init(&sets[1]);
        for (int32_t e = 0; e < 10; ++e)
            Entry(1, e, "elsewhere", kLevel + 1);
        SuperCounterEntry& entry = Entry(1, 9, "gem", kLevel);
        entry.pickupGizmo = gem;
        entry.drawAtGizmo = post;
        sets[1].collectedCount = c.before;
        sets[1].id = 3;
        sets[1].colour[1] = 40;
        EXPECT_EQ(SuperCounter_CollectPickup(&world, gem, nullptr), 1);
        EXPECT_EQ(sets[1].collectedCount, c.after);
        EXPECT_EQ(ProgressCounter_Get(kArea * 7 + 3), c.progress);
        // Switched off and hidden; on and shown again once the set is full.
        EXPECT_EQ(gem->flags & kSuperCounterPlayShownAndOn,
                  c.switchedBack ? kSuperCounterPlayShownAndOn : 0);
        const GameMessage& m = GameMessages_Table[GameMessages_Cursor];
        EXPECT_STREQ(m.text, c.text);
        EXPECT_FLOAT_EQ(m.screenClamp, 0.75f);
        EXPECT_EQ(m.red, 255);
        EXPECT_EQ(m.green, 40);
        EXPECT_FLOAT_EQ(m.startPosition.x, 7.0f);  // at the draw-at gizmo
        EXPECT_EQ(CollectionDisplay_NoticeRecord.id, 3);
        EXPECT_EQ(Sfx_PlayRecord.sound, 126);
    }
}

TEST_F(SuperCounterPlayTest, CollectingShowsAtTheGizmoAndNeedsAnEntry) {
    GizmoBase* gem = Gizmo("gem", {1, 2, 3});
    GizmoBase* stray = Gizmo("stray", {});
    Entry(0, 0, "gem", kLevel).pickupGizmo = gem;
    Entry(0, 1, "b", kLevel);
    EXPECT_EQ(SuperCounter_CollectPickup(&world, gem, nullptr), 1);
    EXPECT_STREQ(GameMessages_Table[GameMessages_Cursor].text, "1/2");
    EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startPosition.z, 3.0f);
    EXPECT_EQ(CollectionDisplay_NoticeRecord.calls, 0);  // no id
    EXPECT_EQ(ProgressCounter_Get(kArea * 7 - 1), 0);

    const int32_t messages = GameMessagesActiveForTests();
    EXPECT_EQ(SuperCounter_CollectPickup(&world, stray, nullptr), 0);
    EXPECT_EQ(SuperCounter_CollectPickup(nullptr, gem, nullptr), 0);
    EXPECT_EQ(GameMessagesActiveForTests(), messages);
    EXPECT_EQ(gem->flags & kSuperCounterPlayShownAndOn, 0) << "collected: off and hidden";
    EXPECT_EQ(stray->flags & kSuperCounterPlayShownAndOn, kSuperCounterPlayShownAndOn)
        << "no entry: left alone";
}

// The reference point is the players' centre, else the camera's position: it
// picks between two draw-at gizmos.
TEST_F(SuperCounterPlayTest, CollectingChoosesByThePlayersCentreElseTheCamera) {
    GizmoBase* gem = Gizmo("gem", {});
    GizmoBase* west = Gizmo("west", {-50, 0, 0});
    GizmoBase* east = Gizmo("east", {100, 0, 0});  // at the camera
    SuperCounterEntry& w = Entry(0, 0, "gem", kLevel);
    SuperCounterEntry& e = Entry(1, 0, "gem", kLevel);
    w.pickupGizmo = e.pickupGizmo = gem;
    w.drawAtGizmo = west;
    e.drawAtGizmo = east;
    EXPECT_EQ(SuperCounter_CollectPickup(&world, gem, nullptr), 1);
    EXPECT_EQ(sets[1].collectedCount, 1);

    std::vector<GameObject> players(2);
    players[0].pos = {-60, 0, 0};
    players[1].pos = {-40, 0, 0};
    for (int32_t i = 0; i < 2; ++i) {
        players[i].charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
        PlayerCharacters[i] = &players[i];
    }
    EXPECT_EQ(SuperCounter_CollectPickup(&world, gem, nullptr), 1);
    EXPECT_EQ(sets[0].collectedCount, 1);
}

// A saved state's count: the complete bit gives the entry count; only bits 0
// to 24 count and never more than the entry count.
TEST_F(SuperCounterPlayTest, CountSavedReadsTheMaskSoundly) {
    const struct {
        uint32_t mask;
        uint8_t flags;
        uint16_t entries;
        uint16_t count;
    } cases[] = {
        {0x7, 0, 10, 3},
        {0xFE000001u, 0, 10, 1},  // bits above 24 are not entries
        {0x1FFFFFF, 0, 10, 10},   // held to the entry count
        {0x1, kSuperCounterComplete, 10, 10},
        {0, kSuperCounterComplete, 4, 4},
        {0xFFFFFFFFu, 0, 25, 25},
        {0x3, 0, 300, 2},  // an entry count past 25 counts 25 at most
    };
    for (const auto& c : cases) {
        sets[0].entryCount = c.entries;
        sets[0].collectedCount = 99;
        const SuperCounterSaved saved = {c.mask, c.flags};
        SuperCounters_CountSaved(sets, &saved, 1);
        EXPECT_EQ(sets[0].collectedCount, c.count) << std::hex << c.mask;
    }
}

TEST_F(SuperCounterPlayTest, CollectingAnAreaGivesTwoOneOrZero) {
    Entry(0, 0, "a", -1, 1);
    Entry(0, 1, "b", -1, 0xFF);  // no area
    Entry(1, 0, "c", -1, 0);
    Entry(1, 1, "d", -1, 1);
    SuperCounterSaved saved[2] = {};
    const QoVec at = {5, 6, 7};
    EXPECT_EQ(SuperCounters_CollectArea(&at, 1, sets, saved, 2), 2);
    EXPECT_EQ(saved[0].mask, 0x1u);
    EXPECT_EQ(sets[0].collectedCount, 1);
    EXPECT_STREQ(GameMessages_Table[GameMessages_Cursor].text, "1/2");
    EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startPosition.y, 6.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, 126);
    // The same area again: the second set's entry is the next one counted.
    EXPECT_EQ(SuperCounters_CollectArea(&at, 1, sets, saved, 2), 2);
    EXPECT_EQ(saved[1].mask, 0x2u);
    EXPECT_EQ(SuperCounters_CollectArea(&at, 1, sets, saved, 2), 1);
    EXPECT_EQ(SuperCounters_CollectArea(&at, 2, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_CollectArea(&at, -1, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_CollectArea(&at, 0xFF, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_EntryState(1, &sets[0], saved[0].mask), 3);
    EXPECT_EQ(SuperCounters_EntryState(0, &sets[1], saved[1].mask), 1);
    EXPECT_EQ(SuperCounters_EntryState(0, &sets[0], saved[0].mask), 0);
    EXPECT_EQ(SuperCounters_EntryState(0xFF, &sets[0], saved[0].mask), 0);
    // The last entry completes its set; a full set answers 1.
    EXPECT_EQ(SuperCounters_CollectArea(&at, 0, sets, saved, 2), 2);
    EXPECT_EQ(saved[1].flags, kSuperCounterComplete);
    EXPECT_STREQ(GameMessages_Table[GameMessages_Cursor].text, "2/2");
    EXPECT_EQ(SuperCounters_CollectArea(&at, 0, sets, saved, 2), 1);
}

TEST_F(SuperCounterPlayTest, CollectingACharacterCountsItsFirstUncollectedEntry) {
    Entry(0, 0, "hero_a", kLevel, 0xFF, 7);
    Entry(0, 1, "hero_b", kLevel, 0xFF, 7);
    Entry(0, 2, "guard", kLevel + 1, 0xFF, 7);
    SuperCounterSaved saved[2] = {};
    saved[0].mask = 0x1;  // hero_a already collected
    sets[0].collectedCount = 1;
    EXPECT_EQ(SuperCounters_CollectCharacter(7, nullptr, kLevel, sets, saved, 2), 1);
    EXPECT_EQ(saved[0].mask, 0x3u);
    EXPECT_EQ(SuperCounters_CollectCharacter(7, nullptr, kLevel, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_CollectCharacter(8, nullptr, kLevel + 1, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_CollectCharacter(-1, nullptr, kLevel + 1, sets, saved, 2), 0);
    EXPECT_EQ(SuperCounters_CollectCharacter(7, nullptr, kLevel + 1, sets, saved, 2), 1);
    EXPECT_EQ(saved[0].mask, 0x7u);
    EXPECT_EQ(saved[0].flags, kSuperCounterComplete);
    EXPECT_EQ(sets[0].collectedCount, 3);
}

TEST_F(SuperCounterPlayTest, CompleteAllFillsEverySet) {
    Entry(0, 0, "a", kLevel);
    Entry(1, 3, "b", kLevel);
    SuperCounterSaved saved[2] = {{0x1, 0}, {0, 0}};
    SuperCounters_CompleteAll(saved, sets, 2);
    EXPECT_EQ(sets[0].collectedCount, 1);
    EXPECT_EQ(sets[1].collectedCount, 4);
    for (const SuperCounterSaved& s : saved) {
        EXPECT_EQ(s.mask, 0xFFFFFFFFu);
        EXPECT_EQ(s.flags, kSuperCounterComplete);
    }
}

TEST_F(SuperCounterPlayTest, CollectedCharactersLeaveTheLevel) {
    Entry(0, 0, "hero", kLevel, 0xFF, 7);
    Entry(0, 1, "other", kLevel, 0xFF, 8);
    const SuperCounterSaved saved[2] = {{0x1, 0}, {}};
    std::vector<GameObject> chars(3);
    const int16_t typeOf[3] = {7, 8, 7};
    for (int32_t i = 0; i < 3; ++i) {
        chars[size_t(i)].typeIndex = typeOf[i];
        chars[size_t(i)].charFlags = kCharFlagInUse | kCharFlagActive;
        chars[size_t(i)].active = 1;
    }
    GameObjects = chars.data();
    NumGameObjects = 3;
    SuperCounters_RemoveCollectedCharacters(sets, saved, 2);
    GameObjects = nullptr;
    NumGameObjects = 0;
    for (int32_t i : {0, 2}) {
        EXPECT_EQ(chars[size_t(i)].charFlags & (kCharFlagInUse | kCharFlagActive), 0u);
        EXPECT_EQ(chars[size_t(i)].active, 0);
    }
    EXPECT_EQ(chars[1].charFlags, kCharFlagInUse | kCharFlagActive);
}

// Level messages of character entries in the area's levels or the given
// level; a long name is cut to 26 characters.
TEST_F(SuperCounterPlayTest, UpdateMessagesRaisesTheCharactersMessages) {
    Entry(0, 0, "hero", 5, 0xFF, 7);  // one of the area's levels
    Entry(0, 1, "long", 30, 0xFF, 9);
    Entry(0, 2, "plain", 5);  // no character
    Entry(1, 0, "guard", 31, 0xFF, 8);
    const SuperCounterSaved saved[2] = {{0x2, 0}, {0x1, 0}};
    SuperCounters_UpdateMessages(kArea, 30, sets, saved, 2);
    EXPECT_EQ(Game_MessageSys->messages.count, 2);
    const ZUBOMessage* hero = ZUBOMessageSys::Find(Game_MessageSys, "supercount_Hero", 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->value, 0.0f);
    EXPECT_EQ(hero->set, 1);
    EXPECT_EQ(hero->type, 2);
    EXPECT_EQ(hero->second, 0);
    const ZUBOMessage* cut = ZUBOMessageSys::Find(Game_MessageSys, "supercount_Abcdefghijklmno", 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->name), 26u);
    EXPECT_EQ(cut->value, 1.0f);
    // Another area: only the given level's entries.
    ZUBOMessageSys::DeleteAll(Game_MessageSys);
    SuperCounters_UpdateMessages(0, 31, sets, saved, 2);
    EXPECT_EQ(Game_MessageSys->messages.count, 1);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "supercount_Other", 0), nullptr);
    SuperCounters_UpdateMessages(kArea, 30, nullptr, saved, 2);
}

// The game's steps run the game configuration's sets with the game's saved
// states, never more sets than the table has.
TEST_F(SuperCounterPlayTest, TheRefreshUsesTheGameSets) {
    Entry(1, 0, "hero", kLevel, 0xFF, 7);
    GameRules.superCounters = sets;
    GameRules.superCounterCount = 1;
    SuperCounters_GameSaved[1].mask = 0x1;
    SuperCounter_UpdateFor(kArea, kLevel, 9);
    EXPECT_EQ(Game_MessageSys->messages.count, 0);  // the second set is past the table
    GameRules.superCounterCount = 2;
    SuperCounter_Refresh(&world);
    const ZUBOMessage* hero = ZUBOMessageSys::Find(Game_MessageSys, "supercount_Hero", 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->value, 1.0f);
}

TEST_F(SuperCounterPlayTest, NamesDisplayBitsAndResets) {
    Entry(0, 0, "gem_a", kLevel + 1);
    Entry(1, 0, "Gem_A", kLevel);
    SuperCounterEntry* found = nullptr;
    EXPECT_EQ(SuperCounters_FindByName("GEM_A", &world, &found), &sets[1]);
    EXPECT_EQ(found, &sets[1].entries[0]);
    EXPECT_EQ(SuperCounters_FindByName("gem_b", &world, &found), nullptr);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(SuperCounters_FindByName(nullptr, &world, nullptr), nullptr);

    for (SuperCounterSet& set : sets) {
        set.flags = kSuperCounterDisplay | kSuperCounterNoSave;
        set.collectedCount = 1;
    }
    WorldInfo_Current = &world;
    SuperCounter_ResetByName("gem_a");
    EXPECT_EQ(sets[1].flags, kSuperCounterNoSave);
    EXPECT_EQ(sets[1].collectedCount, 0);
    EXPECT_EQ(sets[0].collectedCount, 1);
    SuperCounters_ClearDisplayBits(&world);
    EXPECT_EQ(sets[0].flags, kSuperCounterNoSave);
    SuperCounters_ResetArea(kArea);
    EXPECT_EQ(sets[0].collectedCount, 0);
    SuperCounters_ResetArea(-1);
    SuperCounters_ResetArea(1);  // an area without sets

    const char* const found4[] = {"x", "GEM_A"};
    LevelPickupList lists[6] = {};
    lists[kLevel] = {found4, 2};
    LevelPickups_Lists = lists;
    LevelPickups_ListCount = 6;
    EXPECT_EQ(SuperCounter_IsListed(&sets[1], &world), 1);
    EXPECT_EQ(SuperCounter_IsListed(&sets[0], &world), 0);  // listed for another level
    EXPECT_EQ(SuperCounter_IsListed(nullptr, &world), 0);
}

// The current area's counts through a stream: a "no_save" set is written as
// 0 and a count read back is held to the entry count.
TEST_F(SuperCounterPlayTest, SerialiseWritesAndReadsTheCurrentAreasCounts) {
    currentAreaIndex = kArea;
    sets[0].entryCount = 5;
    sets[0].collectedCount = 4;
    sets[1].entryCount = 6;
    sets[1].collectedCount = 3;
    sets[1].flags = kSuperCounterNoSave;
    ByteStream out(false);
    SuperCounters_Serialise(&out);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{4, 0, 0, 0}));

    ByteStream in(true);
    in.bytes = out.bytes;
    sets[0].collectedCount = sets[1].collectedCount = 1;
    SuperCounters_Serialise(&in);
    EXPECT_EQ(sets[0].collectedCount, 4);
    EXPECT_EQ(sets[1].collectedCount, 0);

    // A hostile save: counts past the entry count, then a short stream.
    ByteStream hostile(true);
    hostile.bytes = {0x60, 0xEA};
    SuperCounters_Serialise(&hostile);
    EXPECT_EQ(sets[0].collectedCount, 5);
    EXPECT_EQ(sets[1].collectedCount, 0);  // nothing there to read

    currentAreaIndex = -1;
    ByteStream none(false);
    SuperCounters_Serialise(&none);
    SuperCounters_Serialise(nullptr);
    EXPECT_TRUE(none.bytes.empty());
}

}  // namespace
