/*
 * Keeps the entities, joints, entity pairs and controllers of one simulation and advances them in
 * steps. The broad phase queues overlap events; UpdatePairs drains them, turning a new overlap
 * into a pair or a character's touch. A pair or joint between two movable bodies puts both in one
 * island through IslandFor, which merges at once, while a lost link just flags the island for
 * RebuildIslands to re-form at the next Step. Step runs the controllers, drains the events,
 * re-forms flagged islands, solves the awake ones through the shared solver and drains the events
 * again. The settings are global, so time scale, pause and callbacks apply to more than one world.
 */
#include "physics/dynamics/pholmworld.h"

#include "physics/collision/geom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmcallbacks.h"
#include "physics/dynamics/pholmisland.h"
#include "physics/dynamics/pholmlists.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qostr.h"

#include <cstring>
#include <functional>
#include <new>

namespace {

using WorldEntities = PholmNodeLinks<Entity>;
using WorldJoints = PholmNodeLinks<Joint>;
using WorldPairs = PholmNodeLinks<EntityPair>;
using WorldControllers = PholmNodeLinks<Controller>;

constexpr int kWorldGatherCandidates = 1024;
// GatherEntities stops when its list is full, so with more matching entities than these sizes the
// rest of the world's list is not drawn, printed or searched, without any notice.
constexpr int kWorldDebugDrawEntities = 5000;
constexpr int kWorldDebugTextEntities = 256;
constexpr int kWorldNameSearchEntities = 1024;
// Islands whose rows one solve takes together at most.
constexpr int kWorldSolveBatch = 8;
// The frame time bar's section of the physics.
constexpr int32_t kWorldTimeBarRow = -1;
constexpr int32_t kWorldTimeBarSection = 9;

inline bool worldIsStatic(const Entity* e) { return e->GetMotionBits() == 1; }

// The kind is tested before the cast because static_cast does no check of its own; on another kind
// IsDynamic would read a wrong object.
inline bool worldIsDynamicBody(const Entity* e) {
    return e->kind == kPholmEntityRigidBody && static_cast<const RigidBody*>(e)->IsDynamic();
}

// Group numbers index groupMasks and are shift counts too, so a negative one must be refused
// before either use.
inline bool worldValidGroup(int g) { return g >= 0 && g < 16; }

// a comes before b in the ignored-pair order.
inline bool worldKeyLess(const PholmPairKey& a, const PholmPairKey& b) {
    // std::less gives a total order even for pointers into unrelated objects, which the built-in <
    // does not promise. The binary search in FindIgnoredPair needs such an order.
    const std::less<const Entity*> less;
    if (a.lower != b.lower)
        return less(a.lower, b.lower);
    return less(a.higher, b.higher);
}

// The lower address goes first, so (a, b) and (b, a) give the same key and a pair is stored once
// whichever way it is named.
inline PholmPairKey worldKeyOf(const Entity* a, const Entity* b) {
    return std::less<const Entity*>()(a, b) ? PholmPairKey{a, b} : PholmPairKey{b, a};
}

// The pool is told the block's class both when allocating and when freeing, so a free has to pass
// the capacity the array was allocated with, not a newer one.
inline uint32_t worldKeysClass(int32_t capacity) {
    return PholmPoolClassOf(size_t(capacity) * sizeof(PholmPairKey));
}

// A joint's body that an island of world w can hold: one in w that is not
// static, else null. A joint to a body outside the world holds the other
// body as to a fixed one.
inline Entity* worldLinkable(const PholmWorld* w, Entity* e) {
    return e && e->world == w && !worldIsStatic(e) ? e : nullptr;
}

inline bool worldNames(const Joint* j, const Entity* e) { return j->bodyA == e || j->bodyB == e; }

// The joint has a body that is not in world w (yet).
inline bool worldJointWaits(const PholmWorld* w, const Joint* j) {
    return (j->bodyA && j->bodyA->world != w) || (j->bodyB && j->bodyB->world != w);
}

}  // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so whoever creates a world has to test the pointer.
void* PholmWorld::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmWorld::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

// ---- Construction ----------------------------------------------------------------

PholmWorld::PholmWorld(int maxEntities) {
    ResetGroupMasks();
    ignored = static_cast<PholmPairKey*>(
        PholmPool_Alloc(worldKeysClass(kPholmWorldFirstIgnoredCapacity)));
    // Capacity 0 after a failed allocation makes the first IgnorePair try the allocation again
    // instead of writing through null.
    ignoredCapacity = ignored ? kPholmWorldFirstIgnoredCapacity : 0;
    PholmMaterial_SetDefaults();
    broadPhase = new PholmBroadPhase(maxEntities);
    solver = new PholmSolver(kPholmSolverStoreBytes);
}

