// The switch family of the game's script actions: each row binds an action
// name to one bit of a character's record, the way its words are read (the
// word shape), its default and its options. One routine per word shape
// reads the words; the rows are data.
//
// Word shapes:
//   SetThenFalse     sets the bit, then clears it for every word that is
//                    "FALSE" (any case); other words are ignored.
//   OnUnlessFalse    1 unless a word is "FALSE"; a word holding the row's
//                    character key names the target instead ("character="
//                    or "character" with the name ten characters after the
//                    key's start); a name that finds nobody leaves no
//                    target. The key is tested before "FALSE" unless the
//                    row says FALSE first. The bit gets the value at the end.
//   TrueFalseLast    every word is compared with "TRUE" (1) and then
//                    "FALSE" (0), starting from the row's default; every
//                    word is also tested for "character=" unless the row
//                    has no key.
//   OnOff            "On" (1) and then "Off" (0): at once, word by word;
//                    or, with the row's last-wins option, the value starts
//                    at the default and the bit gets the last one.
//   TrueOrFalse      a word "True" gives 1, else one holding "false" gives
//                    0; the value starts at 1.
//   OwnFalseAnywhere the script's own character only: 1 unless a word holds
//                    "FALSE" anywhere.
//   ClearThenTrue    clears the bit, then sets it for every word "TRUE".
// An inverted row stores the opposite of the value. Every row acts on the
// script's own character unless a key retargets it, does nothing without a
// target and finishes on its first call ("ExplodeOnImpact" never finishes).
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct GameObject;

enum class SwitchField : uint8_t {
    A,                    // frameFlags
    B,                    // statusFlags
    C,                    // behaviourC
    D,                    // behaviourD
    E,                    // behaviourE
    F,                    // touchFlags
    G,                    // behaviourG
    Vehicle,              // vehicleSwitches
    MindControl,          // takeOverFlags
    Flags,                // charFlags
    NoScriptChangeOnTag,  // the whole word takes the value
};

enum class SwitchShape : uint8_t {
    SetThenFalse,
    OnUnlessFalse,
    TrueFalseLast,
    OnOff,
    TrueOrFalse,
    OwnFalseAnywhere,
    ClearThenTrue,
};

// SwitchRow::options bits.
enum : uint32_t {
    kSwitchInverted = 0x1,
    kSwitchFalseFirst = 0x2,        // "FALSE" is tested before the character key
    kSwitchKeyCharacter = 0x4,      // key "character=", the name after it
    kSwitchKeyCharacter10 = 0x8,    // key "character", the name ten characters after its start
    kSwitchFalseInside = 0x10,      // a word holding "FALSE" anywhere counts as "FALSE"
    kSwitchNoKey = 0x20,            // TrueFalseLast without the "character=" test
    kSwitchDefaultOn = 0x40,        // the value starts at 1
    kSwitchReleaseFirst = 0x80,     // releases the target from gizmos before storing
    kSwitchNeedsSelf = 0x100,       // nothing unless the target's self pointer is set
    kSwitchLastWins = 0x200,        // OnOff: the last word wins, stored at the end
    kSwitchNameWithoutOwn = 0x400,  // OnOff: "name=" names the target when the script has none
    kSwitchTagTo = 0x800,           // a "tag_to=" word is looked up (no effect)
    kSwitchMyself = 0x1000,         // "myself" after "character=" keeps the own character
    kSwitchTypes = 0x2000,          // "type=": every active character of that type
    kSwitchMaxTime = 0x4000,        // "maxtime=" goes to the mind-control time
    kSwitchNeverFinishes = 0x8000,  // applies its words once and never finishes
    kSwitchPairBit = 0x10000,       // the bit after `bit` gets the value too
    kSwitchInvisibility = 0x20000,  // keeps the invisibility mode ("DONT_RENDER")
};

struct SwitchRow {
    const char* action;
    SwitchField field;
    uint8_t bit;
    SwitchShape shape;
    uint32_t options;
};

