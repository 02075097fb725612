/*
 * Turns the overlap of two entities into contact joints that persist from step to step. Collide
 * filters the pair, has the agent generate contacts, thins them out, then matches them by key to
 * the joints already held. The solver afterwards goes through the joints in AddConstraints and
 * ReadResults. Joint blocks circulate between the pair's contacts list and its spareContacts list,
 * so the pool is needed only when both run short. Thinning groups contacts by normal direction and
 * reduces the groups one by one.
 */
#include "physics/dynamics/entitypair.h"

#include "physics/collision/agent.h"
#include "physics/collision/geom.h"
#include "physics/collision/pholmcontact.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/pholmcallbacks.h"
#include "physics/dynamics/pholmlists.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

using PairJoints = PholmNodeLinks<Joint>;

// Sizes the contact storage, the reduced storage and the array of kept joints in Collide and
// PholmContacts_Reduce, so those buffers have to change together.
constexpr int kEntityPairContacts = 128;
constexpr int kEntityPairReduceMost = 512;
// Matches what PholmContacts_ReduceCluster can emit for a larger group: the deepest contact plus
// two extremes on each of two axes.
constexpr int kEntityPairClusterKeep = 5;
// The contact blocks a body pair short of blocks makes sure of at once.
constexpr uint32_t kEntityPairReserve = uint32_t(kEntityPairClusterKeep);
// Depths below this mean the shapes are apart.
constexpr float kEntityPairTouching = -1.1920929e-7f;

// The kind test must come before the cast, since only kind 1 entities are RigidBody objects.
inline bool entitypairDynamic(const Entity* e) {
    return e && e->kind == kPholmEntityRigidBody && static_cast<const RigidBody*>(e)->IsDynamic();
}

// A missing entity counts as asleep, while an entity that is not a rigid body counts as awake and
// so keeps its pair colliding.
inline bool entitypairAsleep(const Entity* e) {
    return !e || (e->kind == kPholmEntityRigidBody && static_cast<const RigidBody*>(e)->IsAsleep());
}

// The integer part of (n + 1) x 2.495, kept within the five cells.
inline uint32_t entitypairCell(float n) {
    // Maps -1 to 0, 0 to 2 (from 2.495) and 1 to 4 (from 4.99). The negated test below also sends
    // a NaN to cell 0, and larger values are capped at 4.
    const float v = (n + 1.0f) * 2.495f;
    if (!(v > 0.0f))
        return 0;
    return v >= 4.0f ? 4u : uint32_t(v);
}

// Reads back the bits that PholmContacts_Reduce stored in the w word. They are copied as raw bytes
// because they are an integer, not a float value.
inline uint32_t entitypairKeyOf(const PholmContact* c) {
    uint32_t key;
    std::memcpy(&key, &c->pointA.w, sizeof key);
    return key;
}

// A full list drops the contact silently, so callers need no check of their own.
inline void entitypairAppend(PholmContactList* out, const PholmContact* c) {
    if (out->count < out->capacity)
        PholmContact_Copy(&out->records[out->count++], c);
}

inline float entitypairDot(const PholmVec& a, const PholmVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline PholmVec entitypairCross(const PholmVec& a, const PholmVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f};
}

// Removes contacts[i] from a group of n (the last takes its place).
inline void entitypairTake(PholmContact** contacts, int* n, int i) { contacts[i] = contacts[--*n]; }

// Finds the contact by address and does nothing when it is not in the group. As above, the order
// of the remaining contacts is not kept.
inline void entitypairTake(PholmContact** contacts, int* n, const PholmContact* c) {
    for (int i = 0; i < *n; ++i)
        if (contacts[i] == c) {
            entitypairTake(contacts, n, i);
            return;
        }
}

// The joint of a contact's three keys.
inline bool entitypairSameKeys(const ContactJoint* j, const PholmContact& c) {
    return j->featureKeys[0] == c.userIdA && j->featureKeys[1] == c.userIdB &&
           j->featureKeys[2] == int32_t(c.featureKey);
}

}  // namespace

// ---- Pairs ---------------------------------------------------------------------

void* EntityPair::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void EntityPair::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

BodyPair::BodyPair(Entity* a, Entity* b) : EntityPair(kPholmPairBody) {
    entityA = a;
    entityB = b;
}

BodyPair::~BodyPair() {
    delete agent;
    FreeSpareContacts();
    while (ContactJoint* j = contacts) {
        // The link is read before the delete, since it lives inside the joint being destroyed.
        contacts = static_cast<ContactJoint*>(j->next);
        delete j;
    }
}

