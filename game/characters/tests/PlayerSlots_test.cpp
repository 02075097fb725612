/*
 * Exercises the player slot table and what is built on it: the current characters, the searches by
 * distance, type and view, views and pads, the two-entry player list, the bus-stop party and the
 * saved party. A test usually places characters in PlayerCharacters through the fixture, sets the
 * globals that the called function reads, and then checks the return value together with the
 * globals it wrote. That state is global, so the fixture resets it before and after each test and
 * puts back the values it overwrites itself. The characters live in the fixture and the table only
 * points at them.
 */
#include "game/characters/PlayerSlots.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/framework/CharViewSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gizmokinds/CharCounterRecord.h"
#include "game/interactions/Tagging.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bit 0x1 means in use and 0x2000 means active. The two are separate conditions, so tests write
// 0x1 or 0x2000 alone to get a character that meets just one of them.
constexpr uint32_t kInUseActive = 0x1 | 0x2000;
constexpr uint32_t kPlayer = 0x100;
// Also the length of the type list given to the code, so type indices 0 to 3 exist and an index
// such as 99 lies outside it.
constexpr int32_t kTypes = 4;

// Holds the characters and types that the globals point to during a test. SetUp gives the same
// start each time: empty modules, four types with their data, eight blank characters, no world, no
// pool and free play off.
class PlayerSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are read before ResetAll runs, so TearDown puts back what was there
        // before the test, whatever the resets change.
        savedVariant = GameVariant;
        savedFreePlay = freePlay;
        savedWorld = WorldInfo_Current;
        savedTypes = PermCharTypes;
        savedTypeCount = PermCharTypeCount;
        savedPool = g_frameworkPool;
        savedPads = Game_Pads;
        savedEye = GameCam_Main.eye;
        savedTarget = GameCam_Main.target;
        ResetAll();
        // Without a pool PlayerList_Init still has to provide its two records; most list tests run
        // that way, and only the arena test sets a pool.
        g_frameworkPool = nullptr;
        WorldInfo_Current = nullptr;
        freePlay = 0;
        for (int32_t t = 0; t < kTypes; ++t) {
            types[t] = {};
            types[t].typeId = int16_t(t);
            // The spare id differs from the type id by 100, so a check can tell which one was
            // read: type 2 has typeId 2 and spareId 102.
            types[t].spareId = int16_t(100 + t);
            types[t].gameData = &data[t];
            data[t] = {};
        }
        PermCharTypes = types;
        PermCharTypeCount = kTypes;
        // The slot table stores addresses of these elements, so the vector must not grow during a
        // test. Assigning eight again, as one test does, stays within the capacity and keeps the
        // addresses.
        chars.assign(8, GameObject{});
        for (GameObject& c : chars)
            c.playerIndex = -1;
    }
    void TearDown() override {
        // The reset comes before the restoring, so nothing it writes can overwrite the values put
        // back below.
        ResetAll();
        GameVariant = savedVariant;
        freePlay = savedFreePlay;
        WorldInfo_Current = savedWorld;
        PermCharTypes = savedTypes;
        PermCharTypeCount = savedTypeCount;
        g_frameworkPool = savedPool;
        Game_Pads = savedPads;
        GameCam_Main.eye = savedEye;
        GameCam_Main.target = savedTarget;
    }
    // Static, since it touches only global state and no fixture member. It runs at both ends of a
    // test, so neither an earlier test nor this one can leave anything behind in these modules.
    static void ResetAll() {
        PlayerSlotsResetForTests();
        TaggingResetForTests();
        CharContextIdsResetForTests();
        PartySourceSeamsResetForTests();
        CharViewSeamsResetForTests();
        QoSeamsResetForTests();
    }
    // Character i, in use and active, player-controlled when asked, in slot
    // `slot` of the table.
    GameObject* Put(int32_t slot, int32_t i, bool controlled) {
        // Slot and character number are independent: Put(7, 2, true) places chars[2] in slot 7.
        // The flags are assigned, not added, so a test that needs other flags has to change them
        // after this call.
        GameObject* c = &chars[i];
        c->charFlags = kInUseActive | (controlled ? kPlayer : 0);
        PlayerCharacters[slot] = c;
        return c;
    }

    int32_t savedVariant = 0, savedFreePlay = 0, savedTypeCount = 0;
    WorldInfo* savedWorld = nullptr;
    CharTypeInfo* savedTypes = nullptr;
    MemoryManager* savedPool = nullptr;
    QoPad** savedPads = nullptr;
    QoVec savedEye = {}, savedTarget = {};
    CharTypeInfo types[kTypes] = {};
    // Each types[t] points at data[t], so a test sets abilities or flag words here and the code
    // under test finds them through the type.
    CharTypeData data[kTypes] = {};
    std::vector<GameObject> chars;
};

// ---- The table and the current characters -----------------------------------------

TEST_F(PlayerSlotsTest, UpdateCurrentFollowsTheFirstTwoEntriesAndTheirRiders) {
    struct Case {
        bool first, firstControlled, firstRides, second, secondControlled, secondRides;
        int32_t current0, current1;  // character index, -1 null; 4 and 5 are the riders
    };
    // Controlled characters move up to fill the first place, and a riding one is replaced by its
    // rider. In the fifth row entry 0 is not controlled and entry 1 rides, so place 0 gets
    // chars[5] and place 1 stays null.
    const Case cases[] = {
        {true, true, false, true, true, false, 0, 1},
        {true, true, true, true, true, true, 4, 5},
        {true, true, false, true, false, false, 0, -1},
        {false, false, false, true, true, false, 1, -1},  // entry 0 empty
        {true, false, false, true, true, true, 5, -1},
        {true, false, false, true, false, false, -1, -1},
        {false, false, false, false, false, false, -1, -1},
    };
    for (const Case& k : cases) {
        // Each row starts from an empty table and blank characters; otherwise an entry that a row
        // leaves out would still hold the character of the row before.
        Players_ClearSlots();
        chars.assign(8, GameObject{});
        if (k.first) {
            GameObject* c = Put(0, 0, k.firstControlled);
            c->rider = &chars[4];
            c->ridingByte = k.firstRides ? 1 : 0;
        }
        if (k.second) {
            GameObject* c = Put(1, 1, k.secondControlled);
            c->rider = &chars[5];
            c->ridingByte = k.secondRides ? 1 : 0;
        }
        // The value 0.5 is neither of the two expected results, so the check below fails unless
        // the call writes the weight: 1 with a second current character, 0 without one.
        CharViews_SplitWeight = 0.5f;
        Players_UpdateCurrent();
        const int32_t c0 = k.current0, c1 = k.current1;
        EXPECT_EQ(CurrentPlayerChar[0], c0 < 0 ? nullptr : &chars[c0]);
        EXPECT_EQ(CurrentPlayerChar[1], c1 < 0 ? nullptr : &chars[c1]);
        EXPECT_EQ(CharViews_SplitWeight, c1 < 0 ? 0.0f : 1.0f);
    }
}

