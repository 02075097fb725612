/*
 * Resolves the target character from the creature and the words on the first call, then leaves the
 * drop itself to Parachute_Start.
 */
#include "game/aiactions/ParachuteActions.h"

#include "game/aiactions/AIActionArgs.h"
#include "game/characters/Parachute.h"

int32_t AIAction_StartParachuting(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (firstCall)
        if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
            Parachute_Start(target);
    return 1;
}