PholmWorld::~PholmWorld() {
    // Events still queued are handled while the broad phase, the solver and the islands exist, so
    // the callbacks still hear of them.
    UpdatePairs();
    delete solver;
    solver = nullptr;
    delete broadPhase;  // clears the proxy links
    // With a null broad phase, UpdatePairs returns at once if anything below leads back to it.
    broadPhase = nullptr;
    if (ignored)
        PholmPool_Free(ignored, worldKeysClass(ignoredCapacity));
    ignored = nullptr;
    // The head is read again on each pass, so the loop ends because the body takes the island off
    // the list. Joints are unlinked here but not deleted, unlike in RemoveJointsOf.
    while (PholmIsland* island = islands) {
        while (Joint* j = island->joints)
            PholmList_Unlink<WorldJoints>(&island->joints, j);
        while (Entity* e = island->entities)
            island->RemoveEntity(e);
        island->UnlinkFrom(&islands);
        island->Delete(true);
    }
    while (PholmIsland* spare = spareIslands) {
        // The next link has to be read before the delete frees the island that holds it.
        spareIslands = spare->next;
        delete spare;
    }
    while (Joint* j = looseJoints)
        PholmList_Unlink<WorldJoints>(&looseJoints, j);
    while (Controller* c = controllers)
        PholmList_Unlink<WorldControllers>(&controllers, c);
    // The entities outlive the world. Clearing their world pointer lets AddEntity of another world
    // accept them, and no link to a deleted island or proxy stays behind.
    while (Entity* e = entities) {
        PholmList_Unlink<WorldEntities>(&entities, e);
        e->world = nullptr;
        e->island = nullptr;
        e->proxy = nullptr;
    }
}

void PholmWorld::SetTimeScale(float scale) { g_pholmSettings.timeScale = scale; }

// Returns the callbacks just installed, not the ones they replace.
PholmCallBacks* PholmWorld::SetCallBacks(PholmCallBacks* callBacks) {
    g_pholmSettings.callBacks = callBacks;
    return callBacks;
}

// ---- Group masks -----------------------------------------------------------------

void PholmWorld::ResetGroupMasks() {
    for (uint32_t& m : groupMasks)
        m = 0xFFFFFFFFu;
}

void PholmWorld::EnableGroupPair(int8_t f, int8_t g) {
    if (!worldValidGroup(f) || !worldValidGroup(g))
        return;
    // Both directions are written, which keeps the table symmetric: for groups 2 and 5, mask 2
    // gains bit 5 (0x20) and mask 5 gains bit 2 (0x04). NewOverlap relies on this, as it reads one
    // direction.
    groupMasks[f] |= 1u << g;
    groupMasks[g] |= 1u << f;
}

void PholmWorld::DisableGroupPair(int8_t f, int8_t g) {
    if (!worldValidGroup(f) || !worldValidGroup(g))
        return;
    groupMasks[f] &= ~(1u << g);
    groupMasks[g] &= ~(1u << f);
}

// A group out of range collides with nothing here, and GetGroupMask likewise answers 0 for it.
int PholmWorld::GroupsCollide(int f, int g) const {
    if (f < 0 || f >= kPholmWorldGroupMasks || g < 0 || g >= kPholmWorldGroupMasks)
        return 0;
    return (groupMasks[f] >> g) & 1;
}

uint32_t PholmWorld::GetGroupMask(int f) const {
    return f >= 0 && f < kPholmWorldGroupMasks ? groupMasks[f] : 0;
}

// ---- Entities --------------------------------------------------------------------

bool PholmWorld::AddEntity(Entity* entity) {
    if (!entity || entity->world)
        return false;
    // Set before the joints are looked at, because worldLinkable and worldJointWaits decide by
    // this pointer whether the entity belongs here.
    entity->world = this;
    ++entityCount;
    PholmList_Push<WorldEntities>(&entities, entity);
    if (broadPhase)
        broadPhase->AddEntity(entity);
    // Overlaps queued by now are turned into pairs before EntityAdded is reported, so AllowPair
    // can be called for an entity the callbacks have not yet been told about.
    UpdatePairs();
    if (PholmCallBacks* cb = g_pholmSettings.callBacks)
        cb->EntityAdded(entity);
    // A pair made just above may already have put the entity in an island; one that is still alone
    // gets an island of its own. Characters and static entities get none here.
    if (entity->kind != kPholmEntityCharacter && !worldIsStatic(entity) && !entity->island)
        if (PholmIsland* island = NewIsland())
            island->AddEntity(entity);
    // With no joint waiting for a body, the walk over the islands and their joints is skipped.
    if (waitingJoints > 0)
        LinkJointsOf(entity);
    return true;
}

