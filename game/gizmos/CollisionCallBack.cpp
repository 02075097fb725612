/*
 * Turns physics contacts into game reactions. A character's move contact is traced from the
 * entity's user data to the character, then run through the boss, vehicle and falling-special
 * checks, each of which may deal its own hit. The game vehicle is looked up once, as it both rules
 * out the first and last checks and supplies the run-over. Contact lists take another path: the
 * vehicle code sees them first, and the boss manager gets only those it did not claim.
 */
#include "game/gizmos/CollisionCallBack.h"

#include "dovidaz/Editor/Placeable.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/InteractionSeams.h"
#include "game/vehicles/VehicleContacts.h"
#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <cstring>

constinit CollisionCallBack Game_CollisionCallBack;

namespace {

// A run-over needs a horizontal speed above this; a falling special a
// vertical speed below this and a height ratio of at least this.
constexpr float kCollisionRunOverSpeed = 0.75f;
constexpr float kCollisionFallingSpeed = -0.01f;
constexpr float kCollisionLandRatio = 0.9f;
constexpr float kCollisionBounceKeep = 0.7f;
constexpr uint32_t kCollisionHitBits = 0x400000;

// The special of a body made from a level scene object: through the body's
// user data (the scene object) and the object's back pointer.
ZuboSpecial* collisionSpecialOf(const Entity* e) {
    // The static cast is unchecked, so the body's user data must be a Placeable; the dynamic cast
    // then gives null for one that is not a scene object.
    void* user = e ? e->GetUserObject() : nullptr;
    auto* object = user ? dynamic_cast<SceneObject*>(static_cast<Placeable*>(user)) : nullptr;
    return ZuboSpecial::OfSceneObject(object);
}

void collisionStatueBoss(GameObject* k, const Entity* e) {
    if (!Entity_IsRagDoll(e) || !Game_BossManager || !Game_BossManager->currentBoss)
        return;
    QuennaStatueBoss* boss = Game_BossManager->currentBoss->AsQuennaStatueBoss();
    GameObject* b = boss ? boss->character : nullptr;
    if (!boss || !boss->IsStateAtMostZero() || !b)
        return;
    // The strike bit is raised only while the hit is dealt. Afterwards that one bit gets its old
    // value back, so other flags changed during Char_TakeHit survive.
    const uint32_t saved = b->charFlags & kCharFlagBossStrike;
    b->charFlags |= kCharFlagBossStrike;
    Char_TakeHit(b, k, 1.0f, kCollisionHitBits, 0, 1);
    b->charFlags = (b->charFlags & ~kCharFlagBossStrike) | saved;
}

// `vehicle` is the game vehicle whose body `e` is (null: none).
void collisionRunOver(GameObject* k, const Entity* e, const poVehicle* vehicle) {
    if (k->charFlags & kCharFlagVehicleLinked)
        return;
    GameObject* v = vehicle ? vehicle->gameData.character : nullptr;
    if (!v || !(CharType_FlagWord(v->type, 0) & kCharTypeRunsOver))
        return;
    PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(e));
    if (!d)
        return;
    // Only horizontal speed counts: x 0.6 and z 0.5 give about 0.78, which is over the limit
    // though neither is alone, while a purely vertical move gives 0.
    const float speed = std::sqrt(d->linearVelocity.x * d->linearVelocity.x +
                                  d->linearVelocity.z * d->linearVelocity.z);
    if (speed > kCollisionRunOverSpeed)
        Char_RunOverByVehicle(v, k);
}

void collisionFallingSpecial(GameObject* k, ZuboSpecial* s) {
    if (!(s->GetFlags() & kZuboSpecialPhysics) || !s->TestScriptFlags(kZuboScriptSuperHeavy))
        return;
    Entity* body = s->GetBody();
    PholmDynamics* d = PholmEntity_GetDynamics(body);
    if (!d)
        return;
    const PholmVec v = d->linearVelocity;
    // Written as a negated test so that a NaN speed is turned away too, as with the ratio below.
    if (!(v.y < kCollisionFallingSpeed))
        return;
    const QoMtx& m = body->GetMatrix();
    // The special's origin must be near the top of the character or above it: with height 2 and
    // scale 1, a rise of 1.9 gives 0.95 and passes, while 1.0 gives 0.5 and does not.
    const float rise = m.m[3][1] - k->pos.y;
    const float size = k->height * k->scale;
    const float ratio = QoSafeDiv(rise, size);
    if (!(ratio >= kCollisionLandRatio))
        return;
    Char_TakeHit(nullptr, k, 1.0f, kCollisionHitBits, 0, 1);
    float dx = m.m[3][0] - k->pos.x;
    float dz = m.m[3][2] - k->pos.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Straight overhead there is no direction to push in, and dividing by the zero length would
    // give NaN velocities.
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    } else {
        dx = dz = 0.0f;
    }
    // Falling at -5 with the special 3 and 4 away in x and z, the push is 0.6 and 0.8, so a body
    // with no sideways speed leaves at 0.42, 3.5, 0.56. The upward speed also keeps the next
    // contact from hurting again until it falls once more.
    d->linearVelocity = {kCollisionBounceKeep * (v.x + dx), -kCollisionBounceKeep * v.y,
                         kCollisionBounceKeep * (v.z + dz), v.w};
}

}  // namespace

GameObject* Entity_Character(const Entity* entity) {
    void* user =
        entity && entity->kind == kPholmEntityCharacter ? entity->GetUserObject() : nullptr;
    if (!user)
        return nullptr;
    // The user data is not the character itself but starts with a pointer to it, which is copied
    // out; selfKind then confirms what it points to.
    GameObject* character;
    std::memcpy(&character, user, sizeof character);
    return character && character->selfKind == kGameObjectUserCharacter ? character : nullptr;
}

bool Entity_IsRagDoll(const Entity* entity) {
    return entity && entity->ownerController &&
           entity->ownerController->GetKind() == kPholmControllerRagDoll;
}

bool Entity_IsGameVehicle(const Entity* entity) { return Entity_GameVehicle(entity) != nullptr; }

bool Char_VehicleInvolved(const GameObject* character, const Entity* entity) {
    return (character && (character->charFlags & kCharFlagVehicleLinked)) ||
           Entity_IsGameVehicle(entity);
}

void CollisionCallBack::MoveContact(Entity* moving, Entity* touched, PholmContact* contact) {
    if (!moving || !contact || !(contact->depth >= 0.0f))
        return;
    if (GameObject* character = Entity_Character(moving))
        OnCharacterContact(character, touched, contact);
}

void CollisionCallBack::OnCharacterContact(GameObject* character, Entity* entity, PholmContact*) {
    if (!character || !entity)
        return;
    poVehicle* vehicle = Entity_GameVehicle(entity);
    ZuboSpecial* special = nullptr;
    // The kind test guards the cast in collisionSpecialOf, since a character body's user data is
    // laid out differently.
    if (entity->kind == kPholmEntityRigidBody && !vehicle) {
        special = collisionSpecialOf(entity);
        collisionStatueBoss(character, entity);
    }
    collisionRunOver(character, entity, vehicle);
    if (special)
        collisionFallingSpecial(character, special);
}

uint8_t CollisionCallBack::Contacts(EntityPair* pair, PholmContactList* list) {
    if (!pair || Vehicle_OnContacts(pair, list))
        return 0;
    if (Game_BossManager)
        Game_BossManager->OnContact(pair);
    return 0;
}
