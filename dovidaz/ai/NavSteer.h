// Steering behaviours and creature movers, in the least form the AI manager
// needs until the steering code exists: the manager makes, ticks, lists and
// destroys them.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class AIManager;
class MemoryManager;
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

    AIBehaviour(AIManager* owningManager, int32_t behaviourKind, void* character)
        : manager(owningManager), kind(behaviourKind), owner(character) {}
    virtual ~AIBehaviour() = default;
    AIBehaviour(const AIBehaviour&) = delete;
    AIBehaviour& operator=(const AIBehaviour&) = delete;

    virtual bool IsDone() { return false; }
    virtual bool Steer(AICreature*, AISys*) { return true; }
    virtual void Tick(const float* dt) { (void)dt; }
    virtual const char* GetName() const = 0;

    // A behaviour of the kind (kAIBehaviour*) for the character; null for another
    // kind or without memory.
    static AIBehaviour* Create(AIManager* manager, int32_t kind, void* character);

    AIManager* manager = nullptr;
    int32_t kind = 0;
    int32_t counter = 0;
    void* owner = nullptr;  // the character it steers
};

// The five behaviours, without steering of their own yet.
class PathToTarget : public AIBehaviour {
public:
    PathToTarget(AIManager* m, void* character)
        : AIBehaviour(m, kAIBehaviourPathToTarget, character) {}
    const char* GetName() const override { return "Path To Target"; }
};

class DirectToTarget : public AIBehaviour {
public:
    DirectToTarget(AIManager* m, void* character)
        : AIBehaviour(m, kAIBehaviourDirectToTarget, character) {}
    const char* GetName() const override { return "Direct To Target"; }
};

// Made 16-byte aligned.
class alignas(16) Wander : public AIBehaviour {
public:
    FRAMEWORK_CLASS_ALLOCATION(Wander, g_aiNavPool)

    Wander(AIManager* m, void* character) : AIBehaviour(m, kAIBehaviourWander, character) {}
    const char* GetName() const override { return "Wander"; }
};

class CircleTarget : public AIBehaviour {
public:
    CircleTarget(AIManager* m, void* character)
        : AIBehaviour(m, kAIBehaviourCircleTarget, character) {}
    const char* GetName() const override { return "Circle Target"; }
};

class Retreat : public AIBehaviour {
public:
    Retreat(AIManager* m, void* character) : AIBehaviour(m, kAIBehaviourRetreat, character) {}
    const char* GetName() const override { return "Retreat"; }
};

// A creature mover: listed by the manager until freed.
class AIMover {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIMover, g_aiNavPool)

    explicit AIMover(AIManager* owningManager) : manager(owningManager) {}
    ~AIMover() = default;
    AIMover(const AIMover&) = delete;
    AIMover& operator=(const AIMover&) = delete;

    AIManager* manager = nullptr;
};
