// The extras shop: making and freeing it with its copy of the save data, the
// items it takes from the extras table, the spin and the row step, browsing
// with clamping at the edges, buying, the checks on indexes that lead out of
// an item, drawing and the camera it gives.
#include "game/flow/ExtrasShop.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/pickups/Curios.h"
#include "game/hud/ShopPanelSeams.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Length of the fixture's records and extras arrays. AddExtra does not check against it, so a test
// that adds more than eight extras needs a larger value here; the fullest tests below add six.
constexpr int32_t kExtrasTestSlots = 8;

// The live save data the shop copies.
SaveGameData ExtrasShopTest_live;

// Fixture that builds the globals and the world a shop reads: memory pool, arena, two scenes,
// extras table, save data and menu page. A test lays out the paths with SetPaths or SetRow, fills
// the table with AddExtra, and then calls Create, because the display's items and row step are
// worked out at that moment. After that it drives the shop with Input or the draw and camera
// calls.
class ExtrasShopTest : public ::testing::Test {
public:
    // Room for one shop and its display, not for two shops.
    static constexpr uint32_t kPoolBytes = 800 * 1024;
    // Size of the range between the world's arenaCursor and arenaEnd, from which a shop's
    // component table comes. It is separate from the pool, so the two can run out independently.
    static constexpr uint32_t kArenaBytes = 16 * 1024;

    // The 64 bytes over kPoolBytes make the range given to CarveRegion longer than the size asked
    // for, which leaves room should the start have to be rounded up.
    std::unique_ptr<uint8_t[]> poolBlock{new uint8_t[kPoolBytes + 64]};
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    MemoryManager pool{"extras shop"};

    // The level scene (the items' models and the two paths) and the shared
    // things scene ("heart", "ShieldBase" and the placeholder).
    std::vector<std::string> levelNames = {"Model_Hat", "Model_Cape"};
    // The scene entries point into these strings, so neither name list may change once SetUp has
    // run.
    std::vector<std::string> thingNames = {"heart", "ShieldBase", "placeholder"};
    // One instance per name, paired by index in SetUp; a longer name list needs a longer array
    // here too.
    QoSceneInstance levelInstances[2] = {};
    QoSceneInstance thingInstances[3] = {};
    std::vector<QoSceneSpecialEntry> levelEntries, thingEntries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene level = {};
    QoScene things = {};
    // The ThingsScene found on entry, put back in TearDown so that the global does not point into
    // a destroyed fixture.
    QoScene* savedThings = nullptr;
    // Coordinates behind the two paths, three floats to a point. The paths hold plain pointers
    // into them, so refilling them through SetPaths has to come before Create, not while a shop is
    // in use.
    std::vector<float> itemPoints, camPoints;
    QoSceneSpline paths[2] = {};

    // Runs parallel to extras: entry i points at record i unless AddExtra is told to leave the
    // record out.
    CheatRecord records[kExtrasTestSlots] = {};
    ExtraEntry extras[kExtrasTestSlots] = {};
    WorldInfo world{};
    int32_t savedVisibility = -1;

    // Sets up every global the shop reads, with no shop made yet. Records and counters are cleared
    // here because they are globals that outlive a single test.
    void SetUp() override {
        uintptr_t c = reinterpret_cast<uintptr_t>(poolBlock.get());
        uintptr_t e = c + kPoolBytes + 64;
        // A failed assertion leaves SetUp at once; the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(pool.CarveRegion(&c, &e, kPoolBytes));
        pool.Init();
        g_frameworkPool = &pool;

        // Short strings may keep their characters inside the string object itself, so the c_str()
        // pointers stored here would dangle if the name vector were moved or grew.
        for (size_t i = 0; i < levelNames.size(); ++i)
            levelEntries.push_back({nullptr, levelNames[i].c_str(), &levelInstances[i]});
        for (size_t i = 0; i < thingNames.size(); ++i)
            thingEntries.push_back({nullptr, thingNames[i].c_str(), &thingInstances[i]});
        // The entry arrays are handed over only after both loops, since push_back may move a
        // vector's storage.
        level.specials = levelEntries.data();
        level.specialCount = int32_t(levelEntries.size());
        level.instanceInfo = &info;
        things.specials = thingEntries.data();
        things.specialCount = int32_t(thingEntries.size());
        things.instanceInfo = &info;
        savedThings = ThingsScene;
        ThingsScene = &things;

        world.levelScene = &level;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        // Must come before Create, which gives this handle to the items as their buyable and
        // locked models.
        QoSpecialFind(&things, &world.shopPlaceholder, "placeholder");

        // With the count at 0, the first AddExtra lands at index 0, so a test can name its extras
        // by the order in which it adds them.
        ExtrasTable.extras = extras;
        ExtrasTable.extraCount = 0;
        // The live save data is a file-level object shared by the tests, so area flags opened by
        // an earlier one would otherwise still be set.
        std::memset(ExtrasShopTest_live.bytes, 0, sizeof ExtrasShopTest_live.bytes);
        g_saveGameData = &ExtrasShopTest_live;
        SaveGame_SetCoins(0);

        QoSeamsResetForTests();
        CharInteractionsResetForTests();
        GameCam_Main = GameCamera{};
        PickupIconRecordResetForTests();
        ShopPanelSeamsResetForTests();
        ApiTextResetForTests();
        QoFadedDraws = QoFadedDrawRecord{};
        ApiMenu_Reset();
        // The shop draws and gives a camera only while its page is on top, so the pages are
        // registered and the shop's page pushed before any test runs.
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        ApiMenu_PushPage(kExtrasShopPage, -1);
        // Fixes the random sequence, which lets the create test replay the numbers that the
        // starting spins were made from.
        GameRandom_Reset();
        // At frame time 0 an update eases and turns nothing. Tests can therefore check the exact
        // slide, bounce or spin after Input, and those that want motion set their own frame time.
        GameFrameTime = 0.0f;
        // Draws stop at the visibility test: no view or device is needed.
        savedVisibility = QoRndrForcedVisibility;
        // With this at 0 a draw still reaches the record in QoFadedDraws but goes no further than
        // the visibility test.
        QoRndrForcedVisibility = 0;
    }

