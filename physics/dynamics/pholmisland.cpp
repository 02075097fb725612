/*
 * Islands group entities with the joints and pairs that link them, so that each group is solved,
 * put to sleep or woken as a unit. Solve runs BeginSolve, AddRows, the solver and EndSolve in that
 * order on the world's shared solver, whose row counter and cloth list carry state from one stage
 * to the next. The awake bit is dropped when a solve begins and set again by whatever still needs
 * solving; if it is still clear at the end, the island sleeps.
 */
#include "physics/dynamics/pholmisland.h"

#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmlists.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

namespace {

using IslandEntities = PholmIslandLinks;
using IslandJoints = PholmNodeLinks<Joint>;
using IslandPairs = PholmNodeLinks<EntityPair>;
using IslandList = PholmNodeLinks<PholmIsland>;

inline bool islandIsBody(const Entity* e) { return e->kind == kPholmEntityRigidBody; }

// False for anything that is not a rigid body as well, so "not asleep" alone does not mean an
// awake body; Merge and EndSolve test the kind too.
inline bool islandBodyAsleep(const Entity* e) {
    return islandIsBody(e) && static_cast<const RigidBody*>(e)->IsAsleep();
}

// Clears a body's asleep bit and sleep counter.
inline void islandWakeBody(Entity* e) {
    // The cast is unchecked: callers test islandIsBody first.
    auto* body = static_cast<RigidBody*>(e);
    body->stateFlags = uint8_t(body->stateFlags & ~kPholmBodyAsleep);
    body->sleepCounter = 0;
}

}  // namespace

// Being noexcept, a null from the pool makes the new expression yield null without running the
// constructor.
void* PholmIsland::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmIsland::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

void PholmIsland::PushOn(PholmIsland** islandList) { PholmList_Push<IslandList>(islandList, this); }

void PholmIsland::UnlinkFrom(PholmIsland** islandList) {
    PholmList_Unlink<IslandList>(islandList, this);
}

// The entity must have left its former island first: nothing here unlinks it from that list.
void PholmIsland::AddEntity(Entity* entity) {
    if (!entity || entity->island == this || entity->GetMotionBits() == 1)
        return;
    entity->island = this;
    // RemoveEntity does not take this bit back, so it outlasts the entity's membership.
    if (entity->layer & kPholmLayerHalfSteps)
        flags = uint16_t(flags | kPholmIslandHalfSteps);
    PholmList_Push<IslandEntities>(&entities, entity);
    if (!islandBodyAsleep(entity))
        SetAwake();
}

// Unlinks the entity only; its pairs and joints stay in the island's lists.
Entity* PholmIsland::RemoveEntity(Entity* entity) {
    if (!entity)
        return nullptr;
    PholmList_Unlink<IslandEntities>(&entities, entity);
    entity->island = nullptr;
    return entity;
}

// The pair is not deleted: it passes to the caller.
EntityPair* PholmIsland::RemovePair(EntityPair* pair) {
    PholmList_Unlink<IslandPairs>(&pairs, pair);
    return pair;
}

// Wakes the bodies paired with the entity in this island, but not the entity itself.
void PholmIsland::WakeNeighbours(const Entity* entity) {
    SetAwake();
    for (EntityPair* p = pairs; p; p = p->next) {
        if (!p->Involves(entity))
            continue;
        Entity* other = p->entityA == entity ? p->entityB : p->entityA;
        if (!other || !islandIsBody(other))
            continue;
        islandWakeBody(other);
        // A body that AddEntity turned away may have no island.
        if (other->island)
            other->island->SetAwake();
    }
}

void PholmIsland::WakeAll() {
    for (Entity* e = entities; e; e = e->islandNext)
        if (islandIsBody(e))
            islandWakeBody(e);
    SetAwake();
}

void PholmIsland::Sleep() {
    flags = uint16_t(flags & ~kPholmIslandAwake);
    for (EntityPair* p = pairs; p; p = p->next)
        p->ReleaseAgent();
}

PholmIsland* PholmIsland::Delete(bool freeIsland) {
    // Takes the head each time, because deleting a pair also destroys its next link. Entities and
    // joints are not touched.
    while (EntityPair* p = pairs) {
        PholmList_Unlink<IslandPairs>(&pairs, p);
        delete p;
    }
    if (freeIsland)
        delete this;
    return this;
}

