/*
 * Turns physics contacts into vehicle damage, pushes and knock-outs. Vehicle_OnContacts stores
 * contacts in the vehicle's record through VehicleContacts_Add, which also tracks the one closing
 * fastest. Vehicle_UpdateImpacts runs the record's timers down and passes that one contact to the
 * vehicle check and then the terrain check. The two checks are linked through the record: a ram by
 * a player's vehicle opens a time window in which terrain can hurt the rammed one, and hitCooldown
 * spaces the hits. Vehicle_KnockOut ends a vehicle without hit points and sets the remove flag,
 * which turns later calls into no-ops.
 */
#include "game/vehicles/VehicleContacts.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/interactions/TakeOver.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDesc.h"
#include "game/vehicles/VehicleHelpers.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/VehicleRecord.h"
#include "game/vehicles/VehicleServices.h"
#include "game/vehicles/VehicleUpdate.h"
#include "physics/collision/geom.h"
#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this closing speed two vehicles merely nudge each other: no damage and no push.
constexpr float kVehicleContactsSoftBump = 1.0f;
// Slower contacts are ignored by the frame's step.
constexpr float kVehicleContactsMinClosing = 0.1f;
// Stands in for the measured closing speed when a weapon shape touches something that is not
// static.
constexpr float kVehicleContactsWeaponClosing = 5.0f;
constexpr float kVehicleContactsCooldown = 1.0f;
// The shorter wait when exactly one of the two is a super vehicle.
constexpr float kVehicleContactsSuperCooldown = 0.1f;
// How long after a ram static ground or walls can hurt the rammed vehicle.
constexpr float kVehicleContactsRammedWindow = 3.0f;
// Bits of a damage stage's flags: the stage is filled in, and the stage wears armour.
constexpr uint8_t kVehicleContactsStageValid = 0x1;
constexpr uint8_t kVehicleContactsStageArmour = 0x2;

QoVec4 VehicleContacts_v4(const PholmVec& v) { return {v.x, v.y, v.z, 1.0f}; }

float VehicleContacts_dot3(const QoVec4& a, const QoVec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

QoVec4 VehicleContacts_sub(const QoVec4& a, const QoVec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0f};
}

// A vector of length zero comes back unchanged, which avoids a division by zero. The w part is
// left alone.
QoVec4 VehicleContacts_unit(QoVec4 v) {
    const float l = std::sqrt(VehicleContacts_dot3(v, v));
    if (l > 0.0f) {
        v.x /= l;
        v.y /= l;
        v.z /= l;
    }
    return v;
}

// A row of the body's matrix, flattened to the ground and normalised when asked.
QoVec4 VehicleContacts_axis(const Entity* body, int row, bool flat) {
    // Row 0 is used as the right axis, row 2 as the forward axis and row 3 as the position.
    const QoMtx& m = body->GetMatrix();
    QoVec4 a = {m.m[row][0], flat ? 0.0f : m.m[row][1], m.m[row][2], 1.0f};
    return flat ? VehicleContacts_unit(a) : a;
}

QoVec4 VehicleContacts_centre(const Entity* body) {
    const QoMtx& m = body->GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

// The body's velocity at the point (zero without dynamics).
PholmVec VehicleContacts_pointVelocity(Entity* body, const PholmVec& point) {
    PholmVec v = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const PholmDynamics* d = PholmEntity_GetDynamics(body))
        d->GetPointVelocity(point, &v);
    return v;
}

bool VehicleContacts_playerDriven(const VehicleRecord* v) {
    return (v->state & kVehicleStatePlayerControlled) != 0;
}

const DamageClass& VehicleContacts_class(const VehicleRecord* v) {
    return DamageClass_Get(v->damageClass);
}

bool VehicleContacts_super(const VehicleRecord* v) {
    return (VehicleContacts_class(v).flags & kDamageClassSuperVehicle) != 0;
}

bool VehicleContacts_hasArmour(const GameObject* ch) {
    return ch && (ch->status & kCharStatusArmour);
}

void VehicleContacts_loseDrive(VehicleRecord* v, float seconds) {
    if (v->physicsVehicle)
        v->physicsVehicle->LoseDrive(seconds);
}

// The diagonal of the body's size, not its length along one axis: (1, 2, 2) gives 3. The caller
// must have checked physicsVehicle.
float VehicleContacts_bodyLength(const VehicleRecord* v) {
    const PholmVec& s = v->physicsVehicle->bodySize;
    return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}

