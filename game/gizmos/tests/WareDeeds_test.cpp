// Item interactions: the timers of the item control (three calls a frame),
// the pick-up start and its refusals, the action points of the kinds, the
// approach and facing of the item state, and destructibles hit by items.
// No character model is loaded, so every interaction animation has no key
// frames and lasts the 0.5 s minimum: the action point is the timer's end.
#include <gtest/gtest.h>

#include "davade/qocore/qoseams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/DeedSeams.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/hud/HintSystem.h"

#include <cmath>
#include <memory>

namespace {

// A flight of the item from the origin, at rest, with the throw flags and
// the life.
FlyingPart* WareDeedsTestFly(GizItem* item, int32_t flags, float life) {
    QoMtx start;
    QoMtxSetIdentity(&start);
    return ItemFlight_Launch(nullptr, nullptr, item, &start, nullptr, flags, nullptr, life);
}

// Strikes here deal at most 3, so a victim starting at 10 survives each one. The tests read the
// damage back as kDeedTestHealth minus the health that is left.
constexpr uint8_t kDeedTestHealth = 10;

// One frame at 30 a second. A timer that falls on each of the three calls loses 0.1 s a frame,
// while one that falls once a frame needs 15 frames for the 0.5 s minimum.
constexpr float kDt = 1.0f / 30.0f;
constexpr int32_t kUseButton = kPadInputAction;
// The destructible's kind bit that an item strike asks for. The acceptance table near the end
// shows that a strike is refused when this bit is missing.
constexpr uint32_t kWareDeedsTestStrikeable = 0x800;

// The fixture owns one character, one shared item type and up to eight items. The tests drive the
// item control by hand through Frame, so no time passes between calls, and GameFrameTime is the
// step by which the timers fall.
class WareDeedsTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        // Reset runs before anything is filled in, so the context ids, the frame time and the
        // carry state set below it start from a known base.
        Reset();
        CharContextIds_SetAll();
        GameFrameTime = kDt;
        ch = std::make_unique<GameObject>();
        ch->ctx.contextId = -1;
        ch->interactionKind = kGlowNone;
        ch->interactFrameKind = kGlowNone;
        ch->itemAnim = -1;
        ch->typeIndex = -1;
        ch->height = 1.0f;
        ch->playerIndex = -1;
        ch->input = &pad;
        Char_ResetCarry(ch.get());
        // The sword's values are chosen to be told apart later: use kind 0x4 is matched against
        // guard bits, damage 3 differs from the 1 point a player loses, and the bash sound 77 is
        // looked up after a hit on a destructible.
        sword.flags = kGizItemFlagBash | kGizItemFlagSword;
        sword.damage = 3;
        sword.useKinds = 0x4;
        sword.holdLocator.scale = 1.0f;
        sword.holdLocator.locator = 0;
        // Each sound slot is set to -1 first, so the bash entry below is the one slot with a
        // sound.
        for (int16_t& s : sword.sounds)
            s = -1;
        sword.sounds[kGizItemSfxBash] = 77;
        item = MakeItem(&sword);
    }
    void TearDown() override {
        // The character goes before the items, because its carry records and targets point at
        // them. Tests must not delete an item themselves, since the array still holds it and would
        // delete it again.
        ch.reset();
        for (GizItem*& i : items) {
            delete i;
            i = nullptr;
        }
        Reset();
        CharContextIdsResetForTests();
        GameFrameTime = 0.0f;
        GizmoPoolTest::TearDown();
    }
    // Runs at both ends of a test, as the hooks, the setup values and the seam records are globals
    // shared by the whole process. The g_deed counters further down are not covered, so each test
    // that reads one sets it first.
    static void Reset() {
        DeedSeamsResetForTests();
        WareDeedsResetForTests();
        GlowTargetsResetForTests();
        BlowUpResetForTests();
        CharActionSeamsResetForTests();
        CharStateSeamsResetForTests();
        CharContextsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        GizmoPlugSeamsResetForTests();
        HintSystemResetForTests();
        QoSeamsResetForTests();
    }
    // A free item lying at the point, ready to be picked up.
    GizItem* MakeItem(GizItemType* type, QoVec at = {0.0f, 0.0f, 1.0f}) {
        auto* i = new GizItem();
        i->type = type;
        i->current = at;
        // Both flag words are written whole: the item is available and nothing else, so it is not
        // carried, taken, owned or being picked up. Tests that check one of those bits rely on
        // this start.
        i->flagsA = 0;
        i->flagsB = kGizItemAvailable;
        i->respawnTimer = 0.0f;
        // The first empty slot takes the item. SetUp uses one slot, which leaves seven for a test;
        // an eighth extra item fails the test and yields null.
        for (GizItem*& slot : items)
            if (!slot) {
                slot = i;
                return i;
            }
        ADD_FAILURE() << "too many items";
        delete i;
        return nullptr;
    }
    // One frame of the item control: its three calls, given the use
    // button's bit, with that button pressed or not.
    void Frame(bool usePressed = false) {
        // pressed and held get the same value, so two frames in a row with usePressed count as two
        // fresh presses and not as one long hold. Without it both are cleared, so no press leaks
        // into the next frame.
        pad.pressed = pad.held = usePressed ? uint32_t(kUseButton) : 0u;
        for (int32_t phase = 0; phase < 3; ++phase)
            Char_ItemControl(ch.get(), kUseButton, 0, phase);
    }
    bool InItemState() const { return Char_InItemState(ch.get()); }

    PadInput pad{};
    std::unique_ptr<GameObject> ch;
    // Items keep a pointer to this type, not a copy. A test that edits its flags, damage or
    // lifetime therefore changes the items it has already made, which many tests use to switch
    // behaviour between two runs.
    GizItemType sword{};
    GizItem* item = nullptr;
    GizItem* items[8] = {};
};

TEST_F(WareDeedsTest, TheItemTimerFallsOnEachOfTheThreeCallsAFrame) {
    ch->itemPickupTimer = 5.0f;  // set by a weapon pick-up
    int32_t frames = 0;
    // Each frame takes 3 x 1/30 = 0.1 s off, so 5 s are gone after about 50 frames. The cap of
    // 1000 ends the loop if the timer should stop falling.
    while (ch->itemPickupTimer > 0.0f && frames < 1000) {
        Frame();
        ++frames;
    }
    // 5 s at three times the frame time: about 1.67 s of play.
    EXPECT_NEAR(frames * kDt, 5.0f / 3.0f, 2.0f * kDt);
    EXPECT_EQ(ch->itemPickupTimer, 0.0f);
    Frame();
    EXPECT_EQ(ch->itemPickupTimer, 0.0f);  // stops at 0
}