TEST_F(PlayerSlotsTest, SlotPartnerAndControlCounts) {
    GameObject* a = Put(0, 0, true);
    GameObject* b = Put(1, 1, false);
    // Slot 7 shows the difference in reach: this character counts among the controlled ones, but
    // the partner and both-present queries look at entries 0 and 1 only.
    GameObject* c = Put(7, 2, true);
    EXPECT_EQ(Players_SlotOf(c), 7);
    EXPECT_EQ(Players_SlotOf(&chars[3]), -1);
    EXPECT_EQ(Players_SlotOf(nullptr), -1);
    EXPECT_EQ(Players_CountControlled(), 2);
    EXPECT_EQ(Players_BothPresent(), 0);
    EXPECT_EQ(Players_GetPartner(a), nullptr);  // b is not player-controlled
    // The condition is on the partner and not on the one who asks: b is not controlled itself, yet
    // it gets a, because a is.
    EXPECT_EQ(Players_GetPartner(b), a);
    EXPECT_EQ(Players_GetPartner(c), nullptr);  // not entry 0 or 1
    b->charFlags |= kPlayer;
    EXPECT_EQ(Players_BothPresent(), 1);
    EXPECT_EQ(Players_GetPartner(a), b);
    PlayerCharacters[0] = nullptr;
    EXPECT_EQ(Players_BothPresent(), 0);
    EXPECT_EQ(Player_GetCharacter(7), c);
    EXPECT_EQ(Player_GetCharacter(32), nullptr);
    EXPECT_EQ(Player_GetCharacter(-1), nullptr);
}

TEST_F(PlayerSlotsTest, FindActiveByTypePassesCharactersInUseButInactive) {
    GameObject* idle = Put(0, 0, false);
    idle->charFlags = 0x1;  // in use, not active
    idle->typeIndex = 2;
    GameObject* other = Put(1, 1, false);
    other->typeIndex = 1;
    GameObject* unused = Put(2, 2, false);
    unused->charFlags = 0x2000;  // active, not in use
    unused->typeIndex = 2;
    GameObject* active = Put(3, 3, false);
    active->typeIndex = 2;
    // Slots 0 and 2 have the right type but lack one of the two flags, and slot 1 has another
    // type, so the search must go on to slot 3.
    EXPECT_EQ(Players_FindActiveByType(2), active);
    EXPECT_EQ(Players_FindActiveByType(3), nullptr);
}

TEST_F(PlayerSlotsTest, FindWithinComparesSquaredDistancesToTheCentre) {
    GameObject* far = Put(0, 0, true);
    far->centre = {2.0f, 0.0f, 0.0f};  // exactly 2 units: not below 4
    GameObject* ai = Put(1, 1, false);
    ai->centre = {0.5f, 0.0f, 0.0f};  // near but not player-controlled
    GameObject* near = Put(2, 2, true);
    near->centre = {0.0f, 1.5f, 0.0f};
    near->pos = {50.0f, 0.0f, 0.0f};  // the position does not count
    const QoVec origin = {0.0f, 0.0f, 0.0f};
    float d = -1.0f;
    // The limit is a squared distance and must be strictly undercut. The character at 2 units
    // gives 4, which is not below 4; the one at 1.5 units gives 2.25, and that squared value is
    // also what the call reports.
    EXPECT_EQ(Players_FindWithin(&origin, 4.0f, &d), near);
    EXPECT_FLOAT_EQ(d, 2.25f);
    EXPECT_EQ(Players_FindWithin(&origin, 2.0f, nullptr), nullptr);
    // Both controlled characters are now within the limit, and the one in slot 0 is returned
    // although slot 2 is nearer: the first match in slot order wins, not the nearest.
    EXPECT_EQ(Players_FindWithin(&origin, 4.01f, &d), far);
    EXPECT_FLOAT_EQ(d, 4.0f);
}

TEST_F(PlayerSlotsTest, NearestAndFarthestKeepTheEarlierSlotOnTiesAndHonourTheMask) {
    data[1].abilities = 0x4;
    data[2].abilities = 0x1;
    const QoVec origin = {0.0f, 0.0f, 0.0f};
    GameObject* a = Put(0, 0, true);
    a->pos = {3.0f, 0.0f, 0.0f};
    a->type = &types[1];
    GameObject* b = Put(1, 1, true);
    b->pos = {0.0f, 0.0f, 3.0f};  // ties with a
    b->type = &types[2];
    GameObject* c = Put(2, 2, true);
    c->pos = {1.0f, 0.0f, 0.0f};
    c->type = &types[1];
    GameObject* d = Put(3, 3, false);  // not player-controlled: never chosen
    d->pos = {0.1f, 0.0f, 0.0f};

    GameObject* found = nullptr;
    float dist = 0.0f;
    // With 0 as the fourth argument the abilities do not matter. The squared distances are 9 for
    // a, 9 for b and 1 for c.
    ASSERT_TRUE(Players_FindNearest(&origin, &found, &dist, 0, 0));
    EXPECT_EQ(found, c);
    EXPECT_FLOAT_EQ(dist, 1.0f);
    ASSERT_TRUE(Players_FindFarthest(&origin, &found, &dist, 0, 0));
    EXPECT_EQ(found, a);  // a and b tie: the earlier slot
    EXPECT_FLOAT_EQ(dist, 9.0f);
    // A 1 here turns the ability mask on. Only b has bit 0x1 through its type, so it is chosen
    // although a is just as far and stands in an earlier slot.
    ASSERT_TRUE(Players_FindFarthest(&origin, &found, &dist, 1, 0x1));
    EXPECT_EQ(found, b);
    // One common bit is enough: c has just 0x4 of the mask 0x5 and still qualifies.
    ASSERT_TRUE(Players_FindNearest(&origin, &found, &dist, 1, 0x5));
    EXPECT_EQ(found, c);
    // Cleared so that the check after the failed search does not see the character found by the
    // search before it.
    found = nullptr;
    EXPECT_FALSE(Players_FindNearest(&origin, &found, &dist, 1, 0x8));
    EXPECT_EQ(found, nullptr);
}