// The vehicle that the other body of the contact belongs to, when it is a
// moving vehicle's other than this one.
VehicleRecord* VehicleContacts_otherVehicle(const VehicleRecord* v, const VehicleContact& c) {
    // Static bodies are ruled out here, which leaves them to the terrain check.
    if (!c.otherBody || Body_IsStatic(c.otherBody) || !Game_VehicleManager)
        return nullptr;
    GameObject* ch = Body_GetCharacter(c.otherBody);
    VehicleRecord* other = ch ? Game_VehicleManager->FindByCharacter(ch) : nullptr;
    return other != v ? other : nullptr;
}

// An impact hit on the log: the vehicle hit, what hit it (a vehicle's name or
// "ground"), the hit's result and the hit points left.
void VehicleContacts_logImpact(const VehicleRecord* victim, const char* by, int32_t result) {
    const GameObject* ch = victim->character;
    char line[128];
    QoSNPrintf(line, sizeof line, "vehicle %s: impact by %s, result %d, hit points %d\n",
               victim->name, by, int(result), ch ? int(int8_t(ch->health)) : 0);
    QoDebugPrint(line);
}

// A hit from X on V with the cooldown value; true when it was applied.
void VehicleContacts_applyHit(VehicleRecord* x, VehicleRecord* victim, float damage, bool knock,
                              float cooldown) {
    // Set before the tests below, so a hit that they drop still starts the wait.
    victim->hitCooldown = cooldown;
    GameObject* xc = x->character;
    GameObject* vc = victim->character;
    if (!xc || !vc)
        return;
    // At least one side must be player driven, and at least one must carry the baddie flag, for
    // hit points or armour to be lost.
    if (!VehicleContacts_playerDriven(x) && !VehicleContacts_playerDriven(victim))
        return;
    if (!((xc->modeFlags | vc->modeFlags) & kModeFlagBaddie))
        return;
    // Armour takes the whole hit, even a knock-out: it breaks and the hit points stay.
    if (VehicleContacts_hasArmour(vc)) {
        Vehicle_BreakArmour(victim);
        return;
    }
    // A knock-out is dealt as 10 points of damage in place of the class's own number.
    const int32_t result = Char_TakeHit(xc, vc, knock ? 10.0f : damage,
                                        (vc->charFlags & kVehicleImpactSoftHits) ? 0u : 1u, 0, 0);
    VehicleContacts_logImpact(victim, x->name, result);
    // Has an effect once the hit points are gone; otherwise it returns at once.
    Vehicle_KnockOut(victim);
}

struct VehicleContactsOutcome {
    bool hitA, hitB;
};