void PholmWorld::LinkJointsOf(Entity* entity) {
    if (entity->island) {
        // A joint added while the entity was outside the world waits in the
        // island of its other body (that island joins the entity's), or in
        // the loose list when it had no other body to join.
        for (PholmIsland* island = islands; island;) {
            PholmIsland* next = island->next;
            bool holds = false;
            if (island != entity->island)
                for (const Joint* j = island->joints; j && !holds; j = j->next)
                    holds = worldNames(j, entity);
            if (holds)
                entity->island->Merge(island, &islands);  // frees the island, not the next
            island = next;
        }
        for (Joint* j = looseJoints; j;) {
            Joint* next = j->next;
            if (worldNames(j, entity)) {
                Entity* a = worldLinkable(this, j->bodyA);
                Entity* b = worldLinkable(this, j->bodyB);
                if (PholmIsland* island = IslandFor(a, b)) {
                    PholmList_Unlink<WorldJoints>(&looseJoints, j);
                    PholmList_Push<WorldJoints>(&island->joints, j);
                    island->AddEntity(a);
                    island->AddEntity(b);
                }
            }
            j = next;
        }
    }
    // Counted anew rather than lowered: a joint with both bodies outside still waits after one
    // arrives, and RemoveJoint and DeleteJoint leave the count alone. A count that is too high
    // costs no more than this walk.
    int32_t waiting = 0;
    for (const PholmIsland* island = islands; island; island = island->next)
        for (const Joint* j = island->joints; j; j = j->next)
            waiting += worldJointWaits(this, j) ? 1 : 0;
    for (const Joint* j = looseJoints; j; j = j->next)
        waiting += worldJointWaits(this, j) ? 1 : 0;
    waitingJoints = waiting;
}

void PholmWorld::RemoveEntity(Entity* entity) {
    if (!entity || entity->world != this)
        return;
    // Done first, while entity->island is still set, since that decides which lists are searched.
    // The joints found are deleted, so pointers to them held elsewhere become invalid.
    RemoveJointsOf(entity);
    if (PholmCallBacks* cb = g_pholmSettings.callBacks)
        cb->EntityRemoved(entity);
    // Comes before the overlaps are ended, while the island still holds the entity's pairs.
    if (entity->island)
        entity->island->WakeNeighbours(entity);
    if (broadPhase)
        broadPhase->RemoveEntity(entity);
    UpdatePairs();
    // The island is read again because UpdatePairs can change it. The entity may have been what
    // connected the others, so the island is flagged and the next Step splits it if needed; an
    // empty one is freed now.
    if (PholmIsland* island = entity->island) {
        island->flags = uint16_t(island->flags | kPholmIslandAwake | kPholmIslandRebuild);
        island->RemoveEntity(entity);
        if (island->IsEmpty()) {
            island->UnlinkFrom(&islands);
            island->Delete(true);
        }
    }
    // The solver keeps contact records of a cloth from solve to solve; left in its list they would
    // refer to an entity that has gone.
    if (entity->kind == kPholmEntityCloth && solver)
        solver->ForgetCloth(entity);
    --entityCount;
    PholmList_Unlink<WorldEntities>(&entities, entity);
    entity->world = nullptr;
    entity->island = nullptr;
    // Keys are addresses, and the pool hands the entity's block to the next
    // entity made: that one must not inherit the entity's ignored pairs.
    int32_t kept = 0;
    // The kept keys move down in their old order, so the array stays sorted and the binary search
    // still works.
    for (int32_t i = 0; i < ignoredCount; ++i)
        if (ignored[i].lower != entity && ignored[i].higher != entity)
            ignored[kept++] = ignored[i];
    ignoredCount = kept;
}

PholmIsland* PholmWorld::NewIsland() {
    PholmIsland* island = spareIslands;
    if (island) {
        // The spare's next link is read before the placement new, since the constructor starts the
        // object afresh. Spares come from RebuildIslands and save a trip to the allocator.
        spareIslands = island->next;
        island = ::new (static_cast<void*>(island)) PholmIsland;
    } else {
        island = new PholmIsland;
    }
    if (island)
        island->PushOn(&islands);
    return island;
}

// Gives the one island that is to hold both entities. If both have different ones, b's is merged
// into a's and freed, so a pointer to b's island must not be used afterwards. If one has an
// island, that is returned; if neither has, a new one, or null when none can be made. The caller
// still has to add the entities.
PholmIsland* PholmWorld::IslandFor(Entity* a, Entity* b) {
    PholmIsland* ia = a ? a->island : nullptr;
    PholmIsland* ib = b ? b->island : nullptr;
    if (ia && ib && ia != ib) {
        ia->Merge(ib, &islands);
        return ia;
    }
    if (ia)
        return ia;
    if (ib)
        return ib;
    return NewIsland();
}

// ---- Ignored pairs ---------------------------------------------------------------

