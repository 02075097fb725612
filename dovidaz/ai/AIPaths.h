// AI paths: named graphs of up to 255 nodes joined by connections, over
// which creatures walk in path-mode levels; the route search over them, the
// creature's route and path state, and the "AIThread" that serves route
// requests in the background.
//
// The records are plain data filled by the level's AI data load (or by
// test fixtures). Indices stored in them are checked against the counts
// before use.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

struct AIBody;
struct AICreature;
struct AISys;

constexpr int32_t kAIPathMaxNodes = 255;
constexpr int32_t kAIPathRouteMax = 15;
constexpr int32_t kAIThreadSlots = 8;
constexpr uint8_t kAIPathNone = 255;
constexpr float kAIPathUnreachable = 3.4028235e38f;

// Connection kind-word bits.
enum : uint32_t {
    kAIConnTooLong = 0x08000000u,     // longer than its maximum length
    kAIConnEndBlocked = 0x10000000u,  // an end node is blocked by its object
    kAIConnControlled = 0x20000000u,  // a game object opens and closes it (ignored by tests)
    kAIConnOneWay = 0x40000000u,
    kAIConnBlocked = 0x80000000u,
};

// AIPathNode::flags bits.
enum : uint8_t {
    kAIPathNodeMoved = 0x02,
    kAIPathNodeBlocked = 0x04,
    kAIPathNodeBlockable = 0x40,
};

struct AIPathConnection;

struct AIPathNode {
    const char* name;
    VuVec position;
    float radius;
    float radiusSq;
    float bottom;  // absolute: position.y + bottomOffset
    float bottomOffset;
    float top;  // absolute: position.y + topOffset
    float topOffset;
    uint8_t connectionCount;
    uint8_t byte1;
    uint8_t obstacle;       // non-zero: an object can block the node
    uint8_t flags;          // kAIPathNode... bits
    uint8_t exitIndex;      // into the path's exits (255 none)
    uint8_t costTarget[2];  // the two cached cost targets (node indices)
    float cost[2];          // and their costs
    AIPathConnection** connections;
    void* object;             // the level object (a QoSpecial handle) the node follows, null none
    VuVec objectOffset;       // the node's offset from that object
    uint16_t branchMask;      // bit b: the node lies on branch b
    uint16_t branchPassMask;  // bit b: a pass node of branch b
    uint16_t value;           // kept as loaded
    // 1 while `object` is a moving platform that carries the node, its
    // offset in the platform's frame (AIGraph_AttachNodeToPlatform).
    uint8_t onPlatform;
};

struct AIPathConnection {
    uint32_t kindA;  // kind flags towards node A; 0 open to every creature
    uint32_t kindB;  // towards node B
    uint32_t reserved[2];
    uint8_t nodeA;
    uint8_t nodeB;
    uint16_t direction;  // 16-bit angle from A to B
    uint16_t branchMask;
    uint8_t linkFlags;  // kAIRouteLink... bits (from version 24 of the level's AI file)
    uint8_t open;       // "open" byte of a controllable connection
    uint8_t pass;       // the pass in which it was last tested
    float cost;
    float length;
    float maxLength;  // 0 none
    float extraCost;  // added to the estimate of routes that use it
};

struct AIPathBranch {
    const char* name;  // not terminated: nameLength bytes
    uint8_t nameLength;
    uint8_t* layerNodes;  // nodeCount bytes: the path node of each branch node
    uint32_t word0;
    uint8_t* nodeMap;  // one byte per path node: its index within the branch
    uint32_t word1;
    uint8_t* entries;  // entryCount node indices where the branch can be entered
    uint8_t nodeCount;
    uint8_t entryCount;
    uint8_t* nextHop;    // nodeCount x nodeCount, by branch index
    uint64_t kindMaskA;  // link kinds of the branch
    uint64_t kindMaskB;
    uint32_t word2;
};

struct AIPathExit {
    uint8_t node;
    uint8_t byte1;
    uint16_t junction;
};

// AIPathConnection::linkFlags bits: the link is where its route joins the
// level path.
enum : uint8_t {
    kAIRouteLinkJoins = 0x01,
};
// AIPath::routeFlags bits: a creature that left the route can walk back onto
// it from the level path ("GoToOriginalPath").
enum : uint8_t {
    kAIRouteJoinable = 0x02,
};