TEST_F(WareDeedsTest, AWaitToEnterTheItemStateRunsDownThreeTimesAsFast) {
    // Waiting in "NetWait" for the item state.
    ch->ctx.contextId = int16_t(CharContextId_NetWait);
    ch->ctx.ctxAnim = int16_t(CharContextId_GizItem);
    // 0.49 / (1/30) is 14.7, so the wait ends within the 15th call. Four frames make 12 calls and
    // leave 0.09 s; the fifth frame crosses zero. The value lies between two steps, so rounding
    // cannot move the end to another call.
    ch->itemTimer = 0.49f;  // the duration of the interaction waited for
    ch->pendingPickUp = item;
    ch->stateBlock.state = 7;
    for (int32_t f = 0; f < 4; ++f)
        Frame();
    EXPECT_EQ(ch->pendingPickUp, item);
    EXPECT_NEAR(ch->itemTimer, 0.49f - 12.0f * kDt, 1e-5f);
    Frame();  // 15 calls: 0.5 s of waiting in a sixth of it
    // When the wait runs out the pending item is forgotten and the state block goes from 7 back to
    // -1.
    EXPECT_EQ(ch->pendingPickUp, nullptr);
    EXPECT_EQ(ch->stateBlock.state, -1);
}

TEST_F(WareDeedsTest, ADefinitionWithoutItemsStopsTheControlAfterTheWait) {
    CharTypeData data{};
    // The top bit of the second flag word marks such a definition. With it set a whole frame
    // leaves the pick-up timer at 1.0, where other characters would lose 0.1.
    data.flagWords[1] = 0x80000000u;
    CharTypeInfo type{};
    type.gameData = &data;
    ch->type = &type;
    ch->itemPickupTimer = 1.0f;
    Frame();
    EXPECT_EQ(ch->itemPickupTimer, 1.0f);
    // The type is a local of this test while the character lives until TearDown, so the pointer is
    // taken back before the local goes away.
    ch->type = nullptr;
}

TEST_F(WareDeedsTest, APickUpWithoutKeyFramesTakesTheItemWhenTheTimerRunsOut) {
    sword.lifetime = 12.0f;
    ch->playerIndex = 0;  // a player's item gets the value as its life
    // All bits start set, so that the check after the start can see the strike bit being cleared.
    ch->itemFlagWord = 0xFFFFFFFFu;
    ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
    EXPECT_TRUE(InItemState());
    EXPECT_EQ(ch->itemKind, kItemDeedPickUp);
    EXPECT_EQ(ch->itemTarget, item);
    EXPECT_FLOAT_EQ(ch->itemTimer, 0.5f);  // no duration: the minimum
    EXPECT_EQ(ch->itemFlagWord & kItemFlagWordStrike, 0u);
    EXPECT_TRUE(item->flagsA & kGizItemPickingUp);
    int32_t frames = 0;
    while (InItemState() && frames < 30) {
        // Until the action point the character has no carry record at all: the item is marked as
        // being picked up but is not yet in hand.
        EXPECT_EQ(ch->carriedHead, nullptr);
        Frame();
        ++frames;
    }
    // Inside the item state the timer falls once a frame, unlike the wait before it: 0.5 s takes
    // 15 frames, and the tolerance admits 14 to 16. The item changes hands on the first of the
    // frame's three calls, which is why two calls remain to run the pick-up timer down.
    EXPECT_NEAR(frames * kDt, 0.5f, 1.5f * kDt);  // at the timer's end
    ASSERT_NE(ch->carryCurrent, nullptr);         // in hand and current
    EXPECT_EQ(ch->carryCurrent->item, item);
    EXPECT_EQ(ch->carryCurrent->state, kCarryHeld);
    EXPECT_FALSE(item->flagsB & kGizItemOwned);
    EXPECT_FLOAT_EQ(item->life, 12.0f);
    EXPECT_EQ(ch->itemTarget, nullptr);
    EXPECT_TRUE(item->flagsB & kGizItemTaken);
    EXPECT_FALSE(item->flagsA & kGizItemPickingUp);
    // A bash item: 5 s, already run down by the frame's two later calls.
    EXPECT_NEAR(ch->itemPickupTimer, 5.0f - 2.0f * kDt, 1e-5f);
}

TEST_F(WareDeedsTest, AnItemTakenAwayMeanwhileEndsThePickUpWithoutEffect) {
    ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
    Frame();
    // The control looks at the item again each frame and not just at the start. One frame after
    // another holder has it, the target and the mark are both gone.
    item->flagsB |= kGizItemCarried;  // someone else has it
    Frame();
    EXPECT_EQ(ch->itemTarget, nullptr);
    EXPECT_FALSE(item->flagsA & kGizItemPickingUp);
    // Twenty more frames go past the 15 that the timer needs, so a take at the old action point
    // would show here.
    for (int32_t f = 0; f < 20; ++f)
        Frame();
    EXPECT_EQ(ch->carriedHead, nullptr);
    EXPECT_FALSE(item->flagsB & kGizItemTaken);
}

TEST_F(WareDeedsTest, ARefusedPickUpKeepsTheFlightForTheNextTry) {
    sword.lifetime = 12.0f;
    ch->playerIndex = 0;  // a player's item gets the value as its life
    // The flight has 7 s left while the type's lifetime is 12. The two differ so that the life
    // found on the item at the end tells which source was used: the flight's 7 wins over the
    // type's 12.
    item->flight = WareDeedsTestFly(item, 0, 7.0f);
    ASSERT_NE(item->flight, nullptr);
    ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
    // Set after the start on purpose, because a start with -1 is refused at once. This way the
    // state runs its full time and the refusal comes at the action point, where the flight must
    // not have been freed yet.
    ch->itemUseWord = -1;  // the carrying refuses the item at the action point
    for (int32_t f = 0; f < 30 && InItemState(); ++f)
        Frame();
    EXPECT_FALSE(InItemState());
    EXPECT_EQ(ch->carriedHead, nullptr);
    ASSERT_NE(item->flight, nullptr);
    EXPECT_FLOAT_EQ(ItemFlight_LifeLeft(item->flight), 7.0f);
    EXPECT_FALSE(item->flagsA & kGizItemPickingUp);  // the state is over
    // The next try takes it with the flight's value and frees the flight.
    ch->itemUseWord = 0;
    ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
    for (int32_t f = 0; f < 30 && InItemState(); ++f)
        Frame();
    ASSERT_NE(ch->carriedHead, nullptr);
    EXPECT_EQ(item->flight, nullptr);
    EXPECT_FLOAT_EQ(item->life, 7.0f);
    ItemFlight_Detach(item->flight);  // only when the check above failed
    item->flight = nullptr;
}

