// Carry records of scripted characters: picking up, holding, choosing,
// putting away, letting go and the per-frame update.
#include "game/gizmos/WareTote.h"
#include "game/gizmokinds/pickups/PickupCollect.h"

#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharItemsRemove.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/levels/GameConfig.h"
#include "game/progress/CoinDropSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Drives the carry functions on a zeroed character with item types built by hand, then reads back
// the record, the item, the character's masks and the recorded sound and coin calls. A test makes
// a type, wraps it in an item, picks it up into a record, and changes that record directly or
// through Char_UpdateCarriedItems, which moves the timers on by GameFrameTime. The fixture owns
// character, types and items, while the records come from a pool of fixed size. Much of the state
// is global, so Reset runs before and after each test and the frame time is put back. Table tests
// call Char_ResetCarry or make a new character for each case, so that no record passes from one
// case to the next.
class WareToteTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        Reset();
        // The frame time is a global shared with other tests, so it is kept here and restored in
        // TearDown. Half a second is the default step: two updates make one second of item life.
        savedDt_ = GameFrameTime;
        GameFrameTime = 0.5f;
        ch_.reset(new GameObject{});
        // An index of -1 makes the character an AI; tests that need a player set 0 or 1. A zeroed
        // index would make it a player, which changes lifetimes, dropping and fight speeds.
        ch_->playerIndex = -1;
    }
    void TearDown() override {
        // Items are raw pointers owned by this list, also after a character has let them go, so
        // they are deleted here and nowhere else in the tests. Their types live on until the
        // fixture itself is destroyed.
        for (GizItem* item : items_)
            delete item;
        items_.clear();
        ch_.reset();
        GameFrameTime = savedDt_;
        Reset();
        GizmoPoolTest::TearDown();
    }
    static void Reset() {
        WareToteResetForTests();
        CharChangeSeamsResetForTests();
        CoinDropSeamsResetForTests();
        BlastApplySeamsResetForTests();
        CharContextIdsResetForTests();
        GameRules.itemsSpecialCyclesItems = 0;
    }
    // A type with a hold locator unless told otherwise.
    GizItemType* Type(uint64_t flags, uint8_t rating = 0, bool hold = true) {
        // Each type has its own allocation, so a growing vector never moves it. Tests keep type
        // pointers and compare locator addresses inside them, which would break if the types were
        // stored by value.
        types_.emplace_back(new GizItemType{});
        GizItemType* t = types_.back().get();
        t->flags = flags;
        t->rating = rating;
        t->holdTime = 5.0f;
        // A hold locator of -1 marks a type that can be carried but not taken in hand; such an
        // item stays stowed even when the pickup asks for the hand.
        t->holdLocator.locator = hold ? 0 : -1;
        t->holdLocator.scale = 1.0f;
        // The index is the type's position in the vector, so the first type of a test gets 0. It
        // has to differ between types because thrownThisFrame keeps one bit for each index.
        t->typeIndex = uint8_t(types_.size() - 1);
        // Sound and action 0 would be real ids, so a zeroed type would name them by accident; -1
        // means none.
        for (int16_t& s : t->sounds)
            s = -1;
        for (int16_t& a : t->actions)
            a = -1;
        return t;
    }
    GizItem* Item(GizItemType* type) {
        auto* item = new GizItem();
        item->type = type;
        items_.push_back(item);
        return item;
    }
    CarriedItem* Take(GizItemType* type, int32_t inHand = 0, int32_t owned = 0) {
        // The one inHand value is passed for two arguments, so Take either asks for the item in
        // hand or for it stowed. With the defaults the item is stowed and counts as found, not
        // owned.
        return Char_PickUpItem(ch(), Item(type), inHand, inHand, owned, 0.0f, 1);
    }
    GameObject* ch() { return ch_.get(); }
    int32_t Carried() {
        int32_t n = 0;
        // Counts by walking the linked list of records, so it also counts an away record that only
        // keeps the place of a thrown owned item.
        for (CarriedItem* r = Char_FirstCarried(ch()); r; r = r->next)
            ++n;
        return n;
    }

    std::unique_ptr<GameObject> ch_;
    std::vector<std::unique_ptr<GizItemType>> types_;
    std::vector<GizItem*> items_;
    float savedDt_ = 0.0f;
};

TEST_F(WareToteTest, AZeroedCharacterCarriesAFullPoolAndNoMore) {
    GizItemType* rock = Type(kGizItemFlagThrow | kGizItemFlagHeldLeft);
    // The items are stowed and owned, so they neither push each other out of the hand nor get put
    // down, and the pool size is the one limit reached.
    for (int32_t i = 0; i < kCarriedItemPool; ++i)
        ASSERT_NE(Char_PickUpItem(ch(), Item(rock), 0, 0, 1, 0.0f, 1), nullptr) << i;
    EXPECT_EQ(Carried(), kCarriedItemPool);
    GizItem* extra = Item(rock);
    // The mask is read before the refused pickup so that the checks can show that nothing was half
    // done: no holder, no carried mark, no new capability bits and no item in hand, although the
    // pickup asked for the hand.
    const uint64_t mask = Char_GetCapabilityMask(ch());
    EXPECT_EQ(Char_PickUpItem(ch(), extra, 1, 1, 1, 0.0f, 1), nullptr);
    EXPECT_EQ(Carried(), kCarriedItemPool);
    EXPECT_EQ(extra->holder, nullptr);
    EXPECT_FALSE(extra->IsCarried());
    EXPECT_EQ(Char_GetCapabilityMask(ch()), mask);
    EXPECT_EQ(Char_GetHeldItem(ch()), nullptr);
}

