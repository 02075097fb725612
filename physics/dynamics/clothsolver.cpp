// The island solver's cloth parts: the record list of attachments and cloth
// contacts, and the preparation and sweeps of the records and of the
// springs of the solved cloths.
//
// A record acts between the weighted point of up to three particles and a
// body. Its Jacobian is the direction on the particle side and, on the body
// side, the negated direction (linear) and the record's angular Jacobian.
// An impulse change j moves particle i by j x weight x inverse mass x the
// reciprocal of the squared weights' sum along the direction (so that the
// point moves by j x the weighted inverse mass), and the body as a solver
// row moves it.
#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// Share of an attachment's gap to be closed per step: a gap of 0.2 gives an error of 0.06, which
// at 60 steps per second asks for a closing speed of 3.6.
constexpr float kClothsolverBias = 0.3f;
constexpr float kClothsolverCrossFactor = 0.4f;
constexpr float kClothsolverFrictionBound = 0.05f;
constexpr float kClothsolverStretchPush = 0.1f;

inline float clothsolverDot(const PholmVec& a, const PholmVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Row vector v times the 3x3 matrix.
inline PholmVec clothsolverTimes(const PholmVec& v, const PholmMatrix33& w) {
    return {v.x * w.row[0].x + v.y * w.row[1].x + v.z * w.row[2].x,
            v.x * w.row[0].y + v.y * w.row[1].y + v.z * w.row[2].y,
            v.x * w.row[0].z + v.y * w.row[1].z + v.z * w.row[2].z, 0.0f};
}

inline void clothsolverAddScaled(PholmVec* to, const PholmVec& v, float s) {
    to->x += v.x * s;
    to->y += v.y * s;
    to->z += v.z * s;
}

// Impulse bounds by record kind; kinds without bounds of their own take the
// friction bounds.
void clothsolverBounds(int32_t kind, float* lower, float* upper) {
    switch (kind) {
        case kPholmClothContact:
            *lower = 0.0f;
            *upper = kPholmFloatMax;
            return;
        case kPholmClothAttachment:
            *lower = -kPholmFloatMax;
            *upper = kPholmFloatMax;
            return;
        default:
            *lower = -kClothsolverFrictionBound;
            *upper = kClothsolverFrictionBound;
            return;
    }
}

// The record's impulse change applied to its particles and its body.
void clothsolverApply(PholmClothAttachment* r, float delta) {
    // Each record reads the accelerations that the records before it left here. Empty particle
    // slots are skipped.
    for (int i = 0; i < 3; ++i)
        if (PholmClothParticle* p = r->particles[i])
            clothsolverAddScaled(&p->acceleration, r->direction,
                                 delta * r->weights[i] * p->inverseMass * r->reciprocal);
    // PrepareClothAttachments sets bodyMoves only when dynamics is present. The responses already
    // contain the inverse mass and inertia, so force and torque gather accelerations here, not
    // forces.
    if (r->bodyMoves) {
        clothsolverAddScaled(&r->dynamics->force, r->bodyLinearResponse, delta);
        clothsolverAddScaled(&r->dynamics->torque, r->bodyAngularResponse, delta);
    }
}

// The weighted sum of the particles' vectors at `offset` (velocity or
// acceleration) along the direction.
float clothsolverPointAlong(const PholmClothAttachment* r, PholmVec PholmClothParticle::*field) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (const PholmClothParticle* p = r->particles[i])
            s += r->weights[i] * clothsolverDot(r->direction, p->*field);
    return s;
}

// The accumulated impulse plus the change, first limited to the upper
// bound, then to the lower.
inline float clothsolverClamp(float impulse, float change, float lower, float upper) {
    float next = impulse + change;
    if (next > upper)
        next = upper;
    if (next < lower)
        next = lower;
    return next;
}

