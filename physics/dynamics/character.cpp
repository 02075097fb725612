// The character entity: construction, shapes, the velocity clips and
// impulses, the standing point and the touch records. The move itself is in
// charactermove.cpp.
#include "physics/dynamics/character.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/pholmbounded.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

// The slope limit's angle: sin(2.268928) = sin(40 degrees + 90 degrees).
constexpr float kCharacterSlopeAngle = 2.268928f;
// The shapes of at most this many touch records are gathered.
constexpr int kCharacterTouchGather = 128;

// Builds the character's state and keeps the shape, the standing offset and the touch records in
// step, so that the move can cast and slide with them. Each touch record pairs the character's own
// shape as geomA with a neighbour's as geomB, so a change of shape has to rebuild the list. Move's
// steps call the clips with normals that point towards the character, and TakeGround stores what
// the next move reads for riding. The impulses work with inverse masses, where a mass of zero or
// less becomes 0 and stands for a body that cannot be moved.
inline float characterRecip(float m) { return m > 0.0f ? 1.0f / m : 0.0f; }

}  // namespace

// ---- Construction ----------------------------------------------------------------

void* Character::operator new(size_t size) noexcept {
    // A class derived from Character inherits this operator with its own size, which need not fit
    // a block of the list. The operator is noexcept, so a null result makes the new expression
    // yield null without running the constructor.
    if (size != sizeof(Character))
        return Entity::operator new(size);
    return PholmCharacterBody_Alloc();
}

void Character::operator delete(void* block, size_t size) {
    // The same size test as in operator new, so that a block goes back to the allocator it came
    // from.
    if (size != sizeof(Character))
        Entity::operator delete(block, size);
    else
        PholmCharacterBody_Free(block);
}

Character::Character() : Entity(kPholmEntityCharacter) {
    layer = kPholmLayerDynamic;
    // sin(130 degrees) equals cos(40 degrees), about 0.766. For a unit normal, y is the cosine of
    // the slope's angle, so the two compare directly: flat ground gives 1, a 45 degree slope 0.707
    // and fails.
    walkableSlope = std::sin(kCharacterSlopeAngle);
}

Character::~Character() {
    // The body runs before Entity's destructor, so the records go while the shape they refer to
    // still exists, and a borrowed shape is out of geom before the base class sees it.
    PholmAgentList_DeleteAll(&touchList.children);
    if (shapeBorrowed)
        geom = nullptr;  // another entity's: it deletes it
}

void Character::SetPosition(const PholmVec& position) {
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    UpdateGeomMatrix();
}

void Character::SetMatrix(const QoMtx& m) {
    matrix = m;
    UpdateGeomMatrix();
    if (geom) {
        PholmVec min, max;
        geom->GetBounds(&min, &max);
        if (world)
            PholmEntity_MoveProxy(this, min, max);
    }
    // ridingPoint is in the old ground body's frame. If the entity were kept, the next riding move
    // would carry the character back towards the place it was moved from.
    groundEntity = nullptr;
}

// ---- Shapes ------------------------------------------------------------------------

void Character::ReplaceShape(Geom* shape, bool borrowed) {
    Geom* old = geom;
    const bool oldBorrowed = shapeBorrowed != 0;
    // Every touch record is made again for the new shape, in its place.
    for (Agent* c = touchList.children; c;) {
        Agent* next = c->next;
        // geom still holds the old shape here, which is why it is replaced only after the loop. A
        // record that was not made for the old shape, or for which no agent can be created, is
        // dropped.
        Agent* fresh = shape && c->geomA == old ? Agent::Create(shape, c->geomB) : nullptr;
        if (fresh) {
            fresh->skip = c->skip;
            fresh->next = c->next;
            fresh->prev = c->prev;
            if (c->prev)
                c->prev->next = fresh;
            else
                touchList.children = fresh;
            if (c->next)
                c->next->prev = fresh;
            c->next = c->prev = nullptr;
        } else {
            touchList.UnlinkChild(c);
        }
        delete c;
        c = next;
    }
    // The borrowed path sets geom directly instead of through SetGeom, so the character does not
    // become the shape's owner.
    if (borrowed) {
        geom = shape;
        if (shape)
            shape->SetMatrix(&matrix);
    } else {
        SetGeom(shape);
    }
    shapeBorrowed = borrowed ? 1 : 0;
    // Deleted last, when neither geom nor a touch record refers to it any more. Passing the
    // current shape again must not delete it.
    if (old && old != shape && !oldBorrowed)
        delete old;
}

