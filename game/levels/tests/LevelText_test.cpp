#include "game/levels/LevelText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

using Lines = std::vector<std::string>;

// Every line of a reader as its words joined by '|'; the reader is closed.
Lines ReadAll(QoFPar* r) {
    Lines out;
    while (r && QoFParGetLine(r)) {
        std::string line;
        while (QoFParGetWord(r))
            line += (line.empty() ? "" : "|") + std::string(r->word);
        out.push_back(line);
    }
    QoFParClose(r);
    return out;
}

// The characters of a list ended by -1, as "index:mode:bits".
std::vector<std::string> Entries(const void* list) {
    std::vector<std::string> out;
    for (auto* e = static_cast<const CharLoadEntry*>(list); e && e->character != -1; ++e)
        out.push_back(std::to_string(e->character) + ":" + std::to_string(e->loadMode) + ":" +
                      std::to_string(e->kindBits));
    return out;
}
using E = std::vector<std::string>;

}  // namespace

// ---- Sections and keyed words ---------------------------------------------------

TEST(LevelTextSectionTest, SectionsAreFoundByTheirMarkers) {
    const std::string text =
        "character Ava player\n"
        "<socks>\n"
        " sock one 1\n"
        " sock two 2 ; a comment\n"
        "</socks>\n"
        "  <SOCKS2> extra words\n"
        "sock three\n"
        "  </socks2>\n"
        "<open>\n"
        "last line\n";
    struct Case {
        const char* section;
        int32_t length;
        bool found;
        Lines lines;
    };
    const Case cases[] = {
        {"socks", int32_t(text.size()), true, {"sock|one|1", "sock|two|2"}},
        {"Socks2", int32_t(text.size()), true, {"sock|three"}},  // names fold case
        {"open", int32_t(text.size()), true, {"last|line"}},     // never closed: to the end
        {"sock", int32_t(text.size()), false, {}},               // a prefix is another name
        {"socks2", 60, false, {}},  // the length ends the text before it
        {"", int32_t(text.size()), false, {}},
    };
    for (const Case& c : cases) {
        QoFPar* r = LevelText_OpenSection(c.section, text.c_str(), c.length);
        EXPECT_EQ(r != nullptr, c.found) << c.section;
        if (r) {
            EXPECT_EQ(ReadAll(r), c.lines) << c.section;
        }
    }
    EXPECT_EQ(LevelText_OpenSection("socks", nullptr, 100), nullptr);
    EXPECT_EQ(LevelText_OpenSection(nullptr, text.c_str(), 100), nullptr);
    // The level buffer's length: the text's zero byte ends it.
    EXPECT_EQ(ReadAll(LevelText_OpenSection("socks", text.c_str(), kLevelTextSectionLength)),
              (Lines{"sock|one|1", "sock|two|2"}));
    QoFParResetForTests();
}

TEST(LevelTextSectionTest, KeyedWordsGiveTheirValueOnlyAfterTheirKey) {
    struct Case {
        const char* word;
        const char* key;
        int32_t size;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"name=Fetch", "name", 16, true, "Fetch"},
        {"NAME:Up", "name", 16, true, "Up"},
        {"priority=12", "priority", 16, true, "12"},
        {"rename=Fetch", "name", 16, false, ""},  // contains the key but does not start with it
        {"nickname", "name", 16, false, ""},
        {"name", "name", 16, false, ""},  // shorter than the key and its separator
        {"name=", "name", 16, false, ""},
        {"nam", "name", 16, false, ""},
        {"icon=ABCDEFGHIJKLMNOPQRSTUVWXYZ", "icon", 16, true, "ABCDEFGHIJKLMNO"},  // cut to 15
    };
    for (const Case& c : cases) {
        char out[32] = "junk";
        EXPECT_EQ(LevelText_KeyedValue(c.word, c.key, out, c.size), c.found) << c.word;
        EXPECT_STREQ(out, c.value) << c.word;
    }
}

// ---- The load-list adder and sort ---------------------------------------------------

