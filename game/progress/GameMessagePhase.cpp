/*
 * Collects the kind-6 messages into a local array and wraps each timer, 9.5 s becoming 1.5 s.
 */
#include "game/progress/GameMessagePhase.h"

#include "game/hud/GameMessages.h"

#include <cmath>

void GameMessages_RephaseKind6() {
    GameMessage* found[kGameMessageSlots];
    const int32_t n = GameMessages_Find(6, 0, 0, -1, nullptr, found, nullptr);
    for (int32_t i = 0; i < n; ++i)
        found[i]->elapsed = std::fmod(found[i]->elapsed, 4.0f);
}
