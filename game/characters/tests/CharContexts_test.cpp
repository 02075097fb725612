// The character-state table: its rows and ids, the name lookup, the rows
// carrying each flag bit, the handlers, the id variables and the control
// dispatch through a row.
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmokinds/variant1/Signal.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharStateControls.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/Climb.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/Parachute.h"
#include "game/characters/Phobia.h"
#include "game/characters/RollHide.h"
#include "game/characters/WhipSpin.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/chains/PullChain.h"
#include "game/gizmokinds/climbing/Ladders.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmokinds/hats/HatMachine.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"
#include "game/gizmokinds/turrets/GizmoPuzzle.h"
#include "game/gizmos/WareDeeds.h"
#include "game/interactions/DroppedHats.h"
#include "game/interactions/PushStates.h"
#include "game/interactions/WallStates.h"

#include "game/interactions/Water.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The tests check one process-wide table of character states and a set of global id variables
// against lists written out by hand here, then run the dispatch through rows of that table. Some
// tests write to this shared state: one overwrites the "Launch" row, others fill the id variables.
// The fixture therefore gives each test its own character and puts both globals back afterwards,
// so that the tests can run in any order. The hand-written lists have to be changed together with
// the table.
class CharContextsTest : public ::testing::Test {
protected:
    // The object is value-initialised and belongs to the fixture, so a context id or velocity set
    // by one test cannot reach the next.
    void SetUp() override { character = std::make_unique<GameObject>(); }
    // GoogleTest runs this even when a fatal assertion has ended the test body early, so the
    // globals are restored after failing tests too.
    void TearDown() override {
        // Without this, the handler and flag words that the dispatch test writes into the "Launch"
        // row would still be there when a later test compares flags or counts handlers.
        CharContextsResetForTests();
        // The id variables test expects each variable to read kCharContextNone at its start, which
        // holds only if tests that called CharContextIds_SetAll undo it here.
        CharContextIdsResetForTests();
    }
    // Held by pointer and created in SetUp; the tests pass character.get() and never give up
    // ownership.
    std::unique_ptr<GameObject> character;
};

// The id of a name as the tests below write it: the first row of that name,
// or "ZappedByFloor (105)" for the second row of that name.
int32_t CharContextsTest_id(const std::string& name) {
    // Two rows are called "ZappedByFloor", 65 and 105, and the scan below would stop at 65. The
    // longer spelling is the only way for a list to mean row 105.
    if (name == "ZappedByFloor (105)")
        return 105;
    // The scan compares exactly, including case, and does not go through CharContext_FindByName,
    // so the flag lists do not depend on the lookup that another test checks.
    for (int32_t id = 0; id < kCharContextCount; ++id)
        if (name == CharContext_Row(id)->name)
            return id;
    // This failure is not fatal: the caller goes on with the value returned next, and the message
    // shows which list entry is misspelled.
    ADD_FAILURE() << "no row " << name;
    // The value is neither a row id nor kCharContextNone, so in the set of ids built by the flag
    // check it matches no row.
    return -2;
}

// Pins the layout of the table: the "NoContext" row and the numbered rows form one contiguous
// array, so a row's address follows from its id.
TEST_F(CharContextsTest, RowsLieInIdOrderAfterNoContext) {
    // kCharContextNone is -1, and its row is the element directly before row 0. Row 0 is thus none
    // + 1, and row 154 is none + 155.
    const CharContextDef* none = CharContext_Row(kCharContextNone);
    EXPECT_STREQ(none->name, "NoContext");
    EXPECT_EQ(none->handler, nullptr);
    EXPECT_EQ(none->ctxFlags, 0x1000u);
    EXPECT_EQ(none->ctxFlags2, 0u);
    // Comparing addresses rather than contents catches a row accessor that skips, repeats or
    // copies a row, even where two rows look alike.
    for (int32_t id = 0; id < kCharContextCount; ++id)
        EXPECT_EQ(CharContext_Row(id), none + 1 + id) << id;  // directly after, no gaps
    // A few fixed ids spread over the table, with both "ZappedByFloor" rows, the first id and the
    // last. A row inserted in the middle shifts the later ids and fails here.
    const struct {
        int32_t id;
        const char* name;
    } known[] = {{0, "Jump"},           {43, "Launch"},   {58, "BeenTakenOver"},
                 {65, "ZappedByFloor"}, {66, "Climb"},    {105, "ZappedByFloor"},
                 {119, "Ladder"},       {131, "GizItem"}, {154, "DieTargeted"}};
    for (const auto& k : known)
        EXPECT_STREQ(CharContext_Row(k.id)->name, k.name) << k.id;
    // Ids that are never stored read "NoContext" rather than outside the table.
    for (int32_t id : {-2, 155, 1000, -32768})
        EXPECT_EQ(CharContext_Row(id), none) << id;
}

// A name has to match in full, whatever its case. With two rows of one name the lower id wins, so
// "ZappedByFloor" gives 65 and never 105.
TEST_F(CharContextsTest, FindByNameIgnoresCaseAndTakesTheFirstRow) {
    // The value 155 stands for "not found" and is one past the last row. A prefix ("Jum"), a
    // longer word ("Jumps"), a trailing space, the empty string and null all give it. "NoContext"
    // gives it too, because the search covers the numbered rows only.
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"ZappedByFloor", 65},
        {"zappedbyfloor", 65},
        {"ZAPPEDBYfloor", 65},
        {"Jump", 0},
        {"JUMP", 0},
        {"wheelie", 104},
        {"Wheelie", 104},
        {"DieTargeted", 154},
        {"builder_edit_targeting", 122},
        {"ZappedBy", 155},
        {"Jum", 155},
        {"Jumps", 155},
        {"Builder_", 155},
        {"", 155},
        {"NoContext", 155},
        {"Jump ", 155},
        {nullptr, 155},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharContext_FindByName(c.name), c.id) << (c.name ? c.name : "(null)");
}

// One flag bit with the rows expected to carry it. The list is checked in both directions: rows
// that should have the bit and do not, and rows that have it and should not, both fail.
struct FlagBit {
    // A single bit, not a mask of several: the check tests for a nonzero result, so an entry with
    // two bits would be met by either one.
    uint32_t bit;
    // Used for bits that more than half of the rows carry, where the list of exceptions is
    // shorter. Bit 0x1, for example, names the 54 rows without it, which leaves 101 of the 155
    // with it.
    bool allExcept;  // the names are the rows without the bit
    // Spelled as CharContextsTest_id reads them, so case counts and the second "ZappedByFloor" row
    // needs its "(105)" form.
    std::vector<std::string> names;
};