TEST(CharLoadListTest, AdderKeepsTheMaximumAndMergesWithAMasterList) {
    CharLoadEntry entries[4] = {};
    CharLoadList list{entries, 0};
    const ExtraModelRow master[] = {{nullptr, -1, nullptr}};
    EXPECT_TRUE(CharLoadList_Add(&list, 3, 5, kCharLoadCutscene, nullptr, 0));
    EXPECT_TRUE(CharLoadList_Add(&list, 3, 5, kCharLoadFull, nullptr, 4));  // no master: twice
    EXPECT_FALSE(CharLoadList_Add(&list, 3, -1, kCharLoadFull, nullptr, 0));
    EXPECT_TRUE(CharLoadList_Add(&list, 3, 7, kCharLoadCutsceneAnims, master, 1));
    EXPECT_FALSE(CharLoadList_Add(&list, 3, 8, kCharLoadFull, nullptr, 0));  // full
    // With a master list a listed character is merged, even in a full list:
    // the stronger mode and both kinds' bits.
    EXPECT_TRUE(CharLoadList_Add(&list, 3, 7, kCharLoadCutscene, master, 16));
    EXPECT_EQ(entries[2].loadMode, kCharLoadCutsceneAnims);
    EXPECT_TRUE(CharLoadList_Add(&list, 3, 7, kCharLoadFull, master, 0));
    EXPECT_EQ(entries[2].loadMode, kCharLoadFull);
    EXPECT_EQ(entries[2].kindBits, 17);
    EXPECT_EQ(list.count, 3);

    CharLoadEntry sortMe[] = {{9, 0, 1}, {3, 0, 0}, {9, 0, 2}, {1, 0, 0}, {3, 0, 5}};
    CharLoadList_Sort(sortMe, 5);
    const int16_t chars[] = {1, 3, 3, 9, 9};
    const uint8_t bits[] = {0, 0, 5, 1, 2};  // equal characters keep their order
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sortMe[i].character, chars[i]) << i;
        EXPECT_EQ(sortMe[i].kindBits, bits[i]) << i;
    }
}

// ---- Reading the texts ----------------------------------------------------------

namespace {

const char* const kCharNames[] = {"Ava", "Bo", "Cid", "Dee", "Eli", "Fay", "Gus", "Hal"};
constexpr int32_t kChars = 8;

struct LevelTextTest : FileLayerTest {
    CharTypeInfo types[kChars] = {};
    LevelData levels[6] = {};
    AreaData areas[2] = {};
    std::vector<unsigned char> region = std::vector<unsigned char>(16384);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    std::vector<std::string> warnings;
    static LevelTextTest* current;

    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        QoReportResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        LevelTextResetForTests();
        GameMathsResetForTests();
        ProgressSeamsResetForTests();
        GizmoFlowSeamsResetForTests();
        current = this;
        QoSetWarningHook([](const char* line) { current->warnings.push_back(line); });
        for (int32_t i = 0; i < kChars; ++i) {
            types[i].typeId = int16_t(i);
            types[i].fileName = kCharNames[i];
        }
        CharList_Set(types, kChars);
        const char* names[6] = {"Hub", "Fort", "Moor", "Lake", "Cave", "Elsewhere"};
        for (int32_t i = 0; i < 6; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].dir, "lv");
            std::strcpy(levels[i].file, names[i]);
        }
        Levels_List = levels;
        Levels_Count = 6;
        // Area 0 "Vale" lists Hub, Fort, Moor, Lake (Lake a guest); area 1 is
        // an ending area.
        for (AreaData& a : areas) {
            a = {};
            std::strcpy(a.dir, "ar");
        }
        std::strcpy(areas[0].file, "Vale");
        for (int16_t i = 0; i < 4; ++i)
            areas[0].levels[i] = i;
        areas[0].levelCount = 4;
        areas[0].levelGuest[3] = 1;
        std::strcpy(areas[1].file, "Finale");
        areas[1].flags = kAreaFlagEnding;
        Areas_List = areas;
        Areas_Count = 2;
        mk("levels");
        mk("levels/lv");
        mk("levels/ar");
        cursor = reinterpret_cast<uintptr_t>(region.data()) + 1;
        end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    }
    void TearDown() override {
        QoReportResetForTests();
        QoFParResetForTests();
        CharListsResetForTests();
        LevelSeamsResetForTests();
        LevelListResetForTests();
        LevelTextResetForTests();
        ProgressSeamsResetForTests();
        GizmoFlowSeamsResetForTests();
        FileLayerTest::TearDown();
    }

    // Reads the lists of text into four null destinations.
    int32_t ReadLists(const std::string& text, CharLoadEntry* (&lists)[4]) {
        for (auto*& l : lists)
            l = nullptr;
        return LevelText_ReadCharacterLists("t.txt", text.data(), int32_t(text.size()), &cursor,
                                            &end, &lists[0], &lists[1], &lists[2], &lists[3]);
    }
    // Enters area 0 with the text (or level when area is -1).
    void Enter(const std::string& text, int32_t area = 0, int32_t level = 0,
               std::vector<int16_t> party = {6, 7}) {
        if (area >= 0)
            put("levels/ar/Vale.txt", text);
        else
            put("levels/lv/" + std::string(levels[level].file) + ".txt", text);
        LevelText_ReadTopLevel(area, level, &kNoRows, party.data(), int32_t(party.size()), &cursor,
                               end);
    }
    static constexpr ExtraModelRow kNoRows = {nullptr, -1, nullptr};
};
LevelTextTest* LevelTextTest::current = nullptr;

}  // namespace

