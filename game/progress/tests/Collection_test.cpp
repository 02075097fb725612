// The collection read from files written into a temporary data folder, over
// a character list and an area list built in code, with and without a save
// buffer's unlock bytes.
#include "game/progress/Collection.h"
#include "game/progress/IconGrid.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCollectionNames[] = {"Wren", "Bramble", "Kart", "Cart", "Curio"};
constexpr int32_t kWren = 0, kBramble = 1, kKart = 2, kCart = 3, kCurio = 4;

// Each test has its own temporary folder, an arena, five character types and two areas: Crossroads
// (0, no curio) and Lanterns (1, whose curio is Curio). The area globals are saved and put back;
// the character list is set to null because it points into the fixture.
struct CollectionTest : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qo-collection-XXXXXX").string();
        // mkdtemp replaces the six X characters in pattern itself, so root is copied only after it
        // succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        arena.assign(0x2000, 0);
        Rewind();
        for (int32_t i = 0; i < 5; ++i)
            types[i].fileName = kCollectionNames[i];
        types[kCurio].kindFlags = kCollectCurioModelFlag;
        CharList_Set(types, 5);
        std::snprintf(areas[0].file, sizeof areas[0].file, "Crossroads");
        std::snprintf(areas[1].file, sizeof areas[1].file, "Lanterns");
        areas[1].curioCharacter = kCurio;
        areas[0].curioCharacter = -1;
        savedAreas = Areas_List;
        savedAreaCount = Areas_Count;
        Areas_List = areas;
        Areas_Count = 2;
        savedArea = currentAreaIndex;
        CollectionResetForTests();
    }
    void TearDown() override {
        CollectionResetForTests();
        CharList_Set(nullptr, 0);
        Areas_List = savedAreas;
        Areas_Count = savedAreaCount;
        currentAreaIndex = savedArea;
        g_saveGameData = nullptr;
        QoFileResetForTests();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Rewind() {
        cursor = reinterpret_cast<uintptr_t>(arena.data()) + 1;  // not aligned
        end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
    }
    void Load(const std::string& text) {
        fs::create_directories(root + "/chars");
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the load reads it. Binary mode keeps bytes such as 0xE9 and the line ends as they
        // are.
        std::ofstream(root + "/chars/collection.txt", std::ios::binary) << text;
        Collection_Load("chars\\collection.txt", &cursor, &end);
    }
    void Save() {
        save = std::make_unique<SaveGameData>();
        g_saveGameData = save.get();
    }

    std::string root;
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
    CharTypeInfo types[5] = {};
    AreaData areas[2] = {};
    AreaData* savedAreas = nullptr;
    int32_t savedAreaCount = 0;
    int32_t savedArea = -1;
    std::unique_ptr<SaveGameData> save;
};