// Expected contents of ctxFlags, one entry per bit. For 0x1, 0x10 and 0x20 the names are the rows
// without the bit, so a new row that lacks one of these has to be added to that entry, while for
// the other bits it is added where it carries them. Two of the bits steer the dispatch tested
// below: 0x1 leaves out the turn to the stick and 0x2 leaves out the walk step.
const FlagBit kCtxFlagBits[] = {
    {0x1u,
     true,
     {"Jump",
      "Combo",
      "Magic",
      "Block",
      "Swipe",
      "Tube",
      "MagicThrow",
      "HoverUp",
      "Hold",
      "MagicPush",
      "MagicDeflect",
      "ForcedBack",
      "Dodge",
      "Punch",
      "Push",
      "PushSpinner",
      "LandCombatRoll",
      "Turn",
      "Doomed",
      "Launch",
      "BuildIt",
      "Roll",
      "Slide",
      "Dragged",
      "ZipDown",
      "Loop",
      "BarrelRoll",
      "BeenTakenOver",
      "GetIn",
      "Disorientate",
      "ZipUp",
      "Float",
      "Hang",
      "Glide",
      "PushObstacle",
      "Ballooning",
      "DigIt",
      "Phobia",
      "InBarrel",
      "wheelie",
      "AIScriptAnimation",
      "SpecialMoveAttacker",
      "Explode",
      "SideViewTurn",
      "SpellIt",
      "Builder",
      "StackEm",
      "BuilderPushWall",
      "FlyToAIPos",
      "ForcedBackPhysicsGrab",
      "Whip_Spin",
      "Puppet",
      "Greet",
      "Search"}},
    {0x2u,
     false,
     {"WeaponIn",
      "WeaponOut",
      "Magic",
      "Teleport",
      "MagicThrow",
      "Communicate",
      "MagicPush",
      "MagicDeflect",
      "Frozen",
      "DropIn",
      "DropOut",
      "Dodge",
      "Punch",
      "ThrowDetonator",
      "Grabbed",
      "SpecialMoveVictim",
      "UnRoll",
      "Poo",
      "Grab",
      "Eaten",
      "Flatten",
      "Buck",
      "Eat",
      "Activate",
      "PlaceDetonator",
      "Signal",
      "Boomerang",
      "Catch",
      "MixerTarget",
      "MixerDeposit",
      "Sonar",
      "Transform",
      "SuperCarry",
      "Security",
      "ThrowQuick",
      "PickingUpHat",
      "Whip",
      "NetWait",
      "MindControl",
      "GrappleBoomerang",
      "GrappleCatch",
      "ZappedByFloor (105)",
      "RideObject",
      "AIScriptAnimation",
      "GrabThrow",
      "MindControl_Enter",
      "PushObstHelp",
      "Cower",
      "Detonate",
      "ElectricZap",
      "MixerMix",
      "HatMachine",
      "Ladder",
      "Builder_Edit_Targeting",
      "Builder_Edit_Editing",
      "Builder_Wall_Target",
      "Builder_Place",
      "MixerDrink",
      "ShootTargetting",
      "GizItem",
      "Builder_Flow_Target",
      "Builder_Action_Target",
      "SpellCast",
      "InPot",
      "Whip_Target",
      "Cloaking",
      "Vextonic",
      "Celebration",
      "Throw_Targeting",
      "Puppet",
      "AlterEgo",
      "Greet",
      "Shrug",
      "Purchase",
      "Search",
      "SpecialMoveTargeting",
      "DieTargeted"}},
    {0x4u,
     false,
     {"LandJump", "LandJump2", "LandFlip", "LandComboJump", "LandSpecial", "LandCombatRoll"}},
    {0x8u, false, {"Tube", "Frozen", "Recoil", "ForcedBack", "ForcedBackPhysicsGrab"}},
    {0x10u,
     true,
     {"Jump", "Magic", "Tube", "MagicPush", "MagicDeflect", "Frozen", "Recoil", "ForcedBack",
      "Launch", "SpecialMoveVictim", "Dragged", "Disorientate", "NetWait", "SpecialMoveAttacker",
      "Explode", "ForcedBackPhysicsGrab"}},
    {0x20u, true, {"Jump",         "LandJump",        "LandJump2",
                   "LandFlip",     "LandComboJump",   "Combo",
                   "WeaponIn",     "WeaponOut",       "ComboRotate",
                   "Shoot",        "Block",           "LandLunge",
                   "LandSlam",     "Swipe",           "Tube",
                   "MagicThrow",   "Rocket",          "Zap",
                   "Hold",         "LandSpecial",     "MagicPush",
                   "MagicDeflect", "Frozen",          "BackFlip",
                   "Recoil",       "ForcedBack",      "DropIn",
                   "DropOut",      "Dodge",           "PushSpinner",
                   "Turn",         "Doomed",          "Launch",
                   "BuildIt",      "Grabbed",         "Roll",
                   "UnRoll",       "Dragged",         "Loop",
                   "BarrelRoll",   "Disorientate",    "Catch",
                   "PushObstacle", "Ballooning",      "DigIt",
                   "Phobia",       "wheelie",         "Explode",
                   "SideViewTurn", "SpellIt",         "StackEm",
                   "SpellCast",    "BuilderPushWall", "Celebration",
                   "Parachuting",  "FlyToAIPos",      "ForcedBackPhysicsGrab"}},
    {0x40u, false, {"FlyToAIPos"}},
    {0x80u,
     false,
     {"Teleport",
      "BackFlip",
      "Dodge",
      "LandCombatRoll",
      "Turn",
      "Loop",
      "BarrelRoll",
      "BeenTakenOver",
      "DieAir",
      "DieGround",
      "SideViewTurn",
      "Builder",
      "Builder_Edit_Targeting",
      "Builder_Edit_Editing",
      "Builder_Wall_Target",
      "Builder_Place",
      "Builder_Flow_Target",
      "Builder_Action_Target",
      "Puppet",
      "AlterEgo",
      "Greet",
      "Shrug",
      "Search",
      "DieTargeted"}},
    {0x100u, false, {"Teleport",     "Frozen",     "BigJump",       "DropIn",
                     "DropOut",      "Turn",       "Doomed",        "Loop",
                     "Eaten",        "BarrelRoll", "BeenTakenOver", "GetIn",
                     "Disorientate", "Security",   "RideObject",    "AIScriptAnimation",
                     "SideViewTurn", "PullChain",  "LightBeam",     "GizSwitch",
                     "Parachuting",  "FlyToAIPos", "Puppet",        "AlterEgo",
                     "Greet",        "Shrug",      "Purchase",      "Search"}},
    {0x200u, false, {"Magic", "MagicPushed", "MindControl"}},
    {0x400u,
     false,
     {"Tube", "Climb", "Grapple", "ZipUp", "Signal", "Hang", "Glide", "LedgeTerrain",
      "WallJumpWait", "Ledge", "GrappleBoomerang", "GrappleCatch", "Ladder", "Parachuting",
      "FlyToAIPos"}},
    {0x800u,
     false,
     {"Teleport", "Eaten", "BeenTakenOver", "GizPuzzle", "RideObject", "AIScriptAnimation",
      "MindControl_Enter", "SideViewTurn", "Parachuting", "FlyToAIPos", "Greet", "Shrug",
      "Purchase", "Search"}},
    {0x1000u,
     false,
     {"WeaponIn", "WeaponOut", "Hold", "PushSpinner", "WallShuffle", "Boomerang", "PushObstacle",
      "Explode", "PushObstHelp", "ShootTargetting", "Builder_Action_Target", "BuilderPushWall",
      "Whip_Spin"}},
    {0x2000u,
     false,
     {"Push", "PushSpinner", "WallShuffle", "WallJumpWait", "PushObstacle", "BuilderPushWall"}},
    {0x8000u, false, {"DieAir", "DieGround"}},
    {0x10000u, false, {"Punch", "SpecialMoveAttacker"}},
    {0x20000u, false, {"Eaten", "BeenTakenOver", "Float", "Puppet"}},
    {0x40000u, false, {"DropIn", "DropOut"}},
    {0x80000u, false, {"Hang", "LedgeTerrain"}},
    {0x100000u, false, {"Ballooning"}},
    {0x200000u, false, {"Deactivated", "Activate"}},
    {0x400000u, false, {"BigJump", "Doomed", "GetIn"}},
    {0x800000u, false, {"Combo", "LandLunge", "LandSlam", "Swipe", "InBarrel"}},
    {0x1000000u, false, {"Jump"}},
    {0x2000000u, false, {"BigJump", "RideObject"}},
    {0x4000000u,
     false,
     {"Block", "Hold", "Signal", "MixerTarget", "Security", "GizPuzzle", "MindControl",
      "MindControl_Enter", "ShootTargetting", "Whip_Target", "Throw_Targeting",
      "SpecialMoveTargeting"}},
    {0x8000000u, false, {"Boomerang", "GrappleBoomerang", "GrappleCatch"}},
    {0x10000000u,
     false,
     {"Teleport", "TakeHit", "Deactivated", "Stunned", "Builder", "Builder_Edit_Targeting",
      "Builder_Edit_Editing", "Builder_Wall_Target", "Builder_Place", "Builder_Flow_Target",
      "Builder_Action_Target"}},
    {0x20000000u,
     false,
     {"Eaten", "BeenTakenOver", "GetIn", "Security", "Builder", "Builder_Edit_Targeting",
      "Builder_Edit_Editing", "Builder_Wall_Target", "Builder_Place", "Builder_Flow_Target",
      "Builder_Action_Target", "AlterEgo", "Greet", "Shrug", "Search"}},
    {0x40000000u,
     false,
     {"Slide", "Eaten", "BeenTakenOver", "GetIn", "Grapple", "ZipUp", "Throw_Targeting", "Puppet",
      "AlterEgo", "Greet", "Shrug", "Search", "SpecialMoveTargeting"}},
    {0x80000000u,
     false,
     {"SpecialMoveVictim", "Techno", "GizPuzzle", "MindControl", "MindControl_Enter", "Builder",
      "Builder_Edit_Targeting", "Builder_Edit_Editing", "Builder_Wall_Target", "Builder_Place",
      "Builder_Flow_Target", "Builder_Action_Target"}},
};

