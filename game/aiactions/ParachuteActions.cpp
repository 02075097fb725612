#include "game/aiactions/ParachuteActions.h"

#include "game/ai/AICondChars.h"
#include "game/characters/Parachute.h"

int32_t AIAction_StartParachuting(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                  int32_t firstCall, float) {
    if (firstCall)
        Parachute_Start(AICond_Own(creature));
    return 1;
}