// A later word of a line can replace an earlier one: Kart's gold_slabs takes the place of story,
// and its -7 is kept as 7. Kart's cheat code has six characters and is stored in upper case, byte
// 0xE9 becoming 0xC9; Cart's codes of five and eight are not taken. An unknown area name leaves
// the argument at 255.
TEST_F(CollectionTest, EntriesTakeTheirKindsPricesAndCodes) {
    Load(
        "; the collection\n"
        "collect Wren\n"
        "collect Nobody story\n"
        "collect Bramble area_complete crossroads buy_in_shop 250 customiser_parts\n"
        "collect Kart story gold_slabs -7 cheat_code kar\xe9go\n"
        "collect Cart cheat_code short cheat_code toolong7 supercounter_complete 3\n"
        "collect Bramble 100_percent area_complete Nowhere\n"
        "collect Curio curio debug\n"
        "something else\n");
    ASSERT_EQ(Collection_EntryCount, 5) << "the unknown name and the debug entry dropped";
    // The cursor started one byte past an aligned address, so the loader must have rounded it up.
    EXPECT_EQ(uintptr_t(Collection_Entries) % 4, 0u);
    EXPECT_EQ(cursor, uintptr_t(Collection_Entries + 5));
    struct Case {
        int16_t character;
        uint8_t kind, argument;
        int32_t price;
        uint8_t flags;
        int16_t goldSlabs;
        const char* code;
    } cases[] = {
        {kWren, kCollectNone, 255, 0, 0, 0, ""},
        {kBramble, kCollectAreaComplete, 0, 250,
         kCollectSold | kCollectCustomiserParts | kCollectCounted, 0, ""},
        {kKart, kCollectGoldSlabs, 255, 0, kCollectCounted, 7, "KAR\xc9GO"},
        {kCart, kCollectSuperCounter, 3, 0, kCollectCounted, 0, ""},
        {kBramble, kCollect100Percent, 255, 0, kCollectNotFirst, 0, ""},
    };
    for (int32_t i = 0; i < 5; ++i) {
        const CollectionEntry& e = Collection_Entries[i];
        const Case& c = cases[i];
        EXPECT_EQ(e.character, c.character) << i;
        EXPECT_EQ(e.kind, c.kind) << i;
        EXPECT_EQ(e.argument, c.argument) << i;
        EXPECT_EQ(e.price, c.price) << i;
        EXPECT_EQ(e.flags, c.flags) << i;
        EXPECT_EQ(e.goldSlabs, c.goldSlabs) << i;
        EXPECT_STREQ(e.code, c.code) << i;
    }
    // The dropped debug entry was counted first; 100 % never is.
    EXPECT_EQ(Collection_UnlockTotal, 4);
    // Bramble has two entries, at 1 and 4, and the index is that of the later one. The customiser
    // check below goes by it and finds none, while the price for argument -1 is still the 250 of
    // entry 1.
    EXPECT_EQ(types[kBramble].collectionIndex, 4) << "the last entry";
    EXPECT_EQ(types[kCurio].collectionIndex, -1);
    EXPECT_EQ(Collection_GetPrice(kBramble, -1), 250);
    EXPECT_EQ(Collection_GetPrice(kBramble, 255), 0) << "the entry of that argument";
    EXPECT_EQ(Collection_GetPrice(kBramble, 1), -1);
    EXPECT_EQ(Collection_GetPrice(kCurio, -1), -1);
    EXPECT_EQ(Collection_Contains(kCart), 1);
    EXPECT_EQ(Collection_Contains(kCurio), 0);
    EXPECT_EQ(Collection_HasCustomiserParts(kBramble), 0) << "its last entry has none";
    EXPECT_EQ(Collection_SlotOfType(kKart), 3);
}

// The area name limits what is stored but not what is counted: one entry of three is kept, and the
// total is still 3.
TEST_F(CollectionTest, ADebugAreaKeepsOnlyTheEntriesThatCompleteIt) {
    Load(
        "debug_level Lanterns\n"
        "collect Wren story\n"
        "collect Bramble area_complete Lanterns\n"
        "collect Kart area_complete Crossroads\n");
    ASSERT_EQ(Collection_EntryCount, 1);
    EXPECT_EQ(Collection_Entries[0].character, kBramble);
    EXPECT_EQ(Collection_Entries[0].argument, 1);
    EXPECT_EQ(Collection_UnlockTotal, 3);
}

// First there is no file, then an arena for one entry: after rounding the cursor up there is room
// for one entry and 4 bytes, so the second line already fails to fit and its type keeps index -1.
TEST_F(CollectionTest, AMissingFileOrArenaKeepsWhatFits) {
    Collection_Load("chars\\none.txt", &cursor, &end);
    EXPECT_EQ(Collection_Entries, nullptr);
    EXPECT_EQ(Collection_IsCharacterUnlocked(kWren, -1), 0);
    EXPECT_EQ(Collection_UnlockCharacter(kWren, -1), 0);
    // Room for one entry.
    end = ((cursor + 3) & ~uintptr_t(3)) + sizeof(CollectionEntry) + 4;
    Load("collect Wren\ncollect Kart\ncollect Cart\n");
    EXPECT_EQ(Collection_EntryCount, 1);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(types[kKart].collectionIndex, -1);
}