void Character::SetEllipsoidShape(float radius, float heightRatio) {
    const float margin = ConvexGeom::GetDefaultMargin();
    const float height = radius * heightRatio;
    auto* shape =
        new EllipsoidGeom(PholmVecSet(radius - margin, height - margin, radius - margin, 0.0f));
    if (!shape)
        return;
    ReplaceShape(shape, false);
    shape->ClearFlags(kPholmGeomQueryable);
    shape->AddFlags(kPholmGeomCharacter);
    // Uses the full height, not the one reduced by the margin: radius 0.5 and ratio 2 give -1.
    standingOffset = -height;
}

void Character::SetCapsuleShape(float radius, float halfLength) {
    auto* shape = new CapsuleGeom(radius, halfLength);
    if (!shape)
        return;
    ReplaceShape(shape, false);
    shape->ClearFlags(kPholmGeomQueryable);
    shape->AddFlags(kPholmGeomCharacter);
    standingOffset = -(radius + halfLength);
}

void Character::SetBoxShape(const PholmVec& halfSizes) {
    auto* shape = new BoxGeom(halfSizes);
    if (!shape)
        return;
    // The standing offset of the previous shape stays in force, so a caller that needs another
    // sets it with SetStandingOffset.
    ReplaceShape(shape, false);
    shape->ClearFlags(kPholmGeomQueryable);
}

void Character::UseShapeOf(Entity* entity) {
    // The last test also covers the character passed as its own source: its owned shape would
    // otherwise be marked as borrowed and never deleted by it.
    if (!entity || !entity->geom || entity->geom == geom)
        return;
    ReplaceShape(entity->geom, true);
    geom->ClearFlags(kPholmGeomQueryable);
}

void Character::SetShapeSize(float radius, float halfLength) {
    if (geom && geom->kind == kPholmGeomCapsule) {
        auto* capsule = static_cast<CapsuleGeom*>(geom);
        capsule->radius = radius;
        capsule->halfLength = halfLength;
    }
    // The origin stays, so the standing point shifts: going from radius 0.3 and half length 0.6 to
    // 0.3 and 0.3 changes the offset from -0.9 to -0.6 and raises the point by 0.3. The proxy is
    // not refreshed here.
    standingOffset = -(radius + halfLength);
}

// ---- Standing point, jump and ground ---------------------------------------------

void Character::Jump(float gravity, float height) {
    // Gravity is negative when it pulls down: -10 and a height of 1.25 give 25, so 5 is added to
    // the present vertical speed. The test below keeps the root away from negative values.
    const float v2 = -2.0f * gravity * height;
    if (v2 > 0.0f)
        velocity.y += std::sqrt(v2);
}

void Character::GetStandingPoint(PholmVec* out) const {
    *out = PholmPoint(matrix.m[3][0], matrix.m[3][1] + standingOffset, matrix.m[3][2]);
}

void Character::SetStandingPointAndHeading(const PholmVec& point, int heading) {
    QoMtx m;
    QoMtxSetRotY(&m, heading);
    m.m[3][0] = point.x;
    m.m[3][1] = point.y - standingOffset;
    m.m[3][2] = point.z;
    m.m[3][3] = 1.0f;
    PholmMtxOrthonormalise(&m);
    m.m[3][3] = 1.0f;
    SetMatrix(m);
}

void CharacterBody_SetPosition(Character* body, const PholmVec& position, int32_t) {
    if (!body)
        return;
    // Starting from a copy keeps the rotation. With a standing offset of -0.9, a point at y 2 puts
    // the origin at 2.9.
    QoMtx m = body->matrix;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y - body->standingOffset;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    body->SetMatrix(m);
}