TEST_F(PlayerSlotsTest, CountDeactivatingCountsStagesThreeAndFour) {
    const int8_t stages[] = {2, 3, 4, 4, 5};
    for (int32_t i = 0; i < 5; ++i) {
        // Control alternates from slot to slot to show that it plays no part: of the two
        // characters counted in the end, chars[1] is not controlled and chars[2] is.
        GameObject* c = Put(i, i, i % 2 == 0);
        c->ctx.contextId = 23;
        c->ctx.ctxKind = stages[i];  // the knock-out kind
    }
    chars[3].ctx.contextId = 7;                 // another context
    EXPECT_EQ(Players_CountDeactivating(), 0);  // the context does not exist
    CharContextId_Deactivated = 23;
    // Stages 3, 4 and 4 qualify, but chars[3] was moved to another context, so chars[1] and
    // chars[2] remain.
    EXPECT_EQ(Players_CountDeactivating(), 2);
}

TEST_F(PlayerSlotsTest, SortInViewKeepsTheFarthestFirstAndReplacesTheLastWhenFull) {
    GameCam_Main.eye = {0.0f, 0.0f, 0.0f};
    GameCam_Main.target = {0.0f, 0.0f, 1.0f};
    // Slot and distance along the view: slot 1 stands behind the camera.
    const struct {
        int32_t slot;
        float z;
    } placed[] = {{0, 2.0f}, {1, -3.0f}, {2, 1.0f}, {3, 3.0f}, {4, 4.0f}, {5, 0.5f}};
    for (int32_t i = 0; i < 6; ++i)
        Put(placed[i].slot, i, false)->pos = {0.0f, 0.0f, placed[i].z};

    GameObject* out[8] = {};
    // Six characters are placed and five returned: the one at -3 lies behind the eye, which looks
    // along positive z.
    ASSERT_EQ(Players_SortInView(out, 8), 5);
    const int32_t sorted[] = {4, 3, 0, 2, 5};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(out[k], &chars[sorted[k]]) << k;

    // A full list of 3: slot 2 drops out when slot 4 comes in, and slot 5,
    // nearer than every kept one, replaces the last one.
    GameObject* three[3] = {};
    // After slots 0, 2 and 3 the list holds distances 3, 2, 1; slot 4 makes it 4, 3, 2; slot 5
    // then makes it 4, 3, 0.5. A full list therefore need not hold the farthest characters:
    // chars[0] at distance 2 is gone.
    ASSERT_EQ(Players_SortInView(three, 3), 3);
    EXPECT_EQ(three[0], &chars[4]);
    EXPECT_EQ(three[1], &chars[3]);
    EXPECT_EQ(three[2], &chars[5]);

    // No room, or no array to write to, gives a count of 0.
    EXPECT_EQ(Players_SortInView(three, 0), 0);
    EXPECT_EQ(Players_SortInView(nullptr, 3), 0);
}

TEST_F(PlayerSlotsTest, SortInViewTakesAllThirtyTwoSlots) {
    GameCam_Main.eye = {0.0f, 0.0f, 0.0f};
    GameCam_Main.target = {1.0f, 0.0f, 0.0f};
    std::vector<GameObject> many(kPlayerSlots);
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        // As 7 and 32 have no common factor, each distance from 1 to 32 occurs once, in mixed
        // order: 1, 8, 15, 22, 29, 4 and so on. Sorted farthest first, place k must hold 32 - k.
        // The test sets no flags on these characters, so the sort may not depend on them.
        many[i].pos = {float((i * 7) % kPlayerSlots + 1), 0.0f, 0.0f};
        PlayerCharacters[i] = &many[i];
    }
    GameObject* out[kPlayerSlots] = {};
    ASSERT_EQ(Players_SortInView(out, kPlayerSlots), kPlayerSlots);
    for (int32_t k = 0; k < kPlayerSlots; ++k)
        EXPECT_EQ(out[k]->pos.x, float(kPlayerSlots - k)) << k;
}

TEST_F(PlayerSlotsTest, FreeplayToggleTest) {
    AreaData area = {};
    WorldInfo world;
    world.area = &area;
    struct Case {
        int32_t freePlay, hintBlocked;
        uint32_t areaFlags;
        uint8_t currentRides;
        bool expected;
    };
    // The toggle needs all of these at once: free play on, no blocked hint, area bit 0x40 clear
    // and a current character that is not riding. The 0x80 row shows that another area bit does
    // not matter.
    const Case cases[] = {
        {1, 0, 0, 0, true},     {0, 0, 0, 0, false},   {1, 1, 0, 0, false},
        {1, 0, 0x40, 0, false}, {1, 0, 0x80, 0, true}, {1, 0, 0, 1, false},
    };
    for (const Case& k : cases) {
        freePlay = k.freePlay;
        area.flags = k.areaFlags;
        WorldInfo_Current = &world;
        GameObject* c = Put(0, 0, true);
        c->ridingByte = k.currentRides;
        // Set directly and not through Players_UpdateCurrent, which would put the rider in place
        // of a riding character and so hide the riding byte this case is about.
        CurrentPlayerChar[0] = c;
        EXPECT_EQ(Players_CanToggleFreeplay(k.hintBlocked), k.expected)
            << k.freePlay << k.hintBlocked << k.areaFlags << int(k.currentRides);
    }
}

// ---- Views and pads ----------------------------------------------------------------

