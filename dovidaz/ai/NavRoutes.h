// Creature routes over the convex graph: the chain of crossing points
// (AIBlob) that leads a creature from its area to its target's, the path
// requests that fill it from the AI manager's path cache or from the
// graph's time-sliced search, and the step that turns it into a steering
// target. Also the path cache records the manager ages each frame.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/EdgeSets.h"

#include <cstdint>

class AIManager;
class AStarItem;
class ConvexEdge;
class ConvexNode;
struct AIBody;
struct AICreature;
struct AISys;

extern MemoryManager* g_aiNavPool;

// ---------------------------------------------------------------------------
// Blobs

// A crossing point of a route: the graph item it crosses (null for a free
// point), where to pass and how close to come. 16-byte aligned.
class alignas(16) AIBlob : public CSListLink<AIBlob> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIBlob, g_aiNavPool)

    AIBlob(AStarItem* crossed, float x, float y, float z, float blobRadius);
    virtual ~AIBlob() = default;
    AIBlob(const AIBlob&) = delete;
    AIBlob& operator=(const AIBlob&) = delete;

    // Re-places the blob for a creature coming from `from` and heading for
    // `aim`: a plain edge takes its crossing for width 2r and radius r, a
    // link its point from `from` (mode 1) and keeps its radius; nothing
    // without an item.
    void Retarget(const VuVec& from, const VuVec& aim, const float* r);

    AStarItem* item = nullptr;
    VuVec point;
    float radius = 0.0f;
};

// A blob's item as an edge of any kind, links included; null for a free
// point (no item) and for an item that is no edge.
ConvexEdge* AIBlob_Edge(AStarItem* item);
// Whether the edge is a link (kind 1 or 2); false for null.
bool AIBlob_IsLink(const ConvexEdge* edge);
// The area a blob's item leads into; null where AIBlob_Edge gives null.
ConvexNode* AIBlob_Destination(AStarItem* item);

// ---------------------------------------------------------------------------
// Routes

// AIRoute::stateFlags bits.
enum : uint32_t {
    kAIRouteRequested = 0x01,  // a path was requested this update (stops steering along the chain)
    kAIRouteOnChain = 0x02,    // steering at a blob
    kAIRouteStraight = 0x04,   // steering straight at the goal
    kAIRouteNoGoalArea = 0x08,
    kAIRouteArrived = 0x10,
    kAIRouteStuck = 0x20,
    kAIRouteEmpty = 0x40,    // the last search or build gave no crossing points
    kAIRouteBlocked = 0x80,  // the direct line is blocked
};

class AIRoute : public CSListLink<AIRoute> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIRoute, g_aiNavPool)

    // Empty chain, flags 0, a debug colour of a random hue.
    explicit AIRoute(AIManager* owningManager);
    // Clears the chain.
    virtual ~AIRoute();
    AIRoute(const AIRoute&) = delete;
    AIRoute& operator=(const AIRoute&) = delete;

    // The manager's level reset: state flags and search byte cleared, the
    // chain cleared.
    void Reset();

    // ---- The chain -----------------------------------------------------------
    // Deletes the passed blob and every blob, clears the current one.
    void Clear();
    void FindPath(AICreature* creature, const VuVec& start, const VuVec& target, float radius,
                  uint32_t capabilityFlags, ConvexNode* startArea, ConvexNode* targetArea,
                  uint32_t zoneMask);
    void Retarget(AIBlob* first, const VuVec& from, const VuVec& aim, float radius);
    void Advance(const VuVec& from, const VuVec& target, float radius);
    void LoadCachedPath(const struct AIPathCacheEntry* record);
    // 1 when the creature has arrived.
    uint8_t Follow(AICreature* creature, const VuVec& from, const VuVec& target);
    bool IsNearCurrent(const VuVec& point) const;
    AStarItem* CurrentItemAt(const VuVec& point) const;
    void SnapLinkBlob(const VuVec& point);
    void NearerLinkPoint();
    bool CurrentTarget(VuVec* out) const;
    void UpdateArea(AICreature* creature);
    void PenaliseCurrentLink();
    // For an item about to be deleted: a chain that crosses it is cleared,
    // so that nothing goes on naming it.
    void ForgetItem(const AStarItem* item);

    // ---- Wander chains, goal following and chain queries ---------------------
    ConvexNode* EndArea() const;
    bool EndPoint(VuVec* out) const;
    bool CurrentDestTarget(VuVec* out) const;
    void BuildWanderPath(const VuVec& start, const VuVec& heading, const float* length,
                         float radius, uint32_t capabilityFlags, ConvexNode* startArea,
                         uint8_t linksAllowed, uint32_t zoneMask);
    void FollowGoal(AICreature* creature, AIBody* body, AISys* sys);

    // An empty chain: no blobs.
    bool IsEmpty() const { return blobs.Head() == nullptr; }

    CSListHeader<AIBlob> blobs;
    AIBlob* current = nullptr;
    AIBlob* passed = nullptr;
    uint64_t advanceStart = 0;
    uint64_t advanceEnd = 0;
    uint32_t stateFlags = 0;  // kAIRoute... bits
    uint8_t searchPending = 0;
    int32_t reserved = 0;
    AIManager* managerRef = nullptr;  // re-read whenever the route is cleared
    uint32_t debugColour = 0;
    AIManager* manager = nullptr;
    int32_t stuckCount = 0;
};

// ---------------------------------------------------------------------------
// Path cache

