// The item actions: giving, taking, dropping, throwing, picking up, pairing
// and destroying items, and the rows that do nothing.
#include "game/aiactions/ItemActions.h"
#include "davade/qocore/qoseams.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LBItemSeams.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/hud/TrackedPairs.h"

#include <cstdio>
#include <memory>

namespace {

// Drives the item actions through the base kit's Call and Run and checks what they leave on the
// character: its list of carried records, the current item, its item state and the state of the
// item itself. SetUp attaches three item types to a world of its own and makes that world current,
// and TearDown undoes it in the order the pointers require. Most tests act on "own", which starts
// with nothing to carry; Place puts loose items into the level for the actions that pick up, pair,
// give or destroy. Call plays one call of an action, the first one unless its last argument is 0,
// while Run repeats calls and gives the number of the one that finished, or 0.
class ItemActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        LBItemSeamsResetForTests();
        const char* const names[] = {"Ball", "Rod", "Rock"};
        itemTypes = GizItemTypes_AttachNamesForTests(names, 3);
        ASSERT_NE(itemTypes, nullptr);
        for (int32_t i = 0; i < itemTypes->count; ++i)
            itemTypes->types[i].holdLocator.locator = 0;
        // The current world is a global, so the old pointer is kept before this fixture's world
        // replaces it, and TearDown puts it back.
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        spawns = std::make_unique<WareSpawnWorld>(&world, itemTypes);
        // -1 is no type index, so no character type has a default item at the start. The test that
        // needs one fills slot 0 itself.
        for (CharTypeData& d : data)
            for (CharDefaultItem& slot : d.defaultItems)
                slot = {-1, 0};
        // The second argument picks the character type, so "own" is of type 0 and data[0] and
        // types[0] are the rows a test changes to affect it.
        own = Char(0, 0);
    }
    // The characters let go of their items first, while the item manager and the current world
    // still exist. Resetting the spawn world before that would leave carried records pointing at
    // items whose manager is gone.
    void TearDown() override {
        for (int32_t i = 0; i < kChars; ++i)
            Char_DropAllItems(&chars[size_t(i)]);
        spawns.reset();
        WorldInfo_Current = savedWorld;
        WareKitResetForTests();
        LBItemSeamsResetForTests();
        AIActionKit::TearDown();
    }
    GizItemType* T(const char* name) { return GizItemTypes_FindByName(&world, name); }
    // A pickable item of the level, placed (a drop keeps it in the level).
    GizItem* Place(const char* name, const char* type, QoVec at) {
        auto* item = new GizItem();
        item->kindIndex = 0;
        item->manager = spawns->manager;
        std::snprintf(item->name, sizeof item->name, "%s", name);
        item->type = T(type);
        item->flagsB = kGizItemAvailable;
        // Home and current position start equal; a test that cares which of the two an action
        // measures from moves one of them afterwards.
        item->home = item->current = at;
        item->placement.SetPlaced(true);
        item->placement.SetLevelIndex(kGizItemAnyLevel);
        // Inserting after the tail keeps the manager's list in the order of the Place calls, so a
        // test can put the wrong candidate first on purpose.
        spawns->manager->gizmos.InsertAfter(item, spawns->manager->gizmos.Tail());
        return item;
    }
    // Counts by walking the carried list and comparing type pointers. A record without an item
    // adds nothing, and two items of one type count as 2, which is how a wrongly repeated gift
    // would show.
    static int32_t Carried(const GameObject* c, const GizItemType* t) {
        int32_t n = 0;
        for (const CarriedItem* r = c->carriedHead; r; r = r->next)
            n += r->item && r->item->type == t;
        return n;
    }
    // The top bit of a character type's flagWords[1]; with it set, the type is given no items.
    static constexpr uint32_t kNoItems = 0x80000000u;

    GizItemTypeList* itemTypes = nullptr;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    // Held by pointer because it needs the type list that SetUp attaches, and because TearDown
    // must end it before the world pointer is restored.
    std::unique_ptr<WareSpawnWorld> spawns;
    GameObject* own = nullptr;
};