// Whether a character carries an object: any of its records, held or
// stowed; not an object it does not have, and nothing for nulls.
TEST_F(WareToteTest, ACharacterCarriesTheItemsOfItsRecords) {
    GizItemType* rock = Type(kGizItemFlagThrow | kGizItemFlagHeldLeft);
    GizItem* first = Item(rock);
    GizItem* second = Item(rock);
    GizItem* elsewhere = Item(rock);
    ASSERT_NE(Char_PickUpItem(ch(), first, 1, 1, 1, 0.0f, 1), nullptr);
    ASSERT_NE(Char_PickUpItem(ch(), second, 0, 0, 1, 0.0f, 1), nullptr);
    EXPECT_TRUE(Char_IsCarrying(ch(), first));
    EXPECT_TRUE(Char_IsCarrying(ch(), second));
    EXPECT_FALSE(Char_IsCarrying(ch(), elsewhere));
    EXPECT_FALSE(Char_IsCarrying(ch(), nullptr));
    EXPECT_FALSE(Char_IsCarrying(nullptr, first));
}

// Removing by capability takes the items whose type shares a bit with the
// mask; the mask 0 takes them all.
TEST_F(WareToteTest, RemoveAllItemsByCapability) {
    constexpr uint64_t kWhip = 1u << 14;
    GizItemType* whip = Type(kWhip | kGizItemFlagHeldLeft);
    GizItemType* rock = Type(kGizItemFlagThrow | kGizItemFlagHeldLeft);
    GizItem* first = Item(whip);
    GizItem* second = Item(rock);
    ASSERT_NE(Char_PickUpItem(ch(), first, 1, 1, 1, 0.0f, 1), nullptr);
    ASSERT_NE(Char_PickUpItem(ch(), second, 0, 0, 1, 0.0f, 1), nullptr);
    ASSERT_TRUE(Char_GetCapabilityMask(ch()) & kWhip);
    // The whip is held and owned and still goes, while the stowed rock stays because its flags
    // share no bit with the mask. The capability mask must lose the whip bit in the same call,
    // without waiting for an update.
    Char_RemoveAllItems(ch(), 1, 1, 1, kWhip, 0);
    EXPECT_FALSE(Char_IsCarrying(ch(), first));
    EXPECT_TRUE(Char_IsCarrying(ch(), second));
    EXPECT_FALSE(Char_GetCapabilityMask(ch()) & kWhip);
    Char_RemoveAllItems(ch(), 1, 1, 1, 0, 0);
    EXPECT_EQ(Carried(), 0);
    Char_RemoveAllItems(nullptr, 1, 1, 1, 0, 0);
}

TEST_F(WareToteTest, PickUpRefusals) {
    GizItemType* rock = Type(kGizItemFlagThrow);
    EXPECT_EQ(Char_PickUpItem(nullptr, Item(rock), 1, 1, 0, 0.0f, 1), nullptr);
    EXPECT_EQ(Char_PickUpItem(ch(), nullptr, 1, 1, 0, 0.0f, 1), nullptr);
    EXPECT_EQ(Char_PickUpItem(ch(), Item(nullptr), 1, 1, 0, 0.0f, 1), nullptr);
    // Character, item and type are all valid in this call, so the use word of -1 is the single
    // reason for the refusal.
    ch()->itemUseWord = -1;
    EXPECT_EQ(Take(rock, 1), nullptr);
    EXPECT_EQ(Carried(), 0);
}