TEST_F(LevelTextTest, CharacterListsOfAText) {
    CharLoadEntry* lists[4];
    const int32_t placed = ReadLists(
        "character Cid resident boss\n"
        "character Ava player\n"
        "character Nobody player\n"  // not in the character list: the line ends
        "character bo resident expendable boss\n"
        "character Dee villain\n"                       // another kind: ignored
        "<camera>\n character Eli player\n</camera>\n"  // section bodies are passed over
        "cutscene_character Fay\n"
        "replay_character Gus cutscene\n"
        "replay_character Gus player\n"  // listed once
        "replay_character Ava resident\n"
        "replay_character Hal\n",  // no kind
        lists);
    EXPECT_EQ(placed, 4);
    EXPECT_EQ(Entries(lists[0]), (E{"0:1:4"}));
    EXPECT_EQ(Entries(lists[1]), (E{"1:1:17", "2:1:16"}));  // sorted by character
    EXPECT_EQ(Entries(lists[2]), (E{"5:0:0"}));
    EXPECT_EQ(Entries(lists[3]), (E{"6:0:64", "0:1:0"}));
    for (auto* l : lists)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(l) % 4, 0u);

    // Lists already set are kept; empty lists stay null.
    CharLoadEntry keep[1] = {{-1, 0, 0}};
    CharLoadEntry* players = keep;
    CharLoadEntry* residents = nullptr;
    CharLoadEntry* cutscenes = nullptr;
    const std::string text = "character Ava player\n";
    EXPECT_EQ(LevelText_ReadCharacterLists("t", text.data(), int32_t(text.size()), &cursor, &end,
                                           &players, &residents, &cutscenes, nullptr),
              0);
    EXPECT_EQ(players, keep);
    EXPECT_EQ(residents, nullptr);
}

TEST_F(LevelTextTest, FullListsAndAFullBufferNeverOverflow) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "character Ava resident\nreplay_character " + std::string(kCharNames[i % kChars]) +
                " player\n";
    CharLoadEntry* lists[4];
    ReadLists(text, lists);
    EXPECT_EQ(Entries(lists[1]).size(), 80u);
    EXPECT_EQ(Entries(lists[3]).size(), size_t(kChars));

    // A buffer too small for a list: nothing placed, the cursor kept.
    end = cursor + 8;
    const uintptr_t before = cursor;
    EXPECT_EQ(ReadLists(text, lists), 0);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(lists[1], nullptr);
    EXPECT_FALSE(warnings.empty());
}

TEST_F(LevelTextTest, PlayersAndResidentsOfEveryLevelAndAreaFromDisk) {
    put("levels/lv/Fort.txt", "character Bo player\ncharacter Cid resident\n");
    put("levels/lv/Moor.txt", "cutscene_character Dee\nreplay_character Eli player\n");
    put("levels/ar/Vale.txt", "character Ava player\n");
    put("levels/ar/Finale.txt", "character Ava player\n");
    areas[1].playerList = &areas[1];  // an ending area is left alone
    const uintptr_t endBefore = end;
    Levels_ConfigurePlayersAndResidents(&cursor, &end, nullptr, 0);
    Areas_ConfigurePlayersAndResidents(&cursor, &end, nullptr, 0);
    EXPECT_EQ(end, endBefore);                 // the temporary space is given back
    EXPECT_EQ(levels[0].playerList, nullptr);  // no text
    EXPECT_EQ(Entries(levels[1].playerList), (E{"1:1:4"}));
    EXPECT_EQ(Entries(levels[1].residentList), (E{"2:1:0"}));
    EXPECT_EQ(Entries(levels[2].cutsceneList), (E{"3:0:0"}));
    EXPECT_EQ(Entries(levels[2].replayList), (E{"4:1:4"}));
    EXPECT_EQ(Entries(areas[0].playerList), (E{"0:1:4"}));
    EXPECT_EQ(areas[1].playerList, &areas[1]);
    // The lists lie below the end, clear of where the texts were read.
    EXPECT_LT(reinterpret_cast<uintptr_t>(areas[0].playerList), cursor);
    EXPECT_LE(cursor, end);
}

