// The front end's collections file: collections, entries and hub strings as
// read, bounded outside input, the list operations, the lookups across the
// hub collections and the level tests by saved progress.
#include "game/frontend/FELevels.h"
#include "game/frontend/GWizMenu.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/savegamedata.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/LevelProgressRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Feeds small text files and hand-made entries to the front end's collection lists and checks what
// the lists and lookups give back. SetUp makes a fresh temporary folder the root of the host
// device and puts a one-megabyte pool behind g_frameworkPool; Load writes gui/FELevels.txt below
// that folder and runs the loader on it. The collections, the pool pointer, the level list, the
// saved game and the progress records are globals that outlive a test, so TearDown resets them and
// then removes the folder.
class FELevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qo-felevels-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern has to be a writable string and
        // holds the real folder name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The folder has to exist beforehand, because the ofstream in Load creates a file but no
        // folder.
        fs::create_directories(root + "/gui");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        // The block is 16 bytes larger than the region carved from it, so a cursor moved up by as
        // much as 16 bytes still leaves kRegion bytes inside the block.
        region = std::malloc(kRegion + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion));
        pool.Init();
        g_frameworkPool = &pool;
    }
    void TearDown() override {
        // The lists are reset before the pool pointer and its memory go; freeing the region first
        // would leave links to freed entries in the global collections.
        FELevelsResetForTests();
        g_frameworkPool = nullptr;
        std::free(region);
        // The level test points these globals at objects local to its body, which are already gone
        // when TearDown runs.
        Levels_List = nullptr;
        Levels_Count = 0;
        g_saveGameData = nullptr;
        LevelProgress_Records = nullptr;
        LevelProgress_RecordCount = 0;
        QoFileResetForTests();
        QoReportResetForTests();
        // With an error code remove_all reports a failure through it and does not throw, so a
        // failed clean-up cannot end the test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Load(const std::string& text) {
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before the loader opens it.
        std::ofstream(root + "/gui/FELevels.txt") << text;
        FELevels_Load();
    }
    // Turns the n-th link back into the entry that holds it. A position the list does not have
    // gives null, so a check that reads through the result relies on the count being right.
    static const FECollectionEntry* Nth(const CSListHeader<FECollectionEntry>& list, int32_t n) {
        return list.GetNth(n) ? CSListLink<FECollectionEntry>::FromLink(list.GetNth(n)) : nullptr;
    }

    static constexpr uint32_t kRegion = 1 << 20;
    std::string root;
    void* region = nullptr;
    MemoryManager pool;
};

