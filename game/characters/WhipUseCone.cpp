/*
 * A single walk over the active objects keeps the nearest one that passes a chain of tests:
 * identity and state first, then a box on three axes, then ground-plane distance, and last the
 * angle. Height counts in the box test alone, since distance and angle use x and z.
 */
#include "game/characters/WhipUseCone.h"

#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"

#include <cmath>

GameObject* Chars_FindInCone(const GameObject* self, const QoVec* centre, const QoVec* direction,
                             float box, float maxDist2, float minDist2, uint16_t halfAngle,
                             uint32_t options, const GameObject* only) {
    if (!centre || !direction)
        return nullptr;
    const float dirLength = std::sqrt(direction->x * direction->x + direction->z * direction->z);
    // The negated comparison refuses a NaN length as well as zero, so the divisions below get a
    // positive divisor.
    if (!(dirLength > 0.0f))
        return nullptr;
    const float dirX = direction->x / dirLength, dirZ = direction->z / dirLength;
    // A full turn is 65536 units, so a halfAngle of 8192 is 45 degrees and cosHalf about 0.707.
    const float cosHalf = std::cos(float(halfAngle) * (6.2831853f / 65536.0f));
    GameObject* best = nullptr;
    // Starting at maxDist2 lets one comparison serve as both range limit and best so far. An equal
    // distance still passes, so of two ties the later one wins.
    float bestDist2 = maxDist2;
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
        if (c == self || (only && c != only) || c->deadKind != 0)
            continue;
        if ((options & kConeVisibleOnly) && (c->charFlags & kCharFlagHidden))
            continue;
        const float dx = c->centre.x - centre->x, dy = c->centre.y - centre->y,
                    dz = c->centre.z - centre->z;
        if (std::fabs(dx) > box || std::fabs(dy) > box || std::fabs(dz) > box)
            continue;
        const float dist2 = dx * dx + dz * dz;
        if (!(dist2 > minDist2) || dist2 > bestDist2)
            continue;
        const float along = dx * dirX + dz * dirZ;
        // along is the distance times the cosine of the angle off the direction, so scaling
        // cosHalf by the distance avoids a division. At 45 degrees, a point 2 ahead and 1 aside
        // gives 2 against about 1.58 and stays.
        if (along < cosHalf * std::sqrt(dist2))
            continue;
        best = c;
        bestDist2 = dist2;
    }
    return best;
}