// Expected contents of ctxFlags2, all written as lists of the rows that carry the bit. Bit 0x800
// decides when a row's handler runs in the dispatch: after the jump step where it is set, before
// it where it is clear. Bits 0x20 and 0x10000 have no entry, which makes the check below demand
// that no row carries them.
const FlagBit kCtxFlag2Bits[] = {
    {0x1u,
     false,
     {"LandJump", "LandJump2", "Combo", "Dodge", "Punch", "LandCombatRoll", "Whip",
      "SpecialMoveAttacker"}},
    {0x2u, false, {"Float"}},
    {0x4u,
     false,
     {"Teleport", "Security", "Builder", "Builder_Edit_Targeting", "Builder_Edit_Editing",
      "Builder_Wall_Target", "Builder_Place", "Builder_Flow_Target", "Builder_Action_Target",
      "Purchase"}},
    {0x8u, false, {"Teleport"}},
    {0x10u, false, {"Roll", "UnRoll", "InBarrel"}},
    {0x40u, false, {"Float", "Hang", "Ledge"}},
    {0x80u, false, {"Jump", "Climb", "WallShuffle", "Hang", "LedgeTerrain", "Ledge"}},
    {0x100u,
     false,
     {"Boomerang", "MindControl", "MindControl_Enter", "Whip_Target", "Throw_Targeting",
      "SpecialMoveTargeting"}},
    {0x200u, false, {"Zap", "Doomed", "Techno", "Security", "ZappedByFloor (105)", "ElectricZap"}},
    {0x400u,
     false,
     {"Deactivated",
      "SpecialMoveVictim",
      "Flatten",
      "Disorientate",
      "Climb",
      "WallShuffle",
      "Grapple",
      "Float",
      "Hang",
      "Glide",
      "Stunned",
      "MindControl",
      "SpecialMoveAttacker",
      "Builder",
      "Builder_Edit_Targeting",
      "Builder_Edit_Editing",
      "Builder_Wall_Target",
      "Builder_Place",
      "Builder_Flow_Target",
      "Builder_Action_Target"}},
    {0x800u,
     false,
     {"Jump",         "LandJump", "LandJump2",       "LandFlip",   "LandComboJump",
      "Combo",        "Magic",    "ComboRotate",     "Shoot",      "Block",
      "LandLunge",    "LandSlam", "Teleport",        "Swipe",      "Tube",
      "MagicThrow",   "HoverUp",  "Rocket",          "TakeHit",    "Zap",
      "Deactivated",  "Hold",     "LandSpecial",     "MagicPush",  "MagicPushed",
      "MagicDeflect", "BigJump",  "Recoil",          "ForcedBack", "LandCombatRoll",
      "BuildIt",      "Roll",     "Slide",           "ZipDown",    "GetIn",
      "Activate",     "ZipUp",    "PickUpDetonator", "Stunned",    "DieAir",
      "DigIt",        "SpellIt",  "GizItem",         "StackEm",    "ForcedBackPhysicsGrab"}},
    {0x1000u,
     false,
     {"Builder", "Builder_Edit_Targeting", "Builder_Edit_Editing", "Builder_Wall_Target",
      "Builder_Place", "Builder_Flow_Target", "Builder_Action_Target"}},
    {0x2000u,
     false,
     {"Builder_Edit_Targeting", "Builder_Edit_Editing", "Builder_Wall_Target", "ShootTargetting",
      "Builder_Flow_Target", "Builder_Action_Target", "Whip_Target", "Cloaking", "Vextonic",
      "Throw_Targeting", "SpecialMoveTargeting"}},
    {0x4000u, false, {"Jump", "LandCombatRoll"}},
    {0x8000u, false, {"Ledge"}},
    {0x20000u, false, {"Float"}},
};

// Compares one flag word of all numbered rows with its list of bits; second picks ctxFlags2
// instead of ctxFlags. It runs over the table once per bit, then once more for bits that no entry
// mentions. The "NoContext" row is not covered here, as the layout test pins its two words.
void CharContextsTest_checkBits(const FlagBit* bits, size_t count, bool second) {
    // Collects the bits that have an entry, so that the last loop can tell which ones must be
    // clear everywhere.
    uint32_t listed = 0;
    for (size_t i = 0; i < count; ++i) {
        const FlagBit& b = bits[i];
        listed |= b.bit;
        // Names are turned into ids first because names are not unique. A name listed twice by
        // mistake collapses into one id and does no harm.
        std::set<int32_t> ids;
        for (const std::string& n : b.names)
            ids.insert(CharContextsTest_id(n));
        for (int32_t id = 0; id < kCharContextCount; ++id) {
            const CharContextDef* row = CharContext_Row(id);
            // The result is reduced to a bool so that it can be compared with the expected one;
            // the masked value itself would be 0x10 or 0x800, not 1.
            const bool has = ((second ? row->ctxFlags2 : row->ctxFlags) & b.bit) != 0;
            // A listed row should have the bit unless allExcept is set, and an unlisted row the
            // other way round. For 0x10, which is allExcept, "Jump" is listed and must lack the
            // bit, while "Climb" is not listed and must have it. For 0x4, "LandJump" is listed and
            // must have it.
            EXPECT_EQ(has, ids.count(id) != 0 ? !b.allExcept : b.allExcept)
                << (second ? "ctxFlags2 " : "ctxFlags ") << std::hex << b.bit << std::dec << " row "
                << id << " " << row->name;
        }
    }
    // No row carries a bit that is not listed.
    for (int32_t id = 0; id < kCharContextCount; ++id) {
        const CharContextDef* row = CharContext_Row(id);
        // What is left after masking out the listed bits has to be zero. This catches a stray bit
        // that the loop above never looks at.
        EXPECT_EQ((second ? row->ctxFlags2 : row->ctxFlags) & ~listed, 0u) << row->name;
    }
}

// Runs the check over both flag words, then compares a few rows as whole words so that a mistake
// shared by the per-bit lists and the check would still show.
TEST_F(CharContextsTest, EachFlagBitIsCarriedByItsRows) {
    CharContextsTest_checkBits(kCtxFlagBits, std::size(kCtxFlagBits), false);
    CharContextsTest_checkBits(kCtxFlag2Bits, std::size(kCtxFlag2Bits), true);
    // Keeps 0x4000 out of the list on purpose. While it is unlisted, the last loop of
    // CharContextsTest_checkBits requires it to be clear in all numbered rows; adding an entry for
    // it would switch that off.
    for (const FlagBit& b : kCtxFlagBits)
        EXPECT_NE(b.bit, 0x4000u);  // no row carries 0x4000

    // Whole words for single rows. "GizItem" (131) has 0x33, which is 0x1, 0x2, 0x10 and 0x20
    // together. Rows 43 and 51, "Launch" and "Dragged", have no flags. The two "ZappedByFloor"
    // rows differ: 65 has 0x31, while 105 adds 0x2 and carries 0x200 in the second word.
    const struct {
        int32_t id;
        uint32_t flags, flags2;
    } whole[] = {{131, 0x33, 0x800}, {43, 0, 0}, {51, 0, 0}, {65, 0x31, 0}, {105, 0x33, 0x200}};
    for (const auto& w : whole) {
        EXPECT_EQ(CharContext_Row(w.id)->ctxFlags, w.flags) << w.id;
        EXPECT_EQ(CharContext_Row(w.id)->ctxFlags2, w.flags2) << w.id;
    }
}

