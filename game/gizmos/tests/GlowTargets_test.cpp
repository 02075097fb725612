// Interaction targets: the first offer of a frame wins, the end of the frame
// shows it, and the queries hand out only valid targets of the right type,
// dropping the shown pair otherwise.
#include <gtest/gtest.h>

#include "game/characters/gameobject.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/tests/giz_test_double.h"

#include <memory>

namespace {

// Counts the calls of the accept hook, so a test can tell an offer that was refused by the hook
// from one that never reached it.
int32_t g_glowAsks = 0;
// An answer of 0 refuses the offer.
int32_t GlowTargetsTest_refuse(GameObject*, void*, int32_t) {
    ++g_glowAsks;
    return 0;
}

// Gives each test one character with nothing offered and nothing shown. A character carries two
// pairs: interactFrameTarget and interactFrameKind collect the offer of the running frame, while
// interaction and interactionKind hold what is shown, and Character_EndInteractFrame moves the
// first pair into the second.
class GlowTargetsTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GlowTargetsResetForTests();
        g_glowAsks = 0;
        ch = std::make_unique<GameObject>();
        ch->interactionKind = kGlowNone;
        ch->interactFrameKind = kGlowNone;
        // A negative index makes the character an AI; tests that need a player set it to 0.
        ch->playerIndex = -1;
    }
    void TearDown() override {
        ch.reset();
        GlowTargetsResetForTests();
        GizmoPoolTest::TearDown();
    }
    // Writes the shown pair directly, past the offer and the frame end, so a query can be given
    // pairs that an offer would refuse, such as kind 1000.
    void Show(void* target, int32_t kind) {
        ch->interaction = target;
        ch->interactionKind = kind;
    }
    std::unique_ptr<GameObject> ch;
};

TEST_F(GlowTargetsTest, TheFirstOfferOfAFrameWinsAndTheFrameEndShowsIt) {
    // Plain integers will do as targets here, since only their addresses are compared.
    int a = 0, b = 0;
    // The result is 1 although nothing is stored, so 1 does not mean that the target was taken.
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), nullptr, kGlowPickupItem), 1);
    EXPECT_EQ(ch->interactFrameTarget, nullptr);  // a null offer sets nothing
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, kGlowPickupItem), 1);
    // The later offer also answers 1, but the pair of the first stays: both the target and the
    // kind remain those of a.
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &b, kGlowItemInOut), 1);
    EXPECT_EQ(ch->interactFrameTarget, &a);
    EXPECT_EQ(ch->interactFrameKind, kGlowPickupItem);
    EXPECT_EQ(ch->interaction, nullptr);  // not shown before the frame ends
    Character_EndInteractFrame(ch.get());
    EXPECT_EQ(ch->interaction, &a);
    EXPECT_EQ(ch->interactionKind, kGlowPickupItem);
    EXPECT_EQ(ch->interactFrameTarget, nullptr);
    // The next frame takes a new offer; a frame without one shows nothing.
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &b, kGlowItemInOut), 1);
    Character_EndInteractFrame(ch.get());
    EXPECT_EQ(ch->interaction, &b);
    // The frame end before this one emptied the pending pair, so with no new offer an empty pair
    // is moved over and b disappears.
    Character_EndInteractFrame(ch.get());
    EXPECT_EQ(ch->interaction, nullptr);
    EXPECT_EQ(ch->interactionKind, kGlowNone);
}

TEST_F(GlowTargetsTest, KindsOutsideTheTableAndRefusedPlayersSetNothing) {
    int a = 0;
    EXPECT_EQ(Character_SetInteractTarget(nullptr, &a, kGlowPickupItem), 0);
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, -1), 0);
    // Valid kinds run from 0 to kInteractTargetKindCount - 1, so this is the first one past the
    // end of the table.
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, kInteractTargetKindCount), 0);
    EXPECT_EQ(ch->interactFrameTarget, nullptr);

    // Row 18 carries the own-test flag: a player is asked, an AI is not.
    const int32_t whipPickup = 18;
    // Guards the premise of the checks below: if the row at this index lost its flag, the hook
    // would not be asked and the counts would mean nothing.
    ASSERT_TRUE(InteractTargetKinds[whipPickup].flags & kGlowRowOwnTest);
    InteractTarget_AcceptHook = GlowTargetsTest_refuse;
    ch->playerIndex = 0;
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, whipPickup), 0);
    EXPECT_EQ(ch->interactFrameTarget, nullptr);
    // The installed hook refuses everything, so a result of 1 with the count still at 1 shows that
    // it was not consulted for this kind.
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, kGlowPickupItem), 1);  // no own test
    EXPECT_EQ(g_glowAsks, 1);
    // Emptied by hand because a frame that already has a target answers 1 to further offers, which
    // would hide the outcome of the own test.
    ch->interactFrameTarget = nullptr;
    ch->playerIndex = -1;
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, whipPickup), 1);
    EXPECT_EQ(g_glowAsks, 1);
    // Without the hook every player's offer is accepted.
    InteractTarget_AcceptHook = nullptr;
    ch->interactFrameTarget = nullptr;
    // The same player and kind that were refused above, so the missing hook is the only thing that
    // changes the answer.
    ch->playerIndex = 0;
    EXPECT_EQ(Character_SetInteractTarget(ch.get(), &a, whipPickup), 1);
}