// An attachment's direction and bias from the present positions.
void clothsolverSetUpAttachment(PholmClothAttachment* r) {
    // The anchor is the body's own position and bodyAngular stays zero, so an attachment pulls on
    // the body without turning it.
    PholmVec anchor;
    if (r->dynamics)
        anchor = r->dynamics->position;
    else
        anchor = PholmMtxOrigin(r->entity->GetMatrix());
    PholmVec point = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
        if (const PholmClothParticle* p = r->particles[i])
            clothsolverAddScaled(&point, p->position, r->weights[i]);
    // Runs from the cloth point to the anchor, so a positive impulse pulls the two together.
    const PholmVec d = PholmVecSub3(anchor, point);
    const float length = std::sqrt(clothsolverDot(d, d));
    r->error = kClothsolverBias * length;
    r->direction = PholmVecUnit3(d);
    r->negated = PholmPoint(-r->direction.x, -r->direction.y, -r->direction.z);
    r->bodyAngular = {0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

// ---- The record list ----------------------------------------------------------------

bool PholmSolver::ListsCloth(const Entity* cloth) const {
    for (int i = 0; i < clothCount; ++i)
        if (cloths[i] == cloth)
            return true;
    return false;
}

namespace {

// Clears the record's links at the end, so a loop over the list must read next before calling
// this. A record with null links that is not in the list leaves the list unchanged.
void clothsolverUnlink(PholmClothAttachment** head, PholmClothAttachment** tail,
                       PholmClothAttachment* r) {
    if (r->prev)
        r->prev->next = r->next;
    else if (*head == r)
        *head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else if (*tail == r)
        *tail = r->prev;
    r->next = nullptr;
    r->prev = nullptr;
}

}  // namespace

// Attachments are taken out but not deleted: their cloths still point to them, and
// SetUpClothAttachments links them in again. Contact and friction records stay.
void PholmSolver::UnlinkAttachments() {
    for (PholmClothAttachment* r = attachments; r;) {
        PholmClothAttachment* next = r->next;
        if (r->kind == kPholmClothAttachment)
            clothsolverUnlink(&attachments, &attachmentTail, r);
        r = next;
    }
}

// The attachments must leave first, because the loop deletes whatever is still listed.
void PholmSolver::FreeClothRecords() {
    UnlinkAttachments();
    while (PholmClothAttachment* r = attachments) {
        clothsolverUnlink(&attachments, &attachmentTail, r);
        delete r;
    }
}

void PholmSolver::ForgetCloth(const Entity* cloth) {
    for (PholmClothAttachment* r = attachments; r;) {
        PholmClothAttachment* next = r->next;
        if (r->cloth == cloth) {
            clothsolverUnlink(&attachments, &attachmentTail, r);
            if (r->kind != kPholmClothAttachment)
                delete r;
        }
        r = next;
    }
}

// Walks back from the tail, where new records are appended. Ids are compared slot by slot, so 4, 9
// does not match 9, 4. A third id of -1 asks for an empty third slot, and a record without its
// first two particles is never found.
PholmClothAttachment* PholmSolver::FindClothRecord(const int32_t ids[3], const Entity* body,
                                                   const Cloth* cloth, int32_t kind) const {
    for (PholmClothAttachment* r = attachmentTail; r; r = r->prev) {
        if (r->cloth != cloth || r->entity != body || r->kind != kind)
            continue;
        const PholmClothParticle* a = r->particles[0];
        const PholmClothParticle* b = r->particles[1];
        const PholmClothParticle* c = r->particles[2];
        if (!a || !b || a->id != ids[0] || b->id != ids[1])
            continue;
        if (ids[2] == -1 ? c == nullptr : (c && c->id == ids[2]))
            return r;
    }
    return nullptr;
}

// The tag assigns the record to the current solve; with an older tag a full Reset would delete it
// if its cloth is in the solve.
void PholmSolver::AppendClothRecord(PholmClothAttachment* record) {
    record->next = nullptr;
    record->prev = attachmentTail;
    if (attachmentTail)
        attachmentTail->next = record;
    else
        attachments = record;
    attachmentTail = record;
    record->solveTag = clothSolve;
}

void PholmSolver::TouchClothRecord(PholmClothAttachment* record) const {
    record->solveTag = clothSolve;
}

// Sorts the contact records by tag, so the contacts of this solve must have been appended or
// touched before it runs.
void PholmSolver::Reset(int full) {
    if (!full)
        return;
    // Left in the list, an attachment with an older tag would be deleted by the loop below
    // although its cloth still points to it.
    UnlinkAttachments();
    for (PholmClothAttachment* r = attachments; r;) {
        PholmClothAttachment* next = r->next;
        // Records of a cloth outside this solve are only switched off, however old their tag, and
        // keep their impulse for later.
        if (!ListsCloth(r->cloth)) {
            r->active = 0;
        } else if (r->solveTag != clothSolve) {
            clothsolverUnlink(&attachments, &attachmentTail, r);
            delete r;
        } else {
            r->active = 1;
        }
        r = next;
    }
}

// ---- Preparation --------------------------------------------------------------------

void PholmSolver::SetUpClothAttachments() {
    // Each attachment goes in at the head, ahead of the contact records, so the sweeps take
    // attachments first. It must not be listed already, since its links are overwritten here;
    // UnlinkAttachments has to come before.
    for (int i = 0; i < clothCount; ++i) {
        auto* cloth = static_cast<Cloth*>(cloths[i]);
        PholmClothAttachment* r = cloth->attachment;
        if (!r)
            continue;
        r->prev = nullptr;
        r->next = attachments;
        if (attachments)
            attachments->prev = r;
        else
            attachmentTail = r;
        attachments = r;
        r->active = r->particles[0] && r->entity ? 1 : 0;
        if (r->active)
            clothsolverSetUpAttachment(r);
    }
}

void PholmSolver::PrepareClothAttachments(float invDt) {
    for (PholmClothAttachment* r = attachments; r; r = r->next) {
        if (!r->active)
            continue;
        if (!r->particles[0]) {
            r->active = 0;
            continue;
        }
        PholmDynamics* d = r->dynamics;
        // A body without an inverse inertia is treated as immovable, yet its velocity still counts
        // in jv, so the cloth is solved against its motion.
        r->bodyMoves = d && d->worldInverseInertia ? 1 : 0;
        float jv = clothsolverPointAlong(r, &PholmClothParticle::velocity);
        if (d)
            jv += clothsolverDot(r->negated, d->linearVelocity) +
                  clothsolverDot(r->bodyAngular, d->angularVelocity);
        // Sums the particles' and the body's inverse mass along the record. With 2 for the
        // particles and a body inverse mass of 0.5 without an angular part, k is 2.5, and an
        // acceleration error of 10 takes an impulse of 4.
        float k = r->weightedInverseMass;
        if (r->bodyMoves) {
            r->bodyLinearResponse = PholmVecScale3(r->negated, d->inverseMass);
            r->bodyLinearResponse.w = 0.0f;
            r->bodyAngularResponse = clothsolverTimes(r->bodyAngular, *d->worldInverseInertia);
            k += clothsolverDot(r->negated, r->bodyLinearResponse) +
                 clothsolverDot(r->bodyAngular, r->bodyAngularResponse);
        }
        r->inverseEffectiveMass = k > 0.0f ? 1.0f / k : 0.0f;
        // The target is an acceleration: the speed that removes the error in one step, less the
        // present speed, reached within that step.
        r->target = invDt * (invDt * r->error - jv);
        r->velocityTerm = invDt != 0.0f ? jv / invDt : 0.0f;
        clothsolverBounds(r->kind, &r->lower, &r->upper);
        // Warm start with the impulse kept in the record. It has to follow the body responses
        // computed above, which it uses.
        clothsolverApply(r, r->impulse);
    }
}

void PholmSolver::PrepareClothSprings(float invDt) {
    for (int i = 0; i < clothCount; ++i) {
        const auto* cloth = static_cast<const Cloth*>(cloths[i]);
        for (PholmClothSpring* s = cloth->springs; s; s = s->next) {
            PholmClothParticle* a = s->a;
            PholmClothParticle* b = s->b;
            const PholmVec d = PholmVecSub3(a->position, b->position);
            const float length = std::sqrt(clothsolverDot(d, d));
            // Points from a to b, so a positive impulse draws the two together. Coincident
            // particles get a zero direction, which avoids a division by zero and moves neither of
            // them.
            s->direction = length != 0.0f ? PholmVecScale3(d, -1.0f / length)
                                          : PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
            const float rest = s->kind == kPholmClothCross ? s->restLength * kClothsolverCrossFactor
                                                           : s->restLength;
            // Positive when stretched. Length 1.2, rest length 1 and stiffness 0.5 give 0.1, which
            // at 60 steps per second and no relative speed makes the target 360.
            const float violation = (length - rest) * cloth->stiffness;
            s->target = invDt * (invDt * violation - (clothsolverDot(s->direction, a->velocity) -
                                                      clothsolverDot(s->direction, b->velocity)));
            clothsolverAddScaled(&a->acceleration, s->direction, s->impulse * a->inverseMass);
            clothsolverAddScaled(&b->acceleration, s->direction, -s->impulse * b->inverseMass);
        }
    }
}

// ---- Sweeps -------------------------------------------------------------------------

void PholmSolver::IterateClothAttachments() {
    // PrepareClothAttachments must have run, because it sets the targets, bounds and body
    // responses. Later records see the changes of earlier ones, so the list order affects the
    // result.
    for (PholmClothAttachment* r = attachments; r; r = r->next) {
        if (!r->active)
            continue;
        float s = clothsolverPointAlong(r, &PholmClothParticle::acceleration);
        if (r->bodyMoves)
            s += clothsolverDot(r->negated, r->dynamics->force) +
                 clothsolverDot(r->bodyAngular, r->dynamics->torque);
        const float old = r->impulse;
        const float next =
            clothsolverClamp(old, (r->target - s) * r->inverseEffectiveMass, r->lower, r->upper);
        r->impulse = next;
        // Only the part that survived the bounds is applied: a contact with impulse 2 and a wanted
        // change of -5 ends at 0, so -2 is applied.
        clothsolverApply(r, next - old);
    }
}

void PholmSolver::IterateClothSprings() {
    for (int i = 0; i < clothCount; ++i) {
        const auto* cloth = static_cast<const Cloth*>(cloths[i]);
        for (PholmClothSpring* s = cloth->springs; s; s = s->next) {
            PholmClothParticle* a = s->a;
            PholmClothParticle* b = s->b;
            const float speed = clothsolverDot(s->direction, a->acceleration) -
                                clothsolverDot(s->direction, b->acceleration);
            const float sum = a->inverseMass + b->inverseMass;
            // Two particles of zero inverse mass give 0, so no correction is asked of a spring
            // that can move neither end.
            const float m = sum != 0.0f ? 1.0f / sum : 0.0f;
            // The bounds hold for the accumulated impulse, not for one sweep's change, so a sweep
            // may take back what an earlier one gave. Pulling together is unlimited, pushing apart
            // nearly absent.
            float lower = -kClothsolverStretchPush, upper = kPholmFloatMax;
            // Cross springs may only push. One longer than its reduced rest length, with its ends
            // at relative rest, wants a positive impulse, which the upper bound of 0 removes.
            if (s->kind == kPholmClothCross) {
                lower = -kPholmFloatMax;
                upper = 0.0f;
            }
            const float old = s->impulse;
            const float next = clothsolverClamp(old, (s->target - speed) * m, lower, upper);
            s->impulse = next;
            const float delta = next - old;
            clothsolverAddScaled(&a->acceleration, s->direction, delta * a->inverseMass);
            clothsolverAddScaled(&b->acceleration, s->direction, -delta * b->inverseMass);
        }
    }
}
