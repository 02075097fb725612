/*
 * Keeps a copy of the latest disturbance points in one global record, which each call replaces
 * whole.
 */
#include "dovidaz/Effects/DisturbanceSeams.h"

#include "davade/qocore/qoseams.h"

constinit DisturbanceRecord Disturbance_Last = {};

void Disturbance_SetPoints(const DisturbancePoint* points, int32_t count, float strength) {
    QoSeamCall("Disturbance_SetPoints");
    Disturbance_Last = DisturbanceRecord{};
    if (!points || count < 0)
        count = 0;
    // Of 20 points the first 16 are kept; a negative count keeps none.
    if (count > kDisturbancePointsMax)
        count = kDisturbancePointsMax;
    for (int32_t i = 0; i < count; ++i)
        Disturbance_Last.points[i] = points[i];
    Disturbance_Last.count = count;
    Disturbance_Last.strength = strength;
}

void DisturbanceSeamsResetForTests() { Disturbance_Last = DisturbanceRecord{}; }