namespace {

// A loaded pak image: header, entries, names, data.
std::vector<unsigned char> PakImage(
    const std::vector<std::pair<std::string, std::string>>& members) {
    std::vector<unsigned char> out(12 + 28 * members.size());
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    std::vector<size_t> nameAt;
    for (const auto& m : members) {
        nameAt.push_back(out.size());
        out.insert(out.end(), m.first.begin(), m.first.end());
        out.push_back(0);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        const size_t dataAt = out.size();
        out.insert(out.end(), members[i].second.begin(), members[i].second.end());
        const size_t e = 12 + 28 * i;
        put32(e, uint32_t(nameAt[i]));
        put32(e + 4, uint32_t(dataAt));
        put32(e + 8, uint32_t(members[i].second.size()));
    }
    put32(0, 0x12345678u);
    put32(4, uint32_t(members.size()));
    put32(8, uint32_t(out.size()));
    return out;
}

}  // namespace

TEST_F(LevelTextTest, PlayersAndResidentsFromTheArchive) {
    // The archive's member path has no "levels\"; a disk file is not read then.
    put("levels/lv/Fort.txt", "character Dee player\n");
    const auto pak = PakImage(
        {{"lv\\Fort.txt", "character Bo player\n"}, {"AR/vale.TXT", "character Cid resident\n"}});
    Levels_ConfigurePlayersAndResidents(&cursor, &end, pak.data(), int64_t(pak.size()));
    Areas_ConfigurePlayersAndResidents(&cursor, &end, pak.data(), int64_t(pak.size()));
    EXPECT_EQ(Entries(levels[1].playerList), (E{"1:1:4"}));
    EXPECT_EQ(Entries(areas[0].residentList), (E{"2:1:0"}));
    EXPECT_EQ(levels[2].playerList, nullptr);

    // A damaged archive (its size word past the bytes given) is not used: the
    // texts come from disk.
    auto damaged = pak;
    damaged[8] = 0xFF;
    damaged[9] = 0xFF;
    Levels_ConfigurePlayersAndResidents(&cursor, &end, damaged.data(), int64_t(damaged.size()));
    EXPECT_EQ(Entries(levels[1].playerList), (E{"3:1:4"}));
    EXPECT_FALSE(warnings.empty());
}

// ---- The top level ---------------------------------------------------------------

TEST_F(LevelTextTest, PlayersResidentsCutscenesAndTheFallBacks) {
    struct Case {
        const char* text;
        E players, characters, residents, mission;
    };
    const Case cases[] = {
        // A player, then a resident: one player fills both slots, the second full.
        {"character Bo player\ncharacter Cid resident boss expendable\n",
         {"1:1:0", "1:1:0"},
         {"1:1:0", "2:1:17"},
         {"2:1:17"},
         {"2:1:17"}},
        // A resident before any player: no player is listed; the first
        // character load entry fills both slots.
        {"character Cid resident\ncharacter Bo player\n",
         {"2:0:0", "2:0:0"},
         {"1:1:0", "2:1:0"},
         {"2:1:0"},
         {"2:1:0"}},
        // Cut-scene characters, with animations anyway.
        {"character Ava player\ncharacter Dee cutscene load_anims_anyway\ncharacter Eli cutscene\n",
         {"0:1:0", "0:1:0"},
         {"0:1:0", "3:2:0", "4:0:0"},
         {},
         {}},
        // Nothing at all: the party's first character, twice.
        {"; only a comment\n", {"6:0:0", "6:0:0"}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Enter(c.text);
        const LevelLoadLists& l = LevelText_Loads;
        EXPECT_EQ(Entries(l.players), c.players) << c.text;
        EXPECT_EQ(Entries(l.characters), c.characters) << c.text;
        EXPECT_EQ(Entries(l.residents), c.residents) << c.text;
        EXPECT_EQ(Entries(l.mission), c.mission) << c.text;
        for (int32_t i = 0; i <= l.playerCount; ++i)
            EXPECT_EQ(l.playerCharacters[i], l.players[i].character) << c.text;
    }
}

TEST_F(LevelTextTest, AMissingTextGivesThePartysFirstTwo) {
    LevelText_ReadTopLevel(-1, 4, nullptr, std::vector<int16_t>{5, 3, 1}.data(), 3, &cursor, end);
    EXPECT_EQ(Entries(LevelText_Loads.players), (E{"5:1:0", "3:1:0"}));
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"3:1:0", "5:1:0"}));
    EXPECT_EQ(LevelText_Loads.playerCharacters[2], -1);
}