// The list and the count below work together: the names prove that the expected rows have the
// right handler, and the count proves that no other row has one. A row that gains a handler needs
// an entry here.
TEST_F(CharContextsTest, OnlyTheCharacterCodesRowsHaveHandlersYet) {
    // Names are looked up by CharContext_FindByName, which gives the first row of a name, so each
    // name may appear only once. Several rows share a handler, as the landing rows do with
    // CharCtl_AnimMove.
    const struct {
        const char* name;
        CharContextHandler handler;
    } expected[] = {
        {"Deactivated", CharContext_HoldStill},
        {"Float", Float_Control},
        {"BigJump", CharContext_HoldStill},
        {"ZipDown", CharContext_HoldStill},
        {"GetIn", CharContext_HoldStill},
        {"Activate", CharContext_HoldStill},
        {"LandCombatRoll", CharContext_HoldStillUnlessCombatRoll},
        {"ForcedBackPhysicsGrab", CharContext_ForcedBackPhysicsGrab},
        {"Slide", Char_SlideControl},
        {"SpecialMoveVictim", SpecialMove_VictimMotion},
        {"SpecialMoveAttacker", SpecialMove_AttackerMotion},
        {"InBarrel", InBarrel_Control},
        {"GizItem", Char_ApproachItemTarget},
        {"GizSwitch", GizSwitch_StateControl},
        {"Techno", GizmoTechno_StateControl},
        {"Jump", CharCtl_Jump},
        {"LandJump", CharCtl_AnimMove},
        {"LandJump2", CharCtl_AnimMove},
        {"LandFlip", CharCtl_AnimMove},
        {"LandComboJump", CharCtl_AnimMove},
        {"Combo", CharCtl_Combo},
        {"Magic", CharCtl_AnimMove},
        {"ComboRotate", CharCtl_AnimMove},
        {"Shoot", CharCtl_AnimMove},
        {"Block", CharCtl_Block},
        {"Hold", CharCtl_Block},
        {"LandLunge", CharCtl_AnimMove},
        {"LandSlam", CharCtl_AnimMove},
        {"Swipe", CharCtl_Swipe},
        {"MagicThrow", CharCtl_AnimMove},
        {"HoverUp", CharCtl_AnimMove},
        {"Rocket", CharCtl_AnimMove},
        {"TakeHit", CharCtl_TakeHit},
        {"Zap", CharCtl_AnimMove},
        {"LandSpecial", CharCtl_AnimMove},
        {"MagicPush", CharCtl_AnimMove},
        {"MagicDeflect", CharCtl_AnimMove},
        {"Recoil", CharCtl_Recoil},
        {"Roll", CharCtl_Roll},
        {"Stunned", CharCtl_Stunned},
        {"FlyToAIPos", CharCtl_FlyToAIPos},
        {"DieTargeted", CharCtl_DieTargeted},
        {"Whip", Whip_Control},
        {"Whip_Spin", WhipSpin_Control},
        {"Climb", Climb_Control},
        {"Hang", Hang_Control},
        {"LedgeTerrain", LedgeTerrain_Control},
        {"Parachuting", Parachute_Control},
        // The first of the two rows of this name; the second (105) has none.
        {"ZappedByFloor", ZappedByFloor_Control},
        {"Phobia", Phobia_Control},
        // The gizmo kinds' rows built so far.
        {"BuildIt", BuildIt_StateControl},
        {"HatMachine", HatMachine_StateControl},
        {"PullChain", PullChain_StateControl},
        {"LightBeam", LightBeamState_Control},
        {"GizPuzzle", GizPuzzle_StateControl},
        {"Security", SecurityDoor_StateControl},
        {"DigIt", Dig_StateControl},
        {"Ledge", Ledge_StateControl},
        {"Ladder", Ladder_StateControl},
        {"Teleport", Teleport_StateControl},
        {"Tube", Tube_StateControl},
        {"MixerDeposit", MixerState_Control},
        {"MixerMix", MixerState_Control},
        {"MixerDrink", MixerState_Control},
        {"Signal", Signal_StateControl},
        {"Push", PushStates_Control},
        {"PushSpinner", PushStates_Control},
        {"PushObstacle", PushStates_Control},
        {"PushObstHelp", PushStates_HelpControl},
        {"WallShuffle", WallShuffle_Control},
        {"WallJumpWait", WallJumpWait_Control},
        {"Grapple", GizmoGrapple_StateControl},
        {"GrappleBoomerang", GizmoGrapple_StateControl},
        {"GrappleCatch", GizmoGrapple_StateControl},
        {"StackEm", GizmoLocomote_StateControl},
        {"MagicPushed", MagicPushed_Control},
        {"ForcedBack", ForcedBack_Control},
        {"SpellIt", SpellIt_StateControl},
        {"PickingUpHat", PickingUpHat_Update},
    };
    int32_t withHandler = 0;
    // Starts at -1 so that a handler placed on the "NoContext" row would also upset the count.
    for (int32_t id = kCharContextNone; id < kCharContextCount; ++id)
        withHandler += CharContext_Row(id)->handler != nullptr;
    // This is the check that covers row 105: its name leads to row 65, so a handler added to the
    // second "ZappedByFloor" row shows up only as one too many.
    EXPECT_EQ(withHandler, static_cast<int32_t>(std::size(expected)));
    for (const auto& e : expected)
        EXPECT_EQ(CharContext_Row(CharContext_FindByName(e.name))->handler, e.handler) << e.name;
}

// Follows the id variables through their life: unset at first, filled from the table by
// CharContextIds_SetAll, and unset again after the reset.
TEST_F(CharContextsTest, IdVariablesStartUnsetAndTakeTheirRows) {
    std::set<std::string> names;
    for (const CharContextIdVariable& v : CharContextIdVariables) {
        // Holds only if nothing before this test has left the variables filled, which is why the
        // fixture resets them after each test.
        EXPECT_EQ(*v.id, kCharContextNone) << v.name;
        // Checked before the fill, so that a variable whose name matches no row is reported by
        // name rather than as a wrong number later.
        EXPECT_NE(CharContext_FindByName(v.name), kCharContextNotFound) << v.name;
        names.insert(v.name);
    }
    // The set drops repeated names, so a smaller size means that two entries of the table share a
    // name.
    EXPECT_EQ(names.size(), size_t(kCharContextIdVariables));  // one variable per name

    // The return value is the number of variables set, and all of them must be.
    EXPECT_EQ(CharContextIds_SetAll(), kCharContextIdVariables);
    for (const CharContextIdVariable& v : CharContextIdVariables)
        EXPECT_EQ(*v.id, CharContext_FindByName(v.name)) << v.name;
    // Fixed numbers as a second witness: the loop above compares the variables with the lookup and
    // would not notice if both were off together. The variable for "ZappedByFloor" takes the first
    // row, 65.
    EXPECT_EQ(CharContextId_Jump, 0);
    EXPECT_EQ(CharContextId_BeenTakenOver, 58);
    EXPECT_EQ(CharContextId_ZappedByFloor, 65);
    EXPECT_EQ(CharContextId_Ladder, 119);
    EXPECT_EQ(CharContextId_DieTargeted, 154);

    // Called here directly to test the reset itself; the fixture's later call then finds the
    // variables already unset.
    CharContextIdsResetForTests();
    EXPECT_EQ(CharContextId_Ladder, kCharContextNone);
}

