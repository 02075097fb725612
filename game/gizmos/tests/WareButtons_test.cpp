// The item controls on a scripted character: how use and grab presses count
// (at once, or pending until the release), the pick-up and plug prompts and
// starts, the strike, the throw starts and the hold-to-aim end, and the
// switch between putting the held item away and taking one out. The
// carrying, throwing and interaction services are replaced by fakes that
// note what they were asked.
#include "game/gizmos/WareButtons.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/WareGates.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareToss.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/hud/GameMessages.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The control takes its two button masks as arguments, so the tests put these same bits into the
// pad's pressed and held words and pass them on in each call.
constexpr int32_t kUse = kPadInputAction;
constexpr int32_t kGrab = kPadInputCarry;

// What the fakes were asked.
struct WareButtonsTestLog {
    // One request to hold or to put away. Both fakes drop their last two arguments, so a test can
    // check the record and the mode and nothing more.
    struct Call {
        CarriedItem* record;
        int32_t mode;
    };
    // Two separate lists, so the order of a put-away relative to a hold is not recorded; each list
    // keeps its own order of calls.
    std::vector<Call> holds, putAways;
    // The equip fake pushes to this list, the next and the modes together, so one index describes
    // one call in all three. A test that clears only one of them loses that pairing.
    std::vector<uint32_t> equipRequired, equipExcluded;
    std::vector<int32_t> equipModes;
    // Handed back whatever masks were asked for. It is null in a fresh log, so a test that resets
    // the log must set it again before it expects an item from the equip call.
    CarriedItem* equipAnswer = nullptr;
    std::vector<GizItem*> pickUps;
    // -1 means nothing was entered since the log was last reset. Tests that zero only the enter
    // count keep the older kind, target and animation.
    int32_t enterKind = -1;
    void* enterTarget = nullptr;
    int32_t enterAnim = -1;
    int32_t enters = 0;
    int32_t aimSearches = 0;
    // The aim search's scripted answer.
    void* aimTarget = nullptr;
    // The kind and the range are copied to the character even when the scripted target is null.
    uint8_t aimKind = kItemAimNone;
    uint8_t aimRange = 0;
    GizItem* nearest = nullptr;
    // False plays a destructible that is gone: the getter then clears the character's interaction
    // and gives null.
    bool destructibleValid = true;
};
// The fakes are plain functions without a fixture pointer, so they reach the running test's log
// through this global. It is set in SetUp and cleared in TearDown; calling a logging fake outside
// that span would dereference null.
WareButtonsTestLog* g_wareButtonsLog = nullptr;

// Takes effect at once: the record is held when the call returns, so later phases of the same
// frame see it in hand. It neither stows another held record nor changes the character's current
// one. A null record is logged too.
CarriedItem* WareButtonsTestHold(GameObject*, CarriedItem* record, int32_t mode, int32_t, int32_t) {
    g_wareButtonsLog->holds.push_back({record, mode});
    if (record)
        record->state = kCarryHeld;
    return record;
}
// Skips the putting-away state and stows the record immediately, which is what lets a test press
// grab again in the next frame with free hands. The record must not be null.
int32_t WareButtonsTestPutAway(GameObject*, CarriedItem* record, int32_t mode, int32_t, int32_t) {
    g_wareButtonsLog->putAways.push_back({record, mode});
    record->state = kCarryStowed;
    return 1;
}
// Only notes the request; no record changes state and the masks are not applied. The answer comes
// from the test's script, so the masks are checked through the log.
CarriedItem* WareButtonsTestEquip(GameObject*, uint32_t required, uint32_t, uint32_t excluded,
                                  uint32_t, int32_t mode, int32_t) {
    g_wareButtonsLog->equipRequired.push_back(required);
    g_wareButtonsLog->equipExcluded.push_back(excluded);
    g_wareButtonsLog->equipModes.push_back(mode);
    return g_wareButtonsLog->equipAnswer;
}
uint16_t WareButtonsTestPlugIds(const GizItem* item) { return item->type->plugIds; }
// Walks the list from its head, so with two held records the earlier one counts.
CarriedItem* WareButtonsTestHeld(const GameObject* ch) {
    for (CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r->state == kCarryHeld)
            return r;
    return nullptr;
}
// Moves the character into the item state but links nothing to the carried list. The context
// change is what ends the remaining phases in the fixture's frame helper.
int32_t WareButtonsTestPickUp(GameObject* ch, GizItem* item) {
    g_wareButtonsLog->pickUps.push_back(item);
    ch->ctx.contextId = int16_t(CharContextId_GizItem);
    return 1;
}
// Enters the item state like the pick-up fake. Since the context stays there, a test that expects
// another deed has to set it back first.
void WareButtonsTestEnter(GameObject* ch, int32_t kind, void* target, int32_t, int32_t anim) {
    WareButtonsTestLog& log = *g_wareButtonsLog;
    ++log.enters;
    log.enterKind = kind;
    log.enterTarget = target;
    log.enterAnim = anim;
    ch->ctx.contextId = int16_t(CharContextId_GizItem);
}
// Overwrites all three aim fields on each search, so nothing from an earlier case survives it, and
// reports success only with a target.
int32_t WareButtonsTestAim(WorldInfo*, GameObject* ch, uint32_t) {
    WareButtonsTestLog& log = *g_wareButtonsLog;
    ++log.aimSearches;
    ch->aimTarget = log.aimTarget;
    ch->aimTargetKind = log.aimKind;
    ch->aimRangeBits = log.aimRange;
    return log.aimTarget ? 1 : 0;
}
// As the interaction targets do: the first target of a frame stays.
int32_t WareButtonsTestSetTarget(GameObject* ch, void* target, int32_t kind) {
    // Returns 1 also when the offer is dropped, for a null target or because this frame already
    // has one.
    if (!target || ch->interactFrameTarget)
        return 1;
    // Writes the frame's target and the shown one together, so a prompt can be acted on within the
    // same frame. With the real targets the offer is shown only after the frame has been ended.
    ch->interactFrameTarget = target;
    ch->interactFrameKind = kind;
    ch->interaction = target;
    ch->interactionKind = kind;
    return 1;
}
// Gives the shown target only if its kind belongs to the asked type. This check is what makes the
// casts in the typed getters below valid.
void* WareButtonsTestTargetOf(GameObject* ch, int32_t targetType) {
    const int32_t kind = ch->interactionKind;
    // The kind indexes a table of 40 entries, so anything outside 0 to 39 is turned away before
    // the lookup.
    if (!ch->interaction || kind < 0 || kind >= 40)
        return nullptr;
    // Maps an interaction kind to its target type. Several kinds can share one type: 3, which the
    // plug getter asks for, stands in three places.
    static const int8_t kTypes[40] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0x16, 3, 0, 3, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0};
    return kTypes[kind] == targetType ? ch->interaction : nullptr;
}
GizItem* WareButtonsTestTargetItem(GameObject* ch) {
    return static_cast<GizItem*>(WareButtonsTestTargetOf(ch, 0x16));
}
GizmoPlug* WareButtonsTestTargetPlug(GameObject* ch) {
    return static_cast<GizmoPlug*>(WareButtonsTestTargetOf(ch, 3));
}
// Has a side effect for a gone destructible: the interaction is dropped, so getters called after
// it in the same phase find no target either.
BlowUp* WareButtonsTestTargetBlowUp(GameObject* ch) {
    BlowUp* b = static_cast<BlowUp*>(WareButtonsTestTargetOf(ch, 2));
    if (b && !g_wareButtonsLog->destructibleValid) {
        ch->interaction = nullptr;
        return nullptr;
    }
    return b;
}
// Covers the two prompts that are recognised by their kind alone, without fetching a typed object.
int32_t WareButtonsTestPlain(const GameObject* ch) {
    return ch->interaction &&
           (ch->interactionKind == kGlowThrowNoTgt || ch->interactionKind == kGlowItemInOut);
}
// Each search checks the reach as well: 0.16 is the square of 0.4, so a changed pick-up distance
// fails any test that gets here.
GizItem* WareButtonsTestNearest(GameObject*, float reachSq) {
    EXPECT_FLOAT_EQ(reachSq, 0.16f);
    return g_wareButtonsLog->nearest;
}