TEST_F(GlowTargetsTest, TheItemCodesRowsHaveTheirTargetTypes) {
    // The target type decides which query will hand a target out: the item query wants the item
    // type, the plug query the plug type, and the two rows here with kGlowTargetNone are the ones
    // that Char_HasPlainInteractTarget accepts.
    const struct {
        int32_t kind;
        const char* name;
        int32_t type;
    } rows[] = {
        {kGlowThrowObj, "GLOW_THROW_OBJ", kGlowTargetCharacter},
        {kGlowThrowBlowUp, "GLOW_THROW_BLOWUP", kGlowTargetDestructible},
        {kGlowThrowPlug, "GLOW_THROW_PLUG", kGlowTargetPlug},
        {kGlowThrowNoTgt, "GLOW_THROW_NO_TGT", kGlowTargetNone},
        {kGlowPickupItem, "GLOW_PICKUP_ITEM", kGlowTargetItem},
        {kGlowPlugItem, "GLOW_PLUG_ITEM", kGlowTargetPlug},
        {kGlowPlugSuperCarryItem, "GLOW_PLUG_SUPERCARRY_ITEM", kGlowTargetPlug},
        {kGlowUnclipItem, "GLOW_UNCLIP_ITEM", kGlowTargetPlug},
        {kGlowItemInOut, "GLOW_ITEM_IN_OUT", kGlowTargetNone},
    };
    for (const auto& r : rows) {
        const InteractTargetKind* row = InteractTargetKind_Row(r.kind);
        // Stops before the row is read, as a kind without a row would give null.
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_STREQ(row->name, r.name);
        EXPECT_EQ(row->targetType, r.type) << r.name;
    }
    for (const InteractTargetKind& row : InteractTargetKinds)
        EXPECT_NE(row.name, nullptr);
}

TEST_F(GlowTargetsTest, TheItemQueryKeepsOnlyAFreeItemOfAnItemKind) {
    // Freed by hand at the end of the test; the checks in between are expectations, which do not
    // return early, so the delete is reached.
    auto* item = new GizItem();
    // Each refused case differs from the first in one respect: a missing flag, a carried or held
    // back item, or a kind whose row is not of the item type. A null answer can therefore be put
    // down to that one condition.
    const struct {
        int32_t kind;
        uint16_t flags;
        uint16_t flagsB;
        bool valid;
    } cases[] = {
        {kGlowPickupItem, kGizmoVisible | kGizmoActive, 0, true},
        {kGlowPickupItem, kGizmoVisible, 0, false},
        {kGlowPickupItem, kGizmoActive, 0, false},
        {kGlowPickupItem, kGizmoVisible | kGizmoActive, kGizItemCarried, false},
        {kGlowPickupItem, kGizmoVisible | kGizmoActive, kGizItemHeldBack, false},
        {kGlowPlugItem, kGizmoVisible | kGizmoActive, 0, false},
        {kGlowItemInOut, kGizmoVisible | kGizmoActive, 0, false},
    };
    for (const auto& c : cases) {
        item->flags = c.flags;
        item->flagsB = c.flagsB;
        // Shown anew on each pass, because a refused query has cleared the target of the pass
        // before.
        Show(item, c.kind);
        EXPECT_EQ(Char_GetTargetItem(ch.get()), c.valid ? item : nullptr) << c.kind;
        // The query also changes the character: on a refusal the shown target is gone, so asking
        // twice does not give a second chance.
        EXPECT_EQ(ch->interaction, c.valid ? item : nullptr) << c.kind;
    }
    Show(nullptr, kGlowPickupItem);
    EXPECT_EQ(Char_GetTargetItem(ch.get()), nullptr);
    delete item;
}