TEST_F(WareToteTest, APickedUpItemIsHeldOrStowedAndMarked) {
    GizItemType* sword = Type(kGizItemFlagSword | kGizItemFlagBash);
    sword->maxAmmo = 3;
    // The carried plug ids combine the type's bits with the item's own: 0x4 from the type and 0x1
    // from the item give 0x5. The throwable set leaves both out, because this type lacks the throw
    // flag.
    sword->plugIds = 0x4;
    sword->lifetime = 7.0f;
    ch()->playerIndex = 0;
    GizItem* item = Item(sword);
    item->plugId = 0x1;
    // The pickup fills the item from its type: ammo goes to the maximum of 3 and life to 7
    // seconds.
    CarriedItem* r = Char_PickUpItem(ch(), item, 1, 1, 1, 0.0f, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, kCarryHeld);
    EXPECT_EQ(r->locator, &sword->holdLocator);
    EXPECT_EQ(r->scale, 1.0f);
    EXPECT_EQ(Char_GetHeldItem(ch()), r);
    EXPECT_EQ(item->holder, ch());
    EXPECT_TRUE(item->IsCarried());
    EXPECT_TRUE(item->flagsB & kGizItemOwned);
    EXPECT_EQ(item->ammo, 3);
    EXPECT_EQ(item->life, 7.0f) << "a player's item lives its type's lifetime";
    EXPECT_EQ(Char_GetCapabilityMask(ch()), sword->flags);
    EXPECT_EQ(Char_GetHeldItemMasks(ch()), sword->flags);
    EXPECT_EQ(Char_GetCarriedPlugIds(ch()), 0x5);
    EXPECT_EQ(Char_GetThrowablePlugIds(ch()), 0) << "a sword is not thrown";

    // A type without a hold locator stays stowed and cannot be held.
    GizItemType* key = Type(kGizItemFlagThrow, 0, false);
    CarriedItem* k = Take(key, 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->state, kCarryStowed);
    // Asking again for the hand must fail without side effects: null comes back, the record stays
    // stowed and the sword is still the held item.
    EXPECT_EQ(Char_HoldItem(ch(), k, 0, 1, 0), nullptr);
    EXPECT_EQ(k->state, kCarryStowed);
    EXPECT_EQ(Char_GetHeldItem(ch()), r);
    EXPECT_EQ(Char_GetThrowablePlugIds(ch()), 0);
}