// One character with a pad, and four item types, items and records tied together by index. The
// helpers build a carried list, place a victim and run the control for a frame or for a single
// phase.
class WareButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before anything that uses a context id, because the fakes and the tests compare
        // the character's context with the ids set here.
        CharContextIds_SetAll();
        g_wareButtonsLog = &log;
        // Filled by position, so the order must match the members of the call table; a new member
        // there needs its fake at the same place here.
        ItemButtons_Calls = {
            WareButtonsTestHold,       WareButtonsTestPutAway,    WareButtonsTestEquip,
            WareButtonsTestPlugIds,    WareButtonsTestHeld,       WareButtonsTestPickUp,
            WareButtonsTestEnter,      WareButtonsTestAim,        WareButtonsTestSetTarget,
            WareButtonsTestTargetItem, WareButtonsTestTargetPlug, WareButtonsTestTargetBlowUp,
            WareButtonsTestPlain,      WareButtonsTestNearest};
        ch->input = &pad;
        // Index 0 makes the character a player. Tests switch to -1 for an AI.
        ch->playerIndex = 0;
        ch->itemsFlag = 1;
        ch->ctx.contextId = kCharStateNone;  // "NoContext": a holding state
        ch->dir = {0.0f, 0.0f, 1.0f};
        ch->collisionRadius = 0.5f;
        // The types start zeroed, which would leave each action at 0; the loop sets them to -1
        // instead.
        for (GizItemType& t : types) {
            for (int16_t& a : t.actions)
                a = -1;
        }
        // Record i carries item i of type i, so flags put on types[i] steer the choice of
        // records[i]. The type indexes run from 1 to 4 and differ from one another.
        for (int32_t i = 0; i < 4; ++i) {
            types[i].typeIndex = uint8_t(i + 1);
            items[i].type = &types[i];
            records[i].item = &items[i];
        }
    }
    // The control works on globals shared by the tests of this process, so rules, hooks, seams and
    // contexts are reset here to keep a case from leaking into the next test.
    void TearDown() override {
        ItemButtonsResetForTests();
        g_wareButtonsLog = nullptr;
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GameConfigResetForTests();
        CharStateSeamsResetForTests();
        CharStrikeSeamsResetForTests();
        BlowUpResetForTests();
        // The list points at the fixture's own victim, which dies with the fixture, so the pointer
        // must not outlive the test.
        GameObjects = nullptr;
        NumGameObjects = 0;
        WorldInfo_Current = nullptr;
        WareGatesResetForTests();
        GizmoPlugSeamsResetForTests();
        GameMessagesResetForTests();
        g_gameFlow.freezeWord = 0;
        QoSeamsResetForTests();
    }
    // Links records 0 .. n-1 in order with the states; the first held one
    // is current.
    void Carry(std::initializer_list<uint8_t> states) {
        CarriedItem* previous = nullptr;
        int32_t i = 0;
        for (uint8_t s : states) {
            // There are four records, so at most four states may be given.
            CarriedItem& r = records[i++];
            // Only the state and the links are rewritten. Flags such as the busy bit stay from
            // earlier use, and tests that carry again clear them where it matters.
            r.state = s;
            r.previous = previous;
            r.next = nullptr;
            if (previous)
                previous->next = &r;
            else
                ch->carriedHead = &r;
            // A current record that is already set is kept, so a test that carries repeatedly must
            // null it first to have it chosen anew. From a null start, {stowed, held} makes
            // records[1] current.
            if (s == kCarryHeld && !ch->carryCurrent)
                ch->carryCurrent = &r;
            previous = &r;
        }
        ch->carriedTail = previous;
    }
    // The level's one character: an enemy 1 ahead of the carrier (which
    // stands at the origin facing +z), which the strike's target search
    // finds; or nobody.
    GameObject* Victim(bool there = true) {
        GameObject& v = *other;
        // Starts over from a blank object, so a facing, place or radius changed by an earlier case
        // does not carry on.
        v = GameObject{};
        v.charFlags = kCharFlagInUse | kCharFlagActive;
        v.playerIndex = -1;
        v.modeFlags = 0x4;  // the other side
        v.collisionRadius = 0.5f;
        v.pos = {0.0f, 0.0f, 1.0f};
        v.ctx.contextId = kCharStateNone;
        GameObjects = other.get();
        // With nobody wanted the array pointer stays valid and only the count is 0. The null
        // result then doubles as the expected strike target.
        NumGameObjects = there ? 1 : 0;
        return there ? &v : nullptr;
    }
    // One frame's three calls with the buttons pressed and held.
    void Frame(uint32_t pressed, uint32_t held) {
        pad.pressed = pressed;
        pad.held = held;
        // The first offer of a frame wins, so the slot must be empty at the start. The shown
        // interaction is left alone: it is the prompt carried over from the frame before.
        ch->interactFrameTarget = nullptr;
        // In the tests below, phase 0 brings the strikes, phase 1 the throws and phase 2 the
        // switch between items.
        for (int32_t phase = 0; phase < 3; ++phase) {
            // Once a deed has begun the later phases are skipped, so one press cannot both strike
            // and put the item away.
            if (Char_InContext(ch->ctx.contextId, CharContextId_GizItem))
                break;
            ItemButtons_Run(ch.get(), kUse, kGrab, phase);
        }
    }
    // Runs one phase without the item-state check, for tests that must keep the other phases from
    // acting on the same press.
    void Phase(int32_t phase, uint32_t pressed, uint32_t held) {
        pad.pressed = pressed;
        pad.held = held;
        ch->interactFrameTarget = nullptr;
        ItemButtons_Run(ch.get(), kUse, kGrab, phase);
    }

    WareButtonsTestLog log;
    std::unique_ptr<GameObject> ch = std::make_unique<GameObject>();
    std::unique_ptr<GameObject> other = std::make_unique<GameObject>();
    // The character points at this pad, so changes made here are seen by the next call without
    // setting the input again.
    PadInput pad = {};
    GizItemType types[4] = {};
    GizItem items[4];
    CarriedItem records[4] = {};
};