TEST_F(ItemActionsTest, AddItemGivesOnceAndReusesTheRecord) {
    EXPECT_EQ(Call("AddItem", {"item=Rod"}, own), 1);
    ASSERT_EQ(Carried(own, T("Rod")), 1);
    // The pointer is kept so that the later checks can tell the same record taken back from a new
    // one of the same type.
    CarriedItem* rod = own->carriedHead;
    EXPECT_EQ(own->carryCurrent, rod);
    EXPECT_EQ(LBItem_Record.scriptGiven, rod);
    // Carried already: no second item; a record kept while away is taken
    // back (its away mark cleared) and held again.
    Call("AddItem", {"item=Ball"}, own);
    // Sets up by hand a record that is still in the list but away. The action must bring this one
    // back instead of giving a second Rod.
    rod->state = kCarryAway;
    rod->flags |= kCarryLeft;
    // Cleared so that the checks below see what the next call writes: madeDefault filled and
    // scriptGiven still null means that nothing new was given.
    LBItem_Record = {};
    // The type is called "Rod", so this also shows that type names match whatever their case.
    Call("AddItem", {"item=ROD"}, own);
    EXPECT_EQ(Carried(own, T("Rod")), 1);
    EXPECT_EQ(LBItem_Record.madeDefault, rod);
    EXPECT_EQ(LBItem_Record.scriptGiven, nullptr);
    EXPECT_FALSE(rod->flags & kCarryLeft);
    EXPECT_EQ(rod->state, kCarryTakingOut);
    // "remove" of a type not carried does nothing; of one carried takes it.
    Call("AddItem", {"item=Rock", "remove"}, own);
    EXPECT_EQ(Carried(own, T("Ball")) + Carried(own, T("Rod")), 2);
    Call("AddItem", {"item=Rod", "remove"}, own);
    EXPECT_EQ(Carried(own, T("Rod")), 0);
    EXPECT_EQ(Carried(own, T("Ball")), 1);
}

TEST_F(ItemActionsTest, AddItemRemoveStopsAThrowOfThatRecord) {
    Call("AddItem", {"item=Ball"}, own);
    // Puts the Ball's record into use as the item state's target, so the removal below has a
    // running throw to end.
    Call("ThrowItem", {"no_target"}, own);
    ASSERT_TRUE(Char_InItemState(own));
    EXPECT_EQ(own->stateBlock.state, int16_t(CharContextId_GizItem));
    Call("AddItem", {"item=Ball", "remove"}, own);
    EXPECT_EQ(own->carriedHead, nullptr);
    // The state block asks for the default state.
    EXPECT_EQ(own->stateBlock.state, -1);
    // The removed record must not stay behind as the target of the item state, or later code would
    // follow a pointer to a record that is no longer carried.
    EXPECT_EQ(own->itemTarget, nullptr);
}

TEST_F(ItemActionsTest, AddItemGivesNothingToATypeWithoutItemsOrOnLaterCalls) {
    GameObject* other = Char(1, 1);
    // "other" is of type 1, so the bit goes into data[1] and leaves "own" free to receive items;
    // its refusals below have other causes.
    data[1].flagWords[1] = kNoItems;
    Call("AddItem", {"item=Rod"}, other);
    // The last argument 0 makes this a later call, and AddItem gives on the first one.
    Call("AddItem", {"item=Rod"}, own, 0);
    Call("AddItem", {"item=Nothing"}, own);
    EXPECT_EQ(other->carriedHead, nullptr);
    EXPECT_EQ(own->carriedHead, nullptr);
}

TEST_F(ItemActionsTest, RemoveItemComparesAllWithCase) {
    Call("AddItem", {"item=Rod"}, own);
    Call("AddItem", {"item=Ball"}, own);
    // "ALL" is not the word "all", so both items stay; the type name in "item=ball" further down
    // does match without regard to case.
    Call("RemoveItem", {"ALL"}, own);
    EXPECT_EQ(Carried(own, T("Rod")) + Carried(own, T("Ball")), 2);
    Call("RemoveItem", {"item=ball"}, own);
    EXPECT_EQ(Carried(own, T("Ball")), 0);
    EXPECT_EQ(Carried(own, T("Rod")), 1);
    Call("RemoveItem", {"all"}, own);
    EXPECT_EQ(own->carriedHead, nullptr);
}