TEST_F(LevelTextTest, MissionCharactersAreShuffledOnTheGameRandom) {
    const int16_t chars[] = {0, 1, 2, 3};
    Mission_Global.active = 1;
    Mission_Global.characters = chars;
    Mission_Global.characterCount = 4;
    Mission_Global.mainCharacter = 7;
    // A player line is not listed while the mission list has entries.
    Enter("character Eli player\n");
    // 12 swaps from the game random's start value.
    EXPECT_EQ(Entries(LevelText_Loads.players), (E{"3:1:0", "1:1:0", "0:1:0", "2:1:0"}));
    EXPECT_EQ(Entries(LevelText_Loads.mission),
              (E{"0:1:0", "1:1:0", "2:1:0", "3:1:0", "7:1:0"}));  // sorted
    EXPECT_EQ(LevelText_Loads.missionOverflow, 0);
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"4:1:0"}));

    // Two characters are not shuffled.
    std::vector<int16_t> many(kMissionLoadMax);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int16_t(i);
    const int32_t before = Rand16Peek();
    Mission_Global.characters = many.data();
    Mission_Global.characterCount = 2;
    Enter("");
    EXPECT_EQ(Rand16Peek(), before);
    EXPECT_EQ(Entries(LevelText_Loads.players), (E{"0:1:0", "1:1:0"}));
    EXPECT_EQ(LevelText_Loads.missionOverflow, 0);
    // A full mission list has no room for the main character: the flag.
    Mission_Global.characterCount = kMissionLoadMax;
    Mission_Global.mainCharacter = 100;
    Enter("");
    EXPECT_EQ(LevelText_Loads.missionCount, kMissionLoadMax);
    EXPECT_EQ(LevelText_Loads.playerCount, kPlayerLoadMax);
    EXPECT_EQ(LevelText_Loads.missionOverflow, 1);
    // A mission without a main character (-1) lists only its characters: the
    // -1 would end the list early.
    Mission_Global.characterCount = 3;
    Mission_Global.mainCharacter = -1;
    Enter("");
    EXPECT_EQ(Entries(LevelText_Loads.mission), (E{"0:1:0", "1:1:0", "2:1:0"}));
    EXPECT_EQ(LevelText_Loads.missionOverflow, 0);
}

TEST_F(LevelTextTest, AlternativesStandInForCutsceneCharacters) {
    Enter(
        "character Ava player\n"
        "character Bo cutscene alternative Ava\n"   // Ava is loaded: Bo is not
        "character Cid cutscene alternative Dee\n"  // Dee is not: Cid is
        "character Eli cutscene alternative Nobody\n");
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"0:1:0", "2:0:0", "4:0:0"}));
    ASSERT_EQ(areas[0].alternativeCount, 1);
    EXPECT_EQ(areas[0].alternatives[0].cutscene, 1);
    EXPECT_EQ(areas[0].alternatives[0].replacement, 0);

    LevelText_AlternativesEnabled = 0;
    Enter("character Ava player\ncharacter Bo cutscene alternative Ava\n");
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"0:1:0", "1:0:0"}));
    EXPECT_EQ(areas[0].alternatives, nullptr);
    EXPECT_EQ(areas[0].alternativeCount, 0);
}

