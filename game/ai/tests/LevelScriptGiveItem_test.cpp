// "GiveItem": an item of a type handed to a named character, held, made
// current or default, or taken away again.
#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/FlowActions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LBItemSeams.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One character, Bob, whose default item slots are open, and three item types. Give runs the
// script line; the result is read from Bob's list of carried records and from LBItem_Record, which
// notes what the item code was asked to do.
class LevelScriptGiveItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        LBItemSeamsResetForTests();
        const char* const names[] = {"Key", "Rod", "Gem"};
        itemTypes = GizItemTypes_AttachNamesForTests(names, 3);
        ASSERT_NE(itemTypes, nullptr);
        // Every type can be held: it has a hold locator.
        for (int32_t i = 0; i < itemTypes->count; ++i)
            itemTypes->types[i].holdLocator.locator = 0;
        world.aiSys = &aiSys;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        spawns = std::make_unique<WareSpawnWorld>(&world, itemTypes);
        // An index of -1 leaves a slot open to any of the types, while a slot with another type's
        // index refuses the item, as the last test shows.
        for (CharDefaultItem& slot : typeData.defaultItems)
            slot = {-1, 0};
        type.gameData = &typeData;
        ch.type = &type;
        ch.pos = {1.0f, 2.0f, 3.0f};
        Char_ResetCarry(&ch);
        TestNamedChars::Install();
        TestNamedChars::rows[0] = {"Bob", &ch};
    }
    void TearDown() override {
        // The items are dropped while the spawn world still exists, because the carried records
        // point at items spawned in it.
        Char_DropAllItems(&ch);
        spawns.reset();
        WorldInfo_Current = savedWorld;
        TestNamedChars::Install();
        WareKitResetForTests();
        LBItemSeamsResetForTests();
        QoSeamsResetForTests();
    }
    static void Give(std::vector<const char*> words) {
        FlowActionTable[45].run(nullptr, nullptr, const_cast<char**>(words.data()),
                                int32_t(words.size()));
    }
    int32_t Carried(const GizItemType* t) {
        int32_t n = 0;
        // Records whose item pointer is null are passed over, and each match adds 1, so a type
        // carried twice counts as 2.
        for (CarriedItem* r = ch.carriedHead; r; r = r->next)
            n += r->item && r->item->type == t;
        return n;
    }
    const GizItemType* T(const char* name) { return GizItemTypes_FindByName(&world, name); }

    GizItemTypeList* itemTypes = nullptr;
    AISys aiSys;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<WareSpawnWorld> spawns;
    CharTypeData typeData{};
    CharTypeInfo type{};
    GameObject ch{};
};

// "rod" finds the type "Rod". With no options on the line the new item is held and current at
// once.
TEST_F(LevelScriptGiveItemTest, SpawnsAndPicksUpWhenNoneIsCarried) {
    Give({"character=Bob", "item=rod"});
    ASSERT_EQ(Carried(T("Rod")), 1);
    EXPECT_NE(LBItem_Record.scriptGiven, nullptr);
    EXPECT_EQ(LBItem_Record.scriptGiven, ch.carriedHead);
    EXPECT_EQ(ch.carryCurrent, ch.carriedHead);
    EXPECT_EQ(ch.carriedHead->state, kCarryHeld);
}

// With both options off the item still gets its record in the list, but it is neither current nor
// in the held state.
TEST_F(LevelScriptGiveItemTest, HeldFalseLeavesTheNewItemOutOfHand) {
    Give({"character=Bob", "item=Rod", "set_item_as_held=FALSE", "set_as_current_item=FALSE"});
    ASSERT_EQ(Carried(T("Rod")), 1);
    EXPECT_NE(ch.carryCurrent, ch.carriedHead);
    EXPECT_NE(ch.carriedHead->state, kCarryHeld);
}

TEST_F(LevelScriptGiveItemTest, CarriedItemIsMadeDefaultOrDropped) {
    Give({"character=Bob", "item=Key"});
    Give({"character=Bob", "item=Rod"});
    ASSERT_EQ(Carried(T("Key")), 1);
    // New records go to the tail: Key was given first and is the head, Rod follows it and, being
    // the last given, is current.
    CarriedItem* key = ch.carriedHead;
    ASSERT_EQ(key->item->type, T("Key"));
    CarriedItem* rod = key->next;
    ASSERT_NE(rod, nullptr);
    EXPECT_EQ(ch.carryCurrent, rod);
    // Emptied so that madeDefault tells of the lines below alone, not of the two gifts above.
    LBItem_Record = {};
    // Carried already: not spawned again; neither made default nor held
    // when told not to.
    Give({"character=Bob", "item=KEY", "set_as_default_item=FALSE", "set_item_as_held=FALSE"});
    EXPECT_EQ(LBItem_Record.madeDefault, nullptr);
    EXPECT_EQ(Carried(T("Key")), 1);
    EXPECT_EQ(ch.carryCurrent, rod);
    // A record kept while its item is away is taken back before it is held.
    key->state = kCarryAway;
    Give({"character=Bob", "item=Key"});
    EXPECT_EQ(LBItem_Record.madeDefault, key);
    EXPECT_EQ(key->state, kCarryHeld);
    EXPECT_EQ(ch.carryCurrent, key);
    EXPECT_EQ(LBItem_Record.drops, 0);
    // "remove" drops the record already carried instead of giving another, so the drop count goes
    // from 0 to 1.
    Give({"character=Bob", "item=Key", "remove"});
    EXPECT_EQ(LBItem_Record.drops, 1);
    EXPECT_EQ(LBItem_Record.dropped, key);
}

// Each line lacks one thing: a known character, a known type, either word, or an item to remove.
// As no case may add anything to Bob's list, they need no reset in between.
TEST_F(LevelScriptGiveItemTest, NothingWithoutCharacterTypeOrSlot) {
    struct Case {
        std::vector<const char*> words;
    } cases[] = {
        {{"character=Ann", "item=Key"}},
        {{"character=Bob", "item=Coin"}},
        {{"item=Key"}},
        {{"character=Bob"}},
        {{"character=Bob", "item=Gem", "remove"}},  // nothing carried to remove
    };
    for (const Case& c : cases) {
        Give(c.words);
        EXPECT_EQ(ch.carriedHead, nullptr) << c.words[0];
        EXPECT_EQ(LBItem_Record.drops, 0) << c.words[0];
    }
    // Every slot of the type taken by other items: no slot for a Gem.
    for (CharDefaultItem& slot : typeData.defaultItems)
        slot = {int16_t(T("Key")->typeIndex), 0};
    Give({"character=Bob", "item=Gem"});
    EXPECT_EQ(ch.carriedHead, nullptr);
    Give({"character=Bob", "item=Key"});
    EXPECT_EQ(Carried(T("Key")), 1);
}

}  // namespace