TEST_F(WareDeedsTest, APickUpLeftEarlyTakesItsMarkOffTheItem) {
    for (uint8_t kind : {kItemDeedPickUp, kItemDeedHandOver}) {
        ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
        // The state is begun as a pick-up both times and the kind is then overwritten, so the
        // second round leaves through the hand-over kind without setting up a giver.
        ch->itemKind = kind;
        Frame();
        ASSERT_TRUE(InItemState());
        // The mark is set again by hand after the frame, so the check below proves that leaving
        // the state clears it, whatever the frame itself did to it.
        item->flagsA |= kGizItemPickingUp;
        Char_LeaveItemState(ch.get());  // e.g. hit
        EXPECT_FALSE(item->flagsA & kGizItemPickingUp) << int(kind);
    }
}

TEST_F(WareDeedsTest, PickUpStartsAreRefusedForItemsCarriedOtherwiseAndForbiddenCharacters) {
    CharTypeData data{};
    data.flagWords[1] = kCharTypeHasWhip;
    CharTypeInfo type{};
    type.gameData = &data;
    // A start needs an itemUse other than -1 and an item that is not super-carry, heavy or
    // heavy-large. A whip is also refused to a character whose type has its own whip, unless the
    // permission is 1; that rule leaves bash items alone, as the last row shows.
    const struct {
        uint64_t flags;
        int32_t itemUse;
        bool ownWhip;
        uint8_t permission;
        int32_t started;
    } cases[] = {
        {kGizItemFlagBash, 0, false, 0, 1},       {kGizItemFlagBash, -1, false, 0, 0},
        {kGizItemFlagSuperCarry, 0, false, 0, 0}, {kGizItemFlagHeavy, 0, false, 0, 0},
        {kGizItemFlagHeavyLarge, 0, false, 0, 0}, {kGizItemFlagWhip, 0, false, 0, 1},
        {kGizItemFlagWhip, 0, true, 0, 0},        {kGizItemFlagWhip, 0, true, 1, 1},
        {kGizItemFlagBash, 0, true, 0, 1},
    };
    for (const auto& c : cases) {
        sword.flags = c.flags;
        // A start that succeeds leaves the character in the item state. Without this line the next
        // refused case would still find it there and the second check would fail.
        ch->ctx.contextId = -1;
        ch->itemUseWord = c.itemUse;
        ch->type = c.ownWhip ? &type : nullptr;
        ch->whipPermission = c.permission;
        EXPECT_EQ(Char_StartPickUp(ch.get(), item), c.started) << std::hex << c.flags;
        EXPECT_EQ(InItemState(), c.started == 1);
    }
    ch->type = nullptr;
    // The sword is a plain bash item after the last case, so these refusals come from the null
    // argument and not from the item's flags.
    EXPECT_EQ(Char_StartPickUp(nullptr, item), 0);
    EXPECT_EQ(Char_StartPickUp(ch.get(), nullptr), 0);
    EXPECT_EQ(Char_StartPickUpQuick(nullptr, item), 0);
    sword.flags = kGizItemFlagSuperCarry;
    EXPECT_EQ(Char_StartPickUpQuick(ch.get(), item), 0);
}

TEST_F(WareDeedsTest, ThePickUpAnimationFollowsTheItemsHeightAndHand) {
    ItemDeed_Setup.pickUpHigh = 10;
    ItemDeed_Setup.pickUpLow = 11;
    ItemDeed_Setup.pickUpHighLeft = 12;
    ItemDeed_Setup.pickUpLowLeft = 13;
    ItemDeed_Setup.pickUpHint = 42;
    // The choice has two parts: the item's height picks high or low, and its left-hand flag picks
    // the pair. Heights 0.5 and 0 fall on different sides, so the limit lies between them; an item
    // below the feet counts as low.
    const struct {
        float y;
        bool left;
        int16_t anim;
    } cases[] = {{0.5f, false, 10}, {0.0f, false, 11}, {0.5f, true, 12}, {-0.5f, true, 13}};
    for (const auto& c : cases) {
        sword.flags = kGizItemFlagBash | (c.left ? kGizItemFlagHeldLeft : 0);
        item->current = {1.0f, c.y, 0.0f};
        ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
        EXPECT_EQ(ch->itemAnim, c.anim);
    }
    // Each successful start shows the hint once, so four cases give four calls, even though a new
    // start here interrupts the one before it.
    EXPECT_EQ(Hint_ShowRecord.calls, 4);
    EXPECT_EQ(Hint_ShowRecord.hint, 42);
    EXPECT_EQ(ch->targetHeading, 0x4000);  // faces the item along +x
    // With the heading locked the pick-up still starts, but the wanted heading is left at the 0
    // written below.
    ch->modeFlags = kModeFlagHeadingLocked;
    ch->targetHeading = 0;
    ASSERT_EQ(Char_StartPickUp(ch.get(), item), 1);
    EXPECT_EQ(ch->targetHeading, 0);
}

TEST_F(WareDeedsTest, AHidingItemStartsTheBarrelStateWithTheBarrelParameter) {
    GizItemType barrel = sword;
    barrel.flags = kGizItemFlagHideInside;
    barrel.objectIndex = 5;
    barrel.actions[kGizItemActionIn] = 21;
    GizItem* b = MakeItem(&barrel);
    // The type's object index is 5. When the setup names object 5 as the barrel the parameter is
    // 1, and with 6 it is 0; state, kind and animation 21 are the same in both rounds.
    for (int32_t object : {5, 6}) {
        ItemDeed_Setup.barrelObject = object;
        ASSERT_EQ(Char_StartPickUp(ch.get(), b), 1);
        EXPECT_EQ(ch->ctx.contextId, CharContextId_InBarrel);
        EXPECT_EQ(ch->itemKind, kItemDeedHide);
        EXPECT_EQ(ch->itemTarget, b);
        EXPECT_EQ(ch->itemAnim, 21);
        EXPECT_EQ(ch->itemParam, object == 5 ? 1 : 0);
        EXPECT_FALSE(b->flagsA & kGizItemPickingUp);  // hiding picks nothing up
    }
}

// An interaction with a carry record of the item, run to its end.
class WareDeedsRecordTest : public WareDeedsTest {
protected:
    void SetUp() override {
        WareDeedsTest::SetUp();
        // The record comes straight from the carrying code, skipping the pick-up state. In these
        // calls the values 1, 1, 0 give a held item that is not owned, while 0, 0, 1 give an owned
        // one that is stowed.
        record = Char_PickUpItem(ch.get(), item, 1, 1, 0, 0.0f, 1);
        ASSERT_NE(record, nullptr);
        victim = std::make_unique<GameObject>();
        victim->playerIndex = -1;
        // Both in the level and the striker's hits deal damage (frameFlags
        // 0x80), so that a strike's hit shows on the victim.
        ch->charFlags |= kCharFlagInUse | kCharFlagActive;
        ch->frameFlags |= 0x80;
        victim->charFlags = kCharFlagInUse | kCharFlagActive;
        Fresh();
    }
    // The victim whole again: full hit points, no flicker, no attacker.
    void Fresh() {
        victim->health = victim->maxHealth = kDeedTestHealth;
        victim->flickerTime = 0.0f;
        victim->lastAttacker = nullptr;
        victim->ctx.contextId = -1;
    }
    void TearDown() override {
        victim.reset();
        WareDeedsTest::TearDown();
    }
    // Enters the strike with the held record and aims it at the victim. A test that wants another
    // target replaces it before the first frame, as the target is used at the action point.
    void Strike() {
        Char_EnterItemState(ch.get(), kItemDeedStrike, record, 0, kItemAnimStrike);
        ch->itemTargetChar = victim.get();
    }
    // Runs frames until the state ends (at most a second).
    void RunOut(bool use = false) {
        // Thirty frames are twice the 0.5 s minimum. A deed that passes straight into another,
        // such as a take-out after a smash, keeps the loop going because the character is still in
        // the item state, so a caller may find the second deed running.
        for (int32_t f = 0; f < 30 && InItemState(); ++f)
            Frame(use);
    }
    CarriedItem* record = nullptr;
    std::unique_ptr<GameObject> victim;
};

