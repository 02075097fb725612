// The floor and ceiling probe: what the ground below a point and the roof
// above it are. One vertical ray through the level's physics world (1000
// units above the point to 1000 below it) collects every surface it crosses;
// among them the floor and the ceiling that enclose the point are picked,
// once over ordinary surfaces (flags 0) and once more letting surfaces of
// the kinds in the probe's mask through as well.
//
// The level load installs the probe as the world query's backend
// (FloorCeilingProbe_Backend, dovidaz/Framework/WorldQuery.h), so that the
// ground-height probes of the game find the level's floor; the probe reads
// the query layer's physics world, probe kind (the motion kinds gathered) and
// ignored collision group. Main thread only: the result lives in the records
// below, overwritten by every probe.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class WorldQueryBackend;

// One record of the result: the height (kNoGroundHeight when none), the
// normal ((0, 1, 0) when none) and the surface type (floor and ceiling) or
// kind (the low byte of the surface flags, masked records); -1 when none.
struct FloorCeilingProbeHit {
    float height;
    QoVec normal;
    int32_t code;
};

// The records of the last probe, by the world query's slot numbers less one:
// floor, ceiling, masked floor, masked ceiling.
extern FloorCeilingProbeHit FloorCeilingProbe_Result[4];

// Probes at p. The ordinary floor lies below the ordinary ceiling (or below
// y + upRange without one), the ordinary ceiling strictly between y and
// y + upRange; the masked ceiling lies below y + maskedUpRange, the masked
// floor below it (or below y + upRange). A ceiling is kept only when its
// pass found no floor. The floor hit (and then the masked floor hit) goes to
// the query layer's last-hit record. motionMask: the entity motion kinds
// gathered (3 every kind). Returns the floor's height, kNoGroundHeight when
// there is none (also without a physics world).
float FloorCeilingProbe_Run(const QoVec* p, float upRange, float maskedUpRange, int32_t surfaceMask,
                            int32_t motionMask);

// The backend the level installs: its probe is FloorCeilingProbe_Run over
// the records above.
WorldQueryBackend* FloorCeilingProbe_Backend();

void FloorCeilingProbeResetForTests();