    // The shop is freed first, while the pool holding its blocks is still the current one; the
    // pointers to the fixture's own members are cleared or restored after that.
    void TearDown() override {
        ExtrasShop_Free(&world);
        ApiMenu_Reset();
        ApiMenuResetForTests();
        ExtrasSeamsResetForTests();
        g_saveGameData = nullptr;
        SaveGame_SetCoins(0);
        ThingsScene = savedThings;
        g_frameworkPool = nullptr;
        GameFrameTime = 0.0f;
        QoRndrForcedVisibility = savedVisibility;
    }

    // The "extras" path: one point per entry; the "shop_cam" path: `cams`
    // points from (0, 5, -10) on.
    void SetPaths(const std::vector<QoVec>& items, int32_t cams = 2) {
        itemPoints.clear();
        for (const QoVec& p : items)
            itemPoints.insert(itemPoints.end(), {p.x, p.y, p.z});
        camPoints.clear();
        for (int32_t i = 0; i < cams; ++i)
            camPoints.insert(camPoints.end(), {float(i), 5.0f, -10.0f});
        itemPoints.push_back(0.0f);  // never empty, so the points pointer is set
        camPoints.push_back(0.0f);
        // The last field is the capacity, and a count above it makes the shop treat the path as
        // missing. The padding float is in neither number. The pointers are taken after the last
        // push_back, which may move the storage.
        paths[0] = {uint16_t(items.size()), "extras", itemPoints.data(), int32_t(items.size())};
        paths[1] = {uint16_t(cams), "SHOP_CAM", camPoints.data(), cams};
        // Both paths are offered every time, even with no points; a test that wants a missing path
        // sets splineCount to 0 afterwards.
        level.splines = paths;
        level.splineCount = 2;
    }
    // A row of n points at height 1.
    void SetRow(int32_t n) {
        // The x of a point equals its index, so a drawn item can be recognised by its position.
        // Equal heights make a single row, which gives a row step of 1.
        std::vector<QoVec> points;
        for (int32_t i = 0; i < n; ++i)
            points.push_back({float(i), 1.0f, 0.0f});
        SetPaths(points);
    }

    // Appends an extra sold in the shop (unless the flags or the save index
    // keep it out); returns its index.
    int32_t AddExtra(uint32_t price, int16_t saveIndex = 3, uint32_t flags = 0,
                     const char* model = "Model_Hat", bool hasRecord = true) {
        // The count grows before the entry is filled, and i keeps the old count, so the first
        // extra gets index 0.
        const int32_t i = ExtrasTable.extraCount++;
        records[i] = {"CHEAT_TEST", "Extra name", flags, 0};
        // Clears what an earlier round left in the slot, such as owned, as tests that set the
        // count back to 0 fill the same slots again.
        extras[i] = ExtraEntry{};
        extras[i].collectionSlot = saveIndex;
        extras[i].record = hasRecord ? &records[i] : nullptr;
        extras[i].price = price;
        extras[i].modelName = model;
        return i;
    }
    // Marks the live save data's area record so that its extras may be
    // bought.
    void OpenArea(int32_t area) { ExtrasShopTest_live.Area(area)->flags |= kSaveAreaBonus2; }

    // Returns null when the shop could not be made, because world.extrasShop then stays null. If
    // the world already has a shop, that one comes back, so a test that wants a new one must free
    // the old one first.
    ExtrasShop* Create() {
        ExtrasShop_Create(&world);
        return world.extrasShop;
    }
    ExtrasDisplay* Display() { return world.extrasShop ? world.extrasShop->display : nullptr; }
    // Runs one whole update, including the easing and turning by GameFrameTime, and passes on its
    // result. That is true for the back input; moves, accept and no input give false.
    bool Input(uint32_t flags) {
        const ExtrasShopInput in = {flags};
        return ExtrasShop_Update(world.extrasShop, &in);
    }
};

