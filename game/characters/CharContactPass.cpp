/*
 * Runs one frame of character-to-character contact in two walks over the active characters. The
 * first walk gathers group bit masks; the second picks who takes part and turns those masks into
 * an exclusion mask per character. The chosen characters and copies of their boxes then go to the
 * contact finder, which hands pairs back to the callback. The callback applies the bump response,
 * then the game's own rules on top, using vertical speeds read before the bump. State passes
 * between the steps through fields on the characters themselves, chiefly modeFlags, contactMask
 * and vel, so the order of the steps matters.
 */
#include "game/characters/CharContactPass.h"

#include "game/characters/CharContacts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/DragBomb.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/InteractionSeams.h"
#include "game/levels/BlastRing.h"
#include "game/levels/LevelPhysics.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cmath>

int32_t (*Chars_ContactHit)(GameObject*, GameObject*, float, uint32_t, int32_t,
                            int32_t) = Char_TakeHit;

namespace {

// The characters that take part: their index is below this.
constexpr int32_t kContactMaskBits = 32;
constexpr uint32_t kContactScheduleInPlayerMask = 0x1000000;  // scheduleFlags
constexpr uint32_t kContactRowNoContact = 0x8000;             // a state row's ctxFlags
constexpr uint32_t kContactControlNoContact = 0x10000000;     // controlFlags2
constexpr uint32_t kContactBusyStanding = 0x2;                // charFlags
constexpr int32_t kContactTrailer = 2;                        // linkRole
// Type definition flags.
constexpr uint32_t kContactAbilityCanTakeOver = 1u << 6;  // "can_take_over"
constexpr uint32_t kContactAbilityCanFlatten = 1u << 12;  // "can_flatten"
constexpr uint32_t kContactAbilityGhost = 1u << 15;       // "ghost"
constexpr uint32_t kContactF1ExplodeOnImpact = 1u << 7;   // "explode_on_impact"
constexpr uint32_t kContactF3FlattenDie = 1u << 4;        // "flatten_die"
constexpr uint32_t kContactF3NoCollision = 1u << 27;      // "no_collision"
// The ground tolerance distance of a player on a scene body.
constexpr float kContactNearGround = 3.0f;
constexpr float kContactMinSpeedLimit = 1.0f;
constexpr float kContactRunSpeedLimit = 1.25f;
constexpr uint32_t kContactExplosionFlags = 1;
constexpr float kContactExplosionScale = 1.0f;
constexpr int8_t kContactPhysicsGroup = 1;
// Area flag of the area list: "nocharactercollision".
constexpr uint32_t kContactAreaNoCollision = 1u << 7;

// Contact masks of one frame (bit = index, below 32).
struct ContactMasks {
    uint32_t slot = 0;
    uint32_t hover = 0;
    uint32_t ground = 0;
    uint32_t player = 0;
    uint32_t flattened = 0;
};

// Zero means "takes no part", so callers can OR the result in without checking. Index 5 gives
// 0x20; null, a negative index or index 32 gives 0, which also keeps the shift inside the 32-bit
// word.
uint32_t Contact_bit(const GameObject* c) {
    return c && c->index >= 0 && c->index < kContactMaskBits ? 1u << c->index : 0u;
}
bool Contact_in(const GameObject* c, int32_t id) { return leap::In(c, id); }
bool Contact_player(const GameObject* c) { return leap::IsPlayer(c); }
bool Contact_breakable(const GameObject* c) { return (c->objectFlags & kCharObjectBreakable) != 0; }
bool Contact_hovers(const GameObject* c) { return leap::D(c).hoverHeight > 0.0f; }
bool Contact_vehicleArea() { return (Areas_CurrentFlags() & kAreaFlagVehicle) != 0; }
bool Contact_bonusArea() { return (Areas_CurrentFlags() & kAreaFlagBonus) != 0; }

// Needs a full walk of its own before Contact_ignore runs, since an early character may have to
// ignore one that comes later in the list.
ContactMasks Contact_masks(WorldInfo* world) {
    ContactMasks m;
    PholmWorld* physics = WorldInfo_PhysicsWorld(world);
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
        // Done before the bit test, so a character with index 32 or above still has its physics
        // group pair disabled.
        if (c->physicsObject && physics)
            physics->DisableGroupPair(kContactPhysicsGroup, kContactPhysicsGroup);
        const uint32_t bit = Contact_bit(c);
        if (!bit)
            continue;
        if (c->playerIndex >= 0)
            m.slot |= bit;
        (Contact_hovers(c) ? m.hover : m.ground) |= bit;
        // A character flagged "can_take_over" stays out of this mask even when a player controls
        // it.
        if ((Contact_player(c) || (c->scheduleFlags & kContactScheduleInPlayerMask)) &&
            !leap::Ability(c, kContactAbilityCanTakeOver))
            m.player |= bit;
        if (Contact_in(c, CharContextId_Flatten) && !Contact_player(c))
            m.flattened |= bit;
    }
    return m;
}

