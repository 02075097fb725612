#include "game/characters/WSPending.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

#include <cmath>

int32_t Tether_CreateAnswer = 0;

GameObject* Chars_FindInCone(GameObject* character, const QoVec* centre, const QoVec* direction,
                             float box, float maxDist2, float minDist2, int32_t halfAngle,
                             int32_t visibleOnly) {
    QoSeamCall("Chars_FindInCone");
    if (!character || !centre || !direction)
        return nullptr;
    // 32768 is half a turn: a halfAngle of 8192 is 45 degrees and gives a limit of about 0.707.
    const float cosLimit = std::cos(float(halfAngle) * (3.14159265f / 32768.0f));
    GameObject* best = nullptr;
    float bestD2 = 0.0f;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == character || !(c->charFlags & kCharFlagInUse) || !(c->charFlags & kCharFlagActive))
            continue;
        if (visibleOnly && (c->charFlags & kCharFlagHidden))
            continue;
        const float dx = c->centre.x - centre->x, dy = c->centre.y - centre->y,
                    dz = c->centre.z - centre->z;
        if (std::fabs(dx) > box || std::fabs(dy) > box || std::fabs(dz) > box)
            continue;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= minDist2 || d2 > maxDist2)
            continue;
        const float flat = std::sqrt(dx * dx + dz * dz);
        // Height plays no part in the angle. Straight above or below, flat is 0, and the test is
        // skipped rather than dividing by zero.
        if (flat > 0.0f && (dx * direction->x + dz * direction->z) / flat < cosLimit)
            continue;
        // Strictly nearer, so on a tie the lower index stays.
        if (!best || d2 < bestD2) {
            best = c;
            bestD2 = d2;
        }
    }
    return best;
}

void WhipGrab_ShowHint(void*, int32_t) { QoSeamCall("WhipGrab_ShowHint"); }

int32_t Tether_Create(GameObject*, GameObject*) {
    QoSeamCall("Tether_Create");
    return Tether_CreateAnswer;
}

void WSPendingResetForTests() { Tether_CreateAnswer = 0; }