TEST_F(PlayerSlotsTest, ViewsFollowTheTwoViewModeThenTheSplitSetThenTheDefault) {
    // Slot 3, character 0 and player index 1 are all different, so using one in place of another
    // shows up: the split index is looked up by slot, the player's own view by player index.
    GameObject* c = Put(3, 0, true);
    c->playerIndex = 1;
    GameView* fallback = CharViews_DefaultView();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(Char_GetView(c), fallback);
    EXPECT_EQ(Char_GetViewSlot(c), 0);

    CharViews_SlotSplitIndex[3] = 2;
    EXPECT_EQ(Char_GetViewSlot(c), 0);  // the set is not active
    CharViews_SplitSetActive = 1;
    EXPECT_EQ(Char_GetViewSlot(c), 2);
    EXPECT_EQ(Char_GetView(c), CharViews_SplitView(2));
    // A negative index means that the slot has no split view of its own. View slot 0 is used then,
    // even while the set is active.
    CharViews_SlotSplitIndex[3] = -1;
    EXPECT_EQ(Char_GetViewSlot(c), 0);
    EXPECT_EQ(Char_GetViewSlot(&chars[1]), 0);  // not in the table

    GameView* own = CharViews_SplitView(3);
    CharViews_PlayerViews[1] = own;
    EXPECT_EQ(Char_GetView(c), CharViews_SplitView(0));  // two-view mode off
    CharViews_TwoViewMode = 1;
    EXPECT_EQ(Char_GetView(c), own);
    // Index 2 is past the two players, so two-view mode has no view for this character and the
    // choice falls through to the split set.
    c->playerIndex = 2;
    EXPECT_EQ(Char_GetView(c), CharViews_SplitView(0));
    // A null character gets the default view, even with both the split set and two-view mode
    // switched on.
    EXPECT_EQ(Char_GetView(nullptr), fallback);
}

TEST_F(PlayerSlotsTest, PadIndexIsFoundAmongTheGamesPads) {
    QoPad* pads[4] = {};
    // This address does not belong to a pad and must not be read through as one; the entries only
    // need to be nonnull. Entries 1 and 2 share it, so the results 1 and 2 can only come from the
    // pad number in the input record.
    QoPad* somePad = reinterpret_cast<QoPad*>(&pads[0]);
    pads[1] = pads[2] = somePad;
    Game_Pads = pads;
    PadInput input = {};
    GameObject* c = &chars[0];
    EXPECT_EQ(Char_GetPadIndex(c), -1);  // no input record
    EXPECT_EQ(Char_GetPadIndex(nullptr), -1);
    c->control = &input;
    // Pads 0 and 3 are within the array but their entries are null; 4, -1 and 1000 are outside it
    // and must be refused before the array is indexed.
    const struct {
        int32_t pad, expected;
    } cases[] = {{1, 1}, {2, 2}, {0, -1}, {3, -1}, {4, -1}, {-1, -1}, {1000, -1}};
    for (const auto& k : cases) {
        input.pad = k.pad;
        EXPECT_EQ(Char_GetPadIndex(c), k.expected) << k.pad;
    }
    Game_Pads = nullptr;
    input.pad = 1;
    EXPECT_EQ(Char_GetPadIndex(c), -1);
}

// ---- The player list ------------------------------------------------------------

TEST_F(PlayerSlotsTest, InitSetsTwoRecordsTheColoursAndTheStarts) {
    // Filled with values unlike the initial ones, so the checks further down prove that
    // PlayerList_Init resets the start places and does not merely find them empty.
    PlayerStarts[5] = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}, 6, 0x1234};
    PlayerList_Init();
    ASSERT_EQ(PlayerList.count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        const PlayerRecord* r = Players_Get(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->curType, -1);
        EXPECT_EQ(r->formA, -1);
        EXPECT_EQ(r->formB, -1);
        EXPECT_EQ(r->colour, 0xFFFF0080u);
        EXPECT_EQ(r->timer, 0.0f);
    }
    EXPECT_EQ(Players_Get(2), nullptr);
    EXPECT_EQ(Players_Get(-1), nullptr);
    for (uint32_t colour : PlayerColours)
        EXPECT_EQ(colour, 0xFFFF0080u);
    EXPECT_EQ(PlayerColours_Extra, 0xFF7F0080u);
    ASSERT_NE(PlayerColours_DefaultBlock, nullptr);
    EXPECT_EQ(PlayerStarts[5].index, -1);
    EXPECT_EQ(PlayerStarts[5].pos.x, 0.0f);
    EXPECT_EQ(PlayerStarts[5].values[1], 0.0f);
    EXPECT_EQ(PlayerStarts[5].heading, 0);
    // These records belong to the 32 table slots, not to the two players of the list, so 31 is
    // still valid here while Players_Get already returns null for 2.
    EXPECT_NE(Players_SlotRecord(31), nullptr);
    EXPECT_EQ(Players_SlotRecord(32), nullptr);
    EXPECT_EQ(Players_SlotRecord(-1), nullptr);
}

TEST_F(PlayerSlotsTest, RecordsComeFromTheFrameworkPoolAndGoBackWhole) {
    TestArenaPool arena("PlayerListTest");
    g_frameworkPool = &arena.pool;
    PlayerList_Init();
    ASSERT_NE(PlayerList.records, nullptr);
    // Compared as integers, because ordering pointers into unrelated blocks has no defined result.
    // The range check proves that the records came from the pool.
    const uintptr_t at = reinterpret_cast<uintptr_t>(PlayerList.records);
    EXPECT_TRUE(at >= arena.start && at < arena.end);
    PlayerList_Init();  // a second set-up does not keep the first block
    PlayerList_Free();
    EXPECT_EQ(PlayerList.count, 0);
    EXPECT_EQ(Players_Get(0), nullptr);
    // Two set-ups and a single free leave nothing allocated, so the second set-up must have given
    // the first block back.
    EXPECT_TRUE(arena.AllReturned());
    PlayerList_Free();  // twice: nothing more
    EXPECT_TRUE(arena.AllReturned());
    // The arena is a local and is destroyed before TearDown runs, so the global must stop pointing
    // at its pool here.
    g_frameworkPool = nullptr;
}

