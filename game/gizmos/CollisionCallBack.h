// The game's handler of the physics library's events: one static object
// that the level load installs (PholmWorld::SetCallBacks) and that stays
// installed. It lets every pair and every collision through and ignores
// entities and pairs coming and going; it reacts to characters touching
// things on their moves (the statue boss's rag doll hits them, a fast game
// vehicle runs them over, a falling super-heavy special hurts them and
// bounces off) and hands new contact lists to the vehicles or to the boss.
// It runs inside the physics step and the character moves, on the thread
// that owns the game state then.
#pragma once

#include "physics/dynamics/pholmcallbacks.h"

#include <cstdint>

struct GameObject;

class CollisionCallBack : public PholmCallBacks {
public:
    void EntityAdded(Entity*) override {}
    void EntityRemoved(Entity*) override {}
    bool AllowPair(Entity*, Entity*) override { return true; }
    void PairRemoved(Entity*, Entity*) override {}
    bool AllowCollision(Entity*, Entity*) override { return true; }
    // A character's move met the touched entity: with a contact value
    // (depth) of 0 or more and a moving entity whose user data is a
    // character record, OnCharacterContact.
    void MoveContact(Entity* moving, Entity* touched, PholmContact* contact) override;
    // Contacts of a game vehicle go to the vehicle code; otherwise, with a
    // boss manager, contacts of a rag doll go to the boss. Answers 0.
    uint8_t Contacts(EntityPair* pair, PholmContactList* list) override;

    // The three checks on a character touching an entity, in order: the
    // statue boss's rag doll, a game vehicle's run-over, a falling
    // super-heavy special.
    static void OnCharacterContact(GameObject* character, Entity* entity, PholmContact* contact);
};

// The one instance, installed on every level load.
extern CollisionCallBack Game_CollisionCallBack;

// The character record a moving entity's user data names (null when the
// entity is not a character body with such user data).
GameObject* Entity_Character(const Entity* entity);
// The entity's controller is a rag doll (kind 2).
bool Entity_IsRagDoll(const Entity* entity);
// The entity belongs to a game vehicle (its controller is of kind 6).
bool Entity_IsGameVehicle(const Entity* entity);
// The character's flag word has the vehicle bit, or the entity belongs to a
// game vehicle.
bool Char_VehicleInvolved(const GameObject* character, const Entity* entity);

// The character flag word bit by which the vehicle code finds a character's
// vehicle, and the bit held on the boss's character while its hit is dealt.
constexpr uint32_t kCharFlagVehicleLinked = 0x1000;
constexpr uint32_t kCharFlagBossStrike = 0x20;
// The character type's flag word 1 bit of a vehicle that runs characters
// over.
constexpr uint32_t kCharTypeRunsOver = 0x1000;
