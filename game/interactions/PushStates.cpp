#include "game/interactions/PushStates.h"

#include "game/characters/CharContexts.h"
#include "game/characters/gameobject.h"

#include <cmath>

int32_t PushStates_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 0;
    const float facing = float(ch->heading) * (6.28318530718f / 65536.0f);
    const float x = std::sin(facing);
    const float z = std::cos(facing);
    ch->wantedVel.x = x;
    ch->wantedVel.z = z;
    ch->vel.x = x;
    ch->vel.z = z;
    return kCharContextMoved;
}