// Two extras are added for a path of three points, the second with a model name the level lacks,
// so that the copy, the lookups and the fallback model are all seen in one shop.
TEST_F(ExtrasShopTest, CreateTakesACopyOfTheSaveDataAndSetsUpTheDisplay) {
    SetRow(3);
    AddExtra(10);
    AddExtra(20, 4, 0, "NoSuchModel");
    ExtrasShopTest_live.bytes[kSaveTextAt] = 'Z';
    // Marking the very last byte shows that the copy covers the full buffer and not just the part
    // up to the text.
    ExtrasShopTest_live.bytes[kSaveGameBufferSize - 1] = 0x5A;

    ExtrasShop* shop = Create();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->save.bytes[kSaveTextAt], 'Z');
    EXPECT_EQ(shop->save.bytes[kSaveGameBufferSize - 1], 0x5A);
    EXPECT_EQ(shop->componentCount, kExtrasShopComponents);
    // The display sits in slot 2 of the component table, and the other slots stay null.
    for (int32_t i = 0; i < kExtrasShopComponents; ++i)
        EXPECT_EQ(shop->components[i], i == 2 ? shop->display : nullptr) << i;
    ExtrasDisplay* d = shop->display;
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Extras");
    EXPECT_EQ(d->slide, 1.0f);
    EXPECT_EQ(d->bounce, 1.0f);
    EXPECT_EQ(d->current, 0);
    EXPECT_STREQ(QoSpecialGetName(&d->shieldBase), "ShieldBase");
    EXPECT_EQ(d->extrasPath, &paths[0]);
    EXPECT_EQ(d->shopCam, &paths[1]) << "path names match without regard to case";
    ASSERT_EQ(d->count, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->items) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d->spin) % 16, 0u);
    EXPECT_EQ(d->items[0].price, 10u);
    EXPECT_EQ(d->items[1].extra, 1);
    EXPECT_STREQ(QoSpecialGetName(&d->items[0].model), "Model_Hat");
    EXPECT_STREQ(QoSpecialGetName(&d->items[1].model), "heart") << "the level lacks its model";
    EXPECT_TRUE(QoSpecialSameHandle(&d->items[0].buyableModel, &world.shopPlaceholder));
    EXPECT_TRUE(QoSpecialSameHandle(&d->items[0].lockedModel, &world.shopPlaceholder));

    // Each spin is 10922 + (r / 65535) x 10922 for the generator's next r.
    GameRandom_Reset();
    // Replays the sequence SetUp started: the first number went to item 0 and the second to item
    // 1. With r = 0 a spin is 10922 and with r = 65535 it is 21844, about 60 and 120 degrees when
    // 65536 is a full turn.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t r = Rand16();
        EXPECT_EQ(d->spin[i], 10922 + int32_t(float(r) / 65535.0f * 10922.0f)) << i;
        EXPECT_GE(d->spin[i], 10922);
        EXPECT_LE(d->spin[i], 21844);
    }

    ExtrasShop_Create(&world);
    EXPECT_EQ(world.extrasShop, shop) << "a world keeps its one shop";
}

// The item count is the smaller of the path's points and the table's
// entries, filled with the extras the shop sells, in table order.
TEST_F(ExtrasShopTest, TheItemsAreTheSoldExtrasUpToThePathsPoints) {
    struct Case {
        const char* name;
        int32_t points;
        std::vector<int32_t> expected;  // extras-table indexes of the items
    };
    // Six entries are added below, of which 0 and 5 are sold. Eight points or six leave room for
    // both, while one point has room for entry 0 alone.
    const Case cases[] = {
        {"more points than sold extras", 8, {0, 5}},
        {"as many points as entries", 6, {0, 5}},
        {"fewer points than entries: the walk stops at the points", 1, {0}},
        {"no path", 0, {}},
    };
    for (const Case& c : cases) {
        // A world keeps the shop it has, so without this the next Create would return the shop of
        // the previous case with its old items.
        ExtrasShop_Free(&world);
        // Each Create takes its component table from the arena, so the cursor goes back to the
        // start to give every case the same room.
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        ExtrasTable.extraCount = 0;
        AddExtra(1);                                   // sold
        AddExtra(1, 3, kCheatAlwaysAvailable);         // kept out
        AddExtra(1, 3, kCheatSuitUpgrade);             // kept out
        AddExtra(1, -1);                               // no save index
        AddExtra(1, 3, 0, "Model_Hat", false);         // no record
        AddExtra(1, 3, kCheatUnlisted, "Model_Cape");  // sold
        SetRow(c.points);
        // SetRow always sets two splines, so the case without a path has to hide them after that
        // call. The next SetRow would bring them back.
        if (c.points == 0)
            level.splineCount = 0;
        // A missing path is not a failure: the shop is still made, only with no items.
        ASSERT_NE(Create(), nullptr) << c.name;
        const ExtrasDisplay* d = Display();
        ASSERT_EQ(d->count, int32_t(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(d->items[i].extra, c.expected[i]) << c.name;
    }
}

TEST_F(ExtrasShopTest, TheRowStepIsTheLastPointWhoseHeightChanges) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        int32_t rowStep;
    };
    // In {1, 1, 1, 2, 2, 2} the height first differs at index 3, so the step is 3. In {1, 1, 2, 2,
    // 3, 3} it changes at 2 and again at 4, and the later one is kept. A height of 0 counts
    // neither when the path drops to it nor when it rises from it, which leaves the default of 1.
    const Case cases[] = {
        {"one row", {1, 1, 1, 1}, 1},
        {"two rows of three", {1, 1, 1, 2, 2, 2}, 3},
        {"a point on the ground starts no row", {1, 1, 0, 2, 2}, 1},
        {"three rows of two: the last change wins", {1, 1, 2, 2, 3, 3}, 4},
    };
    for (const Case& c : cases) {
        // No extras are added in this test, so the row step has to come from the path's points
        // alone, without any items.
        ExtrasShop_Free(&world);
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        std::vector<QoVec> points;
        for (size_t i = 0; i < c.heights.size(); ++i)
            points.push_back({float(i), c.heights[i], 0.0f});
        SetPaths(points);
        ASSERT_NE(Create(), nullptr) << c.name;
        EXPECT_EQ(Display()->rowStep, c.rowStep) << c.name;
    }
}

