/*
 * Steers a walking creature around whatever stands between it and its next point. Once per update
 * a sphere is swept along the intended move against a small table of nearby obstacles gathered
 * from the physics world, the AI manager and the two players. Resolve turns the nearest hit into a
 * point beside the obstacle, and Slide swings the steering target towards it. The packed contact
 * field carries the chosen side, the earlier side and a step counter between updates, so a
 * creature stays with one side until a re-evaluation changes it. Table entries are borrowed
 * pointers, and hooks supply what the host game knows.
 */
#include "dovidaz/ai/NavMover.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qohelpers.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/convexgeom.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cfloat>
#include <cmath>

// ---------------------------------------------------------------------------
// Shapes

AI_AABB::AI_AABB()
    : AI_GenericShape(kAIShapeBox),
      centre(VuVecMake(0, 0, 0, 1)),
      halfExtents(VuVecMake(0.5f, 0.5f, 0.5f, 1.0f)) {}
AI_AABB::~AI_AABB() = default;
AI_Cylinder::AI_Cylinder()
    : AI_GenericShape(kAIShapeCylinder),
      centre(VuVecMake(0, 0, 0, 1)),
      axis(VuVecMake(0, 1, 0, 1)),
      radius(0.5f) {}
AI_Cylinder::~AI_Cylinder() = default;