int PholmWorld::FindIgnoredPair(const Entity* a, const Entity* b) const {
    const PholmPairKey key = worldKeyOf(a, b);
    int lo = 0, hi = ignoredCount;
    // Finds the first key not less than the wanted one. With 5 keys and the wanted one at index 3:
    // mid 2 is less, so lo = 3; mid 4 is not, so hi = 4; mid 3 is not, so hi = 3 and the loop
    // ends.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (worldKeyLess(ignored[mid], key))
            lo = mid + 1;
        else
            hi = mid;
    }
    // The loop guarantees the key at lo is not less than the wanted one; if the wanted one is not
    // less either, the two are equal.
    if (lo < ignoredCount && !worldKeyLess(key, ignored[lo]))
        return lo;
    return -1;
}

// Affects later overlaps, as NewOverlap is what consults the list; a pair that already exists
// stays until its overlap ends or its entities leave.
void PholmWorld::IgnorePair(const Entity* a, const Entity* b) {
    if (FindIgnoredPair(a, b) >= 0)
        return;
    if (ignoredCount >= ignoredCapacity) {
        const int32_t grown =
            ignoredCapacity > 0 ? ignoredCapacity * 2 : kPholmWorldFirstIgnoredCapacity;
        auto* fresh = static_cast<PholmPairKey*>(PholmPool_Alloc(worldKeysClass(grown)));
        // With no memory the old array and its capacity stay as they were and the pair is not
        // recorded; the caller is not told.
        if (!fresh)
            return;
        if (ignoredCount > 0)
            std::memcpy(fresh, ignored, size_t(ignoredCount) * sizeof(PholmPairKey));
        // The old block is returned with the old capacity, so this has to precede the assignment
        // to ignoredCapacity.
        if (ignored)
            PholmPool_Free(ignored, worldKeysClass(ignoredCapacity));
        ignored = fresh;
        ignoredCapacity = grown;
    }
    const PholmPairKey key = worldKeyOf(a, b);
    int at = 0;
    while (at < ignoredCount && worldKeyLess(ignored[at], key))
        ++at;
    // Source and target overlap, hence memmove. With 5 keys and at = 2, keys 2 to 4 move to 3 to 5
    // and slot 2 is free; at the end of the array 0 bytes move. The growth above made room for the
    // extra key.
    std::memmove(&ignored[at + 1], &ignored[at], size_t(ignoredCount - at) * sizeof(PholmPairKey));
    ignored[at] = key;
    ++ignoredCount;
}

// ---- Pairs -----------------------------------------------------------------------

void PholmWorld::UpdatePairs() {
    PholmBroadPhase* bp = broadPhase;
    if (!bp)
        return;
    // The read place lives in the broad phase, so that a call made from a
    // callback goes on where this one is instead of starting over.
    while (bp->eventRead < bp->eventCount) {
        // The event is copied and the read place advanced before it is handled, because a callback
        // may come back into UpdatePairs and change the queue. The event being handled is then
        // neither lost nor handled twice.
        const PholmOverlapEvent event = bp->events[bp->eventRead++];
        if (!event.a || !event.b)
            continue;
        if (event.ended)
            EndedOverlap(event.a, event.b);
        else
            NewOverlap(event.a, event.b);
    }
    bp->ClearEvents();
}

// PairRemoved is reported for an overlap even if NewOverlap refused it a pair, so a callback
// cannot take it as proof that a pair existed.
void PholmWorld::EndedOverlap(Entity* a, Entity* b) {
    if (PholmCallBacks* cb = g_pholmSettings.callBacks)
        cb->PairRemoved(a, b);
    const bool aCharacter = a->kind == kPholmEntityCharacter;
    const bool bCharacter = b->kind == kPholmEntityCharacter;
    if (aCharacter)
        PholmWorld_RemoveTouch(a, a->geom, b->geom);
    if (bCharacter)
        PholmWorld_RemoveTouch(b, b->geom, a->geom);
    if (aCharacter || bCharacter)
        return;
    // Null when the overlap was filtered out or got no pair. RemovePair just unlinks, so the
    // delete is this method's job.
    if (EntityPair* pair = FindPair(a, b)) {
        RemovePair(pair);
        delete pair;
    }
}

