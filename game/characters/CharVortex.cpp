/*
 * Hands a caught character and the reason to Char_ReleaseFromGizmos, skipping null.
 */
#include "game/characters/CharVortex.h"

#include "game/characters/CharReset.h"

void Char_OnVortexCaught(GameObject* character, int32_t reason) {
    if (character)
        Char_ReleaseFromGizmos(character, reason);
}