TEST_F(ExtrasShopTest, FreeGivesEverythingBackAndFailuresLeaveNoShop) {
    SetRow(2);
    AddExtra(5);
    // The pool holds one shop at a time: a shop made and freed three times
    // over shows that each free gives its blocks back.
    for (int32_t round = 0; round < 3; ++round) {
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        ASSERT_NE(Create(), nullptr) << round;
        if (round == 0) {
            // This second world continues in the same arena from where the first shop's share
            // ends, so it has arena space to draw on while the first shop still holds its pool
            // blocks.
            WorldInfo other{};
            other.arenaCursor = world.arenaCursor;
            other.arenaEnd = world.arenaEnd;
            ExtrasShop_Create(&other);
            EXPECT_EQ(other.extrasShop, nullptr) << "the pool has no room for a second shop";
        }
        ExtrasShop_Free(&world);
        EXPECT_EQ(world.extrasShop, nullptr);
    }
    ExtrasShop_Free(&world);  // nothing to free
    ExtrasShop_Free(nullptr);
    ExtrasShop_Create(nullptr);

    WorldInfo full{};
    // Cursor and end are equal, so the arena has no bytes at all. The pool is free again by now,
    // which leaves the arena as the cause of the refusal.
    full.arenaCursor = full.arenaEnd = reinterpret_cast<uintptr_t>(arena.get());
    ExtrasShop_Create(&full);
    EXPECT_EQ(full.extrasShop, nullptr) << "no room for the component table";
    // The last shop was freed above, so no block is waiting to go back when the pool pointer is
    // cleared.
    g_frameworkPool = nullptr;
    ExtrasShop_Create(&world);
    EXPECT_EQ(world.extrasShop, nullptr) << "no pool";
}

TEST_F(ExtrasShopTest, MovesClampToTheItemsAndTheRows) {
    // Two rows of three: the row step is 3.
    SetPaths({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}});
    for (int32_t i = 0; i < 6; ++i)
        AddExtra(1);
    ASSERT_NE(Create(), nullptr);
    ASSERT_EQ(Display()->rowStep, 3);
    struct Case {
        int32_t from;
        uint32_t flags;
        int32_t to;
    };
    // Left and right step by one and may cross rows, as from 3 to 2. Up and down step by three: 4
    // goes to 1, while 2 would reach -1 and is held at 0, and 4 going down would reach 7 and is
    // held at 5, the last item.
    const Case cases[] = {
        {0, kExtrasInputRight, 1},
        {5, kExtrasInputRight, 5},
        {3, kExtrasInputLeft, 2},
        {0, kExtrasInputLeft, 0},
        {4, kExtrasInputUp, 1},
        {2, kExtrasInputUp, 0},
        {1, kExtrasInputDown, 4},
        {4, kExtrasInputDown, 5},
        {2, kExtrasInputRight | kExtrasInputLeft, 3},  // the first flag decides
        {2, kExtrasInputUp | kExtrasInputDown, 0},
    };
    for (const Case& c : cases) {
        Display()->current = c.from;
        // Starts from a finished slide, so the 0 expected below can only come from the move. The
        // clamped moves, such as left from 0, restart it as well.
        Display()->slide = 1.0f;
        EXPECT_FALSE(Input(c.flags));
        EXPECT_EQ(Display()->current, c.to) << c.from << " " << c.flags;
        EXPECT_EQ(Display()->slide, 0.0f) << "a move starts the slide again";
    }
    Display()->current = 2;
    // Back is the one input that makes the update return true, and it leaves the current item
    // alone.
    EXPECT_TRUE(Input(kExtrasInputBack));
    EXPECT_EQ(Display()->current, 2);
    EXPECT_FALSE(Input(0));
    // A null shop with a null input is accepted and simply reports false.
    EXPECT_FALSE(ExtrasShop_Update(nullptr, nullptr));
}