ContactJoint* BodyPair::NewContact(float friction, int32_t thirdKey) {
    ContactJoint* spare = spareContacts;
    if (!spare)
        return new ContactJoint(entityA, entityB, friction, thirdKey);
    spareContacts = static_cast<ContactJoint*>(spare->next);
    // The old joint is destroyed and a new one built in the same block, so no impulse or key of
    // the former contact carries over and the pool is not touched.
    spare->~ContactJoint();
    return ::new (static_cast<void*>(spare)) ContactJoint(entityA, entityB, friction, thirdKey);
}

// Makes sure there are blocks for the contacts without a kept joint. Joints still in the contacts
// list count as blocks, because Collide recycles them for new contacts; this must therefore run
// after the kept joints have been unlinked.
void BodyPair::TopUpSpareContacts(uint32_t count, ContactJoint* const* kept) {
    uint32_t needed = 0;
    for (uint32_t i = 0; i < count; ++i)
        needed += kept[i] ? 0u : 1u;
    uint32_t blocks = 0;
    // Both counts stop at the number needed, so long lists are not walked to the end.
    for (const Joint* j = contacts; j && blocks < needed; j = j->next)
        ++blocks;
    for (const Joint* j = spareContacts; j && blocks < needed; j = j->next)
        ++blocks;
    if (blocks >= needed)
        return;
    // Short: enough blocks come at once for the pair to hold the contacts a
    // reduced cluster keeps, so that a resting pair whose contacts come and
    // go is not back at the pool.
    const uint32_t held = count - needed;
    // With 2 contacts, none kept and no blocks, n runs from 0 to 4 and five blocks are fetched.
    // With 7 contacts, 4 kept and 1 block at hand, n runs from 5 to 6 and the two missing ones are
    // fetched.
    const uint32_t most = count > kEntityPairReserve ? count : kEntityPairReserve;
    for (uint32_t n = blocks + held; n < most; ++n) {
        void* block = PholmContactJoint_Alloc();
        // A partial top-up is acceptable: the spares made so far stay linked, and Collide copes
        // with a contact that gets no joint.
        if (!block)
            return;
        auto* spare = ::new (block) ContactJoint(entityA, entityB, 0.0f, 0);
        spare->next = spareContacts;
        spareContacts = spare;
    }
}

void BodyPair::FreeSpareContacts() {
    while (ContactJoint* j = spareContacts) {
        spareContacts = static_cast<ContactJoint*>(j->next);
        delete j;
    }
}

// The class's operator new is noexcept, so when the pool has no block the constructor is skipped
// and the result is null.
BodyPair* BodyPair::Create(Entity* a, Entity* b) { return new BodyPair(a, b); }

void BodyPair::ReleaseAgent() {
    delete agent;
    // Cleared so that the next Collide that is not skipped creates a new agent. The joints in
    // contacts are left in place.
    agent = nullptr;
    FreeSpareContacts();
}

void BodyPair::DebugDraw() {
    if (agent)
        agent->DebugDraw();
}

void BodyPair::AddConstraints(PholmSolver* solver) {
    for (Joint* j = contacts; j; j = j->next)
        if (j->active)
            j->AddRows(solver);
}

void BodyPair::ReadResults(PholmSolver* solver) {
    // Uses the same active test as AddConstraints, so active must not change between the two calls
    // or results would be read for joints that added no rows.
    for (Joint* j = contacts; j; j = j->next)
        if (j->active)
            j->ReadResults(solver);
}