// A character's byte holds one bit per slot. The test goes from no save data, through unlocking
// with no current area, to single slots in area 3, and ends with a curio, whose state comes from
// an area record.
TEST_F(CollectionTest, UnlocksFollowTheSlotBits) {
    Load("collect Wren\ncollect Bramble story\ncollect Kart buy_in_shop 10\ncollect Curio curio\n");
    // Without unlock bytes every entry counts as owned.
    EXPECT_EQ(Collection_IsCharacterUnlocked(kBramble, -1), 1);
    EXPECT_EQ(Collection_IsCharacterUnlocked(kCart, -1), 0);
    EXPECT_EQ(Collection_IsCharacterUnlocked(-1, -1), 0);
    EXPECT_EQ(Collection_UnlockCharacter(kBramble, 2), 0) << "no bytes to set";
    Save();
    int32_t heard = -1;
    // A lambda that captures nothing cannot reach the local, so it goes through a static pointer.
    // The callback is removed at the end because heard dies with the test.
    static int32_t* s_heard = nullptr;
    s_heard = &heard;
    Collection_SetUnlockCallback([](int32_t c) { *s_heard = c; });

    currentAreaIndex = -1;
    EXPECT_EQ(Collection_IsCharacterUnlocked(kBramble, -1), 0);
    EXPECT_EQ(Collection_UnlockCharacter(kBramble, -1), 1);
    EXPECT_EQ(heard, kBramble);
    EXPECT_EQ(Collection_UnlockBytes()[kBramble], 0xFF) << "no area: every bit";
    EXPECT_EQ(Collection_UnlockCharacter(kBramble, 3), 0) << "already";

    currentAreaIndex = 3;
    // Slot -1 means the current area, 3, so 0x08 passes and 0x04 does not; -2 accepts any set bit;
    // 0 to 7 name a bit, as 2 names 0x04. Slots 8 and 300 lie outside the byte and fail even when
    // it is 0xFF.
    struct Case {
        uint8_t byte;
        int32_t slot;
        int32_t unlocked;
    } cases[] = {
        {0x08, -1, 1}, {0x04, -1, 0}, {0x04, -2, 1},  {0x04, 2, 1},
        {0x00, -2, 0}, {0xFF, 8, 0},  {0xFF, 300, 0}, {0x80, 7, 1},
    };
    for (const Case& c : cases) {
        Collection_UnlockBytes()[kKart] = c.byte;
        EXPECT_EQ(Collection_IsCharacterUnlocked(kKart, c.slot), c.unlocked)
            << int(c.byte) << " " << c.slot;
    }
    Collection_UnlockBytes()[kKart] = 0;
    heard = -1;
    EXPECT_EQ(Collection_UnlockCharacter(kKart, 9), 0) << "a slot beyond the byte";
    EXPECT_EQ(Collection_UnlockCharacter(kKart, 255), 0);
    EXPECT_EQ(Collection_UnlockBytes()[kKart], 0);
    EXPECT_EQ(Collection_UnlockCharacter(kKart, -1), 1);
    EXPECT_EQ(Collection_UnlockBytes()[kKart], 0x08) << "the current area's bit";
    EXPECT_EQ(heard, kKart);
    EXPECT_EQ(Collection_UnlockCharacter(kWren, -1), 0) << "character 0 is never unlocked";
    EXPECT_EQ(Collection_UnlockCharacter(kCart, -1), 0) << "no entry";
    EXPECT_EQ(Collection_UnlockCharacter(7, -1), 0) << "outside the list";

    // A curio model is owned through its area's record.
    EXPECT_EQ(Collection_IsCharacterUnlocked(kCurio, -1), 0);
    // The record is that of area 1, since Lanterns is the area whose curioCharacter is Curio. The
    // answer is then 2, not 1, so a caller has to test for non-zero.
    g_saveGameData->bytes[kSaveAreaRecordsAt + 1 * kSaveAreaRecordSize + 20] = 1;
    EXPECT_EQ(Collection_IsCharacterUnlocked(kCurio, -1), 2);
    Collection_SetUnlockCallback(nullptr);
}

// UnlockFree takes Bramble, which has no condition, and sets bit 1 for area 1 (0x2). UnlockAll
// with 1 adds the story entry in slot 4 (0x10) but leaves the priced one; with 0 it takes that
// too, and slot -2 sets all eight bits.
TEST_F(CollectionTest, TheFreeAndTheStoryEntriesUnlockTogether) {
    Load("collect Wren\ncollect Bramble\ncollect Kart story\ncollect Cart buy_in_shop 5\n");
    Save();
    currentAreaIndex = 1;
    Collection_UnlockFree();
    EXPECT_EQ(Collection_UnlockBytes()[kBramble], 0x2);
    EXPECT_EQ(Collection_UnlockBytes()[kKart], 0);
    EXPECT_EQ(Collection_UnlockBytes()[kCart], 0) << "a price";
    Collection_UnlockAll(1, 4);
    EXPECT_EQ(Collection_UnlockBytes()[kKart], 0x10);
    EXPECT_EQ(Collection_UnlockBytes()[kCart], 0);
    Collection_UnlockAll(0, -2);
    EXPECT_EQ(Collection_UnlockBytes()[kCart], 0xFF);
}

}  // namespace