// The damage decision between rammer A and rammed B over the contact.
VehicleContactsOutcome VehicleContacts_decide(VehicleRecord* a, VehicleRecord* b,
                                              const VehicleContact& c, bool aIsOwn) {
    // A is the rammer and B the rammed. aIsOwn tells which side of the contact A is on, since the
    // contact is stored from the view of the vehicle being updated.
    Entity* bodyA = Vehicle_GetBody(a);
    Entity* bodyB = Vehicle_GetBody(b);
    const QoVec4 centreA = aIsOwn ? c.ownCentre : c.otherCentre;
    const QoVec4 rightA = VehicleContacts_axis(bodyA, 0, true);
    const QoVec4 toPoint = VehicleContacts_unit(VehicleContacts_sub(c.point, centreA));
    const float s = VehicleContacts_dot3(rightA, toPoint);
    // Hits on A's flank count for more: s is 0 straight ahead and 1 or -1 at the side, so a
    // closing speed of 4 gives a force of 4 or 6. Squaring makes left and right equal.
    const float force = c.closingSpeed * (1.0f + 0.5f * s * s);

    const bool frontA = Vehicle_IsFrontContact(a, c, aIsOwn);
    const bool frontB = Vehicle_IsFrontContact(b, c, !aIsOwn);
    // A side that hits with its front is spared when the other is struck elsewhere. If both or
    // neither are struck at the front, both can be hurt.
    bool hitA = !frontA || frontB;
    bool hitB = frontA || !frontB;
    // Two fronts meeting hurt the rammer only when the vehicles face each other to within about 45
    // degrees. Opposed headings give -1 and keep the hit; headings at right angles give 0 and
    // spare A.
    if (frontA && frontB &&
        VehicleContacts_dot3(VehicleContacts_axis(bodyA, 2, true),
                             VehicleContacts_axis(bodyB, 2, true)) > -0.707f)
        hitA = false;

    const DamageClass& ca = VehicleContacts_class(a);
    const DamageClass& cb = VehicleContacts_class(b);
    // Armour holds unless the other vehicle's class can destroy it.
    if (VehicleContacts_hasArmour(b->character) && !(ca.flags & kDamageClassCanDestroyArmour))
        hitB = false;
    if (VehicleContacts_hasArmour(a->character) && !(cb.flags & kDamageClassCanDestroyArmour))
        hitA = false;
    // The flag, the least force and the mask are those of the side being hurt; the mask lists the
    // classes that can hurt it. A mask of 251 lacks bit 4, so class 2 does it no harm.
    hitA = hitA && (ca.flags & kDamageClassImpactVehicle) && force >= ca.minImpactForceVehicle &&
           (ca.damageClassMask & cb.classBit);
    hitB = hitB && (cb.flags & kDamageClassImpactVehicle) && force >= cb.minImpactForceVehicle &&
           (cb.damageClassMask & ca.classBit);
    // A knock-out needs an ordinary hit first. Here the mask is the attacker's, while the
    // threshold is the victim's, and a threshold of 0 rules the knock-out out. A class flag can
    // also protect a player's vehicle.
    bool knockA =
        hitA && DamageClass_CanKnockOut(cb, ca) && ca.minImpactForceKnockout > 0.0f &&
        force > ca.minImpactForceKnockout &&
        !(VehicleContacts_playerDriven(a) && (ca.flags & kDamageClassKnockoutPlayerBlock));
    bool knockB =
        hitB && DamageClass_CanKnockOut(ca, cb) && cb.minImpactForceKnockout > 0.0f &&
        force > cb.minImpactForceKnockout &&
        !(VehicleContacts_playerDriven(b) && (cb.flags & kDamageClassKnockoutPlayerBlock));

    float cooldown = kVehicleContactsCooldown;
    if (VehicleContacts_super(a) != VehicleContacts_super(b)) {
        cooldown = kVehicleContactsSuperCooldown;
        // If both shapes are weapons, the contact's own body counts as the one bearing it.
        const Entity* weapon = c.ownShapeByte == kVehicleShapeWeapon     ? c.ownBody
                               : c.otherShapeByte == kVehicleShapeWeapon ? c.otherBody
                                                                         : nullptr;
        // The weapon's bearer knocks the other out whatever the class tests above decided, and
        // clearing the cooldown lets the hit pass the test below. A hit on the bearer stays as
        // already decided.
        if (weapon == bodyA) {
            hitB = knockB = true;
            b->hitCooldown = 0.0f;
        } else if (weapon) {
            hitA = knockA = true;
            a->hitCooldown = 0.0f;
        }
    }
    VehicleContactsOutcome out = {false, false};
    // The cooldown is tested after the weapon case, which may just have cleared it.
    if (hitB && b->hitCooldown <= 0.0f) {
        VehicleContacts_applyHit(a, b, ca.impactHitPointDamage, knockB, cooldown);
        // Reported even if VehicleContacts_applyHit dropped the damage, so the push is still the
        // strong one.
        out.hitB = true;
    }
    if (hitA && a->hitCooldown <= 0.0f) {
        VehicleContacts_applyHit(b, a, cb.impactHitPointDamage, knockA, cooldown);
        out.hitA = true;
    }
    return out;
}

// The push of one side of a resolved impact.
void VehicleContacts_push(VehicleRecord* v, const QoVec4& w, float j, bool wasHit) {
    if (wasHit) {
        const float sign = j < 0.0f ? -1.0f : 1.0f;
        // The result is at least 3 in size and is then clamped to 3, so a side that was hit gets
        // the full push: 0.5 becomes 3, and -2.5 becomes -3.75 and then -3.
        j = sign * std::max(std::fabs(j), 2.0f) * 1.5f;
    }
    j = std::clamp(j, -3.0f, 3.0f);
    // The upward part is kept from going negative, so the side pushed backwards is not pressed
    // into the ground.
    PholmVec dv = {w.x * j, std::max(w.y * j, 0.0f), w.z * j, 0.0f};
    if (PholmDynamics* d = PholmEntity_GetDynamics(Vehicle_GetBody(v)))
        d->AddVelocity(dv);
    VehicleContacts_loseDrive(v, 0.25f);
}

