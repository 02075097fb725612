// ContactJoint: the constraint of one contact point of two bodies: a normal
// row that keeps them from passing through each other, two friction rows
// bounded by the normal impulse times the friction coefficient, position
// correction for overlap, a one-step restitution bounce, and warm starting
// from the previous step's impulses.
//
// The normal is the contact record's: from B towards A, the direction that
// pushes A out of B, so that the point on B is point + depth x normal and
// (pB - pA) . normal = depth. Body B null is the fixed world.
//
// Game code may refresh a contact with a drive record instead: the contact
// then never pushes along its normal and drives the bodies' relative
// tangential speed along the drive direction.
//
// Contact joints come from their own free list of the physics pool
// (PholmContactJoint_Alloc).
#pragma once

#include "physics/dynamics/joint.h"
#include "physics/pholmpool.h"

#include <cstddef>
#include <cstdint>

// A contact's drive, owned by its user and read by the joint.
struct PholmContactDrive {
    float normal[3];
    float reserved0;
    float direction[3];
    float reserved1;
    float sideLimit;    // bounds the impulse across the drive direction
    float driveLimit;   // bounds the impulse along it
    float driveTarget;  // the relative tangential speed driven towards
};

class ContactJoint : public Joint {
public:
    // Blocks of the contact-joint pool.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Inactive; third coefficient 0.5, approach term 3.4028235e38,
    // restitution 0, impulses 0, no drive.
    ContactJoint(Entity* a, Entity* b, float frictionCoefficient, int32_t thirdKey);

    // A contact point (on A), its normal and depth; active.
    void Set(const PholmVec& p, const PholmVec& n, float d);
    // A driven contact: the drive's normal is the normal; active.
    void SetDrive(const PholmVec& p, const PholmContactDrive* record, float d);

    void UpdateAnchors() override {}
    // Normal row, then the two friction rows.
    void AddRows(PholmSolver* solver) override;
    // The three impulses back (the normal one 0 with a drive), and the
    // approach term from the normal row's velocity term.
    void ReadResults(PholmSolver* solver) override;

    alignas(16) float point[3];
    float depth;  // positive when the shapes overlap
    float normal[3];
    float friction;
    float thirdCoefficient;  // the material pair's third coefficient; kept only
    // The normal row's velocity term of the solves so far (see ReadResults);
    // a bounce uses it.
    float approachTerm;
    float restitution;  // the material pair's second coefficient
    int32_t featureKeys[3];
    float impulses[3];  // normal, first friction, second friction
    const PholmContactDrive* drive = nullptr;
};