namespace {

// Takes every character but Kart.
bool CollectionTest_notKart(const void*, int32_t character, const CollectionEntry*) {
    return character != kKart;
}

TEST_F(CollectionTest, ListsCopyTheEntriesThatPass) {
    types[kKart].kindFlags = kCollectVehicleFlag;
    types[kCart].kindFlags = kCollectVehicleFlag;
    Load(
        "collect Wren\ncollect Kart buy_in_shop 5\ncollect Cart area_complete Lanterns\n"
        "collect Bramble buy_in_shop 9\ncollect Curio curio\n");
    ASSERT_EQ(Collection_EntryCount, 5);
    CollectionList all;
    types[kWren].collectionIndex = -1;
    CollectionList_InitAll("All", nullptr, &all, 0, 0.8f);
    EXPECT_EQ(all.count, 5);
    EXPECT_EQ(all.columns, 1) << "at least one column";
    EXPECT_EQ(types[kWren].collectionIndex, 0);

    // Categories: Bramble's word has bits 0x1 and 0x4, Cart's 0x4.
    types[kBramble].collectionCategory = 0x5;
    types[kCart].collectionCategory = 0x4;
    // An entry has to pass all the tests of a row. The category wants every bit: 0x5 passes for
    // Bramble but not for Cart, which has just 0x4. The expected order is that of the entries, so
    // Kart comes before Bramble; with allCharacters it is that of the character list. In the row
    // with no result, Kart is sold but lacks argument 1, and Cart has argument 1 but is not sold.
    struct Case {
        uint32_t require, exclude, category;
        int32_t soldOnly, argument, allCharacters;
        CollectionFilterFn filter;
        std::vector<int16_t> characters;
    } cases[] = {
        {0, kCollectVehicleFlag | kCollectCurioModelFlag, 0, 0, -1, 0, nullptr, {kWren, kBramble}},
        {kCollectVehicleFlag, kCollectCurioModelFlag, 0, 0, -1, 0, nullptr, {kKart, kCart}},
        {kCollectCurioModelFlag, 0, 0, 0, -1, 0, nullptr, {kCurio}},
        {0, 0, 0, 1, -1, 0, nullptr, {kKart, kBramble}},
        {0, 0, 0, 0, 1, 0, nullptr, {kCart}},
        {kCollectVehicleFlag, 0, 0, 0, -1, 0, CollectionTest_notKart, {kCart}},
        {0, 0, 0, 0, -1, 1, CollectionTest_notKart, {kWren, kBramble, kCart, kCurio}},
        {kCollectVehicleFlag, 0, 0, 1, 1, 0, nullptr, {}},
        {0, 0, 0x4, 0, -1, 0, nullptr, {kCart, kBramble}},
        {0, 0, 0x5, 0, -1, 0, nullptr, {kBramble}},
    };
    for (const Case& c : cases) {
        CollectionList list;
        const int32_t n = CollectionList_Build(nullptr, "list", nullptr, &list, c.require,
                                               c.exclude, c.category, c.soldOnly, c.argument, 7,
                                               &cursor, &end, c.allCharacters, 0.8f, c.filter);
        ASSERT_EQ(n, int32_t(c.characters.size()));
        EXPECT_EQ(list.count, n);
        EXPECT_EQ(list.columns, 7);
        EXPECT_EQ(n == 0, list.items == nullptr);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(list.items[i].character, c.characters[size_t(i)]) << i;
            // These items are not copies of the entries: Bramble's entry costs 9, yet its item
            // here has price 0.
            if (c.allCharacters) {
                EXPECT_EQ(list.items[i].price, 0);
            }
        }
    }
    EXPECT_LE(cursor, end);