// The full list of names fixes the number of every row. The ids are plain positions, so swapping
// two rows or inserting one changes the meaning of the ids after it, and this test shows the first
// place where they differ.
TEST_F(CharContextsTest, EveryRowHasItsNameInIdOrder) {
    // "NoContext" (-1), then rows 0 to 154.
    static const char* const kRowNames[] = {
        "NoContext",
        "Jump",
        "LandJump",
        "LandJump2",
        "LandFlip",
        "LandComboJump",
        "Combo",
        "WeaponIn",
        "WeaponOut",
        "Magic",
        "ComboRotate",
        "Shoot",
        "Block",
        "LandLunge",
        "LandSlam",
        "Teleport",
        "Swipe",
        "Tube",
        "MagicThrow",
        "HoverUp",
        "Rocket",
        "TakeHit",
        "Zap",
        "Deactivated",
        "Hold",
        "LandSpecial",
        "Communicate",
        "MagicPush",
        "MagicPushed",
        "MagicDeflect",
        "Frozen",
        "BigJump",
        "BackFlip",
        "Recoil",
        "ForcedBack",
        "DropIn",
        "DropOut",
        "Dodge",
        "Punch",
        "Push",
        "PushSpinner",
        "LandCombatRoll",
        "Turn",
        "Doomed",
        "Launch",
        "BuildIt",
        "ThrowDetonator",
        "Grabbed",
        "SpecialMoveVictim",
        "Roll",
        "UnRoll",
        "Slide",
        "Dragged",
        "ZipDown",
        "Loop",
        "Poo",
        "Grab",
        "Eaten",
        "BarrelRoll",
        "BeenTakenOver",
        "GetIn",
        "Flatten",
        "Buck",
        "Eat",
        "Disorientate",
        "Activate",
        "ZappedByFloor",
        "Climb",
        "WallShuffle",
        "Grapple",
        "ZipUp",
        "PlaceDetonator",
        "PickUpDetonator",
        "Float",
        "Signal",
        "Boomerang",
        "Hang",
        "Glide",
        "Catch",
        "Techno",
        "MixerTarget",
        "MixerDeposit",
        "Sonar",
        "LedgeTerrain",
        "Transform",
        "WallJumpWait",
        "SuperCarry",
        "PushObstacle",
        "Stunned",
        "Ledge",
        "Security",
        "Ballooning",
        "ThrowQuick",
        "DieAir",
        "DieGround",
        "PickingUpHat",
        "Whip",
        "NetWait",
        "DigIt",
        "Phobia",
        "GizPuzzle",
        "MindControl",
        "GrappleBoomerang",
        "GrappleCatch",
        "InBarrel",
        "wheelie",
        "ZappedByFloor",
        "RideObject",
        "AIScriptAnimation",
        "SpecialMoveAttacker",
        "GrabThrow",
        "Explode",
        "MindControl_Enter",
        "PushObstHelp",
        "Cower",
        "Detonate",
        "ElectricZap",
        "SideViewTurn",
        "MixerMix",
        "HatMachine",
        "Ladder",
        "SpellIt",
        "Builder",
        "Builder_Edit_Targeting",
        "Builder_Edit_Editing",
        "Builder_Wall_Target",
        "Builder_Place",
        "MixerDrink",
        "PullChain",
        "ShootTargetting",
        "LightBeam",
        "GizSwitch",
        "GizItem",
        "StackEm",
        "Builder_Flow_Target",
        "Builder_Action_Target",
        "SpellCast",
        "InPot",
        "Whip_Target",
        "Cloaking",
        "Vextonic",
        "BuilderPushWall",
        "Celebration",
        "Parachuting",
        "FlyToAIPos",
        "Throw_Targeting",
        "ForcedBackPhysicsGrab",
        "Whip_Spin",
        "Puppet",
        "AlterEgo",
        "Greet",
        "Shrug",
        "Purchase",
        "Search",
        "SpecialMoveTargeting",
        "DieTargeted",
    };
    // The extra one is the "NoContext" entry: 155 rows need 156 names. A row added to the table
    // without a name here stops the build instead of reading past the array.
    static_assert(std::size(kRowNames) == size_t(kCharContextCount) + 1);
    // The list is shifted by one against the ids: id -1 reads entry 0 and id 154 reads entry 155.
    for (int32_t id = kCharContextNone; id < kCharContextCount; ++id)
        EXPECT_STREQ(CharContext_Row(id)->name, kRowNames[id + 1]) << id;
}

