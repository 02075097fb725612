/*
 * Defines the aim rules with start values that reject no target and do not freeze aiming, and puts
 * the same values back on reset. The values are written out twice, so a changed default has to
 * change in both places.
 */
#include "game/flow/AimRuleSeams.h"

constinit int32_t Game_NoCharacterTargets = 0;
constinit uint64_t Game_TargetTeamMask = 0;
int32_t (*Game_AimCharacterFilter)(GameObject*, GameObject*) = nullptr;
int32_t (*Game_AimDestructibleFilter)(GameObject*, BlowUp*) = nullptr;
constinit int32_t Game_AimFrozen = 0;
constinit float Game_AimRememberTime = 1.0f;
constinit float Game_AimCursorStart[2] = {0.0f, 0.0f};

void AimRuleSeamsResetForTests() {
    Game_NoCharacterTargets = 0;
    Game_TargetTeamMask = 0;
    Game_AimCharacterFilter = nullptr;
    Game_AimDestructibleFilter = nullptr;
    Game_AimFrozen = 0;
    Game_AimRememberTime = 1.0f;
    Game_AimCursorStart[0] = Game_AimCursorStart[1] = 0.0f;
}