TEST_F(PlayerSlotsTest, TypesAndFormsFollowFlagWordTwo) {
    // In the second flag word, bit 0x100000 makes the type the player's form A and 0x200000 makes
    // it form B. A form of -1 means none is known.
    data[1].flagWords[1] = 0x100000;
    data[2].flagWords[1] = 0x200000;
    data[3].flagWords[1] = 0x300000;  // both: the first form wins
    PlayerList_Init();
    const int16_t list[] = {1, 2};
    PlayerList_SetTypes(list);
    EXPECT_EQ(Players_Get(0)->curType, 1);
    EXPECT_EQ(Players_Get(0)->formA, 1);
    EXPECT_EQ(Players_Get(0)->formB, -1);
    EXPECT_EQ(Players_Get(1)->curType, 2);
    EXPECT_EQ(Players_Get(1)->formA, -1);
    EXPECT_EQ(Players_Get(1)->formB, 2);

    Players_Get(0)->curType = 3;
    // The old form B, 2, survives the refresh: a type outside the list changes no form and does
    // not clear the ones already there.
    Players_Get(1)->curType = 99;  // outside the type list: no form
    PlayerList_RefreshForms();
    EXPECT_EQ(Players_Get(0)->formA, 3);
    EXPECT_EQ(Players_Get(0)->formB, -1);
    EXPECT_EQ(Players_Get(1)->formB, 2);
    // A null list is accepted and leaves the current types alone.
    PlayerList_SetTypes(nullptr);
    EXPECT_EQ(Players_Get(0)->curType, 3);
}

TEST_F(PlayerSlotsTest, FindTypeMatchesTheWordsWhichNames) {
    PlayerList_Init();
    *Players_Get(0) = {5, 6, 7, 0, 0.0f};
    *Players_Get(1) = {8, 9, 6, 0, 0.0f};
    // The second number picks the field to compare: 1 the current type, 2 form A, 3 form B, 4 any
    // of the three. Type 6 is form A of player 0 and form B of player 1, so 2 and 3 give different
    // players; 0, -1 and 5 match nothing.
    const struct {
        int32_t type, which;
        bool found;
        int32_t player;
    } cases[] = {
        {5, 1, true, 0},   {6, 1, false, -1},  {6, 2, true, 0},   {6, 3, true, 1},
        {9, 2, true, 1},   {7, 4, true, 0},    {9, 4, true, 1},   {8, 4, true, 1},
        {5, 0, false, -1}, {5, -1, false, -1}, {5, 5, false, -1}, {4, 4, false, -1},
    };
    for (const auto& k : cases) {
        // Starts at -1 for each row, so a failed search must not leave a player number behind.
        int32_t player = -1;
        EXPECT_EQ(PlayerList_FindType(k.type, k.which, &player), k.found) << k.type << k.which;
        EXPECT_EQ(player, k.player) << k.type << k.which;
    }
}

TEST_F(PlayerSlotsTest, ApplyFormSwapsEachPlayersOwnCharacter) {
    PlayerList_Init();
    *Players_Get(0) = {1, 2, 3, 0, 0.0f};
    *Players_Get(1) = {1, -1, 3, 0, 0.0f};
    GameObject* first = Put(0, 0, true);
    first->typeIndex = 1;
    // The argument uses the same numbers as the search by field: 2 makes form A the current type,
    // 3 makes it form B. A player whose form is -1 keeps the current type.
    PlayerList_ApplyForm(2);
    EXPECT_EQ(Players_Get(0)->curType, 2);
    EXPECT_EQ(Players_Get(1)->curType, 1);  // no first form: the type stays
    // No model is loaded for the form here: the swap leaves the character as
    // it is (the swap itself is tested with the character creation).
    EXPECT_EQ(first->typeIndex, 1);
    GameObject* second = Put(1, 1, true);
    second->typeIndex = 1;
    PlayerList_ApplyForm(3);
    // The records change even though no character could be swapped, so the list's type and the
    // character's typeIndex may differ after this call.
    EXPECT_EQ(Players_Get(0)->curType, 3);
    EXPECT_EQ(Players_Get(1)->curType, 3);
    EXPECT_EQ(second->typeIndex, 1);
}

TEST_F(PlayerSlotsTest, TimersAndControlledQueriesOverTheList) {
    // With no records there is nothing that could fail the condition, so both "all" queries are
    // true before PlayerList_Init, while the search for a position finds nothing.
    EXPECT_TRUE(PlayerList_AllTimersAtLeast(5.0f));  // empty list
    EXPECT_TRUE(PlayerList_AllControlled());
    EXPECT_FALSE(PlayerList_FirstControlledPos(nullptr));
    PlayerList_Init();
    Players_Get(0)->timer = 2.0f;
    Players_Get(1)->timer = 1.0f;
    EXPECT_TRUE(PlayerList_AllTimersAtLeast(1.0f));
    // The smaller timer, 1.0, decides, and the limit itself is enough: 1.0 passes and 1.5 does
    // not.
    EXPECT_FALSE(PlayerList_AllTimersAtLeast(1.5f));

    EXPECT_TRUE(PlayerList_AllControlled());  // no entries at all
    GameObject* b = Put(1, 1, true);
    b->pos = {1.0f, 2.0f, 3.0f};
    Put(2, 2, false);  // past the list's count: not looked at
    EXPECT_TRUE(PlayerList_AllControlled());
    EXPECT_EQ(PlayerList_CountControlled(), 1);
    QoVec pos = {};
    ASSERT_TRUE(PlayerList_FirstControlledPos(&pos));
    EXPECT_EQ(pos.z, 3.0f);
    Put(0, 0, false);
    // An empty entry does not count against the condition, but a filled one that is not controlled
    // does.
    EXPECT_FALSE(PlayerList_AllControlled());
    EXPECT_EQ(PlayerList_CountControlled(), 1);
}

// ---- The bus-stop party -----------------------------------------------------------