TEST_F(WareToteTest, TheHeldWeaponGivesItsDamageByteAndClashSound) {
    GizItemType* sword = Type(kGizItemFlagSword);
    sword->damage = 5;
    sword->sounds[kGizItemSfxBlock] = 42;
    GizItemType* stick = Type(kGizItemFlagBash);
    stick->damage = 0;
    enum Held { kNothing, kSword, kStick, kTypeLost };
    const struct {
        const char* what;
        Held held;
        bool known;
        int32_t damage;
        int32_t clash;
    } cases[] = {
        {"nothing held", kNothing, false, -7, -1},
        {"a sword", kSword, true, 5, 42},
        {"a damage byte of 0, no clash sound", kStick, true, 0, -1},
        {"a held record whose item lost its type", kTypeLost, false, -7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch_.reset(new GameObject{});
        ch()->playerIndex = -1;
        if (c.held != kNothing) {
            CarriedItem* r = Take(c.held == kStick ? stick : sword, 1);
            ASSERT_NE(r, nullptr);
            if (c.held == kTypeLost)
                r->item->type = nullptr;
        }
        // -7 is a marker that no type here uses. When no weapon is known the output must keep it,
        // which tells an unknown damage apart from a real damage of 0, as with the stick.
        int32_t damage = -7;
        EXPECT_EQ(Char_HeldWeaponDamage(ch(), &damage), c.known);
        EXPECT_EQ(damage, c.damage);
        EXPECT_EQ(Char_HeldWeaponClashSound(ch()), c.clash);
    }
    EXPECT_FALSE(Char_HeldWeaponDamage(nullptr, nullptr));
    EXPECT_EQ(Char_HeldWeaponClashSound(nullptr), -1);
}

TEST_F(WareToteTest, ASecondItemForTheSameHandPutsTheFirstDownUnlessOwned) {
    struct Case {
        // Hands come from the type: without the left flag both items want the same hand. Whether
        // the first one gives way then depends on its being owned.
        bool firstOwned;
        bool secondLeft;
        int32_t carried;
    } cases[] = {
        {false, false, 1},  // the first is put down
        {true, false, 2},   // an owned one stays
        {false, true, 2},   // the other hand does not disturb it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstOwned << c.secondLeft);
        Char_ResetCarry(ch());
        GizItem* first = Item(Type(kGizItemFlagBash));
        ASSERT_NE(Char_PickUpItem(ch(), first, 1, 1, c.firstOwned ? 1 : 0, 0.0f, 1), nullptr);
        CarriedItem* second =
            Take(Type(kGizItemFlagThrow | (c.secondLeft ? kGizItemFlagHeldLeft : 0)), 1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Carried(), c.carried);
        // Two records mean that the first item is still carried; one means that it was put down
        // and lost its carried mark. In all three cases the new item is the held one.
        EXPECT_EQ(first->IsCarried(), c.carried == 2);
        EXPECT_EQ(Char_GetHeldItem(ch()), second);
        // An item that was put down gets a flight. It is detached before the item is deleted in
        // TearDown, so the flight does not keep a pointer to freed memory.
        if (first->flight) {
            ItemFlight_Detach(first->flight);
            first->flight = nullptr;
        }
    }
}

TEST_F(WareToteTest, HoldModesSetScaleAndState) {
    GizItemType* torch = Type(kGizItemFlagTorch);
    torch->holdLocator.scale = 0.8f;
    struct Case {
        int32_t mode;
        uint8_t state;
        float scale;
        uint8_t scaleMode;
    } cases[] = {
        {0, kCarryHeld, 0.8f, kCarryScaleSlow},
        {1, kCarryHeld, 0.0f, kCarryScaleFast},
        {2, kCarryTakingOut, 0.0f, kCarryScaleSlow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Char_ResetCarry(ch());
        CarriedItem* r = Take(torch);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->state, kCarryStowed);
        CarriedItem* held = Char_HoldItem(ch(), r, c.mode, 1, 0);
        // Mode 2 returns null although it succeeded, since the item is still on its way and not
        // yet in hand. A caller must look at the record's state to tell this from a refusal.
        EXPECT_EQ(held, c.mode == 2 ? nullptr : r);
        EXPECT_EQ(r->state, c.state);
        EXPECT_EQ(r->scale, c.scale);
        EXPECT_EQ(r->flags & kCarryScaleMask, c.scaleMode);
        // Mask B counts what is in hand or on its way there.
        EXPECT_EQ(Char_GetCapabilityMaskB(ch()), torch->flags);
    }
}

TEST_F(WareToteTest, EquipBestTakesTheHigherRatingUnlessALaterOneIsInHand) {
    struct Case {
        uint8_t firstRating, secondRating;
        bool secondInHand;
        bool firstOwned;
        int32_t chosen;  // 0 first, 1 second
    } cases[] = {
        {3, 5, false, false, 1},
        {5, 3, false, false, 0},
        {5, 3, true, false, 1},  // already in hand
        {9, 1, false, true, 1},  // a found item before an owned one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.firstRating) << " " << int(c.secondRating));
        Char_ResetCarry(ch());
        CarriedItem* a = Take(Type(kGizItemFlagThrow, c.firstRating), 0, c.firstOwned ? 1 : 0);
        // The second item belongs to the other hand, so holding it does not disturb the first, and
        // both stay candidates.
        CarriedItem* b = Take(Type(kGizItemFlagThrow | kGizItemFlagHeldLeft, c.secondRating));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        if (c.secondInHand) {
            ASSERT_EQ(Char_HoldItem(ch(), b, 0, 0, 0), b);
        }
        CarriedItem* best = Char_EquipBestItem(ch(), uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1);
        EXPECT_EQ(best, c.chosen ? b : a);
        EXPECT_EQ(Char_GetHeldItem(ch()), best);
    }
    // A required bit nothing carries, and the no-change state.
    EXPECT_EQ(Char_EquipBestItem(ch(), uint32_t(kGizItemFlagGun), 0, 0, 0, 0, 1), nullptr);
    // When the character's context equals this state, equipping is refused even though throwable
    // items are carried and the same request succeeded in the loop.
    Carry_NoChangeState = 7;
    ch()->ctx.contextId = 7;
    EXPECT_EQ(Char_EquipBestItem(ch(), uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1), nullptr);
}

TEST_F(WareToteTest, AnOwnedTypeThrownThisFrameIsNotEquipped) {
    GizItemType* axe = Type(kGizItemFlagThrow);
    CarriedItem* r = Take(axe, 0, 1);
    ASSERT_NE(r, nullptr);
    // The bit is picked by the type index; here the index is 0, so the word becomes 1. It blocks
    // the whole type, not just one record, until the next update clears it.
    ch()->thrownThisFrame = uint64_t(1) << axe->typeIndex;
    EXPECT_EQ(Char_EquipBestItem(ch(), uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1), nullptr);
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(ch()->thrownThisFrame, 0u) << "cleared by the update";
    EXPECT_EQ(Char_EquipBestItem(ch(), uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1), r);
}

TEST_F(WareToteTest, PutAwayOfARecordNotInHandChangesNothing) {
    GizItemType* club = Type(kGizItemFlagBash);
    club->sounds[kGizItemSfxPutaway] = 41;
    for (uint8_t state : {kCarryStowed, kCarryPuttingAway, kCarryAway}) {
        SCOPED_TRACE(int(state));
        Char_ResetCarry(ch());
        CarriedItem* r = Take(club);
        ASSERT_NE(r, nullptr);
        r->state = state;
        // The whole record is compared with this copy, so a change to any field shows up, not only
        // one to the state. The call still returns 1, because an item that is not in hand needs no
        // putting away.
        const CarriedItem before = *r;
        EXPECT_EQ(Char_PutAwayItem(ch(), r, 2, 1, 1), 1);
        EXPECT_EQ(std::memcmp(&before, r, sizeof before), 0);
        EXPECT_EQ(ch()->carrySaved, nullptr);
    }
    EXPECT_EQ(Sfx_RawRecord.calls, 0);
    // Every put-away that goes ahead sounds once, animated or not.
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Char_ResetCarry(ch());
        // Clears the recorded sound calls, so that the count of 1 below belongs to this mode
        // alone.
        BlastApplySeamsResetForTests();
        CarriedItem* r = Take(club, 1);
        ASSERT_EQ(r->state, kCarryHeld);
        EXPECT_EQ(Char_PutAwayItem(ch(), r, mode, 0, 1), 1);
        EXPECT_EQ(Sfx_RawRecord.calls, 1);
        EXPECT_EQ(Sfx_RawRecord.sound, 41);
        // Mode 2 leaves the record on its way to being stowed, while mode 0 stows it within the
        // call. Both remember the record in carrySaved.
        EXPECT_EQ(r->state, mode == 2 ? kCarryPuttingAway : kCarryStowed);
        EXPECT_EQ(ch()->carrySaved, r);
    }
}

