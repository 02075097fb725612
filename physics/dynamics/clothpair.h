// ClothBodyPair: a cloth and another entity whose boxes overlap. Every solve
// of their island the pair collides the cloth's shape with a rigid body's
// shape and turns each contact into cloth records in the solver's list: one
// along the contact normal that keeps the touched cloth triangle out of the
// body, and, for a penetrating contact, two friction records across it. A
// record is found again by its particle ids, body and kind, so that a
// contact that persists keeps its impulse.
//
// With its inline contact storage the pair is larger than the pool's
// largest class: the pool takes it through its large-block hooks.
#pragma once

#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/entitypair.h"

class Cloth;
class RigidBody;

constexpr uint32_t kPholmClothPairContacts = 256;

class ClothBodyPair : public EntityPair {
public:
    // Pair kind 16: the cloth is whichever entity is one (the first when
    // both are), the body the other one when it is a rigid body.
    ClothBodyPair(Entity* a, Entity* b);

    // The contacts of the cloth's shape against the body's, through an
    // agent made for the call (with the single-point switch set for a mesh
    // cloth); none with the body the cloth hangs from.
    void Collide(PholmWorld* world) override;
    // The cloth records of the contacts.
    void AddConstraints(PholmSolver* solver) override;

    uint32_t reserved = 0;
    PholmContactList contacts;
    PholmContact storage[kPholmClothPairContacts];
    Cloth* cloth = nullptr;
    RigidBody* body = nullptr;
};
