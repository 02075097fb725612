/*
 * Vets a critter zone's edge count and arrays, and holds the swarm debug colour and per-view
 * frustums that the tests put back to their start values.
 */
#include "game/creatures/critterzone.h"

#include "davade/pc/qoreport.h"

constinit uint32_t SwarmDebugColour = 0xFFFFFFFFu;
constinit SwarmFrustum SwarmFrustumTable[kSwarmViewCount] = {};

bool CritterZoneCheck(const CritterZone* z) {
    if (!z)
        return false;
    const char* name = z->name ? z->name : "";
    // A closed square has 5 points and so 4 edges; a pointCount of 0 gives -1 and is refused
    // below.
    const int32_t edges = z->pointCount - 1;
    if (edges < 1 || edges > kCritterZoneMaxEdges) {
        QO_WARNING("critter zone \"%s\": %d edges (1 to %d allowed)", name, edges,
                   kCritterZoneMaxEdges);
        return false;
    }
    if (!z->points || !z->edgeDirs || !z->edgeLengths || !z->edgeHalfWidths) {
        QO_WARNING("critter zone \"%s\": its points or edges are missing", name);
        return false;
    }
    return true;
}

void CritterZoneResetForTests() {
    SwarmDebugColour = 0xFFFFFFFFu;
    for (SwarmFrustum& f : SwarmFrustumTable)
        f = {};
}
