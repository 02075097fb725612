// The character's move: its swept broad-phase refresh, riding, pushing and
// penetration against the touching bodies, the cast-and-slide along its
// velocity, and the ground it ends on.
#include "physics/collision/geom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmcallbacks.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include "davade/qo3d/qotimebar.h"

#include <cmath>

namespace {

// Smallest step, fraction and squared speed that count.
constexpr float kCharmoveEpsilon = 1.1920929e-7f;
constexpr int kCharmoveSlideIterations = 6;
// Share of a penetration depth removed per unit of remaining time.
constexpr float kCharmovePenetrationResponse = 0.1f;
constexpr float kCharmoveSweptMargin = 0.01f;
// Contacts generated against one touching body, and the contact tolerance
// of that generation.
constexpr int kCharmoveTouchContacts = 16;
constexpr float kCharmoveContactTolerance = 0.005f;
// A character falling faster than this lands on what stopped it.
constexpr float kCharmoveLandingSpeed = -0.1f;
// The slide's hit counts as ground when its flag byte has this bit.
constexpr uint8_t kCharmoveGroundFlagByte = 0x80;
// The frame time bar's section of the physics.
constexpr int32_t kCharmoveTimeBarRow = -1;
constexpr int32_t kCharmoveTimeBarSection = 9;

// Appends the contact when the list is given and has room: a full list
// keeps what it holds.
inline void charmoveKeep(PholmContactList* list, const PholmContact& c) {
    if (list && list->records && list->count < list->capacity)
        list->records[list->count++] = c;
}

// A point in the matrix's local frame (its rigid inverse).
inline PholmVec charmoveToLocal(const PholmVec& p, const QoMtx& m) {
    return PholmMtxUnturn(PholmVecSub3(p, PholmMtxOrigin(m)), m);
}

// The contact tolerance of the agents for the life of the object.
struct CharmoveTolerance {
    explicit CharmoveTolerance(float tolerance) : saved(g_pholmSettings.contactTolerance) {
        g_pholmSettings.contactTolerance = tolerance;
    }
    ~CharmoveTolerance() { g_pholmSettings.contactTolerance = saved; }
    CharmoveTolerance(const CharmoveTolerance&) = delete;
    CharmoveTolerance& operator=(const CharmoveTolerance&) = delete;
    float saved;
};

}  // namespace

void Character::MoveBy(const PholmVec& d) {
    matrix.m[3][0] += d.x;
    matrix.m[3][1] += d.y;
    matrix.m[3][2] += d.z;
    UpdateGeomMatrix();
}

void Character::Report(Entity* other, PholmContact* contact) {
    if (PholmCallBacks* cb = g_pholmSettings.callBacks)
        cb->MoveContact(this, other, contact);
}

bool Character::CastShape(const PholmVec& motion, PholmContact* hit, float* fraction) {
    if (!geom)
        return false;
    const PholmVec still = {0.0f, 0.0f, 0.0f, 0.0f};
    const PholmVec along = {motion.x, motion.y, motion.z, 0.0f};
    return touchList.CastTest(along, still, hit, fraction);
}

void Character::Move(float dt, PholmContactList* list) {
    if (world && world->inStep)
        return;
    const PholmVec startPosition = PholmPoint(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]);
    const PholmVec startVelocity = velocity;
    QoTimeBarStart(kCharmoveTimeBarRow, kCharmoveTimeBarSection, "Physics");
    RefreshBroadPhase(dt);
    ResolveTouching(dt, list);
    Slide(&velocity, dt, list);
    FindGround(list, dt);
    LandOnContact(list, startPosition, startVelocity);
    if (groundEntity &&
        groundEntity->GetMotionBits() == (kPholmLayerDynamic >> kPholmLayerMotionShift)) {
        PholmVec standing;
        GetStandingPoint(&standing);
        ridingPoint = charmoveToLocal(standing, groundEntity->matrix);
    }
    QoTimeBarStop(kCharmoveTimeBarRow, kCharmoveTimeBarSection);
}

void Character::RefreshBroadPhase(float dt) {
    if (!world || !proxy || !geom)
        return;
    PholmVec min, max;
    geom->GetSweptBounds(&min, &max, PholmVecScale3(velocity, dt), kCharmoveSweptMargin);
    PholmEntity_MoveProxy(this, min, max);
    world->UpdatePairs();
}