struct AIPath {
    char name[16];
    uint8_t nodeCount;
    uint8_t routeFlags;  // kAIRoute... bits
    uint16_t connectionCount;
    uint8_t branchCount;
    uint8_t nextPath;            // 255 none
    uint8_t index;               // its place in the level's list
    uint32_t nodeMarks[8];       // bit per node: updated in the current pass
    uint32_t occupiedBefore[8];  // bit per node: occupied in the previous pass
    uint32_t occupied[8];        // bit per node: occupied now
    uint8_t pass;                // 1 to 255
    uint8_t nextReset;           // the next node whose connections' pass bytes are cleared
    uint8_t exitCount;
    AIPathNode* nodes;
    AIPathConnection* connections;
    uint8_t* nextHop;  // nodeCount x nodeCount; 255 none
    AIPathBranch* branches;
    AIPathExit* exits;
    VuVec boundsMin;
    VuVec boundsMax;
};

// Node i of the path; null when the path has no nodes or i is out of range.
inline AIPathNode* AIPath_Node(const AIPath* path, int32_t i) {
    if (!path || !path->nodes || i < 0 || i >= path->nodeCount)
        return nullptr;
    return &path->nodes[i];
}

// The other end of the connection from node i (node A when i is not node A).
inline int32_t AIPathConn_Other(const AIPathConnection* c, int32_t i) {
    return c->nodeA == i ? c->nodeB : c->nodeA;
}

// The kind word for travel along the connection towards node i (kindA when
// i is node A, else kindB).
inline uint32_t AIPathConn_KindToward(const AIPathConnection* c, int32_t i) {
    return c->nodeA == i ? c->kindA : c->kindB;
}

struct AIPathJunction {
    uint8_t pathCount;
    AIPath** paths;
};

// The level's paths (in the AI system).
struct AIPathList {
    uint8_t count;
    AIPath** paths;
    AIPath* levelPath;  // the current path
    AIPathJunction* junctions;
    int32_t junctionCount;
};

// One search record per path node.
struct AIPathSearchRec {
    AIPathSearchRec* next;
    AIPathSearchRec* prev;
    float cost;
    float estimate;
    uint32_t state;  // bits 0-4 connection index (31 none), 5-7 state (1 open, 2 closed), 8-16 node
    AIPathSearchRec* parent;
};

// A route request, copied from the creature.
struct AIPathRequest {
    AIPath* path;
    AIPathConnection* connection;
    AIPathConnection* goalConnection;
    VuVec position;
    VuVec goalPoint;
    uint16_t branchMask;
    uint32_t kindFlags;
};

// Where a goal lies on a path.
struct AIPathProgress {
    AIPath* path;
    AIPathConnection* connection;
    uint8_t direction;
    float progress;
};

// The creature's route on its path.
struct AIPathRoute {
    int32_t length;                  // 0..15; 0 no route
    int32_t nodes[kAIPathRouteMax];  // node indices, start to goal
    // For each route node, the index in that node's connection list of the
    // connection leading on towards the goal (the last: the goal connection;
    // -1 none).
    int32_t connections[kAIPathRouteMax];
    int32_t nodeBehind;        // -1 none
    int32_t behindConnection;  // index in nodeBehind's list, -1 none
    AIPathConnection* goalConnection;
    float waypointX;  // cached next waypoint; kAIPathUnreachable = not computed
    float waypointZ;
};

// AIPathState::state bits.
enum : uint16_t {
    kAIPathOnPath = 0x1,
    kAIPathWasOnPath = 0x2,  // kAIPathOnPath before the last route search
    kAIPathMeasured = 0x4,
};

// The creature's path state.
struct AIPathState {
    AIPath* path;
    AIPathConnection* connection;
    uint8_t direction;  // 0 heading for node B, 1 for node A
    uint8_t connectionByte;
    float progress;
    float sideways;
    uint16_t state;  // kAIPath... bits
    int32_t node;    // current node, -1 none
    AIPathNode* nodeAhead;
    AIPathConnection* nextConnection;
    uint16_t branchMask;  // allowed branches
    uint8_t branch;       // 255 none
    uint8_t branchStart;  // rotating start of the next branch choice
    uint8_t nearestNode;
    uint8_t nearestScan;
    uint8_t exitOnly;              // the nearest-node search looks at exit nodes only
    AIPathConnection* cornerFrom;  // the pair whose corner points are cached
    AIPathConnection* cornerTo;
    VuVec corner[2];
    AIPathProgress goalProgress;
    // The creature's crowd weight (AICreature::crowdWeight) rests on this
    // connection's extra search cost; the previous one gave it back.
    AIPathConnection* weightConnection;
    AIPathConnection* weightPrevious;
    AIPathRoute route;
    // Route following (AICreature_FollowRoute): the nearest point of the
    // route area when the creature is off it (its own position when on it),
    // the rotating node and route cursors of the search, and whether the
    // creature may walk every route of the level or only its own.
    VuVec routePoint;
    uint8_t nodeCursor;
    uint8_t routeCursor;
    uint8_t allRoutes;
};