TEST_F(LevelTextTest, StreamingLines) {
    struct Case {
        const char* line;
        int32_t count;
        int16_t first, second, third;
        uint8_t mode;
    };
    const Case cases[] = {
        {"streaming Hub Fort Moor", 1, 0, 1, 2, 3},
        {"streaming story_only Fort Moor", 1, 1, 2, 2, 1},  // no third: the second again
        {"streaming freeplay_only Fort Moor Elsewhere", 1, 1, 2, 2, 2},  // a foreign third
        {"streaming Elsewhere Fort", 0, 0, 0, 0, 0},  // a first level of another area
        {"streaming Fort", 0, 0, 0, 0, 0},            // only one level: not counted
        {"streaming Fort Elsewhere", 0, 0, 0, 0, 0},
        {"streaming Fort Nowhere", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Enter(std::string(c.line) + "\n");
        ASSERT_EQ(LevelText_Loads.streamingCount, c.count) << c.line;
        if (c.count) {
            const StreamingEntry& e = LevelText_Loads.streaming[0];
            EXPECT_EQ(e.levels[0], c.first) << c.line;
            EXPECT_EQ(e.levels[1], c.second) << c.line;
            EXPECT_EQ(e.levels[2], c.third) << c.line;
            EXPECT_EQ(e.mode, c.mode) << c.line;
        }
    }
    // One entry per first level and mode.
    Enter("streaming Fort Moor\nstreaming Fort Lake\nstreaming story_only Fort Lake\n");
    EXPECT_EQ(LevelText_Loads.streamingCount, 2);
    EXPECT_EQ(LevelText_Loads.streaming[0].levels[1], 2);
    std::string many;
    for (int i = 0; i < 50; ++i)
        many += std::string("streaming ") + (i % 2 ? "story_only " : "freeplay_only ") +
                levels[i % 4].file + " Fort\n";
    Enter(many);
    EXPECT_EQ(LevelText_Loads.streamingCount, 4);
    // A level's own text has no area: nothing belongs to it.
    Enter("streaming Hub Fort\n", -1, 1);
    EXPECT_EQ(LevelText_Loads.streamingCount, 0);
}

TEST_F(LevelTextTest, TasksGuidesAndAreaFigures) {
    std::string text =
        "Task name=Fetch icon=Key priority=3 rename=Wrong\n"
        "Task icon=ABCDEFGHIJKLMNOPQRST nickname=x\n"
        "Guide task=Fetch \"door=Gate,Keep\" Character=Ava Script=Walk\n"
        "Guide door=Only Locators=L0123456789012345678 Script=S012345678901234567\n"
        "Guide Script=S012345678901234567890 notask=x\n"
        "story_coins 1200\nfreeplay_coins 2400\ntimetrial_time 90\nmass 2.5\nicon_scale 0.5\n";
    for (int i = 0; i < 12; ++i)
        text += "Task name=T" + std::to_string(i) + "\nGuide task=G" + std::to_string(i) + "\n";
    Enter(text);
    const AreaData& a = areas[0];
    ASSERT_EQ(a.taskCount, kAreaTasks);
    EXPECT_STREQ(a.tasks[0].name, "Fetch");
    EXPECT_STREQ(a.tasks[0].icon, "Key");
    EXPECT_EQ(a.tasks[0].priority, 3);
    EXPECT_STREQ(a.tasks[1].name, "");
    EXPECT_STREQ(a.tasks[1].icon, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(a.tasks[8].name, "T6");
    ASSERT_EQ(a.guideCount, kAreaGuides);
    const char* const first[6] = {"Fetch", "Gate", "Keep", "Ava", "Walk", "guide"};
    // 19 characters kept, 20 cut to 19, 21 ignored.
    const char* const second[6] = {
        "", "Only", "", "", "S012345678901234567", "L012345678901234567"};
    const char* const third[6] = {"", "", "", "", "guide", "guide"};
    for (int f = 0; f < 6; ++f) {
        EXPECT_STREQ(a.guides[0].fields[f], first[f]) << f;
        EXPECT_STREQ(a.guides[1].fields[f], second[f]) << f;
        EXPECT_STREQ(a.guides[2].fields[f], third[f]) << f;
    }
    EXPECT_STREQ(a.guides[9].fields[0], "G6");
    EXPECT_EQ(a.storyCoins, 1200);
    EXPECT_EQ(a.freeplayCoins, 2400);
    EXPECT_EQ(a.timeTrialTime, 90);
    EXPECT_FLOAT_EQ(a.mass, 2.5f);
    EXPECT_FLOAT_EQ(a.iconScale, 0.5f);

    // Entering the area again reads its tasks and guides afresh.
    Enter("Task name=Again\nGuide task=Again\n");
    EXPECT_EQ(a.taskCount, 1);
    EXPECT_EQ(a.guideCount, 1);
    EXPECT_STREQ(a.tasks[0].name, "Again");
}

TEST_F(LevelTextTest, AreaLevelsListsMusicMessagesAndSuperCounters) {
    MessageBoardScope board;
    const CharLoadEntry fortPlayers[] = {{1, 1, 4}, {-1, 0, 0}};
    const CharLoadEntry fortResidents[] = {{3, 1, 0}, {0, 1, 0}, {-1, 0, 0}};
    levels[1].playerList = const_cast<CharLoadEntry*>(fortPlayers);
    levels[1].residentList = const_cast<CharLoadEntry*>(fortResidents);
    // Music goes to levels with bit 1, without bits 5 to 7, not guests.
    for (LevelData* l : {&levels[0], &levels[1], &levels[2], &levels[3]})
        LevelData_SetFlag(l, 1, true);
    LevelData_SetFlag(&levels[2], 6, true);
    for (LevelData& l : levels)
        for (auto& kind : l.musicIds)
            kind[0] = kind[1] = 55;
    Enter(
        "character Ava player\n"
        "music Theme\n"
        "AIMessage open_gate 1\n"
        "supercounter_start\n"
        " character Hal player\n"  // inside the block: the counter's line
        " supercounter_end\n"
        "Message second\n");
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"0:1:0", "1:1:32", "3:1:32"}));
    EXPECT_EQ(levels[0].musicIds[0][0], -1);  // no configured track of that name
    EXPECT_EQ(levels[0].musicIds[2][1], -1);
    EXPECT_EQ(levels[1].musicIds[1][0], -1);
    EXPECT_EQ(levels[2].musicIds[0][0], 55);  // a cut-scene level
    EXPECT_EQ(levels[3].musicIds[0][0], 55);  // a guest
    // Both message lines make shared messages (an area text has no world).
    EXPECT_EQ(Game_MessageSys->messages.count, 2);
    const ZUBOMessage* gate = ZUBOMessageSys::Find(Game_MessageSys, "open_gate", 0);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->outputCount, 1);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "second", 0), nullptr);
    // The counter's block ended at its end line, whatever became of it.
    EXPECT_LE(areas[0].superCounterCount, 1);
}