TEST_F(ItemActionsTest, RemoveItemForAllPlayersTakesFromEachPlayer) {
    GameObject* p1 = Char(1, 2);
    GameObject* p2 = Char(2, 3);
    MakePlayer(p1, 0);
    MakePlayer(p2, 1);
    for (GameObject* c : {own, p1, p2})
        Call("AddItem", {"item=Rod"}, c);
    // "own" makes the call but is no player, so it keeps its Rod while both players lose theirs.
    Call("RemoveItem", {"allPlayers", "item=Rod"}, own);
    EXPECT_EQ(Carried(p1, T("Rod")) + Carried(p2, T("Rod")), 0);
    EXPECT_EQ(Carried(own, T("Rod")), 1);
}

TEST_F(ItemActionsTest, ThrowItemStartsTheThrowAtItsTarget) {
    GameObject* wren = Char(3, 2, {3, 0, 0});
    MakePlayer(wren, 0);
    Call("AddItem", {"item=Ball"}, own);
    CarriedItem* ball = own->carriedHead;
    // Every bit is set beforehand so that the check on the throw bit proves the action cleared it;
    // from a zero word the check would pass without any throw.
    own->itemFlagWord = 0xFFFFFFFFu;
    EXPECT_EQ(Call("ThrowItem", {"opponent=player"}, own), 1);
    ASSERT_TRUE(Char_InItemState(own));
    EXPECT_EQ(own->itemKind, kItemDeedThrow);
    EXPECT_EQ(own->itemTarget, ball);
    EXPECT_EQ(own->itemTargetChar, wren);
    EXPECT_EQ(own->itemAnim, kItemActionThrowAnim);
    EXPECT_FALSE(own->itemFlagWord & kItemFlagWordThrow);
    // A model without the animation: the shortest throw.
    EXPECT_FLOAT_EQ(own->itemTimer, kItemActionMinThrowTime);
}

TEST_F(ItemActionsTest, ThrowItemTargetsAndRefusals) {
    // Two guards, at x = 2 and x = 6, make "nearest" a real choice, and the thief at x = 8 lies
    // outside a maxrange of 5.
    GameObject* guard = Char(4, 0, {2, 0, 0});
    Char(5, 0, {6, 0, 0});
    GameObject* thief = Char(6, 1, {8, 0, 0});
    struct Case {
        std::initializer_list<const char*> words;
        bool thrown;
        // Compared just for the rows that throw; null there means a throw at nobody.
        GameObject* target;
    };
    const Case cases[] = {
        // Only "no_target": the held item, at nobody.
        {{"no_target"}, true, nullptr},
        // The nearest of the type, within the range when one is given.
        {{"chartype=guard"}, true, guard},
        {{"chartype=Thief", "maxrange=5"}, false, nullptr},
        {{"chartype=Thief"}, true, thief},
        // A target beyond the range, an unknown name, no words of its own.
        {{"opponent=Thief_1", "maxrange=5"}, false, nullptr},
        {{"opponent=nobody"}, false, nullptr},
        {{"character=player"}, false, nullptr},
        // A type it does not carry: nothing, though it holds another.
        {{"no_target", "item=Rock"}, false, nullptr},
        {{"no_target", "item=Ball"}, true, nullptr},
    };
    Call("AddItem", {"item=Ball"}, own);
    for (const Case& k : cases) {
        // Each row starts out of the item state and without a target, so a throw from the row
        // before cannot pass for this one. The Ball stays carried, and one AddItem serves the
        // whole table.
        Char_LeaveItemState(own);
        own->itemTargetChar = nullptr;
        const int32_t r = Call("ThrowItem", k.words, own);
        // A refused throw also answers 1: the action finishes and the script goes on to its next
        // line.
        EXPECT_EQ(r, 1);
        EXPECT_EQ(Char_InItemState(own), k.thrown) << *k.words.begin();
        if (k.thrown) {
            EXPECT_EQ(own->itemTargetChar, k.target) << *k.words.begin();
        }
    }
}

