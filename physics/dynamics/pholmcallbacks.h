// PholmCallBacks: how the physics library tells the game about entities,
// pairs and contacts, and lets it veto pairs and collisions. The game derives
// its own object from it and installs it in the world; the object belongs to
// the game, which keeps it alive while any world may call it (the interface
// has no virtual destructor and is never deleted through it).
#pragma once

#include <cstdint>

class Entity;
class EntityPair;
struct PholmContact;
struct PholmContactList;

class PholmCallBacks {
public:
    // The slots, in order.
    // An entity was added to a world (in the broad phase, pairs updated, not
    // yet in an island).
    virtual void EntityAdded(Entity* entity) = 0;
    // An entity is being removed (its joints already are).
    virtual void EntityRemoved(Entity* entity) = 0;
    // Never called by the library.
    virtual void EntityNotify(Entity*) {}
    // A new overlap passed the world's own tests: false makes no pair for it.
    virtual bool AllowPair(Entity* a, Entity* b) = 0;
    // An overlap ended, whether or not it had a pair.
    virtual void PairRemoved(Entity* a, Entity* b) = 0;
    // Asked in every solve of an awake pair: false gives the pair no
    // contacts in that solve.
    virtual bool AllowCollision(Entity* a, Entity* b) = 0;
    // A moving character or cloth touched another entity.
    virtual void MoveContact(Entity*, Entity*, PholmContact*) {}
    // A pair's contacts, generated and reduced, before their joints are
    // built; only for a list that is not empty. The result is ignored.
    virtual uint8_t Contacts(EntityPair* pair, PholmContactList* list) = 0;

protected:
    PholmCallBacks() = default;
    PholmCallBacks(const PholmCallBacks&) = default;
    PholmCallBacks& operator=(const PholmCallBacks&) = default;
    ~PholmCallBacks() = default;
};