// Goes from cheap tests to the callback, so AllowPair is asked just about overlaps that passed
// every filter before it. An overlap refused here is not looked at again until the broad phase
// reports it anew.
void PholmWorld::NewOverlap(Entity* a, Entity* b) {
    if (worldIsStatic(a) && worldIsStatic(b))
        return;
    // Two rigid bodies of which neither is dynamic get no pair, even if one of them is not static.
    if (a->kind == kPholmEntityRigidBody && b->kind == kPholmEntityRigidBody &&
        !worldIsDynamicBody(a) && !worldIsDynamicBody(b))
        return;
    const int ga = a->GetGroup(), gb = b->GetGroup();
    if (!((groupMasks[ga] >> gb) & 1))
        return;
    // Unlike the world's masks, ignoreGroups belongs to one entity and need not be mutual, so both
    // sides are asked and either can refuse.
    if (((a->ignoreGroups >> gb) & 1) || ((b->ignoreGroups >> ga) & 1))
        return;
    if (FindIgnoredPair(a, b) >= 0)
        return;
    if (PholmCallBacks* cb = g_pholmSettings.callBacks)
        if (!cb->AllowPair(a, b))
            return;
    const bool aCharacter = a->kind == kPholmEntityCharacter;
    const bool bCharacter = b->kind == kPholmEntityCharacter;
    // A character gets a touch instead of a pair and an island link; when both are characters,
    // each is given the other.
    if (aCharacter)
        PholmWorld_AddTouch(a, b);
    if (bCharacter)
        PholmWorld_AddTouch(b, a);
    if (aCharacter || bCharacter)
        return;
    // Water is tested before cloth, so a cloth in water becomes a water pair. A combination
    // matching no branch leaves the pointer null and nothing is inserted.
    EntityPair* pair = nullptr;
    if (a->kind == kPholmEntityRigidBody && b->kind == kPholmEntityRigidBody)
        pair = BodyPair::Create(a, b);
    else if (a->kind == kPholmEntityWater || b->kind == kPholmEntityWater)
        pair = PholmWorld_MakeWaterPair(a, b);
    else if (a->kind == kPholmEntityCloth || b->kind == kPholmEntityCloth)
        pair = PholmWorld_MakeClothPair(a, b);
    if (pair)
        InsertPair(pair);
}

// Takes ownership of the pair: it ends up in an island's list or, when no island can be had, is
// deleted here. The caller must not use the pointer afterwards without looking it up.
void PholmWorld::InsertPair(EntityPair* pair) {
    PholmIsland* island = IslandFor(pair->entityA, pair->entityB);
    if (!island) {
        delete pair;
        return;
    }
    PholmList_Push<WorldPairs>(&island->pairs, pair);
    if (pair->pairKind != kPholmPairBody)
        island->otherPairs = 1;
    island->AddEntity(pair->entityA);
    island->AddEntity(pair->entityB);
}

void PholmWorld::RemovePair(EntityPair* pair) {
    if (!pair)
        return;
    // Two movable entities of a pair share an island, so either end would do; B is asked when A
    // has none, as with a static A.
    PholmIsland* island = pair->entityA ? pair->entityA->island : nullptr;
    if (!island && pair->entityB)
        island = pair->entityB->island;
    if (!island)
        return;
    // Without this pair the island may fall into parts; the flag leaves the split to the next
    // Step, so removing many pairs costs one rebuild.
    island->flags = uint16_t(island->flags | kPholmIslandRebuild);
    island->RemovePair(pair);
}

EntityPair* PholmWorld::FindPair(const Entity* a, const Entity* b) {
    const PholmIsland* island = a ? a->island : nullptr;
    if (!island && b)
        island = b->island;
    if (!island)
        return nullptr;
    for (EntityPair* p = island->pairs; p; p = p->next)
        if (p->Holds(a, b))
            return p;
    return nullptr;
}

// ---- Joints ----------------------------------------------------------------------

bool PholmWorld::ListHolds(const Joint* head, const Joint* joint) {
    return PholmList_Holds<WorldJoints>(head, joint);
}

void PholmWorld::AddJoint(Joint* joint) {
    if (!joint)
        return;
    Entity* a = joint->bodyA;
    Entity* b = joint->bodyB;
    // A joint with a neighbour in a list has a next or prev link, but one alone in its list has
    // neither, so it is also compared with the heads of the lists it could be in. Adding a joint
    // twice thus changes nothing.
    const bool listed = joint->next || joint->prev || looseJoints == joint ||
                        (a && a->island && a->island->joints == joint) ||
                        (b && b->island && b->island->joints == joint);
    if (listed)
        return;
    if (worldJointWaits(this, joint))
        ++waitingJoints;
    // Only bodies of this world are linked; one added later is linked then.
    Entity* la = worldLinkable(this, a);
    Entity* lb = worldLinkable(this, b);
    // The test comes first because IslandFor(null, null) would make an island with no entity in
    // it; such a joint goes to the loose list.
    PholmIsland* island = la || lb ? IslandFor(la, lb) : nullptr;
    if (island) {
        PholmList_Push<WorldJoints>(&island->joints, joint);
        island->AddEntity(la);
        island->AddEntity(lb);
    } else {
        PholmList_Push<WorldJoints>(&looseJoints, joint);
    }
    ++jointCount;
}

