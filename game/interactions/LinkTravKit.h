// What the link traversal's dispatch, handlers and steps share: the two
// views of the current link (graph paths and routes), the character's pad
// and order bits, and small state tests.
#pragma once

#include "dovidaz/ai/AIPaths.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/gameobject.h"
#include "game/interactions/LinkTrav.h"

class ConvexEdge;
class ConvexLink;

namespace linktrav {

inline CharAIRecord* Cr(GameObject* ch) { return &ch->ai; }
GameObject* Owner(AICreature* creature, GameObject* character);

// The current link of a creature on graph paths: its far end N (the route's
// current point when it is no link), its near end P, the take-off distance
// D, the landing radius R and the link height H.
struct GraphView {
    ConvexEdge* edge = nullptr;  // the current item as an edge, null none
    ConvexLink* link = nullptr;  // and as a link
    bool hasNext = false;
    QoVec P{}, N{};
    float D = 0.0f, R = 0.0f, H = 0.0f;
};
GraphView Graph(GameObject* ch);

// The current route link L of a creature on routes, its direction d, the
// node A it leads from and the node B it leads to.
struct RouteView {
    AIPath* path = nullptr;
    AIPathConnection* link = nullptr;
    int32_t d = 0;
    AIPathNode* A = nullptr;
    AIPathNode* B = nullptr;
};
RouteView Route(GameObject* ch);
inline QoVec Pos(const AIPathNode* n) { return {n->position.x, n->position.y, n->position.z}; }
bool NodeMoves(const AIPathNode* n);
bool NodeOccupied(const RouteView& v, const AIPathNode* n);

bool In(const GameObject* ch, int32_t contextId);
bool InGrapple(const GameObject* ch);
bool Grappling(const GameObject* ch, const void* gizmo);
float FlatDistSq(const QoVec& a, const QoVec& b);
bool Within(const QoVec& a, const QoVec& b, float r);

void SteerTo(GameObject* ch, const QoVec& q);
void Hold(GameObject* ch);
void Busy(GameObject* ch);
void Steering(GameObject* ch);
void PressJump(GameObject* ch);
void HoldAction(GameObject* ch);
void Request(GameObject* ch, GameObject* target, uint8_t kind, uint8_t param = 0,
             float time = 1.0f);
void RequestGizmo(GameObject* ch, void* gizmo, uint8_t kind, uint8_t param = 0, float time = 1.0f);
// The point off the near end along the link by `distance`, taken flat.
QoVec TakeOff(const QoVec& from, const QoVec& to, float distance);
float HeadHeight(const GameObject* ch);
bool OnGround(const GameObject* ch);
bool Falling(const GameObject* ch);
// The hook's flag of a route call (the library hands no argument there).
constexpr int32_t kRouteFlag = 1;

// The grapple gizmo of a graph link item (the owner word of its link),
// null none.
void* GrappleOfItem(void* item);
// The link item at the creature's position on graph paths.
void* ItemAt(GameObject* ch);
uint32_t ItemFlags(void* item);

}  // namespace linktrav