// The text mixes the case of its keywords (hubsearchname, LEVEL_END) and holds a line nobody
// knows, so the checks also show that neither disturbs the reading.
TEST_F(FELevelsTest, CollectionsEntriesAndHubStringsAreRead) {
    Load(
        "; box 1\n"
        "collection_start\n"
        "HubName Yard\n"
        "hubsearchname YardArea\n"
        "HubDisplayName 410\n"
        "HubImage yard_pic\n"
        "SuperKitIcon kit1\n"
        "HubIntro Yard_Intro\n"
        "levels_start\n"
        "Name Yard\n"
        "DisplayName 411\n"
        "AssetName yard_icon\n"
        "TopLeftU 0.25\n"
        "WidthU 0.5\n"
        "TopLeftV 0.5\n"
        "HeightV 0.25\n"
        "level_end\n"
        "AssetName reeds_icon\n"
        "LEVEL_END\n"  // keeps the names, the rectangle back to the whole bitmap
        "Characters_start\n"
        "Name Wren\n"
        "Character_end\n"
        "HubName\n"  // no value: nothing changes
        "mystery words\n"
        "collection_end\n"
        "collection_start\n"
        "Vehicles_start\n"
        "Name Kart\n"
        "Vehicle_end\n"
        "collection_start\n"  // no end before it: the same collection
        "Quest_items_start\n"
        "Name Lantern\n"
        "quest_item_end\n"
        "collection_end\n");
    const FECollection& one = FECollections[0];
    EXPECT_STREQ(one.HubName, "Yard");
    EXPECT_STREQ(one.HubSearchName, "YardArea");
    EXPECT_STREQ(one.HubDisplayName, "410");
    EXPECT_STREQ(one.HubImage, "yard_pic");
    EXPECT_STREQ(one.SuperKitIcon, "kit1");
    EXPECT_STREQ(one.HubIntro, "Yard_Intro");
    ASSERT_EQ(one.Levels.GetCount(), 2);
    const FECollectionEntry* yard = Nth(one.Levels, 0);
    EXPECT_STREQ(yard->Name, "Yard");
    EXPECT_STREQ(yard->DisplayName, "411");
    EXPECT_STREQ(yard->AssetName, "yard_icon");
    EXPECT_FLOAT_EQ(yard->left, 0.25f);
    // The file gives a corner and a size, the entry keeps edges: 0.25 + 0.5 = 0.75 across and 0.5
    // + 0.25 = 0.75 down.
    EXPECT_FLOAT_EQ(yard->right, 0.75f);
    EXPECT_FLOAT_EQ(yard->top, 0.5f);
    EXPECT_FLOAT_EQ(yard->bottom, 0.75f);
    const FECollectionEntry* second = Nth(one.Levels, 1);
    EXPECT_STREQ(second->Name, "Yard");
    EXPECT_STREQ(second->AssetName, "reeds_icon");
    EXPECT_EQ(second->left, 0.0f);
    EXPECT_EQ(second->right, 1.0f);
    EXPECT_EQ(second->bottom, 1.0f);
    ASSERT_EQ(one.Characters.GetCount(), 1);
    EXPECT_STREQ(Nth(one.Characters, 0)->Name, "Wren");
    EXPECT_EQ(one.Vehicles.GetCount() + one.QuestItems.GetCount() + one.Unused.GetCount(), 0);
    // The index moves on at collection_end and not at collection_start, so the vehicle and the
    // quest item land together in the second collection and the third stays empty.
    const FECollection& two = FECollections[1];
    EXPECT_EQ(two.Vehicles.GetCount(), 1);
    EXPECT_EQ(two.QuestItems.GetCount(), 1);
    EXPECT_EQ(FECollections[2].Levels.GetCount() + FECollections[2].QuestItems.GetCount(), 0);
}

// Writes past the 20th collection are ignored, an entry closed before any
// list is dropped, values keep 31 characters; a missing file reads nothing.
TEST_F(FELevelsTest, OutsideInputStaysInBounds) {
    // No file has been written yet at this point, so this is the load of a missing file.
    FELevels_Load();
    for (const FECollection& c : FECollections)
        EXPECT_EQ(c.Levels.GetCount(), 0);
    const std::string longName(40, 'n');
    // If this early entry were kept for the first collection, that collection would count 2 levels
    // below and not 1.
    std::string text = "Name Early\nlevel_end\n";
    for (int32_t i = 0; i < 22; ++i)
        text += "collection_start\nHubName Hub" + std::to_string(i) + "\nlevels_start\nName " +
                longName + "\nlevel_end\ncollection_end\n";
    text += "level_end\n";  // after the 20th no list is open
    Load(text);
    for (int32_t i = 0; i < kFECollections; ++i) {
        EXPECT_EQ(FECollections[i].Levels.GetCount(), 1) << i;
        // Hub20 and Hub21 have no slot; had they wrapped round or overwritten the last one, a name
        // here would not match its index.
        EXPECT_EQ(std::string(FECollections[i].HubName), "Hub" + std::to_string(i));
    }
    EXPECT_EQ(std::strlen(Nth(FECollections[0].Levels, 0)->Name), 31u);
}

