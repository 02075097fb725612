/*
 * Holds the slot table; all seven start values are written out because an omitted one would be 0,
 * not -1.
 */
#include "game/effects/GameEffectIds.h"

constinit int32_t GameEffectIds_SpellIt[kGameEffectIdsSpellIt] = {-1, -1, -1, -1, -1, -1, -1};

void GameEffectIdsResetForTests() {
    for (int32_t& id : GameEffectIds_SpellIt)
        id = -1;
}
