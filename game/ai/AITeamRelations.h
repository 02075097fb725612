// The AI teams' relations: for each of the 64 AI teams, the mask of the
// teams its characters may attack. A character's teams are the bits of its
// aiTeamMask. Until a level sets a relation every team may attack every
// team.
#pragma once

#include <array>
#include <cstdint>

struct GameObject;

constexpr int32_t kAITeamCount = 64;
extern std::array<uint64_t, kAITeamCount> AITeamRelations;

// Whether the attacker may attack the target: one of the attacker's teams
// may attack one of the target's. A character outside every team (mask 0)
// is bound by no relation. False for a null character.
bool AITeams_MayAttack(const GameObject* attacker, const GameObject* target);

// Every team may attack every team again.
void AITeamRelationsResetForTests();