void PholmIsland::Merge(PholmIsland* other, PholmIsland** islandList) {
    if (!other || other == this)
        return;
    // The awake bit is not copied; the loop below derives it from the members that move over.
    flags = uint16_t(flags | (other->flags & (kPholmIslandHalfSteps | kPholmIslandImpact)));
    otherPairs = uint8_t(otherPairs | other->otherPairs);
    for (Entity* e = other->entities; e; e = e->islandNext) {
        e->island = this;
        if ((islandIsBody(e) && !islandBodyAsleep(e)) || e->kind == kPholmEntityCloth)
            SetAwake();
    }
    PholmList_Append<IslandEntities>(&entities, other->entities);
    PholmList_Append<IslandJoints>(&joints, other->joints);
    PholmList_Append<IslandPairs>(&pairs, other->pairs);
    // Without these resets Delete would destroy the pairs that now belong to this island.
    other->entities = nullptr;
    other->joints = nullptr;
    other->pairs = nullptr;
    other->UnlinkFrom(islandList);
    other->Delete(true);
}

void PholmIsland::Solve(PholmWorld* world, float dt) {
    PholmSolver* solver = world->solver;
    BeginSolve(world, dt);
    AddRows(solver, 0);
    // A zero step passes 0 as the inverse instead of dividing by zero.
    solver->Prepare(dt != 0.0f ? 1.0f / dt : 0.0f);
    solver->Solve(world->solverIterations);
    EndSolve(world, dt, 0);
}

bool PholmIsland::CanShareSolve() const {
    if (joints || (flags & kPholmIslandHalfSteps))
        return false;
    // Body pairs are of rigid bodies, and the members of an island with
    // pairs and no joints are their entities; an island of neither is one
    // entity.
    if (otherPairs)
        return false;
    // An island with pairs, an empty one or a single body qualifies; a lone cloth, or two bodies
    // without a pair, does not.
    return pairs || !entities || (islandIsBody(entities) && !entities->islandNext);
}

void PholmIsland::BeginSolve(PholmWorld* world, float dt) {
    PholmSolver* solver = world->solver;
    flags = uint16_t(flags & ~kPholmIslandAwake);
    const bool frozen = g_pholmSettings.freeze != 0;

    // The pairs and their records lie apart in memory: the next pair is
    // fetched while this one collides, and the records of the one after.
    for (EntityPair* p = pairs; p; p = p->next) {
        if (EntityPair* n = p->next) {
            // A prefetch of a null address does not fault, so the last pair needs no test.
            __builtin_prefetch(n->next);
            if (n->pairKind == kPholmPairBody) {
                const auto* b = static_cast<const BodyPair*>(n);
                __builtin_prefetch(b->agent);
                __builtin_prefetch(b->contacts);
            }
        }
        p->Collide(world);
    }
    if (!frozen) {
        for (Entity* e = entities; e; e = e->islandNext) {
            if (e->kind == kPholmEntityCloth) {
                SetAwake();
                bool listed = false;
                // A cloth is listed at most once; when the list is full it is left out but still
                // begins its step.
                for (int i = 0; i < solver->clothCount; ++i)
                    listed = listed || solver->cloths[i] == e;
                if (!listed && solver->clothCount < solver->clothCapacity)
                    solver->cloths[solver->clothCount++] = e;
            }
            e->BeginStep(dt);
        }
    }
    // Cloth pairs add their constraints once every entity has begun its step; AddRows skips them
    // and then sets the row counter itself.
    for (EntityPair* p = pairs; p; p = p->next)
        if (p->pairKind == kPholmPairCloth)
            p->AddConstraints(solver);
}

void PholmIsland::AddRows(PholmSolver* solver, int32_t firstRow) {
    solver->rowCount = firstRow;
    for (Joint* j = joints; j; j = j->next)
        if (j->active)
            j->AddRows(solver);
    for (EntityPair* p = pairs; p; p = p->next)
        if (p->pairKind != kPholmPairCloth)
            p->AddConstraints(solver);
}

void PholmIsland::EndSolve(PholmWorld* world, float dt, int32_t firstRow) {
    PholmSolver* solver = world->solver;
    const bool frozen = g_pholmSettings.freeze != 0;
    // Back to the row where AddRows started, so that results are read in the order the rows were
    // added, joints before pairs. A joint's active state must therefore not change in between.
    solver->rowCount = firstRow;
    for (Joint* j = joints; j; j = j->next)
        if (j->active)
            j->ReadResults(solver);
    for (EntityPair* p = pairs; p; p = p->next)
        p->ReadResults(solver);
    solver->rowCount = 0;

    for (Entity* e = entities; e; e = e->islandNext) {
        if (!frozen)
            e->EndStep(dt);
        // Boxes are refreshed even when frozen, after EndStep, so that the broad phase sees the
        // bounds the step left.
        if (e->proxy && e->geom && world->broadPhase) {
            PholmVec min, max;
            e->GetBounds(&min, &max);
            world->broadPhase->MoveProxy(e->proxy, min, max);
        }
        if (islandIsBody(e) && !islandBodyAsleep(e))
            SetAwake();
    }
    solver->clothCount = 0;
    if (!IsAwake())
        Sleep();
}