// The start-up table pairs each variable with a name in a string, and a wrong pair would still
// compile and hold a valid id. This test builds its own pairs, in which variable and name come
// from one token, and compares the two.
TEST_F(CharContextsTest, EachIdVariableIsBoundToTheRowOfItsOwnName) {
    // Each variable with the suffix of its own name, spelled by the compiler.
    struct Bound {
        // Points at the global variable itself, so the address identifies it whatever value it
        // holds at the time.
        int32_t* id;
        const char* name;
    };
// Pastes the suffix onto the variable's name and also turns it into a string: Jump becomes the
// address of CharContextId_Jump with "Jump". The two cannot disagree, and a suffix without a
// variable does not compile.
#define CHAR_CONTEXTS_TEST_BOUND(suffix) \
    { &CharContextId_##suffix, #suffix }
    // Not all rows have a variable; "UnRoll", "Catch" and "ThrowQuick", for instance, are absent.
    // The order is free because entries are matched by address, as "Transform" at the end shows.
    const Bound bound[] = {
        CHAR_CONTEXTS_TEST_BOUND(Jump),
        CHAR_CONTEXTS_TEST_BOUND(LandJump),
        CHAR_CONTEXTS_TEST_BOUND(LandJump2),
        CHAR_CONTEXTS_TEST_BOUND(LandFlip),
        CHAR_CONTEXTS_TEST_BOUND(LandComboJump),
        CHAR_CONTEXTS_TEST_BOUND(Combo),
        CHAR_CONTEXTS_TEST_BOUND(WeaponIn),
        CHAR_CONTEXTS_TEST_BOUND(WeaponOut),
        CHAR_CONTEXTS_TEST_BOUND(Magic),
        CHAR_CONTEXTS_TEST_BOUND(ComboRotate),
        CHAR_CONTEXTS_TEST_BOUND(Shoot),
        CHAR_CONTEXTS_TEST_BOUND(Block),
        CHAR_CONTEXTS_TEST_BOUND(LandLunge),
        CHAR_CONTEXTS_TEST_BOUND(LandSlam),
        CHAR_CONTEXTS_TEST_BOUND(Teleport),
        CHAR_CONTEXTS_TEST_BOUND(Swipe),
        CHAR_CONTEXTS_TEST_BOUND(Tube),
        CHAR_CONTEXTS_TEST_BOUND(MagicThrow),
        CHAR_CONTEXTS_TEST_BOUND(HoverUp),
        CHAR_CONTEXTS_TEST_BOUND(Rocket),
        CHAR_CONTEXTS_TEST_BOUND(TakeHit),
        CHAR_CONTEXTS_TEST_BOUND(Zap),
        CHAR_CONTEXTS_TEST_BOUND(Deactivated),
        CHAR_CONTEXTS_TEST_BOUND(Hold),
        CHAR_CONTEXTS_TEST_BOUND(LandSpecial),
        CHAR_CONTEXTS_TEST_BOUND(Communicate),
        CHAR_CONTEXTS_TEST_BOUND(MagicPush),
        CHAR_CONTEXTS_TEST_BOUND(MagicPushed),
        CHAR_CONTEXTS_TEST_BOUND(MagicDeflect),
        CHAR_CONTEXTS_TEST_BOUND(Frozen),
        CHAR_CONTEXTS_TEST_BOUND(BigJump),
        CHAR_CONTEXTS_TEST_BOUND(BackFlip),
        CHAR_CONTEXTS_TEST_BOUND(Recoil),
        CHAR_CONTEXTS_TEST_BOUND(ForcedBack),
        CHAR_CONTEXTS_TEST_BOUND(DropIn),
        CHAR_CONTEXTS_TEST_BOUND(DropOut),
        CHAR_CONTEXTS_TEST_BOUND(Dodge),
        CHAR_CONTEXTS_TEST_BOUND(Punch),
        CHAR_CONTEXTS_TEST_BOUND(Push),
        CHAR_CONTEXTS_TEST_BOUND(PushSpinner),
        CHAR_CONTEXTS_TEST_BOUND(LandCombatRoll),
        CHAR_CONTEXTS_TEST_BOUND(Turn),
        CHAR_CONTEXTS_TEST_BOUND(Doomed),
        CHAR_CONTEXTS_TEST_BOUND(Launch),
        CHAR_CONTEXTS_TEST_BOUND(BuildIt),
        CHAR_CONTEXTS_TEST_BOUND(ThrowDetonator),
        CHAR_CONTEXTS_TEST_BOUND(Grabbed),
        CHAR_CONTEXTS_TEST_BOUND(SpecialMoveVictim),
        CHAR_CONTEXTS_TEST_BOUND(Roll),
        CHAR_CONTEXTS_TEST_BOUND(Slide),
        CHAR_CONTEXTS_TEST_BOUND(Dragged),
        CHAR_CONTEXTS_TEST_BOUND(ZipDown),
        CHAR_CONTEXTS_TEST_BOUND(Loop),
        CHAR_CONTEXTS_TEST_BOUND(Poo),
        CHAR_CONTEXTS_TEST_BOUND(Grab),
        CHAR_CONTEXTS_TEST_BOUND(Eaten),
        CHAR_CONTEXTS_TEST_BOUND(BarrelRoll),
        CHAR_CONTEXTS_TEST_BOUND(BeenTakenOver),
        CHAR_CONTEXTS_TEST_BOUND(GetIn),
        CHAR_CONTEXTS_TEST_BOUND(Flatten),
        CHAR_CONTEXTS_TEST_BOUND(Buck),
        CHAR_CONTEXTS_TEST_BOUND(Eat),
        CHAR_CONTEXTS_TEST_BOUND(Disorientate),
        CHAR_CONTEXTS_TEST_BOUND(Activate),
        CHAR_CONTEXTS_TEST_BOUND(ZappedByFloor),
        CHAR_CONTEXTS_TEST_BOUND(Climb),
        CHAR_CONTEXTS_TEST_BOUND(WallShuffle),
        CHAR_CONTEXTS_TEST_BOUND(Grapple),
        CHAR_CONTEXTS_TEST_BOUND(ZipUp),
        CHAR_CONTEXTS_TEST_BOUND(PlaceDetonator),
        CHAR_CONTEXTS_TEST_BOUND(PickUpDetonator),
        CHAR_CONTEXTS_TEST_BOUND(Float),
        CHAR_CONTEXTS_TEST_BOUND(Signal),
        CHAR_CONTEXTS_TEST_BOUND(Boomerang),
        CHAR_CONTEXTS_TEST_BOUND(Hang),
        CHAR_CONTEXTS_TEST_BOUND(Glide),
        CHAR_CONTEXTS_TEST_BOUND(Techno),
        CHAR_CONTEXTS_TEST_BOUND(MixerTarget),
        CHAR_CONTEXTS_TEST_BOUND(MixerDeposit),
        CHAR_CONTEXTS_TEST_BOUND(Sonar),
        CHAR_CONTEXTS_TEST_BOUND(LedgeTerrain),
        CHAR_CONTEXTS_TEST_BOUND(WallJumpWait),
        CHAR_CONTEXTS_TEST_BOUND(SuperCarry),
        CHAR_CONTEXTS_TEST_BOUND(PushObstacle),
        CHAR_CONTEXTS_TEST_BOUND(Stunned),
        CHAR_CONTEXTS_TEST_BOUND(Ledge),
        CHAR_CONTEXTS_TEST_BOUND(Security),
        CHAR_CONTEXTS_TEST_BOUND(Ballooning),
        CHAR_CONTEXTS_TEST_BOUND(DieAir),
        CHAR_CONTEXTS_TEST_BOUND(DieGround),
        CHAR_CONTEXTS_TEST_BOUND(PickingUpHat),
        CHAR_CONTEXTS_TEST_BOUND(Whip),
        CHAR_CONTEXTS_TEST_BOUND(NetWait),
        CHAR_CONTEXTS_TEST_BOUND(DigIt),
        CHAR_CONTEXTS_TEST_BOUND(Phobia),
        CHAR_CONTEXTS_TEST_BOUND(GizPuzzle),
        CHAR_CONTEXTS_TEST_BOUND(MindControl),
        CHAR_CONTEXTS_TEST_BOUND(GrappleBoomerang),
        CHAR_CONTEXTS_TEST_BOUND(GrappleCatch),
        CHAR_CONTEXTS_TEST_BOUND(InBarrel),
        CHAR_CONTEXTS_TEST_BOUND(wheelie),
        CHAR_CONTEXTS_TEST_BOUND(RideObject),
        CHAR_CONTEXTS_TEST_BOUND(AIScriptAnimation),
        CHAR_CONTEXTS_TEST_BOUND(SpecialMoveAttacker),
        CHAR_CONTEXTS_TEST_BOUND(Explode),
        CHAR_CONTEXTS_TEST_BOUND(MindControl_Enter),
        CHAR_CONTEXTS_TEST_BOUND(Cower),
        CHAR_CONTEXTS_TEST_BOUND(ElectricZap),
        CHAR_CONTEXTS_TEST_BOUND(SideViewTurn),
        CHAR_CONTEXTS_TEST_BOUND(MixerMix),
        CHAR_CONTEXTS_TEST_BOUND(HatMachine),
        CHAR_CONTEXTS_TEST_BOUND(Ladder),
        CHAR_CONTEXTS_TEST_BOUND(SpellIt),
        CHAR_CONTEXTS_TEST_BOUND(Builder),
        CHAR_CONTEXTS_TEST_BOUND(Builder_Edit_Targeting),
        CHAR_CONTEXTS_TEST_BOUND(Builder_Edit_Editing),
        CHAR_CONTEXTS_TEST_BOUND(Builder_Wall_Target),
        CHAR_CONTEXTS_TEST_BOUND(Builder_Place),
        CHAR_CONTEXTS_TEST_BOUND(MixerDrink),
        CHAR_CONTEXTS_TEST_BOUND(PullChain),
        CHAR_CONTEXTS_TEST_BOUND(ShootTargetting),
        CHAR_CONTEXTS_TEST_BOUND(LightBeam),
        CHAR_CONTEXTS_TEST_BOUND(GizSwitch),
        CHAR_CONTEXTS_TEST_BOUND(GizItem),
        CHAR_CONTEXTS_TEST_BOUND(StackEm),
        CHAR_CONTEXTS_TEST_BOUND(SpellCast),
        CHAR_CONTEXTS_TEST_BOUND(InPot),
        CHAR_CONTEXTS_TEST_BOUND(Whip_Target),
        CHAR_CONTEXTS_TEST_BOUND(Cloaking),
        CHAR_CONTEXTS_TEST_BOUND(BuilderPushWall),
        CHAR_CONTEXTS_TEST_BOUND(Celebration),
        CHAR_CONTEXTS_TEST_BOUND(Parachuting),
        CHAR_CONTEXTS_TEST_BOUND(FlyToAIPos),
        CHAR_CONTEXTS_TEST_BOUND(Throw_Targeting),
        CHAR_CONTEXTS_TEST_BOUND(ForcedBackPhysicsGrab),
        CHAR_CONTEXTS_TEST_BOUND(Whip_Spin),
        CHAR_CONTEXTS_TEST_BOUND(Puppet),
        CHAR_CONTEXTS_TEST_BOUND(AlterEgo),
        CHAR_CONTEXTS_TEST_BOUND(Greet),
        CHAR_CONTEXTS_TEST_BOUND(Shrug),
        CHAR_CONTEXTS_TEST_BOUND(Purchase),
        CHAR_CONTEXTS_TEST_BOUND(SpecialMoveTargeting),
        CHAR_CONTEXTS_TEST_BOUND(DieTargeted),
        CHAR_CONTEXTS_TEST_BOUND(Transform),
    };
#undef CHAR_CONTEXTS_TEST_BOUND
    // A new id variable has to be added to the list above as well, or the build stops here.
    static_assert(std::size(bound) == size_t(kCharContextIdVariables));
    // The start-up's table names each variable by its own suffix.
    std::set<const int32_t*> listed;
    // For each entry of the start-up table, finds the pair with the same address and compares the
    // two spellings.
    for (const CharContextIdVariable& v : CharContextIdVariables) {
        listed.insert(v.id);
        const Bound* match = nullptr;
        for (const Bound& b : bound)
            if (b.id == v.id)
                match = &b;
        // Fatal, unlike most checks here, because match is dereferenced on the next line.
        ASSERT_NE(match, nullptr) << v.name;
        // The comparison is exact, so a name that differs only in case fails here although
        // CharContext_FindByName would accept it.
        EXPECT_STREQ(v.name, match->name);
    }
    // The set holds distinct addresses, all of them found in bound. Equal sizes therefore mean
    // that no variable is listed twice and none is left out.
    EXPECT_EQ(listed.size(), std::size(bound));
    // After the start-up each variable holds the row of exactly that name.
    CharContextIds_SetAll();
    for (const Bound& b : bound) {
        // Catches a variable that was never set. Reading its row would give "NoContext", and the
        // message would then hide the real cause.
        ASSERT_GE(*b.id, 0) << b.name;
        // Goes the whole way round, from variable to id to row to name, and compares it with the
        // variable's own suffix, case included.
        EXPECT_STREQ(CharContext_Row(*b.id)->name, b.name);
    }
}

// What the dispatch did, in order: H handler, J jump and speed, W walk and
// run, T turn to the stick.
struct DispatchLog {
    // One letter is appended per call, so the string records both which steps ran and in what
    // order.
    std::string steps;
    // The one member that goes in rather than out: the test sets it before the dispatch, and the
    // fake handler returns it.
    int32_t result = 0;
    // This and the members below keep the arguments the handler was given. They stay at their
    // defaults when no handler runs.
    uint16_t stickYaw = 0;
    PadInput* pad = nullptr;
    float speed = 0.0f;
    float* rates = nullptr;
};
// Handlers take no user pointer, unlike the control steps, so the fake handler can reach its log
// only through a global. It has to point at a live log before a dispatch that may call the
// handler.
DispatchLog* g_dispatchLog = nullptr;

// Stands in for a row's real handler: it notes its place in the order, keeps its arguments for the
// test to compare and returns the result chosen by the case.
int32_t CharContextsTest_handler(GameObject*, uint16_t stickYaw, PadInput* pad, float speed,
                                 float* rates) {
    g_dispatchLog->steps += 'H';
    g_dispatchLog->stickYaw = stickYaw;
    g_dispatchLog->pad = pad;
    g_dispatchLog->speed = speed;
    g_dispatchLog->rates = rates;
    return g_dispatchLog->result;
}

// The lambdas capture nothing, so they convert to plain function pointers and find their log
// through user. That pointer is null here; a test copies the structure and sets user first, since
// calling a step on this constant itself would write through null.
const CharControlSteps kLoggingSteps = {
    [](GameObject*, void* user) { static_cast<DispatchLog*>(user)->steps += 'J'; },
    [](GameObject*, void* user) { static_cast<DispatchLog*>(user)->steps += 'W'; },
    [](GameObject*, void* user) { static_cast<DispatchLog*>(user)->steps += 'T'; },
    nullptr,
};

// Gives one row made-up flags, handler and result for each case and reads the effect from the log.
// This covers combinations that need not occur in the real table.
TEST_F(CharContextsTest, DispatchCallsTheHandlerEarlyOrLateAndTheStickByTheFlags) {
    const struct {
        const char* what;
        // Whether the row gets the fake handler or a null one.
        bool handler;
        // In flags, 0x1 removes the T step and 0x2 removes the W step, while the J step depends on
        // neither. In flags2, 0x800 moves the handler behind J. The case with 0x7FF sets all bits
        // below it and still has the handler first.
        uint32_t flags, flags2;
        // Bit 0x1 of the handler's result says that it has done the movement, which ends the
        // dispatch at that point: "H" for an early handler, "JH" for a late one. The other bits
        // are frame flags and are passed on.
        int32_t result;
        const char* steps;
        // The handler's result without its bit 0x1: 6 comes back as 6, while 3 comes back as 2 and
        // also stops the later steps.
        int32_t frameFlags;
    } cases[] = {
        {"no handler, no flags", false, 0, 0, 0, "JWT", 0},
        {"no handler, no turn", false, 0x1, 0, 0, "JW", 0},
        {"no handler, no move", false, 0x2, 0, 0, "JT", 0},
        {"no handler, neither", false, 0x3, 0x800, 0, "J", 0},
        {"early, not moved", true, 0, 0, 0, "HJWT", 0},
        {"early, moved: no stick though 0x2 is clear", true, 0, 0, 1, "H", 0},
        {"early, frame flags", true, 0, 0, 6, "HJWT", 6},
        {"early, moved with a frame flag", true, 0x1000, 0, 3, "H", 2},
        {"late, not moved", true, 0, 0x800, 0, "JHWT", 0},
        {"late, moved", true, 0, 0x800, 1, "JH", 0},
        {"late, frame flag, no move", true, 0x2, 0x800, 4, "JHT", 4},
        {"late with other second flags", true, 0x1, 0x7FF, 0, "HJW", 0},
    };
    // This is a pointer into the shared table, not a copy, so the writes in the loop change the
    // real row until TearDown resets the table.
    CharContextDef* row = CharContext_Row(CharContext_FindByName("Launch"));
    // The number is the id of "Launch", the row taken above. The dispatch finds its row through
    // this field, so the two have to agree.
    character->ctx.contextId = 43;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case, so the steps start empty and no argument is left over from the
        // case before.
        DispatchLog log;
        log.result = c.result;
        // Set before the dispatch, because the handler writes through it at once.
        g_dispatchLog = &log;
        // Copied because the shared constant has no user pointer and each case has its own log.
        CharControlSteps steps = kLoggingSteps;
        steps.user = &log;
        row->handler = c.handler ? CharContextsTest_handler : nullptr;
        row->ctxFlags = c.flags;
        row->ctxFlags2 = c.flags2;
        PadInput pad = {};
        float rates[3] = {};
        // The yaw of 11, the speed of 33 and the two local addresses are easy to tell apart, so
        // arguments passed in the wrong place show in the checks below.
        EXPECT_EQ(CharContext_Dispatch(character.get(), &steps, 11, &pad, 33.0f, rates),
                  c.frameFlags);
        EXPECT_EQ(log.steps, c.steps);
        // Without a handler nothing fills these members, and they would still hold their defaults.
        if (c.handler) {
            EXPECT_EQ(log.stickYaw, 11);
            // Compares addresses: the handler must get the caller's own pad and rates, not copies,
            // as anything it wrote to a copy would be lost.
            EXPECT_EQ(log.pad, &pad);
            EXPECT_EQ(log.speed, 33.0f);
            EXPECT_EQ(log.rates, rates);
        }
    }
    // The last log has gone out of scope by now, so the global must not keep pointing at it.
    g_dispatchLog = nullptr;
}

