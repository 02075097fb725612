/*
 * Reads the character's current context id, and for the detonator pick-up its stage as well, and
 * leaves the character unchanged.
 */
#include "game/interactions/CharStateQueries.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"

int Char_InCombatRollOrDetonatorPickup(const GameObject* character) {
    if (!character)
        return 0;
    const int32_t id = character->ctx.contextId;
    if (Char_InContext(id, CharContextId_LandCombatRoll))
        return 1;
    return Char_InContext(id, CharContextId_PickUpDetonator) && character->ctx.ctxStage != 0;
}
