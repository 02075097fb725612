/*
 * Forwards screen-point queries to a replaceable hook, which needs no null checks on world or out.
 */
#include "game/hud/ScreenPointSeams.h"

constinit ScreenPointFn ScreenPoint_Hook = nullptr;

int32_t Hud_ScreenPointOf(const GameObject* viewer, const QoVec* world, float out[2]) {
    if (!world || !out || !ScreenPoint_Hook)
        return 0;
    return ScreenPoint_Hook(viewer, world, out);
}

void ScreenPointSeamsResetForTests() { ScreenPoint_Hook = nullptr; }
