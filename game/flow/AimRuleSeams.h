// The game's rules for aim targets before the game flow code sets them: the
// switch that takes characters out of the aim search, the team mask of
// characters never aimed at, the filter hooks for character and destructible
// candidates, the switch that freezes aiming, the time a lost aim target is
// remembered, and the start values of the aim cursor.
#pragma once

#include <cstdint>

struct BlowUp;
struct GameObject;

// Non-zero: no character is ever an aim target.
extern int32_t Game_NoCharacterTargets;
// Bit n: the character with index n is never an aim target.
extern uint64_t Game_TargetTeamMask;
// Non-zero answers reject the candidate; null hooks reject nothing.
extern int32_t (*Game_AimCharacterFilter)(GameObject* character, GameObject* candidate);
extern int32_t (*Game_AimDestructibleFilter)(GameObject* character, BlowUp* candidate);
// Non-zero: aiming is frozen (the aim state only pulses its meter bubble).
extern int32_t Game_AimFrozen;
// Seconds a lost aim target stays remembered (1.0 at start).
extern float Game_AimRememberTime;
// The aim cursor's velocity when aiming starts ({0, 0} at start).
extern float Game_AimCursorStart[2];

void AimRuleSeamsResetForTests();