TEST_F(WareToteTest, AFoundItemPutDownForWantOfASlotIsNotPickedUp) {
    GizItemType* dagger = Type(kGizItemFlagBlade);
    dagger->counts = 1;  // one put-away locator, taken by the owned one
    dagger->putAwayLocators[0].locator = 4;
    ASSERT_NE(Take(dagger, 0, 1), nullptr);
    GizItem* found = Item(dagger);
    // With the single locator taken, a found item is put down instead of being stowed without a
    // place. The pickup then returns null, so a caller must not read null as an item left
    // untouched: it now has a flight.
    EXPECT_EQ(Char_PickUpItem(ch(), found, 0, 0, 0, 0.0f, 1), nullptr);
    EXPECT_EQ(Carried(), 1);
    EXPECT_FALSE(found->IsCarried());
    EXPECT_NE(found->flight, nullptr) << "put down";
}

TEST_F(WareToteTest, ARecordGivenUpDuringItsPutAwayLeavesNoTargetBehind) {
    CharContextId_GizItem = 5;
    ch()->playerIndex = 0;
    ch()->invulnerableTime = 1.0f;  // the bomb goes off, the state stays
    struct Case {
        uint64_t flags;
        float lifetime;  // gone after one 0.5 s update
    } cases[] = {
        {kGizItemFlagExplode, 0.4f},  // goes off
        {kGizItemFlagBash, 1.2f},     // put down with a second left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        Char_ResetCarry(ch());
        ch()->ctx.contextId = int16_t(kCharContextNone);
        GizItemType* t = Type(c.flags);
        t->lifetime = c.lifetime;
        CarriedItem* r = Take(t, 1);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(Char_PutAwayItem(ch(), r, 2, 0, 0), 1);
        // The animated put-away makes the record the character's item target. If that pointer
        // outlived the record, the cancel below would write a state into a record already back in
        // the pool.
        ASSERT_EQ(ch()->itemTarget, r);
        Char_UpdateCarriedItems(ch());
        ASSERT_EQ(Carried(), 0);
        EXPECT_EQ(ch()->itemTarget, nullptr);
        Char_CancelItemInteraction(ch());
        // The free record stays free: not stowed, not held.
        EXPECT_EQ(r->item, nullptr);
        EXPECT_EQ(r->state, kCarryStowed);
        EXPECT_EQ(r->flags, 0);
        EXPECT_EQ(ch()->ctx.contextId, kCharContextNone);
    }
}

TEST_F(WareToteTest, AnOwnedBombAwayFromItsOwnerDoesNotCountDown) {
    GizItemType* bomb = Type(kGizItemFlagExplode | kGizItemFlagThrow);
    bomb->lifetime = 1.0f;
    ch()->playerIndex = 0;
    CarriedItem* r = Take(bomb, 1, 1);
    ASSERT_NE(r, nullptr);
    // Thrown: the record stays as the placeholder of the owned item.
    Char_SetCarryState(ch(), r, kCarryAway);
    r->flags |= kCarryLeft;
    // Four updates of 0.5 s make 2 s, twice the bomb's life. Counting down here would kill the
    // owner for a bomb that is elsewhere, so the life must still read 1.0.
    for (int32_t i = 0; i < 4; ++i)
        Char_UpdateCarriedItems(ch());
    EXPECT_EQ(ch()->deadKind, 0);
    EXPECT_EQ(Carried(), 1);
    EXPECT_EQ(r->item->life, 1.0f);
}

TEST_F(WareToteTest, AnItemThatCannotBePutAwayStaysInHand) {
    GizItemType* bomb = Type(kGizItemFlagCannotBePutAway);
    CarriedItem* r = Take(bomb, 1, 1);
    ASSERT_EQ(r->state, kCarryHeld);
    // Returns 0 for the refusal, unlike a put-away of an item not in hand, which returns 1.
    EXPECT_EQ(Char_PutAwayItem(ch(), r, 0, 1, 0), 0) << "owned: not dropped instead";
    EXPECT_EQ(r->state, kCarryHeld);
}

