/*
 * Finds the contacts between a cloth and a rigid body and turns them into constraint records in
 * the solver's list. Collide refills the pair's contact array, and AddConstraints then gives each
 * usable contact a normal record and, when it has depth, two friction records. A record is found
 * again by particle ids, body, cloth and kind, and SetContact renews its geometry without touching
 * the accumulated impulse. InitAttachment, which fills the record for Cloth::AttachParticle, sets
 * the impulse to 0 instead.
 */
#include "physics/dynamics/clothpair.h"

#include "physics/collision/agent.h"
#include "physics/collision/geom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// The depths at which a contact's error changes form, and its factor.
constexpr float kClothpairDeadZone = 0.01f;
constexpr float kClothpairDeepest = 0.1f;
constexpr float kClothpairErrorFactor = 0.3f;

// A depth of 0.005 gives 0, 0.05 gives 0.3 * 0.0025 = 0.00075, and 0.5 gives 0.003. A negative
// depth, a gap, passes through unchanged.
float clothpairError(float depth) {
    if (depth <= 0.0f)
        return depth;
    if (depth < kClothpairDeadZone)
        return 0.0f;
    if (depth < kClothpairDeepest)
        return kClothpairErrorFactor * depth * depth;
    // Equals the quadratic's value at depth 0.1, so the error levels off there without a jump.
    return kClothpairErrorFactor * kClothpairDeadZone;
}