// Unlinks without deleting, so the joint stays the caller's. One found in no list leaves
// jointCount unchanged.
void PholmWorld::RemoveJoint(Joint* joint) {
    if (!joint)
        return;
    Entity* ends[2] = {joint->bodyA, joint->bodyB};
    for (Entity* e : ends) {
        PholmIsland* island = e ? e->island : nullptr;
        // Having an island does not prove that the joint was added, so its list is searched before
        // unlinking.
        if (!island || !ListHolds(island->joints, joint))
            continue;
        PholmList_Unlink<WorldJoints>(&island->joints, joint);
        island->flags = uint16_t(island->flags | kPholmIslandRebuild);
        // What the joint held may move now.
        for (Entity* body : ends)
            if (body && body->island)
                body->Wake();
        // Returning here keeps the count right when both bodies share the island, since the second
        // end would otherwise be tried as well.
        --jointCount;
        return;
    }
    if (ListHolds(looseJoints, joint)) {
        PholmList_Unlink<WorldJoints>(&looseJoints, joint);
        --jointCount;
    }
}

// The caller must name the list that holds the joint, null meaning the loose one; nothing here
// checks it. In contrast to RemoveJoint, the bodies are not woken.
void PholmWorld::DeleteJoint(PholmIsland* island, Joint* joint) {
    if (island) {
        PholmList_Unlink<WorldJoints>(&island->joints, joint);
        island->flags = uint16_t(island->flags | kPholmIslandRebuild);
    } else {
        PholmList_Unlink<WorldJoints>(&looseJoints, joint);
    }
    --jointCount;
    delete joint;
}

void PholmWorld::RemoveJointsOf(Entity* entity) {
    if (!entity)
        return;
    const auto sweep = [&](PholmIsland* island, Joint* head) {
        for (Joint* j = head; j;) {
            // Read first, because DeleteJoint frees j.
            Joint* next = j->next;
            if (j->bodyA == entity || j->bodyB == entity)
                DeleteJoint(island, j);
            j = next;
        }
    };
    if (entity->island) {
        sweep(entity->island, entity->island->joints);
        return;
    }
    // A static entity is in no island, but the joints holding a moving body
    // to it are in that body's island.
    for (PholmIsland* island = islands; island; island = island->next)
        sweep(island, island->joints);
    sweep(nullptr, looseJoints);
}

// Island joints come before loose ones. Append sits in the loop conditions, so the walk stops once
// the list takes no more, and the rest is left out silently.
PholmJointList* PholmWorld::GetJoints(PholmJointList* list) const {
    for (PholmIsland* island = islands; island && !list->IsFull(); island = island->next)
        for (Joint* j = island->joints; j && list->Append(j); j = j->next) {
        }
    for (Joint* j = looseJoints; j && list->Append(j); j = j->next) {
    }
    return list;
}

// ---- Controllers -----------------------------------------------------------------

void PholmWorld::AddController(Controller* controller) {
    if (!controller || controller->next || controller->prev || controllers == controller)
        return;
    PholmList_Push<WorldControllers>(&controllers, controller);
    controller->AddToWorld(this);
}

void PholmWorld::RemoveController(Controller* controller) {
    if (!controller)
        return;
    PholmList_Unlink<WorldControllers>(&controllers, controller);
    controller->RemoveFromWorld(this);
}

// ---- Gathers and debugging -------------------------------------------------------

void PholmWorld::GatherEntities(PholmEntityList* list, int motionMask) const {
    for (Entity* e = entities; e && !list->IsFull(); e = e->next)
        if (e->GetMotionBits() & motionMask)
            list->Append(e);
}

void PholmWorld::GatherEntitiesInBox(const PholmVec& centre, const PholmVec& half,
                                     PholmEntityList* list, int motionMask) const {
    if (!broadPhase)
        return;
    PholmLocalArray<PholmProxy*, kWorldGatherCandidates> candidates;
    // The broad phase's candidates are filtered by motion bits alone; no test against the
    // entities' geometry follows, so a caller needing an exact answer has to make its own.
    broadPhase->GatherBox(centre, half, &candidates);
    for (int i = 0; i < candidates.count; ++i) {
        Entity* e = candidates.items[i]->entity;
        if (e && (e->GetMotionBits() & motionMask))
            list->Append(e);
    }
}

void PholmWorld::DebugDrawEntities(int kindMask, int motionMask, bool controllerOnly) const {
    PholmLocalArray<Entity*, kWorldDebugDrawEntities> list;
    GatherEntities(&list, motionMask);
    for (int i = 0; i < list.count; ++i) {
        Entity* e = list.items[i];
        if (!(e->kind & kindMask) || !e->geom || (controllerOnly && !e->ownerController))
            continue;
        PholmVec min, max;
        e->GetBounds(&min, &max);
        e->geom->DebugDraw();
    }
}

