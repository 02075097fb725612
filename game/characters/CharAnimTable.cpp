#include "game/characters/CharAnimTable.h"

#include "davade/qocore/qostr.h"

#include <array>

namespace {

struct NamedRow {
    int32_t id;
    const char* name;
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
    {kAnimWeaponIdle, "weaponidle", kAnimRowIdle | kAnimRowEndsIdleCycle},
    {37, "fly", 0},
    {39, "force2", 0},
    {kAnimTakeHit, "takehit", 0},
    {63, "takehit2", 0},
    {kAnimDeactivated, "deactivated", 0},
    {74, "hoverdown", 0},
    {82, "punch1_1", 0},
    {kAnimBuild, "build", 0},
    {111, "communicate", 0},
    {kAnimActivate, "activate", 0},
    {kAnimDeactivate, "deactivate", 0},
    {137, "splat", 0},
    {152, "punch_behind", 0},
    {kAnimThrowWait, "throw_wait", 0},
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
    {202, "recoil", 0},
    {kAnimStunDie1, "stun_die1", kAnimRowStunDeath},
    {kAnimMagnetWalkMetal, "magnet_walk_metal", 0},
    {kAnimMagnetWalk, "magnet_walk", 0},
    {kAnimSpadeDig, "spade_dig", 0},
    {kAnimStunDie2, "stun_die2", kAnimRowStunDeath},
    {kAnimStunDie3, "stun_die3", kAnimRowStunDeath},
    {kAnimRide33, "ride33", 0},
    {kAnimGrappleWait, "grapplewait", 0},
    {kAnimTightropeWait, "tightropewait", 0},
    {403, "takehit3", 0},
    {404, "takehit4", 0},
    {405, "takehit5", 0},
    {kAnimWhipStunned, "whip_stunned", 0},
    {608, "Cloak_On", 0},
    {609, "Cloak_Off", 0},
    {619, "levitated_idle", 0},
    {620, "levitated_left", 0},
    {621, "levitated_right", 0},
    {622, "levitated_up", 0},
    {623, "levitated_down", 0},
    {624, "levitated_thrown", 0},
    {757, "shrug", 0},
};

// The aliases whose target id is known; the other alias rows are unnamed.
constexpr CharAnimAlias kNamedAliases[] = {
    {"run1", kAnimRun},
    {"idle1", kAnimIdle},
    {"punch", 82},      // "punch1_1"
    {"startgrab", 20},  // "idle3"
};

struct Tables {
    std::array<const char*, kCharAnimIdCount> names;  // null: unnamed
    std::array<int32_t, kCharAnimIdCount> flags;
    std::array<CharAnimAlias, kCharAnimAliases> aliases;
};

constexpr Tables MakeTables() {
    Tables t{};
    for (int32_t id = 0; id < kCharAnimIdCount; ++id) {
        t.names[id] = nullptr;  // "?" to the lookups
        t.flags[id] = 0;
    }
    for (const NamedRow& row : kNamedRows) {
        t.names[row.id] = row.name;
        t.flags[row.id] = static_cast<int32_t>(row.flags);
    }
    for (int32_t i = 0; i < kCharAnimAliases; ++i)
        t.aliases[i] = {"", -1};
    for (size_t i = 0; i < std::size(kNamedAliases); ++i)
        t.aliases[i] = kNamedAliases[i];
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

const CharAnimAlias* CharAnimTable_Aliases() { return kTables.aliases.data(); }
const char* const* CharAnimTable_Names() { return kTables.names.data(); }
const int32_t* CharAnimTable_Flags() { return kTables.flags.data(); }

uint32_t CharAnimTable_RowFlags(int32_t animId) {
    return animId >= 0 && animId < kCharAnimIdCount ? static_cast<uint32_t>(kTables.flags[animId])
                                                    : 0;
}

int32_t CharAnimTable_FindAlias(const char* name) {
    if (!name || !*name)
        return -1;
    for (const CharAnimAlias& alias : kTables.aliases)
        if (*alias.alias && QoStrICmp(alias.alias, name) == 0)
            return alias.animId;
    return -1;
}

int32_t CharAnimTable_Find(const char* name) {
    if (!name || !*name)
        return -1;
    for (int32_t id = 0; id < kCharAnimIdCount; ++id)
        if (kTables.names[id] && QoStrICmp(kTables.names[id], name) == 0)
            return id;
    return CharAnimTable_FindAlias(name);
}