TEST_F(ExtrasShopTest, EachFrameEasesTheSlideAndBounceAndTurnsTheCurrentItem) {
    SetRow(2);
    AddExtra(1);
    AddExtra(1);
    ASSERT_NE(Create(), nullptr);
    ExtrasDisplay* d = Display();
    // The slide closes 35, the bounce 100 times the frame time of the way to
    // 1 each frame (all of it at most).
    const struct {
        float frameTime;
        float slide, bounce;
    } eases[] = {
        {0.005f, 0.175f, 1.1f},
        {0.01f, 0.35f, 1.0f},
        {0.05f, 1.0f, 1.0f},
    };
    // At 0.005 s the slide covers 35 x 0.005 = 0.175 of its way and the bounce 100 x 0.005 = 0.5,
    // taking it from 1.2 to 1.1. At 0.05 s the factors would be 1.75 and 5, so both are capped at
    // 1 and the values land on their goal without overshooting.
    for (const auto& c : eases) {
        d->slide = 0.0f;
        d->bounce = 1.2f;
        GameFrameTime = c.frameTime;
        Input(0);
        EXPECT_NEAR(d->slide, c.slide, 1e-5f) << c.frameTime;
        EXPECT_NEAR(d->bounce, c.bounce, 1e-5f) << c.frameTime;
    }
    d->spin[0] = 65000;
    const uint16_t other = d->spin[1];
    GameFrameTime = 0.05f;
    Input(0);
    // A quarter turn is 16384 units, so 0.05 s gives 819.2, cut to 819. The sum 65819 wraps past
    // 65536 to 283.
    EXPECT_EQ(d->spin[0], uint16_t(65000 + 819)) << "a quarter turn a second, wrapping";
    EXPECT_EQ(d->spin[1], other) << "only the current item turns";

    // The step is clamped to the int range and added as a 16-bit angle.
    const struct {
        float frameTime;
        uint16_t spin;
    } steps[] = {
        {-0.05f, uint16_t(65000 - 819)},
        {1.0e9f, uint16_t(65000 + (2147483520 & 0xFFFF))},
        {-1.0e9f, 65000},
    };
    // A frame time of 1e9 asks for far more than an int holds, so the step becomes 2147483520, the
    // largest float below 2^31. Its low 16 bits are 65408, which takes 65000 round to 64872. The
    // negative limit, -2^31, has low bits of 0 and leaves the spin as it was.
    for (const auto& c : steps) {
        d->spin[0] = 65000;
        GameFrameTime = c.frameTime;
        Input(0);
        EXPECT_EQ(d->spin[0], c.spin) << c.frameTime;
    }
}

// Adds four extras at a price of 100 that cover the buyable, locked and owned states. SetUp stops
// before Create, so a test can still change the save data that the shop will copy.
class ExtrasShopBuyTest : public ExtrasShopTest {
public:
    void SetUp() override {
        // The base set-up goes first because it empties the extras table and wipes the area flags
        // that the lines below fill in.
        ExtrasShopTest::SetUp();
        SetRow(4);
        AddExtra(100, 3);                  // 0: buyable once area 3 is open
        AddExtra(100, 3, kCheatUnlisted);  // 1: switched on when bought
        AddExtra(100, 5);                  // 2: area 5 stays closed
        AddExtra(100, 3);                  // 3: owned already
        // Set after AddExtra, which clears the whole entry.
        extras[3].owned = 1;
        OpenArea(3);
    }
    // Accept on item i with the pegs given; true when it was bought.
    void Accept(int32_t i, int64_t pegs) {
        SaveGame_SetCoins(pegs);
        Display()->current = i;
        // 1234 is a marker: a purchase sets the spin to 0, while a refused accept leaves the
        // marker in place.
        Display()->spin[i] = 1234;
        EXPECT_FALSE(Input(kExtrasInputAccept));
        // The bounce starts on any accept, bought or refused. The exact value is still there after
        // the update because the frame time is 0.
        EXPECT_EQ(Display()->bounce, kExtrasShopAcceptBounce);
    }
};

