// What an arcade AI team knows of the level: characters to keep clear of,
// areas to leave with their safe places, areas to trigger with their
// switches and positions to defend, and who carries its flag and whom
// everybody attacks. Records come from the framework pool and go back with
// their exact size; a record the pool cannot serve is not added.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct AIAREA;
struct AILOCATOR;
struct GIZMO;
struct GameObject;
class AITeamMember;
class MemoryManager;

// The pool every arcade AI object comes from: the framework pool when the
// arcade AI is created (ArcadeAI_Create); with none, nothing is made.
extern MemoryManager* ArcadeAI_Pool;

// Characters whose type has this flag are avoided.
constexpr uint32_t kArcadeTypeAvoided = 0x2000;
// How long a switch stays claimed (seconds).
constexpr float kSwitchHoldTime = 10.0f;

// The nearest of the candidates offered (the first of equals) with its
// squared distance; null and 1e9 until one is offered.
template <class T>
struct ArcadeNearest {
    void Offer(T* candidate, float candidateDistSqr) {
        if (!best || candidateDistSqr < distSqr) {
            best = candidate;
            distSqr = candidateDistSqr;
        }
    }
    // The nearest, its squared distance stored where asked.
    T* Result(float* distSqrOut) const {
        if (distSqrOut)
            *distSqrOut = distSqr;
        return best;
    }
    T* best = nullptr;
    float distSqr = 1e9f;
};

class AvoidObject : public CSListLink<AvoidObject> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AvoidObject, ArcadeAI_Pool)
    explicit AvoidObject(GameObject* avoided) : character(avoided) {}
    GameObject* character;
};

class SafePosition : public CSListLink<SafePosition> {
public:
    FRAMEWORK_CLASS_ALLOCATION(SafePosition, ArcadeAI_Pool)
    explicit SafePosition(const AILOCATOR* at) : locator(at) {}
    // The locator's position; the zero vector without one.
    QoVec Position() const;
    const AILOCATOR* locator;
};

class AvoidArea : public CSListLink<AvoidArea> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AvoidArea, ArcadeAI_Pool)
    explicit AvoidArea(const AIAREA* trigger) : area(trigger) {}
    ~AvoidArea();
    // Appends a safe position at the locator; false when it cannot be made.
    bool AddSafePosition(const AILOCATOR* locator);
    // The safe position nearest to the point (the first of equals) with its
    // squared distance; null (and 1e9) without one.
    SafePosition* NearestSafePosition(const QoVec& point, float* distSqr = nullptr) const;

    CSListHeader<SafePosition> safePositions;
    const AIAREA* area;
    uint8_t fatal = 0;
    uint8_t enabled = 1;
};

class TriggerSwitch : public CSListLink<TriggerSwitch> {
public:
    FRAMEWORK_CLASS_ALLOCATION(TriggerSwitch, ArcadeAI_Pool)
    explicit TriggerSwitch(GIZMO* gizmo) : gizmo(gizmo) {}
    // The gizmo's position; false when it has none.
    bool Position(QoVec* out) const;
    void Claim(GameObject* by, float now, float hold);
    // Still claimed at `now`; a claim whose hold time has passed since it
    // was made is freed here (at exactly the hold time it still holds).
    bool StillClaimed(float now);
    // No claimant; the hold time set (kSwitchHoldTime when a goal ends).
    void Release(float hold);

    GIZMO* gizmo;
    GameObject* claimant = nullptr;
    float claimTime = 0.0f;  // seconds
    float holdTime = kSwitchHoldTime;
};

class TriggerArea : public CSListLink<TriggerArea> {
public:
    FRAMEWORK_CLASS_ALLOCATION(TriggerArea, ArcadeAI_Pool)
    explicit TriggerArea(const AIAREA* trigger) : area(trigger) {}
    ~TriggerArea();
    TriggerSwitch* FindSwitch(const GIZMO* gizmo) const;
    // Appends the switch unless the area has it; false when it has it or it
    // cannot be made.
    bool AddSwitch(GIZMO* gizmo);
    // The nearest switch with a position that is not claimed at `now`, with
    // a squared distance to the point of at most maxDistSqr (the first of
    // equals); null (and 1e9) without one.
    TriggerSwitch* NearestFreeSwitch(const QoVec& point, float maxDistSqr, float now,
                                     float* distSqr = nullptr) const;

    CSListHeader<TriggerSwitch> switches;
    const AIAREA* area;
};

class DefencePoint : public CSListLink<DefencePoint> {
public:
    FRAMEWORK_CLASS_ALLOCATION(DefencePoint, ArcadeAI_Pool)
    explicit DefencePoint(const AILOCATOR* at) : locator(at) {}
    // The locator's position; the zero vector without one.
    QoVec Position() const;
    const AILOCATOR* locator;
    AITeamMember* defender = nullptr;
    int32_t word = 0;
};

class AIKnowledge {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIKnowledge, ArcadeAI_Pool)
    AIKnowledge() = default;
    virtual ~AIKnowledge();
    // An AvoidObject for every character of the level whose type has
    // kArcadeTypeAvoided, in the character array's order.
    virtual void Build();

    AvoidArea* FindAvoidArea(const AIAREA* area) const;
    // The avoid area of that trigger area, made (enabled, not fatal) when it
    // is new; null when it cannot be made.
    AvoidArea* GetAvoidArea(const AIAREA* area);
    TriggerArea* FindTriggerArea(const AIAREA* area) const;

    CSListHeader<AvoidObject> avoidObjects;
    CSListHeader<AvoidArea> avoidAreas;
    CSListHeader<TriggerArea> triggerAreas;
    CSListHeader<DefencePoint> defencePoints;
    AITeamMember* flagCarrier = nullptr;  // this team's member carrying the flag
    AITeamMember* meleeTarget = nullptr;  // the enemy member everybody attacks
};