void PholmWorld::DebugTextEntities(int kindMask, int motionMask, bool controllerOnly) const {
    PholmLocalArray<Entity*, kWorldDebugTextEntities> list;
    GatherEntities(&list, motionMask);
    for (int i = 0; i < list.count; ++i) {
        Entity* e = list.items[i];
        if ((e->kind & kindMask) && (!controllerOnly || e->ownerController))
            e->DebugText();
    }
}

void PholmWorld::DebugDrawPairs() const {
    for (PholmIsland* island = islands; island; island = island->next)
        for (EntityPair* p = island->pairs; p; p = p->next)
            p->DebugDraw();
}

// Covers joints in islands; those in the loose list are not updated.
void PholmWorld::UpdateJointAnchors() const {
    for (PholmIsland* island = islands; island; island = island->next)
        for (Joint* j = island->joints; j; j = j->next)
            j->UpdateAnchors();
}

// Returns the controller that owns the body, not the body, so a body without one is passed over.
// Case is ignored, and of several bodies with the same name the first in list order wins.
Controller* PholmWorld::FindBodyByName(const char* bodyName) const {
    if (!bodyName)
        return nullptr;
    PholmLocalArray<Entity*, kWorldNameSearchEntities> list;
    GatherEntities(&list, 3);
    for (int i = 0; i < list.count; ++i) {
        const Entity* e = list.items[i];
        if (e->kind == kPholmEntityRigidBody && e->ownerController && e->name &&
            QoStrICmp(e->name, bodyName) == 0)
            return e->ownerController;
    }
    return nullptr;
}

// ---- The step ----------------------------------------------------------------------

void PholmWorld::Step(float dt) {
    // The scale applies to the caller's dt alone, as fixedStep replaces the result: 0.02 at scale
    // 0.5 gives 0.01, but with fixedStep set the step is kPholmFixedStep at any scale. A pause
    // returns before the controllers run.
    dt *= g_pholmSettings.timeScale;
    if (g_pholmSettings.pause)
        return;
    if (g_pholmSettings.fixedStep)
        dt = kPholmFixedStep;
    QoTimeBarStart(kWorldTimeBarRow, kWorldTimeBarSection, "Physics");
    for (Controller* c = controllers; c;) {
        // Read before Update, so that a controller may take itself off the list during its own
        // update.
        Controller* next = c->next;
        c->Update(this, dt);
        c = next;
    }
    inStep = 1;
    // Has to precede RebuildIslands: pairs ended here flag their islands, which are then re-formed
    // before this step's solve instead of one step late.
    UpdatePairs();
    RebuildIslands();
    if (solver)
        SolveIslands(dt);
    // Takes up overlaps queued during the solve. Islands flagged here wait for the rebuild in the
    // next Step.
    UpdatePairs();
    QoTimeBarStop(kWorldTimeBarRow, kWorldTimeBarSection);
    inStep = 0;
}

void PholmWorld::SolveIslands(float dt) {
    // Islands whose rows touch only their own bodies are solved in batches:
    // each collided and its rows added after the batch's rows, the rows
    // solved together (the solver overlaps the independent islands'
    // updates), then each island's results read and its step ended, in
    // list order. Every island's rows and their order are its own, so each
    // comes out as solved alone. With callbacks installed or the freeze
    // switch set, islands are solved one by one.
    const bool share = !g_pholmSettings.callBacks && !g_pholmSettings.freeze;
    // A zero step gives 0 instead of a division by zero; a row's target, being inv_dt times a sum,
    // is then 0 as well.
    const float invDt = dt != 0.0f ? 1.0f / dt : 0.0f;
    PholmIsland* batch[kWorldSolveBatch];
    int32_t firstRows[kWorldSolveBatch];
    int batched = 0;
    // Does nothing on an empty batch, so it can be called at any point. Afterwards the batch is
    // empty and the next island's rows start at 0 again.
    const auto flush = [&] {
        if (batched == 0)
            return;
        solver->Prepare(invDt);
        solver->Solve(solverIterations);
        for (int i = 0; i < batched; ++i)
            batch[i]->EndSolve(this, dt, firstRows[i]);
        batched = 0;
    };
    for (PholmIsland* island = islands; island; island = island->next) {
        if (!island->IsAwake())
            continue;
        if (!share || !island->CanShareSolve()) {
            // The waiting batch is finished first, which keeps the islands in list order and
            // clears the shared solver of rows still to be solved.
            flush();
            if (island->HasHalfSteps()) {
                island->Solve(this, dt * 0.5f);
                island->Solve(this, dt * 0.5f);
            } else {
                island->Solve(this, dt);
            }
            continue;
        }
        island->BeginSolve(this, dt);
        // An empty batch starts at row 0, whatever count the last solve left behind.
        const int32_t first = batched > 0 ? solver->rowCount : 0;
        const uint32_t refused = solver->rowsRefused;
        island->AddRows(solver, first);
        // rowsRefused keeps growing over the solver's life, so a change shows that this island did
        // not fit. With 1500 of 1638 rows taken and 200 needed, the count is cut back to 1500, the
        // batch is solved and the island starts over at row 0. With an empty batch a retry would
        // gain nothing, so the island goes on with the rows it got.
        if (solver->rowsRefused != refused && batched > 0) {
            // The store is full: the batch so far is solved, and the island
            // starts the next one.
            solver->rowCount = first;
            flush();
            island->AddRows(solver, 0);
        }
        // After the flush above batched is 0, so first is out of date and the island's rows begin
        // at 0.
        firstRows[batched] = batched > 0 ? first : 0;
        batch[batched++] = island;
        if (batched == kWorldSolveBatch)
            flush();
    }
    // Solves the last batch, which is usually not full.
    flush();
}