// The rows, one per action name, in the order of the action table's
// families: the behaviour setting switches, the behaviour switches and the
// further switches.
inline constexpr SwitchRow kSwitchRows[] = {
    {"CanCauseDamage", SwitchField::A, 7, SwitchShape::SetThenFalse, 0},
    {"ImmuneToKillTerrain", SwitchField::A, 24, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"ImmuneToBolts", SwitchField::A, 25, SwitchShape::SetThenFalse, 0},
    {"CanUseWeapon", SwitchField::A, 9, SwitchShape::SetThenFalse, 0},
    {"UpdateSockPos", SwitchField::A, 20, SwitchShape::SetThenFalse, 0},
    {"KeepWeaponOut", SwitchField::A, 10, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"SetBoss", SwitchField::B, 1, SwitchShape::SetThenFalse, 0},
    {"CanShootObstructions", SwitchField::B, 2, SwitchShape::SetThenFalse, 0},
    {"PrefersPlayers", SwitchField::B, 4, SwitchShape::SetThenFalse, 0},
    {"ApplyGravity", SwitchField::B, 5, SwitchShape::SetThenFalse, kSwitchInverted},
    {"IgnoreShoveSystem", SwitchField::B, 6, SwitchShape::SetThenFalse, 0},
    {"CannotBeSeen", SwitchField::B, 7, SwitchShape::SetThenFalse, 0},
    {"SetBoltsDontGetDeflectedBack", SwitchField::B, 9, SwitchShape::SetThenFalse, 0},
    {"SetDontMove", SwitchField::B, 10, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter10},
    {"DontSetStoppedFlag", SwitchField::B, 11, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter10},
    {"IgnorePlayers", SwitchField::C, 1, SwitchShape::SetThenFalse, 0},
    {"IgnorePlayable", SwitchField::C, 2, SwitchShape::SetThenFalse, 0},
    {"CannotBeForcedBack", SwitchField::C, 3, SwitchShape::SetThenFalse, 0},
    {"CanTurn", SwitchField::C, 4, SwitchShape::SetThenFalse, 0},
    {"DontAimAt", SwitchField::C, 6, SwitchShape::SetThenFalse, 0},
    {"NoIdleSpeed", SwitchField::C, 31, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"UseBigJumpToJump", SwitchField::D, 4, SwitchShape::SetThenFalse, 0},
    {"DontTargetOthersOpponent", SwitchField::D, 11, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter10},
    {"ConveyorOverride", SwitchField::D, 27, SwitchShape::SetThenFalse, 0},
    {"ForcePlayerRecoil", SwitchField::E, 5, SwitchShape::SetThenFalse, 0},
    {"CheckBasicAbilities", SwitchField::F, 12, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseInside},
    {"OnlyActiveWhenTakenOver", SwitchField::G, 4, SwitchShape::SetThenFalse, 0},
    {"CanOpenDoors", SwitchField::G, 0, SwitchShape::TrueFalseLast,
     kSwitchNoKey | kSwitchDefaultOn},
    {"CanShootOffScreen", SwitchField::G, 2, SwitchShape::TrueFalseLast,
     kSwitchNoKey | kSwitchDefaultOn},

    {"IgnoreTurnAroundSpline", SwitchField::D, 5, SwitchShape::SetThenFalse, 0},
    {"CanMoveWhenDeactivated", SwitchField::D, 6, SwitchShape::SetThenFalse, 0},
    {"DontAttack", SwitchField::D, 8, SwitchShape::SetThenFalse, 0},
    {"PlayerSpeederHack", SwitchField::D, 10, SwitchShape::SetThenFalse, 0},
    {"CanPullLevers", SwitchField::B, 29, SwitchShape::SetThenFalse, 0},
    {"CanHitMagicObjects", SwitchField::A, 12, SwitchShape::SetThenFalse, 0},
    {"AlwaysBackFlip", SwitchField::A, 14, SwitchShape::SetThenFalse, 0},
    {"AlwaysSonar", SwitchField::E, 8, SwitchShape::SetThenFalse, 0},
    {"CollideDamage", SwitchField::F, 15, SwitchShape::SetThenFalse, 0},
    {"DeflectPlayersPart", SwitchField::B, 14, SwitchShape::SetThenFalse, 0},
    {"CanHelpWithTriggers", SwitchField::C, 23, SwitchShape::SetThenFalse, 0},
    {"SetShootOpponents", SwitchField::A, 13, SwitchShape::SetThenFalse, kSwitchNeedsSelf},
    {"TurnInvisible", SwitchField::E, 10, SwitchShape::SetThenFalse, kSwitchInvisibility},
    {"ProcessScriptWhenDeactivated", SwitchField::D, 7, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter},
    {"CatchUpForbidden", SwitchField::A, 31, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"NotWithParty", SwitchField::B, 30, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"CanAttack", SwitchField::A, 15, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"CannotDropIn", SwitchField::B, 0, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchTagTo},
    {"CanBeTargettedByCable", SwitchField::D, 14, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst},
    {"CanBeCarried", SwitchField::C, 7, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst | kSwitchReleaseFirst},
    {"IgnoreLastSafePathPos", SwitchField::C, 30, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst | kSwitchReleaseFirst},
    {"AwkwardShapeOverride", SwitchField::C, 13, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst | kSwitchReleaseFirst},
    {"IgnoreSlideTerrain", SwitchField::C, 16, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst},
    {"SplineFollowTerrain", SwitchField::C, 18, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchFalseFirst},
    {"SetDeflectBolts", SwitchField::D, 15, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter10},
    {"SetUseOneAtOnce", SwitchField::C, 19, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter10 | kSwitchMyself},
    {"IgnorePhobia", SwitchField::D, 12, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter | kSwitchTypes},
    {"SetTrackable", SwitchField::Vehicle, 5, SwitchShape::TrueFalseLast, 0},
    {"SetVehicleNoJump", SwitchField::Vehicle, 1, SwitchShape::TrueFalseLast, 0},
    {"SetVehicleArmour", SwitchField::Vehicle, 2, SwitchShape::TrueFalseLast, 0},
    {"VLockToPosition", SwitchField::Vehicle, 7, SwitchShape::TrueFalseLast, kSwitchDefaultOn},
    {"UseTimeBasedUpdate", SwitchField::C, 11, SwitchShape::TrueFalseLast,
     kSwitchNoKey | kSwitchInverted},
    {"CanCollideWithObjects", SwitchField::C, 24, SwitchShape::ClearThenTrue, 0},
    {"PlayerItemIgnoreLOS", SwitchField::C, 28, SwitchShape::OwnFalseAnywhere, kSwitchPairBit},
    {"CanBeMagicPushed", SwitchField::F, 0, SwitchShape::OnOff, 0},
    {"ExplodeOnImpact", SwitchField::F, 1, SwitchShape::OnOff, kSwitchNeverFinishes},
    {"CanBeDisarmed", SwitchField::F, 2, SwitchShape::OnOff,
     kSwitchLastWins | kSwitchNameWithoutOwn},
    {"CantBeTransfigured", SwitchField::F, 3, SwitchShape::OnOff,
     kSwitchLastWins | kSwitchNameWithoutOwn},
    {"SetCanBeMindControlled", SwitchField::MindControl, 2, SwitchShape::TrueOrFalse, 0},
    {"SetCanBeBlackSleeped", SwitchField::MindControl, 2, SwitchShape::TrueOrFalse, kSwitchMaxTime},

    {"SetDontTargetPlayer", SwitchField::E, 9, SwitchShape::SetThenFalse, 0},
    {"SetAlwaysBurnGlow", SwitchField::A, 6, SwitchShape::OwnFalseAnywhere, 0},
    {"SetNoCharacterCollision", SwitchField::D, 28, SwitchShape::OwnFalseAnywhere, 0},
    {"SetNoWhipDeactivation", SwitchField::E, 15, SwitchShape::OwnFalseAnywhere, 0},
    {"SetNoScriptChangeOnTag", SwitchField::NoScriptChangeOnTag, 0, SwitchShape::OwnFalseAnywhere,
     0},
    {"SetNoStun", SwitchField::E, 18, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"SetTakeNoDamage", SwitchField::Flags, 21, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
    {"SetAlwaysAllowWhipTarget", SwitchField::D, 13, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter},
    {"SetWhipTetherWithoutLOS", SwitchField::F, 13, SwitchShape::OnUnlessFalse,
     kSwitchKeyCharacter},
    {"PreventKill", SwitchField::F, 14, SwitchShape::OnUnlessFalse, kSwitchKeyCharacter},
};
inline constexpr int32_t kSwitchRowCount = int32_t(sizeof kSwitchRows / sizeof kSwitchRows[0]);

// The bit the field holds of the character (false for null).
bool Switch_Get(const GameObject* character, SwitchField field, int32_t bit);
// Sets or clears it (nothing for null; the no-script-change-on-tag word is
// set to the value as a whole).
void Switch_Put(GameObject* character, SwitchField field, int32_t bit, bool on);

// Runs the row as the action of a script line.
int32_t Switch_Run(const SwitchRow& row, AISys* sys, AIScriptInst* instance, AICreature* creature,
                   char** words, int32_t count, int32_t firstCall);

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t SwitchActions_Index(const char* name) {
    for (int32_t i = 0; i < kSwitchRowCount; ++i) {
        if (AIActionArgs_SameName(kSwitchRows[i].action, name))
            return i;
    }
    return -1;
}

// The action function of row I.
template <int32_t I>
int32_t SwitchAction(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                     int32_t count, int32_t firstCall, float) {
    return Switch_Run(kSwitchRows[I], sys, instance, creature, words, count, firstCall);
}