TEST_F(PlayerSlotsTest, AssignNumbersThreeOfFivePlayersFirst) {
    // Five active characters, the two player-controlled ones in slots 2 and 4.
    GameObject* c0 = Put(0, 0, false);
    GameObject* c1 = Put(1, 1, false);
    GameObject* c2 = Put(2, 2, true);
    GameObject* c3 = Put(3, 3, false);
    GameObject* c4 = Put(4, 4, true);
    GameObject* idle = Put(5, 5, true);
    idle->charFlags = 0x1 | kPlayer;  // not active: passed by
    BusStopCount = 3;
    // Numbers count down from the party size, first over the controlled characters in slot order,
    // then over the others: slot 2 gets 3, slot 4 gets 2, slot 0 gets 1, and the rest get 0. The
    // place in the list is the size minus the number, so number 3 stands at place 0.
    BusStop_Assign();
    EXPECT_EQ(c2->partyOrder, 3);
    EXPECT_EQ(c4->partyOrder, 2);
    EXPECT_EQ(c0->partyOrder, 1);
    EXPECT_EQ(c1->partyOrder, 0);
    EXPECT_EQ(c3->partyOrder, 0);
    EXPECT_EQ(idle->partyOrder, 0);
    EXPECT_EQ(BusStopList[0], c2);
    EXPECT_EQ(BusStopList[1], c4);
    EXPECT_EQ(BusStopList[2], c0);
    EXPECT_EQ(BusStopList[3], nullptr);
    EXPECT_EQ(BusStop_GetCount(), 3);
    EXPECT_EQ(BusStop_GetOrder(c4), 2);
}

TEST_F(PlayerSlotsTest, OrderGoesThroughTheRiderAndResetClearsTheParty) {
    GameObject* c = Put(0, 0, true);
    GameObject* ridden = &chars[6];
    c->partyOrder = 2;
    EXPECT_EQ(BusStop_GetOrder(c), 2);
    ridden->partyOrder = 4;
    // A rider pointer is enough for the order to be read from that character. The riding byte,
    // which Players_UpdateCurrent needs, is not set here.
    c->rider = ridden;
    EXPECT_EQ(BusStop_GetOrder(c), 4);
    EXPECT_EQ(BusStop_GetOrder(nullptr), 0);
    BusStopCount = 2;
    BusStopList[1] = c;
    BusStop_Reset();
    EXPECT_EQ(BusStopCount, 0);
    EXPECT_EQ(BusStopList[1], nullptr);
    EXPECT_EQ(c->partyOrder, 0);
}

TEST_F(PlayerSlotsTest, AssignUsesAtMostThirtyTwoPlaces) {
    for (int32_t i = 0; i < 4; ++i)
        Put(i, i, false);
    BusStopCount = 200;  // more than the list holds
    BusStop_Assign();
    // The size is cut to the 32 places of the list before numbering, so the four characters get
    // 32, 31, 30 and 29 and stand at places 0 to 3.
    EXPECT_EQ(chars[0].partyOrder, 32);
    EXPECT_EQ(chars[3].partyOrder, 29);
    EXPECT_EQ(BusStopList[0], &chars[0]);
    EXPECT_EQ(BusStopList[3], &chars[3]);
}

TEST_F(PlayerSlotsTest, FillGivesMissingNumbersAndTagsIdlePlayers) {
    CharTypeInfo vehicle = {};
    vehicle.kindFlags = 0x2000;
    GameObject* p1 = Put(0, 0, false);  // player 1's own character is not steered
    p1->partyOrder = 0;
    p1->type = &vehicle;  // not free
    GameObject* p2 = Put(1, 1, true);
    p2->partyOrder = 3;
    GameObject* a = Put(2, 2, false);
    GameObject* b = Put(3, 3, false);
    GameObject* c = Put(4, 4, false);
    c->charFlags = 0x1;  // inactive: passed by
    BusStopCount = 3;
    BusStopList[0] = p2;
    CharContextId_BeenTakenOver = CharContext_FindByName("BeenTakenOver");  // control may change
    BusStop_Fill();
    // Number 3 is taken by player 2, so the free ones are given from 1 upwards in slot order. With
    // the place being 3 minus the number, a lands at place 2 and b at place 1.
    EXPECT_EQ(a->partyOrder, 1);
    EXPECT_EQ(b->partyOrder, 2);
    EXPECT_EQ(c->partyOrder, 0);
    EXPECT_EQ(BusStopList[2], a);
    EXPECT_EQ(BusStopList[1], b);
    // Place 0 is player 2's own; place 1 goes to player 1: b takes slot 0.
    EXPECT_EQ(PlayerCharacters[0], b);
    EXPECT_EQ(PlayerCharacters[3], p1);

    // Without a party nothing happens.
    BusStopCount = 0;
    // Taken away again so that any numbering done without a party would show. The slots must stay
    // as the first call left them, too.
    a->partyOrder = 0;
    BusStop_Fill();
    EXPECT_EQ(a->partyOrder, 0);
    EXPECT_EQ(PlayerCharacters[0], b);
    EXPECT_EQ(PlayerCharacters[3], p1);
}

TEST_F(PlayerSlotsTest, FillTagsTwoIdlePlayersToDifferentCharacters) {
    Put(0, 0, false);
    Put(1, 1, false);
    GameObject* a = Put(2, 2, false);
    GameObject* b = Put(3, 3, false);
    BusStopCount = 2;
    // Numbers and list places agree, as 2 - 2 = 0 for a and 2 - 1 = 1 for b, so only the tagging
    // is left to do. Player 1 takes place 0, and player 2 must then get place 1 and not the same
    // character.
    a->partyOrder = 2;
    b->partyOrder = 1;
    BusStopList[0] = a;
    BusStopList[1] = b;
    CharContextId_BeenTakenOver = CharContext_FindByName("BeenTakenOver");
    BusStop_Fill();
    EXPECT_EQ(PlayerCharacters[0], a);
    EXPECT_EQ(PlayerCharacters[1], b);
}

// ---- The saved party -------------------------------------------------------------

struct SaveFixture {
    CharCounterRecord counters = {7, 9};
    uint8_t torpedoes[4] = {3, 0, 0, 0};
};