TEST_F(WareDeedsRecordTest, AStrikeInReachHitsWithTheItemsDamageAndAttackBits) {
    // The seam record works both ways: attackBits, guardBits and reachAnswer are answers given to
    // the code, while reach holds what the code asked for.
    DeedSeam_Record.attackBits = 0x10;
    const struct {
        uint64_t flags;
        uint8_t damage;
        bool playerVictim;
        // A victim without a player loses the item's damage: 3 of 10 leaves 7. A player loses 1
        // for the same sword and 0 when the item's damage is 0. Of the bits column the test looks
        // at 0x8000 alone, through the whip sound.
        float amount;
        uint32_t bits;
    } cases[] = {
        {kGizItemFlagBash, 3, false, 3.0f, 0x2010},
        {kGizItemFlagBash, 3, true, 1.0f, 0x2010},
        {kGizItemFlagBash, 0, true, 0.0f, 0x2010},
        {kGizItemFlagWhip, 2, false, 2.0f, 0xA010},
    };
    for (const auto& c : cases) {
        Fresh();
        CharInteractionsResetForTests();
        sword.flags = c.flags;
        sword.damage = c.damage;
        victim->playerIndex = c.playerVictim ? 0 : -1;
        Strike();
        RunOut();
        // The hit names the striker, takes the amount and, for a whip's
        // bits (0x8000), sounds as a whip (116).
        EXPECT_EQ(victim->lastAttacker, ch.get());
        EXPECT_EQ(kDeedTestHealth - victim->health, int32_t(c.amount));
        EXPECT_EQ(Sfx_PlayRecord.byId[116], (c.bits & 0x8000) ? 1 : 0);
        EXPECT_FLOAT_EQ(DeedSeam_Record.reach, 0.3f);
        EXPECT_EQ(ch->itemTarget, nullptr);
        EXPECT_FALSE(InItemState());
    }
}

// The hooks are plain function pointers and cannot capture a test's locals, so their calls are
// counted in globals.
int32_t g_deedStrikes = 0;
int32_t g_deedSmashes = 0;
QoVec g_deedSmashAt = {};
void WareDeedsTest_strike(GizItem*, GameObject*, GameObject*) { ++g_deedStrikes; }
void WareDeedsTest_smash(GizItem*, const QoVec* at, GameObject*) {
    ++g_deedSmashes;
    g_deedSmashAt = *at;
}

TEST_F(WareDeedsRecordTest, AGuardedOrUnreachedTargetIsNotHitAndALandedHitTellsTheGame) {
    g_deedStrikes = 0;
    ItemDeed_Hooks.strike = WareDeedsTest_strike;
    // 0x4 meets the sword's use kinds 0x4, so the strike is guarded. The later 0x8 shares no bit
    // with it (0x8 & 0x4 = 0), which leaves the reach answer as the sole reason for the second
    // miss.
    DeedSeam_Record.guardBits = 0x4;  // shares the sword's use kind
    Strike();
    RunOut();
    EXPECT_EQ(victim->lastAttacker, nullptr);
    DeedSeam_Record.guardBits = 0x8;
    DeedSeam_Record.reachAnswer = 0;
    Strike();
    RunOut();
    EXPECT_EQ(victim->lastAttacker, nullptr);
    DeedSeam_Record.reachAnswer = 1;
    // A hit that arrives names the attacker even when protection keeps the health at 10. The
    // strike hook waits for a hit that lands, so the count stays 0 here and the last strike is
    // judged by the hook, as lastAttacker is already set.
    victim->protectTime = 1.0f;  // the hit reaches it but does not land
    Strike();
    RunOut();
    EXPECT_EQ(victim->lastAttacker, ch.get());
    EXPECT_EQ(victim->health, kDeedTestHealth);
    EXPECT_EQ(g_deedStrikes, 0);
    victim->protectTime = 0.0f;
    Strike();
    RunOut();
    EXPECT_EQ(g_deedStrikes, 1);
}

TEST_F(WareDeedsRecordTest, ASmashStrikeTellsTheGameWhereTheItemIs) {
    g_deedSmashes = 0;
    ItemDeed_Hooks.smash = WareDeedsTest_smash;
    item->current = {1.0f, 2.0f, 3.0f};
    Strike();
    RunOut();
    EXPECT_EQ(g_deedSmashes, 0);  // no smash type
    // The edit reaches the item in hand through its type pointer, so the same record now strikes
    // as a smash. The hook is given the item's current position.
    sword.flags |= kGizItemFlagSmash;
    Strike();
    RunOut();
    EXPECT_EQ(g_deedSmashes, 1);
    EXPECT_EQ(g_deedSmashAt.y, 2.0f);
    EXPECT_EQ(ch->itemTarget, nullptr);
    EXPECT_EQ(ch->itemTargetChar, nullptr);
}

// A blow-up's data with its flags and no effects.
BlowUpData WareDeedsTestData(uint64_t flags) {
    // Zeroing is not enough for the effect lists and the sound: in them -1 means none, so each
    // entry is written.
    BlowUpData d = {};
    d.flags = flags;
    d.soundSample = -1;
    for (int16_t& t : d.hitEffects)
        t = -1;
    for (int16_t& t : d.debrisParts)
        t = -1;
    return d;
}

