// EntityPair: two entities whose broad-phase boxes overlap and whose filters
// let them interact. The world makes one pair per such overlap and keeps it
// in the pair list of the entities' island until the overlap ends; each
// solve of the island collides the pair, takes its constraint rows and reads
// their results back, in that order over the same pairs.
//
// BodyPair, the pair of two rigid bodies, keeps the collision agent of the
// two shapes (made on first use, dropped while the island sleeps) and the
// contact joints of the contacts that persist from step to step, so that
// their impulses warm-start the next solve. Its contact update: contacts
// from the agent, reduced to at most five per normal direction, shown to the
// game, then matched to the joints by their feature keys.
//
// Body and water pairs are blocks of the physics pool in the size class of
// their object.
#pragma once

#include "physics/collision/pholmlistnode.h"

#include <cstddef>
#include <cstdint>

class Agent;
class ContactJoint;
class Entity;
class PholmSolver;
class PholmWorld;
struct PholmContact;
struct PholmContactList;

enum : uint8_t {
    kPholmPairBody = 1,
    kPholmPairWater = 2,
    kPholmPairCloth = 16,
};

class EntityPair : public ListNode<EntityPair> {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    explicit EntityPair(uint8_t kind) : pairKind(kind) {}
    EntityPair(const EntityPair&) = delete;
    EntityPair& operator=(const EntityPair&) = delete;

    // ---- The virtual operations, in slot order ----------------------------

    virtual ~EntityPair() = default;
    // Drops the pair's cached collision state (its island went to sleep).
    virtual void ReleaseAgent() {}
    virtual void DebugDraw() {}
    // Once per solve of the pair's island.
    virtual void Collide(PholmWorld*) {}
    virtual void AddConstraints(PholmSolver*) {}
    virtual void ReadResults(PholmSolver*) {}

    // The pair holds a and b, in either order.
    bool Holds(const Entity* a, const Entity* b) const {
        return (entityA == a && entityB == b) || (entityA == b && entityB == a);
    }
    bool Involves(const Entity* e) const { return entityA == e || entityB == e; }

    Entity* entityA = nullptr;
    Entity* entityB = nullptr;
    uint8_t pairKind;
};

class BodyPair : public EntityPair {
public:
    // Pair kind 1, no agent, no joints.
    BodyPair(Entity* a, Entity* b);
    // Deletes the agent and every contact joint.
    ~BodyPair() override;

    // A pool block constructed as a body pair, or null.
    static BodyPair* Create(Entity* a, Entity* b);

    void ReleaseAgent() override;
    void DebugDraw() override;
    // The contact update.
    void Collide(PholmWorld* world) override;
    // The rows of every active contact joint, and their results.
    void AddConstraints(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    Agent* agent = nullptr;            // owned
    ContactJoint* contacts = nullptr;  // owned; linked through the joints' links
    // Owned: the blocks of joints whose contact ended, chained through their
    // next links, for the pair's next new contacts (so that contacts coming
    // and going take nothing from the pool); freed with the agent.
    ContactJoint* spareContacts = nullptr;

private:
    // A joint for a new contact, in a spare block when there is one.
    ContactJoint* NewContact(float friction, int32_t thirdKey);
    // Before the new contacts of an update (count contacts, kept[i] the
    // joint kept for contact i or null) take their joints: when the pair's
    // ending joints and spares are too few, spares from the pool up to the
    // larger of the count and the contacts a reduced cluster keeps.
    void TopUpSpareContacts(uint32_t count, ContactJoint* const* kept);
    void FreeSpareContacts();
};

// Replaces a list of 6 to 512 contacts by its reduction: the contacts are
// grouped by their normal's cell (the cell key is kept in the fourth word of
// the contact's first point) and each group reduced on its own. Shorter and
// longer lists are left alone.
void PholmContacts_Reduce(PholmContactList* list);
// Appends the reduction of one group of n contacts to the output list: all
// of them when n is 5 or fewer, else the deepest one and the extremes along
// two directions across the normal. The pointer array is reordered.
void PholmContacts_ReduceCluster(PholmContact** contacts, int n, PholmContactList* out);
// Copies the whole record; returns the destination.
PholmContact* PholmContact_Copy(PholmContact* destination, const PholmContact* source);
