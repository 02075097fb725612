/*
 * Spreads a sparse list of named anim rows into dense arrays indexed by anim id, and answers
 * lookups from name to id and from id to flag word. The compiler does the spreading: MakeTables
 * lays empty defaults first and the named rows and aliases over them, and the result is one
 * constant object that the functions below read. Nothing changes it at run time, so no set-up call
 * has to come first. A name lookup tries the row names before the aliases, while a flag lookup
 * indexes directly after a range check.
 */
#include "game/characters/CharAnimTable.h"

#include "davade/qocore/qostr.h"

#include <array>

namespace {

// A row states its own id, so gaps in the list are allowed: after 7 ("land") comes 11 ("force"),
// and ids 8 to 10 stay unnamed without needing placeholder rows.
struct NamedRow {
    // Used directly as the array index in MakeTables, so it must lie from 0 to kCharAnimIdCount -
    // 1.
    int32_t id;
    // Only the pointer is copied into the table; the string literals behind it last for the whole
    // program.
    const char* name;
    // Bits can be combined: "weaponidle" carries 0x200 | 0x20000 = 0x20200, so it counts as an
    // idle and also ends the idle cycle. 0 means that the row has a name but no special class.
    uint32_t flags;
};

// The rows that carry a name; every other row is unnamed.
constexpr NamedRow kNamedRows[] = {
    {kAnimWalk, "walk", kAnimRowWalk},
    {kAnimIdle, "idle", kAnimRowIdle},
    {kAnimFire, "fire", kAnimRowShot},
    {kAnimRun, "run", kAnimRowRun},
    {kAnimTiptoe, "tiptoe", kAnimRowTiptoe},
    {kAnimFall, "fall", 0},
    {kAnimJump, "jump", kAnimRowJump},
    {kAnimLand, "land", kAnimRowLanding},
    {11, "force", 0},
    {12, "flip", 0},
    {15, "idle2", 0},
    {18, "combojump", 0},
    {20, "idle3", 0},
    {23, "run2", kAnimRowRun},
    {kAnimWeaponIdle, "weaponidle", kAnimRowIdle | kAnimRowEndsIdleCycle},
    {36, "hover", 0},
    {37, "fly", 0},
    {38, "left", 0},
    {39, "force2", 0},
    {40, "fall2", 0},
    {41, "weaponback", 0},
    {42, "up", 0},
    {43, "down", 0},
    {47, "combo1_1", 0},  // a combo set's six moves follow its base
    {48, "combo1_2a", 0},
    {53, "combo1_3d", 0},
    {54, "combo2_1", 0},
    {kAnimTakeHit, "takehit", 0},
    {63, "takehit2", 0},
    {64, "tiptoe2", kAnimRowTiptoe},
    {65, "walk2", kAnimRowWalk},
    {kAnimDeactivated, "deactivated", 0},
    {73, "hoverup", 0},
    {74, "hoverdown", 0},
    {76, "fall3", 0},
    {77, "fall4", 0},
    {78, "fire2", 0},
    {80, "right", 0},
    {82, "punch1_1", 0},
    {86, "punch1_2", 0},
    {87, "punch1_3", 0},
    {88, "combatroll_fire", 0},
    {90, "fallland", 0},
    {kAnimBuild, "build", 0},
    {104, "attack", 0},
    {111, "communicate", 0},
    {112, "ride", 0},
    {kAnimActivate, "activate", 0},
    {kAnimDeactivate, "deactivate", 0},
    {137, "splat", 0},
    {152, "punch_behind", 0},
    {kAnimThrowWait, "throw_wait", 0},
    {161, "ledge_idle", 0},
    {162, "ledge_left", 0},
    {163, "ledge_right", 0},
    {171, "stun", 0},
    {172, "stun2", 0},
    {173, "stun3", 0},
    {174, "stun4", 0},
    {175, "stun5", 0},
    {176, "stun6", 0},
    {177, "stun7", 0},
    {178, "stun8", 0},
    {179, "stun9", 0},
    {180, "stun10", 0},
    {181, "stunned", kAnimRowHeld},
    {182, "stunned2", kAnimRowHeld},
    {183, "stunned3", kAnimRowHeld},
    {184, "stunned4", kAnimRowHeld},
    {185, "stunned5", kAnimRowHeld},
    {186, "stunned6", kAnimRowHeld},
    {187, "stunned7", kAnimRowHeld},
    {188, "stunned8", kAnimRowHeld},
    {189, "stunned9", kAnimRowHeld},
    {190, "stunned10", kAnimRowHeld},
    {196, "ballooning", 0},
    {199, "combatroll_jump", 0},
    {202, "recoil", 0},
    {kAnimStunDie1, "stun_die1", kAnimRowStunDeath},
    {kAnimMagnetWalkMetal, "magnet_walk_metal", 0},
    {kAnimMagnetWalk, "magnet_walk", 0},
    {240, "ledge_grab", 0},
    {241, "teeter", 0},
    {246, "wade", 0},
    {kAnimSpadeDig, "spade_dig", 0},
    {251, "winch", 0},
    {252, "attack1", 0},
    {253, "attack2", 0},
    {254, "attack3", 0},
    {kAnimStunDie2, "stun_die2", kAnimRowStunDeath},
    {kAnimStunDie3, "stun_die3", kAnimRowStunDeath},
    {304, "punch2_1", 0},
    {305, "punch2_2", 0},
    {306, "punch2_3", 0},
    {324, "ledge_snatch", 0},
    {kAnimRide33, "ride33", 0},
    {kAnimGrappleWait, "grapplewait", 0},
    {kAnimTightropeWait, "tightropewait", 0},
    {403, "takehit3", 0},
    {404, "takehit4", 0},
    {405, "takehit5", 0},
    {418, "scuba_up", 0},
    {419, "scuba_down", 0},
    {428, "bomb_idle", 0},
    {435, "bomb_detonate", 0},
    {465, "cower", 0},
    {489, "MixerDeposit", 0},
    {490, "MixerDrink", 0},
    {493, "underwater_idle", 0},
    {494, "underwater_swim", 0},
    {514, "rails_idle", 0},
    {515, "rails_left", 0},
    {516, "rails_right", 0},
    {kAnimWhipStunned, "whip_stunned", 0},
    {kAnimWhipTetheredIdle, "whip_tethered_idle", 0},
    {kAnimWhipTetheredDrag, "whip_tethered_drag", 0},
    {kAnimWhipTetheredAir, "whip_tethered_air", 0},
    {608, "Cloak_On", 0},
    {609, "Cloak_Off", 0},
    {619, "levitated_idle", 0},
    {620, "levitated_left", 0},
    {621, "levitated_right", 0},
    {622, "levitated_up", 0},
    {623, "levitated_down", 0},
    {624, "levitated_thrown", 0},
    {723, "staff_attach", 0},
    {724, "staff_idle", 0},
    {725, "staff_left", 0},
    {726, "staff_right", 0},
    {757, "shrug", 0},
    {765, "BB_DX_Stage1_Fall_Left", 0},
    {766, "BB_DX_Stage1_Fall_Right", 0},
    {767, "BB_DX_Stage1_Fall_Idle_Left", 0},
    {768, "BB_DX_Stage1_Fall_Idle_Right", 0},
    {769, "BB_DX_Stage2_Fall_Left", 0},
    {770, "BB_DX_Stage2_Fall_Right", 0},
    {771, "BB_DX_Stage2_Fall_Idle", 0},
    {772, "BB_DRAXEL_Float_Idle", 0},
    // The statue fight: the villain's and the companion's puppet anims, then
    // the statue's.
    {773, "BB_C_Idle", 0},
    {774, "BB_C_Idle_02", 0},
    {775, "BB_C_Idle_03", 0},
    {776, "BB_VT_React", 0},
    {777, "BB_VT_Attack", 0},
    {778, "BB_VT_Knocked_Off_Start", 0},
    {779, "BB_VT_Knocked_Off_Start_02", 0},
    {780, "BB_VT_Knocked_Off_Start_03", 0},
    {781, "BB_VT_Knocked_Off_Fall", 0},
    {782, "BB_VT_Knocked_Off_Fall_02", 0},
    {783, "BB_VT_Knocked_Off_Fall_03", 0},
    {784, "BB_VT_Knocked_Off_Land", 0},
    {785, "BB_VT_Knocked_Off_Land_02", 0},
    {786, "BB_VT_Knocked_Off_Land_03", 0},
    {787, "BB_VT_Stunned", 0},
    {788, "BB_VT_Stunned_GetUp", 0},
    {789, "BB_VT_Stunned_Arm_Recover_01", 0},
    {790, "BB_VT_Stunned_Arm_Recover_02", 0},
    {791, "BB_VT_Stunned_Head_Recover", 0},
    {792, "BB_VT_Attack_Punch_Floor_Double", 0},
    {793, "BB_VT_Attack_Punch_Floor_Left", 0},
    {794, "BB_VT_Attack_Punch_Floor_Left_02", 0},
    {795, "BB_VT_Attack_Sword_Slam", 0},
    {796, "BB_VT_Attack_Sword_Stab", 0},
    {797, "BB_VT_ATTACK_FIRE", 0},
    {798, "BB_TK_Idle", 0},
    {799, "BB_TK_Small_Access_Foot_In", 0},
    {800, "BB_TK_Small_Access_Head_Out", 0},
    {801, "BB_TK_Recoil_Start", 0},
    {802, "BB_TK_Recoil_Fall", 0},
    {803, "BB_TK_Recoil_Land", 0},
    {804, "BB_TK_Attack", 0},
    {805, "BB_TK_Attack_02", 0},
    {806, "BB_TK_Attack_03", 0},
    {807, "BB_TK_Fall_Off_Head_Start", 0},
    {808, "BB_TK_Fall_Off_Head_Fall", 0},
    {809, "BB_TK_Fall_Off_Head_Land", 0},
    {810, "BB_TK_SMALL_ACCESS_PEEKABOO", 0},
    {811, "BB_TK_SMALL_ACCESS_PEEKABOO_02", 0},
    {812, "QUENNA_Walk_Backwards", 0},
    {813, "QUENNA_Walk_Left", 0},
    {814, "QUENNA_Walk_Right", 0},
    {815, "QUENNA_Attack_Punch_Floor_Double", 0},
    {816, "QUENNA_Attack_Punch_Floor_Left", 0},
    {817, "QUENNA_Attack_Sword_Slam", 0},
    {818, "QUENNA_Attack_Sword_Slam_Left90", 0},
    {819, "QUENNA_Attack_Sword_Slam_Left45", 0},
    {820, "QUENNA_Attack_Sword_Slam_right45", 0},
    {821, "QUENNA_Attack_Sword_Slam_right90", 0},
    {822, "QUENNA_Attack_Sword_Triple", 0},
    {823, "QUENNA_Attack_Sword_Triple_Left", 0},
    {824, "QUENNA_Attack_Sword_Triple_Right", 0},
    {825, "QUENNA_Attack_Stamp", 0},
    {826, "QUENNA_Attack_Sword_Stab", 0},
    {827, "QUENNA_Attack_Fire", 0},
    {828, "QUENNA_Stunned_Arm_01", 0},
    {829, "QUENNA_Stunned_Arm_01_Idle", 0},
    {830, "QUENNA_Stunned_Arm_01_Recover", 0},
    {831, "QUENNA_Stunned_Arm_02_Stumble", 0},
    {832, "QUENNA_Stunned_Arm_02_Idle", 0},
    {833, "QUENNA_Stunned_Arm_02_Recover", 0},
    {834, "QUENNA_Stunned_Head_Stumble", 0},
    {835, "QUENNA_Stunned_Head_Idle", 0},
    {836, "QUENNA_Stunned_Head_Recover", 0},
    {837, "QUENNA_Recover_React_01", 0},
    {838, "QUENNA_Recover_React_02", 0},
    {839, "QUENNA_Slow_Stuck", 0},
    // The wall shuffle's anims: ids of their own past the others.
    {840, "wallshuffle_idle", 0},
    {841, "wallshuffle_left", 0},
    {842, "wallshuffle_right", 0},
    // Picking a dropped hat up.
    {843, "pickup_hat", 0},
    // The spell-it cast.
    {844, "spellit", 0},
    // The shots to the side and behind: a player who finds nothing ahead
    // turns the shot toward a target found there.
    {845, "fire_left", kAnimRowShot | kAnimRowShotLeft},
    {846, "fire_right", kAnimRowShot | kAnimRowShotRight},
    {847, "fire_back", kAnimRowShot | kAnimRowShotBack},
    // The ant boss's fight: the giant's stand, and the jump the script
    // imposes on the fight's characters (take-off, in the air).
    {848, "BB_ANTMAN_Idle", 0},
    {862, "BB_ANT_Jump_Start", 0},
    {863, "BB_ANT_Jump_Air", 0},
    // Holding an aimed weapon up while the reticle picks the target.
    {kAnimAim, "aim", 0},
    {kAnimAim2, "aim2", 0},
};

// One row per id, in id order.
constexpr bool CharAnimTable_rowsAscend() {
    // Starts at 1 because each row is compared with the one before it. The test is <= and not <,
    // so a repeated id fails too; otherwise the later row would silently replace the earlier one's
    // name and flags in MakeTables.
    for (size_t i = 1; i < std::size(kNamedRows); ++i)
        if (kNamedRows[i].id <= kNamedRows[i - 1].id)
            return false;
    // With the ids strictly ascending, the last one is the largest, so this single comparison
    // bounds them all: 886 ("aim2") against 900.
    return kNamedRows[std::size(kNamedRows) - 1].id < kCharAnimIdCount;
}
// A row added out of order, twice or past the last id stops the build here. New rows therefore go
// at their id's place in the list, not simply at its end.
static_assert(CharAnimTable_rowsAscend());

// The aliases whose target id is known; the other alias rows are unnamed.
constexpr CharAnimAlias kNamedAliases[] = {
    {"run1", kAnimRun},
    {"idle1", kAnimIdle},
    {"punch", 82},      // "punch1_1"
    {"startgrab", 20},  // "idle3"
};

// Holds the three arrays together so that one constexpr function can fill and return them. The
// accessors hand out pointers into this object.
struct Tables {
    std::array<const char*, kCharAnimIdCount> names;  // null: unnamed
    std::array<int32_t, kCharAnimIdCount> flags;
    // The named aliases take the first places and the rest are filler rows with an empty alias and
    // id -1.
    std::array<CharAnimAlias, kCharAnimAliases> aliases;
};

// The defaults must be written before the named rows, since the second pass overwrites the first.
// For example, id 15 starts as null and 0 and then receives "idle2", while id 13 has no named row
// and keeps the defaults.
constexpr Tables MakeTables() {
    Tables t{};
    for (int32_t id = 0; id < kCharAnimIdCount; ++id) {
        t.names[id] = nullptr;  // "?" to the lookups
        t.flags[id] = 0;
    }
    // There is no range check on the index here. Because the function runs in a constant
    // expression, an id outside the arrays is a compile error and not a stray write.
    for (const NamedRow& row : kNamedRows) {
        t.names[row.id] = row.name;
        // The accessor gives the flags out as signed words, hence the cast. The highest flag bit
        // defined is 0x80000, so no value turns negative, and CharAnimTable_RowFlags casts back
        // without loss.
        t.flags[row.id] = static_cast<int32_t>(row.flags);
    }
    // The filler alias is an empty string and not null, because CharAnimTable_FindAlias reads the
    // first character of every row without testing the pointer.
    for (int32_t i = 0; i < kCharAnimAliases; ++i)
        t.aliases[i] = {"", -1};
    // The named aliases may not outnumber kCharAnimAliases; one too many would index past the
    // array and fail to compile.
    for (size_t i = 0; i < std::size(kNamedAliases); ++i)
        t.aliases[i] = kNamedAliases[i];
    return t;
}

// Being constexpr, the table is ready before any run-time initializer, so static objects in other
// files can use the lookups while they are constructed.
constexpr Tables kTables = MakeTables();

}  // namespace