TEST_F(WareDeedsRecordTest, AStrikeAtADestructibleNeedsItToBeLevelWithTheStriker) {
    BlowUpData kind = WareDeedsTestData(kWareDeedsTestStrikeable);
    // The character stands from 0 to 1. A box from 0.5 to 1.5 overlaps it, and one from -2 to 0
    // touches the feet, which still counts. 1.5 to 2.5 and -3 to -2 miss, and a hidden
    // destructible is not hit even when level.
    const struct {
        float y, height;
        uint8_t shown;
        int32_t hits;
    } cases[] = {
        {0.5f, 1.0f, 1, 1},   // overlaps
        {-2.0f, 2.0f, 1, 1},  // its top at the feet
        {1.5f, 1.0f, 1, 0},   // above the character's top
        {-3.0f, 1.0f, 1, 0},  // below the feet
        {0.0f, 1.0f, 0, 0},   // hidden
    };
    for (const auto& c : cases) {
        BlowUp d;
        d.data = &kind;
        d.hitsLeft = 5;
        d.position = {0.0f, c.y, 1.0f};
        d.boundsMin = d.position;
        d.boundsMax = {0.0f, c.y + c.height, 1.0f};
        if (!c.shown)
            d.SetVisible(0);
        Strike();
        // The victim is taken out of the strike so that the destructible is its one target. The
        // check after the loop confirms that the victim was left alone. The strike must be over
        // before d goes out of scope, since the character points at it.
        ch->itemTargetChar = nullptr;
        ch->itemTargetBlowUp = &d;
        RunOut();
        EXPECT_EQ(5 - d.hitsLeft, c.hits) << c.y;
        EXPECT_EQ((d.state & kBlowUpStatePunched) != 0, c.hits != 0) << c.y;
    }
    EXPECT_EQ(victim->lastAttacker, nullptr);
}

TEST_F(WareDeedsRecordTest, UsePressedDuringAThrowTakesTheSavedRecordOutAtOnce) {
    // The saved record: an owned item put away before the throw.
    for (bool use : {true, false}) {
        GizItem* kept = MakeItem(&sword);
        CarriedItem* saved = Char_PickUpItem(ch.get(), kept, 0, 0, 1, 0.0f, 1);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->state, kCarryStowed);
        CarriedItem* thrown = Char_PickUpItem(ch.get(), MakeItem(&sword), 1, 1, 0, 0.0f, 1);
        ASSERT_NE(thrown, nullptr);
        ch->carrySaved = saved;
        // The pending bit is set before the throw starts. Entering leaves it, and a press during
        // the throw replaces it with the during bit; the frame's result is compared as a whole
        // value, so both must not be set together.
        ch->itemButtons = kItemButtonUsePending;
        Char_EnterItemState(ch.get(), kItemDeedThrow, thrown, 0, kItemAnimThrow);
        EXPECT_EQ(ch->itemButtons & kItemButtonUseDuring, 0);
        Frame(use);
        EXPECT_EQ(ch->itemButtons, use ? kItemButtonUseDuring : kItemButtonUsePending);
        EXPECT_TRUE(thrown->flags & kCarryBusy);
        // This loop also stops when the kind changes. RunOut would go on through the take-out that
        // follows a throw without a press, and the checks below need to see its beginning.
        for (int32_t f = 0; f < 30 && ch->itemKind == kItemDeedThrow && InItemState(); ++f)
            Frame();
        EXPECT_EQ(ch->carrySaved, nullptr);
        if (use) {
            // Mode 0: in hand at once, no take-out animation.
            EXPECT_EQ(saved->state, kCarryHeld);
            EXPECT_FALSE(InItemState());
        } else {
            EXPECT_EQ(saved->state, kCarryTakingOut);
            EXPECT_TRUE(InItemState());
            EXPECT_EQ(ch->itemKind, kItemDeedTakeOut);
            EXPECT_EQ(ch->itemTarget, saved);
        }
        // Ends a take-out that may still run and drops the records, so the second round starts
        // with empty hands.
        Char_LeaveItemState(ch.get());
        Char_ResetCarry(ch.get());
    }
}

TEST_F(WareDeedsRecordTest, ASmashPutsAnOwnedItemAwayAndGivesAFoundOneUp) {
    sword.flags |= kGizItemFlagSmash;
    for (int32_t owned : {1, 0}) {
        Char_ResetCarry(ch.get());
        GizItem* weapon = MakeItem(&sword);
        // A placed item has a spot in the level to go back to, which the given-up case needs: the
        // weapon must come out respawning and no longer carried.
        weapon->placement.SetPlaced(true);
        CarriedItem* r = Char_PickUpItem(ch.get(), weapon, 1, 1, owned, 0.0f, 1);
        ASSERT_NE(r, nullptr);
        Fresh();
        Char_EnterItemState(ch.get(), kItemDeedStrike, r, 0, kItemAnimStrike);
        ch->itemTargetChar = victim.get();
        RunOut();
        EXPECT_EQ(victim->lastAttacker, ch.get());  // hit once each time
        if (owned) {
            // The owned sword goes away after the blow, remembered: as the
            // state ends (here in the same frame) it is taken out again.
            EXPECT_EQ(ch->carriedHead, r);
            EXPECT_EQ(r->state, kCarryTakingOut);
            EXPECT_EQ(ch->itemKind, kItemDeedTakeOut);
            EXPECT_EQ(ch->itemTarget, r);
            EXPECT_EQ(ch->carrySaved, nullptr);
            Char_LeaveItemState(ch.get());
        } else {
            // The found rock is given up and goes back to its place to
            // respawn rather than stay hidden.
            EXPECT_NE(ch->carriedHead ? ch->carriedHead->item : nullptr, weapon);
            EXPECT_FALSE(weapon->flagsB & kGizItemCarried);
            EXPECT_TRUE(weapon->flagsA & kGizItemRespawning);
        }
    }
}

TEST_F(WareDeedsRecordTest, AThrowShowsItsTargetEveryFrame) {
    BlowUp d;
    GizmoPlug plug;
    // All three targets are set in the first case and the foremost is dropped each time. This
    // shows the order of choice for a throw: destructible, then character, then plug.
    const struct {
        BlowUp* blowUp;
        GameObject* character;
        GizmoPlug* plug;
        int32_t kind;
    } cases[] = {
        {&d, victim.get(), &plug, kGlowThrowBlowUp},
        {nullptr, victim.get(), &plug, kGlowThrowObj},
        {nullptr, nullptr, &plug, kGlowThrowPlug},
    };
    for (const auto& c : cases) {
        Char_EnterItemState(ch.get(), kItemDeedThrow, record, 0, kItemAnimThrow);
        ch->itemTargetBlowUp = c.blowUp;
        ch->itemTargetChar = c.character;
        ch->itemTargetPlug = c.plug;
        ch->interactFrameTarget = nullptr;
        Frame();
        EXPECT_EQ(ch->interactFrameKind, c.kind);
        ch->itemTargetBlowUp = nullptr;
        ch->itemTargetChar = nullptr;
        ch->itemTargetPlug = nullptr;
        ch->itemTarget = nullptr;
        Char_LeaveItemState(ch.get());
    }
}