TEST_F(GlowTargetsTest, ThePlugAndDestructibleQueriesDropInvalidTargets) {
    GizmoPlug plug;
    // The flags are not set before this loop, so it also expects a new plug to start out visible
    // and active.
    for (int32_t kind : {kGlowPlugItem, kGlowUnclipItem, kGlowThrowPlug}) {
        Show(&plug, kind);
        EXPECT_EQ(Char_GetTargetPlug(ch.get()), &plug) << kind;
    }
    for (uint16_t off : {kGizmoActive, kGizmoVisible}) {  // switched off or hidden
        // Clears one of the two flags per pass. The operands are promoted to int, hence the cast
        // back to the 16-bit flags.
        plug.flags = uint16_t((kGizmoVisible | kGizmoActive) & ~off);
        Show(&plug, kGlowPlugItem);
        EXPECT_EQ(Char_GetTargetPlug(ch.get()), nullptr) << off;
        EXPECT_EQ(ch->interaction, nullptr);
    }
    // Both flags are restored so that the kind alone, which belongs to items, is the reason for
    // the refusal.
    plug.flags = kGizmoVisible | kGizmoActive;
    Show(&plug, kGlowPickupItem);
    EXPECT_EQ(Char_GetTargetPlug(ch.get()), nullptr);
    EXPECT_EQ(ch->interaction, nullptr);

    const struct {
        uint8_t shown, active, blownUp;
        bool valid;
    } cases[] = {
        {1, 1, 0, true},
        {0, 1, 0, false},
        {1, 0, 0, false},
        {1, 1, 1, false},
    };
    // Builds a new object for each case, so flags and state come from the table and nothing
    // carries over.
    for (const auto& c : cases) {
        BlowUp d;
        d.flags = uint16_t((c.shown ? kGizmoVisible : 0) | (c.active ? kGizmoActive : 0));
        d.state = c.blownUp ? kBlowUpStateBlown : 0;
        Show(&d, kGlowThrowBlowUp);
        EXPECT_EQ(Char_GetTargetDestructible(ch.get()), c.valid ? &d : nullptr);
        EXPECT_EQ(ch->interaction, c.valid ? &d : nullptr);
    }
    BlowUp d;
    // The kind's row asks for a character, so the destructible is refused whatever its own state.
    Show(&d, kGlowThrowObj);
    EXPECT_EQ(Char_GetTargetDestructible(ch.get()), nullptr);
}

TEST_F(GlowTargetsTest, APlainTargetIsOneWhoseKindHasNoTargetType) {
    int a = 0;
    // Three things have to hold: a target is shown, its kind lies in the table, and the row has no
    // target type. The kinds -1 and 1000 try both sides of the range, where there is no row to
    // read.
    const struct {
        void* target;
        int32_t kind;
        int32_t plain;
    } cases[] = {
        {&a, kGlowItemInOut, 1},
        {&a, kGlowThrowNoTgt, 1},
        {&a, kGlowPickupItem, 0},
        {nullptr, kGlowItemInOut, 0},
        {&a, -1, 0},
        {&a, 1000, 0},
    };
    for (const auto& c : cases) {
        Show(c.target, c.kind);
        EXPECT_EQ(Char_HasPlainInteractTarget(ch.get()), c.plain) << c.kind;
    }
    // Without a character the answer is 0, the same as for one that shows nothing.
    EXPECT_EQ(Char_HasPlainInteractTarget(nullptr), 0);
}

}  // namespace

