/*
 * Stands in for the drawing of push rings: it logs the call, keeps the first eight in
 * CharRing_Seams and goes on counting after that.
 */
#include "game/gizmokinds/CharRingSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharRingSeamRecord CharRing_Seams = {};

void PushRing_Draw(const QoVec* point, float radius, int32_t effect, float alpha, GameObject*) {
    QoSeamCall("PushRing_Draw");
    CharRingSeamRecord& r = CharRing_Seams;
    if (r.rings < kCharRingSeamsKept)
        r.kept[r.rings] = {point ? *point : QoVec{}, radius, effect, alpha};
    ++r.rings;
}

void CharRingSeamsResetForTests() { CharRing_Seams = CharRingSeamRecord{}; }