// ---- The switch --------------------------------------------------------------------

TEST_F(WareButtonsTest, SwitchPutsTheHeldItemAwayAtOnceWhileMovingAndAnimatedStanding) {
    // The expected mode follows from two things: a deflected stick (0.5) gives 1, standing still
    // gives 2, and standing still with the items flag cleared gives 1 again.
    struct Case {
        float stick;
        uint8_t itemsFlag;
        int32_t mode;
    } cases[] = {{0.5f, 1, 1}, {0.0f, 1, 2}, {0.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        // Assigned in place, so the global pointer to the log stays good.
        log = {};
        ch->itemsFlag = c.itemsFlag;
        // Cleared so that the list built next picks its held record as the current one.
        ch->carryCurrent = nullptr;
        Carry({kCarryHeld, kCarryStowed});
        pad.stickMag = c.stick;
        GameRules.itemsSpecialCyclesItems = 1;  // the grab counts without items too
        Frame(kGrab, kGrab);
        ASSERT_EQ(log.putAways.size(), 1u);
        EXPECT_EQ(log.putAways[0].record, &records[0]);
        // Under the cycling rule one press does both halves: records[0] goes away with mode 0 and
        // records[1] comes out with the mode of the case.
        EXPECT_EQ(log.putAways[0].mode, 0);  // everything at once, then the next comes out
        ASSERT_EQ(log.holds.size(), 1u);
        EXPECT_EQ(log.holds[0].record, &records[1]);
        EXPECT_EQ(log.holds[0].mode, c.mode);
        EXPECT_EQ(ch->interactionKind, kGlowItemInOut);
        GameRules.itemsSpecialCyclesItems = 0;
        // Without the cycling rule the grab does not count for a character whose items flag is 0,
        // so the second half has nothing to check there.
        if (!c.itemsFlag)
            continue;
        log = {};
        // The first half left records[0] stowed and records[1] held, so the states are set up
        // again.
        Carry({kCarryHeld, kCarryStowed});
        ch->interaction = nullptr;
        Frame(kGrab, kGrab);
        ASSERT_EQ(log.putAways.size(), 1u);
        EXPECT_EQ(log.putAways[0].record, &records[0]);
        EXPECT_EQ(log.putAways[0].mode, c.mode);
        // Without cycling the press only empties the hands; it must not also take out the next
        // item in the same frame.
        EXPECT_TRUE(log.holds.empty());
    }
}

TEST_F(WareButtonsTest, SwitchWithoutAHeldItemTakesOutTheRightStowedOne) {
    // Stays set for all three cases, so records[0] is a gun each time and is not the one expected.
    types[0].flags = kGizItemFlagGun;
    struct Case {
        // Without ownership the first fitting record, records[1], is taken. With both owned the
        // last one, records[2], wins. In the third case records[1] cannot be taken out, and
        // records[2] is not taken in its place either.
        uint64_t secondFlags;
        bool bothOwned;
        CarriedItem* expected;
    } cases[] = {
        {0, false, &records[1]},  // the gun is passed over
        {0, true, &records[2]},   // owned ones: the later replaces
        {kGizItemFlagCannotBeTakenOut, false, nullptr},
    };
    for (const Case& c : cases) {
        log = {};
        types[1].flags = c.secondFlags;
        items[1].flagsB = items[2].flagsB = c.bothOwned ? kGizItemOwned : 0;
        Carry({kCarryStowed, kCarryStowed, kCarryStowed});
        // Drops the prompt of the previous case so that this one has to offer its own.
        ch->interaction = nullptr;
        Frame(kGrab, kGrab);
        if (!c.expected) {
            EXPECT_TRUE(log.holds.empty());
            continue;
        }
        ASSERT_EQ(log.holds.size(), 1u);
        EXPECT_EQ(log.holds[0].record, c.expected);
        // The pad's stick is at rest and the items flag is set, hence the animated mode.
        EXPECT_EQ(log.holds[0].mode, 2);
    }
}

// Each obstacle is set alone and removed before the next, and the last press, with none left, does
// switch. That final check shows that the earlier refusals came from the obstacles and not from
// the setup.
TEST_F(WareButtonsTest, SwitchLeavesBusyItemsAndStopsForAiAimingOrForbidden) {
    Carry({kCarryHeld});
    records[0].flags = kCarryBusy;
    Frame(kGrab, kGrab);
    EXPECT_TRUE(log.putAways.empty());
    records[0].flags = 0;

    ch->playerIndex = -1;  // AI characters do not switch
    ch->interaction = nullptr;
    // Only the phase that switches is run, so no other use of the grab can hide the result.
    Phase(2, kGrab, kGrab);
    EXPECT_TRUE(log.putAways.empty());
    ch->playerIndex = 0;

    // Refuses the switch alone and permits every other code, so an empty list of put-aways points
    // to this one permission.
    GizItemHook_Permission = [](GameObject*, int32_t code, int32_t) {
        return code == kItemPermitSwitch ? 0 : 1;
    };
    Phase(2, kGrab, kGrab);
    EXPECT_TRUE(log.putAways.empty());
    GizItemHook_Permission = nullptr;

    ch->ctx.contextId = int16_t(CharContextId_Whip);
    // The row belongs to a shared table; the reset of the contexts in TearDown undoes the added
    // bit.
    CharContext_Row(CharContextId_Whip)->ctxFlags |= 0x4;
    Phase(2, kGrab, kGrab);
    EXPECT_TRUE(log.putAways.empty());
    ch->ctx.contextId = kCharStateNone;

    Phase(2, kGrab, kGrab);
    EXPECT_EQ(log.putAways.size(), 1u);
}

// ---- Picking up ----------------------------------------------------------------------

TEST_F(WareButtonsTest, ACarriedTypeIsPromptedAndTakenOutOnlyWithPickUpGetOut) {
    // A separate item that shares only its type with a carried one: the match is by type and not
    // by item.
    GizItem lying;
    lying.type = &types[1];  // the type of records[1]
    log.nearest = &lying;
    struct Case {
        int32_t getOut;
        bool prompted;
        bool takesOut;
    } cases[] = {{0, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getOut);
        log.holds.clear();
        log.pickUps.clear();
        GameRules.itemsPickUpGetOut = c.getOut;
        Carry({kCarryHeld, kCarryStowed});
        ch->interaction = nullptr;
        ch->ctx.contextId = kCharStateNone;
        // Without capabilities the grab has no strike or throw to start.
        ch->capabilityMask = 0;
        Frame(kGrab, kGrab);
        EXPECT_EQ(ch->interaction == &lying, c.prompted);
        // Holds for both rules: a type already carried is not picked up a second time. With the
        // rule on, the stowed record of that type comes out instead.
        EXPECT_TRUE(log.pickUps.empty());
        if (c.takesOut) {
            ASSERT_EQ(log.holds.size(), 1u);
            EXPECT_EQ(log.holds[0].record, &records[1]);
            EXPECT_EQ(log.holds[0].mode, 2);
        } else {
            EXPECT_TRUE(log.holds.empty());
        }
    }
}

// The lying item has types[3] while the character carries types[0], so no carried record stands in
// for it.
TEST_F(WareButtonsTest, AnUncarriedItemIsPromptedAndTheGrabStartsItsPickUp) {
    GizItem lying;
    lying.type = &types[3];
    log.nearest = &lying;
    Carry({kCarryHeld});
    ch->capabilityMask = kGizItemFlagBash;  // the grab must not strike as well
    // No button is down: the prompt must appear by itself, and nothing may be picked up yet.
    Frame(0, 0);
    EXPECT_EQ(ch->interaction, &lying);
    EXPECT_EQ(ch->interactionKind, kGlowPickupItem);
    EXPECT_TRUE(log.pickUps.empty());

    GizItem pending;
    pending.type = &types[3];
    ch->pendingPickUp = &pending;  // a pending pick-up item goes first
    Victim();
    // A value no real distance can have. If it is unchanged after the grab, no search for a strike
    // target ran, even though a victim stands within reach.
    lastTargetDistance = -1.0f;  // any target search resets it
    Frame(kGrab, kGrab);
    ASSERT_EQ(log.pickUps.size(), 1u);
    EXPECT_EQ(log.pickUps[0], &pending);
    EXPECT_EQ(log.enters, 0);
    EXPECT_EQ(lastTargetDistance, -1.0f) << "no target search";

    // Busy for the prompt or an AI: no prompt.
    for (int32_t who = 0; who < 2; ++who) {
        ch->ctx.contextId = kCharStateNone;
        ch->interaction = nullptr;
        ch->interactionCurrent = who == 0 ? 1 : 0;
        ch->playerIndex = who == 0 ? 0 : -1;
        Frame(0, 0);
        EXPECT_NE(ch->interaction, &lying) << who;
    }
}

// ---- Plugs ---------------------------------------------------------------------------

TEST_F(WareButtonsTest, GrabAtAPromptedPlugStartsThePlugInWithItsAnimation) {
    GizmoPlug plugs[2];
    PlugTestLevel level;
    // Both plugs accept the same id, so distance alone decides: 5 away is too far, 0.5 is near
    // enough.
    PlugTestLevel::Set(level.Link(&plugs[0]), {5.0f, 0.0f, 0.0f}, 0x2);  // out of its radius
    PlugTestLevel::Set(level.Link(&plugs[1]), {0.5f, 0.0f, 0.0f}, 0x2);
    // An item fits when its ids share a bit with the plug's 0x2, so types[0] does not fit and the
    // other two do.
    types[0].plugIds = 0x1;
    types[1].plugIds = 0x2;
    types[2].plugIds = 0x2;
    struct Case {
        uint64_t flags;
        int32_t anim;
    } cases[] = {{0, kItemAnimPlug}, {kGizItemFlagLightBeam, kItemAnimLightBeamPlug}};
    for (const Case& c : cases) {
        log = {};
        types[2].flags = c.flags;
        Carry({kCarryStowed, kCarryStowed, kCarryHeld});  // the held fitting one wins
        // The union of the ids of the three carried types: 0x1, 0x2 and 0x2 again.
        ch->carriedPlugIds = 0x3;
        ch->interaction = nullptr;
        ch->ctx.contextId = kCharStateNone;
        Frame(kGrab, kGrab);
        EXPECT_EQ(log.enterKind, kItemDeedPlugIn);
        EXPECT_EQ(log.enterTarget, &records[2]);
        EXPECT_EQ(log.enterAnim, c.anim);
        // One hold request is expected although records[2] is in hand already.
        ASSERT_EQ(log.holds.size(), 1u);
        EXPECT_EQ(log.holds[0].mode, 2);
        EXPECT_EQ(ch->itemSecondTarget, &plugs[1]);
        EXPECT_FLOAT_EQ(ch->itemPoint.x, 0.5f);
        // A full turn is 0x10000, so a quarter turn is 0x4000. The tolerance of 1 allows for
        // rounding in the angle.
        EXPECT_NEAR(ch->heading, 0x4000, 1);  // facing +x
    }
}

TEST_F(WareButtonsTest, AnOccupiedPlugIsPromptedAndEmptiedOnlyWithFreeHands) {
    GizItem plugged;
    plugged.type = &types[3];
    GizmoPlug plug;
    PlugTestLevel level;
    // The plug has no ids here; what makes it worth a prompt is the item it holds.
    PlugTestLevel::Set(level.Link(&plug), {0.0f, 0.0f, 0.5f}, 0);
    plug.heldItem = &plugged;

    types[3].flags = kGizItemFlagHeavy;  // carried by other means: no prompt
    Frame(0, 0);
    EXPECT_NE(ch->interaction, &plug);
    types[3].flags = 0;

    // With something in hand the same grab shows the unclip prompt but only puts the held item
    // away, in the animated mode.
    Carry({kCarryHeld});
    Frame(kGrab, kGrab);
    EXPECT_EQ(ch->interactionKind, kGlowUnclipItem);
    EXPECT_EQ(log.enters, 0);
    ASSERT_EQ(log.putAways.size(), 1u);
    EXPECT_EQ(log.putAways[0].mode, 2);

    ch->interaction = nullptr;
    // The put-away fake has stowed the record already, so this second grab reaches the plug.
    Frame(kGrab, kGrab);  // the hands are free now
    EXPECT_EQ(log.enterKind, kItemDeedUnplug);
    EXPECT_EQ(log.enterAnim, kItemAnimPlug);
    EXPECT_EQ(ch->itemSecondTarget, &plug);
}

// With the real interaction targets: a prompt offered in one frame is shown
// in the next, and the grab there acts on it (the item query must not clear
// a plug's or the switch's prompt).
TEST_F(WareButtonsTest, AShownPlugOrSwitchPromptIsActedOnWithTheRealTargets) {
    // Only the target setter and the getters become real; holding, putting away and entering are
    // still fakes, so the log keeps working.
    ItemButtons_Calls.setInteractTarget = Character_SetInteractTarget;
    ItemButtons_Calls.targetItem = Char_GetTargetItem;
    ItemButtons_Calls.targetPlug = Char_GetTargetPlug;
    ItemButtons_Calls.targetDestructible = Char_GetTargetDestructible;
    ItemButtons_Calls.hasPlainTarget = Char_HasPlainInteractTarget;
    ch->interactionKind = ch->interactFrameKind = kGlowNone;

    // The switch: the prompt, then the grab puts the held item away.
    Carry({kCarryHeld, kCarryStowed});
    // A frame without a press, which only offers the prompt.
    Frame(0, 0);
    // Turns the offer of the frame into the shown prompt. Without this step the grab in the next
    // frame would have nothing shown to act on.
    Character_EndInteractFrame(ch.get());
    ASSERT_EQ(ch->interactionKind, kGlowItemInOut);
    Frame(kGrab, kGrab);
    ASSERT_EQ(log.putAways.size(), 1u);
    EXPECT_EQ(log.putAways[0].record, &records[0]);

    // A plug for the carried item: the prompt, then the grab plugs it in.
    log = {};
    GizmoPlug plug;
    PlugTestLevel level;
    PlugTestLevel::Set(level.Link(&plug), {0.5f, 0.0f, 0.0f}, 0x2);
    types[0].plugIds = 0x2;
    ch->carriedPlugIds = 0x2;
    // Holds records[0] again after the switch has stowed it, and shortens the list to that one
    // record.
    Carry({kCarryHeld});
    Frame(0, 0);
    Character_EndInteractFrame(ch.get());
    ASSERT_EQ(ch->interactionKind, kGlowPlugItem);
    Frame(kGrab, kGrab);
    EXPECT_EQ(log.enterKind, kItemDeedPlugIn);
    EXPECT_EQ(ch->itemSecondTarget, &plug);
}

// A shut plug (switched off or hidden) is never prompted, with or without
// plug ids, even nearer than an open one.
TEST_F(WareButtonsTest, AShutPlugIsNotPrompted) {
    GizItem plugged[2];
    plugged[0].type = plugged[1].type = &types[3];
    GizmoPlug plugs[2];
    PlugTestLevel level;
    // The shut plug is nearer, 0.2 against 0.6, so picking by distance alone would choose the
    // wrong one.
    PlugTestLevel::Set(level.Link(&plugs[0]), {0.2f, 0.0f, 0.0f}, 0x2);
    PlugTestLevel::Set(level.Link(&plugs[1]), {0.6f, 0.0f, 0.0f}, 0x2);
    // Takes away one of the two bits at a time, so either missing bit must be enough to rule the
    // plug out.
    for (uint16_t off : {kGizmoActive, kGizmoVisible}) {
        plugs[0].flags = uint16_t((kGizmoVisible | kGizmoActive) & ~off);
        // With ids the plugs are empty and wait for an item; without ids both hold one that could
        // be taken out. The shut plug must lose in both searches.
        for (uint16_t ids : {uint16_t{0x2}, uint16_t{0}}) {
            plugs[0].heldItem = ids ? nullptr : &plugged[0];
            plugs[1].heldItem = ids ? nullptr : &plugged[1];
            ch->carriedPlugIds = ids;
            ch->interaction = nullptr;
            Frame(0, 0);
            EXPECT_EQ(ch->interaction, &plugs[1]) << ids << " " << off;
        }
    }
}

// ---- Strikes -------------------------------------------------------------------------

TEST_F(WareButtonsTest, StrikeModeFollowsTheTargetAndTheMasks) {
    // With a target, bash in mask A is enough and either button strikes, with mode 0. Without one,
    // only use strikes, with mode 2, and mask B must have bash too. A gun in mask A stops the
    // strike at nothing, unless a torch is there as well.
    struct Case {
        const char* name;
        uint64_t maskA, maskB;
        bool target;
        uint32_t pressed;
        int32_t mode;  // -1: no strike
    } cases[] = {
        {"target, use", kGizItemFlagBash, kGizItemFlagBash, true, kUse, 0},
        {"target, grab", kGizItemFlagBash, kGizItemFlagBash, true, kGrab, 0},
        {"no target, use", kGizItemFlagBash, kGizItemFlagBash, false, kUse, 2},
        {"no target, grab", kGizItemFlagBash, kGizItemFlagBash, false, kGrab, -1},
        {"no target, gun", kGizItemFlagBash | kGizItemFlagGun, kGizItemFlagBash, false, kUse, -1},
        {"no target, gun and torch", kGizItemFlagBash | kGizItemFlagGun | kGizItemFlagTorch,
         kGizItemFlagBash, false, kUse, 2},
        {"no target, not in mask B", kGizItemFlagBash, 0, false, kUse, -1},
        {"no bash", kGizItemFlagThrow, kGizItemFlagThrow, true, kUse, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log = {};
        // Zeroes the sound count, so each case can expect exactly one.
        CharStrikeSeamsResetForTests();
        Carry({kCarryHeld});
        // The strike marks the record busy, and building the list does not clear the mark, so it
        // is removed by hand for each case.
        records[0].flags = 0;
        log.equipAnswer = &records[0];
        GameObject* victim = Victim(c.target);
        ch->capabilityMask = c.maskA;
        ch->capabilityMask2 = c.maskB;
        ch->ctx.contextId = kCharStateNone;
        // A non-zero start, so that the strike's clearing of the word can be seen.
        ch->itemFlagWord = 0x40;
        Phase(0, c.pressed, c.pressed);
        if (c.mode < 0) {
            EXPECT_EQ(log.enters, 0);
            continue;
        }
        ASSERT_EQ(log.equipModes.size(), 1u);
        EXPECT_EQ(log.equipModes[0], c.mode);
        EXPECT_EQ(log.equipRequired[0], uint32_t(kGizItemFlagBash));
        EXPECT_EQ(log.enterKind, kItemDeedStrike);
        EXPECT_EQ(log.enterAnim, kItemAnimStrike);
        // Without a victim this compares with null: the strike then goes ahead with no target.
        EXPECT_EQ(ch->itemTargetChar, victim);
        EXPECT_EQ(ch->itemFlagWord, 0u);
        EXPECT_TRUE(records[0].flags & kCarryBusy);
        EXPECT_EQ(CharSfx_Record.swordSounds, 1);
    }
}

// Two limits apply and the tighter one decides. With radii of 0.5 the reach is 0.5 + 0.5 + 0.6 =
// 1.6, so 1.55 is found and 1.65 is not. With radii of 1 the reach is 2.6, but the range ends at
// 2, so 1.95 is found and 2.05 is not.
TEST_F(WareButtonsTest, TheStrikeTargetsACharacterWithinRangeAndReach) {
    const struct {
        const char* what;
        float radius;  // both collision radii
        float z;       // the victim's distance ahead
        bool found;
    } cases[] = {
        {"within the reach", 0.5f, 1.55f, true},
        {"beyond 0.6 past both radii", 0.5f, 1.65f, false},
        {"within the range", 1.0f, 1.95f, true},
        {"beyond the range of 2", 1.0f, 2.05f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log = {};
        Carry({kCarryHeld});
        records[0].flags = 0;
        log.equipAnswer = &records[0];
        GameObject* victim = Victim();
        victim->pos.z = c.z;
        victim->collisionRadius = ch->collisionRadius = c.radius;
        ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagBash;
        ch->ctx.contextId = kCharStateNone;
        ch->itemTargetChar = nullptr;
        Phase(0, kUse, kUse);
        // The strike starts in every case because bash is in both masks; only its target depends
        // on the distance.
        EXPECT_EQ(log.enterKind, kItemDeedStrike);
        EXPECT_EQ(ch->itemTargetChar, c.found ? victim : nullptr);
    }
}

TEST_F(WareButtonsTest, ComboItemsStartTheirComboAndWhipsWaitForTheGame) {
    Carry({kCarryHeld});
    log.equipAnswer = &records[0];
    // Both are offered, and the combo must win: the equip call asks for the combo flag and no item
    // state is entered.
    ch->capabilityMask = kGizItemFlagCombo | kGizItemFlagBash;
    ch->capabilityMask2 = kGizItemFlagCombo;
    Phase(0, kUse, kUse);
    EXPECT_EQ(CharStrike_Record.combos, 1);
    EXPECT_EQ(log.equipRequired.at(0), uint32_t(kGizItemFlagCombo));
    EXPECT_EQ(log.enters, 0);
    EXPECT_TRUE(records[0].flags & kCarryBusy);

    // A whip does not strike while the game's whip flag is set.
    log = {};
    // The combo above left the record busy, and that must not be what stops the strike here.
    records[0].flags = 0;
    log.equipAnswer = &records[0];
    types[0].flags = kGizItemFlagWhip;
    ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagBash;
    GizItem_GameWhipFlag = 1;
    Phase(0, kUse, kUse);
    EXPECT_EQ(log.enters, 0);
    // The same press now strikes, which shows that the flag alone held it back.
    GizItem_GameWhipFlag = 0;
    Phase(0, kUse, kUse);
    EXPECT_EQ(log.enterKind, kItemDeedStrike);
}

TEST_F(WareButtonsTest, AnAwayPlaceholderIsNeverChosenForACombo) {
    GameRules.itemsSpecialCyclesItems = 1;  // the combo is chosen through mask B
    // The only combo type belongs to the record that is away; the held one has a plain type. Both
    // masks promise a combo, so just the record's state can rule it out.
    Carry({kCarryAway, kCarryHeld});
    types[0].flags = kGizItemFlagCombo;  // the placeholder's item keeps its type
    // No equip answer is scripted: under the cycling rule the combo is looked for among the
    // carried records themselves.
    ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagCombo;
    Phase(0, kUse, kUse);
    EXPECT_EQ(CharStrike_Record.combos, 0);
    EXPECT_FALSE(records[0].flags & kCarryBusy);
}

TEST_F(WareButtonsTest, CyclingRulesSkipTheComboBehindATargetAndNeedFireForFireOnlyTargets) {
    GameRules.itemsSpecialCyclesItems = 1;
    // The victim stands at z = 1 and faces +z, so a place at 1.5 is in front of it and one at 0.5
    // is behind it, each 0.5 away.
    Victim()->dir = {0.0f, 0.0f, 1.0f};
    types[0].flags = kGizItemFlagCombo;
    types[1].flags = kGizItemFlagBashWhenBehind;
    Carry({kCarryHeld, kCarryStowed});
    ch->playerIndex = -1;
    ch->capabilityMask = kGizItemFlagBashWhenBehind | kGizItemFlagCombo;
    ch->capabilityMask2 = kGizItemFlagCombo | kGizItemFlagBashWhenBehind;
    struct Case {
        float z;  // the AI's place along the victim's facing, within 0.8 of it
        bool combo;
    } cases[] = {{1.5f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        log = {};
        CharStrike_Record.combos = 0;
        ch->ctx.contextId = kCharStateNone;
        ch->pos = {0.0f, 0.0f, c.z};
        // Half a turn makes the attacker in front look back along -z; from behind, heading 0
        // already looks along +z at the victim.
        ch->targetHeading = c.z > 1.0f ? 0x8000 : 0;  // it faces the victim
        Phase(0, kUse, kUse);
        EXPECT_EQ(CharStrike_Record.combos, c.combo ? 1 : 0) << c.z;
        // In front, the held combo item starts its combo and no item state is entered. From
        // behind, the combo is passed over for an ordinary strike.
        EXPECT_EQ(log.enterKind, c.combo ? -1 : kItemDeedStrike) << c.z;
        if (!c.combo) {
            // The strike uses the stowed second record, since its type is the one flagged for
            // hitting from behind.
            EXPECT_EQ(log.enterTarget, &records[1]);
        }
    }

    // A fire-only destructible needs a fire-proof type; the strike search
    // never offers one (it leaves fire objects out), so a fire-only object
    // in reach is no target and the strike goes on without it, and a
    // punchable one is struck whatever the type.
    Victim(false);
    ch->charFlags |= kCharFlagPlayerControlled;
    // Takes the combo out of mask B, so the strikes below rest on types[1].
    ch->capabilityMask2 = kGizItemFlagBashWhenBehind;
    for (uint64_t kind : {kBlowUpFire, kBlowUpPunch}) {
        // A new world for each kind, so only the one object added next is in reach: 0.8 ahead of
        // where the last case left the character.
        BlowUpTestWorld blowUps;
        blowUps.Add({ch->pos.x, ch->pos.y + 0.5f, ch->pos.z + 0.8f}, kind);
        for (uint64_t fire : {uint64_t(0), kGizItemFlagCanDestroyFire}) {
            log = {};
            types[1].flags = kGizItemFlagBashWhenBehind | fire;
            ch->ctx.contextId = kCharStateNone;
            Phase(0, kUse, kUse);
            // All four pairs of object kind and item type give exactly one strike.
            EXPECT_EQ(log.enters, 1) << kind << " " << fire;
        }
    }
}

// ---- Reading the inputs ----------------------------------------------------------------

TEST_F(WareButtonsTest, UnderTargetingAGunCarrierActsOnTheRelease) {
    // This rule together with a gun in mask B delays the use: the press is stored as pending and
    // acted on when the button comes up.
    GameRules.itemsUsingTargeting = 1;
    Victim();
    Carry({kCarryStowed});
    log.equipAnswer = &records[0];
    ch->capabilityMask = kGizItemFlagGun | kGizItemFlagBash;
    ch->capabilityMask2 = kGizItemFlagGun;

    Frame(kUse, kUse);
    EXPECT_TRUE(ch->itemButtons & kItemButtonUsePending);
    EXPECT_EQ(log.enters, 0);
    // Held but no longer newly pressed: the pending bit must last through such frames without
    // starting anything.
    Frame(0, kUse);
    EXPECT_TRUE(ch->itemButtons & kItemButtonUsePending);
    EXPECT_EQ(log.enters, 0);
    // Neither pressed nor held, which the control reads as the release.
    Frame(0, 0);
    EXPECT_EQ(log.enterKind, kItemDeedStrike);

    // An AI acts on the press; so does a player without aimed items.
    for (int8_t who : {int8_t(-1), int8_t(0)}) {
        // The AI keeps the gun in mask B and still acts on the press; the player loses it from
        // mask B, so there is nothing to aim and no reason to wait.
        log = {};
        log.equipAnswer = &records[0];
        // A pending bit left from the part above would count as a release and blur the result.
        ch->itemButtons = 0;
        ch->playerIndex = who;
        ch->capabilityMask2 = who < 0 ? kGizItemFlagGun : 0;
        ch->ctx.contextId = kCharStateNone;
        records[0].state = kCarryHeld;  // the player's gun is in hand
        Frame(kUse, kUse);
        EXPECT_EQ(log.enterKind, kItemDeedStrike) << int(who);
        EXPECT_FALSE(ch->itemButtons & kItemButtonUsePending);
    }
}

TEST_F(WareButtonsTest, PendingPressesAreDroppedOnReleaseAndInputsNeedAHoldingState) {
    GameRules.itemsUsingTargeting = 1;
    ch->capabilityMask2 = kGizItemFlagGun;
    Phase(0, kUse, kUse);
    ASSERT_TRUE(ch->itemButtons & kItemButtonUsePending);
    // While this bit is set, the button being up does not drop the pending use; the next check
    // relies on that.
    ch->itemButtons |= kItemButtonUseDuring;  // a press kept from an interaction
    Phase(1, 0, 0);
    EXPECT_TRUE(ch->itemButtons & kItemButtonUsePending);
    ch->itemButtons = kItemButtonUsePending | kItemButtonGrabPending;
    // Grab is still down and use is not, so only the use is dropped.
    Phase(1, 0, kGrab);
    EXPECT_EQ(ch->itemButtons, kItemButtonGrabPending);
    Phase(1, 0, 0);
    EXPECT_EQ(ch->itemButtons, 0);

    // Out of a holding state, or in a jump with its flag word set, nothing
    // counts; a plain jump counts.
    GameRules.itemsUsingTargeting = 0;
    Victim();
    Carry({kCarryHeld});
    log.equipAnswer = &records[0];
    ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagBash;
    // The case that strikes comes last, so the busy mark it leaves on the record cannot affect the
    // two that must not.
    struct Case {
        int32_t context;
        uint32_t bits;
        bool strikes;
    } cases[] = {{CharContextId_Throw_Targeting, 0, false},
                 {CharContextId_Jump, 1, false},
                 {CharContextId_Jump, 0, true}};
    for (const Case& c : cases) {
        log.enters = 0;
        ch->ctx.contextId = int16_t(c.context);
        ch->ctx.ctxBits = c.bits;
        Phase(0, kUse, kUse);
        EXPECT_EQ(log.enters, c.strikes ? 1 : 0) << c.context << " " << c.bits;
    }
}

// ---- Throws ----------------------------------------------------------------------------

TEST_F(WareButtonsTest, AThrowStartsAtTheShownTargetButNeverTwiceAFrameForOneType) {
    GameObject victim{};
    log.aimTarget = &victim;
    log.aimKind = kItemAimCharacter;
    log.equipAnswer = &records[0];
    Carry({kCarryHeld});
    ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagThrow;
    struct Case {
        uint8_t typeIndex;
        uint64_t thrown;
        bool starts;
    } cases[] = {
        {5, 0, true},
        {5, uint64_t(1) << 5, false},
        {5, uint64_t(1) << 6, true},
        {70, ~uint64_t(0), true},  // no bit for it: the mask cannot hold it back
    };
    for (const Case& c : cases) {
        log.enters = 0;
        log.equipModes.clear();
        types[0].typeIndex = c.typeIndex;
        ch->thrownThisFrame = c.thrown;
        ch->ctx.contextId = kCharStateNone;
        ch->interaction = nullptr;
        ch->itemTargetChar = nullptr;
        Phase(1, kUse, kUse);
        // The prompt is shown and the item is equipped even when the throw is then held back.
        EXPECT_EQ(ch->interactionKind, kGlowThrowObj);
        ASSERT_EQ(log.equipModes.size(), 1u);
        EXPECT_EQ(log.equipModes[0], 2);
        EXPECT_EQ(log.enters, c.starts ? 1 : 0) << int(c.typeIndex);
        if (c.starts) {
            EXPECT_EQ(log.enterKind, kItemDeedThrow);
            EXPECT_EQ(log.enterAnim, kItemAnimThrow);
            EXPECT_EQ(ch->itemTargetChar, &victim);
        }
    }

    // The game may refuse the character as a target: the throw goes on.
    GizItemHook_MayThrowAt = [](GameObject*, GameObject*) { return 0; };
    types[0].typeIndex = 5;
    ch->thrownThisFrame = 0;
    ch->ctx.contextId = kCharStateNone;
    ch->interaction = nullptr;
    Phase(1, kUse, kUse);
    EXPECT_EQ(log.enterKind, kItemDeedThrow);
    // The last case above left the victim in this field, so null shows that the throw cleared it.
    EXPECT_EQ(ch->itemTargetChar, nullptr);
}

TEST_F(WareButtonsTest, ThrowTargetsByKindAndMasks) {
    // The wall and the plug stand in no level; they reach the control only through the scripted
    // aim search.
    BlowUp wall;
    GizmoPlug plug;
    log.equipAnswer = &records[0];
    Carry({kCarryHeld});
    // A shown target needs throw in mask A only, while throwing at nothing needs it in mask B too.
    // The last case has just the mask meant for an AI, which is not enough for a player. Banana
    // items are excluded for a destructible but not for a plug.
    struct Case {
        const char* name;
        void* target;
        uint8_t kind;
        int8_t player;
        uint64_t maskA, maskB;
        bool valid;
        bool starts;
        uint32_t excluded;
    } cases[] = {
        {"destructible", &wall, kItemAimDestructible, 0, kGizItemFlagThrow, 0, true, true,
         uint32_t(kGizItemFlagBanana)},
        {"gone destructible", &wall, kItemAimDestructible, 0, kGizItemFlagThrow, 0, false, false,
         0},
        {"plug", &plug, kItemAimPlug, 0, kGizItemFlagThrow, 0, true, true, 0},
        {"no target, throw in B", nullptr, 0, 0, kGizItemFlagThrow, kGizItemFlagThrow, true, true,
         0},
        {"no target, nothing shown", nullptr, 0, 0, kGizItemFlagThrow, 0, true, false, 0},
        {"player lacks throw", &plug, kItemAimPlug, 0, kItemThrowMaskAI, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.enters = 0;
        log.equipExcluded.clear();
        log.aimTarget = c.target;
        log.aimKind = c.kind;
        // For the gone destructible the getter clears the shown target in mid-phase; with no throw
        // in mask B, nothing is left to start.
        log.destructibleValid = c.valid;
        ch->playerIndex = c.player;
        ch->capabilityMask = c.maskA;
        ch->capabilityMask2 = c.maskB;
        ch->ctx.contextId = kCharStateNone;
        ch->interaction = nullptr;
        ch->interactionKind = 0;
        ch->itemTargetBlowUp = ch->itemTargetPlug = nullptr;
        Phase(1, kUse, kUse);
        EXPECT_EQ(log.enters, c.starts ? 1 : 0);
        if (!c.starts)
            continue;
        // The list was cleared for this case, so the first entry belongs to it; at() would throw
        // on an empty list instead of reading past it.
        EXPECT_EQ(log.equipExcluded.at(0), c.excluded);
        // Exactly the field matching the target's kind may be set; the other must keep the null
        // given above.
        EXPECT_EQ(ch->itemTargetBlowUp, c.kind == kItemAimDestructible ? &wall : nullptr);
        EXPECT_EQ(ch->itemTargetPlug, c.kind == kItemAimPlug ? &plug : nullptr);
    }
}

TEST_F(WareButtonsTest, HoldToAimEndsWithoutAThrowOnAFarOrMissingTarget) {
    GameRules.itemsUsingTargeting = 1;
    GameObject victim{};
    Carry({kCarryHeld});
    ch->capabilityMask = ch->capabilityMask2 = kGizItemFlagThrow;
    // A release ends the aiming without a throw when the target is far, blocked or missing, and
    // throws when it is near. While the button is down or the game is frozen, neither happens.
    struct Case {
        const char* name;
        void* target;
        uint8_t range;
        uint32_t held;
        int32_t freeze;
        bool ends, throws;
    } cases[] = {
        {"far", &victim, kItemAimFar, 0, 0, true, false},
        {"blocked", &victim, kItemAimBlocked, 0, 0, true, false},
        {"none", nullptr, 0, 0, 0, true, false},
        {"near", &victim, 0, 0, 0, false, true},
        {"button still held", &victim, 0, kUse, 0, false, false},
        {"frozen", &victim, 0, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.enters = 0;
        log.aimTarget = c.target;
        log.aimKind = kItemAimCharacter;
        log.aimRange = c.range;
        g_gameFlow.freezeWord = c.freeze;
        ch->ctx.contextId = int16_t(CharContextId_Throw_Targeting);
        ch->interaction = nullptr;
        ch->interactFrameTarget = nullptr;
        // A marker that no case uses as its range, so the check below can tell whether the release
        // stored the range of the aim.
        ch->aimRememberBits = 0xFF;
        Phase(1, 0, c.held);
        EXPECT_EQ(ch->ctx.contextId == kCharStateNone, c.ends);
        EXPECT_EQ(log.enters, c.throws ? 1 : 0);
        if (c.target && !c.held && !c.freeze) {
            EXPECT_EQ(ch->aimRememberBits, c.range);
        }
        if (c.throws) {
            // No equip answer is scripted in this test, so the thrown record is the one found in
            // hand.
            EXPECT_EQ(log.enterTarget, &records[0]);
            EXPECT_EQ(ch->itemTargetChar, &victim);
        }
    }
}

// The character update calls the item control once per phase, three times a
// frame, and every call runs the timers down by the frame time.
TEST_F(WareButtonsTest, TimersFallThreeTimesAFrame) {
    const float savedDt = GameFrameTime;
    GameFrameTime = 1.0f / 60.0f;
    // Calls the outer item control, which also runs the timers, and not the button step the other
    // tests use.
    auto frames = [&](int32_t n) {
        for (int32_t f = 0; f < n; ++f)
            for (int32_t phase = 0; phase < 3; ++phase)
                Char_ItemControl(ch.get(), kUse, kGrab, phase);
    };
    // The item timer of a weapon pick-up: 5 s of timer are gone after 100
    // frames (1.67 s).
    ch->itemPickupTimer = 5.0f;
    // Each frame takes 3 × 1/60 = 0.05, so 99 frames take 4.95 of the 5 and leave 0.05.
    frames(99);
    EXPECT_NEAR(ch->itemPickupTimer, 0.05f, 1e-3f);
    // One frame would cover what is left but for rounding; the second makes sure of it. The exact
    // 0 shows that the timer stops there and does not go negative.
    frames(2);
    EXPECT_EQ(ch->itemPickupTimer, 0.0f);

    // A wait to enter the item state: 0.5 s are gone after 10 frames.
    GizItem pending;
    ch->pendingPickUp = &pending;
    ch->itemTimer = 0.5f;
    ch->ctx.contextId = int16_t(CharContextId_NetWait);  // waiting for the item state
    // Names the state being waited for; together with the waiting context it marks a wait for the
    // item state.
    ch->ctx.ctxAnim = int16_t(CharContextId_GizItem);
    // Nine frames take 0.45 of the 0.5, so the item is still pending. The tenth uses up the rest,
    // and the wait gives up its pending pick-up.
    frames(9);
    EXPECT_NEAR(ch->itemTimer, 0.05f, 1e-4f);
    EXPECT_EQ(ch->pendingPickUp, &pending);
    frames(1);
    EXPECT_EQ(ch->pendingPickUp, nullptr);
    // The frame time is a global, so the saved value is put back by hand.
    GameFrameTime = savedDt;
}

TEST_F(WareButtonsTest, HasItemInHandMeansAHeldRecord) {
    // A null character is allowed and counts as empty-handed, and so does one without any records.
    EXPECT_EQ(Char_HasItemInHand(nullptr), 0);
    EXPECT_EQ(Char_HasItemInHand(ch.get()), 0);
    // Items on their way in or out of the hand do not count, nor does an away placeholder.
    for (uint8_t s : {kCarryStowed, kCarryPuttingAway, kCarryTakingOut, kCarryAway}) {
        Carry({s});
        EXPECT_EQ(Char_HasItemInHand(ch.get()), 0) << int(s);
    }
    // The held record stands second, so looking at the head of the list alone would not be enough.
    Carry({kCarryStowed, kCarryHeld});
    EXPECT_EQ(Char_HasItemInHand(ch.get()), 1);
}

}  // namespace
