// The default hit flags of a character: the kinds of hitter it counts as
// (2 AI-driven, 4 player, 8 goody, 16 baddy, 32 neutral) and 0x800 for a
// character whose aimed throws and shots may pick gizmos as targets.
#pragma once

#include <cstdint>

struct GameObject;

constexpr uint32_t kAttackHitAIDriven = 0x2;
constexpr uint32_t kAttackHitPlayer = 0x4;
constexpr uint32_t kAttackHitGizmoTargets = 0x800;

// Until the attack code exists: a player-controlled character gives 4 |
// 0x800, one the AI placed 2, any other (and null) 0. The side bits are not
// given yet.
uint32_t Attack_DefaultHitFlags(const GameObject* character);
