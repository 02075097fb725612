/*
 * Gives movement and respawn code neutral answers that never kill or reject a position; only the
 * respawn leaves a trace, in the log and the counter.
 */
#include "game/builder/BuilderKillSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t Builder_RespawnCalls = 0;

bool Builder_KillTest(const GameObject*) { return false; }

float Builder_Height() { return kBuilderNoHeight; }

bool Builder_BelowKillFloor(void*, WorldInfo*, const GameObject*) { return false; }

bool Builder_IsValidPosition(const QoVec*) { return true; }

void Builder_RespawnPlayer(GameObject*) {
    QoSeamCall("Builder_RespawnPlayer");
    ++Builder_RespawnCalls;
}