void Character::ResolveTouching(float, PholmContactList* list) {
    PholmVec push = PholmPoint(0.0f, 0.0f, 0.0f);
    bool anyPushing = false;
    const bool riding = (movementFlags & kPholmCharacterRide) != 0;
    const bool groundWalkable =
        (groundFlags & kPholmGroundAnySlope) != 0 || groundNormal.y > walkableSlope;
    for (Agent* record = touchList.children; record; record = record->next) {
        Entity* e = record->geomB ? record->geomB->body : nullptr;
        if (!e || e->kind != kPholmEntityRigidBody)
            continue;
        auto* body = static_cast<RigidBody*>(e);
        if (body->GetMotionBits() == (kPholmLayerStatic >> kPholmLayerMotionShift))
            continue;
        if (!body->dynamics && body->IsAsleep())
            continue;
        if (e == groundEntity && groundWalkable && riding) {
            const PholmVec carried = PholmMtxPlace(ridingPoint, body->matrix);
            if (g_pholmSettings.characterRideSnap) {
                SetStandingPointAndHeading(carried, 0);
            } else {
                PholmVec standing;
                GetStandingPoint(&standing);
                push = PholmVecAdd3(push, PholmVecSub3(carried, standing));
            }
            continue;
        }
        PholmContact storage[kCharmoveTouchContacts];
        PholmContactList contacts;
        contacts.Init(storage, kCharmoveTouchContacts);
        {
            CharmoveTolerance tolerance(kCharmoveContactTolerance);
            record->GenerateContacts(&contacts);
        }
        record->skip = 0;
        if (pushing && contacts.count > 0) {
            record->skip = 1;
            anyPushing = true;
            continue;
        }
        const bool loose = !body->ownerController && !body->IsKinematic();
        for (uint32_t i = 0; i < contacts.count; ++i) {
            PholmContact& c = storage[i];
            // Generation gives the normal towards the character; the push and
            // the penetration work along the normal into the body.
            const PholmVec n = PholmVecScale3(c.normal, -1.0f);
            c.normal = n;
            Report(e, &c);
            if (loose) {
                body->Wake();
                if (body->dynamics)
                    body->dynamics->CollidePoint(OtherIsB(c) ? c.pointB : c.pointA, n, &velocity,
                                                 0.0f, 0.0f, pushStrength);
            } else if (movementFlags & kPholmCharacterResolvePenetration) {
                const float done = -PholmVecDot3(n, push);
                if (c.depth > done)
                    push = PholmVecSub3(push, PholmVecScale3(n, c.depth - done));
            }
            c.normal = PholmVecScale3(n, -1.0f);
            if (!(movementFlags & kPholmCharacterPlainClip))
                ClipVelocityRelative(&velocity, c);
            charmoveKeep(list, c);
        }
    }
    pushing = anyPushing ? 1 : 0;
    Slide(&push, 1.0f, nullptr);
}

void Character::Slide(PholmVec* v, float dt, PholmContactList* list) {
    const PholmVec up = PholmPoint(0.0f, 1.0f, 0.0f);
    float t = dt;
    PholmVec firstNormal = up;
    int hits = 0;
    for (int i = 0; i < kCharmoveSlideIterations; ++i) {
        if (!(t > kCharmoveEpsilon) || !(PholmVecDot3(*v, *v) > kCharmoveEpsilon))
            break;
        const PholmVec motion = PholmVecScale3(*v, t);
        PholmContact hit;
        float f = 1.0f;
        const bool found = CastShape(motion, &hit, &f);
        if (f > kCharmoveEpsilon) {
            MoveBy(PholmVecScale3(motion, f));
            t = (1.0f - f) * t;
        }
        if (!found)
            break;
        Report(OtherEntity(hit), &hit);
        charmoveKeep(list, hit);
        const PholmVec n = hit.normal;
        ++hits;
        if (hits == 1) {
            firstNormal = n;
        } else if (hits == 2 && PholmVecDot3(firstNormal, n) <= 0.0f) {
            // A crease: no speed across the plane through the crease line
            // and the vertical.
            const PholmVec crease = PholmVecCross3(firstNormal, n);
            ClipVelocity(v, PholmVecUnit3(PholmVecCross3(PholmVecCross3(crease, up), crease)));
        }
        const bool ground =
            (OtherFlagByte(hit) & kCharmoveGroundFlagByte) != 0 || n.y > walkableSlope;
        if (n.y < 0.0f || (!ground && gameFlag))
            ClipVelocity(v, PholmVecUnit3(PholmPoint(n.x, 0.0f, n.z)));
        if (!(movementFlags & kPholmCharacterPlainClip))
            ClipVelocityRelative(v, hit);
        else if (ground)
            SlideOnGround(v, n);
        else
            ClipVelocity(v, n);
        // Out of a penetration over the remaining time; nothing when that
        // is too short to divide by.
        if (hit.depth > 0.0f && t > kCharmoveEpsilon)
            *v = PholmVecAdd3(*v, PholmVecScale3(n, hit.depth * kCharmovePenetrationResponse / t));
    }
}

void Character::FindGround(PholmContactList* list, float dt) {
    groundEntity = nullptr;
    if (movementFlags & kPholmCharacterGroundProbe) {
        const PholmVec probe = PholmPoint(0.0f, -dt, 0.0f);
        PholmContact hit;
        float f = 1.0f;
        if (CastShape(probe, &hit, &f) && IsGround(hit, OtherFlags(hit))) {
            if (f > kCharmoveEpsilon)
                MoveBy(PholmVecScale3(probe, f));
            TakeGround(hit);
        }
        UpdateGeomMatrix();
        return;
    }
    if (!list)
        return;
    for (uint32_t i = list->count; i-- > 0;) {
        const PholmContact& c = list->records[i];
        if (IsGround(c, OtherFlags(c))) {
            TakeGround(c);
            return;
        }
    }
}

void Character::LandOnContact(PholmContactList* list, const PholmVec& startPosition,
                              const PholmVec& startVelocity) {
    if (groundEntity || !list || list->count == 0)
        return;
    const PholmVec moved =
        PholmVecSub3(PholmPoint(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]), startPosition);
    if (!(PholmVecDot3(moved, moved) < kCharmoveEpsilon) ||
        !(startVelocity.y < kCharmoveLandingSpeed))
        return;
    velocity.y = 0.0f;
    TakeGround(list->records[0]);
}