TEST_F(ItemActionsTest, ThrowItemAtTheMonkeysPartnerAndAsASpecialThrower) {
    GameObject* partner = Char(7, 1, {1, 0, 0});
    ASSERT_EQ(TrackedPair_Register(own, nullptr), 1);
    // The pair was registered without an object and the partner is filled in by hand, since
    // "monkey_throw" takes its target from the table entry of the thrower.
    TrackedPairTable[0].partner = partner;
    // "own" is of type 0, so its type id now equals an entry of the special throwers. The entry is
    // the second one, which shows the search goes past the first.
    types[0].typeId = 40;
    ItemActions_SpecialThrowers[1] = 40;
    Call("AddItem", {"item=Ball"}, own);
    Call("ThrowItem", {"monkey_throw"}, own);
    EXPECT_EQ(own->itemTargetChar, partner);
    EXPECT_EQ(own->itemAnim, kItemActionSpecialThrowAnim);
    EXPECT_TRUE(own->specialThrowFlags & 0x1);
}

TEST_F(ItemActionsTest, PickUpItemWalksToTheNearestAndLiftsIt) {
    // Placed before the nearer Rod, so taking the first item of the list would pick the wrong one.
    Place("far", "Ball", {9, 0, 0});
    GizItem* near = Place("near", "Rod", {4, 0, 0});
    own->ai.position = VuVec(QoVec{0, 0, 0});
    own->ai.goalRange = 0.5f;
    EXPECT_EQ(Call("PickUpItem", {"nearest"}, own), 0);
    // The chosen item is kept in the script instance's scratch field, where the later calls find
    // it again.
    EXPECT_EQ(Instance(own)->scratchLocator, near);
    EXPECT_EQ(Call("PickUpItem", {"nearest"}, own, 0), 0);
    // The Rod at x = 4 is now 0.55 away, slightly more than the goal range of 0.5, and the lift is
    // still expected: the reach is a little wider than the goal range.
    own->ai.position = VuVec(QoVec{3.45f, 0, 0});
    EXPECT_EQ(Call("PickUpItem", {"nearest"}, own, 0), 1);
    ASSERT_NE(own->carriedHead, nullptr);
    EXPECT_EQ(own->carriedHead->item, near);
    EXPECT_EQ(own->carryCurrent, own->carriedHead);
}

TEST_F(ItemActionsTest, PickUpItemFinishesWithoutAnItem) {
    // At x = 9 the Ball is outside the maxrange of 5. Each search that finds nothing ends the
    // action on its first call instead of holding up the script.
    Place("far", "Ball", {9, 0, 0});
    // None within the range; an unknown name; a held one.
    EXPECT_EQ(Run("PickUpItem", {"nearest", "maxrange=5"}, own), 1);
    EXPECT_EQ(Run("PickUpItem", {"item=none"}, own), 1);
    GizItem* rod = Place("rod", "Rod", {2, 0, 0});
    rod->flagsB |= kGizItemCarried;
    EXPECT_EQ(Run("PickUpItem", {"item=rod"}, own), 1);
    // The item it walks to goes away: the action ends.
    rod->flagsB = kGizItemAvailable;
    EXPECT_EQ(Call("PickUpItem", {"item=rod"}, own), 0);
    // The item was chosen while visible, so this checks that a later call looks at it again before
    // walking on.
    rod->SetVisible(0);
    EXPECT_EQ(Call("PickUpItem", {"item=rod"}, own, 0), 1);
    EXPECT_EQ(own->carriedHead, nullptr);
}

TEST_F(ItemActionsTest, PickUpItemChoosesAmongTheFirstFourAndInstantLiftsAtOnce) {
    GizItem* fifth = nullptr;
    const char* names[] = {"i1", "i2", "i3", "i4", "i5"};
    for (int32_t i = 0; i < 5; ++i)
        fifth = Place(names[i], "Rod", {float(i + 2), 0, 0});
    // With an even choice among five, missing the fifth in 40 draws would happen about once in
    // 7,500 times (0.8 to the power 40), so the loop would show a fifth candidate being let in.
    for (int32_t seed = 0; seed < 40; ++seed) {
        Seed(seed);
        Call("PickUpItem", {"item=i1", "item=i2", "item=i3", "item=i4", "item=i5"}, own);
        ASSERT_NE(Instance(own)->scratchLocator, nullptr);
        EXPECT_NE(Instance(own)->scratchLocator, fifth);
    }
    // Named alone, i5 can be chosen. It lies at x = 6, and "instant" lifts it within the first
    // call, without a walk.
    EXPECT_EQ(Call("PickUpItem", {"item=i5", "instant"}, own), 1);
    ASSERT_NE(own->carriedHead, nullptr);
    EXPECT_EQ(own->carriedHead->item, fifth);
}