// The record of the contact's ids, body and kind, found again or appended;
// null when the pool has no block.
PholmClothAttachment* clothpairRecord(PholmSolver* solver, const int32_t ids[3], Entity* body,
                                      Cloth* cloth, int32_t kind) {
    PholmClothAttachment* r = solver->FindClothRecord(ids, body, cloth, kind);
    if (r) {
        solver->TouchClothRecord(r);
        return r;
    }
    r = new PholmClothAttachment;
    // Appended before its fields are filled, so the caller must run SetContact on it straight
    // away.
    if (r)
        solver->AppendClothRecord(r);
    return r;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------

void PholmClothAttachment::SetContactPoint(PholmClothAttachment* r, const PholmVec& point,
                                           PholmClothParticle* a, PholmClothParticle* b,
                                           PholmClothParticle* c) {
    r->point = point;
    r->particles[0] = a;
    r->particles[1] = b;
    r->particles[2] = c;
    r->active = 0;
    // With only A present, all the weight stays on it.
    float w[3] = {1.0f, 0.0f, 0.0f};
    bool done = false;
    if (a && b && c) {
        // Barycentric coordinates of the point's projection on the plane.
        const PholmVec e0 = PholmVecSub3(b->position, a->position);
        const PholmVec e1 = PholmVecSub3(c->position, a->position);
        const PholmVec e2 = PholmVecSub3(point, a->position);
        const float d00 = PholmVecDot3(e0, e0), d01 = PholmVecDot3(e0, e1),
                    d11 = PholmVecDot3(e1, e1), d20 = PholmVecDot3(e2, e0),
                    d21 = PholmVecDot3(e2, e1);
        const float denominator = d00 * d11 - d01 * d01;
        // Zero when the three corners lie on one line; the A-B form below then takes over.
        if (denominator != 0.0f) {
            // With corners (0,0,0), (1,0,0), (0,1,0) and the point (0.25, 0.5, 0) the weights are
            // 0.25, 0.25, 0.5. They sum to 1 but are not clamped, so a point outside the triangle
            // gets a negative weight.
            w[1] = (d11 * d20 - d01 * d21) / denominator;
            w[2] = (d00 * d21 - d01 * d20) / denominator;
            w[0] = 1.0f - w[1] - w[2];
            done = true;
        }
    }
    if (!done && a && b) {
        const PholmVec ab = PholmVecSub3(b->position, a->position);
        const float along = PholmVecDot3(PholmVecSub3(point, a->position), ab);
        const float length2 = PholmVecDot3(ab, ab);
        // If A and B coincide, `along` is 0 too, so A takes the full weight. Otherwise t may leave
        // 0 to 1: a point at 3 on a segment from 0 to 2 gives 1.5 and weights -0.5 and 1.5.
        const float t = length2 != 0.0f ? along / length2 : along;
        w[0] = 1.0f - t;
        w[1] = t;
        w[2] = 0.0f;
    }
    r->weights[0] = w[0];
    r->weights[1] = w[1];
    r->weights[2] = w[2];
    const float squares = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    r->reciprocal = squares != 0.0f ? 1.0f / squares : 0.0f;
    float weighted = 0.0f;
    if (a)
        weighted += w[0] * a->inverseMass;
    if (b)
        weighted += w[1] * b->inverseMass;
    if (c)
        weighted += w[2] * c->inverseMass;
    r->weightedInverseMass = weighted;
    r->bodyAngular = {0.0f, 0.0f, 0.0f, 1.0f};
}

void PholmClothAttachment::SetContact(PholmClothAttachment* r, Cloth* cloth,
                                      PholmClothParticle* const particles[3],
                                      const PholmContact& contact, Entity* body) {
    r->cloth = cloth;
    r->entity = body;
    r->dynamics = PholmEntity_GetDynamics(body);
    // Set whatever the caller wants, so friction records must get their kind after this call.
    r->kind = kPholmClothContact;
    r->error = clothpairError(contact.depth);
    // Must come before the angular Jacobian is stored below, because it resets that field.
    SetContactPoint(r, contact.pointA, particles[0], particles[1], particles[2]);
    const PholmVec& n = contact.normal;
    r->direction = n;
    r->negated = PholmPoint(-n.x, -n.y, -n.z);
    const PholmVec centre = r->dynamics ? r->dynamics->position
                            : body      ? PholmMtxOrigin(body->GetMatrix())
                                        : PholmPoint(0.0f, 0.0f, 0.0f);
    // The arm runs from the body's centre to the contact: normal (0,1,0) with arm (1,0,0) gives
    // (0,0,-1).
    r->bodyAngular = PholmVecCross3(n, PholmVecSub3(contact.pointA, centre));
}

void PholmClothAttachment::InitAttachment(PholmClothAttachment* r, Cloth* cloth,
                                          PholmClothParticle* particle, Entity* entity) {
    r->cloth = cloth;
    r->entity = entity;
    r->dynamics = PholmEntity_GetDynamics(entity);
    r->kind = kPholmClothAttachment;
    r->particles[0] = particle;
    r->particles[1] = nullptr;
    r->particles[2] = nullptr;
    r->weights[0] = 1.0f;
    r->weights[1] = 0.0f;
    r->weights[2] = 0.0f;
    // One particle of weight 1 has a squared sum of 1. Point, direction and error are not written
    // and keep the defaults of a new record.
    r->reciprocal = 1.0f;
    r->weightedInverseMass = particle ? particle->inverseMass : 0.0f;
    r->bodyAngular = {0.0f, 0.0f, 0.0f, 1.0f};
    r->impulse = 0.0f;
    r->active = 0;
}

// ---- The pair -----------------------------------------------------------------------

ClothBodyPair::ClothBodyPair(Entity* a, Entity* b) : EntityPair(kPholmPairCloth) {
    entityA = a;
    entityB = b;
    // Contacts are written into the pair's own storage, so they outlive the agent that makes them.
    contacts.Init(storage, kPholmClothPairContacts);
    const bool aIsCloth = a && a->kind == kPholmEntityCloth;
    // One of the two entities must be a cloth: if A is not, B is taken to be it.
    cloth = static_cast<Cloth*>(aIsCloth ? a : b);
    Entity* other = aIsCloth ? b : a;
    // Stays null for anything but a rigid body, a second cloth included, and then Collide and
    // AddConstraints do nothing.
    body = other && other->kind == kPholmEntityRigidBody ? static_cast<RigidBody*>(other) : nullptr;
}

void ClothBodyPair::Collide(PholmWorld*) {
    // Cleared before the early returns, so contacts of an earlier call never reach AddConstraints.
    contacts.count = 0;
    if (!body || !cloth)
        return;
    // A cloth attached to this body does not collide with it, so contacts cannot work against the
    // attachment.
    if (cloth->attachment && cloth->attachment->entity == body)
        return;
    // The cloth goes first, as SetContact takes pointA for the point on the cloth.
    Agent* agent = Agent::Create(cloth->geom, body->geom);
    if (!agent)
        return;
    const bool mesh = cloth->geom->kind == kPholmGeomDynamicMesh;
    // A global setting, raised only around this one call and then set to 0, not to its former
    // value.
    if (mesh)
        g_pholmSettings.clothSinglePoint = 1;
    agent->GenerateContacts(&contacts);
    if (mesh)
        g_pholmSettings.clothSinglePoint = 0;
    delete agent;
}

void ClothBodyPair::AddConstraints(PholmSolver* solver) {
    if (g_pholmSettings.clothContactsOff || !body || !cloth)
        return;
    // A body without a dynamics record takes part only if the setting for static contacts is on.
    if (!body->dynamics && !g_pholmSettings.clothStaticContacts)
        return;
    for (uint32_t n = 0; n < contacts.count; ++n) {
        const PholmContact& contact = contacts.records[n];
        int32_t ids[3];
        PholmClothParticle* particles[3];
        for (int k = 0; k < 3; ++k) {
            // 0xFFFF marks an unused id; the third is unused when the contact lies on a segment.
            ids[k] = contact.segmentIds[k] == 0xFFFF ? -1 : int32_t(contact.segmentIds[k]);
            particles[k] = ids[k] >= 0 ? cloth->FindParticle(ids[k]) : nullptr;
        }
        // The first two particles must exist and be free; the third may be null or pinned.
        if (!particles[0] || !particles[1] || particles[0]->mass == 0.0f ||
            particles[1]->mass == 0.0f)
            continue;
        if (PholmClothAttachment* r = clothpairRecord(solver, ids, body, cloth, kPholmClothContact))
            PholmClothAttachment::SetContact(r, cloth, particles, contact, body);
        // Friction needs real depth; at zero or a gap only the normal record is renewed.
        if (!(contact.depth > 0.0f))
            continue;
        PholmVec across[2];
        PholmPlaneSpace(contact.normal, &across[0], &across[1]);
        const int32_t kinds[2] = {kPholmClothFriction1, kPholmClothFriction2};
        for (int k = 0; k < 2; ++k) {
            PholmClothAttachment* r = clothpairRecord(solver, ids, body, cloth, kinds[k]);
            if (!r)
                continue;
            // A copy, so the contact itself keeps its normal and depth. Depth 0 gives error 0, so
            // friction corrects no position.
            PholmContact sideways = contact;
            sideways.normal = across[k];
            sideways.depth = 0.0f;
            PholmClothAttachment::SetContact(r, cloth, particles, sideways, body);
            // Has to follow SetContact, which stores the contact kind; with that kind left in
            // place the record would no longer be a friction one.
            r->kind = kinds[k];
        }
    }
}

// ---- The world's seam ---------------------------------------------------------------

EntityPair* PholmWorld_MakeClothPair(Entity* a, Entity* b) { return new ClothBodyPair(a, b); }