TEST_F(WareDeedsRecordTest, APutAwayWithoutKeyFramesSeeksItsScale) {
    record->scale = 1.0f;
    record->state = kCarryPuttingAway;
    Char_EnterItemState(ch.get(), kItemDeedPutAway, record, 0, -1);
    Frame();
    // The scale moves 2 per second, so one frame takes 1 down to about 0.933. Once a put-away
    // block with scale 2 exists, the same step of 0.067 goes upward and brings it back to 1.
    EXPECT_NEAR(record->scale, 1.0f - 2.0f * kDt, 1e-5f);  // toward 0: no put-away block
    sword.counts = 1;
    sword.putAwayLocators[0].scale = 2.0f;
    Frame();
    EXPECT_NEAR(record->scale, 1.0f, 1e-5f);
    record->scale = 0.0f;
    record->state = kCarryTakingOut;
    record->locator = nullptr;
    // Cleared so that the check at the end proves the take-out made the record current. The 1
    // passed to the entry below asks for that.
    ch->carryCurrent = nullptr;
    Char_EnterItemState(ch.get(), kItemDeedTakeOut, record, 1, -1);
    Frame();
    EXPECT_NEAR(record->scale, 2.0f * kDt, 1e-5f);  // toward the hold scale 1
    RunOut();
    EXPECT_EQ(record->state, kCarryHeld);
    EXPECT_EQ(record->locator, &sword.holdLocator);
    EXPECT_EQ(ch->carryCurrent, record);  // the parameter makes it current
}

TEST_F(WareDeedsRecordTest, PlugInAndOutActOnlyOnPlugsThatStillFit) {
    GizmoPlug plug;
    PlugTestLevel::Set(&plug, {}, 0xFFFF);
    sword.plugIds = 0x1;
    Char_EnterItemState(ch.get(), kItemDeedPlugIn, record, 0, kItemAnimPlug);
    ch->itemSecondTarget = &plug;
    GizItem* other = MakeItem(&sword);
    // The plug is filled after the state has begun, so the test at the start is out of date. The
    // plug is looked at again at the action point, the other item stays in, and the record stays
    // in hand for the next try.
    plug.heldItem = other;  // filled meanwhile
    plug.pluggedMask = 0x1;
    RunOut();
    EXPECT_EQ(plug.heldItem, other);
    plug.heldItem = nullptr;
    plug.pluggedMask = 0;
    Char_EnterItemState(ch.get(), kItemDeedPlugIn, record, 0, kItemAnimPlug);
    ch->itemSecondTarget = &plug;
    RunOut();
    EXPECT_EQ(plug.heldItem, item);
    // The plug collects the ids of what is in it: the sword's plugIds 0x1 become pluggedMask 0x1.
    // Taking the item out later clears the same bit again.
    EXPECT_EQ(plug.pluggedMask, 0x1);
    EXPECT_FALSE(item->flagsB & kGizItemCarried);

    // Out of the plug: an empty plug does nothing.
    GizmoPlug empty;
    Char_EnterItemState(ch.get(), kItemDeedUnplug, nullptr, 0, kItemAnimPlug);
    ch->itemSecondTarget = &empty;
    RunOut();
    // This also shows that plugging in took the record off the carry list, since nothing has been
    // picked up since.
    EXPECT_EQ(ch->carriedHead, nullptr);
    Char_EnterItemState(ch.get(), kItemDeedUnplug, nullptr, 0, kItemAnimPlug);
    ch->itemSecondTarget = &plug;
    RunOut();
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(plug.pluggedMask, 0);
    ASSERT_NE(ch->carriedHead, nullptr);
    EXPECT_EQ(ch->carriedHead->item, item);
    EXPECT_EQ(ch->carryCurrent, ch->carriedHead);

    // A refused pick-up leaves the item in its plug.
    GizItem* plugged = MakeItem(&sword);
    plug.heldItem = plugged;
    plug.pluggedMask = 0x1;
    // The link between plug and item runs both ways and is set by hand here. With itemUseWord at
    // -1 the pick-up is refused, and both ends must still agree afterwards: the plug may be
    // emptied only once the item is in hand.
    plugged->plug = &plug;
    ch->itemUseWord = -1;
    Char_EnterItemState(ch.get(), kItemDeedUnplug, nullptr, 0, kItemAnimPlug);
    ch->itemSecondTarget = &plug;
    RunOut();
    EXPECT_EQ(plug.heldItem, plugged);
    EXPECT_EQ(plugged->plug, &plug);
    EXPECT_FALSE(plugged->flagsB & kGizItemCarried);
}

int32_t g_deedDeposits = 0;
int32_t g_deedClosed = 0;
void WareDeedsTest_deposit(void*, GizItem*, GameObject*) { ++g_deedDeposits; }
// The receiver is an opaque pointer to the deed code, which asks this hook about it. The test can
// thus pass the address of an int and open or close it through the global.
int32_t WareDeedsTest_closed(void*) { return g_deedClosed; }

TEST_F(WareDeedsRecordTest, ADepositNeedsAnOpenReceiverAndUsesTheItemUp) {
    g_deedDeposits = 0;
    g_deedClosed = 1;
    ItemDeed_Hooks.deposit = WareDeedsTest_deposit;
    ItemDeed_Hooks.receiverClosed = WareDeedsTest_closed;
    int receiver = 0;
    Char_EnterItemState(ch.get(), kItemDeedDeposit, record, 0, -1);
    // itemSecondTarget holds a plug, a receiver or a mixer depending on the deed, so the pointer
    // stored must fit the kind that was entered.
    ch->itemSecondTarget = &receiver;
    RunOut();
    EXPECT_EQ(g_deedDeposits, 0);
    EXPECT_FALSE(item->flagsA & kGizItemUsedUp);
    // The closed receiver left the item in hand and not used up, so the same record can be
    // deposited again once it is open.
    g_deedClosed = 0;
    Char_EnterItemState(ch.get(), kItemDeedDeposit, record, 0, -1);
    ch->itemSecondTarget = &receiver;
    RunOut();
    EXPECT_EQ(g_deedDeposits, 1);
    EXPECT_TRUE(item->flagsA & kGizItemUsedUp);
}

// A mixer of a one-ingredient potion, registered as a gizmo of the kind.
struct WareDeedsTestMixer {
    WareDeedsTestMixer(uint16_t ingredientType) {
        GizmoTypeDesc desc = {};
        // Describing the kind registers it under index 7, and the mixer's kindIndex below must be
        // the same number. The mixer is reset before its fields are filled, as the other order
        // would wipe them.
        GizmoMixer_Describe(7, &desc);
        mixer.Reset();
        mixer.classFlag = 1;
        mixer.kindIndex = 7;
        recipe.ingredientCount = 1;
        recipe.ingredients[0].count = 1;
        // The mixer points at the recipe beside it in this struct, so an object of this type must
        // stay where it was made and not be copied.
        mixer.mix.recipe = &recipe;
        mixer.slots[0].typeIndex = ingredientType;
    }
    // The kind's state is global, so each mixer takes it down again. The tests build one per round
    // inside the loop, so two never overlap.
    ~WareDeedsTestMixer() { GizmoMixerResetForTests(); }
    MixRecipe recipe;
    GizmoMixer mixer;
};