TEST_F(ItemActionsTest, InitMonkeyItemPairsThreeCharactersAtMost) {
    // By home, "a" at 1 is nearer than "b" at 5; by current position it would be 50 against 5 and
    // "b" would win.
    GizItem* a = Place("a", "Ball", {1, 0, 0});
    Place("b", "Ball", {5, 0, 0});
    a->current = {50, 0, 0};  // its home counts, not where it lies
    // Characters 1 to 4 ask in turn. The table has three entries, so the fourth, chars[4], finds
    // no room and must not push out an earlier one.
    for (int32_t i = 0; i < 4; ++i)
        Call("InitMonkeyItem", {}, Char(i + 1, 0));
    for (const TrackedPairEntry& e : TrackedPairTable) {
        EXPECT_NE(e.character, &chars[4]);
        EXPECT_EQ(e.object, a);
    }
    // Out of range: nothing; a character registered again keeps one entry.
    TrackedPairsResetForTests();
    Call("InitMonkeyItem", {"maxrange=0.5"}, own);
    EXPECT_EQ(TrackedPairTable[0].character, nullptr);
    Call("InitMonkeyItem", {}, own);
    Call("InitMonkeyItem", {}, own);
    EXPECT_EQ(TrackedPairTable[0].character, own);
    EXPECT_EQ(TrackedPairTable[1].character, nullptr);
}

TEST_F(ItemActionsTest, GiveItemRefusesHeldProtectedAndItemlessTypes) {
    GizItem* rod = Place("rod", "Rod", {});
    rod->carryBits = kGizItemCarryProtected;
    Call("GiveItem", {"item=rod"}, own);
    EXPECT_EQ(own->carriedHead, nullptr);
    // Each reason for refusing is lifted before the next is set, so every check has one cause.
    rod->carryBits = 0;
    data[0].flagWords[1] = kNoItems;
    Call("GiveItem", {"item=rod"}, own);
    EXPECT_EQ(own->carriedHead, nullptr);
    data[0].flagWords[1] = 0;
    Call("GiveItem", {"item=rod", "set_as_current_item=FALSE"}, own);
    ASSERT_NE(own->carriedHead, nullptr);
    EXPECT_EQ(own->carriedHead->item, rod);
    GameObject* other = Char(1, 1);
    // The Rod is in the hands of "own" by now, and a second character cannot be given it.
    Call("GiveItem", {"item=rod"}, other);
    EXPECT_EQ(other->carriedHead, nullptr);
}

TEST_F(ItemActionsTest, DestroyItemKeepsTheLineForAMissingAreaAndFreesAHeldItem) {
    GizItem* rod = Place("rod", "Rod", {});
    // An area that is not found keeps the action unfinished: 0 after three calls means the script
    // stays on this line.
    EXPECT_EQ(Run("DestroyItem", {"item=rod", "area=missing"}, nullptr, 3), 0);
    // Loose and "stopped": left alone unless it drops back when destroyed.
    Call("DestroyItem", {"item=rod", "stopped"}, nullptr);
    EXPECT_TRUE(rod->flagsB & kGizItemAvailable);
    rod->carryBits = kGizItemCarryDropOnDestroy;
    Call("DestroyItem", {"item=rod", "stopped"}, nullptr);
    EXPECT_FALSE(rod->flagsB & kGizItemAvailable);
    // Held: its holder lets go of it.
    rod->flagsB = kGizItemAvailable;
    rod->carryBits = 0;
    Call("GiveItem", {"item=rod"}, own);
    ASSERT_EQ(own->carriedHead ? own->carriedHead->item : nullptr, rod);
    EXPECT_EQ(Call("DestroyItem", {"item=rod"}, nullptr), 1);
    // Both ends of the link must go, the holder's record and the item's holder pointer; either one
    // left over would name something already let go.
    EXPECT_EQ(own->carriedHead, nullptr);
    EXPECT_EQ(rod->holder, nullptr);
}

