// What the swarm maths needs of the critter pit: the zones of the level's
// critter data, the swarm debug colour and the table of the views' frustums.
#pragma once

#include "dovidaz/Maths/vuvec.h"
#include "game/maths/swarmmaths.h"

#include <cstdint>

// The most edges a zone may have.
inline constexpr int32_t kCritterZoneMaxEdges = 100;

// A critter zone: a closed polygon on the ground (its last point equals its
// first, so pointCount points make pointCount - 1 edges) inside a box. Edge i
// runs from point i to point i + 1. The arrays belong to whoever made the
// zone.
struct CritterZone {
    QoVec boxMin;
    QoVec boxMax;
    VuVec home;
    int32_t pointCount;
    const char* name;
    VuVec* points;          // pointCount points
    VuVec* edgeDirs;        // per edge: unit direction
    float* edgeLengths;     // per edge: length
    float* edgeHalfWidths;  // per edge: half-width
};

// true when the zone can be used: at least one edge and at most
// kCritterZoneMaxEdges, and every array present. A refused zone is reported
// with its name.
bool CritterZoneCheck(const CritterZone* z);

// The colour of the swarm's debug drawing.
extern uint32_t SwarmDebugColour;

// One frustum per player view.
inline constexpr int kSwarmViewCount = 4;
extern SwarmFrustum SwarmFrustumTable[kSwarmViewCount];

// The colour and the table back at their start values.
void CritterZoneResetForTests();