void VehicleContacts_vehicleCheck(VehicleRecord* v, const VehicleContact& c) {
    VehicleRecord* other = VehicleContacts_otherVehicle(v, c);
    if (!other || !Vehicle_GetBody(other) || !other->physicsVehicle)
        return;
    // A soft bump makes vehicles that are neither player driven nor super lose their drive for a
    // second, and ends the check.
    if (c.closingSpeed < kVehicleContactsSoftBump) {
        for (VehicleRecord* r : {v, other})
            if (!VehicleContacts_playerDriven(r) && !VehicleContacts_super(r))
                VehicleContacts_loseDrive(r, 1.0f);
        return;
    }
    // This tests the updated vehicle alone; the other one's cooldown is tested on its own for its
    // hit and its push.
    if (v->hitCooldown > 0.0f)
        return;
    // The line between the two centres, along which both speeds are compared to find the rammer.
    const QoVec4 d = VehicleContacts_unit(VehicleContacts_sub(c.otherCentre, c.ownCentre));
    auto along = [&d](const VehicleRecord* r) {
        const PholmDynamics* dyn = PholmEntity_GetDynamics(Vehicle_GetBody(r));
        const float s =
            dyn ? std::fabs(VehicleContacts_dot3(VehicleContacts_v4(dyn->linearVelocity), d))
                : 0.0f;
        // The bonus settles near ties in the player's favour: a player at 5.0 rams a vehicle at
        // 5.1, as 5.2 is greater.
        return s + (VehicleContacts_playerDriven(r) ? 0.2f : 0.0f);
    };
    // On an exact tie the other vehicle is the rammer.
    const bool ownRams = along(v) > along(other);
    VehicleRecord* rammer = ownRams ? v : other;
    VehicleRecord* rammed = ownRams ? other : v;
    const Entity* rammerBody = Vehicle_GetBody(rammer);
    QoVec4 w = VehicleContacts_sub(VehicleContacts_centre(Vehicle_GetBody(rammed)),
                                   VehicleContacts_centre(rammerBody));
    const QoVec4 fwd = VehicleContacts_axis(rammerBody, 2, true);
    const QoVec4 right = VehicleContacts_axis(rammerBody, 0, true);
    // The sideways part counts double, so an off-centre ram throws the vehicles apart sideways: 3
    // ahead and 1 to the right become 3 and 2.
    const float wf = VehicleContacts_dot3(w, fwd), wr = VehicleContacts_dot3(w, right) * 2.0f;
    w = VehicleContacts_unit({fwd.x * wf + right.x * wr, 0.0f, fwd.z * wf + right.z * wr, 1.0f});
    // A slight lift, added after the flat direction has unit length so that its share does not
    // depend on the distance.
    w.y = 0.1f;
    w = VehicleContacts_unit(w);

    // Read before the decision, which sets new cooldowns on the vehicles it hits. Read afterwards,
    // they would stop the push of a vehicle that was just struck.
    const float rammerCooldown = rammer->hitCooldown, rammedCooldown = rammed->hitCooldown;
    const VehicleContactsOutcome hit = VehicleContacts_decide(rammer, rammed, c, ownRams);
    // Half the closing speed, at most 2: a speed of 3 gives 1.5 and a speed of 10 gives 2.
    const float strength = std::max(std::min(std::fabs(c.closingSpeed) * 0.5f, 2.0f), 0.0f);
    // The rammer is pushed back along w, hence the minus sign. The size is the other side's punch
    // over its own absorption.
    if (rammerCooldown <= 0.0f)
        VehicleContacts_push(
            rammer, w, -SafeDivide(rammed->impactForcePunch, rammer->impactForceAbsorb) * strength,
            hit.hitA);
    if (rammedCooldown <= 0.0f)
        VehicleContacts_push(
            rammed, w, SafeDivide(rammer->impactForcePunch, rammed->impactForceAbsorb) * strength,
            hit.hitB);
    const DamageClass& cr = VehicleContacts_class(rammer);
    const DamageClass& cd = VehicleContacts_class(rammed);
    // A player's vehicle marks those of its own class and those its class can knock out. Class 1
    // (bit 2) with a mask of 4 gives 6, which covers classes 1 and 2.
    if (VehicleContacts_playerDriven(rammer) &&
        ((cr.knockoutClassMask | cr.classBit) & cd.classBit))
        Vehicle_MarkRammed(rammed);
    if (VehicleContacts_playerDriven(rammed) &&
        ((cd.knockoutClassMask | cd.classBit) & cr.classBit))
        Vehicle_MarkRammed(rammer);
}