bool Character::IsGround(const PholmContact& contact, uint16_t flags) const {
    return (flags & kPholmGroundAnySlope) != 0 || contact.normal.y > walkableSlope;
}

Entity* Character::OtherEntity(const PholmContact& c) const {
    const Geom* other = OtherShape(c);
    return other ? other->body : nullptr;
}

// The contact's normal must already point towards the character. Normal and flags outlive a
// cleared groundEntity, so they mean something only while that entity is set.
void Character::TakeGround(const PholmContact& c) {
    groundEntity = OtherEntity(c);
    groundNormal = c.normal;
    groundMaterial = OtherIsB(c) ? c.materialB : c.materialA;
    groundFlags = OtherFlags(c);
}

// ---- Velocity clips -------------------------------------------------------------

void Character::ClipVelocity(PholmVec* v, const PholmVec& n) const {
    // n must be of unit length. With a bias of 0.1, (1, -3, 0) against (0, 1, 0) becomes (1, 0.1,
    // 0); a velocity already leaving the plane is untouched.
    const float vn = PholmVecDot3(*v, n);
    if (vn <= 0.0f)
        *v = PholmVecSub3(*v, PholmVecScale3(n, vn - clipBias));
}

void Character::SlideOnGround(PholmVec* v, const PholmVec& n) const {
    PholmVec flat = PholmPoint(v->x, 0.0f, v->z);
    const float speed = std::sqrt(PholmVecDot3(flat, flat));
    // side is horizontal and square to the travel. Taking its part out of n leaves the slope as
    // met along the travel, so a sideways tilt does not turn the character.
    const PholmVec side = PholmVecUnit3(PholmPoint(-flat.z, 0.0f, flat.x));
    const PholmVec slope =
        PholmVecUnit3(PholmVecSub3(n, PholmVecScale3(side, PholmVecDot3(n, side))));
    if (!(slope.y > 0.0f)) {
        // A slope without an upward part cannot be followed at the same
        // horizontal speed: the plain clip instead.
        ClipVelocity(v, n);
        return;
    }
    // The direction along the slope has a horizontal part of slope.y, hence the division. Without
    // bias, speed 2 up a 30 degree slope gives (2, 1.155, 0), still 2 horizontally.
    const float bias = g_pholmSettings.characterGroundBias;
    flat = PholmVecSub3(flat, PholmVecScale3(slope, PholmVecDot3(flat, slope) - bias));
    *v = PholmVecScale3(PholmVecUnit3(flat), speed / slope.y);
}

void Character::ClipVelocityRelative(PholmVec* v, const PholmContact& contact) const {
    PholmVec u = PholmPoint(0.0f, 0.0f, 0.0f);
    if (const PholmDynamics* d = PholmEntity_GetDynamics(OtherEntity(contact)))
        d->GetPointVelocity(OtherIsB(contact) ? contact.pointB : contact.pointA, &u);
    const PholmVec& n = contact.normal;
    // a is the closing speed; u stays zero for an entity without dynamics. Adding a x (1 + k)
    // leaves the character parting from the body at a x k: closing at 2 with k 0.1 ends at 0.2.
    const float a = PholmVecDot3(n, PholmVecSub3(u, *v));
    if (a > 0.0f) {
        const float k = n.y < g_pholmSettings.characterSteepLimit
                            ? g_pholmSettings.characterSteepFactor
                            : g_pholmSettings.characterGroundBias;
        *v = PholmVecAdd3(*v, PholmVecScale3(n, a * (1.0f + k)));
    }
    // Needed when the body recedes faster than the character follows: a is then not positive, yet
    // the velocity may still point into the plane.
    ClipVelocity(v, n);
}

// ---- Impulses --------------------------------------------------------------------