void PholmWorld::StepSubdivided(float dt, int n) {
    // Written as a negated comparison so that a NaN is refused too. For dt = 0.03 and n = 3, Step
    // runs three times with 0.01, controllers included.
    if (!(dt > 0.001f) || n <= 0)
        return;
    const float part = dt / float(n);
    for (int i = 0; i < n; ++i)
        Step(part);
}

void PholmWorld::RebuildIslands() {
    // The islands to re-form leave the list first (in list order, chained
    // through their next links), so that the islands made and merged below
    // never meet them.
    PholmIsland* dissolve = nullptr;
    // Points at the link to fill next, so islands are appended at the end without walking the
    // chain.
    PholmIsland** tail = &dissolve;
    for (PholmIsland* island = islands; island;) {
        PholmIsland* next = island->next;
        if (island->flags & kPholmIslandRebuild) {
            island->UnlinkFrom(&islands);
            *tail = island;
            tail = &island->next;
        }
        island = next;
    }
    while (PholmIsland* old = dissolve) {
        // Read now because the old island's next link is reused for the spare list below.
        dissolve = old->next;
        Entity* members = old->entities;
        EntityPair* pairList = old->pairs;
        Joint* jointList = old->joints;
        old->entities = nullptr;
        old->pairs = nullptr;
        old->joints = nullptr;
        old->Delete(false);
        // Kept for the islands made below and by later rebuilds.
        old->next = spareIslands;
        spareIslands = old;

        // The members, chained through their reserved word (no cap on their
        // number), lose their island.
        for (Entity* e = members; e;) {
            Entity* next = e->islandNext;
            e->reserved = next;
            // Must be cleared before the pairs are placed: IslandFor trusts this pointer, and the
            // old island may be handed out again by NewIsland.
            e->island = nullptr;
            e->islandNext = nullptr;
            e->islandPrev = nullptr;
            e = next;
        }
        // Each pair joins its two ends, so connected entities gather in one island. If A, B and C
        // shared one and just the pair A-B is left, A and B get an island here and C gets its own
        // in the last loop.
        for (EntityPair* p = pairList; p;) {
            EntityPair* next = p->next;
            p->next = nullptr;
            p->prev = nullptr;
            if (PholmIsland* island = IslandFor(p->entityA, p->entityB)) {
                PholmList_Push<WorldPairs>(&island->pairs, p);
                if (p->pairKind != kPholmPairBody)
                    island->otherPairs = 1;
                island->AddEntity(p->entityA);
                island->AddEntity(p->entityB);
            } else {
                delete p;  // no memory for an island: the overlap has no pair
            }
            p = next;
        }
        // Joints connect in the same way after the pairs, merging islands where needed; one with
        // no linkable body moves to the loose list.
        for (Joint* j = jointList; j;) {
            Joint* next = j->next;
            j->next = nullptr;
            j->prev = nullptr;
            Entity* a = worldLinkable(this, j->bodyA);
            Entity* b = worldLinkable(this, j->bodyB);
            PholmIsland* island = a || b ? IslandFor(a, b) : nullptr;
            if (island) {
                PholmList_Push<WorldJoints>(&island->joints, j);
                island->AddEntity(a);
                island->AddEntity(b);
            } else {
                PholmList_Push<WorldJoints>(&looseJoints, j);
            }
            j = next;
        }
        // The walk uses the reserved chain because islandNext now belongs to the new islands.
        // Members that no pair or joint has placed get an island each, except static ones.
        for (Entity* e = members; e;) {
            Entity* next = static_cast<Entity*>(e->reserved);
            e->reserved = nullptr;
            if (!e->island && !worldIsStatic(e))
                if (PholmIsland* island = NewIsland())
                    island->AddEntity(e);
            e = next;
        }
    }
}
