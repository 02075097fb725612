/*
 * Finds the link of a route that carries the joining mark and projects that link's start node onto
 * the level path. The two functions work as a pair: a caller gets the link from the first and
 * hands it to the second, which scans the level path's links for the one nearest in XZ and fills
 * the caller's record. No memory is taken here, and the link pointers given out point into the
 * paths' own link arrays.
 */
#include "dovidaz/ai/RouteJoin.h"

#include "davade/qomath/qoxform.h"

namespace {

// The point's squared XZ distance from the segment a-b and its fraction
// along it (clamped to the segment).
float RouteJoinSegmentDistSq(const VuVec& a, const VuVec& b, const VuVec& p, float* t) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    // Ends that share one XZ place give no line to project on, so the fraction is 0 and the
    // distance is that to a.
    float f = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq : 0.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    const float ex = a.x + dx * f - p.x, ez = a.z + dz * f - p.z;
    *t = f;
    return ex * ex + ez * ez;
}

}  // namespace

AIPathConnection* AIRoute_FirstJoiningLink(const AIPath* route) {
    if (!route || !route->connections)
        return nullptr;
    for (int32_t i = 0; i < route->connectionCount; ++i)
        if (route->connections[i].linkFlags & kAIRouteLinkJoins)
            return &route->connections[i];
    return nullptr;
}

bool AIRoute_JoinLevelPath(const AIPath* levelPath, const AIPath* route,
                           const AIPathConnection* link, AIRouteJoin* out) {
    const AIPathNode* start = link ? AIPath_Node(route, link->nodeA) : nullptr;
    if (!start || !out || !levelPath || !levelPath->connections)
        return false;
    AIPathConnection* best = nullptr;
    float bestDistSq = 0.0f;
    for (int32_t i = 0; i < levelPath->connectionCount; ++i) {
        AIPathConnection* c = &levelPath->connections[i];
        const AIPathNode* a = AIPath_Node(levelPath, c->nodeA);
        const AIPathNode* b = AIPath_Node(levelPath, c->nodeB);
        if (!a || !b)
            continue;
        float t = 0.0f;
        const float d = RouteJoinSegmentDistSq(a->position, b->position, start->position, &t);
        // The first link with both nodes is taken whatever its distance; on a tie the earlier link
        // stays.
        if (!best || d < bestDistSq) {
            best = c;
            bestDistSq = d;
        }
    }
    if (!best)
        return false;
    // The point in the level link's frame, as the route code measures a
    // creature on a link: x across, z along from the start node.
    const AIPathNode* a = AIPath_Node(levelPath, best->nodeA);
    const QoVec v = {start->position.x - a->position.x, start->position.y - a->position.y,
                     start->position.z - a->position.z};
    QoVec local;
    QoVecRotateY(&local, &v, -int32_t(best->direction));
    const float length = best->length > 0.0f ? best->length : 1.0f;
    out->levelLink = best;
    // Not clamped, unlike t: a point 2 units before the start of a link of length 10 gives -0.2.
    out->progress = local.z / length;
    out->sideways = local.x;
    out->point = start->position;
    out->point.w = 1.0f;
    out->radius = start->radius;
    return true;
}
