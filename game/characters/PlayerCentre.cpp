/*
 * Averages the positions of the player-controlled characters in the first one or two slots.
 */
#include "game/characters/PlayerCentre.h"

#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <cstdint>

bool Players_GetCentre(QoVec* centre) {
    if (!centre)
        return false;
    QoVec sum = {};
    int32_t count = 0;
    const int32_t players = Player2_Active ? 2 : 1;
    for (int32_t i = 0; i < players; ++i) {
        const GameObject* c = PlayerCharacters[i];
        if (!c || !(c->charFlags & kCharFlagPlayerControlled))
            continue;
        sum.x += c->pos.x;
        sum.y += c->pos.y;
        sum.z += c->pos.z;
        ++count;
    }
    if (count == 0)
        return false;
    // Divides by the characters counted, not the slots looked at: with only slot 1 controlled, at
    // x = 8, the mean is 8.
    const float scale = 1.0f / float(count);
    *centre = {sum.x * scale, sum.y * scale, sum.z * scale};
    return true;
}