// The key of a cached search: from and to areas, capability flags, zone
// mask, width (equal within 2^-23) and a word that is always 0.
struct AIPathKey {
    ConvexNode* from = nullptr;
    ConvexNode* to = nullptr;
    uint32_t capabilityFlags = 0;
    uint32_t zoneMask = 0;
    float width = 0.0f;
    uint32_t spare = 0;
};

// The blocks of the path cache's records go back to the AI pool with their
// exact sizes through these frees (also what a record's delete runs).
void AIPool_FreeUserNode(void* block);
void AIPool_FreeRouteRecord(void* block);
void AIPool_FreeFailureRecord(void* block);

// The allocation of a path cache record: from the AI pool, freed through
// its pool free.
#define AI_PATH_CACHE_ALLOCATION(Class, poolFree)                                             \
    static void* operator new(std::size_t size) noexcept {                                    \
        return g_aiNavPool ? g_aiNavPool->AllocMem(int32_t(size),                             \
                                                   FrameworkClassAlignment<Class>(), nullptr) \
                           : nullptr;                                                         \
    }                                                                                         \
    static void operator delete(void* block, std::size_t) noexcept { poolFree(block); }

// A user of a cache record and how long it still holds it (5 s when added).
struct AIPathCacheUser : CSListLink<AIPathCacheUser> {
    AI_PATH_CACHE_ALLOCATION(AIPathCacheUser, AIPool_FreeUserNode)
    float timeLeft = 0.0f;
    void* user = nullptr;  // null: the first user of a new record
};

// A found path, with its edges in start-to-goal order (not owned), kept
// while it has users and for its hold time after the last one. Both times
// are 5 s at construction; the creator copies the key.
struct AIPathCacheEntry : CSListLink<AIPathCacheEntry> {
    AI_PATH_CACHE_ALLOCATION(AIPathCacheEntry, AIPool_FreeRouteRecord)
    ~AIPathCacheEntry();

    AIPathKey key;
    ConvexEdgePtrList items;
    CSListHeader<AIPathCacheUser> users;
    float holdTime = 5.0f;
    float timeLeft = 5.0f;
};

// A search that found no path, remembered like a found one; both times are
// 1 s at creation.
struct AIPathCacheFailure : CSListLink<AIPathCacheFailure> {
    AI_PATH_CACHE_ALLOCATION(AIPathCacheFailure, AIPool_FreeFailureRecord)
    ~AIPathCacheFailure();

    AIPathKey key;
    CSListHeader<AIPathCacheUser> users;
    float holdTime = 1.0f;
    float timeLeft = 1.0f;
};

constexpr int32_t kAIFailedSearchMax = 32;

// The AI manager's cache of route queries; made and freed with the manager.
struct AIPathCache {
    AIPathCache() = default;
    // The failures first, then the routes: every record, user node and
    // route edge node goes back to its pool.
    ~AIPathCache();
    AIPathCache(const AIPathCache&) = delete;
    AIPathCache& operator=(const AIPathCache&) = delete;
    // One frame of ageing: found paths first, then failed searches.
    void Age(float dt);
    void Clear();
    void ClearFailures();
    void ClearEntries();
    // For an edge or area about to be deleted: found paths that cross the
    // edge go; records of either list keyed on the area go.
    void ForgetEdge(const ConvexEdge* edge);
    void ForgetArea(const ConvexNode* area);

    uint32_t reserved = 0;
    CSListHeader<AIPathCacheEntry> routes;
    CSListHeader<AIPathCacheFailure> failures;
};

// A new record linked at the tail of its list, the key copied and a first
// user (the key's last word) holding it for 5 s; null without memory. A
// 33rd failure drops the oldest.
AIPathCacheEntry* AIPathCache_AddEntry(CSListHeader<AIPathCacheEntry>* routes,
                                       const AIPathKey& key);
AIPathCacheFailure* AIPathCache_AddFailure(CSListHeader<AIPathCacheFailure>* failures,
                                           const AIPathKey& key);
// Appends a user holding a record for `time` seconds; null without memory.
AIPathCacheUser* AIPathCacheUsers_Add(CSListHeader<AIPathCacheUser>* users, float time, void* user);

// ---------------------------------------------------------------------------
// Queries on a creature's current blob, for the game. Each does nothing (or
// gives 0) when the creature has no route.

// Sets the route's search-pending byte.
void AICreature_RequestPath(AICreature* creature);

// Half the length of the crossing: a plain edge gives half the distance
// between its ends; a link its Dest Radius (the first) or its Root Radius
// (the second); any other item the blob's radius. *out is left as it is
// without a current blob or item.
void AICreature_RouteDestHalfLength(AICreature* creature, float* out);
void AICreature_RouteRootHalfLength(AICreature* creature, float* out);

// Points on the crossing: a plain edge gives its midpoint; a link its Min
// or Max end moved by its Dest Radius along the horizontal Min-to-Max
// direction, towards the other end (In) or away from it (Out). *out is
// left as it is without a current blob or item, or for another kind.
void AICreature_RouteMinPointIn(AICreature* creature, VuVec* out);
void AICreature_RouteMinPointOut(AICreature* creature, VuVec* out);
void AICreature_RouteMaxPointIn(AICreature* creature, VuVec* out);
void AICreature_RouteMaxPointOut(AICreature* creature, VuVec* out);

// The Root Height / Dest Height of the link being crossed; 0 otherwise.
float AICreature_RouteRootHeight(AICreature* creature);
float AICreature_RouteDestHeight(AICreature* creature);