TEST_F(ExtrasShopBuyTest, BuyingSpendsThePegsAndUnlocksTheExtra) {
    ASSERT_NE(Create(), nullptr);
    struct Case {
        const char* name;
        int32_t item;
        int64_t pegs;
        bool bought;
        uint8_t switchedOn;
    };
    // With exactly 100 pegs the purchase goes through and leaves 0; 99 is refused. The 5000000000
    // case does not fit in 32 bits, so 4999999900 comes out right only if the count is kept wider
    // than that.
    const Case cases[] = {
        {"exactly enough pegs", 0, 100, true, 0},
        {"bit 0x8000000 switches it on", 1, 5000000000LL, true, 1},
        {"one peg short", 0, 99, false, 0},
        {"locked: its area is not open", 2, 1000, false, 0},
        {"bought already", 3, 1000, false, 0},
    };
    for (const Case& c : cases) {
        // Stops before item 3, which has to stay owned for the last case. The others are made
        // unowned again, because an earlier case may have bought them.
        for (int32_t i = 0; i < 3; ++i)
            extras[i].owned = extras[i].current = 0;
        // The sound and rumble counts below are expected per case, so those of an earlier purchase
        // must be gone first.
        CharInteractionsResetForTests();
        GameCam_Main = GameCamera{};
        // Read before the accept, so that a refused purchase can be shown to leave the state as it
        // was, whether buyable, locked or owned.
        const int32_t before = ExtrasItem_State(&Display()->items[c.item]);
        Accept(c.item, c.pegs);
        EXPECT_EQ(SaveGame_Coins(), c.bought ? c.pegs - 100 : c.pegs) << c.name;
        EXPECT_EQ(Sfx_PlayRecord.calls, c.bought ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, c.bought ? 0.2f : 0.0f) << c.name;
        EXPECT_EQ(Rumble_Record.allCalls, c.bought ? 1 : 0) << c.name;
        EXPECT_EQ(extras[c.item].current, c.switchedOn) << c.name;
        EXPECT_EQ(Display()->spin[c.item], c.bought ? 0 : 1234) << c.name;
        EXPECT_EQ(ExtrasItem_State(&Display()->items[c.item]), c.bought ? kExtrasItemOwned : before)
            << c.name;
        if (c.bought) {
            EXPECT_EQ(extras[c.item].owned, 1) << c.name;
            EXPECT_EQ(Sfx_PlayRecord.sound, kExtrasShopBuySound);
            EXPECT_FALSE(Sfx_PlayRecord.hasPosition);
            EXPECT_EQ(GameCam_Main.judderKind, 2) << "the judder of random sign";
            EXPECT_EQ(Rumble_Record.allStrength, 0.0f);
            EXPECT_EQ(Rumble_Record.allTicks, 2);
            EXPECT_EQ(Rumble_Record.padCalls + Rumble_Record.tickCalls, 0) << "every pad";
        }
    }
}

// The buyable test reads the live save data, not the shop's copy (the
// before-image, which only the snapshot refreshes); indexes that lead out of
// an item are checked where they are used, so a bad one shows the item
// locked and buys nothing.
TEST_F(ExtrasShopBuyTest, TheBuyableTestReadsTheLiveSaveAndChecksEveryIndex) {
    // Closes area 3 again before Create, so that the shop's copy is taken with the area shut and
    // differs from the live data once the award opens it.
    ExtrasShopTest_live.Area(3)->flags = 0;
    ASSERT_NE(Create(), nullptr);
    const ExtrasItem* item = &Display()->items[0];
    EXPECT_EQ(ExtrasItem_State(item), kExtrasItemLocked);
    SaveGame_AwardPendingExtras();  // unlocks area 3's extras in the live save
    EXPECT_EQ(ExtrasItem_State(item), kExtrasItemBuyable) << "unlocked after the shop was made";
    // A reference into the shop, not another copy, so the same name shows the new flags after the
    // snapshot call below.
    const SaveGameData& copy = world.extrasShop->save;
    EXPECT_EQ(copy.Area(3)->flags & kSaveAreaBonus2, 0) << "the copy keeps the before-image";
    ExtrasShop_SnapshotSave(world.extrasShop);
    EXPECT_EQ(copy.Area(3)->flags & kSaveAreaBonus2, kSaveAreaBonus2);
    Accept(0, 100);
    EXPECT_EQ(ExtrasItem_State(item), kExtrasItemOwned);
    // An owned extra reports itself as owned, which would hide the locked state the cases below
    // look for.
    extras[0].owned = 0;

    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas capture nothing and reach the fixture through
        // the argument.
        void (*spoil)(ExtrasShopBuyTest* t);
    };
    const Case cases[] = {
        {"save index past the area records",
         [](ExtrasShopBuyTest* t) { t->extras[0].collectionSlot = kSaveAreaRecords; }},
        {"negative save index", [](ExtrasShopBuyTest* t) { t->extras[0].collectionSlot = -200; }},
        {"save index 255", [](ExtrasShopBuyTest* t) { t->extras[0].collectionSlot = 255; }},
        {"the extras table shrank below the item",
         [](ExtrasShopBuyTest*) { ExtrasTable.extraCount = 0; }},
        {"the item's extras index is out of the table",
         [](ExtrasShopBuyTest* t) { t->Display()->items[0].extra = 1000; }},
    };
    for (const Case& c : cases) {
        // Undoes the previous case's damage, so that exactly one index is bad at a time.
        extras[0].collectionSlot = 3;
        ExtrasTable.extraCount = 4;
        Display()->items[0].extra = 0;
        c.spoil(this);
        CharInteractionsResetForTests();
        EXPECT_EQ(ExtrasItem_State(item), kExtrasItemLocked) << c.name;
        Accept(0, 1000);
        EXPECT_EQ(SaveGame_Coins(), 1000) << c.name;
        EXPECT_EQ(Sfx_PlayRecord.calls, 0) << c.name;
        EXPECT_EQ(extras[0].owned, 0) << c.name;
        // Drawing the item and its panel reads the same indexes.
        ExtrasShop_Draw(world.extrasShop);
        // Nothing is compared after the two draws; what counts is that they return with the bad
        // index in place.
        ExtrasShop_DrawInfo(world.extrasShop);
    }
    EXPECT_EQ(ExtrasItem_State(nullptr), kExtrasItemLocked);
    // With everything repaired the item is buyable again, which ties the locked results above to
    // the bad indexes. Taking away the live save data then locks it without any index being wrong.
    ExtrasTable.extraCount = 4;
    Display()->items[0].extra = 0;
    extras[0].collectionSlot = 3;
    EXPECT_EQ(ExtrasItem_State(item), kExtrasItemBuyable);
    g_saveGameData = nullptr;
    EXPECT_EQ(ExtrasItem_State(item), kExtrasItemLocked) << "no save data";
}

