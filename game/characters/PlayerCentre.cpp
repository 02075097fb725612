#include "game/characters/PlayerCentre.h"

#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <cstdint>

bool Players_GetCentre(QoVec* centre) {
    if (!centre)
        return false;
    QoVec sum = {};
    int32_t count = 0;
    for (const GameObject* c : PlayerCharacters) {
        if (!c || !(c->charFlags & kCharFlagPlayerControlled))
            continue;
        sum.x += c->pos.x;
        sum.y += c->pos.y;
        sum.z += c->pos.z;
        ++count;
    }
    if (count == 0)
        return false;
    const float scale = 1.0f / float(count);
    *centre = {sum.x * scale, sum.y * scale, sum.z * scale};
    return true;
}
