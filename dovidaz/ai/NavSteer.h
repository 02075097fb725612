// Steering behaviours: objects attached to one creature that each update
// choose its steering target and approach value: straight at the goal, a
// path over the convex graph, wandering in legs with pauses, circling the
// goal, or backing away from it. The AI manager makes them by kind, lists
// them and ticks them; creature movers bend the result around obstacles.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/NavMover.h"

#include <cstdint>

class AIManager;
class ConvexNode;
class MemoryManager;
struct AIBody;
struct AICreature;
struct AISys;

extern MemoryManager* g_aiNavPool;

// Kinds of AIManager::SetBehaviour.
enum : int32_t {
    kAIBehaviourPathToTarget = 2,
    kAIBehaviourDirectToTarget = 3,
    kAIBehaviourWander = 4,
    kAIBehaviourCircleTarget = 5,
    kAIBehaviourRetreat = 6,
};

class AIBehaviour : public CSListLink<AIBehaviour> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIBehaviour, g_aiNavPool)

    AIBehaviour(AIManager* owningManager, int32_t behaviourKind)
        : kind(behaviourKind), manager(owningManager) {}
    virtual ~AIBehaviour() = default;
    AIBehaviour(const AIBehaviour&) = delete;
    AIBehaviour& operator=(const AIBehaviour&) = delete;

    virtual bool IsDone() { return false; }
    virtual bool Steer(AICreature* creature, AISys* sys) = 0;
    virtual void Tick(const float* dt) { (void)dt; }
    virtual const char* GetName() const = 0;

    // A behaviour of the kind (kAIBehaviour*); null for another kind or
    // without memory.
    static AIBehaviour* Create(AIManager* manager, int32_t kind);

    int32_t kind = 0;
    int32_t counter = 0;
    AIManager* manager = nullptr;
};

class DirectToTarget : public AIBehaviour {
public:
    explicit DirectToTarget(AIManager* m) : AIBehaviour(m, kAIBehaviourDirectToTarget) {}
    bool Steer(AICreature* creature, AISys* sys) override;
    const char* GetName() const override { return "Direct To Target"; }
};

class PathToTarget : public AIBehaviour {
public:
    explicit PathToTarget(AIManager* m) : AIBehaviour(m, kAIBehaviourPathToTarget) {}
    bool Steer(AICreature* creature, AISys* sys) override;
    void Tick(const float* dt) override;
    const char* GetName() const override { return "Path To Target"; }

    // Teleports a creature that stayed near one spot for the stuck time while
    // hidden, to the point (the goal point for null) or its route's next
    // area, when that place is hidden too.
    void CheckStuck(AICreature* creature, AISys* sys, const VuVec* point);
    // For an area in a closed zone: the destination of the exit of its
    // closed region (the areas in closed zones reached from it) that the
    // creature can pass and whose Min point lies nearest to the point; null
    // when none passes. Any other area is its own answer.
    static ConvexNode* NearestPassableNeighbour(ConvexNode* area, const VuVec& point,
                                                uint32_t zoneMask, uint32_t capabilityFlags,
                                                float width);
    // The stuck check is armed and its timer has run out.
    bool StuckDue() const { return stuckArmed && stuckTimer <= 0.0f; }

    uint8_t offGraph = 0;
    float offGraphTime = 0.0f;
    uint8_t stuckArmed = 0;
    float stuckTimer = 0.0f;
    float stuckRadius = 1.0f;
    VuVec stuckPosition{QoVec{0.0f, 0.0f, 0.0f}};
};

// Made 16-byte aligned.
class alignas(16) Wander : public AIBehaviour {
public:
    FRAMEWORK_CLASS_ALLOCATION(Wander, g_aiNavPool)

    explicit Wander(AIManager* m);
    bool Steer(AICreature* creature, AISys* sys) override;
    const char* GetName() const override { return "Wander"; }

    void LeaveZone(AICreature* creature, AISys* sys);

    void SetLegLength(float value) { legLength = value; }
    void SetAvoidRadius(float value) { avoidRadius = value; }
    // Another player to keep away from: where the last one stood no longer
    // counts.
    void SetAvoidMode(int32_t value) {
        if (value != avoidMode)
            playerTaken = 0;
        avoidMode = value;
    }
    void SetPauseEvery(float value) { pauseEvery = value; }
    void SetPauseJitter(float value) { pauseJitter = value; }
    void SetPauseLength(float value) { pauseLength = value; }
    void SetPauseLengthJitter(float value) { pauseLengthJitter = value; }

    VuVec heading{QoVec{0.0f, 0.0f, 1.0f}};
    float legLength = 5.0f;
    VuVec legStart{QoVec{0.0f, 0.0f, 0.0f}};
    VuVec lastPosition{QoVec{0.0f, 0.0f, 0.0f}};
    ConvexNode* lastArea = nullptr;
    float walked = 0.0f;
    int32_t avoidMode = -1;  // 1 the first player, 2 the second, else nobody
    VuVec playerPosition{QoVec{0.0f, 0.0f, 0.0f}};
    uint8_t playerTaken = 0;  // the player position has been taken once
    float avoidRadius = 0.0f;
    uint8_t paused = 0;
    float pauseEvery = 0.0f;         // seconds between pauses
    float pauseJitter = 0.0f;        // seconds
    float pauseLeft = 0.0f;          // milliseconds
    float nextPause = 0.0f;          // milliseconds
    float pauseLength = 0.0f;        // seconds
    float pauseLengthJitter = 0.0f;  // seconds; stored only
    uint64_t timerStamp = 0;
    uint8_t newLeg = 0;
    VuVec randomPoint{QoVec{0.0f, 0.0f, 0.0f}};
};

class CircleTarget : public AIBehaviour {
public:
    explicit CircleTarget(AIManager* m) : AIBehaviour(m, kAIBehaviourCircleTarget) {}
    bool Steer(AICreature* creature, AISys* sys) override;
    const char* GetName() const override { return "Circle Target"; }

    float radiusUsed = 1.0f;
    uint8_t circleFlags = 0x2;  // bit 0 the side chosen last, bit 1 ground test
};

class Retreat : public AIBehaviour {
public:
    explicit Retreat(AIManager* m) : AIBehaviour(m, kAIBehaviourRetreat) {}
    bool Steer(AICreature* creature, AISys* sys) override;
    const char* GetName() const override { return "Retreat"; }

    ConvexNode* previousArea = nullptr;
};