void BodyPair::Collide(PholmWorld* world) {
    Entity* a = entityA;
    Entity* b = entityB;
    if (entitypairAsleep(a) && entitypairAsleep(b))
        return;  // sleeping pairs keep their joints

    // A skipped pair does not return early: it goes on with an empty list, which retires the
    // joints it still holds.
    bool skip = !entitypairDynamic(a) && !entitypairDynamic(b);
    if (a && b) {
        const int ga = a->GetGroup(), gb = b->GetGroup();
        // Either side's mask is enough to refuse. If b is in group 3, bit 3 of a's mask (0x0008)
        // blocks the pair.
        skip = skip || ((a->ignoreGroups >> gb) & 1) || ((b->ignoreGroups >> ga) & 1) ||
               !world->GroupsCollide(ga, gb);
    } else {
        skip = true;
    }
    PholmCallBacks* callBacks = g_pholmSettings.callBacks;
    if (callBacks && !callBacks->AllowCollision(a, b))
        skip = true;

    PholmContact storage[kEntityPairContacts];
    PholmContactList list;
    list.Init(storage, kEntityPairContacts);
    if (!skip) {
        // Created on first need and then reused, so a pair that is filtered out from the start
        // never builds one.
        if (!agent)
            agent = Agent::Create(a->geom, b->geom);
        if (agent)
            agent->GenerateContacts(&list);
    }
    PholmContacts_Reduce(&list);
    // The callback receives the reduced list itself before any matching, so changes it makes to
    // the records carry through to the joints below.
    if (list.count > 0 && callBacks)
        callBacks->Contacts(this, &list);

    // Persisting contacts keep their joints (and impulses); the others get
    // new ones; joints whose contact is gone end (their blocks kept as
    // spares). The matches are found first, so that the blocks of the joints
    // left over serve the new contacts.
    ContactJoint* kept[kEntityPairContacts];
    for (uint32_t i = 0; i < list.count; ++i) {
        const PholmContact& c = list.records[i];
        ContactJoint* joint = nullptr;
        for (Joint* j = contacts; j; j = j->next) {
            if (entitypairSameKeys(static_cast<ContactJoint*>(j), c)) {
                joint = static_cast<ContactJoint*>(j);
                break;
            }
        }
        if (joint) {
            // Unlinking the match keeps a second contact with equal keys from claiming the same
            // joint, and leaves only unmatched joints in contacts.
            Joint* head = contacts;
            PholmList_Unlink<PairJoints>(&head, static_cast<Joint*>(joint));
            contacts = static_cast<ContactJoint*>(head);
        }
        kept[i] = joint;
    }
    TopUpSpareContacts(list.count, kept);
    Joint* fresh = nullptr;
    for (uint32_t i = 0; i < list.count; ++i) {
        const PholmContact& c = list.records[i];
        const PholmMaterialPair* entry =
            PholmMaterial_GetPair(int8_t(c.materialA), int8_t(c.materialB));
        ContactJoint* joint = kept[i];
        if (joint) {
            joint->restitution = entry->secondCoefficient;
        } else {
            // One leftover joint is moved to the front of the spares, where NewContact picks it up
            // at once. This is the recycling that TopUpSpareContacts counted on.
            if (ContactJoint* stale = contacts) {
                Joint* head = contacts;
                PholmList_Unlink<PairJoints>(&head, static_cast<Joint*>(stale));
                contacts = static_cast<ContactJoint*>(head);
                stale->next = spareContacts;
                spareContacts = stale;
            }
            joint = NewContact(entry->friction, int32_t(c.featureKey));
            // Out of blocks: this contact goes without a joint in this step, and the others are
            // still handled.
            if (!joint)
                continue;
            joint->featureKeys[0] = c.userIdA;
            joint->featureKeys[1] = c.userIdB;
        }
        joint->Set(c.pointA, c.normal, c.depth);
        joint->friction = entry->friction;
        joint->thirdCoefficient = entry->thirdCoefficient;
        PholmList_Push<PairJoints>(&fresh, static_cast<Joint*>(joint));
    }
    // There can be more old joints than new contacts; the rest become spares here. Contacts is
    // empty afterwards, so the assignment below loses nothing.
    while (ContactJoint* j = contacts) {
        contacts = static_cast<ContactJoint*>(j->next);
        j->next = spareContacts;
        spareContacts = j;
    }
    contacts = static_cast<ContactJoint*>(fresh);
}

// ---- Contact reduction -----------------------------------------------------------

PholmContact* PholmContact_Copy(PholmContact* destination, const PholmContact* source) {
    *destination = *source;
    return destination;
}