TEST_F(FELevelsTest, EntriesAreAddedRemovedAndCleared) {
    CSListHeader<FECollectionEntry>& list = FECollections[3].Characters;
    const std::string longAsset(50, 'a');
    ASSERT_TRUE(FELevels_AddEntry(&list, longAsset.c_str(), 0.5f, 0.25f, 0.25f, 0.5f, "Ann", "1"));
    ASSERT_TRUE(FELevels_AddEntry(&list, "b", 0, 0, 1, 1, "Bob", "2"));
    ASSERT_TRUE(FELevels_AddEntry(&list, "c", 0, 0, 1, 1, "ann", "3"));
    // A null name and a null display name are accepted; the name is kept as an empty string.
    ASSERT_TRUE(FELevels_AddEntry(&list, "d", 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_EQ(std::strlen(Nth(list, 0)->AssetName), 31u);
    // Both far edges are a start plus a size: 0.5 + 0.25 and 0.25 + 0.5 each give 0.75.
    EXPECT_FLOAT_EQ(Nth(list, 0)->right, 0.75f);
    EXPECT_FLOAT_EQ(Nth(list, 0)->bottom, 0.75f);
    EXPECT_STREQ(Nth(list, 3)->Name, "");
    EXPECT_FALSE(FELevels_AddEntry(nullptr, "x", 0, 0, 1, 1, "x", "x"));

    EXPECT_TRUE(FELevels_RemoveByName(&list, "ANN"));  // the first of two
    EXPECT_STREQ(Nth(list, 0)->Name, "Bob");
    // Names are matched without regard to case, so "Ann" and "ann" both answer to "ANN". Display
    // name 3 shows that the later one survived; the list is now Bob, ann and the nameless entry.
    EXPECT_STREQ(Nth(list, 1)->DisplayName, "3");
    EXPECT_FALSE(FELevels_RemoveByName(&list, "Cat"));
    EXPECT_TRUE(FELevels_RemoveAt(&list, 1));
    EXPECT_STREQ(Nth(list, 1)->AssetName, "d");
    // Two entries are left, at positions 0 and 1, so 2 is the first position past the end.
    EXPECT_FALSE(FELevels_RemoveAt(&list, 2));
    EXPECT_FALSE(FELevels_RemoveAt(&list, -1));
    FELevels_ClearList(&list);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Head(), nullptr);

    // The pool refusing an entry adds nothing.
    g_frameworkPool = nullptr;
    EXPECT_FALSE(FELevels_AddEntry(&list, "x", 0, 0, 1, 1, "x", "x"));
    EXPECT_EQ(list.GetCount(), 0);
    // Put back so that TearDown meets the same state as after the other tests.
    g_frameworkPool = &pool;
}

// The lookups walk the seven hub collections in order and the lists within
// them; the quest-item and picture collections are not searched.
TEST_F(FELevelsTest, LookupsSearchTheHubCollectionsInOrder) {
    // Both Wrens lie in searched collections, and index 2 comes before index 6, so "wren_b" and
    // "w2" have to win. Index 6 is the last one searched and 7 the first one left out.
    FELevels_AddEntry(&FECollections[2].Characters, "wren_b", 0, 0, 1, 1, "Wren", "w2");
    FELevels_AddEntry(&FECollections[6].Characters, "wren_c", 0, 0, 1, 1, "Wren", "w3");
    FELevels_AddEntry(&FECollections[6].Vehicles, "kart_pic", 0, 0, 1, 1, "Kart", "k");
    FELevels_AddEntry(&FECollections[6].Levels, "yard_pic", 0, 0, 1, 1, "Yard", "y");
    FELevels_AddEntry(&FECollections[7].Characters, "hidden", 0, 0, 1, 1, "Hidden", "h");
    FELevels_AddEntry(&FECollections[7].Levels, "hidden", 0, 0, 1, 1, "Deep", "h");
    EXPECT_STREQ(FrontEnd_FindCharAsset("WREN"), "wren_b");
    EXPECT_STREQ(FrontEnd_FindCharDisplayName("wren"), "w2");
    // Kart stands in a vehicle list only, and the character lookup does not look there.
    EXPECT_EQ(FrontEnd_FindCharEntry("Kart"), nullptr);
    EXPECT_STREQ(FrontEnd_FindVehicleAsset("kart"), "kart_pic");
    EXPECT_STREQ(FrontEnd_FindVehicleEntry("Kart")->DisplayName, "k");
    EXPECT_STREQ(FrontEnd_FindLevelEntry("yard")->AssetName, "yard_pic");
    // The cast is needed because a bare nullptr has a type of its own, and the braced list must
    // have one element type for the loop.
    for (const char* missing : {"Hidden", "Deep", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(FrontEnd_FindCharAsset(missing), nullptr);
        EXPECT_EQ(FrontEnd_FindCharDisplayName(missing), nullptr);
        EXPECT_EQ(FrontEnd_FindLevelEntry(missing), nullptr);
        EXPECT_EQ(FrontEnd_FindVehicleAsset(missing), nullptr);
    }
}

TEST_F(FELevelsTest, LevelTestsReadTheSavedProgress) {
    // make_unique clears the array, so the fields not set here start at zero.
    auto levels = std::make_unique<LevelData[]>(3);
    std::strcpy(levels[0].file, "Yard");
    std::strcpy(levels[1].file, "Reeds");
    std::strcpy(levels[2].file, "Sluice");
    Levels_List = levels.get();
    Levels_Count = 3;
    auto save = std::make_unique<SaveGameData>();
    g_saveGameData = save.get();
    save->Level(0)->storyFlags = 0x1;  // open
    save->Level(1)->storyFlags = 0x9;  // open and completed
    save->Level(2)->storyFlags = 0x8;  // completed, not open
    // Records are matched to levels by position: 12.5 belongs to Yard, 0 to Reeds and 3 to Sluice.
    LevelProgressRecord records[3] = {{12.5f}, {0.0f}, {3.0f}};
    LevelProgress_Records = records;
    LevelProgress_RecordCount = 3;
    // The hook is given the position in the level list, so this marks Sluice alone.
    FrontEnd_TrueAdventurerHook = [](int32_t level) -> uint8_t { return level == 2 ? 1 : 0; };
    const struct {
        const char* name;
        bool locked, completed, trueAdventurer;
        float bestTime;
    } cases[] = {
        {"yard", false, false, false, 12.5f}, {"Reeds", false, true, false, 0.0f},
        {"SLUICE", true, true, true, 3.0f},   {"Nowhere", true, false, false, 0.0f},
        {nullptr, true, false, false, 0.0f},
    };
    // Names are found in any case ("yard", "SLUICE"). An unknown or null name counts as locked,
    // not completed, without a mark and with a best time of 0. Sluice shows that locked and
    // completed are read from separate bits.
    for (const auto& c : cases) {
        const char* n = c.name ? c.name : "(null)";
        EXPECT_EQ(FrontEnd_IsLevelLocked(c.name), c.locked) << n;
        EXPECT_EQ(FrontEnd_IsLevelCompleted(c.name), c.completed) << n;
        EXPECT_EQ(FrontEnd_HasTrueAdventurer(c.name), c.trueAdventurer) << n;
        EXPECT_FLOAT_EQ(FrontEnd_LevelBestTime(c.name), c.bestTime) << n;
    }
    // Only an open level or a True Adventurer mark sets the "unlock seen" bit.
    const struct {
        const char* name;
        bool seen;
    } marks[] = {{"Nowhere", false}, {"Sluice", true}, {"Yard", true}};
    // The flags are cleared in each round, else the bit set for Sluice would still stand in Yard's
    // round. Sluice is locked and sets it through its mark; Yard has no mark and sets it by being
    // open.
    for (const auto& m : marks) {
        FrontEndFlags = 0;
        FrontEnd_IsLevelLocked(m.name);
        FrontEnd_HasTrueAdventurer(m.name);
        EXPECT_EQ((FrontEndFlags & kFELevelUnlockSeen) != 0, m.seen) << m.name;
    }
    // Without a saved game every level is locked.
    g_saveGameData = nullptr;
    EXPECT_TRUE(FrontEnd_IsLevelLocked("Yard"));
    EXPECT_FALSE(FrontEnd_IsLevelCompleted("Reeds"));
}

TEST_F(FELevelsTest, QuestItemsOfTheCharacterGroupsStayLockedWithoutThem) {
    for (int32_t item : {0, 14, 2, 6, 10, 3})
        EXPECT_TRUE(FrontEnd_IsQuestItemLocked(item)) << item;
    // Items outside the character groups come back as not locked, and so does the number -1.
    for (int32_t item : {1, 4, 5, 7, 13, 15, -1})
        EXPECT_FALSE(FrontEnd_IsQuestItemLocked(item)) << item;
    // For a character the answer leans the other way: a null or unknown name is not unlocked.
    EXPECT_FALSE(FrontEnd_IsCharUnlockedInHub(nullptr, -1));
    EXPECT_FALSE(FrontEnd_IsCharUnlockedInHub("Nobody", -1));
}

}  // namespace