bool Contact_takesPart(const GameObject* c) {
    if (!Contact_bit(c) || c->deadKind != 0 || c->framesSinceEvent <= 1)
        return false;
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    if (row && (row->ctxFlags & kContactRowNoContact))
        return false;
    for (int32_t id : {CharContextId_BeenTakenOver, CharContextId_GetIn, CharContextId_Teleport,
                       CharContextId_Eaten, CharContextId_Ladder})
        if (Contact_in(c, id))
            return false;
    // The context alone does not exclude the victim; a partner must be set as well.
    if (Contact_in(c, CharContextId_SpecialMoveVictim) && c->specialPartner)
        return false;
    if (Contact_in(c, CharContextId_BigJump) && c->actionKind == 1)
        return false;
    if (leap::Ability(c, kContactAbilityGhost) || leap::TypeFlag(c, 3, kContactF3NoCollision))
        return false;
    if ((c->controlFlags2 & kContactControlNoContact) || (c->followFlags & kCharFollowPlayer))
        return false;
    // Carried along a zip line.
    return !(Contact_in(c, CharContextId_ZipUp) && c->ctx.ctxObject);
}

// Players wall-shuffling along the scene body the character owns push it
// away for a frame.
void Contact_sceneBodyPush(GameObject* c) {
    for (GameObject* e : PlayerCharacters) {
        if (!e || e == c || !GameObject_IsActive(e) || e->groundBody != c->linkedBody ||
            !(e->shuffleValue > 0.0f))
            continue;
        // The player pushes when standing on some other body, or when off the ground with no
        // ground near. One standing on the owned body itself does not push it.
        const bool otherBody = e->standBody != -1 && e->standBody != c->linkedBody;
        const bool airborne = !e->onGround && !Char_NearGround(e, kContactNearGround);
        if (!otherBody && !airborne)
            continue;
        const float dx = c->centre.x - e->centre.x;
        const float dz = c->centre.z - e->centre.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        // Skips coinciding centres, which would divide by zero. Offsets of 3 and 4 give a unit
        // push of 0.6 and 0.8. The push is assigned, not added, so with several players the last
        // one in the slot order decides.
        if (length > 0.0f) {
            c->forcedMove.x = dx / length;
            c->forcedMove.z = dz / length;
        }
    }
}