TEST_F(ExtrasShopBuyTest, ItemsDrawTwiceWithTheModelAndFadeOfTheirState) {
    constexpr float kCos30 = 0.8660254f;
    ASSERT_NE(Create(), nullptr);
    struct Case {
        int32_t item;
        const char* model;
        float fade;
    };
    // Items 0 and 2 share the placeholder model, so buyable and locked differ here only in the
    // fade, while the owned item shows its own model.
    const Case cases[] = {
        {0, "placeholder", 1.0f},  // buyable
        {2, "placeholder", kExtrasShopLockedFade},
        {3, "Model_Hat", 1.0f},  // owned: its own model
    };
    for (const Case& c : cases) {
        // Only this item draws: the others' models have no instance.
        ExtrasDisplay* d = Display();
        // Clearing all three handles of the other items keeps them out of the record, so the two
        // calls expected below belong to the item under test.
        for (int32_t i = 0; i < d->count; ++i)
            if (i != c.item)
                d->items[i].model = d->items[i].buyableModel = d->items[i].lockedModel = {};
        // 65536 / 12 is cut to 5461, slightly under 30 degrees, which is why the matrix is
        // compared with a tolerance of 1e-3.
        d->spin[c.item] = 65536 / 12;  // 30 degrees
        QoFadedDraws = QoFadedDrawRecord{};
        ExtrasShop_Draw(world.extrasShop);
        EXPECT_EQ(QoFadedDraws.calls, 2) << c.item;
        EXPECT_EQ(QoFadedDraws.fade, c.fade) << c.item;
        EXPECT_STREQ(QoSpecialGetName(&QoFadedDraws.handle), c.model) << c.item;
        // Turned about y by the item's spin, standing at its point of the path.
        const float(&m)[4][4] = QoFadedDraws.matrix.m;
        // The position stands in the last row, and its x equals the item's index because SetRow
        // places point i at x = i.
        const float expected[4][4] = {{kCos30, 0.0f, -0.5f, 0.0f},
                                      {0.0f, 1.0f, 0.0f, 0.0f},
                                      {0.5f, 0.0f, kCos30, 0.0f},
                                      {float(c.item), 1.0f, 0.0f, 1.0f}};
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_NEAR(m[r][k], expected[r][k], 1e-3f) << c.item << " " << r << k;
        // The cleared model handles are gone for good in this shop, so a new one is made for the
        // next case, and a complete one is left for the page check after the loop.
        ExtrasShop_Free(&world);
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        ASSERT_NE(Create(), nullptr);
    }
    ApiMenu_Reset();
    QoFadedDraws = QoFadedDrawRecord{};
    ExtrasShop_Draw(world.extrasShop);
    EXPECT_EQ(QoFadedDraws.calls, 0) << "only while the shop's page is on top";
}

