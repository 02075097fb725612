/*
 * Hands out bolt points from a fixed pool and splits bolt segments into jagged chains. A point is
 * either in a bolt's doubly linked chain, in that bolt's spare list or in the shared returned
 * list; both spare lists link through next alone. Subdivision inserts one displaced point and
 * recurses into both halves until a length, detail, split or pool limit stops it.
 */
#include "dovidaz/Effects/Lightning.h"

#include <cmath>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qocurve.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"

QoVec VfxBoltCameraPos = {0.0f, 0.0f, 0.0f};
float VfxBoltDetailFactor = 1.0f;
int32_t VfxBoltSegmentCounter = 0;

namespace {

VfxBoltPoint g_lightningPool[kVfxBoltPointPoolSize];
int32_t g_lightningPoolUsed = 0;
VfxBoltPoint* g_lightningReturned = nullptr;  // given back, linked by next
int32_t g_lightningReturnedCount = 0;

}  // namespace

VfxBoltPoint* VfxBoltPointNew(VfxBolt* bolt, const QoVec* pos, float distance) {
    VfxBoltPoint* p = nullptr;
    // The bolt's own spares go first, then the shared returned points, then untouched pool
    // records, so rebuilding a released bolt reuses what it already holds.
    if (bolt && bolt->freeList) {
        p = bolt->freeList;
        bolt->freeList = p->next;
    } else if (g_lightningReturned) {
        p = g_lightningReturned;
        g_lightningReturned = p->next;
        --g_lightningReturnedCount;
    } else if (g_lightningPoolUsed < kVfxBoltPointPoolSize) {
        p = &g_lightningPool[g_lightningPoolUsed++];
    } else {
        return nullptr;
    }
    p->pos = *pos;
    p->distance = distance;
    p->prev = nullptr;
    p->next = nullptr;
    return p;
}

void VfxBoltPointsRelease(VfxBolt* bolt) {
    VfxBoltPoint* p = bolt->first;
    while (p) {
        VfxBoltPoint* next = p->next;
        p->prev = nullptr;
        p->next = bolt->freeList;
        bolt->freeList = p;
        p = next;
    }
    bolt->first = nullptr;
    bolt->last = nullptr;
}

void VfxBoltPointsFree(VfxBolt* bolt) {
    VfxBoltPointsRelease(bolt);
    VfxBoltPoint* p = bolt->freeList;
    while (p) {
        VfxBoltPoint* next = p->next;
        p->prev = nullptr;
        p->next = g_lightningReturned;
        g_lightningReturned = p;
        ++g_lightningReturnedCount;
        p = next;
    }
    bolt->freeList = nullptr;
}

void VfxBoltPointAppend(VfxBolt* bolt, VfxBoltPoint* point) {
    point->next = nullptr;
    point->prev = bolt->last;
    if (bolt->last)
        bolt->last->next = point;
    else
        bolt->first = point;
    bolt->last = point;
}

int32_t VfxBoltPointPoolFree() {
    // Points in a bolt's spare list still count as taken. With a pool of 100, 40 handed out and 10
    // returned, the result is 70.
    return kVfxBoltPointPoolSize - g_lightningPoolUsed + g_lightningReturnedCount;
}

void Lightning_Subdivide(VfxBolt* bolt, VfxBoltPoint* a, VfxBoltPoint* b) {
    const VfxBoltType& type = *bolt->type;
    const QoVec d = {b->pos.x - a->pos.x, b->pos.y - a->pos.y, b->pos.z - a->pos.z};
    const float l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    QoVec m = {a->pos.x + d.x * 0.5f, a->pos.y + d.y * 0.5f, a->pos.z + d.z * 0.5f};
    if (l2 < type.minSegmentLength * type.minSegmentLength)
        return;
    // The counter runs across calls and also counts segments that the detail test below then
    // leaves whole.
    if (++VfxBoltSegmentCounter > kVfxBoltSplitLimit)
        return;
    // Far from the camera a segment must be longer to be split.
    const float t = QoVecDistSqrOnly(&m, &VfxBoltCameraPos) * type.lodFactor * VfxBoltDetailFactor;
    // t grows with the squared camera distance: at distance 20, with lodFactor 0.01 and detail 1,
    // t is 4, so a segment of length 5 splits and one of 3 does not.
    if (!(l2 > t * t))
        return;

    const float len = l2 > 0.0f ? std::sqrt(l2) : 0.0f;
    float s = len * type.jaggedness;
    float distance = a->distance + len * 0.5f;
    if (bolt->followCurve) {
        distance = (a->distance + b->distance) * 0.5f;
        VfxCurvePoint(bolt->curve, bolt->length > 0.0f ? distance / bolt->length : 0.0f, &m);
    }
    // A cap of zero or less means no cap. Length 8 with jaggedness 0.25 gives 2, which a cap of
    // 1.5 cuts to 1.5.
    if (type.maxDisplacement > 0.0f && s >= type.maxDisplacement)
        s = type.maxDisplacement;
    const float r1 = 2.0f * QoRandFloat() - 1.0f;
    const float r2 = 2.0f * QoRandFloat() - 1.0f;
    const QoVec pos = {
        m.x + bolt->axis1.x * r1 * s + bolt->axis2.x * r2 * s,
        m.y + bolt->axis1.y * r1 * s + bolt->axis2.y * r2 * s,
        m.z + bolt->axis1.z * r1 * s + bolt->axis2.z * r2 * s,
    };
    VfxBoltPoint* p = VfxBoltPointNew(bolt, &pos, distance);
    if (!p)
        return;
    // Before b, after a.
    p->next = b;
    p->prev = b->prev;
    if (b->prev)
        b->prev->next = p;
    else
        bolt->first = p;
    b->prev = p;
    Lightning_Subdivide(bolt, a, p);
    Lightning_Subdivide(bolt, p, b);

    // The bow is added after both halves are built, so they subdivide from the unbowed position
    // and each point is bowed once, by its own distance. On a bolt of length 10, distance 5 gives
    // the angle 16384.
    if (!bolt->followCurve && bolt->bowAmplitude != 0.0f) {
        const float ratio = bolt->length != 0.0f ? distance * 32768.0f / bolt->length : 0.0f;
        const float k = QoSinAng(QoFtoI(ratio)) * bolt->bowAmplitude;
        p->pos.x += bolt->bowDirection.x * k;
        p->pos.y += bolt->bowDirection.y * k;
        p->pos.z += bolt->bowDirection.z * k;
    }
}

// Bolts still holding points must not be used afterwards, because their records will be handed out
// again.
void VfxBoltResetForTests() {
    g_lightningPoolUsed = 0;
    g_lightningReturned = nullptr;
    g_lightningReturnedCount = 0;
    VfxBoltCameraPos = {0.0f, 0.0f, 0.0f};
    VfxBoltDetailFactor = 1.0f;
    VfxBoltSegmentCounter = 0;
}