// Besides building the mask, this writes forcedMove and may set kCharModePushed on c, so it has to
// run after the pass has cleared that flag.
uint32_t Contact_ignore(GameObject* c, const ContactMasks& m) {
    uint32_t ignore = 0;
    const bool flattens = leap::Ability(c, kContactAbilityCanFlatten);
    if (flattens)
        ignore |= m.flattened;
    if (c->linkRole == kContactTrailer)
        ignore |= Contact_bit(c->padSource);
    if (c->linkedBody != -1) {
        // An owner of a scene body whose model lacks the ride locator ignores the player mask. The
        // negative test comes first so that an unset locator is never looked up.
        const int32_t ride = leap::D(c).singleLocators[kCharLocRide];
        if (ride < 0 || !CharModel_HasLocator(c->model, ride))
            ignore |= m.player;
        if (!(c->charFlags & kContactBusyStanding))
            Contact_sceneBodyPush(c);
    }
    if (Contact_in(c, CharContextId_SpecialMoveAttacker) && c->specialPartner)
        ignore |= Contact_bit(c->specialPartner);
    // Example with slot 0011, hover 0101 and ground 1010: character 2 hovers without a slot and
    // ignores 0001 | 1010 = 1011, so it still meets other slotless hoverers. Character 3, on the
    // ground without a slot, ignores 0100, the slotless hoverer. With a slot, a hoverer ignores
    // all hoverers, while a ground character ignores just the slotless ones.
    if (Contact_vehicleArea()) {
        const bool hovers = Contact_hovers(c);
        if (c->playerIndex < 0)
            ignore |= hovers ? (m.hover & m.slot) | m.ground : ~m.slot & m.hover;
        else
            ignore |= hovers ? m.hover : ~m.slot & m.hover;
    }
    if (Contact_in(c, CharContextId_Punch) && !flattens)
        c->modeFlags |= kCharModePushed;
    return ignore;
}

void Contact_pair(GameObject* a, GameObject* b) { Chars_ContactCallback(a, b); }

// A hurts-on-touch character hits the other.
void Contact_hurt(GameObject* toucher, GameObject* other) {
    if (toucher->touchFlags & kCharTouchHurts)
        Chars_ContactHit(toucher, other, kCharTouchDamage,
                         Attack_DefaultHitFlags(toucher) | kHitPunch, 0, 0);
}

// An immune partner stops the whole effect. A drag bomb goes through its own death, with the
// partner passed along, instead of spawning the explosion here.
void Contact_explode(GameObject* it, GameObject* other) {
    const bool explodes =
        leap::TypeFlag(it, 1, kContactF1ExplodeOnImpact) || (it->touchFlags & kCharTouchExplodes);
    if (!explodes || (other->statusFlags & kCharStatusImmuneByMask))
        return;
    if (leap::TypeFlag(it, 1, kCharTypeF1DragBomb))
        Char_Die(it, 2, other, 0, 1, 0.0f, 0);
    else
        Explosion_Spawn(&it->pos, kContactExplosionFlags, kContactExplosionScale);
}

// A "flatten_die" victim is flattened at any speed. Others need the flattener to move faster than
// half its run speed: with a run speed of 4, a speed of 2 is not enough.
bool Contact_flatten(GameObject* it, GameObject* other) {
    if (!leap::Ability(it, kContactAbilityCanFlatten))
        return false;
    if (!leap::TypeFlag(other, 3, kContactF3FlattenDie) &&
        !(it->speedXZ > 0.5f * leap::D(it).runSpeed))
        return false;
    return Char_Flatten(it, other) != 0;
}

// A falling character passes half its vertical speed to one that can be
// taken over (and owns no scene body).
bool Contact_catches(const GameObject* c) {
    return leap::Ability(c, kContactAbilityCanTakeOver) && c->linkedBody == -1;
}

// With a run speed of 2 the limit is 2.5, so a velocity of (3, 4), speed 5, becomes (1.5, 2). With
// a run speed of 0.5 the floor of 1 applies. Vertical speed is untouched, and moveVelocity is
// rewritten even when nothing was cut, so that it matches vel after the bump.
void Contact_limitSpeed(GameObject* c) {
    const float limit =
        std::max(kContactMinSpeedLimit, kContactRunSpeedLimit * leap::D(c).runSpeed);
    const float speed = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
    if (speed > limit) {
        c->vel.x *= limit / speed;
        c->vel.z *= limit / speed;
    }
    c->moveVelocity[0] = c->vel.x;
    c->moveVelocity[1] = c->vel.z;
}

}  // namespace