TEST_F(WareToteTest, PutAwaySlotsAreSharedByTheCarriedItems) {
    GizItemType* dagger = Type(kGizItemFlagBlade);
    dagger->counts = 1;  // one put-away locator
    dagger->putAwayLocators[0].locator = 4;
    dagger->putAwayLocators[0].scale = 0.5f;
    CarriedItem* first = Take(dagger, 0, 1);
    ASSERT_NE(first, nullptr);
    // The first stowed item takes the type's one put-away locator together with its scale of 0.5.
    EXPECT_EQ(first->locator, &dagger->putAwayLocators[0]);
    EXPECT_EQ(first->scale, 0.5f);
    CarriedItem* second = Take(dagger, 1, 1);
    ASSERT_EQ(second->state, kCarryHeld);
    // The slot is taken: an owned item cannot be stowed when full...
    EXPECT_EQ(Char_StowItem(second, ch(), 0, 1), 0);
    EXPECT_EQ(second->state, kCarryHeld);
    EXPECT_EQ(Char_GetHeldItem(ch()), second);
    // ...and without the drop it is stowed out of sight.
    EXPECT_EQ(Char_StowItem(second, ch(), 0, 0), 1);
    EXPECT_EQ(second->state, kCarryStowed);
    // Stowed without a locator, the record has no place on the body to be drawn at, yet it is
    // still carried.
    EXPECT_EQ(second->locator, nullptr);
    EXPECT_EQ(Char_GetHeldItem(ch()), nullptr);
    EXPECT_EQ(Char_GetCapabilityMaskB(ch()), 0u);
}

TEST_F(WareToteTest, AnOwnedItemComingBackIsTakenOutAgain) {
    GizItemType* boomerang = Type(kGizItemFlagThrow);
    ch()->charFlags = kCharFlagInUse | kCharFlagActive;
    CarriedItem* r = Take(boomerang, 1, 1);
    ASSERT_NE(r, nullptr);
    // Thrown: its record stays as the owner's placeholder.
    Char_SetCarryState(ch(), r, kCarryAway);
    r->flags |= kCarryLeft;
    EXPECT_EQ(Char_GetCapabilityMask(ch()), 0u) << "an away record adds nothing";
    // The returning item is another object than the one in the record; its owned flag, holder and
    // type tie it to the waiting record.
    GizItem* flying = Item(boomerang);
    flying->flagsB = kGizItemOwned;
    flying->holder = ch();
    // The drop finds the away record and starts taking it out again, clearing the left flag and
    // giving the capability bits back. The 0 says that the flying object itself does not stay.
    EXPECT_EQ(flying->Drop(), 0);
    EXPECT_EQ(r->state, kCarryTakingOut);
    EXPECT_FALSE(r->flags & kCarryLeft);
    EXPECT_EQ(Char_GetCapabilityMask(ch()), boomerang->flags);
    EXPECT_EQ(flying->respawnTimer, 3.0f) << "no respawn time of its own";
}

TEST_F(WareToteTest, DropGivesTheRespawnTime) {
    struct Case {
        uint64_t flags;
        float respawn;
        float expected;
    } cases[] = {
        {0, 0.0f, 3.0f},
        {0, 8.0f, 8.0f},
        {kGizItemFlagSuperCarry, 8.0f, 5.0f},
    };
    for (const Case& c : cases) {
        GizItemType* t = Type(c.flags);
        t->respawnTime = c.respawn;
        GizItem* item = Item(t);
        item->flagsA = kGizItemHasThrower;
        item->flagsB = kGizItemAvailable | kGizItemTaken;
        EXPECT_EQ(item->Drop(), 0);
        EXPECT_EQ(item->respawnTimer, c.expected);
        // Both flag bytes are compared whole: respawning must be the one bit left, with the
        // thrower, available and taken marks all gone.
        EXPECT_EQ(item->flagsA, kGizItemRespawning);
        EXPECT_EQ(item->flagsB, 0);
    }
}

TEST_F(WareToteTest, APlacedItemStaysWhenItBelongsToThisLevel) {
    WorldInfo world{};
    world.levelIndex = 3;
    WorldInfo* saved = WorldInfo_Current;
    struct Case {
        bool hasWorld;
        uint16_t level;
        int32_t expected;
    } cases[] = {
        {false, 3, 0},
        {true, 3, 1},
        {true, kGizItemAnyLevel, 1},
        {true, 4, 0},  // another level's: removed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WorldInfo_Current = c.hasWorld ? &world : nullptr;
        GizItem* item = Item(Type(0));
        item->placement.SetPlaced(true);
        item->placement.SetLevelIndex(c.level);
        EXPECT_EQ(item->Drop(), c.expected);
    }
    // The global would otherwise point at a local of this test after it ends. The loop uses
    // EXPECT, which does not return early, so this line is reached after a failed check too.
    WorldInfo_Current = saved;
}

