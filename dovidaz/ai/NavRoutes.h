// Creature routes over the convex graph and the AI manager's path cache, in
// the least form the AI manager needs until the route code exists: a route
// record the manager lists and resets, and the cache records it ages.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/EdgeSets.h"

#include <cstdint>

class AIManager;

extern MemoryManager* g_aiNavPool;

// A creature's route: the manager lists it and resets it.
class AIRoute : public CSListLink<AIRoute> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIRoute, g_aiNavPool)

    explicit AIRoute(AIManager* owningManager) : manager(owningManager) {}
    virtual ~AIRoute() = default;
    AIRoute(const AIRoute&) = delete;
    AIRoute& operator=(const AIRoute&) = delete;

    // State cleared, the owned object gone, steps and points cleared, the
    // speed from the creature's data (kept until creatures carry one).
    void Reset();

    AIManager* manager = nullptr;
    void* creature = nullptr;
    uint8_t state = 0;
    void* ownedObject = nullptr;
    int32_t steps = 0;
    float speed = 0.0f;
};

// A user of a cache record and how long it still holds it.
struct AIPathCacheUser : CSListLink<AIPathCacheUser> {
    FRAMEWORK_CLASS_ALLOCATION(AIPathCacheUser, g_aiNavPool)
    void* user = nullptr;
    float timeLeft = 0.0f;
};

// A found path (with its edges) or a failed search, kept while it has users
// and for its hold time after the last one.
struct AIPathCacheRecord : CSListLink<AIPathCacheRecord> {
    FRAMEWORK_CLASS_ALLOCATION(AIPathCacheRecord, g_aiNavPool)
    ~AIPathCacheRecord();

    CSListHeader<AIPathCacheUser> users;
    float holdTime = 0.0f;
    float timeLeft = 0.0f;
    ConvexEdgePtrList items;  // found paths only; the edges are not owned
};

struct AIPathCaches {
    // Frees every record.
    ~AIPathCaches();
    // One frame of ageing: found paths first, then failed searches.
    void Age(float dt);
    void Clear();

    AIManager* owner = nullptr;
    CSListHeader<AIPathCacheRecord> found;
    CSListHeader<AIPathCacheRecord> failed;
};