    // A list that does not fit keeps the items that do.
    CollectionList tight;
    // After rounding the cursor up, this end leaves room for exactly two of the five entries that
    // would pass.
    uintptr_t tightEnd = ((cursor + 3) & ~uintptr_t(3)) + 2 * sizeof(CollectionEntry);
    EXPECT_EQ(CollectionList_Build(nullptr, "tight", nullptr, &tight, 0, 0, 0, 0, -1, 4, &cursor,
                                   &tightEnd, 0, 0.8f, nullptr),
              2);
    EXPECT_LE(cursor, tightEnd);
}

TEST_F(CollectionTest, AvailabilityAndAnyUnlockedAskTheDefinitionsAndTheBits) {
    types[kBramble].alwaysAvailable = 1;
    // The category is the low byte, 0x03; the bit above it does not count. Looking for category 1
    // must fail although 3 & 1 is non-zero.
    types[kKart].collectionCategory = 0x103;  // category 3
    types[kKart].kindFlags = kCollectVehicleFlag;
    Load("collect Wren\ncollect Kart story\n");
    Save();
    currentAreaIndex = 0;
    EXPECT_EQ(Character_IsAvailable(kBramble), 1) << "always available, without an entry";
    EXPECT_EQ(Character_IsAvailable(kKart), 0);
    EXPECT_EQ(Collection_AnyUnlocked(-1, 0), 0) << "nothing unlocked yet";
    ASSERT_EQ(Collection_UnlockCharacter(kKart, -1), 1);
    EXPECT_EQ(Character_IsAvailable(kKart), 1);
    EXPECT_EQ(Character_IsAvailable(kCart), 0) << "no entry";
    // A mask needs all its flags on one character: Kart has the vehicle flag only, so vehicle and
    // curio model together find nothing.
    const struct {
        int32_t category;
        uint32_t mask;
        int32_t any;
    } cases[] = {
        {-1, 0, 1},
        {3, 0, 1},
        {3, kCollectVehicleFlag, 1},
        {1, 0, 0},  // the low byte, not a bit of it
        {3, kCollectVehicleFlag | kCollectCurioModelFlag, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collection_AnyUnlocked(c.category, c.mask), c.any) << c.category << " " << c.mask;
}

TEST_F(CollectionTest, IconPositionsAndTheUnlockedItemsOfAList) {
    types[kKart].kindFlags = kCollectVehicleFlag;
    Load("collect Wren\ncollect Bramble\ncollect Kart\ncollect Cart\n");
    CollectionList all;
    CollectionList_InitAll("All", nullptr, &all, 4, 0.8f);
    all.items[2].iconX = 0.5f;
    all.items[2].iconY = -0.25f;
    float x = 9.0f, y = 9.0f;
    EXPECT_TRUE(CollectionList_GetIconPos(&all, kKart, &x, &y));
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);
    EXPECT_FALSE(CollectionList_GetIconPos(&all, kCurio, &x, &y));
    EXPECT_FALSE(CollectionList_GetIconPos(nullptr, kKart, &x, &y));

    Save();
    currentAreaIndex = 0;
    // With area 0 current, bit 0 is the one that counts; Wren's stays clear, so it is left out
    // below.
    Collection_UnlockBytes()[kBramble] = 1;
    Collection_UnlockBytes()[kKart] = 1;
    Collection_UnlockBytes()[kCart] = 1;
    // The ids end with -1, so the buffer needs room for one more than the matches.
    int16_t ids[8];
    int32_t first = 0, second = 0;
    // The type's flags are masked with the first word and compared with the second: 0 picks the
    // types that are no vehicles, the vehicle flag picks Kart alone. first and second get the
    // first two ids, or -1 where there is none.
    EXPECT_EQ(CollectionList_ListUnlocked(&all, kCollectVehicleFlag, 0, ids, &first, &second), 2);
    EXPECT_EQ(ids[0], kBramble);
    EXPECT_EQ(ids[1], kCart);
    EXPECT_EQ(ids[2], -1);
    EXPECT_EQ(first, kBramble);
    EXPECT_EQ(second, kCart);
    EXPECT_EQ(CollectionList_ListUnlocked(&all, kCollectVehicleFlag, kCollectVehicleFlag, ids,
                                          &first, &second),
              1);
    EXPECT_EQ(second, -1);
}

}  // namespace