TEST_F(WareToteTest, AnExplodingItemKillsAPlayerAfterTheCoinLoss) {
    GizItemType* bomb = Type(kGizItemFlagExplode);
    bomb->lifetime = 10.0f;
    ch()->playerIndex = 0;
    Purse purse = {12, 1.0f, 0, 1, 0.0f};  // it holds 12 coins: it loses them all
    ch()->purse = &purse;
    CarriedItem* r = Take(bomb, 1);
    ASSERT_NE(r, nullptr);
    GameFrameTime = 1.0f;
    // Nine updates of 1 s leave the bomb one second of life, and nothing happens yet. The tenth
    // brings it to 0, and the record, the coins and the player go in that one update.
    for (int32_t i = 0; i < 9; ++i)
        Char_UpdateCarriedItems(ch());
    EXPECT_EQ(ch()->deadKind, 0);
    EXPECT_EQ(Carried(), 1);
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(Carried(), 0) << "the record is given up";
    EXPECT_EQ(CoinSpawn_Record.loseCalls, 1);
    EXPECT_EQ(CoinSpawn_Record.loseKind, 1);
    EXPECT_EQ(CoinSpawn_Record.spawnCoins, 12);
    EXPECT_EQ(ch()->deadKind, 2);  // killed outright

    // Without explode the item is put down with 1 s left.
    ch()->deadKind = 0;
    GizItemType* jar = Type(kGizItemFlagThrow);
    jar->lifetime = 10.0f;
    // Keeps the item rather than the record, because the record is given up before the item is
    // checked.
    GizItem* held = Take(jar, 1)->item;
    // Eight updates leave 2 s and the jar is still carried. The ninth leaves 1 s, the point where
    // an item that does not explode is put down.
    for (int32_t i = 0; i < 8; ++i)
        Char_UpdateCarriedItems(ch());
    EXPECT_EQ(Carried(), 1);
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(Carried(), 0);
    EXPECT_FALSE(held->IsCarried());
    EXPECT_EQ(ch()->deadKind, 0);
    if (held->flight) {
        ItemFlight_Detach(held->flight);
        held->flight = nullptr;
    }

    // Invulnerable: it goes off, nobody dies.
    ch()->invulnerableTime = 1.0f;
    Take(bomb, 1);
    for (int32_t i = 0; i < 10; ++i)
        Char_UpdateCarriedItems(ch());
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(ch()->deadKind, 0);
}

TEST_F(WareToteTest, ScaleSeeksItsLocatorAtTheModesRate) {
    GizItemType* lamp = Type(kGizItemFlagTorch);
    lamp->holdLocator.scale = 1.0f;
    struct Case {
        uint8_t mode;
        float after;  // one 0.1 s frame from 0
    } cases[] = {{kCarryScaleSlow, 0.2f}, {0xC0, 0.2f}, {kCarryScaleFast, 0.65f}, {0, 1.0f}};
    GameFrameTime = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Char_ResetCarry(ch());
        CarriedItem* r = Take(lamp, 1);
        r->scale = 0.0f;
        // Replaces the scale bits alone; the record's other flags stay as the pickup set them.
        r->flags = uint8_t((r->flags & ~kCarryScaleMask) | c.mode);
        Char_UpdateCarriedItems(ch());
        EXPECT_NEAR(r->scale, c.after, 1e-5f);
    }
    // Hidden by the animation: the scale goes toward 0.
    Carry_AnimFlags = [](const GameObject*) { return 0x80000000u; };
    Char_ResetCarry(ch());
    CarriedItem* r = Take(lamp, 1);
    ASSERT_EQ(r->scale, 1.0f);
    Char_UpdateCarriedItems(ch());
    EXPECT_TRUE(r->flags & kCarryHidden);
    // Hiding moves at the fast rate: one 0.1 s frame covers 0.65, so 1.0 falls to 0.35 and the
    // item shrinks away instead of vanishing at once.
    EXPECT_NEAR(r->scale, 0.35f, 1e-5f);
}

TEST_F(WareToteTest, APlayersHoldTimerPutsTheItemAwayAtZero) {
    GizItemType* fan = Type(kGizItemFlagBash);
    fan->holdTime = 1.0f;
    fan->sounds[kGizItemSfxPutaway] = 9;
    ch()->playerIndex = 0;
    CarriedItem* r = Take(fan, 1);
    // One second of hold less 0.6 leaves 0.4, so the first update keeps the item in hand. The
    // second would reach -0.2; the timer stops at 0 and the put-away starts.
    GameFrameTime = 0.6f;
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(r->state, kCarryHeld);
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(Sfx_RawRecord.calls, 1) << "put away";
    EXPECT_EQ(r->holdTimer, 0.0f);
    // Not in the item state (nothing runs the animation), so the next update
    // finishes the put-away.
    Char_UpdateCarriedItems(ch());
    EXPECT_EQ(r->state, kCarryStowed);
    EXPECT_EQ(Char_GetHeldItem(ch()), nullptr);
}

TEST_F(WareToteTest, AmmoRunsOutAndShortensTheHold) {
    GizItemType* gun = Type(kGizItemFlagGun);
    gun->maxAmmo = 2;
    CarriedItem* r = Take(gun, 1);
    Char_UseHeldAmmo(ch(), 1);
    EXPECT_EQ(r->item->ammo, 1);
    EXPECT_EQ(r->holdTimer, 5.0f);
    // Asks for 5 with 1 left. The count stops at 0, and the empty gun's hold is cut from 5 s to
    // 0.5 s so that it soon leaves the hand.
    Char_UseHeldAmmo(ch(), 5);
    EXPECT_EQ(r->item->ammo, 0) << "never below 0";
    EXPECT_EQ(r->holdTimer, 0.5f);
}