// Hurts a vehicle that is not player driven when it strikes a static body soon after being rammed.
void VehicleContacts_terrainCheck(VehicleRecord* v, const VehicleContact& c) {
    const DamageClass& cls = VehicleContacts_class(v);
    if (VehicleContacts_playerDriven(v) || v->rammedTime <= 0.0f || !c.otherBody ||
        !Body_IsStatic(c.otherBody) || !(cls.flags & kDamageClassImpactTerrain))
        return;
    float threshold = cls.minImpactForceTerrain;
    // A vehicle still moving forward or back at more than 0.5 is hurt by almost any touch: its
    // threshold drops to 0.1 and its cooldown is cleared.
    if (v->physicsVehicle && v->physicsVehicle->absForwardSpeed > 0.5f) {
        threshold = 0.1f;
        v->hitCooldown = 0.0f;
    }
    if (v->hitCooldown > 0.0f) {
        // A wait still running is stretched to at least 0.5, so 0.2 becomes 0.5, and the contact
        // does nothing more.
        v->hitCooldown = std::max(v->hitCooldown, 0.5f);
        return;
    }
    const PholmDynamics* d = PholmEntity_GetDynamics(Vehicle_GetBody(v));
    // The squared speed over the ground, without the vertical part; the 0.25 below therefore means
    // a speed of 0.5.
    const float flat =
        d ? d->linearVelocity.x * d->linearVelocity.x + d->linearVelocity.z * d->linearVelocity.z
          : 0.0f;
    if (c.closingSpeed < threshold || flat < 0.25f)
        return;
    GameObject* ch = v->character;
    if (VehicleContacts_hasArmour(ch)) {
        // Armour gives way at the class's own armour threshold; a weaker impact leaves it whole
        // but still ends the rammed window.
        if (c.closingSpeed >= cls.minImpactForceArmour)
            Vehicle_BreakArmour(v);
    } else if (ch) {
        // The hit is dealt in the name of the character in player slot 0, as terrain has none of
        // its own.
        const int32_t result = Char_TakeHit(Player_GetCharacter(0), ch, 1.0f, 1u, 0, 0);
        VehicleContacts_logImpact(v, "ground", result);
        Vehicle_KnockOut(v);
    }
    // Closes the window, so one ram leads to at most one such impact.
    v->rammedTime = 0.0f;
    v->hitCooldown = kVehicleContactsCooldown;
}

// The vehicle particle slots of a knock-out's explosion: "EXPLO_ORAN_3A",
// "EXPLO_ORAN_3B" and "EXPLO_ORAN_3C".
constexpr int32_t kVehicleContactsKnockOutFx[] = {39, 40, 41};

// Hit points 2 to 10 map to levels 0 to 8; more stay at 8, and 1 or less gives -1.
// Vehicle_ResetDamageLook uses the same mapping.
int32_t VehicleContacts_levelOf(int32_t hp) { return hp <= 1 ? -1 : hp > 10 ? 8 : hp - 2; }

}  // namespace

// ---- Contacts ----------------------------------------------------------------

bool Vehicle_OnContacts(EntityPair* pair, PholmContactList* list) {
    // Returns true when either body belongs to a vehicle with a character, even if no contact was
    // stored.
    if (!Game_VehicleManager || !pair)
        return false;
    bool passed = false;
    // Both bodies are tried, so a contact between two vehicles goes into both records, each from
    // its own side.
    for (Entity* e : {pair->entityA, pair->entityB}) {
        GameObject* ch = Body_GetCharacter(e);
        if (!ch)
            continue;
        passed = true;
        if (!list || list->count == 0 || !list->records)
            continue;
        VehicleRecord* v = Game_VehicleManager->FindByCharacter(ch);
        if (!v)
            continue;
        // The smaller number bounds the loop, so a count above the capacity does not read past the
        // records.
        const uint32_t n = std::min(list->count, list->capacity);
        for (uint32_t i = 0; i < n; ++i)
            VehicleContacts_Add(v, pair->entityA, pair->entityB, list->records[i]);
    }
    return passed;
}

