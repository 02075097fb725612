// The agents of the shapes that cannot be treated as one convex shape.
//
// ComplexAgent serves a terrain or tile map (the complex shape, first)
// against another shape: it gathers the complex shape's parts (triangles
// made on demand) in a box around the other shape, keeps one child agent per
// part and routes each operation to the children whose parts lie near the
// other shape. For a still terrain the parts and children are kept while the
// other shape's box stays inside the gathered box (the other shape's box
// grown by g_pholmSettings.complexBoxGrowth); otherwise they are gathered
// again at every call.
//
// SplineAgent serves a spline (first) against another shape with contacts of
// its own, segment by segment, through a capsule (tube mode) or the wall's
// two triangles (wall mode) made on the stack for the call.
//
// The mirror agents serve the reversed pairs (another shape, then the
// complex or spline shape): they run the inner agent with the shapes
// swapped and turn its results round.
#pragma once

#include "physics/collision/agent.h"
#include "physics/collision/geomlist.h"

class SplineGeom;

class ComplexAgent : public Agent {
public:
    // A new agent for (complex shape, other shape); no children until used.
    static Agent* Create(Geom* complex, Geom* other);

    // An empty gathered box (maximal minimum, minimal maximum).
    ComplexAgent(Geom* complex, Geom* other);
    // Deletes the children and the parts made on demand, returns the list.
    ~ComplexAgent() override;

    // Brings the parts and the children up to date for a query box: kept
    // when the complex shape is still (a static entity's, not a tile map)
    // and the box lies strictly inside the gathered one; else the box grown
    // becomes the gathered one, the parts in it are gathered with the other
    // shape's auxiliary mask and every part gets a child.
    void UpdateChildren(const PholmVec& min, const PholmVec& max);

    // The gathered parts that are in view.
    void DebugDraw() override;
    bool TestOverlap() override { return false; }
    // The children whose parts touch the other shape's box grown by the
    // contact tolerance.
    void GenerateContacts(PholmContactList* list) override;
    // The same with the box grown by tolerance.x; the children's results
    // ORed.
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    // The children whose parts touch the other shape's box swept along its
    // motion relative to this one, passing over triangles the other shape
    // moves away from; a contact found names the complex shape.
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    PholmVec cachedMin;
    PholmVec cachedMax;
    PholmGeomList parts;  // triangles among them were made on demand
    Agent* children = nullptr;

protected:
    // Each child whose part touches the box.
    template <class Visit>
    void ForChildrenIn(const PholmVec& min, const PholmVec& max, Visit visit);
};

class SplineAgent : public ComplexAgent {
public:
    // A new agent for (spline, other shape).
    static Agent* Create(Geom* spline, Geom* other);

    using ComplexAgent::ComplexAgent;

    bool TestOverlap() override { return false; }
    // For every part of the other shape in the spline's box (the shape
    // itself when it is a convex primitive), the contacts of each segment
    // near it in the x-z plane: its two wall triangles, or its capsule, whose
    // contacts carry the segment ids (i, i + 1, -1) and have their first
    // point moved by (radius - depth) along the normal.
    void GenerateContacts(PholmContactList* list) override;
    bool CastTest(const PholmVec&, const PholmVec&, PholmContact*, float*) override {
        return false;
    }
};

// Inner is the agent run with the shapes swapped; A and B name the shape
// types of its pair.
template <class Inner, class A, class B>
class MirrorAgent : public Agent {
public:
    // A new agent for (other shape, complex or spline shape).
    static Agent* Create(Geom* other, Geom* shape);

    MirrorAgent(Geom* other, Geom* shape) : Agent(other, shape), inner(shape, other) {}

    void DebugDraw() override { inner.DebugDraw(); }
    bool TestOverlap() override { return inner.TestOverlap(); }
    // The inner agent's contacts with their first point moved by depth along
    // the normal and the normal reversed.
    void GenerateContacts(PholmContactList* list) override;
    // The inner agent's contacts swapped.
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    // The inner agent's cast with the motions swapped, its contact swapped.
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    Inner inner;
};

using ComplexMirrorAgent = MirrorAgent<ComplexAgent, Geom, Geom>;
using SplineMirrorAgent = MirrorAgent<SplineAgent, Geom, SplineGeom>;
