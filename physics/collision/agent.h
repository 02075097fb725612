// Agent: the narrow phase's object for one ordered pair of shapes. It answers
// whether they overlap, appends their contact points to a contact list,
// reports their closest contact within a distance and casts one against the
// other. Agent::Create picks the agent class for a pair by the shapes' kind
// numbers from one table of 15 x 15 creators; pairs without a creator get no
// agent.
//
// Agents made by the creators come from the physics pool in the size class
// of their object and go back to it when deleted; an agent may also be built
// on the stack or inside another object. An agent does not own its shapes.
#pragma once

#include "physics/collision/pholmcontact.h"
#include "physics/collision/pholmlistnode.h"
#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

class Geom;

class Agent : public ListNode<Agent> {
public:
    // Pool blocks in the size class of the object (null when the pool is
    // exhausted: then nothing is constructed).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // The agent for (a, b) from the factory table; null when either shape is
    // null, when no creator serves the pair or when the pool is exhausted.
    static Agent* Create(Geom* a, Geom* b);

    Agent(Geom* a, Geom* b) : geomA(a), geomB(b), skip(0) {}
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // The virtual operations, in slot order.
    virtual ~Agent() = default;
    virtual void Reserved() {}
    virtual void DebugDraw() {}
    // The two shapes overlap.
    virtual bool TestOverlap() = 0;
    // Appends the contact points of the two shapes.
    virtual void GenerateContacts(PholmContactList* list) = 0;
    // When the shapes are within tolerance.x of touching, appends one
    // contact (their closest points) and returns true.
    virtual bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) = 0;
    // Moves the shapes along their motions; when they meet before the time
    // of impact already held, lowers it to the fraction of the motion at
    // which they touch, writes the contact there and returns true.
    virtual bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                          float* timeOfImpact) = 0;

    Geom* geomA;
    Geom* geomB;
    uint8_t skip;  // list agents pass over children with it set
};

using PholmAgentCreator = Agent* (*)(Geom* a, Geom* b);

// The factory table's entry for kinds (a, b), or null; both kinds below 15.
PholmAgentCreator PholmAgent_GetCreator(int kindA, int kindB);

// An agent kind with no operations of its own: box pairs use the convex
// agent, and the factory never makes one.
class BoxBoxAgent : public Agent {
public:
    using Agent::Agent;
};

// Separating-axis overlap test of two boxes (matrices with unit axes, half
// sizes in x, y, z): the three face axes of each box and the nine cross
// products of their edges. False as soon as one axis separates, and when the
// centres coincide exactly; otherwise writes the face axis of least overlap,
// turned to point from B's centre towards A's, and returns true.
bool PholmBoxBoxTest(const QoMtx& a, const QoMtx& b, const PholmVec& halfA, const PholmVec& halfB,
                     PholmVec* normal);
