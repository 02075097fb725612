// ConvexConvexAgent: the agent of every pair of convex shapes, and the one
// that actually produces contacts (composite agents end in these).
//
// Everything works in the first shape's local frame. The overlap test asks
// whether the cores meet; the proximity test gives the single closest
// contact of the full shapes (cores plus margins), or, when the cores
// overlap, the penetration contact against the second shape thickened by a
// skin; contact generation turns that contact into a manifold by clipping
// the two shapes' supporting features against each other; the cast moves the
// first shape by conservative advancement. The contact tolerance, the
// fallback switch and the skin radius are library settings (pholmsettings.h).
//
// Nothing allocates: the simplex, the feature records, the skin and the
// one-contact lists live on the stack.
#pragma once

#include "physics/collision/agent.h"

class ConvexGeom;

class ConvexConvexAgent : public Agent {
public:
    // A new agent for two convex shapes, or null when the pool is exhausted.
    static Agent* Create(Geom* a, Geom* b);

    ConvexConvexAgent(Geom* a, Geom* b) : Agent(a, b) {}

    bool TestOverlap() override;
    void GenerateContacts(PholmContactList* list) override;
    bool ProximityTest(PholmContactList* list, const PholmVec& tolerance) override;
    bool CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                  float* timeOfImpact) override;

    // Appends the manifold of two features: fa of the first shape, fb of the
    // second, normal pointing from the first shape to the second. The clipped
    // feature P is the one of fewer vertices (fa on a tie), the reference
    // feature R the other; on return the normal points from P to R. Every
    // contact gets the normal from the second shape to the first, and a name
    // after the corner of P or R, or the crossing of their edges, it stems
    // from (nearly coincident points near one corner count once).
    void ClipFeatures(PholmContactList* list, const PholmContactFeature* fa,
                      const PholmContactFeature* fb, PholmVec* normal);

    // Support caches of the two shapes, carried from query to query.
    int32_t hintA = -1;
    int32_t hintB = -1;
};