TEST_F(WareDeedsRecordTest, TheMixerTakesTheItemOrItIsThrownAway) {
    for (int32_t needed : {1, 0}) {
        Char_ResetCarry(ch.get());
        GizItem* given = MakeItem(&sword);
        CarriedItem* r = Char_PickUpItem(ch.get(), given, 1, 1, 0, 0.0f, 1);
        ASSERT_NE(r, nullptr);
        // 0xFFFF stands for a type that is not the sword's, so in the second round the item given
        // is not the one the slot asks for.
        WareDeedsTestMixer m(needed ? sword.typeIndex : uint16_t(0xFFFF));
        GizmoMixer& mixer = m.mixer;
        Char_EnterItemState(ch.get(), kItemDeedMixer, r, 0, -1);
        ch->itemSecondTarget = &mixer;
        Frame();
        // The mixer is claimed on the first frame, long before the action point, and has to be let
        // go on each way out of the deed.
        EXPECT_TRUE(mixer.mixFlags & kMixerInUse);
        RunOut();
        // A needed item completes the one-ingredient potion; any other
        // stirs the cauldron up.
        EXPECT_EQ(mixer.slots[0].deposited, needed);
        EXPECT_EQ(mixer.state, needed ? kMixerMixed : kMixerStirred);
        EXPECT_EQ((given->flagsA & kGizItemUsedUp) != 0, needed == 1);
        EXPECT_FALSE(given->flagsB & kGizItemCarried);  // taken, or thrown away
        EXPECT_FALSE(mixer.mixFlags & kMixerInUse);     // let go at the end
    }
}

TEST_F(WareDeedsRecordTest, ATakeOutOrPutDownOverAMixerLetsTheMixerGo) {
    for (bool putDown : {false, true}) {
        SCOPED_TRACE(putDown ? "put down" : "take out");
        Char_ResetCarry(ch.get());
        CarriedItem* r = Char_PickUpItem(ch.get(), MakeItem(&sword), 1, 1, 0, 0.0f, 1);
        ASSERT_NE(r, nullptr);
        WareDeedsTestMixer m(sword.typeIndex);
        GizmoMixer& mixer = m.mixer;
        Char_EnterItemState(ch.get(), kItemDeedMixer, r, 0, -1);
        ch->itemSecondTarget = &mixer;
        Frame();
        ASSERT_TRUE(mixer.mixFlags & kMixerInUse);
        if (putDown) {
            Char_PutDownItem(ch.get(), r, 0, nullptr);
            EXPECT_FALSE(InItemState());
        } else {
            // The record is put back to stowed by hand so that holding it starts a take-out. That
            // take-out replaces the mixer deed without leaving the item state, so the mixer has to
            // be released on a change of kind as well as on leaving.
            r->state = kCarryStowed;
            Char_HoldItem(ch.get(), r, 2, 1, 0);
            EXPECT_EQ(ch->itemKind, kItemDeedTakeOut);
        }
        EXPECT_FALSE(mixer.mixFlags & kMixerInUse);
        Char_LeaveItemState(ch.get());
    }
}

TEST_F(WareDeedsRecordTest, LeavingForgetsTheThrowTargets) {
    BlowUp d;
    GizmoPlug plug;
    Char_EnterItemState(ch.get(), kItemDeedThrow, record, 0, -1);
    ch->itemTargetChar = victim.get();
    ch->itemTargetBlowUp = &d;
    ch->itemTargetPlug = &plug;
    Char_LeaveItemState(ch.get());
    EXPECT_EQ(ch->itemTargetChar, nullptr);
    EXPECT_EQ(ch->itemTargetBlowUp, nullptr);
    EXPECT_EQ(ch->itemTargetPlug, nullptr);
    // Leaving has ended the throw, so the kind is put back to make the facing look at the throw
    // targets again. It answers 0 because all three were forgotten.
    ch->itemKind = kItemDeedThrow;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 0);
}

TEST_F(WareDeedsTest, TheApproachWalksUpToTheItemOrMovesTheHandedItem) {
    item->current = {0.0f, 0.0f, 2.0f};
    item->radius = 0.25f;
    ch->radius = 0.25f;
    // The radii 0.25 + 0.25 keep the character 0.5 short of the item at z = 2, so 1.5 remains.
    // With the value 0.5 the factor is 10 x 0.5 + 5 = 10, and the push is 15.
    DeedSeam_Record.approachValue = 0.5f;
    Char_EnterItemState(ch.get(), kItemDeedPickUp, item, 0, -1);
    EXPECT_EQ(Char_ApproachItemTarget(ch.get(), 0, 0, 0, 0), 0);
    // The point 0.5 short of the item, at 10 x 0.5 + 5.
    EXPECT_NEAR(ch->pushVelocity.z, 1.5f * 10.0f, 1e-4f);
    EXPECT_NEAR(ch->pushVelocity.x, 0.0f, 1e-6f);
    ch->itemKind = kItemDeedDeposit;
    // A deposit walks to itemPoint itself, with no gap for the radii. The point is 1 away along x
    // and the push comes out as 5, half the factor used for the pick-up.
    ch->itemPoint = {1.0f, 0.0f, 0.0f};
    Char_ApproachItemTarget(ch.get(), 0, 0, 0, 0);
    EXPECT_NEAR(ch->pushVelocity.x, 5.0f, 1e-5f);
    // A locked heading stops the push too and not just the turning: the velocity stays at the zero
    // written below.
    ch->modeFlags = kModeFlagHeadingLocked;
    ch->pushVelocity = {};
    EXPECT_EQ(Char_ApproachItemTarget(ch.get(), 0, 0, 0, 0), 0);
    EXPECT_EQ(ch->pushVelocity.x, 0.0f);
    ch->modeFlags = 0;
    {
        // Dropping into a mixer draws the character onto the ring around
        // the cauldron, at its nearest point.
        WareDeedsTestMixer m(sword.typeIndex);
        // The cauldron's centre is 1 away along +x, so the nearest point of the ring lies 1 -
        // kMixerRingRadius from the character. That offset goes into wantedVel, and the answer is
        // 1 where the pushes above answer 0.
        m.mixer.position = {ch->pos.x + 1.0f, ch->pos.y, ch->pos.z};
        ch->itemKind = kItemDeedMixer;
        ch->itemSecondTarget = &m.mixer;
        EXPECT_EQ(Char_ApproachItemTarget(ch.get(), 0, 0, 0, 0), 1);
        EXPECT_NEAR(ch->wantedVel.x, 1.0f - kMixerRingRadius, 1e-5f);
        EXPECT_NEAR(ch->wantedVel.z, 0.0f, 1e-6f);
        // The mixer ends with this block, so the character lets go of it first.
        ch->itemKind = 0;
        ch->itemSecondTarget = nullptr;
    }
    // A handed item moves toward the hand (the centre without a model).
    ch->centre = {0.0f, 1.0f, 0.0f};
    Char_EnterItemState(ch.get(), kItemDeedHandOver, item, 0, -1);
    EXPECT_EQ(Char_ApproachItemTarget(ch.get(), 0, 0, 0, 0), 1);
    EXPECT_LT(item->position.z, 2.0f);
    EXPECT_GT(item->position.y, 0.0f);
    // The item state's row runs the approach.
    EXPECT_EQ(CharContext_Row(CharContextId_GizItem)->handler, &Char_ApproachItemTarget);
}