namespace {

TEST_F(CollectionTest, ALockedPricedTypeIsBuyableUnlessLevelsForbidIt) {
    Load("collect Wren\ncollect Bramble buy_in_shop 40\ncollect Kart\n");
    Save();
    currentAreaIndex = 0;
    auto c = std::make_unique<GameObject>();
    LevelData level = {};
    WorldInfo world{};
    world.level = &level;
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    // Bramble is buyable while it has a price and no unlock bit; owning it, a free entry (Kart) or
    // no entry (Cart) gives 0. With buyInLevel set, the level's flags must also contain 0x40.
    struct Case {
        int16_t type;
        uint8_t byte;
        uint8_t buyInLevel;
        uint32_t levelFlags;
        uint32_t buyable;
    } cases[] = {
        {kBramble, 0, 0, 0, 1}, {kBramble, 1, 0, 0, 0}, {kKart, 0, 0, 0, 0},
        {kCart, 0, 0, 0, 0},    {kBramble, 0, 1, 0, 0}, {kBramble, 0, 1, 0x40, 1},
    };
    for (const Case& k : cases) {
        c->typeIndex = k.type;
        // The 0x10 stands for the other bits of the word: the update may change bit 0 only, so the
        // results are 0x10 or 0x11.
        c->buyableWord = 0x10;
        Collection_UnlockBytes()[kBramble] = k.byte;
        Collection_BuyInLevel = k.buyInLevel;
        level.flags = k.levelFlags;
        Character_UpdateBuyable(c.get());
        EXPECT_EQ(c->buyableWord, 0x10 | k.buyable) << k.type << " " << int(k.byte);
    }
    Character_UpdateBuyable(nullptr);
    // world is a local, so the global has to be put back before it goes out of scope.
    WorldInfo_Current = savedWorld;
}

}  // namespace

namespace {

// Five items in two columns make three rows, and four visible items fill two of them. The cell
// height is negative, so rows go down: with the centre at 0 and the first row at 0.2, the next
// ones are at -0.2 and -0.6.
TEST_F(CollectionTest, TheIconGridLaysItsCellsOutAroundTheCentre) {
    Load("collect Wren\ncollect Bramble\ncollect Kart\ncollect Cart\ncollect Curio\n");
    CollectionList all;
    CollectionList_InitAll("All", nullptr, &all, 2, 0.8f);
    all.visibleCount = 4;  // two visible rows of three
    IconGrid_DimAll = 1;
    IconGrid_Draw(&all, 0.5f, 0.0f, 2.0f, nullptr, 0.8f, 0, 0);
    EXPECT_EQ(IconGrid_DimAll, 0) << "one-shot";
    const IconGridLayout& g = IconGrid_Layout;
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.columns, 2);
    EXPECT_FLOAT_EQ(g.cellHeight, -0.4f);
    EXPECT_FLOAT_EQ(g.originY, 0.2f) << "centred on the visible rows";
    EXPECT_FLOAT_EQ(g.originX, 0.5f - g.cellWidth * 0.5f);
    float x = 0.0f, y = 0.0f;
    // Curio is item 4, so it is in row 2, column 0, and y is 0.2 + 2 * -0.4 = -0.6. Bramble, item
    // 1, is in row 0, column 1, one cell width to the right.
    ASSERT_TRUE(CollectionList_GetIconPos(&all, kCurio, &x, &y));
    EXPECT_FLOAT_EQ(x, g.originX);
    EXPECT_FLOAT_EQ(y, 0.2f - 0.8f);
    ASSERT_TRUE(CollectionList_GetIconPos(&all, kBramble, &x, &y));
    EXPECT_FLOAT_EQ(x, g.originX + g.cellWidth);

    // Nothing to draw: no items or no columns.
    CollectionList empty = all;
    empty.count = 0;
    EXPECT_EQ(IconGrid_Draw(&empty, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, 0, 0), 0);
    empty = all;
    empty.columns = 0;
    EXPECT_EQ(IconGrid_Draw(&empty, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, 0, 0), 0);
    EXPECT_EQ(IconGrid_Draw(nullptr, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, 0, 0), 0);
    IconGridResetForTests();
}

}  // namespace