TEST_F(PlayerSlotsTest, SaveModeNormalTakesTheCharactersTypesAndState) {
    GameVariant = kGameVariantTavi2;
    SaveFixture f;
    // The source's types are 20 to 22, unlike those of the characters, so a type taken from the
    // wrong side would show. In normal mode outside free play the characters' own types count, in
    // this variant too.
    for (int32_t i = 0; i < 3; ++i)
        PartySource_Current.entries[i] = {int16_t(20 + i), {0, 0}, 0};
    GameObject* a = Put(0, 0, true);
    a->typeIndex = 2;
    a->type = &types[2];
    a->counters = &f.counters;
    a->health = 5;
    a->maxHealth = 8;
    a->healthLevel = 2;
    a->savedFlag = 1;
    a->partyTimer = 1.5f;
    a->vehicleType = &types[3];
    a->custom = static_cast<void*>(&f);
    a->torpedoStock = f.torpedoes;
    a->stateBytes[1] = 1;
    GameObject* b = Put(1, 1, false);
    b->typeIndex = 3;
    b->inactive = 1;
    b->health = 1;
    b->maxHealth = 6;
    b->healthLevel = 1;
    b->savedFlag = 2;
    // A leftover from an earlier save; saving must overwrite everything behind the saved
    // characters with -1.
    SavedTypes[5] = 42;
    Players_SaveMode = kPartySaveNormal;

    EXPECT_EQ(Players_SaveParty(3), 2);  // slot 2 is empty
    EXPECT_EQ(SavedTypes[0], 2);
    EXPECT_EQ(SavedTypes[1], 3);
    for (int32_t i = 2; i < kPlayerSlots; ++i)
        EXPECT_EQ(SavedTypes[i], -1) << i;
    const SavedChar& s = SavedChars[0];
    EXPECT_EQ(s.counterA, 7);
    EXPECT_EQ(s.counterB, 9);
    // This is the type's spare id, 100 + 2, and not its type id.
    EXPECT_EQ(s.typeId2, 102);
    EXPECT_EQ(s.playerControlled, 1);
    EXPECT_EQ(s.health, 5);
    EXPECT_EQ(s.healthLevel, 2);
    EXPECT_EQ(s.flag, 1);
    EXPECT_EQ(s.timer, 1.5f);
    EXPECT_EQ(s.vehicleType, &types[3]);
    EXPECT_EQ(SavedCustom[0], static_cast<void*>(&f));
    EXPECT_EQ(SavedTorpedoCount[0], 3);
    const SavedChar& t = SavedChars[1];  // inactive, no counters, no type
    EXPECT_EQ(t.counterA, 0);
    EXPECT_EQ(t.typeId2, -1);
    EXPECT_EQ(t.playerControlled, 0);
    // Here the maximum 6 is saved and not the current 1, and level 4 instead of 1, while the
    // active character above kept its own 5 and 2.
    EXPECT_EQ(t.health, 6);
    EXPECT_EQ(t.healthLevel, 4);
    EXPECT_EQ(t.flag, 0);
    EXPECT_EQ(SavedTorpedoCount[1], 0);
    EXPECT_EQ(SavedCustom[1], nullptr);
}

TEST_F(PlayerSlotsTest, SaveReadyByteIsOnlyCleared) {
    CharContextId_WeaponIn = 7;
    const struct {
        int32_t state;
        uint8_t stateByte;
        uint32_t stateFlags1;
        uint8_t ready;
    } cases[] = {
        {7, 1, 0x200000, 0},  // in "WeaponIn"
        {3, 2, 0x200000, 0},  // second state byte 2
        {3, 0, 0, 0},         // byte 0 without the flag
        {3, 0, 0x200000, 1},  // byte 0 with the flag: kept
        {3, 1, 0, 1},         // kept
    };
    for (const auto& k : cases) {
        GameObject* c = Put(0, 0, true);
        c->ctx.contextId = k.state;
        c->stateBytes[1] = k.stateByte;
        c->stateFlags1 = k.stateFlags1;
        // Set before each save, because saving can clear this byte but does not set it. Starting
        // from 0, the rows that expect it to be kept would prove nothing.
        SavedChars[0].ready = 1;
        ASSERT_EQ(Players_SaveParty(1), 1);
        EXPECT_EQ(SavedChars[0].ready, k.ready) << k.state << int(k.stateByte);
    }
}

TEST_F(PlayerSlotsTest, SaveModeKindFourTakesTheSourcesTypesOfKindFourEntries) {
    GameVariant = 1;  // the source's two types are used only in variant 2
    PartySource_Current.entries[0] = {30, {0, 0}, 1};
    PartySource_Current.entries[1] = {31, {0, 0}, 4};
    PartySource_Current.entries[2] = {32, {0, 0}, 2};
    PartySource_Current.entries[3] = {33, {0, 0}, 4};
    GameObject* a = Put(0, 0, true);
    a->typeIndex = 1;
    Put(1, 1, true)->typeIndex = 2;
    Players_SaveMode = kPartySaveKind4;
    EXPECT_EQ(Players_SaveParty(4), 2);
    // The entries of kind 4 are matched to the saved characters in order, skipping the others:
    // entries 1 and 3 supply 31 and 33, and the characters' own types 1 and 2 are not used.
    EXPECT_EQ(SavedTypes[0], 31);
    EXPECT_EQ(SavedTypes[1], 33);
    EXPECT_EQ(SavedTypes[2], -1);
    // The mode holds for a single save and then falls back to normal, so it has to be set again
    // before the next one.
    EXPECT_EQ(Players_SaveMode, kPartySaveNormal);
}

TEST_F(PlayerSlotsTest, SaveModeKeepTypesLeavesTheSavedTypes) {
    GameVariant = 1;
    SavedTypes[0] = 11;
    SavedTypes[1] = 12;
    SavedTypes[2] = 13;
    Put(0, 0, true)->typeIndex = 1;
    Put(1, 1, false)->typeIndex = 2;
    Players_SaveMode = kPartySaveKeepTypes;
    EXPECT_EQ(Players_SaveParty(5), 2);
    EXPECT_EQ(SavedTypes[0], 11);
    EXPECT_EQ(SavedTypes[1], 12);
    // Only as many types are kept as characters were saved, here two; the old 13 behind them is
    // cleared.
    EXPECT_EQ(SavedTypes[2], -1);
    EXPECT_EQ(SavedChars[1].playerControlled, 0);
}

