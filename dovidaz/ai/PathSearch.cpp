// AI paths: lookups by name, bounds, passes, the route search over a path and
// its conversion into the creature's route, and route requests.
#include "dovidaz/ai/AIPaths.h"

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Bounds and passes

void AIPath_ComputeBounds(AIPath* path) {
    if (!path)
        return;
    // A path without nodes gets an empty box at the origin instead of the inverted start values
    // below.
    if (!path->nodeCount || !path->nodes) {
        path->boundsMin.Set(0.0f, 0.0f, 0.0f, 1.0f);
        path->boundsMax.Set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float lo[3] = {kAIPathUnreachable, kAIPathUnreachable, kAIPathUnreachable};
    float hi[3] = {-kAIPathUnreachable, -kAIPathUnreachable, -kAIPathUnreachable};
    for (int32_t i = 0; i < path->nodeCount; ++i) {
        const AIPathNode& n = path->nodes[i];
        const float nlo[3] = {n.position.x - n.radius, n.bottom, n.position.z - n.radius};
        const float nhi[3] = {n.position.x + n.radius, n.top, n.position.z + n.radius};
        for (int32_t k = 0; k < 3; ++k) {
            lo[k] = nlo[k] < lo[k] ? nlo[k] : lo[k];
            hi[k] = nhi[k] > hi[k] ? nhi[k] : hi[k];
        }
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Each axis grows by a tenth of its extent at both ends: 0 to 10 becomes -1 to 11. The
        // amount is taken before lo moves, so both ends grow alike.
        const float grow = (hi[k] - lo[k]) * 0.1f;
        lo[k] -= grow;
        hi[k] += grow;
    }
    path->boundsMin.Set(lo[0], lo[1], lo[2], 1.0f);
    path->boundsMax.Set(hi[0], hi[1], hi[2], 1.0f);
}

bool AIPath_Contains(const AIPath* path, const VuVec& point) {
    return path && point.x >= path->boundsMin.x && point.x <= path->boundsMax.x &&
           point.y >= path->boundsMin.y && point.y <= path->boundsMax.y &&
           point.z >= path->boundsMin.z && point.z <= path->boundsMax.z;
}

AIPathNode* AIPath_NextPass(AIPath* path) {
    if (!path)
        return nullptr;
    // The number runs from 1 to 255 and then back to 1; 0 stays free as the mark of a connection
    // not yet seen.
    path->pass = path->pass >= 255 ? 1 : uint8_t(path->pass + 1);
    if (!path->nodeCount || !path->nodes)
        return nullptr;
    // One node per call, in turn, has its connections' marks cleared, so that a mark from an
    // earlier round of numbers is not taken for the current pass when the same number comes up
    // again.
    path->nextReset = uint8_t((path->nextReset + 1) % path->nodeCount);
    AIPathNode* node = &path->nodes[path->nextReset];
    if (node->connections)
        for (int32_t j = 0; j < node->connectionCount; ++j)
            if (node->connections[j])
                node->connections[j]->pass = 0;
    return node;
}