namespace {

// The target block: a reset leaves no target, no current interaction and a
// reach of 0.2; busy is the current interaction alone.
TEST_F(GlowTargetsTest, TheTargetBlockResetsToAReachOfPointTwo) {
    int a = 0;
    Show(&a, kGlowItemInOut);
    // The fields get values other than those expected afterwards, so one that the reset skips
    // keeps its old value and fails its check.
    ch->interactionCurrent = 3;
    ch->interactionWords[0] = ch->interactionWords[1] = 4;
    ch->interactionLastWord = 5;
    // Returns the character it was given, and null for null.
    EXPECT_EQ(InteractTarget_Reset(ch.get()), ch.get());
    EXPECT_EQ(ch->interaction, nullptr);
    EXPECT_EQ(ch->interactionCurrent, 0);
    EXPECT_EQ(ch->interactionWords[0], 0);
    EXPECT_EQ(ch->interactionWords[1], 0);
    EXPECT_EQ(ch->interactionReach, kInteractTargetReach);
    EXPECT_EQ(ch->interactionLastWord, 0);
    EXPECT_EQ(ch->interactionKind, kGlowItemInOut) << "the kind is not part of the reset";
    EXPECT_EQ(InteractTarget_Reset(nullptr), nullptr);
    for (int32_t kind :
         {int32_t(kGlowNone), int32_t(kGlowPickupItem), int32_t(kGlowGizMixer), 1000}) {
        // Tried with 0 and then 7 for every kind, including 1000, which has no row: the answer
        // follows interactionCurrent and not the kind passed in.
        ch->interactionCurrent = 0;
        EXPECT_EQ(Char_IsNotBusy(ch.get(), kind), 1) << kind;
        ch->interactionCurrent = 7;
        EXPECT_EQ(Char_IsNotBusy(ch.get(), kind), 0) << kind;
    }
    // No character counts as busy, the opposite of a character without a current interaction.
    EXPECT_EQ(Char_IsNotBusy(nullptr, 0), 0);
}

// The gizmo getters: by kind (mixer) or by target type (hat machine,
// teleport), active, visible or free as each asks.
TEST_F(GlowTargetsTest, TheGizmoGettersKeepOnlyUsableGizmos) {
    WorldInfo world{};
    GameObject other{};
    // Both characters stand in the world's list, since the cases on use by another turn on a
    // second character whose context object is the gizmo.
    WorldCharEntry characters[2] = {{ch.get()}, {&other}};
    world.charList = characters;
    world.charListCount = 2;
    TestGizmoManager manager(&world, 0);
    GizmoBase* g = manager.AddGizmo(&world, nullptr, 0, 0);
    ASSERT_NE(g, nullptr);
    constexpr int32_t kHat = 44;
    constexpr int32_t kTeleport = 39;
    // Ties the two literal row indices to the types the cases rely on, so a reordered table stops
    // the test here and not with puzzling results below.
    ASSERT_EQ(InteractTargetKinds[kHat].targetType, kGlowTargetHatMachine);
    ASSERT_EQ(InteractTargetKinds[kTeleport].targetType, kGlowTargetTeleport);
    using Getter = GizmoBase* (*)(GameObject*);
    // Answer and drop are kept apart because null does not always mean dropped:
    // Char_GetTargetGizmo given a teleport returns null but leaves the target for another getter.
    struct Case {
        Getter get;
        int32_t kind;
        uint16_t flags;
        bool usedByOther;
        bool answered;
        bool dropped;  // the target is gone after the call
    };
    const uint16_t on = kGizmoVisible | kGizmoActive;
    // The cases show how the getters differ. Use by another character does not trouble
    // Char_GetTargetGizmo but makes the other two drop the gizmo. Being active without being
    // visible is enough for Char_GetFreeInteractTarget, while Char_GetInteractGizmo drops a hat
    // machine in that state.
    const Case cases[] = {
        {Char_GetTargetGizmo, kGlowGizMixer, on, false, true, false},
        {Char_GetTargetGizmo, kGlowGizMixer, on, true, true, false},
        {Char_GetTargetGizmo, kGlowGizMixer, kGizmoVisible, false, false, true},
        {Char_GetTargetGizmo, kTeleport, on, false, false, false},  // another kind: kept
        {Char_GetInteractGizmo, kHat, on, false, true, false},
        {Char_GetInteractGizmo, kHat, kGizmoActive, false, false, true},
        {Char_GetInteractGizmo, kHat, on, true, false, true},
        {Char_GetInteractGizmo, kGlowGizMixer, on, false, false, true},
        {Char_GetFreeInteractTarget, kTeleport, kGizmoActive, false, true, false},
        {Char_GetFreeInteractTarget, kTeleport, on, true, false, true},
        {Char_GetFreeInteractTarget, kTeleport, kGizmoVisible, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.flags << " " << c.usedByOther);
        g->flags = c.flags;
        // Written on every pass, so the use set up by one case is taken back in the next.
        other.ctx.ctxObject = c.usedByOther ? g : nullptr;
        ch->ctx.ctxObject = g;  // its own use does not count
        Show(g, c.kind);
        EXPECT_EQ(c.get(ch.get()), c.answered ? g : nullptr);
        EXPECT_EQ(ch->interaction == nullptr, c.dropped);
    }
    // The character belongs to the fixture and outlives the local manager and its gizmo, so the
    // pointer is taken out here.
    ch->ctx.ctxObject = nullptr;
    for (Getter get : {Char_GetTargetGizmo, Char_GetInteractGizmo, Char_GetFreeInteractTarget})
        EXPECT_EQ(get(nullptr), nullptr);
}

}  // namespace