namespace {

constexpr float kNavMoverTiny = 1.1920929e-7f;  // 2^-23
constexpr int32_t kNavMoverTimeBarSection = 15;
constexpr int32_t kNavMoverCharacterGroup = 5;
constexpr uint32_t kNavMoverContactBits = 0xFFF;

// Both hooks are shared by every mover and start out null. Without the owner hook no body has an
// owner, so Update accepts non-kinematic rigid bodies only if they have no dynamics.
constinit AIMoverThingPartsFn g_navMoverThingParts = nullptr;
constinit AIMoverEntityOwnerFn g_navMoverEntityOwner = nullptr;

float NavMoverLengthXZ(float x, float z) {
    const QoVec v{x, 0.0f, z};
    return QoVecXZMag(&v);
}

// The result is cleared before the hook is tried, so a null thing or an unset hook leaves zeroed
// parts and returns false.
bool NavMoverThingParts(void* thing, AIMoverThingParts* out) {
    *out = {nullptr, 0.0f, nullptr};
    return thing && g_navMoverThingParts && g_navMoverThingParts(thing, out);
}

SceneObject* NavMoverOwnerOf(Entity* e) {
    return g_navMoverEntityOwner ? g_navMoverEntityOwner(e) : nullptr;
}

// The entity's world box.
void NavMoverBounds(const Entity* e, PholmVec* min, PholmVec* max) { e->GetBounds(min, max); }

// An oriented box: centre, unit axes and half sizes along them.
struct NavMoverBox {
    VuVec centre;
    VuVec axis[3];
    float half[3];
};

void NavMoverAxisAligned(NavMoverBox* box, const PholmVec& min, const PholmVec& max) {
    box->centre = VuVecMake((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    box->axis[0] = VuVecMake(1, 0, 0, 0);
    box->axis[1] = VuVecMake(0, 1, 0, 0);
    box->axis[2] = VuVecMake(0, 0, 1, 0);
    box->half[0] = (max.x - min.x) * 0.5f;
    box->half[1] = (max.y - min.y) * 0.5f;
    box->half[2] = (max.z - min.z) * 0.5f;
}

// A box from a matrix whose rows carry the axes (of any length) and the
// centre, with half sizes along the rows' unit directions.
void NavMoverFromRows(NavMoverBox* box, const QoMtx& m, const float* localCentre,
                      const float* localHalf) {
    // Points are row vectors: the local centre is multiplied by the three axis rows and the
    // translation row is added. This has to use the raw rows, scale included, before they are
    // normalised below.
    const float* lc = localCentre;
    box->centre = VuVecMake(lc[0] * m.m[0][0] + lc[1] * m.m[1][0] + lc[2] * m.m[2][0] + m.m[3][0],
                            lc[0] * m.m[0][1] + lc[1] * m.m[1][1] + lc[2] * m.m[2][1] + m.m[3][1],
                            lc[0] * m.m[0][2] + lc[1] * m.m[1][2] + lc[2] * m.m[2][2] + m.m[3][2]);
    for (int32_t i = 0; i < 3; ++i) {
        const float len =
            QoSqrt(m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2]);
        // A row of zero length gives a zero axis and a zero half size instead of a division by
        // zero.
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        box->axis[i] = VuVecMake(m.m[i][0] * inv, m.m[i][1] * inv, m.m[i][2] * inv, 0.0f);
        // Scale moves out of the axis and into the half size: a row of (0, 0, 2) with a local half
        // of 1.5 becomes axis (0, 0, 1) and half 3.
        box->half[i] = localHalf[i] * len;
    }
}

// Bit i of k picks the positive or negative end of axis i, so k from 0 to 7 visits each corner
// once. For example k = 5, binary 101, is plus on axes 0 and 2 and minus on axis 1.
VuVec NavMoverCorner(const NavMoverBox& b, int32_t k) {
    VuVec p = b.centre;
    for (int32_t i = 0; i < 3; ++i) {
        const float s = (k >> i) & 1 ? b.half[i] : -b.half[i];
        p.x += b.axis[i].x * s;
        p.y += b.axis[i].y * s;
        p.z += b.axis[i].z * s;
    }
    return p;
}

// A sphere of radius q swept from `start` along `dir` against the upright
// cylinder of radius r about (c.x, c.z), unbounded in height: the fraction
// in [0, 1] of first contact (0 when the sphere starts touching), or -1.
float NavMoverCircleSweep(const PholmVec& start, const PholmVec& dir, float q, float cx, float cz,
                          float r) {
    // Growing the cylinder by the sphere's radius reduces the problem to a point against a circle
    // in XZ. With start x = -3, a move of 4 along x, r = q = 0.5 and the circle at the origin,
    // reach is 1, c = 8, a = 16, b = -12 and disc = 16, so t = (12 - 4) / 16 = 0.5 and the centre
    // stops at x = -1.
    const float reach = r + q;
    const float fx = start.x - cx, fz = start.z - cz;
    const float c = fx * fx + fz * fz - reach * reach;
    if (c <= 0.0f)
        return 0.0f;
    const float a = dir.x * dir.x + dir.z * dir.z;
    // A move with no horizontal part can't reach a circle it starts outside of, and a would be a
    // zero divisor below.
    if (a <= 0.0f)
        return -1.0f;
    const float b = fx * dir.x + fz * dir.z;
    // The start is outside here, so a move that doesn't head towards the axis can't make contact.
    if (b >= 0.0f)
        return -1.0f;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return -1.0f;
    // The smaller root is the entry point. With c above zero and b below zero both roots are
    // positive, so t needs only the upper test against the end of the move.
    const float t = (-b - std::sqrt(disc)) / a;
    return t <= 1.0f ? t : -1.0f;
}

}  // namespace

void AIMover_SetThingPartsHook(AIMoverThingPartsFn fn) { g_navMoverThingParts = fn; }
void AIMover_SetEntityOwnerHook(AIMoverEntityOwnerFn fn) { g_navMoverEntityOwner = fn; }
void AIMoverResetForTests() {
    g_navMoverThingParts = nullptr;
    g_navMoverEntityOwner = nullptr;
}

// ---------------------------------------------------------------------------
// Life

AIMover::AIMover(AIManager* owningManager) : manager(owningManager) {
    // The random number is scaled to a fraction of a full hue turn, which gives each mover its own
    // random debug hue.
    debugColour = HueLightnessToColour(float(QoRand16()) / 32767.0f * kQoHueTurn, 0.5f, 0);
}

AIMover::~AIMover() { ClearObstacles(); }

void AIMover::Init(ThingManager* level, AIBody* b) {
    // Both pointers are dropped first, so calling this with a null level detaches the mover from
    // its old manager and world.
    manager = nullptr;
    physicsWorld = nullptr;
    if (level) {
        manager = static_cast<AIManager*>(level->GetAIManager());
        void* thing = b ? b->thing : nullptr;
        // The level's physics manager is preferred as the source of the world, and the linked
        // thing and ground flag are refreshed only on this path. Otherwise the AI manager's world
        // is used. A hook that isn't set leaves its field as it was.
        if (level->pholmManager) {
            physicsWorld = level->pholmManager->world;
            if (AIHost_LinkedThing)
                linkedThing = AIHost_LinkedThing(thing);
            if (AIHost_OnSpecialGround)
                specialGround = AIHost_OnSpecialGround(thing) ? 1 : 0;
        } else if (manager) {
            physicsWorld = manager->physicsWorld;
        }
    }
    ClearObstacles();
}

// ---------------------------------------------------------------------------
// Obstacle table

void AIMover::ClearObstacles() {
    // Only the entries are wiped. The table doesn't own the objects, so nothing is released.
    for (AIMoverEntry& e : obstacles)
        e = {};
    obstacleCount = 0;
}

// The last entry fills the gap, so removal is cheap but doesn't keep the order. Removing index 0
// of three moves entry 2 into slot 0. A loop that removes while it walks must therefore run from
// the end downwards, as the one in Update does. An index out of range is ignored.
void AIMover::RemoveObstacle(int32_t i) {
    if (i < 0 || i >= obstacleCount)
        return;
    obstacles[i] = obstacles[obstacleCount - 1];
    obstacles[--obstacleCount] = {};
}

// A full table refuses the entry and returns false. Duplicates aren't checked for.
bool AIMover::AddObstacle(void* object, uint8_t kind) {
    if (obstacleCount >= kAIMoverObstacles)
        return false;
    obstacles[obstacleCount++] = {object, kind};
    return true;
}

// The index isn't checked, so it must be below obstacleCount. The kind decides which type the
// untyped pointer is cast back to, which makes the kind given to AddObstacle the only thing that
// keeps these casts right.
VuVec AIMover::ObstaclePosition(int32_t i) const {
    const AIMoverEntry& e = obstacles[i];
    switch (e.kind) {
        case kAIMoverEntity:
        case kAIMoverMovingBody:
        case kAIMoverLinked: {
            const QoMtx& m = static_cast<Entity*>(e.object)->GetMatrix();
            return VuVecMake(m.m[3][0], m.m[3][1], m.m[3][2]);
        }
        case kAIMoverLocator: {
            const QoVec& p = static_cast<AIConvexLocator*>(e.object)->position;
            return VuVecMake(p.x, p.y, p.z);
        }
        case kAIMoverGrouper: {
            VuVec p;
            static_cast<Grouper*>(e.object)->GetPosition(&p);
            p.w = 1.0f;
            return p;
        }
        case kAIMoverPlayer1:
        case kAIMoverPlayer2: {
            const VuVec& p = static_cast<AIBody*>(e.object)->position;
            return VuVecMake(p.x, p.y, p.z);
        }
        default:
            return VuVecMake(0, 0, 0);
    }
}

// The measure differs by kind. Entities and linked characters use half the full diagonal of their
// world box, while moving bodies use only its horizontal part. A box of 2 by 4 by 4 gives 3 as an
// entity, but about 2.24 as a moving body.
float AIMover::ObstacleSize(int32_t i) const {
    const AIMoverEntry& e = obstacles[i];
    switch (e.kind) {
        case kAIMoverEntity:
        case kAIMoverLinked: {
            PholmVec min, max;
            NavMoverBounds(static_cast<Entity*>(e.object), &min, &max);
            const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
            return 0.5f * QoSqrt(dx * dx + dy * dy + dz * dz);
        }
        case kAIMoverLocator:
            return static_cast<AIConvexLocator*>(e.object)->GetBoundRadius();
        case kAIMoverGrouper: {
            // The horizontal length of the half-size vector: the rows' lengths.
            const QoMtx& m = static_cast<Grouper*>(e.object)->matrix;
            // Rows 0 and 2 are measured at full length because a grouper's matrix carries its half
            // sizes as scale; Resolve relies on the same when it builds the box from unit halves.
            // Lengths 3 and 4 give a size of 5.
            const float hx =
                QoSqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
            const float hz =
                QoSqrt(m.m[2][0] * m.m[2][0] + m.m[2][1] * m.m[2][1] + m.m[2][2] * m.m[2][2]);
            return NavMoverLengthXZ(hx, hz);
        }
        case kAIMoverMovingBody: {
            PholmVec min, max;
            NavMoverBounds(static_cast<Entity*>(e.object), &min, &max);
            return NavMoverLengthXZ((max.x - min.x) * 0.5f, (max.z - min.z) * 0.5f);
        }
        case kAIMoverPlayer1:
            // These radii are copied from the body by Update when it adds the player, so they are
            // meaningful only for a player that is in the table.
            return playerRadius[0];
        case kAIMoverPlayer2:
            return playerRadius[1];
        default:
            return 2.0f;
    }
}

float AIMover::ObstacleTop(int32_t i) const {
    const AIMoverEntry& e = obstacles[i];
    switch (e.kind) {
        case kAIMoverEntity:
        case kAIMoverMovingBody:
        case kAIMoverLinked: {
            PholmVec min, max;
            NavMoverBounds(static_cast<Entity*>(e.object), &min, &max);
            return max.y;
        }
        case kAIMoverLocator: {
            const AIConvexLocator* l = static_cast<AIConvexLocator*>(e.object);
            // The locator's position is its base, so the top is found by adding the height; the
            // overlap test in Update treats it the same way.
            return l->position.y + l->height;
        }
        case kAIMoverGrouper: {
            VuVec min, max;
            static_cast<Grouper*>(e.object)->GetBounds(&min, &max);
            return max.y;
        }
        case kAIMoverPlayer1:
        case kAIMoverPlayer2: {
            QoVec p;
            AIBody* player = static_cast<AIBody*>(e.object);
            if (AIHost_ProbePoint && AIHost_ProbePoint(player->thing, &p))
                return p.y;
            // An unknown top counts as infinitely high, so the low-obstacle test in Resolve can't
            // pass and the creature goes round instead.
            return FLT_MAX;
        }
        default:
            return FLT_MAX;
    }
}

// Entities depend on having collision geometry, while the other known kinds are tested from their
// own position and size. Resolve gives up on an obstacle that fails this.
bool AIMover::ObstacleHasShape(int32_t i) const {
    const AIMoverEntry& e = obstacles[i];
    switch (e.kind) {
        case kAIMoverEntity:
        case kAIMoverMovingBody:
        case kAIMoverLinked:
            return static_cast<Entity*>(e.object)->GetGeom() != nullptr;
        case kAIMoverLocator:
        case kAIMoverGrouper:
        case kAIMoverPlayer1:
        case kAIMoverPlayer2:
            return true;
        default:
            return false;
    }
}

// The distance in hit is both input and output: it holds the furthest fraction of the move still
// of interest, and a cylinder hit replaces it only when nearer. The caller must set it first;
// Update uses 1, the whole move.
bool AIMover::ObstacleSweep(int32_t i, const PholmRayQuery& query, PholmRayHit* hit) const {
    const AIMoverEntry& e = obstacles[i];
    switch (e.kind) {
        case kAIMoverEntity:
        case kAIMoverMovingBody:
        case kAIMoverLinked: {
            Geom* g = static_cast<Entity*>(e.object)->GetGeom();
            return g && g->SweepTest(query, hit);
        }
        case kAIMoverGrouper: {
            BoxGeom box(PholmVec{0.5f, 0.5f, 0.5f, 0.0f});
            // The frame has to stay in scope until the sweep has run, since a BoxGeom reaches its
            // matrix through a pointer.
            QoMtx frame;
            static_cast<Grouper*>(e.object)->MakeBox(&box, &frame);
            return box.SweepTest(query, hit);
        }
        case kAIMoverLocator:
        case kAIMoverPlayer1:
        case kAIMoverPlayer2: {
            // An upright cylinder at the position with the entry's radius.
            const VuVec c = ObstaclePosition(i);
            const float r = e.kind == kAIMoverLocator
                                ? static_cast<AIConvexLocator*>(e.object)->GetBoundRadius()
                                : ObstacleSize(i);
            const float t =
                NavMoverCircleSweep(query.start, query.direction, query.radius, c.x, c.z, r);
            // The comparison is strict, so with a limit of 1 a contact at exactly the end of the
            // move isn't reported.
            if (t < 0.0f || !(t < hit->distance))
                return false;
            hit->distance = t;
            hit->body = nullptr;
            hit->shape = nullptr;
            const float px = query.start.x + query.direction.x * t;
            const float py = query.start.y + query.direction.y * t;
            const float pz = query.start.z + query.direction.z * t;
            const float dx = px - c.x, dz = pz - c.z;
            const float d = NavMoverLengthXZ(dx, dz);
            // The sphere's centre at contact is pulled in to distance r from the axis, which puts
            // the point on the cylinder's surface at the height of the sphere's centre. If the
            // centre lies on the axis there is no direction to use, and the point stays on the
            // axis.
            const float k = d > 0.0f ? r / d : 0.0f;
            hit->point = PholmVec{c.x + dx * k, py, c.z + dz * k, 1.0f};
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// The update

void AIMover::Update(AICreature* c, AIBody* b, AISys* s) {
    if (!c || !b)
        return;
    // From here on, each way out has to stop this time bar section and clear body again.
    QoTimeBarStart(-1, kNavMoverTimeBarSection, "AIMover");
    // Resolve and Slide read the body through this member during the update, and fall back on the
    // creature's own body when it is null.
    body = b;
    void* const ownThing = b->thing;

    // 1. The sweep.
    AIMoverThingParts parts;
    const bool haveParts = NavMoverThingParts(linkedThing, &parts);
    float radius;
    const float height = b->top - b->bottom;
    // A capsule's margin is its radius. For other shapes, or when there are no parts, a quarter of
    // the height stands in: a body 1.8 high gets 0.45.
    if (haveParts && parts.shape && parts.shape->kind == kPholmGeomCapsule)
        radius = static_cast<ConvexGeom*>(parts.shape)->GetMargin();
    else
        radius = height * 0.25f;
    // The old centre must be saved before it is overwritten, because displacementSq is the squared
    // distance travelled since the previous update.
    const VuVec previous = cylinder.centre;
    cylinder.centre = VuVecMake(b->position.x, b->position.y + height * 0.5f, b->position.z);
    displacementSq = QoVecDistSqrOnly(&cylinder.centre, &previous);
    cylinder.radius = radius;
    VuVec move;
    // With a route the move is flat and leads to the steering target; without one it leads
    // straight to the goal point, height included.
    if (c->route && !c->route->IsEmpty())
        move = VuVecMake(c->steerTarget.x - b->position.x, 0.0f, c->steerTarget.z - b->position.z,
                         0.0f);
    else
        move = VuVecMake(c->goalPoint.x - b->position.x, c->goalPoint.y - b->position.y,
                         c->goalPoint.z - b->position.z, 0.0f);
    // The axis holds the whole move, not a unit vector, and Resolve reads it back as such.
    cylinder.axis = move;
    sweepBox.centre =
        VuVecMake(cylinder.centre.x + move.x * 0.5f, cylinder.centre.y + move.y * 0.5f,
                  cylinder.centre.z + move.z * 0.5f);
    // The box covers the path with a margin of two radii at each horizontal edge. A move of 4
    // along x with radius 0.5 puts the box centre 2 ahead and gives a half size of 3, so it runs
    // from 1 behind the start to 1 past the end.
    sweepBox.halfExtents =
        VuVecMake(QoFabs(move.x * 0.5f) + 2.0f * radius, QoFabs(move.y * 0.5f) + radius,
                  QoFabs(move.z * 0.5f) + 2.0f * radius, 1.0f);
    // Cleared here so that an update without a deflection reports no offset.
    slide = VuVecMake(0, 0, 0, 1);

    // 2. A creature standing still keeps its contact.
    const float moveLength = QoSqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    // Leaving here also keeps the ageing counter, the last speed and the old obstacle table
    // untouched, so time spent standing doesn't wear out an earlier contact.
    if (moveLength < kNavMoverTiny) {
        body = nullptr;
        QoTimeBarStop(-1, kNavMoverTimeBarSection);
        return;
    }

    // 3. The first half of the notify pair.
    bool notifyFirst = false;
    float notifyRadius = 0.0f;
    void* notifyObject = nullptr;
    float notifySize = 0.0f;
    bool notifySecond = false;
    if (linkedThing && specialGround) {
        notifyFirst = true;
        notifyRadius = radius;
    }

    // 4. Obstacles.
    ClearObstacles();
    const VuVec& bc = sweepBox.centre;
    const VuVec& bh = sweepBox.halfExtents;
    if (physicsWorld && physicsWorld->broadPhase) {
        PholmLocalArray<PholmProxy*, kAIMoverCandidates> candidates;
        const PholmVec centre{bc.x, bc.y, bc.z, 1.0f};
        const PholmVec half{bh.x, bh.y, bh.z, 0.0f};
        physicsWorld->broadPhase->GatherBox(centre, half, &candidates);
        // The candidates are walked from the last to the first, and the walk ends as soon as the
        // table is full. Sources handled later, the players included, then find no room.
        for (int32_t k = candidates.count - 1; k >= 0 && obstacleCount < kAIMoverObstacles; --k) {
            Entity* e = candidates.items[k] ? candidates.items[k]->entity : nullptr;
            if (!e)
                continue;
            if (e->GetKind() == kPholmEntityCharacter) {
                if (!AIHost_LinkedThing2 || !AIHost_IsDisabled)
                    continue;
                void* linked = AIHost_LinkedThing2(e);
                // Another character becomes an obstacle only if the host reports it disabled, and
                // the creature's own character is passed over.
                if (linked != ownThing && AIHost_IsDisabled(linked))
                    AddObstacle(e, kAIMoverLinked);
                continue;
            }
            if (e->GetKind() != kPholmEntityRigidBody)
                continue;
            if (e->GetGroup() == kNavMoverCharacterGroup)
                continue;
            RigidBody* rb = static_cast<RigidBody*>(e);
            // Kinematic bodies count only while awake, and the creature's own are left out so that
            // it doesn't try to avoid itself. They get a kind of their own because the notify pair
            // and the box choice in Resolve depend on it.
            if (rb->dynamics && rb->IsKinematic()) {
                if (rb->IsAsleep())
                    continue;
                if (ownThing && (e->GetUserObject() == ownThing ||
                                 (AIHost_LinkedThing3 && AIHost_LinkedThing3(e) == ownThing)))
                    continue;
                AddObstacle(e, kAIMoverMovingBody);
                continue;
            }
            SceneObject* owner = NavMoverOwnerOf(e);
            // A body with neither dynamics nor an owner is plain fixed scenery and needs none of
            // the owner checks below.
            if (!rb->dynamics && !owner) {
                AddObstacle(e, kAIMoverEntity);
                continue;
            }
            if (!owner || !owner->SpecialExists() || !(owner->sceneFlags & SceneObject::kCopied))
                continue;
            // Dynamic bodies lighter than a quarter of the creature's mass are ignored. For a mass
            // of 80, a body of 15 gives 0.1875 and is skipped, while one of 20 gives exactly 0.25
            // and is kept.
            if ((e->GetLayer() & kPholmLayerMotionMask) == kPholmLayerDynamic && rb->IsDynamic() &&
                haveParts && parts.mass > 0.0f && rb->dynamics->GetMass() / parts.mass < 0.25f)
                continue;
            // Something the creature carries moves along with it and would otherwise block each
            // step. It may be known by its body or by its owner, so both are compared.
            if (haveParts && parts.carried &&
                (parts.carried == e || parts.carried == static_cast<Placeable*>(owner)))
                continue;
            if (ownThing && ((AIHost_LinkedThing2 && AIHost_LinkedThing2(e) == ownThing) ||
                             (AIHost_LinkedThing3 && AIHost_LinkedThing3(e) == ownThing)))
                continue;
            AddObstacle(e, kAIMoverEntity);
        }
    }
    if (manager) {
        const float minX = bc.x - bh.x, maxX = bc.x + bh.x;
        const float minY = bc.y - bh.y, maxY = bc.y + bh.y;
        const float minZ = bc.z - bh.z, maxZ = bc.z + bh.z;
        for (AIConvexLocator* l = manager->locators.Head(); l && obstacleCount < kAIMoverObstacles;
             l = l->Next()) {
            if (!(l->flags & AIConvexLocator::kObstacle))
                continue;
            const float r = l->GetBoundRadius();
            const QoVec& p = l->position;
            // The locator is treated as a square of side 2r from its base to its top. Merely
            // touching the sweep box counts as overlap, and the exact circle test follows in
            // ObstacleSweep.
            if (p.x + r < minX || p.x - r > maxX || p.z + r < minZ || p.z - r > maxZ ||
                p.y + l->height < minY || p.y > maxY)
                continue;
            AddObstacle(l, kAIMoverLocator);
        }
        for (Grouper* g = manager->groupers.Head(); g && obstacleCount < kAIMoverObstacles;
             g = g->Next()) {
            if ((g->rules & kGrouperRuleObstacle) && g->OverlapsBox(bc, bh))
                AddObstacle(g, kAIMoverGrouper);
        }
    }
    if (s) {
        // A player radius near zero turns avoidance of that player off. The radius is copied only
        // after the entry was accepted, because ObstacleSize and the sweep read it from the mover.
        if (b->playerRadius[0] > kNavMoverTiny && s->firstPlayer &&
            AddObstacle(s->firstPlayer, kAIMoverPlayer1))
            playerRadius[0] = b->playerRadius[0];
        if (b->playerRadius[1] > kNavMoverTiny && s->secondPlayer &&
            AddObstacle(s->secondPlayer, kAIMoverPlayer2))
            playerRadius[1] = b->playerRadius[1];
    }

    // 5. The first hit.
    PholmRayQuery query;
    // The direction is the whole move, so hit distances are fractions of it and 1 means its end.
    query.Init(PholmVec{cylinder.centre.x, cylinder.centre.y, cylinder.centre.z, 1.0f},
               PholmVec{move.x, move.y, move.z, 0.0f});
    query.SetKind(7);
    // The sphere has half the body's radius, so obstacles that would only touch the outer half of
    // the body aren't hits. The passing points in Resolve still allow for the full radius.
    query.radius = radius * 0.5f;
    int32_t winner = -1;
    float best = FLT_MAX;
    PholmVec bestPoint{};
    for (int32_t i = 0; i < obstacleCount; ++i) {
        PholmRayHit hit = {};
        hit.distance = 1.0f;
        if (!ObstacleSweep(i, query, &hit))
            continue;
        // A strict comparison means that of two equally near obstacles the one added first wins.
        if (hit.distance < best) {
            best = hit.distance;
            winner = i;
            bestPoint = hit.point;
        }
    }
    if (winner < 0) {
        // Losing a contact asks the route for a new search, since the detour has moved the
        // creature off its old line. Only the current state is cleared; the earlier side stays in
        // its own bits so that Resolve can pick it up again.
        if ((contact & kAIMoverStateMask) && c->route)
            c->route->searchPending = 1;
        contact &= ~kAIMoverStateMask;
    } else {
        // 6. Pass it.
        if (obstacles[winner].kind == kAIMoverMovingBody) {
            notifySecond = true;
            notifyObject = obstacles[winner].object;
            notifySize = ObstacleSize(winner);
        }
        hitPoint = VuVecMake(bestPoint.x, bestPoint.y, bestPoint.z);
        // Resolve overwrites this point when it finds a way past. It works in the same frame as
        // the cylinder's centre, from which Slide takes the direction.
        VuVec p = cylinder.centre;
        Resolve(c, &p, winner);
        Slide(p, c);
    }

    // 7. Ageing.
    if (contact & kAIMoverStateMask) {
        // The current state is copied into the earlier bits on each update with a contact, and the
        // counter restarts. After that, 30 updates without contact keep the memory and the 31st
        // erases it.
        contact = (contact & ~kAIMoverEarlierMask) |
                  ((contact & kAIMoverStateMask) << kAIMoverEarlierShift);
        ageing = 0;
    } else if (++ageing > 30) {
        contact &= ~kAIMoverEarlierMask;
        ageing = 0;
    }
    // The host is told only when both halves came together: a linked thing on special ground, and
    // a moving body as the nearest obstacle.
    if (AIHost_Notify && notifyFirst && notifySecond)
        AIHost_Notify(linkedThing, notifyObject, &notifyRadius, &notifySize);
    lastSpeed = b->speed;
    // Walking downwards matters because RemoveObstacle moves the last entry into the gap, and that
    // entry has already been looked at.
    for (int32_t i = obstacleCount - 1; i >= 0; --i)
        if (obstacles[i].kind == kAIMoverEntity || obstacles[i].kind == kAIMoverMovingBody)
            RemoveObstacle(i);

    // 8.
    body = nullptr;  // the body may go before the mover does
    QoTimeBarStop(-1, kNavMoverTimeBarSection);
}

// ---------------------------------------------------------------------------
// Passing an obstacle

void AIMover::Resolve(AICreature* c, VuVec* point, int32_t a) {
    if (!c || !point || a < 0 || a >= obstacleCount || !ObstacleHasShape(a))
        return;
    AIBody* b = body ? body : c->body;
    if (!b)
        return;
    void* const ownThing = b->thing;
    const float now = manager ? manager->clock : 0.0f;
    uint32_t state = contact & kAIMoverStateMask;
    const uint32_t earlier = (contact & kAIMoverEarlierMask) >> kAIMoverEarlierShift;
    uint32_t steps = (contact & kAIMoverStepMask) >> kAIMoverStepShift;
    const bool passOther = (c->aiFlags & kAIFlagPassOther) != 0;
    const VuVec& m = cylinder.centre;
    const VuVec& move = cylinder.axis;
    const VuVec centreOf = ObstaclePosition(a);
    const uint8_t kind = obstacles[a].kind;

    // 2. Re-evaluation of a standing contact.
    if (state != kAIMoverFree && now - lastChange > 2.0f && b->speed > 0.5f) {
        if (passOther) {
            if (state == kAIMoverFirstSide)
                state = kAIMoverSecondSide;
            else if (state == kAIMoverSecondSide)
                state = kAIMoverFirstSide;
        } else if ((state == kAIMoverFirstSide || state == kAIMoverSecondSide) && steps >= 4 &&
                   (!AIHost_OnSpecialGround || !AIHost_OnSpecialGround(ownThing))) {
            state = kAIMoverBlocked;
        }
        // The counter has four bits in contact, so it wraps from 15 to 0.
        steps = (steps + 1) & 0xF;
        lastChange = now;
    }
    // 3. Contact regained within the ageing time.
    if (state == kAIMoverFree && earlier != kAIMoverFree)
        state = earlier;
    // 4. A new contact.
    const bool fresh = state == kAIMoverFree;
    if (fresh) {
        steps = 0;
        if (!passOther) {
            const float h = ObstacleTop(a) - b->position.y;
            // The obstacle is low when its top lies less than the probe scale above the body's
            // position. With the top at 3.4 and the body at 3.0, h is 0.4, and a scale of 0.5
            // gives blocked. On special ground, or without a reset hook, the contact stays free
            // and a side is chosen instead.
            if (AIHost_ProbeScale && AIHost_ProbeScale(ownThing) > h) {
                if (AIHost_OnSpecialGround && AIHost_OnSpecialGround(ownThing))
                    state = kAIMoverFree;
                else if (AIHost_ResetBody)
                    state = kAIMoverBlocked;
            }
        }
        if (state != kAIMoverBlocked) {
            PolyPlane_ChooseUp();
            PolyPlane_SetHandedness(1);
            const VuVec ahead = VuVecMake(m.x + move.x, m.y + move.y, m.z + move.z, 1.0f);
            // The side comes from where the obstacle's centre lies relative to the line of the
            // move. A centre exactly on the line gives the first side.
            state =
                PolyPlane_Side(m, ahead, centreOf) >= 0.0f ? kAIMoverFirstSide : kAIMoverSecondSide;
        }
    }
    contact = (contact & ~kAIMoverStepMask) | ((steps & 0xF) << kAIMoverStepShift);

    // 5. The points beside the obstacle.
    if ((state == kAIMoverFirstSide || state == kAIMoverSecondSide) && kind >= 1 && kind <= 7) {
        VuVec t1, t2;
        if (kind == kAIMoverLocator || kind == kAIMoverPlayer1 || kind == kAIMoverPlayer2) {
            // For round obstacles the direction to the centre is turned both ways by the angle of
            // the tangent. With size 1 at distance 2 that is asin(0.5), or 30 degrees. The points
            // keep the centre's distance and so lie beyond the place of contact, which does no
            // harm since Slide uses only their direction.
            const VuVec v = VuVecMake(centreOf.x - m.x, 0.0f, centreOf.z - m.z, 0.0f);
            const float len = QoVecXZMag(&v);
            const float size = ObstacleSize(a);
            // Inside the circle there is no tangent, so a fixed turn takes its place and the
            // division is avoided.
            const int32_t turn =
                len > size && len > 0.0f ? VuASin(QoFMin(1.0f, size / len)) : 0x4000;
            QoVec r1, r2;
            QoVecRotateY(&r1, &v, turn);
            QoVecRotateY(&r2, &v, -turn);
            t1 = VuVecMake(m.x + r1.x, m.y, m.z + r1.z);
            t2 = VuVecMake(m.x + r2.x, m.y, m.z + r2.z);
        } else {
            NavMoverBox box;
            Entity* e =
                kind == kAIMoverGrouper ? nullptr : static_cast<Entity*>(obstacles[a].object);
            SceneObject* owner = kind == kAIMoverEntity ? NavMoverOwnerOf(e) : nullptr;
            // The box that fits best is used: the grouper's own matrix, then the owner's local
            // bounds under its matrix, then a moving body's box geometry. Only when none of these
            // applies does the looser world box serve, which is aligned to the world axes and
            // widens as a body turns.
            if (kind == kAIMoverGrouper) {
                const Grouper* g = static_cast<Grouper*>(obstacles[a].object);
                const float zero[3] = {0, 0, 0};
                const float one[3] = {1, 1, 1};
                NavMoverFromRows(&box, g->matrix, zero, one);
            } else if (owner && owner->SpecialExists()) {
                QoVec lo, hi;
                QoSpecialGetBounds(&owner->special, &lo, &hi);
                VuMtx om;
                owner->GetMatrix(&om);
                const float lc[3] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f,
                                     (lo.z + hi.z) * 0.5f};
                const float lh[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f,
                                     (hi.z - lo.z) * 0.5f};
                NavMoverFromRows(&box, om, lc, lh);
            } else if (kind == kAIMoverMovingBody && e->GetGeom() &&
                       e->GetGeom()->kind == kPholmGeomBox) {
                const BoxGeom* bg = static_cast<const BoxGeom*>(e->GetGeom());
                PholmVec hs;
                bg->GetHalfSizes(&hs);
                const float zero[3] = {0, 0, 0};
                const float lh[3] = {hs.x, hs.y, hs.z};
                // The geometry's own matrix takes precedence over the entity's.
                NavMoverFromRows(&box, bg->matrix ? *bg->matrix : e->GetMatrix(), zero, lh);
            } else {
                PholmVec lo, hi;
                NavMoverBounds(e, &lo, &hi);
                NavMoverAxisAligned(&box, lo, hi);
            }
            PolyPlane_ChooseUp();
            PolyPlane_SetHandedness(1);
            QoVec toCentre;
            const float tl = QoVecDistXZ(&box.centre, &m, &toCentre);
            const float tx = toCentre.x, tz = toCentre.z;
            const float ux = tl > 0.0f ? tx / tl : 0.0f, uz = tl > 0.0f ? tz / tl : 0.0f;
            // These hold the smallest cosine found on each side of the line to the box centre,
            // which means the widest angle. For a box of half size 1 centred 4 ahead, the near
            // corners give 3/sqrt(10), about 0.95, and the far ones 5/sqrt(26), about 0.98, so the
            // near corners are chosen.
            float bestLow = 1.0f, bestHigh = 1.0f;
            int32_t low = 0, high = 0;
            for (int32_t k = 0; k < 8; ++k) {
                const VuVec q = NavMoverCorner(box, k);
                QoVec toCorner;
                const float ql = QoVecDistXZ(&q, &m, &toCorner);
                const float qx = toCorner.x, qz = toCorner.z;
                const float dot = ql > 0.0f ? (qx * ux + qz * uz) / ql : 1.0f;
                if (PolyPlane_Side(m, box.centre, q) <= 0.0f) {
                    // Ties go to the later corner. In an upright box the top and bottom corners
                    // share their XZ place, so either will do, as the height is replaced by the
                    // mover's own below.
                    if (dot <= bestLow) {
                        bestLow = dot;
                        low = k;
                    }
                } else if (dot <= bestHigh) {
                    bestHigh = dot;
                    high = k;
                }
            }
            const VuVec c1 = NavMoverCorner(box, low);
            const VuVec c2 = NavMoverCorner(box, high);
            t1 = VuVecMake(c1.x, m.y, c1.z);
            t2 = VuVecMake(c2.x, m.y, c2.z);
        }
        const VuVec d1 = VuVecMake(t1.x - m.x, 0.0f, t1.z - m.z, 0.0f);
        const VuVec d2 = VuVecMake(t2.x - m.x, 0.0f, t2.z - m.z, 0.0f);
        // A float product truncated (QoATan2Ang's exact product can truncate
        // one unit lower).
        const int32_t angle1 = int32_t(QoATan2(cylinder.radius, QoVecXZMag(&d1)) * kQoRadToAng);
        const int32_t angle2 = int32_t(QoATan2(cylinder.radius, QoVecXZMag(&d2)) * kQoRadToAng);
        QoVec r1, r2;
        QoVecRotateY(&r1, &d1, angle1);
        QoVecRotateY(&r2, &d2, -angle2);
        const VuVec a1 = VuVecMake(m.x + r1.x, m.y, m.z + r1.z);
        const VuVec a2 = VuVecMake(m.x + r2.x, m.y, m.z + r2.z);
        // The debug points alternate between the obstacle's edge and the widened passing point,
        // switching every 0.5 on the clock for the first and every 0.2 for the second.
        debugPoints[0] = (int32_t(now * 2.0f) & 1) ? t1 : a1;
        debugPoints[1] = (int32_t(now * 5.0f) & 1) ? t2 : a2;
        // A new contact also checks for a navigation node below each passing point, starting 0.5
        // higher. If just one side has a node, that side wins over the geometric choice; if both
        // or neither have one, the choice stands. Standing contacts skip this, so the side doesn't
        // flicker as the points move.
        if (fresh && manager) {
            const VuVec down = VuVecMake(0.0f, -1.0f, 0.0f, 0.0f);
            const bool under1 =
                manager->FindNodeBelow(VuVecMake(a1.x, a1.y + 0.5f, a1.z), down) != nullptr;
            const bool under2 =
                manager->FindNodeBelow(VuVecMake(a2.x, a2.y + 0.5f, a2.z), down) != nullptr;
            if (under2 && !under1)
                state = kAIMoverSecondSide;
            else if (!under2 && under1)
                state = kAIMoverFirstSide;
        }
        *point = state == kAIMoverFirstSide ? a1 : a2;
    }

    // 6. Blocked: a reset forgets the step counter and the earlier contact;
    // the contact itself stays blocked.
    if (state == kAIMoverBlocked) {
        if (passOther) {
            contact &= ~kNavMoverContactBits;
        } else {
            const float r = cylinder.radius;
            const float dx = m.x - hitPoint.x, dy = m.y - hitPoint.y, dz = m.z - hitPoint.z;
            if (r > dx * dx + dy * dy + dz * dz - r * r && AIHost_ResetBody) {
                AIHost_ResetBody(static_cast<GameObject*>(ownThing));
                contact &= ~kNavMoverContactBits;
            }
        }
    }
    // 7.
    contact = (contact & ~kAIMoverStateMask) | (state & kAIMoverStateMask);
}

// Turns the steering target about the creature's centre towards the given point while keeping its
// distance. With the centre at the origin, the target at (5, 0) and the point at (0, 2) in XZ, the
// new target is (0, 5) and slide records (-5, 5). A blocked contact leaves the target alone.
void AIMover::Slide(const VuVec& p, AICreature* c) {
    if (!c || (contact & kAIMoverStateMask) == kAIMoverBlocked)
        return;
    AIBody* b = body ? body : c->body;
    if (!b)
        return;
    const float r = QoVecDistXZ(&c->steerTarget, &b->position, nullptr);
    QoVec toPoint;
    const float ul = QoVecDistXZ(&p, &cylinder.centre, &toPoint);
    const float ux = toPoint.x, uz = toPoint.z;
    // A point on the centre itself has no direction, and the target then falls onto the centre.
    const float kx = ul > 0.0f ? ux / ul : 0.0f, kz = ul > 0.0f ? uz / ul : 0.0f;
    const float nx = cylinder.centre.x + kx * r, nz = cylinder.centre.z + kz * r;
    // The offset must be taken before the target is overwritten. The target's height isn't
    // changed.
    slide = VuVecMake(nx - c->steerTarget.x, 0.0f, nz - c->steerTarget.z, 1.0f);
    c->steerTarget.x = nx;
    c->steerTarget.z = nz;
}