TEST_F(LevelTextTest, CustomiserLevelsTakeTheSlotsAndTheAvailableCharacters) {
    LevelData_SetFlag(&levels[5], kLevelBitCustomiser, true);
    Customiser_ChosenSlot = 2;
    Customiser_SlotCharacters[2] = 4;
    Customiser_SlotCharacters[3] = -1;  // an empty slot adds nothing
    Collection_AvailableHook = [](int32_t c) { return c % 2 == 1; };
    Enter("character Bo resident\n", -1, 5);
    EXPECT_EQ(Entries(LevelText_Loads.players), (E{"4:1:0", "4:1:0"}));
    EXPECT_EQ(Entries(LevelText_Loads.characters), (E{"1:1:0", "3:0:0", "5:0:0", "7:0:0"}));
    EXPECT_EQ(Customiser_ChosenSlot, -1);
}

TEST_F(LevelTextTest, AreaDataThatDoesNotFitIsDropped) {
    end = cursor + 2;
    Enter("character Ava player\ncharacter Bo cutscene alternative Ava\n");
    EXPECT_EQ(areas[0].alternatives, nullptr);
    EXPECT_EQ(areas[0].alternativeCount, 0);
    EXPECT_FALSE(warnings.empty());
}

// The game's own level and area texts, read as they ship.
TEST_F(LevelTextTest, TheShippedTextsAreRead) {
    std::string root = qo_test::SourceRoot();
    if (!root.empty() && root.back() != '/')
        root += '/';
    root += "data/";
    ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
    std::strcpy(g_qoHostDevice.root, root.c_str());
    const char* const names[] = {"Tavi",         "Bram",        "Warden_Osk", "Reedling",
                                 "Sluicekeeper", "Lamplighter", "Heron"};
    CharTypeInfo shipped[7] = {};
    for (int32_t i = 0; i < 7; ++i)
        shipped[i].fileName = names[i];
    CharList_Set(shipped, 7);
    std::vector<unsigned char> perm(512 * 1024);
    uintptr_t c = reinterpret_cast<uintptr_t>(perm.data());
    uintptr_t permEnd = c + perm.size();
    int32_t levelCount = 0;
    Levels_List =
        Levels_ConfigureList("levels\\levels.txt", &c, permEnd, kLevelsMax, &levelCount, nullptr);
    ASSERT_NE(Levels_List, nullptr);
    Levels_Count = levelCount;
    Areas_List = Areas_ConfigureList("levels\\areas.txt", &c, permEnd, kAreasMax, &Areas_Count);
    ASSERT_NE(Areas_List, nullptr);
    Areas_LinkLevels(nullptr);
    Levels_ConfigurePlayersAndResidents(&c, &permEnd, nullptr, 0);
    Areas_ConfigurePlayersAndResidents(&c, &permEnd, nullptr, 0);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Every level and area has players or cut-scene characters. The texts of
    // the yard, the workshop, the shed, the stage, the arena, the ant pit and the titles are
    // written by the content tool into the build tree's data folder (the end-to-end test plays the
    // yard), so they are not among the texts here.
    for (int32_t i = 0; i < Levels_Count; ++i) {
        if (std::strcmp(Levels_List[i].file, "Yard") == 0 ||
            std::strcmp(Levels_List[i].file, "Titles") == 0 ||
            std::strcmp(Levels_List[i].file, "Workshop") == 0 ||
            std::strcmp(Levels_List[i].file, "Shed") == 0 ||
            std::strcmp(Levels_List[i].file, "Stage") == 0 ||
            std::strcmp(Levels_List[i].file, "Arena") == 0 ||
            std::strcmp(Levels_List[i].file, "AntPit") == 0)
            continue;
        EXPECT_TRUE(Levels_List[i].playerList || Levels_List[i].cutsceneList)
            << Levels_List[i].file;
    }
    for (int32_t i = 0; i < Areas_Count; ++i)
        EXPECT_NE(Areas_List[i].playerList, nullptr) << Areas_List[i].file;
    int32_t marsh = -1;
    ASSERT_NE(Levels_FindByName("Reedmarsh", &marsh), nullptr);
    EXPECT_EQ(Entries(Levels_List[marsh].residentList), (E{"3:1:1", "4:1:16"}));

    // Entering the hub area: its streaming pairs, tasks and guides, and the
    // residents of its levels; the section at its end is passed over.
    int32_t hubArea = -1;
    ASSERT_NE(Areas_FindByName("Crossroads", &hubArea), nullptr);
    uintptr_t areaCursor = c;
    LevelText_ReadTopLevel(hubArea, Areas_List[hubArea].levels[0], nullptr, nullptr, 0, &areaCursor,
                           permEnd);
    const AreaData& hub = Areas_List[hubArea];
    EXPECT_EQ(LevelText_Loads.streamingCount, 3);
    EXPECT_EQ(hub.taskCount, 2);
    EXPECT_EQ(hub.guideCount, 2);
    EXPECT_STREQ(hub.guides[0].fields[2], "Sluice");
    EXPECT_EQ(hub.storyCoins, 2000);
    // Its super counter: four pickups over the marsh's levels and the hub.
    ASSERT_EQ(hub.superCounterCount, 1);
    const SuperCounterSet& tokens = hub.superCounters[0];
    ASSERT_EQ(tokens.entryCount, 4);
    EXPECT_EQ(tokens.id, 0);
    EXPECT_EQ(tokens.colour[0], 120);
    EXPECT_EQ(tokens.entries[1].level, marsh);
    EXPECT_STREQ(tokens.entries[1].drawAtName, "Token_Post");
    EXPECT_EQ(tokens.entries[1].drawAtKind, 0);
    EXPECT_STREQ(tokens.entries[2].drawAtName, "Sluice_Gate");
    EXPECT_EQ(tokens.entries[3].level, Areas_List[hubArea].levels[0]);
    EXPECT_EQ(tokens.entries[3].character, CharList_FindByName("Heron"));
    EXPECT_GE(tokens.entries[3].character, 0);
    EXPECT_EQ(Entries(LevelText_Loads.players), (E{"0:1:0", "1:1:0"}));
    EXPECT_GE(CharLoadList_Find(LevelText_Loads.characters, LevelText_Loads.characterCount, 4), 0);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Damaged and hostile texts read safely everywhere.
TEST_F(LevelTextTest, HostileTextsReadSafely) {
    const std::string longWord(5000, 'x');
    const std::string texts[] = {
        "<>\n</>\n<\n>\n< >\ncharacter Ava player\n",
        "<" + longWord + ">\ncharacter Ava player\n",
        "character \"Ava player\ncharacter Bo resident\n",  // an open quote
        "Task name=" + longWord + " icon=" + longWord + " priority=" + longWord + "\n",
        "Guide \"door=" + longWord + "," + longWord + "\" task=" + longWord + "\n",
        "Guide \"door=,\" \"door=A,\" \"door=,B\"\n",
        "streaming\nstreaming story_only\ncharacter\ncharacter Ava\nreplay_character Bo\n",
        std::string("character Ava\0player\n", 21) + "\xff\xfe\x01\x02\n",
        "supercounter_start\n",  // a counter never closed
    };
    for (const std::string& text : texts) {
        CharLoadEntry* lists[4];
        ReadLists(text, lists);
        QoFParClose(LevelText_OpenSection("a", text.data(), int32_t(text.size())));
        Enter(text);
        EXPECT_LE(LevelText_Loads.playerCount, kPlayerLoadMax);
        EXPECT_LE(areas[0].taskCount, kAreaTasks);
        for (const AreaTask& t : areas[0].tasks)
            EXPECT_LT(std::strlen(t.name), sizeof t.name);
        for (const AreaGuide& g : areas[0].guides)
            for (const char* f : g.fields)
                EXPECT_LT(std::strlen(f), 20u);
    }
    // The door with only a comma: an empty door and an empty target.
    EXPECT_STREQ(areas[0].guides[0].fields[1], "");
    EXPECT_LE(cursor, end);
}