void VehicleContacts_Add(VehicleRecord* v, Entity* a, Entity* b, const PholmContact& contact) {
    // Once the record is full, further contacts are dropped.
    if (!v || v->contactCount >= kVehicleRecordContacts)
        return;
    // The contact's normal points from b towards a; seen from the vehicle it
    // points towards the other body.
    bool swapped = b && b == Vehicle_GetBody(v);
    Entity* own = swapped ? b : a;
    Entity* other = swapped ? a : b;
    if (!own)
        return;
    const PholmVec& point = swapped ? contact.pointB : contact.pointA;
    VehicleContact& c = v->contacts[v->contactCount];
    c.point = VehicleContacts_v4(point);
    c.ownCentre = VehicleContacts_centre(own);
    // Without another body the contact point serves as its centre, so the field holds a usable
    // position.
    c.otherCentre = other ? VehicleContacts_centre(other) : c.point;
    // Between two moving bodies the line of centres replaces the contact normal, so the closing
    // speed measures how fast the vehicles approach each other.
    if (PholmEntity_GetDynamics(own) && PholmEntity_GetDynamics(other))
        c.normal = VehicleContacts_unit(VehicleContacts_sub(c.otherCentre, c.ownCentre));
    else {
        const float s = swapped ? 1.0f : -1.0f;
        c.normal = {contact.normal.x * s, contact.normal.y * s, contact.normal.z * s, 1.0f};
    }
    const PholmVec vo = VehicleContacts_pointVelocity(own, point);
    const PholmVec vt = VehicleContacts_pointVelocity(other, point);
    c.relVelocity = {vo.x - vt.x, vo.y - vt.y, vo.z - vt.z, 1.0f};
    // Positive when the bodies approach: 3 towards the other, which itself comes on at 2, gives 5.
    c.closingSpeed = VehicleContacts_dot3(c.relVelocity, c.normal);
    c.ownBody = own;
    c.otherBody = other;
    c.contactValue = contact.depth;
    c.ownShapeByte = swapped ? contact.userByteB : contact.userByteA;
    c.otherShapeByte = swapped ? contact.userByteA : contact.userByteB;
    // An index out of range counts as having no best contact. On equal speeds the earlier contact
    // stays.
    if (v->contactCount == 0 || v->bestContact >= v->contactCount ||
        c.closingSpeed > v->contacts[v->bestContact].closingSpeed)
        v->bestContact = v->contactCount;
    ++v->contactCount;
}

// ---- Helpers -------------------------------------------------------------------

GameObject* Body_GetCharacter(const Entity* body) {
    const poVehicle* pv = Entity_GameVehicle(body);
    return pv ? pv->gameData.character : nullptr;
}

// A body counts as static when it has no dynamics.
bool Body_IsStatic(const Entity* body) {
    return !PholmEntity_GetDynamics(const_cast<Entity*>(body));
}

Entity* Vehicle_GetBody(const VehicleRecord* v) {
    return v && v->physicsVehicle ? v->physicsVehicle->entity : nullptr;
}

void Vehicle_EmptyHitPoints(VehicleRecord* v) {
    // Just empties them; the knock-out follows at the next Vehicle_KnockOut.
    if (v && v->character)
        v->character->health = 0;
}

void Vehicle_HitCharacter(GameObject* attacker, GameObject* victim, float damage, bool force) {
    if (victim)
        Char_TakeHit(attacker, victim, damage,
                     force || !(victim->charFlags & kVehicleImpactSoftHits) ? 1u : 0u, 0, 0);
}

// The point must lie ahead of the centre by at least half the body's diagonal: a size of (1, 2, 2)
// asks for 1.5 along the forward axis.
bool Vehicle_IsFrontContact(const VehicleRecord* v, const VehicleContact& c, bool ownSide) {
    const Entity* body = Vehicle_GetBody(v);
    if (!body || !v->physicsVehicle)
        return false;
    const QoVec4 centre = ownSide ? c.ownCentre : c.otherCentre;
    return VehicleContacts_dot3(VehicleContacts_axis(body, 2, false),
                                VehicleContacts_sub(c.point, centre)) >=
           0.5f * VehicleContacts_bodyLength(v);
}

bool Vehicle_IsBehind(const VehicleRecord* v, const QoVec4& point) {
    const Entity* body = Vehicle_GetBody(v);
    if (!body || !v->physicsVehicle)
        return false;
    // The mirror of the front test: the point must lie more than half the diagonal behind the
    // centre.
    return VehicleContacts_dot3(VehicleContacts_axis(body, 2, false),
                                VehicleContacts_sub(point, VehicleContacts_centre(body))) <
           -0.5f * VehicleContacts_bodyLength(v);
}

// ---- The frame's step --------------------------------------------------------------

namespace {

// A snowmobile's blade, child 15 of its compound body shape, cuts while the
// vehicle moves: user byte 1 (a weapon) above 1 m/s forward, 23 above 0.1,
// else 0.
constexpr int kVehicleContactsBladeChild = 15;
constexpr uint8_t kVehicleContactsBladeSlow = 23;

void VehicleContacts_updateBlade(const VehicleRecord* v) {
    const GameObject* ch = v->character;
    const poVehicle* pv = v->physicsVehicle;
    if (!ch || !ch->type || !ch->type->fileName || !pv || !pv->entity ||
        QoStrICmp(ch->type->fileName, "snowmobile") != 0)
        return;
    Geom* shape = pv->entity->GetGeom();
    // The kind is checked before a child is asked for, as the blade is part of a compound.
    if (!shape || shape->kind != kPholmGeomCompound)
        return;
    Geom* blade = shape->GetChild(kVehicleContactsBladeChild);
    if (!blade)
        return;
    const float speed = pv->absForwardSpeed;
    // The limits are strict: a speed of exactly 1 still gets the slow value, and exactly 0.1 gets
    // 0.
    blade->SetUserByte(speed > 1.0f   ? kVehicleShapeWeapon
                       : speed > 0.1f ? kVehicleContactsBladeSlow
                                      : 0);
}

bool VehicleContacts_onDeadlyGround(const VehicleRecord* v) {
    const poVehicle* pv = v->physicsVehicle;
    if (!pv)
        return false;
    // One wheel on such ground is enough. Empty wheel slots are skipped and the array's size
    // bounds the loop.
    for (uint32_t i = 0; i < pv->wheelCount && i < uint32_t(kVehicleMaxWheels); ++i)
        if (pv->wheels[i] && pv->wheels[i]->groundByte == kVehicleShapeWeapon)
            return true;
    return false;
}

}  // namespace

