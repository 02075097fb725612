// What a character's draw asks of the gizmo kinds before they are built: the
// push ring drawn at a point.
// Each notes its call in the seam log; the rings are kept so that tests can read them.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Draws ring effect `effect` at a point with a radius and an alpha.
void PushRing_Draw(const QoVec* point, float radius, int32_t effect, float alpha,
                   GameObject* character);

constexpr int32_t kCharRingSeamsKept = 8;
struct CharRingCall {
    QoVec point;
    float radius;
    int32_t effect;
    float alpha;
};
struct CharRingSeamRecord {
    int32_t rings;  // rings drawn (the first kCharRingSeamsKept are kept)
    CharRingCall kept[kCharRingSeamsKept];
};
extern CharRingSeamRecord CharRing_Seams;

void CharRingSeamsResetForTests();