TEST_F(ExtrasShopBuyTest, ThePanelShowsTheCurrentItemByItsState) {
    ASSERT_NE(Create(), nullptr);
    ExtrasDisplay* d = Display();
    d->slide = 0.5f;
    d->bounce = 1.2f;
    struct Case {
        int32_t item;
        int32_t texts;  // wrapped prints
        float y;        // of the last print
        float scale;
        uint8_t colour[3];
        int32_t icons;
        int32_t acceptText;
        float nameY;  // the first print: the item's name in white
        float nameScale;
    };
    const float middle = 0.5f * (Hud_ShopPanel.firstLine + Hud_ShopPanel.secondLine);
    const float first = Hud_ShopPanel.firstLine;
    // All scales carry the bounce of 1.2. A locked item prints its name and a red line at 0.6; a
    // buyable one prints the price in amber at full size, with an icon and the buy text. An owned
    // item makes a single print, so its first and last call are the same one, halfway between the
    // two lines at 0.8.
    const Case cases[] = {
        {2, 2, Hud_ShopPanel.secondLine, 0.6f * 1.2f, {255, 0, 0}, 0, -1, first, 0.6f * 1.2f},
        {0,
         2,
         Hud_ShopPanel.secondLine,
         1.2f,
         {255, 191, 0},
         1,
         kExtrasShopBuyText,
         first,
         0.6f * 1.2f},
        {3, 1, middle, 0.8f * 1.2f, {255, 255, 255}, 0, -1, middle, 0.8f * 1.2f},
    };
    for (const Case& c : cases) {
        ApiTextResetForTests();
        PickupIconRecordResetForTests();
        ShopPanelSeamsResetForTests();
        // Set directly and not through a move, which would put the slide back to 0 and with it the
        // alpha of 64 (0.5 x 128).
        d->current = c.item;
        ExtrasShop_DrawInfo(world.extrasShop);
        EXPECT_EQ(ApiText_LastCall.calls, c.texts) << c.item;
        EXPECT_FLOAT_EQ(ApiText_LastCall.y, c.y) << c.item;
        EXPECT_FLOAT_EQ(ApiText_LastCall.xScale, c.scale) << c.item;
        EXPECT_EQ(ApiText_LastCall.colour[0], c.colour[0]) << c.item;
        EXPECT_EQ(ApiText_LastCall.colour[1], c.colour[1]) << c.item;
        EXPECT_EQ(ApiText_LastCall.colour[2], c.colour[2]) << c.item;
        EXPECT_EQ(ApiText_LastCall.colour[3], 64) << "alpha: slide x 128";
        const ApiTextCall& name = ApiText_FirstCall;
        EXPECT_STREQ(name.text, "Extra name") << c.item;
        EXPECT_FLOAT_EQ(name.y, c.nameY) << c.item;
        EXPECT_FLOAT_EQ(name.xScale, c.nameScale) << c.item;
        EXPECT_FLOAT_EQ(name.yScale, c.nameScale) << c.item;
        // The bitwise and of three bytes is 255 only when each of them is 255, so one check covers
        // white.
        EXPECT_EQ(name.colour[0] & name.colour[1] & name.colour[2], 255) << c.item;
        EXPECT_EQ(name.colour[3], 64) << c.item;
        EXPECT_EQ(Pickups_IconRecord.calls, c.icons) << c.item;
        EXPECT_EQ(Hud_ButtonPromptRecord.calls, 1);
        EXPECT_EQ(Hud_ButtonPromptRecord.acceptPrompt, kExtrasShopAcceptPrompt);
        EXPECT_EQ(Hud_ButtonPromptRecord.backPrompt, kExtrasShopBackPrompt);
        EXPECT_EQ(Hud_ButtonPromptRecord.acceptText, c.acceptText) << c.item;
    }
    // The loop ended on the owned item, which has no price line; for item 0, which is buyable, the
    // price is the last print.
    d->current = 0;
    ExtrasShop_DrawInfo(world.extrasShop);
    EXPECT_STREQ(ApiText_LastCall.text, "100") << "the price";

    ApiMenu_Reset();
    ApiTextResetForTests();
    ExtrasShop_DrawInfo(world.extrasShop);
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "only while the shop's page is on top";
}

TEST_F(ExtrasShopTest, TheCameraLooksFromTheShopCamAtTheCurrentItem) {
    // Three points but two extras, each point with its own x, so a target x of 2 shows that item 1
    // was looked up at path point 1.
    SetPaths({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}});
    AddExtra(1);
    AddExtra(1);
    ASSERT_NE(Create(), nullptr);
    Display()->current = 1;
    // The nines are markers that no path here contains: a successful call replaces them, and a
    // refused one must leave them untouched.
    QoVec position = {9, 9, 9}, target = {9, 9, 9};
    EXPECT_TRUE(ExtrasShop_IsOpen(world.extrasShop));
    ASSERT_TRUE(ExtrasShop_GetCamera(world.extrasShop, &position, &target));
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 5.0f);
    EXPECT_EQ(position.z, -10.0f);
    EXPECT_EQ(target.x, 2.0f);

    struct Case {
        const char* name;
        void (*set)(ExtrasShopTest* t);
    };
    const Case cases[] = {
        {"another page on top", [](ExtrasShopTest*) { ApiMenu_PushPage(19, -1); }},
        {"no page", [](ExtrasShopTest*) { ApiMenu_Reset(); }},
        {"a camera path of one point",
         [](ExtrasShopTest* t) {
             t->Display()->shopCam = &t->paths[0];
             t->paths[0].pointCount = 1;
         }},
        {"no camera path", [](ExtrasShopTest* t) { t->Display()->shopCam = nullptr; }},
    };
    // Only the menu page is restored between cases. The last two alter the display's camera path
    // and leave it altered, so a case that needs a working camera belongs before them.
    for (const Case& c : cases) {
        ApiMenu_Reset();
        ApiMenu_PushPage(kExtrasShopPage, -1);
        c.set(this);
        position = target = {9, 9, 9};
        EXPECT_FALSE(ExtrasShop_GetCamera(world.extrasShop, &position, &target)) << c.name;
        EXPECT_EQ(position.x, 9.0f) << c.name;
        EXPECT_EQ(target.x, 9.0f) << c.name;
    }
    EXPECT_FALSE(ExtrasShop_GetCamera(nullptr, &position, &target));
    EXPECT_FALSE(ExtrasShop_IsOpen(nullptr));
}

TEST_F(ExtrasShopTest, APathWhoseCountPassesItsPointsIsNoPath) {
    SetRow(3);
    AddExtra(1);
    // Changed after SetRow, which sets the capacity equal to the count, and before Create, where
    // the path is looked up.
    paths[0].pointCapacity = 2;  // claims 3 points, holds 2
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(Display()->extrasPath, nullptr);
    EXPECT_EQ(Display()->count, 0);
    // With no items the last index would be count - 1 = -1, so the move has to leave current at 0,
    // and the accept bit has nothing to buy.
    EXPECT_FALSE(Input(kExtrasInputRight | kExtrasInputAccept));
    EXPECT_EQ(Display()->current, 0);
}

}  // namespace