// Where a point lies on the paths.
struct AIPathLocator {
    AIPath* path;
    AIPathConnection* connection;
    uint8_t direction;
    uint8_t pathIndex;  // 255 none
    uint16_t scan;
    uint16_t flags;  // bit 0 found
};

// The result of a corridor test.
struct AIPathConnTest {
    AIPathConnection* connection;
    uint32_t word;
    uint16_t flags;  // bit 0 valid, bit 3 near an end whose radius was not reduced
    float progress;
    float sideways;
};

// ---------------------------------------------------------------------------
// Lookups, search and the AI thread

AIPath* AISys_FindPath(AISys* sys, const char* name);
bool AISys_SelectPath(AISys* sys, const char* name);
AIPathNode* AIPath_FindNode(AISys* sys, AIPath* path, const char* name);
AIPathConnection* AIPath_FindConnectionByNames(AISys* sys, AIPath* path, const char* first,
                                               const char* second, int32_t* direction);
AIPathConnection* AIPath_FindConnection(AISys* sys, AIPath* path, int32_t from, int32_t to);
void AIPath_ComputeBounds(AIPath* path);
bool AIPath_Contains(const AIPath* path, const VuVec& point);
AIPathNode* AIPath_NextPass(AIPath* path);
// Distance between the points plus the connection's extra search cost.
float AIPath_Distance(const VuVec& a, const VuVec& b, const AIPathConnection* connection);
// The search over `work` (255 records); the goal-side end record, or null.
AIPathSearchRec* AIPath_Search(const AIPathRequest& request, AIPathSearchRec* work);
int32_t AIPath_RouteLength(const AIPathRequest& request, AIPathSearchRec* head);
// Fills `route` from the start side of the search result (at most 15
// nodes); the node index of the first waypoint, or -1.
int32_t AIPath_StoreRoute(AIPathRoute* route, const AIPathRequest& request, AIPathSearchRec* head,
                          int32_t count);
int32_t AICreature_StoreRoute(AICreature* creature, AIBody* body, const AIPathRequest& request,
                              AIPathSearchRec* head, int32_t count);
// The route a search result (null: failed, length 0) makes for the request,
// with its goal connection and no waypoint computed; the node index of the
// first waypoint, or -1.
int32_t AIPath_MakeRoute(const AIPathRequest& request, AIPathSearchRec* head, AIPathRoute* route);
void AICreature_InitRoute(AICreature* creature, int32_t length);
void AICreature_RouteWaypoint(AISys* sys, AICreature* creature, AIBody* body, AIPathNode* node,
                              bool recompute);
// Writes the description into `out` (at most `size` bytes with the terminator).
void AICreature_DescribeRoute(const AICreature* creature, const char* name, char* out,
                              int32_t size);
// Posts a route request into the eight slots: the request is copied from
// the creature and its body here, on the calling thread, under the AI lock
// (a creature already queued has its copy renewed and the thread is
// signalled again; with all eight slots holding requests still to be
// searched the request is dropped). While the thread does not run, the
// search runs at once (AICreature_FindRouteNow).
void AIThread_Request(AISys* sys, AICreature* creature, AIBody* body);
void AICreature_FindRouteNow(AISys* sys, AICreature* creature, AIBody* body);
bool AICreature_TestRoute(AICreature* creature);
// Takes what the thread found for the creature into it, on the creature's
// own thread: a route (the slot is freed) or a failed search (the creature
// stands; the slot stays, to be searched again). A route made for another
// path or goal connection than the creature's present ones is dropped with
// its slot. True when a route was taken.
bool AIThread_TakeResult(AISys* sys, AICreature* creature, AIBody* body);
// Pending count 0, all eight slots empty.
void AIThread_ClearRequests();
// Starts "AIThread" and the AI lock; requests are queued from then on (AI
// thread mode word 2). The thread is made once for the program and keeps its
// engine thread slot: a start while it runs does nothing, a start after
// AIThread_Stop wakes the same thread again.
void AIThread_Start();
// Empties the slots. The thread searches only while it holds the AI lock, so
// once this returns it reads no request, creature or path until the next
// request. Call before the AI system, its creatures or the level arena are
// dropped.
void AIThread_Drain();
// Takes the creature out of the slots: once it returns no request or result
// refers to it (call before a creature record is freed or taken again).
void AIThread_Forget(const AICreature* creature);
// Requests are searched at once again (mode word 0) and the slots are
// drained; the thread sleeps until the next AIThread_Start.
void AIThread_Stop();
bool AIThread_Running();
// The thread's body (started by AIThread_Start).
uint32_t AIThread_Run(void* argument);
// The pending count, and whether a creature holds a slot (a request to be
// searched or a result not yet taken; for debugging and tests).
int32_t AIThread_PendingCount();
bool AIThread_IsQueued(const AICreature* creature);
// The AI lock (recursive). The thread holds it around each search, so
// whatever the search reads changes only under it: node positions, and the
// kind words, branch masks and extra search costs of connections. The main
// thread also takes it to post requests and take results.
void AIThread_Lock();
void AIThread_Unlock();