TEST_F(WareDeedsTest, FacingTurnsTowardTheTargetOfTheKind) {
    item->current = {1.0f, 0.0f, 0.0f};
    Char_EnterItemState(ch.get(), kItemDeedPickUp, item, 0, -1);
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    // A full turn is 0x10000 and 0 looks along +z, so +x is 0x4000, -z is 0x8000 and -x is 0xC000.
    // The targets below stand in different directions, and the heading alone tells which one was
    // chosen.
    EXPECT_EQ(ch->targetHeading, 0x4000);
    item->flags = 0;  // hidden: no turn, still its target
    ch->targetHeading = 0;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0);

    BlowUp d;
    d.position = {0.0f, 0.0f, -1.0f};
    GizmoPlug plug;
    plug.position = {-1.0f, 0.0f, 0.0f};
    auto other = std::make_unique<GameObject>();
    other->pos = {1.0f, 0.0f, 0.0f};
    Char_EnterItemState(ch.get(), kItemDeedThrow, nullptr, 0, -1);
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 0);  // no target
    ch->itemTargetPlug = &plug;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0xC000);
    ch->itemTargetChar = other.get();
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0x4000);
    // The destructible now comes before the character, but the locked heading hides that until the
    // lock is lifted, and then the heading goes to 0x8000.
    ch->itemTargetBlowUp = &d;
    ch->modeFlags = kModeFlagHeadingLocked;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);  // locked: kept, still answered
    EXPECT_EQ(ch->targetHeading, 0x4000);
    ch->modeFlags = 0;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0x8000);

    // A strike reverses the order of the throw: with both targets set the character is faced, and
    // the destructible gets its turn once the character is gone.
    ch->itemKind = kItemDeedStrike;
    ch->targetHeading = 0;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0x4000);  // the character first
    ch->itemTargetChar = nullptr;
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 1);
    EXPECT_EQ(ch->targetHeading, 0x8000);
    ch->itemKind = kItemDeedPlugIn;
    ch->itemSecondTarget = &plug;
    // Plugging in does turn toward the plug but answers 0, so the answer does not tell whether the
    // heading was changed.
    EXPECT_EQ(Char_FaceItemTarget(ch.get()), 0);
    EXPECT_EQ(ch->targetHeading, 0xC000);
}

TEST_F(WareDeedsTest, ADestructibleAcceptsItemsByTheHitsKindAndItsSpecialFlags) {
    // kind belongs to the destructible, flags to the hit (1 a strike, 2 a throw, 0 neither) and
    // type to the item. The hit's test and the special flags are separate, and each special bit in
    // kind needs its own flag on the item.
    const struct {
        uint32_t kind;
        uint32_t flags;
        uint64_t type;
        int32_t accepts;
    } cases[] = {
        {0x800, 1, 0, 1},
        {0x040, 1, 0, 0},  // a strike needs 0x800
        {0x040, 2, 0, 1},  // a throw: either bit of 0x840
        {0x800, 2, 0, 1},
        {0x000, 2, 0, 0},
        {0x840 | 0x200000, 2, 0, 0},  // no throws
        {0x000, 0, 0, 1},             // no kind test asked
        {0x100, 0, 0, 0},             // shiny without the flag
        {0x100, 0, kGizItemFlagCanDestroyShiny, 1},
        {0x100000, 0, 0, 0},  // fire without the flag
        {0x100000, 0, kGizItemFlagCanDestroyFire, 1},
        {0x100100, 0, kGizItemFlagCanDestroyFire, 0},  // needs both
        {0x100100, 0, kGizItemFlagCanDestroyFire | kGizItemFlagCanDestroyShiny, 1},
    };
    for (const auto& c : cases) {
        BlowUpData kind = WareDeedsTestData(c.kind);
        BlowUp d;
        d.data = &kind;
        sword.flags = c.type;
        EXPECT_EQ(BlowUp_AcceptsItem(&d, item, c.flags), c.accepts)
            << std::hex << c.kind << " " << c.flags << " " << c.type;
    }
    BlowUp d;
    // Hit flags 0 ask for no kind test, so a missing destructible or item is refused on its own
    // account.
    EXPECT_EQ(BlowUp_AcceptsItem(nullptr, item, 0), 0);
    EXPECT_EQ(BlowUp_AcceptsItem(&d, nullptr, 0), 0);
}

TEST_F(WareDeedsTest, AnItemStrikeOnADestructibleMarksItStruckAndShakesThePlayer) {
    BlowUpData kind = WareDeedsTestData(kBlowUpPunch);
    BlowUp d;
    d.data = &kind;
    d.hitsLeft = 5;
    CarriedItem record{};
    record.item = item;
    ch->playerIndex = 1;
    // A strike passes the carry record and a throw passes the bare item, with null for the other.
    // The answer is 1 when a hit was counted, here from 5 to 4.
    EXPECT_EQ(BlowUp_HitByItem(&d, ch.get(), &record, nullptr, 1), 1);
    EXPECT_EQ(d.hitsLeft, 4);
    EXPECT_TRUE(d.state & kBlowUpStatePunched);
    // 77 is the bash sound given to the sword in SetUp, so the sound comes from the item and not
    // from the destructible, whose own sample is -1.
    EXPECT_EQ(Sfx_RawRecord.sound, 77);
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(1));
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.5f);
    // A throw hit (flags 2) counts without marking; a refusal hits nothing.
    BlowUp t;
    BlowUpData throwable = WareDeedsTestData(kBlowUpShootable);
    t.data = &throwable;
    t.hitsLeft = 5;
    EXPECT_EQ(BlowUp_HitByItem(&t, ch.get(), nullptr, item, 2), 1);
    EXPECT_EQ(t.hitsLeft, 4);
    EXPECT_FALSE(t.state & kBlowUpStatePunched);
    // The same destructible refuses a strike, because its kind bits allow throws but not strikes.
    // The count stays at 4.
    EXPECT_EQ(BlowUp_HitByItem(&t, ch.get(), nullptr, item, 1), 0);
    EXPECT_EQ(t.hitsLeft, 4);
    EXPECT_EQ(BlowUp_HitByItem(&t, ch.get(), nullptr, nullptr, 2), 0);
}

}  // namespace