TEST_F(PlayerSlotsTest, SaveInVariantTwoWithAModeTakesTheSourcesTwoTypes) {
    GameVariant = kGameVariantTavi2;
    PartySource_Current.types[0] = 14;
    PartySource_Current.types[1] = 15;
    Put(0, 0, true)->typeIndex = 1;
    for (int32_t mode : {kPartySaveKind4, kPartySaveKeepTypes}) {
        Players_SaveMode = mode;
        SavedChars[0] = {};
        // Returns 2 with only one character in the table: the result comes from the source's two
        // types and not from the slots.
        EXPECT_EQ(Players_SaveParty(3), 2);
        EXPECT_EQ(SavedTypes[0], 14);
        EXPECT_EQ(SavedTypes[1], 15);
        EXPECT_EQ(SavedTypes[2], -1);
        EXPECT_EQ(SavedChars[0].playerControlled, 0);  // the loop is skipped
        EXPECT_EQ(Players_SaveMode, 0);
    }
}

TEST_F(PlayerSlotsTest, SaveWithAnEmptyFirstEntryOrAnOverlongCountSavesSafely) {
    for (int16_t& t : SavedTypes)
        t = 5;
    Put(1, 1, true);
    // Saving stops at the first empty slot, so the character in slot 1 is not reached and all the
    // old types are cleared.
    EXPECT_EQ(Players_SaveParty(4), 0);
    for (int16_t t : SavedTypes)
        EXPECT_EQ(t, -1);

    // A count beyond the source's entries stops at its end.
    std::vector<GameObject> many(kPlayerSlots);
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        many[i].typeIndex = i;
        PlayerCharacters[i] = &many[i];
    }
    EXPECT_EQ(Players_SaveParty(1000), kPlayerSlots);
    EXPECT_EQ(SavedTypes[31], 31);
    EXPECT_EQ(Players_SaveParty(-3), 0);
}

TEST_F(PlayerSlotsTest, SaveInFreePlayWithTheOverrideTakesTheSourcesTypes) {
    GameVariant = kGameVariantTavi2;
    freePlay = 1;
    PartySource_Override = 1;
    PartySource_Current.entries[0] = {40, {0, 0}, 0};
    Put(0, 0, true)->typeIndex = 1;
    EXPECT_EQ(Players_SaveParty(1), 1);
    // Without the override and free play, this variant saves the character's own type, which would
    // be 1 here.
    EXPECT_EQ(SavedTypes[0], 40);
}

TEST_F(PlayerSlotsTest, NothingSavedIsAnEmptyParty) {
    // Before any save (and after the reset) the saved party is empty: every
    // type is -1, so a selection made takes the "nothing saved" path and
    // never asks whether type 0's model is loaded.
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        EXPECT_EQ(SavedTypes[i], -1) << i;
    const int16_t defaults[] = {1, -1};
    CharSelect_State = 1;
    EXPECT_EQ(Players_ChooseTypeList(defaults), SavedTypes);
    CharSelect_State = 0;
}

TEST_F(PlayerSlotsTest, ChooseTypeListTable) {
    int16_t slotOfType[kTypes] = {0, -1, 1, -1};  // types 0 and 2 have models
    CharModel models[2] = {};
    CharModelTable table = {};
    table.typeCount = kTypes;
    table.models = models;
    table.modelCount = 2;
    table.slotOfType = slotOfType;
    table.types = types;
    AreaData area = {};
    WorldInfo world;
    world.area = &area;
    world.charModels = &table;
    WorldInfo_Current = &world;
    const int16_t defaults[] = {1, -1};
    struct Case {
        int32_t selection, freePlay;
        uint32_t areaFlags;
        int16_t saved0, saved1;
        bool savedList;
        int32_t selectionAfter;
    };
    // The first three rows have saved type 1, whose model is not loaded, so they get the saved
    // list only because state 3, free play or area bit 0x40 decides before the models are looked
    // at. In the fourth row both models are loaded, yet without a selection the defaults are used.
    const Case cases[] = {
        {3, 0, 0, 1, 1, true, 0},     // once the saved party, then cleared
        {0, 1, 0, 1, 1, true, 0},     // free play
        {0, 0, 0x40, 1, 1, true, 0},  // an area that keeps the saved party
        {0, 0, 0, 0, 2, false, 0},    // no selection made
        {1, 0, 0, -1, 2, true, 1},    // nothing saved
        {1, 0, 0, 0, -1, true, 1},    // first model loaded, no second
        {1, 0, 0, 0, 2, true, 1},     // both loaded
        {1, 0, 0, 0, 3, false, 1},    // second not loaded
        {1, 0, 0, 1, -1, false, 1},   // first not loaded
    };
    for (const Case& k : cases) {
        CharSelect_State = k.selection;
        freePlay = k.freePlay;
        area.flags = k.areaFlags;
        SavedTypes[0] = k.saved0;
        SavedTypes[1] = k.saved1;
        const int16_t* list = Players_ChooseTypeList(defaults);
        // Compares addresses: the function returns one of the two arrays itself and not a copy, so
        // a later change to SavedTypes is seen through the returned list.
        EXPECT_EQ(list, k.savedList ? SavedTypes : defaults)
            << k.selection << k.freePlay << k.areaFlags << k.saved0 << k.saved1;
        EXPECT_EQ(CharSelect_State, k.selectionAfter);
    }
}

TEST_F(PlayerSlotsTest, ClearCountersZeroesTheFirstTwoEntries) {
    CharCounterRecord r[3] = {{1, 2}, {3, 4}, {5, 6}};
    for (int32_t i = 0; i < 3; ++i)
        Put(i, i, true)->counters = &r[i];
    // The third record is the counterpart: it has counters as well, but stands in slot 2 and must
    // keep 5 and 6.
    Players_ClearCounters();
    EXPECT_EQ(r[0].counterA, 0);
    EXPECT_EQ(r[0].counterB, 0);
    EXPECT_EQ(r[1].counterA, 0);
    EXPECT_EQ(r[1].counterB, 0);
    EXPECT_EQ(r[2].counterA, 5);
    EXPECT_EQ(r[2].counterB, 6);
    // Covers both ways of having no counters, a character without a record and an empty entry.
    // Nothing is checked after the call; it only has to return without reading through a null
    // pointer.
    PlayerCharacters[0]->counters = nullptr;  // without a record: passed by
    PlayerCharacters[1] = nullptr;
    Players_ClearCounters();
}

}  // namespace
