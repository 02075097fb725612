// Where a route joins the level path: the link of a route marked as its
// joining link (kAIRouteLinkJoins), and the place on the level path a
// creature walks to before it steps back onto the route there.
#pragma once

#include "dovidaz/ai/AIPaths.h"

#include <cstdint>

// The place on the level path where a route's joining link meets it: the
// level-path link nearest the joining point, the point's fraction along that
// link (0 at its start node, 1 at its end node) and its sideways offset in
// the link's frame, and the joining point itself (the joining link's start
// node) with that node's radius.
struct AIRouteJoin {
    AIPathConnection* levelLink;
    float progress;
    float sideways;
    VuVec point;
    float radius;
};

// The route's first link marked as joining the level path; null when the
// route has none (or no links).
AIPathConnection* AIRoute_FirstJoiningLink(const AIPath* route);

// The level path's place for the route's joining link: false (out left
// alone) without a level path with links, or when the link's start node is
// not one of the route's nodes.
bool AIRoute_JoinLevelPath(const AIPath* levelPath, const AIPath* route,
                           const AIPathConnection* link, AIRouteJoin* out);
