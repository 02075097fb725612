/*
 * Moves a group of bodies and joints in and out of the world together and swaps the whole body for
 * its pieces when it breaks. AddBody stores the pieces' poses relative to body 0, so the whole
 * object must be added first. RequestBreak only marks the break, and Update carries it out.
 * AddToWorld and RemoveFromWorld choose what to handle from the same flags, so broken must not
 * change between adding and removing.
 */
#include "physics/dynamics/contraption.h"

#include "physics/dynamics/entity.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include "davade/qomath/qomtx.h"

void Contraption::AddBody(Entity* entity) {
    if (!entity || entity->kind != kPholmEntityRigidBody)
        return;
    if (!bodies.Append(entity))
        return;
    entity->ownerController = this;
    if (IsArmed() && bodies.count > 1) {
        QoMtx inverse, local;
        // A piece at x = 12 beside an unturned body 0 at x = 10 stores x = 2; if body 0 has moved
        // to 50 at the break, Update places the piece at 52.
        QoMtxInvAffine(&inverse, &bodies.items[0]->GetMatrix());
        PholmMtxMul(&local, &entity->GetMatrix(), &inverse);
        entity->SetMatrix(local);
    }
}

void Contraption::AddToWorld(PholmWorld* w) {
    if (!w || world || bodies.count == 0)
        return;
    world = w;
    if (Intact()) {
        w->AddEntity(bodies.items[0]);
        return;
    }
    for (int i = 0; i < joints.count; ++i) {
        const Joint* j = joints.items[i];
        if (j && !j->bodiesCollide && Simulated(j))
            w->IgnorePair(j->bodyA, j->bodyB);
    }
    for (int i = 0; i < joints.count; ++i)
        if (Simulated(joints.items[i]))
            w->AddJoint(joints.items[i]);
    for (int i = broken ? 1 : 0; i < bodies.count; ++i)
        w->AddEntity(bodies.items[i]);
}

bool Contraption::Simulated(const Joint* j) const {
    return j && !(broken && (j->bodyA == bodies.items[0] || j->bodyB == bodies.items[0]));
}

void Contraption::RemoveFromWorld(PholmWorld* w) {
    // The argument is only tested for null; removal goes through the stored world.
    if (!w || !world)
        return;
    if (Intact()) {
        world->RemoveEntity(bodies.items[0]);
    } else {
        for (int i = 0; i < joints.count; ++i)
            if (Simulated(joints.items[i]))
                world->RemoveJoint(joints.items[i]);
        for (int i = broken ? 1 : 0; i < bodies.count; ++i)
            world->RemoveEntity(bodies.items[i]);
    }
    world = nullptr;
}

void Contraption::SetMatrix(const QoMtx& m) {
    if (!breakable) {
        Vehicle::SetMatrix(m);
        return;
    }
    if (bodies.count == 0)
        return;
    QoMtx placed;
    const QoMtx identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    PholmController_Place(&placed, identity, m);
    bodies.items[0]->SetMatrix(placed);
}

void Contraption::DebugText() {
    int first = 0, last = bodies.count;
    // While a break is pending the range covers all bodies, and the world test below leaves out
    // the pieces.
    if (breakable && !broken && !breakPending)
        last = bodies.count > 0 ? 1 : 0;
    else if (broken)
        first = 1;
    for (int i = first; i < last; ++i)
        if (bodies.items[i]->world)
            bodies.items[i]->DebugText();
}

void Contraption::RequestBreak(int* result) {
    if (!IsArmed())
        return;
    breakPending = 1;
    if (result)
        *result = 0;
}

void Contraption::Update(PholmWorld*, float) {
    if (!breakPending || bodies.count == 0)
        return;
    // Saved because RemoveFromWorld clears the member. Removal must come before broken is set, so
    // that it takes out body 0, and AddToWorld after it, so that it adds the pieces. Outside a
    // world both calls do nothing, but the pieces are still placed.
    PholmWorld* w = world;
    RemoveFromWorld(w);
    Entity* whole = bodies.items[0];
    const PholmDynamics* d = PholmEntity_GetDynamics(whole);
    const PholmVec velocity = d ? d->linearVelocity : PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 1; i < bodies.count; ++i) {
        Entity* piece = bodies.items[i];
        QoMtx placed;
        PholmMtxMul(&placed, &piece->GetMatrix(), &whole->GetMatrix());
        piece->SetMatrix(placed);
        if (inheritVelocity)
            if (PholmDynamics* pd = PholmEntity_GetDynamics(piece))
                pd->linearVelocity = velocity;
    }
    broken = 1;
    AddToWorld(w);
    breakPending = 0;
}