// Here the rows keep their real flags and handlers, which ties the rules of the test before to the
// table. "Ladder" ends with "J" alone because its row carries 0x1 and 0x2. "Deactivated" and
// "ForcedBackPhysicsGrab" carry 0x800, so the jump step comes first and their handlers then end
// the dispatch.
TEST_F(CharContextsTest, DispatchThroughTheTableAsItStands) {
    const struct {
        const char* context;  // null: no context
        const char* steps;
        // Tells the two late handlers apart. Both leave "J" in the log, but only the one for
        // "Deactivated" clears the wanted horizontal velocity.
        bool heldStill;
    } cases[] = {
        {nullptr, "JWT", false},   // "NoContext": 0x1000 only, so the stick turns and moves
        {"Launch", "JWT", false},  // no flags at all
        {"Dragged", "JWT", false},
        {"Ladder", "J", false},      // 0x1 and 0x2, no handler
        {"Deactivated", "J", true},  // the late hold-still handler ends the movement
        {"ForcedBackPhysicsGrab", "J", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context ? c.context : "NoContext");
        DispatchLog log;
        CharControlSteps steps = kLoggingSteps;
        steps.user = &log;
        // The field is 16 bits wide while the lookup gives 32, hence the cast. A null name selects
        // -1, the "no context" id, without a lookup.
        character->ctx.contextId =
            static_cast<int16_t>(c.context ? CharContext_FindByName(c.context) : -1);
        // Set again for each case, since the "Deactivated" case clears part of it and the next one
        // expects 1 in x.
        character->wantedVel = {1.0f, 2.0f, 3.0f};
        // The result is 0 for "Deactivated" too: its handler returns 1, and that bit is taken out
        // before the value is returned. Pad and rates are null here.
        EXPECT_EQ(CharContext_Dispatch(character.get(), &steps, 0, 0, 0, 0), 0);
        EXPECT_EQ(log.steps, c.steps);
        EXPECT_EQ(character->wantedVel.x, c.heldStill ? 0.0f : 1.0f);
        // The vertical part stays as it was in each case, also when the character is held still.
        EXPECT_EQ(character->wantedVel.y, 2.0f);
    }
    // A null character must return before any step runs: the constant is passed without a user
    // pointer, so a step called here would write through null.
    EXPECT_EQ(CharContext_Dispatch(nullptr, &kLoggingSteps, 0, 0, 0, 0), 0);
    // "NoContext" would otherwise call the jump, walk and turn steps, which makes it a good row
    // for showing that missing steps are tolerated.
    character->ctx.contextId = -1;
    EXPECT_EQ(CharContext_Dispatch(character.get(), nullptr, 0, 0, 0, 0), 0);  // no steps
}