// Shared by the synchronous search and the thread.
// Step 1 of a request: true when no search is needed (the creature is within
// a node of its goal connection or on it); it is then put on the goal
// connection and steered at its goal point.
bool AICreature_RouteAtGoal(AICreature* creature, AIBody* body);
// Copies the creature's request (position: the body's when given).
void AICreature_MakeRequest(const AICreature* creature, const AIBody* body, AIPathRequest* request);
// Takes a route made for the request (length 0: the search failed) into the
// creature's route and steering target (the first waypoint, else the goal
// point; the creature's own position after a failure); true for a route.
bool AICreature_TakeRoute(AISys* sys, AICreature* creature, AIBody* body,
                          const AIPathRequest& request, const AIPathRoute& route, int32_t first);
// Takes a search result (null: failed) into the creature's route and
// steering target; true on success.
bool AICreature_TakeSearch(AISys* sys, AICreature* creature, AIBody* body,
                           const AIPathRequest& request, AIPathSearchRec* head);

// ---------------------------------------------------------------------------
// Following a path

int32_t AICreature_SetRoute(AICreature* creature, AIPath* path);
void AICreature_NextBranch(AICreature* creature);
uint32_t AICreature_EnterRouteLink(AICreature* creature, const VuVec& position,
                                   AIPathConnection* connection, int32_t direction);
int32_t AIPath_TestConnection(AISys* sys, const VuVec& point, AIPath* path,
                              AIPathConnection* connection, bool oncePerPass,
                              AIPathConnection* previous, int32_t branch, uint32_t kind,
                              AIPathConnTest* result, float radius, int32_t flag);
void AIPath_UpdateConnections(AIPath* path, AIPathNode* node);
void AIPath_UpdateNodeObstacle(AISys* sys, AIPath* path, AIPathNode* node);
// Ties the node to the platform special (its handle kept on the AI heap, the
// offset the node's position in the platform's current frame); a null or
// missing special detaches it. False when the heap has no room for the
// handle (the node is then detached).
struct QoHSpecial;
bool AIGraph_AttachNodeToPlatform(AISys* sys, AIPathNode* node, const QoHSpecial* platform);
// Moves every node that rides a platform with it (once a frame).
void AIGraph_CarryPlatformNodes(AISys* sys);
int32_t AIPath_LocatePoint(AISys* sys, const VuVec& point, AIPathLocator* locator, AIPath* path,
                           int32_t budget, bool allPaths, float* bestDistance);
float AIPath_Cost(AIPath* path, int32_t from, int32_t to, int32_t branch, uint32_t excluded);
AIPathConnection* AICreature_NextConnectionToward(AICreature* creature, int32_t* direction);
bool AICreature_NextWaypoint(AICreature* creature, VuVec* point);
bool AIPath_NearestExit(AIPath* path, const VuVec& point, int32_t* node, float* distance);
void AICreature_UpdateNearestNode(AICreature* creature, AIPath* path, const VuVec& point);
bool AICreature_GoalFromNearestNode(AICreature* creature);
bool AISys_ChooseExitPath(AISys* sys, AICreature* creature);
int32_t AICreature_ReturnToPath(AICreature* creature);
bool AICreature_ReachedRouteNode(const AIPathNode* a, const AIPathNode* b,
                                 const AICreature* creature);
bool AIPath_InsideNode(const VuVec& point, const AIPathNode* node);
void AICreature_MoveCrowdWeight(AICreature* creature);
void AICreature_MoveAwayOnPath(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_WanderPath(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_GoDirect(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_SteerWithoutPath(AISys* sys, AICreature* creature, AIBody* body, void* argument);
// AICreature_UpdateMovement (the per-update dispatch) is declared in
// CritterSeams.h with the other steps the creature update calls.
