// A callback object for tests: it records every slot the library calls, in
// order, with its arguments, and answers AllowPair and AllowCollision true
// unless the pair was refused.
#pragma once

#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/pholmcallbacks.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each override goes through Record, so calls holds one chronological log across all slots.
// Nothing here empties it, so counts build up over the object's lifetime unless a test clears the
// vector itself.
class RecordingCallBacks : public PholmCallBacks {
public:
    enum Slot : int {
        kEntityAdded = 1,
        kEntityRemoved,
        kEntityNotify,
        kAllowPair,
        kPairRemoved,
        kAllowCollision,
        kMoveContact,
        kContacts,
    };
    struct Call {
        int slot;
        Entity* a;
        Entity* b;
        // Set only for kContacts, whose entry leaves a and b null; null for every other slot.
        EntityPair* pair;
        std::vector<PholmContact> contacts;  // MoveContact's one, or the list's
    };

    void EntityAdded(Entity* e) override { Record(kEntityAdded, e, nullptr); }
    void EntityRemoved(Entity* e) override { Record(kEntityRemoved, e, nullptr); }
    void EntityNotify(Entity* e) override { Record(kEntityNotify, e, nullptr); }
    // The query is logged before the refusal lookup, so refused pairs count too.
    bool AllowPair(Entity* a, Entity* b) override {
        Record(kAllowPair, a, b);
        return !Holds(refusedPairs, a, b);
    }
    void PairRemoved(Entity* a, Entity* b) override { Record(kPairRemoved, a, b); }
    bool AllowCollision(Entity* a, Entity* b) override {
        Record(kAllowCollision, a, b);
        return !Holds(refusedCollisions, a, b);
    }
    // The contact is copied by value, so the entry does not depend on the caller's object
    // afterwards.
    void MoveContact(Entity* moving, Entity* touched, PholmContact* contact) override {
        Record(kMoveContact, moving, touched).contacts.push_back(*contact);
    }
    // Holding the reference is fine here because nothing else is appended to calls before the last
    // write through it.
    uint8_t Contacts(EntityPair* pair, PholmContactList* list) override {
        Call& c = Record(kContacts, nullptr, nullptr);
        c.pair = pair;
        c.contacts.assign(list->records, list->records + list->count);
        return 0;
    }

    // Either order of the two entities.
    void RefusePair(Entity* a, Entity* b) { refusedPairs.emplace_back(a, b); }
    void RefuseCollision(Entity* a, Entity* b) { refusedCollisions.emplace_back(a, b); }
    int Count(int slot) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.slot == slot;
        return n;
    }

    std::vector<Call> calls;
    // Separate from refusedCollisions: refusing a pair here leaves AllowCollision answering true
    // for it.
    std::vector<std::pair<Entity*, Entity*>> refusedPairs;
    std::vector<std::pair<Entity*, Entity*>> refusedCollisions;

private:
    // The returned reference lasts only until the next Record, since push_back may reallocate
    // calls.
    Call& Record(int slot, Entity* a, Entity* b) {
        calls.push_back({slot, a, b, nullptr, {}});
        return calls.back();
    }
    // A pair stored as (a, b) also matches a query for (b, a).
    static bool Holds(const std::vector<std::pair<Entity*, Entity*>>& set, Entity* a, Entity* b) {
        for (const auto& p : set)
            if ((p.first == a && p.second == b) || (p.first == b && p.second == a))
                return true;
        return false;
    }
};
