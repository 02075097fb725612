// The critter pit's swarm as its neighbours see it: a list of swarm groups,
// each with a horizontal box, an area test and a scatter, and the three
// swarm entry points that walk the groups in list order.
//
// The groups are the least of them: a group's critters are not moved here;
// a scatter keeps what it was asked (the point, the radius, the height it
// scatters at and its strength byte) in the group's record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct SwarmGroup;

// The group's own area test beyond its box; null accepts every point.
using SwarmGroupAreaTest = bool (*)(const SwarmGroup* group, const QoVec* point);

// What a group's last scatter was asked.
struct SwarmGroupScatter {
    int32_t count;  // scatters so far
    QoVec point;
    float radius;
    float height;  // the height the critters scatter at
    uint8_t strength;
};

struct SwarmGroup {
    SwarmGroup* next;
    float minX, minZ, maxX, maxZ;
    SwarmGroupAreaTest areaTest;
    float baseHeight;
    float defaultStrength;  // used for a strength of 0 or less
    SwarmGroupScatter scatter;
};

// True when the point's x and z lie within the group's box (bounds
// included) and its area test accepts the point.
bool SwarmGroup_Contains(const SwarmGroup* group, const QoVec* point);
// Scatters the group's critters within the radius of the point: at the
// base height plus the offset plus 0.01 for an offset of 0 or more, at the
// base height minus 0.01 for a negative one; a strength of 0 or less takes
// the group's default, and the strength byte is strength x 100, at most 255.
void SwarmGroup_Scatter(SwarmGroup* group, const QoVec* point, float radius, float heightOffset,
                        float strength);

struct CritterSwarm {
    int32_t word;
    SwarmGroup* groups;  // the head of the group list
};

// True when some group's box holds the point and its area test accepts it.
// Null swarm or point: false.
bool CritterSwarm_Contains(const CritterSwarm* swarm, const QoVec* point);
// True when some group's box holds the point.
bool CritterSwarm_BoxContains(const CritterSwarm* swarm, const QoVec* point);
// Every group scatters around the point, in list order.
void CritterSwarm_Scatter(CritterSwarm* swarm, const QoVec* point, float radius, float heightOffset,
                          float strength);
