// The character anim table: a name and flag word for each of the 900 anim
// ids, and the alias names that stand for an id. The character system
// matches the anim names of the anim sets against it. A row without a name
// never matches.
#pragma once

#include "game/characters/CharModels.h"

#include <cstdint>

// One row for each of the kCharAnimIdCount anim ids.
constexpr int32_t kCharAnimAliases = 73;

// Named anim ids.
enum : int32_t {
    kAnimWalk = 0,
    kAnimIdle = 1,
    kAnimFire = 2,
    kAnimRun = 3,
    kAnimTiptoe = 4,
    kAnimFall = 5,
    kAnimJump = 6,
    kAnimLand = 7,
    kAnimWeaponIdle = 25,
    kAnimTakeHit = 62,
    kAnimDeactivated = 66,
    kAnimActivate = 132,
    kAnimDeactivate = 133,
    kAnimStun = 171,     // "stun" .. "stun10": 171 to 180
    kAnimStunned = 181,  // "stunned" .. "stunned10": 181 to 190
    kAnimStunDie1 = 207,
    kAnimBuild = 98,
    kAnimThrowWait = 155,
    kAnimMagnetWalkMetal = 219,
    kAnimMagnetWalk = 221,
    kAnimSpadeDig = 247,
    kAnimStunDie2 = 300,
    kAnimStunDie3 = 301,
    kAnimRide33 = 353,
    kAnimGrappleWait = 397,
    kAnimTightropeWait = 402,
    kAnimWhipStunned = 526,
    kAnimWhipTetheredIdle = 554,
    kAnimWhipTetheredDrag = 555,
    kAnimWhipTetheredAir = 556,
    kAnimFireLeft = 845,  // "fire_left", "fire_right", "fire_back"
    kAnimFireRight = 846,
    kAnimFireBack = 847,
    kAnimAim = 885,  // "aim", "aim2": the aimed weapon's hold
    kAnimAim2 = 886,
    kAnimNone = -1,
};

// Flag bits of the anim rows.
enum : uint32_t {
    kAnimRowTiptoe = 0x1,
    kAnimRowWalk = 0x2,
    kAnimRowRun = 0x4,
    kAnimRowBlock = 0x8,
    kAnimRowStunDeath = 0x20,  // a stun that ends in death
    kAnimRowHeld = 0x100,      // the held form of a start anim (a stun's loop)
    kAnimRowIdle = 0x200,
    kAnimRowJump = 0x400,
    kAnimRowLanding = 0x800,
    kAnimRowShot = 0x1000,
    kAnimRowShotLeft = 0x2000,  // shooting to the side or rear
    kAnimRowShotRight = 0x4000,
    kAnimRowShotBack = 0x8000,
    kAnimRowEndsIdleCycle = 0x20000,  // a weapon idle that ends the idle cycle
    kAnimRowSwordCombo = 0x80000,
};

struct CharAnimAlias {
    const char* alias;  // "" for an unnamed alias row
    int32_t animId;
};

// The alias rows.
const CharAnimAlias* CharAnimTable_Aliases();
// The names (null for an unnamed row) and the flag words by anim id, as the
// character system takes them (CharAnimNames_Set).
const char* const* CharAnimTable_Names();
const int32_t* CharAnimTable_Flags();
// The row's flag word; 0 for an id outside 0 to 899.
uint32_t CharAnimTable_RowFlags(int32_t animId);
// The anim id a name or alias stands for (without regard to case); -1 for
// none and for a null or empty name.
int32_t CharAnimTable_Find(const char* name);
// The anim id of the alias row of that name (without regard to case); -1
// for none and for a null or empty name. The name lookups fall back to it.
int32_t CharAnimTable_FindAlias(const char* name);
// The anim id the anim player keeps for an anim of that name: the table's
// name or alias (CharAnimTable_Find), else the names the character system
// was given (CharAnimNames_GetName), without regard to case; -1 for none
// and for a null name.
int32_t CharAnim_FindIdByName(const char* name);