TEST_F(ItemActionsTest, CanUseSupercarryAllowsForGoodOrClears) {
    Call("CanUseSupercarry", {}, own);
    EXPECT_EQ(own->aiActionKind, kItemActionSuperCarryKind);
    EXPECT_FLOAT_EQ(own->aiActionTime, kItemActionSuperCarryForever);
    Call("CanUseSupercarry", {"time=4"}, own);
    EXPECT_FLOAT_EQ(own->aiActionTime, 4.0f);
    Call("CanUseSupercarry", {"false"}, own);
    EXPECT_EQ(own->aiActionKind, 0);
    EXPECT_FLOAT_EQ(own->aiActionTime, 0.0f);
}

TEST_F(ItemActionsTest, DrawStowAndDropTheCurrentItem) {
    Call("AddItem", {"item=Rod"}, own);
    CarriedItem* rod = own->carriedHead;
    // SetUp emptied the default slots, so GetDefaultItemOut needs this one to know which type to
    // take out.
    data[0].defaultItems[0] = {int16_t(T("Rod")->typeIndex), 0};
    Call("PutAwayCurrentItem", {}, own);
    EXPECT_NE(rod->state, kCarryHeld);
    // Leaving the state and stowing the record directly stands for playing the put-away to its
    // end, so the next action starts from a stowed Rod.
    Char_LeaveItemState(own);
    Char_StowItem(rod, own, 1, 0);
    Call("GetDefaultItemOut", {}, own);
    EXPECT_EQ(rod->state, kCarryTakingOut);
    Char_MakeHeld(own, rod);
    Call("DropCurrentItem", {"can_pickup_again"}, own);
    EXPECT_EQ(own->carryCurrent, nullptr);
}

TEST_F(ItemActionsTest, RowsThatDoNothing) {
    const struct {
        const char* name;
        int32_t finishedAfter;  // 0: never
    } rows[] = {
        {"SetWeaponOut", 1},         {"FireSeed", 1},    {"ForceDropSuperCarryItems", 1},
        {"BlowupSuperCarryItem", 0}, {"ThrowBlowUp", 0}, {"EngageBlowup", 0},
    };
    // Five calls each: a row marked 0 is still unfinished after the fifth, so a script stays on
    // such a line, while a row marked 1 is passed at once.
    for (const auto& row : rows)
        EXPECT_EQ(Run(row.name, {}, own, 5), row.finishedAfter) << row.name;
}

TEST_F(ItemActionsTest, AStateStartingWithEngageBlowupNeverRunsItsLaterLines) {
    AIScript* script = Compile("blow", R"(
STATE Base
{
    ACTIONS
    {
        EngageBlowup
        SetState Other
    }
}
STATE Other
{
    ACTIONS
    {
        Idle
    }
}
)");
    ASSERT_NE(script, nullptr);
    Start(own, script);
    // Ten updates would be plenty for SetState to run if EngageBlowup ever finished; the state
    // stays "Base" because the list waits on its first line.
    for (int32_t i = 0; i < 10; ++i)
        AIScriptInst_Update(&sys, nullptr, &own->ai, Instance(own), kDt, 1);
    EXPECT_EQ(StateOf(own), "Base");
}

TEST_F(ItemActionsTest, SetSuperCarryGlowLOSSetsAndClearsOnEveryCall) {
    GizItem* rod = Place("rod", "Rod", {});
    // The last argument 0 makes this a later call, and the bit is set all the same.
    Call("SetSuperCarryGlowLOS", {"name=rod"}, nullptr, 0);
    EXPECT_TRUE(rod->carryBits & kGizItemCarryNeedsSight);
    // Lower-case "false" is not the clearing word, so the bit stays; "FALSE" clears it.
    Call("SetSuperCarryGlowLOS", {"name=rod", "false"}, nullptr);
    EXPECT_TRUE(rod->carryBits & kGizItemCarryNeedsSight);
    Call("SetSuperCarryGlowLOS", {"name=rod", "FALSE"}, nullptr);
    EXPECT_FALSE(rod->carryBits & kGizItemCarryNeedsSight);
}

}  // namespace
