// Level routes: the route section of the level's AI file and the names the
// route code uses for the AI path records. A route is an AIPath (its nodes
// AIPathNode, its links AIPathConnection, its layers AIPathBranch, its extra
// entries AIPathExit) and a group of routes an AIPathJunction.
#pragma once

#include "dovidaz/ai/AIPaths.h"

#include <cstdint>

struct QoScene;

using AIRouteData = AIPath;
using AIRouteNode = AIPathNode;
using AIRouteLink = AIPathConnection;
using AIRouteLayer = AIPathBranch;
using AIRouteGroup = AIPathJunction;
using AIRouteExtra = AIPathExit;

// The level's routes, as the AI file's load leaves them.
struct AIRouteSet {
    uint8_t count;
    uint16_t groupCount;
    AIPath** routes;  // count entries
    AIPath* current;  // the route name lookups use when none is given
    AIPathJunction* groups;
    float value;
};

// A stored link length of 0 is read as this, so progress along a link is
// always defined.
constexpr float kAIRouteMinLength = 0.00001f;

// Route planning mode: 1 (each route keeps its next-hop table, creatures
// choose links themselves) unless the AI thread runs, then 2 (the tables
// are not kept; plans are made on the thread).
int32_t AIRoute_PlanningMode();

// The route section of the open binary stream (2- and 4-byte values are
// swapped when the stream's swap switch is set), its records taken from the
// AI heap [*cursor, end) (16-byte aligned, zero-filled; the cursor moves
// past them). Null when the section's first word is 0, and with a warning
// ("no routes") when a count or an index does not fit the section: a
// negative count, a name or list longer than the bytes left, a link or group
// naming a node or route that does not exist, a link list entry beyond the
// route's links, a next-hop entry beyond the node's links. A route whose
// records do not fit in the heap is left null in the set.
//
// The file's first flag word of a link (travel from its start node to its
// end node) is the record's kindB (the word towards node B), the second
// kindA; reserved[0] and reserved[1] keep kindA and kindB as loaded; from
// version 24 a byte of link flags (linkFlags) follows each link. Layer
// link-kind names become bits through the host's link-flag hook
// (AIHost_SetLinkFlagBit); a bit above 63, or a name without a hook, opens
// the layer to every link kind.
AIRouteSet* AIRoutes_Load(int32_t version, QoScene* scene, uint8_t** cursor, uint8_t* end);