// Reorders and shrinks the caller's pointer array while it works, but leaves the contact records
// alone. Groups of up to five pass through whole.
void PholmContacts_ReduceCluster(PholmContact** contacts, int n, PholmContactList* out) {
    if (n <= kEntityPairClusterKeep) {
        for (int i = 0; i < n; ++i)
            entitypairAppend(out, contacts[i]);
        return;
    }
    int deepest = 0;
    for (int i = 1; i < n; ++i)
        if (contacts[i]->depth > contacts[deepest]->depth)
            deepest = i;
    // Taken out of the candidates once emitted, so the searches below cannot choose it again.
    entitypairAppend(out, contacts[deepest]);
    entitypairTake(contacts, &n, deepest);

    // Refers to the contact record, not the array slot, so it stays valid when entitypairTake
    // shuffles the pointers. Any member would do roughly, as the group shares a cell of normals.
    const PholmVec& normal = contacts[0]->normal;
    const PholmVec h = {normal.x > 0.0f ? -1.0f : 1.0f, 1.0f, 1.0f, 1.0f};
    // For normal (0, 1, 0), h is (1, 1, 1), which gives t1 = (1, 0, -1) and t2 = (1, 0, 1).
    // Neither is normalised: projections are compared only along one axis at a time, so its length
    // does not affect which is smallest or largest.
    const PholmVec t1 = entitypairCross(normal, h);
    const PholmVec t2 = entitypairCross(t1, normal);
    const PholmVec* tangents[2] = {&t1, &t2};
    const PholmContact* chosen[4] = {};
    for (int k = 0; k < 2; ++k) {
        const PholmVec& t = *tangents[k];
        // Extremes among the touching contacts and among the separated ones
        // (the first found wins ties).
        const PholmContact *touchMin = nullptr, *touchMax = nullptr;
        const PholmContact *apartMin = nullptr, *apartMax = nullptr;
        float touchLo = 0.0f, touchHi = 0.0f, apartLo = 0.0f, apartHi = 0.0f;
        for (int i = 0; i < n; ++i) {
            const PholmContact* c = contacts[i];
            const float d = entitypairDot(c->pointA, t);
            if (c->depth >= kEntityPairTouching) {
                if (!touchMin || d < touchLo) {
                    touchMin = c;
                    touchLo = d;
                }
                if (!touchMax || d > touchHi) {
                    touchMax = c;
                    touchHi = d;
                }
            } else {
                if (!apartMin || d < apartLo) {
                    apartMin = c;
                    apartLo = d;
                }
                if (!apartMax || d > apartHi) {
                    apartMax = c;
                    apartHi = d;
                }
            }
        }
        if (touchMin && touchMin == touchMax) {
            // One touching contact serves one side only.
            const float toMax = apartMax ? std::fabs(touchLo - apartHi) : 0.0f;
            const float toMin = apartMin ? std::fabs(touchLo - apartLo) : 0.0f;
            if (toMax > toMin)
                touchMin = nullptr;
            else
                touchMax = nullptr;
        }
        if (apartMin && apartMin == apartMax)
            apartMax = nullptr;
        // A touching contact has priority at either end; a separated one only fills an end left
        // open.
        const PholmContact* lo = touchMin ? touchMin : apartMin;
        const PholmContact* hi = touchMax ? touchMax : apartMax;
        // A separated contact that was chosen leaves the candidates, so the second axis cannot
        // pick it again.
        if (lo && !touchMin)
            entitypairTake(contacts, &n, lo);
        if (hi && !touchMax)
            entitypairTake(contacts, &n, hi);
        chosen[k * 2] = lo;
        chosen[k * 2 + 1] = hi;
    }
    for (const PholmContact* c : chosen)
        if (c)
            entitypairAppend(out, c);
}

void PholmContacts_Reduce(PholmContactList* list) {
    const int n = int(list->count);
    // Small lists need no thinning, and the upper bound protects the fixed pointer array below. In
    // both cases the list is left as it is.
    if (n <= kEntityPairClusterKeep || n > kEntityPairReduceMost)
        return;
    PholmContact* pointers[kEntityPairReduceMost];
    for (int i = 0; i < n; ++i) {
        PholmContact* c = &list->records[i];
        // Each cell is at most 4, so the three fields cannot overlap. Normal (0, 1, 0) has cells
        // 2, 4, 2 and key 2 + 8192 + 8388608 = 8396802.
        const uint32_t key = entitypairCell(c->normal.x) | entitypairCell(c->normal.y) << 11 |
                             entitypairCell(c->normal.z) << 22;
        // The w word of pointA serves as storage for the key; the projections in the cluster step
        // use only x, y and z.
        std::memcpy(&c->pointA.w, &key, sizeof key);
        pointers[i] = c;
    }
    // Results are collected apart from the list, because the pointers still refer to its records;
    // writing them back early would overwrite contacts not yet examined.
    PholmContact reducedStorage[kEntityPairContacts];
    PholmContactList reduced;
    reduced.Init(reducedStorage, kEntityPairContacts);
    for (int start = 0; start < n;) {
        const uint32_t key = entitypairKeyOf(pointers[start]);
        int end = start + 1;
        // Swaps equal keys forward so that start to end - 1 is one group. Keys A, B, A become A,
        // A, B with end = 2, and the next round starts at B.
        for (int j = end; j < n; ++j) {
            if (entitypairKeyOf(pointers[j]) != key)
                continue;
            PholmContact* moved = pointers[j];
            pointers[j] = pointers[end];
            pointers[end++] = moved;
        }
        PholmContacts_ReduceCluster(&pointers[start], end - start, &reduced);
        start = end;
    }
    const uint32_t kept = reduced.count < list->capacity ? reduced.count : list->capacity;
    for (uint32_t i = 0; i < kept; ++i)
        PholmContact_Copy(&list->records[i], &reduced.records[i]);
    list->count = kept;
}