// Calls two handlers directly. Both return 1, which tells the dispatch that the movement is done,
// but only the first one touches the wanted velocity.
TEST_F(CharContextsTest, HoldStillAndThePhysicsGrab) {
    character->wantedVel = {1.0f, -2.0f, 3.0f};
    character->vel = {4.0f, 5.0f, 6.0f};
    EXPECT_EQ(CharContext_HoldStill(character.get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(character->wantedVel.x, 0.0f);
    EXPECT_EQ(character->wantedVel.y, -2.0f);  // only the horizontal part
    EXPECT_EQ(character->wantedVel.z, 0.0f);
    // The current velocity is left alone; only the wanted one is changed.
    EXPECT_EQ(character->vel.x, 4.0f);

    // Filled again because the call above has cleared x and z, and a cleared value could not show
    // whether the next handler leaves it alone.
    character->wantedVel = {1.0f, -2.0f, 3.0f};
    EXPECT_EQ(CharContext_ForcedBackPhysicsGrab(character.get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(character->wantedVel.x, 1.0f);  // the grab moves it, not the handler
    // With no character there is nothing to clear, yet the result is still 1, so the outcome does
    // not depend on the object.
    EXPECT_EQ(CharContext_HoldStill(nullptr, 0, 0, 0, 0), 1);
}

// The combat-roll variant asks the character's model for its landing anim.
constexpr int16_t kCombatRollLand = 20;
// Name lookup handed to the animation fixture. It knows the one animation that the handler asks
// about and answers -1 for other names and for null, so the result depends only on whether the
// model has that entry.
int32_t CharContextsTest_animId(const char* name) {
    return name && std::strcmp(name, "combatroll_land") == 0 ? kCombatRollLand : -1;
}

// Takes its model and animation data from CharAnimFixture and adds only the name lookup. It does
// not inherit the reset of the state table, and needs none: its test calls the handler directly
// and writes no rows.
class CharContextsCombatRollTest : public CharAnimFixture {
protected:
    CharContextsCombatRollTest()
        : CharAnimFixture("char contexts combat roll tests", CharContextsTest_animId) {}
};

// The handler holds the character still when there is no model or the model lacks the landing
// animation. With the animation it returns 0 and leaves the velocity alone, so a dispatch would go
// on to its walk and turn steps.
TEST_F(CharContextsCombatRollTest, HoldsStillUnlessTheModelHasTheCombatRollAnim) {
    GameObject character{};
    const struct {
        const char* what;
        CharModel* model;
        // The entry is added to the model that the second case also uses and is never removed, so
        // the case that sets this has to stay last.
        bool addAnim;
        int32_t result;
        float wantedX;
    } cases[] = {
        {"no model", nullptr, false, 1, 0.0f},
        {"model without the anim", &model, false, 1, 0.0f},
        {"model with the anim", &model, true, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.addAnim) {
            AddEntry(kCombatRollLand, 9);
            // The table is built only after the entry has been added, so that the new animation is
            // in it when the handler looks.
            fixture->def.BuildAnimTable();
        }
        character.model = c.model;
        // Set for each case, because the handler clears x and z in the first two and the last one
        // expects them unchanged.
        character.wantedVel = {1.0f, 2.0f, 3.0f};
        EXPECT_EQ(CharContext_HoldStillUnlessCombatRoll(&character, 0, 0, 0, 0), c.result);
        EXPECT_EQ(character.wantedVel.x, c.wantedX);
        // Derives z from the same expected number: 0 times 3 is 0 when held still, and 1 times 3
        // is the starting z of 3 when left alone.
        EXPECT_EQ(character.wantedVel.z, c.wantedX * 3.0f);
    }
}

// The state rows' flag words that the character code reads are the table's:
// "GizItem" (row 131) carries 0x33 and 0x800, "Stunned" (row 87) 0x10000031
// and 0xC00; no state and a state past the table give 0.
TEST(CharStateRows, FlagWordsComeFromTheTable) {
    // This test has no fixture, so it resets the table itself before reading it. It changes
    // nothing and needs no reset afterwards.
    CharContextsResetForTests();
    EXPECT_EQ(CharState_RowFlags(131), 0x33u);
    EXPECT_EQ(CharState_RowFlags2(131), 0x800u);
    // The word is 0x10000000, 0x20, 0x10 and 0x1 together, and the second word, 0xC00, is 0x800
    // with 0x400. Both agree with the entries for "Stunned" in the lists above.
    EXPECT_EQ(CharState_RowFlags(87), 0x10000031u);
    EXPECT_EQ(CharState_RowFlags2(87), 0xC00u);
    // For -1 these functions differ from CharContext_Row: the "NoContext" row carries 0x1000, but
    // the flag words read here are 0. The count itself, 155, is the first id past the table.
    for (int32_t outside : {-1, kCharContextCount, 1000}) {
        EXPECT_EQ(CharState_RowFlags(outside), 0u) << outside;
        EXPECT_EQ(CharState_RowFlags2(outside), 0u) << outside;
    }
}

}  // namespace
