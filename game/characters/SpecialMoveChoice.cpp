/*
 * Holds the state helpers for special moves beside fixed answers for choosing, starting and ending
 * them. Entering a state writes the context id and resets the animation block, and the state query
 * compares that same id. The start, stop and victim functions leave their characters unchanged.
 */
#include "game/characters/SpecialMoveChoice.h"

#include "game/characters/CharAnimPlayer.h"
#include "game/characters/gameobject.h"

constinit SpecialMoveVetoFn SpecialMove_VetoHook = nullptr;
constinit int32_t SpecialMove_BreakUp = 0;

bool SpecialMove_InState(const GameObject* ch, int32_t stateId) {
    // -1 is refused first, so a character whose contextId is -1 does not count as being in that
    // state.
    return ch && stateId != -1 && ch->ctx.contextId == stateId;
}

void SpecialMove_EnterState(GameObject* ch, int32_t stateId) {
    if (!ch)
        return;
    // Ids must fit 16 bits: 40000 would be stored as -25536, and SpecialMove_InState would then
    // not match 40000.
    ch->ctx.contextId = int16_t(stateId);
    CharAnimCtrl_Reset(&ch->stateBlock, stateId);
}

int32_t SpecialMove_CheckConditions(uint32_t, GameObject*, GameObject*) { return 1; }
int32_t SpecialMove_IsEligible(int32_t, GameObject*, GameObject*, uint32_t) { return 0; }
int32_t SpecialMove_Choose(GameObject*, GameObject*, uint32_t, int32_t) { return -1; }
int32_t SpecialMove_Start(GameObject*, GameObject*, int32_t, int32_t) { return 0; }
int32_t SpecialMove_TryStart(GameObject*, GameObject*, int32_t, int32_t) { return 0; }
int32_t SpecialMove_End(GameObject*, uint32_t) { return 0; }
void SpecialMove_LeaveState(GameObject*) {}
void SpecialMove_Abort(GameObject*) {}
void SpecialMove_KillVictim(GameObject*, GameObject*) {}
void SpecialMove_Disarm(GameObject*, GameObject*, int32_t) {}
float SpecialMove_SpeedFactor(const GameObject*) { return 1.0f; }
uint32_t SpecialMove_AddExtraLayers(uint32_t mask, const GameObject*) { return mask; }
int32_t SpecialMove_Pair(GameObject*, GameObject** attacker, GameObject** victim) {
    // Both outputs are cleared, so a caller reading them after the 0 finds null and not an old
    // pointer.
    if (attacker)
        *attacker = nullptr;
    if (victim)
        *victim = nullptr;
    return 0;
}
int32_t SpecialMove_IsLaterPhase(const GameObject*) { return 0; }
int32_t SpecialMove_InPhasedMove(const GameObject*) { return 0; }
int32_t SpecialMove_VictimIgnoresAttacks(const GameObject*) { return 0; }
int32_t SpecialMove_IsMovingVariant(const GameObject*) { return 0; }