void Character::CollideCharacters(Character* a, Character* b, const PholmVec& n, float restitution,
                                  float bias) {
    const float ia = characterRecip(a->mass), ib = characterRecip(b->mass);
    // n runs from a to b, so a negative t means they close, or part slower than the bias. With
    // restitution 0, bias 0, masses of 5 and t = -2, w is 2 / 0.4 = 5 and each velocity changes by
    // 1.
    const float t = PholmVecDot3(n, PholmVecSub3(b->velocity, a->velocity)) - bias;
    if (t >= 0.0f)
        return;
    float w = t * (restitution - 1.0f);
    if (ia + ib > 0.0f)
        w /= ia + ib;
    a->velocity = PholmVecSub3(a->velocity, PholmVecScale3(n, w * ia));
    b->velocity = PholmVecAdd3(b->velocity, PholmVecScale3(n, w * ib));
}

void Character::CollideWithBody(Character* c, RigidBody* body, const PholmVec& n,
                                float characterMass, float restitution, float bias) {
    const float ic = characterRecip(characterMass);
    PholmDynamics* d = body ? body->dynamics : nullptr;
    // A body without dynamics counts as still and immovable, so the character takes the whole
    // change.
    const float ib = d ? d->inverseMass : 0.0f;
    const PholmVec vb = d ? d->linearVelocity : PholmPoint(0.0f, 0.0f, 0.0f);
    const float t = PholmVecDot3(n, PholmVecSub3(vb, c->velocity)) - bias;
    if (t >= 0.0f)
        return;
    float w = (restitution - 1.0f) * t;
    if (ic + ib > 0.0f)
        w /= ic + ib;
    c->velocity = PholmVecSub3(c->velocity, PholmVecScale3(n, w * ic));
    if (d) {
        d->linearVelocity = PholmVecAdd3(d->linearVelocity, PholmVecScale3(n, w * ib));
        body->Wake();
    }
}

// ---- Touch records ---------------------------------------------------------------

void Character::AddTouch(Entity* other) {
    if (!geom || !other || !other->geom || other->kind == kPholmEntityWater)
        return;
    // The null test matters: without it, bodies that have no controller would match an unset
    // ignoredController and get no record.
    if (ignoredController && other->ownerController == ignoredController)
        return;
    // The own shape goes first; the loops below rely on this when they read the neighbour from
    // geomB.
    touchList.AddChild(geom, other->geom);
}

void Character::RemoveTouch(const Geom* own, const Geom* other) {
    touchList.RemoveChild(own, other);
}

void Character::IgnoreController(Controller* controller) {
    ignoredController = controller;
    // Clearing the controller only lifts the filter in AddTouch; records deleted earlier are not
    // made again here.
    if (!controller)
        return;
    for (Agent* c = touchList.children; c;) {
        Agent* next = c->next;
        const Entity* e = c->geomB ? c->geomB->body : nullptr;
        if (e && e->ownerController == controller)
            delete touchList.UnlinkChild(c);
        c = next;
    }
}

bool Character::IsTouchingAwakeBody() const {
    for (const Agent* c = touchList.children; c; c = c->next) {
        const Entity* e = c->geomB ? c->geomB->body : nullptr;
        if (e && e->kind == kPholmEntityRigidBody && e->IsIslandAwake())
            return true;
    }
    return false;
}

void Character::CollectTouchingInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                                     uint16_t mask) const {
    PholmLocalArray<Geom*, kCharacterTouchGather> shapes;
    touchList.ListOtherShapes(&shapes);
    for (int i = 0; i < shapes.count; ++i)
        if (shapes.items[i])
            shapes.items[i]->CollectInBox(min, max, list, mask);
}

// The setting is shared by all characters. When it is nonzero, ResolveTouching places a rider
// straight at the carried point with heading 0; when zero, it slides the rider there.
void Character::SetRideSnap(uint8_t value) { g_pholmSettings.characterRideSnap = value; }

// ---- The world's seams ---------------------------------------------------------------

void PholmWorld_AddTouch(Entity* character, Entity* other) {
    // The cast is unchecked, so the first entity must be a Character.
    static_cast<Character*>(character)->AddTouch(other);
}

void PholmWorld_RemoveTouch(Entity* character, Geom* own, Geom* other) {
    static_cast<Character*>(character)->RemoveTouch(own, other);
}