void Vehicle_UpdateImpacts(VehicleRecord* v) {
    Vehicle_NoteStep("Vehicle_UpdateImpacts");
    if (!v)
        return;
    VehicleContacts_updateBlade(v);
    // Ground deadly to wheels empties a land vehicle's hit points.
    if (v->vehicleType != kVehicleTypeBoat && v->vehicleType != kVehicleTypeAircraft &&
        VehicleContacts_onDeadlyGround(v))
        Vehicle_EmptyHitPoints(v);
    // Comes after the ground test so that a vehicle emptied there is knocked out in the same step.
    // It also catches hit points lost elsewhere.
    Vehicle_KnockOut(v);
    // The timers run down before the early return below, so they also run in frames without a
    // contact.
    v->hitCooldown = std::max(v->hitCooldown - GameFrameTime, 0.0f);
    v->rammedTime = std::max(v->rammedTime - GameFrameTime, 0.0f);
    if (v->contactCount == 0 || v->bestContact >= v->contactCount ||
        (v->state & kVehicleStateRemove))
        return;
    // A copy, so the closing speed forced below does not alter the stored contact.
    VehicleContact c = v->contacts[v->bestContact];
    // A weapon contact counts as fast even when nothing moves, and 5 clears both the least closing
    // speed and the soft-bump limit. Static bodies keep the measured speed.
    if ((c.ownShapeByte == kVehicleShapeWeapon || c.otherShapeByte == kVehicleShapeWeapon) &&
        (!c.otherBody || !Body_IsStatic(c.otherBody)))
        c.closingSpeed = kVehicleContactsWeaponClosing;
    if (c.closingSpeed < kVehicleContactsMinClosing)
        return;
    // One contact is handled by one check at most: the first wants a moving body, the second a
    // static one.
    VehicleContacts_vehicleCheck(v, c);
    VehicleContacts_terrainCheck(v, c);
}

void Vehicle_KnockOut(VehicleRecord* v) {
    GameObject* ch = v ? v->character : nullptr;
    // A character whose type gives it no hit points has none to lose: it is
    // never knocked out for having none left.
    if (!ch || ch->maxHealth == 0 || int8_t(ch->health) > 0 ||
        (ch->charFlags & kVehicleImpactNoKnockOut) || (v->state & kVehicleStateRemove) ||
        ch->ctx.contextId == kCharStateDoomed)
        return;
    // Riders are let go before the character dies, both from the vehicle and from its partner.
    for (GameObject* o : {ch, ch->partner}) {
        if (!o || !o->rider)
            continue;
        QoVec at;
        Char_GetEjectPosition(o, &at);
        at.x += 0.2f;
        at.z += 0.2f;
        Player_ReleaseTakeOver(o, 0, &at);
    }
    // A player's vehicle with the quiet flag dies without the explosion and keeps its puff
    // position.
    if (VehicleContacts_playerDriven(v) && (ch->charFlags & kVehicleImpactQuietDeath)) {
        Char_Die(ch, 4, nullptr, 0, 0, 0.0f, 0);
    } else {
        // Without a body the effects start at the position stored earlier.
        if (const Entity* body = Vehicle_GetBody(v))
            v->damagePuffPos = VehicleContacts_centre(body);
        const QoVec at = {v->damagePuffPos.x, v->damagePuffPos.y, v->damagePuffPos.z};
        if (v->manager)
            for (int32_t fx : kVehicleContactsKnockOutFx)
                v->manager->StartEffect(fx, &at, 1.0f);
        Char_Die(ch, 4, nullptr, 0, 0, 0.0f, 0);
    }
    // From here on the frame's step and further knock-outs return early. Both contact fields are
    // cleared together so that the index does not outlive the list.
    v->state |= kVehicleStateRemove;
    v->contactCount = v->bestContact = 0;
}