TEST_F(WareToteTest, DropAllLetsAnAIGoButAPlayerKeeps) {
    GizItemType* rock = Type(kGizItemFlagThrow);
    Take(rock, 1);
    Take(Type(kGizItemFlagThrow | kGizItemFlagHeldLeft));  // the other hand
    // The same character first acts as a player, whose items are stowed but not lost, and then as
    // an AI, which lets them go.
    ch()->playerIndex = 0;
    Char_DropAllItems(ch());
    EXPECT_EQ(Carried(), 2);
    EXPECT_EQ(Char_GetHeldItem(ch()), nullptr);
    ch()->playerIndex = -1;
    // The item is fetched before the drop, since the list is empty afterwards and could not lead
    // to it.
    GizItem* first = Char_FirstCarried(ch())->item;
    Char_DropAllItems(ch());
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(Char_GetCapabilityMask(ch()), 0u);
    EXPECT_EQ(first->holder, nullptr);
    // The records went back to the pool.
    for (int32_t i = 0; i < kCarriedItemPool; ++i)
        EXPECT_NE(Take(rock), nullptr);
}

TEST_F(WareToteTest, FindNearbyUsableOptions) {
    GizItemType* a = Type(kGizItemFlagThrow);
    ch()->charFlags = kCharFlagInUse | kCharFlagActive;
    // All four records carry the throw bit, so the options alone decide which one is found.
    CarriedItem* stowed = Take(a);       // found, stowed
    CarriedItem* owned = Take(a, 0, 1);  // owned, stowed
    CarriedItem* away = Take(a, 0, 1);   // owned, away
    Char_SetCarryState(ch(), away, kCarryAway);
    away->flags |= kCarryLeft;
    // Found, in the other hand.
    CarriedItem* held = Take(Type(kGizItemFlagThrow | kGizItemFlagHeldLeft), 1);
    ASSERT_EQ(held->state, kCarryHeld);
    const uint32_t kThrow = uint32_t(kGizItemFlagThrow);
    struct Case {
        uint32_t options;
        CarriedItem* expected;
    } cases[] = {
        {0, stowed}, {0x1, owned},  {0x8, away},
        {0x4, held}, {0x2, stowed}, {0x4 | 0x2, nullptr},  // in hand needed, in hand refused
    };
    for (const Case& c : cases)
        EXPECT_EQ(Char_FindNearbyUsable(ch(), kThrow, 0, 0, 0, c.options), c.expected) << c.options;
    EXPECT_EQ(Char_FindNearbyUsable(ch(), uint32_t(kGizItemFlagGun), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(Char_FindNearbyUsable(ch(), kThrow, 0, kThrow, 0, 0), nullptr) << "excluded";
}

TEST_F(WareToteTest, FightStyles) {
    struct Case {
        int32_t style;
        int16_t base;
        uint8_t speed;
        uint8_t sword;
    } cases[] = {
        {0, 0, 3, 0}, {1, 0, 4, 0}, {2, 256, 4, 0}, {3, 1981, 4, 1}, {4, 736, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        GameObject& g = *ch();
        // The word starts with its low three bits set, so a style that was merely added would read
        // as 7. The -5 and the 9s are markers for fields left unwritten.
        g.fightWord = 0x7;
        g.fightAnimBase = -5;
        g.fightSpeed[0] = g.fightSpeed[1] = 9;
        g.fightSpeedDefault = 3;
        g.swordFight = 0;
        // The sword bit is present for each style, yet the sword fight is expected for style 3
        // alone.
        g.capabilityMask = kGizItemFlagSword;
        Char_SetFightStyle(&g, c.style);
        EXPECT_EQ(g.fightWord & kCharFightStyleMask, uint32_t(c.style));
        EXPECT_TRUE(g.fightWord & kCharFightFixed);
        EXPECT_EQ((g.fightWord & kCharFightStyleZero) != 0, c.style == 0);
        EXPECT_EQ(g.fightAnimBase, c.base);
        // Style 0 takes the character's default speed of 3; styles 1 to 4 set 4 in both entries.
        EXPECT_EQ(g.fightSpeed[0], c.speed);
        EXPECT_EQ(g.fightSpeed[1], c.speed);
        EXPECT_EQ(g.swordFight, c.sword);
    }
    // A player keeps its speeds with style 0; styles 5 and above change nothing.
    ch()->playerIndex = 1;
    ch()->fightSpeed[0] = 9;
    Char_SetFightStyle(ch(), 0);
    EXPECT_EQ(ch()->fightSpeed[0], 9);
    // Kept to show that style 5 is ignored. The animation base of 0 checked below comes from the
    // style 0 call just before it, which replaced the 736 of style 4.
    const uint32_t word = ch()->fightWord;
    Char_SetFightStyle(ch(), 5);
    EXPECT_EQ(ch()->fightWord, word);
    EXPECT_EQ(ch()->fightAnimBase, 0);
}

}  // namespace