void Chars_ContactPass(WorldInfo* world) {
    if (Areas_CurrentFlags() & kContactAreaNoCollision)
        return;
    const ContactMasks masks = Contact_masks(world);
    GameObject* list[kContactMaskBits];
    QoVec minima[kContactMaskBits];
    QoVec maxima[kContactMaskBits];
    int32_t count = 0;
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
        // Cleared ahead of the participation test, so characters left out this frame lose last
        // frame's flag too.
        c->modeFlags &= ~kCharModePushed;
        // The count test keeps writes inside the fixed arrays.
        if (!Contact_takesPart(c) || count >= kContactMaskBits)
            continue;
        c->contactIdMask = Contact_bit(c);
        c->exclusionMask = Contact_ignore(c, masks);
        list[count] = c;
        minima[count] = c->boxMin;
        maxima[count] = c->boxMax;
        ++count;
    }
    Chars_FindContacts(count, list, minima, maxima, Contact_pair);
}

int32_t Chars_ContactCallback(GameObject* a, GameObject* b) {
    if (!a || !b || a == b)
        return kCharBumpContinuing;
    // 1. A magic-push pair only notes the contact.
    if (MagicPushed_CanCollide(a, b)) {
        // Read before the masks are merged below; afterwards each mask would already hold the
        // other's bit and the pair would always look touched.
        const bool touched =
            (a->contactMask & b->contactIdMask) || (b->contactMask & a->contactIdMask);
        a->contactMask |= b->contactIdMask;
        b->contactMask |= a->contactIdMask;
        return touched ? 1 : 2;
    }
    // 2. Breakable objects.
    const uint32_t kindA = a->modeFlags;
    // Both flag words are saved before the temporary bits go in. A breakable contact puts them
    // back at the end, so modeFlags changes made to either character in between do not last.
    const uint32_t kindB = b->modeFlags;
    const bool breakA = Contact_breakable(a);
    const bool breakB = Contact_breakable(b);
    // Applies when exactly one of the two is breakable. The other counts as pushed if it is above
    // the object's centre and is either not a player or has a partner.
    if (breakA != breakB) {
        GameObject* object = breakA ? a : b;
        GameObject* other = breakA ? b : a;
        if ((!Contact_player(other) || other->partner) && object->centre.y < other->pos.y)
            other->modeFlags |= kCharModePushed;
    }
    // Has to be set before the bump response, which runs while both characters carry the bit.
    if (breakA || breakB) {
        a->modeFlags |= kCharModeBreakableContact;
        b->modeFlags |= kCharModeBreakableContact;
    }
    // 3.
    const float fallA = a->vel.y;
    // Taken before the bump response, which works on the same characters and could alter their
    // vertical speed.
    const float fallB = b->vel.y;
    const int32_t result = Chars_BumpResponse(a, b);
    // 4. The game's rules for a new contact.
    if (result == kCharBumpNew && !Contact_bonusArea()) {
        Contact_hurt(a, b);
        Contact_hurt(b, a);
        Contact_explode(a, b);
        Contact_explode(b, a);
        if (!Contact_vehicleArea()) {
            // The second attempt runs only if the first fails, so the two cannot flatten each
            // other in one contact.
            const bool flattened = Contact_flatten(a, b) || Contact_flatten(b, a);
            if (!flattened) {
                // If b falls at -6 onto a catching a, a gains -3. The else means at most one of
                // the two receives speed, with b's fall tried first.
                if (fallB < 0.0f && Contact_catches(a))
                    a->vel.y += 0.5f * fallB;
                else if (fallA < 0.0f && Contact_catches(b))
                    b->vel.y += 0.5f * fallA;
            }
        }
    }
    // 5.
    if (breakA || breakB) {
        a->modeFlags = kindA;
        b->modeFlags = kindB;
    } else {
        // Skipped for breakable contacts, whose velocities stay as the steps above left them.
        Contact_limitSpeed(a);
        Contact_limitSpeed(b);
    }
    return result;
}

void CharContactPassResetForTests() { Chars_ContactHit = Char_TakeHit; }