// The pointer stays valid for the whole program. It carries no length: callers count
// kCharAnimAliases rows and must expect empty ones.
const CharAnimAlias* CharAnimTable_Aliases() { return kTables.aliases.data(); }
// Covers kCharAnimIdCount entries, many of them null, so a caller tests each pointer before
// reading the string.
const char* const* CharAnimTable_Names() { return kTables.names.data(); }
const int32_t* CharAnimTable_Flags() { return kTables.flags.data(); }

// The range test comes before the index, so kAnimNone (-1) can be passed without a check by the
// caller. For example, 847 ("fire_back") gives 0x1000 | 0x8000 = 0x9000.
uint32_t CharAnimTable_RowFlags(int32_t animId) {
    return animId >= 0 && animId < kCharAnimIdCount ? static_cast<uint32_t>(kTables.flags[animId])
                                                    : 0;
}

// Searches the aliases alone, so "run1" gives 3 but the row name "run" gives -1.
// CharAnimTable_Find is the lookup that covers both.
int32_t CharAnimTable_FindAlias(const char* name) {
    if (!name || !*name)
        return -1;
    // Filler rows are passed over by their empty first character before any string comparison.
    for (const CharAnimAlias& alias : kTables.aliases)
        if (*alias.alias && QoStrICmp(alias.alias, name) == 0)
            return alias.animId;
    return -1;
}

// Scans up to 900 rows and then the aliases, so an id that is needed often is better kept than
// looked up each frame. "Punch" matches no row name and reaches the alias for 82, the row of
// "punch1_1".
int32_t CharAnimTable_Find(const char* name) {
    if (!name || !*name)
        return -1;
    // The null test has to come first, since unnamed rows have no string to compare. Ids are tried
    // upward, so if two rows shared a name the lower id would win.
    for (int32_t id = 0; id < kCharAnimIdCount; ++id)
        if (kTables.names[id] && QoStrICmp(kTables.names[id], name) == 0)
            return id;
    // Row names take precedence: an alias spelled like a row name would never be reached from
    // here.
    return CharAnimTable_FindAlias(name);
}
