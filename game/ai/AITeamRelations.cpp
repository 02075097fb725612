/*
 * Keeps one 64-bit mask per attacking team and answers attack questions by testing it against the
 * target's own team mask.
 */
#include "game/ai/AITeamRelations.h"

#include "game/characters/gameobject.h"

namespace {

constexpr std::array<uint64_t, kAITeamCount> AITeamRelations_all() {
    std::array<uint64_t, kAITeamCount> all{};
    for (uint64_t& mask : all)
        mask = ~uint64_t(0);
    return all;
}

}  // namespace

constinit std::array<uint64_t, kAITeamCount> AITeamRelations = AITeamRelations_all();

bool AITeams_MayAttack(const GameObject* attacker, const GameObject* target) {
    if (!attacker || !target)
        return false;
    const uint64_t teams = attacker->aiTeamMask;
    if (!teams || !target->aiTeamMask)
        return true;
    // One permitted pair is enough. An attacker mask of 0x5 tries teams 0 and 2; a target mask of
    // 0x2 then needs bit 1 in either entry.
    for (int32_t t = 0; t < kAITeamCount; ++t)
        if (((teams >> t) & 1u) && (AITeamRelations[size_t(t)] & target->aiTeamMask))
            return true;
    return false;
}

void AITeamRelationsResetForTests() { AITeamRelations = AITeamRelations_all(); }
