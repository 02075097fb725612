// The agents that do no geometry of their own: they hold child agents made
// by the factory and route each operation to them.
//
// CompoundAgent serves a compound shape against another shape (or two
// compounds) with one child per part or pair of parts, and passes a child an
// operation only when the boxes of its two shapes overlap. TransformAgent
// serves a transform shape with one child for the wrapped shape.
// ListAgent holds children that its owner adds and removes (a character's
// movement agent) and routes only casts, passing over children whose skip
// flag is set.
//
// Children sit in an intrusive list, each new one pushed at the front, so
// the list runs from the newest child to the oldest.
#pragma once

#include "physics/collision/agent.h"
#include "physics/dynamics/pholmbounded.h"

class CompoundAgent : public Agent {
public:
    // The creators of the factory: (shape, compound), (compound, shape) and
    // (compound A, compound B), a child for every part (every pair of parts,
    // A's parts outermost) that the factory serves. Null only when the pool
    // has no block for the agent.
    static Agent* CreateShapeCompound(Geom* shape, Geom* compound);
    static Agent* CreateCompoundShape(Geom* compound, Geom* shape);
    static Agent* CreateCompoundCompound(Geom* a, Geom* b);

    CompoundAgent(Geom* a, Geom* b) : Agent(a, b) {}
    // Deletes every child.
    ~CompoundAgent() override;

    // The first child's only.
    void DebugDraw() override;
    // Each routes to the children whose two shapes' boxes overlap (swept
    // along the motions, for casts); contacts and proximities of every such
    // child, the first overlap, the nearest time of impact.
    bool TestOverlap() override;
    void GenerateContacts(PholmContactList* list) override;
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    Agent* children = nullptr;
};

class TransformAgent : public Agent {
public:
    // The creators of the factory: (shape, transform), (transform, shape)
    // and (transform A, transform B); the child is the factory's agent for
    // the wrapped shapes, or none.
    static Agent* CreateShapeTransform(Geom* shape, Geom* transform);
    static Agent* CreateTransformShape(Geom* transform, Geom* shape);
    static Agent* CreateTransformTransform(Geom* a, Geom* b);

    TransformAgent(Geom* a, Geom* b) : Agent(a, b) {}
    // Deletes the child.
    ~TransformAgent() override;

    // The child's, with the same arguments; nothing (false) without one.
    void DebugDraw() override;
    bool TestOverlap() override;
    void GenerateContacts(PholmContactList* list) override;
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    Agent* child = nullptr;
};

class ListAgent : public Agent {
public:
    // Built in place by its owner: no shapes, or the two given; no children.
    ListAgent() : Agent(nullptr, nullptr) {}
    ListAgent(Geom* a, Geom* b) : Agent(a, b) {}
    // Leaves the children alone: they are the owner's.
    ~ListAgent() override = default;

    // Pushes the agent at the front; returns it (null is ignored).
    Agent* PushChild(Agent* agent);
    // The factory's agent for (a, b) pushed at the front; null when there is
    // none.
    Agent* AddChild(Geom* a, Geom* b);
    // The first child, in list order, made for (a, b) in that order.
    Agent* FindChild(const Geom* a, const Geom* b) const;
    // Takes the agent out of the list without deleting it; returns it.
    Agent* UnlinkChild(Agent* agent);
    // Unlinks and deletes the first child made for (a, b); nothing when none
    // matches.
    void RemoveChild(const Geom* a, const Geom* b);
    // Appends every child's second shape while the list has room.
    void ListOtherShapes(PholmBoundedArray<Geom*>* list) const;

    bool TestOverlap() override { return false; }
    void GenerateContacts(PholmContactList*) override {}
    bool ProximityTest(PholmContactList*, const PholmVec&) override { return false; }
    // The children without the skip flag, each lowering the time of impact
    // for an earlier hit; true when it fell.
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    Agent* children = nullptr;
};

// Deletes every agent of a child list (deleting destructors) and empties it.
void PholmAgentList_DeleteAll(Agent** head);