void Vehicle_MarkRammed(VehicleRecord* v) {
    // Super vehicles are exempt and so are not opened to terrain damage by a ram.
    if (!v || VehicleContacts_super(v))
        return;
    v->rammedTime = kVehicleContactsRammedWindow;
    // A running cooldown is cut to at most 0.1, so 1.0 becomes 0.1, letting a terrain impact
    // follow soon after the ram.
    if (v->hitCooldown > 0.0f)
        v->hitCooldown = std::min(v->hitCooldown, 0.1f);
}

// ---- Armour and damage look -----------------------------------------------------------

bool Vehicle_DriverHasArmour(const VehicleRecord* v) {
    return v && VehicleContacts_hasArmour(v->character);
}

void Vehicle_BreakArmour(VehicleRecord* v) {
    GameObject* ch = v ? v->character : nullptr;
    if (!VehicleContacts_hasArmour(ch))
        return;
    // Marks the loss for the sparkle before the armour bit goes. Hit points are not touched, and
    // without armour nothing is marked.
    v->flags3 |= kVehicleFlags3ArmourSparkle;
    ch->status = uint8_t(ch->status & ~kCharStatusArmour);
}

void Vehicle_CheckArmourSurface(VehicleRecord* v) {
    Vehicle_NoteStep("Vehicle_CheckArmourSurface");
    GameObject* ch = v ? v->character : nullptr;
    Entity* body = Vehicle_GetBody(v);
    PholmWorld* world = Level_GetPhysicsWorld();
    if (!VehicleContacts_hasArmour(ch) || !Vehicle_IsPlayerVehicleCharacter(ch) || !body || !world)
        return;
    const QoVec4 c = VehicleContacts_centre(body);
    PholmRayQuery q;
    // The ray starts 1 above the centre and covers 2 downwards, so it ends 1 below it.
    q.Init({c.x, c.y + 1.0f, c.z, 1.0f}, {0.0f, -2.0f, 0.0f, 0.0f});
    q.SetKind(3);
    // The ray passes through the vehicle itself, which would otherwise be what it hits.
    q.skipBody = body;
    PholmRayHit hit;
    hit.distance = 1.0f;
    hit.body = nullptr;
    hit.shape = nullptr;
    hit.userByte = 0;
    if (world->RayCast(q, &hit) && hit.userByte == kVehicleShapeBreaksArmour)
        Vehicle_BreakArmour(v);
}

void Vehicle_UpdateDamageLook(VehicleRecord* v) {
    Vehicle_NoteStep("Vehicle_UpdateDamageLook");
    GameObject* ch = v ? v->character : nullptr;
    if (!ch)
        return;
    const int32_t level = VehicleContacts_levelOf(int8_t(ch->health));
    const bool armour = VehicleContacts_hasArmour(ch);
    // The armoured entries lie one after the plain ones; an entry beyond the
    // table counts as unset.
    const int32_t entry = std::max(level, 0) + (armour ? 1 : 0);
    constexpr int32_t kEntries = int32_t(sizeof ch->damageStages / sizeof ch->damageStages[0]);
    if (entry >= kEntries)
        return;
    const GameObjectDamageStage& s = ch->damageStages[entry];
    if (!(s.flags & kVehicleContactsStageValid))
        return;
    // Compared as 16-bit values because level -1 is stored as 65535. The level being replaced
    // moves to shownDamageLevel.
    if (uint16_t(level) != v->damageLevel) {
        v->shownDamageLevel = v->damageLevel;
        v->damageLevel = uint16_t(level);
    }
    // Must come before the status is rewritten below: Vehicle_BreakArmour needs the armour bit
    // still set to raise the sparkle flag.
    if (armour && !(s.flags & kVehicleContactsStageArmour))
        Vehicle_BreakArmour(v);
    ch->damageLayersOn = s.layersOn;
    ch->damageLayersOff = s.layersOff;
    // The stage has the last word on armour: its flag can give the bit as well as take it away.
    ch->status = uint8_t((ch->status & ~kCharStatusArmour) |
                         ((s.flags & kVehicleContactsStageArmour) ? kCharStatusArmour : 0));
}

void Vehicle_ResetDamageLook(VehicleRecord* v) {
    const GameObject* ch = v ? v->character : nullptr;
    if (!ch)
        return;
    const int32_t hp = int8_t(ch->health);
    const int32_t level = hp <= 0 ? -1 : hp <= 10 ? hp - 2 : 8;
    // Both fields get the same level, so no earlier level is left over: 0 hit points store 65535,
    // 5 store 3 and 12 store 8.
    v->damageLevel = v->shownDamageLevel = uint16_t(level);
}
