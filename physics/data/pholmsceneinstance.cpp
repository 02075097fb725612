/*
 * Turns the records of a prepared data block into live physics objects. Work nests from the
 * outside in: a controller asks for its entities, an entity for its shape, and a shape looks up
 * its geometry in the block's arrays; joints follow the bodies they connect. The Make functions
 * that return an object leave it with the caller, while MakeAll and LoadControllers append theirs
 * to the instance's lists. AddToWorld reads those lists, so it belongs after both, and Forget
 * empties them. The block is held by plain pointer and must outlive the instance.
 */
#include "physics/data/pholmsceneinstance.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/contraption.h"
#include "physics/dynamics/gluejoint.h"
#include "physics/dynamics/hingejoint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/ragdoll.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/dynamics/water.h"
#include "physics/pholmpool.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoquat.h"

#include <cmath>

namespace {

// Shared by all instances and read when AddToWorld runs, not when an entity is made, so a change
// affects entities already made but not yet added.
int g_sceneInstanceStartAsleep = 0;

// The comparison is written so that NaN, which compares false, becomes 0 along with the negatives.
inline float sceneInstanceNonNegative(float v) { return v > 0.0f ? v : 0.0f; }

// A frame from a record's point and rotation.
QoMtx sceneInstanceFrame(const float* point, const float* rotation, bool withPoint) {
    const QoQuat q = {rotation[0], rotation[1], rotation[2], rotation[3]};
    QoQuat unit;
    QoQuatNormalise(&unit, &q);
    // A rotation that normalises to four zeros has no direction; setting w to 1 turns it into the
    // identity rather than feeding a zero quaternion to the matrix conversion.
    if (unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f && unit.w == 0.0f)
        unit.w = 1.0f;
    QoMtx m;
    QoQuatToMtx(&unit, &m);
    // Row 3 is the translation and column 3 is cleared, so the result is a plain rigid frame
    // whatever the conversion left in those cells. Without the point the frame is a rotation about
    // the origin.
    for (int c = 0; c < 3; ++c) {
        m.m[3][c] = withPoint ? point[c] : 0.0f;
        m.m[c][3] = 0.0f;
    }
    m.m[3][3] = 1.0f;
    return m;
}

// The fourth component is 1 because this is a position, not a direction.
inline PholmVec sceneInstancePoint(const float* p) { return {p[0], p[1], p[2], 1.0f}; }

// Some controller record holds joint record j.
bool sceneInstanceJointOwned(const PholmDataHeader* d, int j) {
    // The range is half open: a controller with firstJoint 2 and jointCount 3 holds joints 2, 3
    // and 4. The scan costs one pass over the controllers for each joint asked about.
    for (int32_t k = 0; k < d->controllers.count; ++k) {
        const PholmControllerRecord& r = d->controllers.items[k];
        if (r.jointCount && j >= r.firstJoint && j < r.firstJoint + r.jointCount)
            return true;
    }
    return false;
}

}  // namespace

void PholmSceneInstance_SetStartAsleep(int on) { g_sceneInstanceStartAsleep = on; }

// Only the counts are initialised; the three pointer arrays hold garbage past their counts, so
// they must be read no further than that.
PholmSceneInstance::PholmSceneInstance(const PholmDataHeader* block) : data(block) {}

// Builds the geometry first, then wraps it in a transform if the record has a matrix, and last
// sets the common properties on whichever of the two is outermost. The caller owns the result.
Geom* PholmSceneInstance::MakeShape(const PholmShapeRecord& r) const {
    if (!data)
        return nullptr;
    Geom* g = nullptr;
    // Covers the lower bound of the index for the kinds that refer to block data; each of those
    // cases checks the upper bound against its own array, and a bad index leaves g null.
    const bool hasData = r.data >= 0;
    switch (r.kind) {
        case kPholmShapeRecordSphere: g = new SphereGeom(sceneInstanceNonNegative(r.a)); break;
        case kPholmShapeRecordCapsule: {
            const float radius = sceneInstanceNonNegative(r.a);
            // The record's b reaches to the tip of the cap, so the radius is taken off to leave
            // the straight part: radius 0.5 and b 2.0 give 1.5. A b smaller than the radius gives
            // 0.
            g = new CapsuleGeom(radius, sceneInstanceNonNegative(r.b - radius));
            break;
        }
        case kPholmShapeRecordBox:
            g = new BoxGeom({sceneInstanceNonNegative(r.a), sceneInstanceNonNegative(r.b),
                             sceneInstanceNonNegative(r.c), 0.0f});
            break;
        case kPholmShapeRecordEllipsoid: g = new EllipsoidGeom({r.a, r.b, r.c, 0.0f}); break;
        case kPholmShapeRecordHull:
            if (hasData && r.data < data->hulls.count) {
                auto* mesh = new ConvexMesh(&data->hulls.items[r.data]);
                if (mesh)
                    mesh->SetScale({r.a, r.b, r.c, 1.0f});
                g = mesh;
            }
            break;
        case kPholmShapeRecordTerrain:
            if (hasData && r.data < data->terrains.count) {
                auto* terrain = new KdTerrain(&data->terrains.items[r.data]);
                if (terrain)
                    terrain->SetScale(r.a, r.b, r.c);
                g = terrain;
            }
            break;
        case kPholmShapeRecordSpline:
            if (hasData && r.data < data->splines.count) {
                auto* spline = new SplineGeom(&data->splines.items[r.data]);
                // An extra of -1 means the record sets no radius and the spline keeps its own. The
                // bounds depend on the radius, so they are recomputed after the change.
                if (spline && r.extra != -1.0f) {
                    spline->radius = r.extra;
                    spline->UpdateLocalBounds();
                }
                g = spline;
            }
            break;
        case kPholmShapeRecordDynamicMesh:
            if (hasData && r.data < data->dynamicMeshes.count) {
                auto* mesh = new DynamicMesh(&data->dynamicMeshes.items[r.data].mesh);
                if (mesh) {
                    mesh->SetScale(r.a, r.b, r.c);
                    // The magnitude test keeps the conversion defined: 2.0e9 lies below the
                    // int32_t limit of 2147483647, and NaN fails the comparison. A value outside
                    // the range leaves sceneValue as it was.
                    if (r.extra != -1.0f && std::fabs(r.extra) < 2.0e9f)
                        mesh->sceneValue = int32_t(r.extra);
                }
                g = mesh;
            }
            break;
        case kPholmShapeRecordTileMap:
            if (hasData && r.data < data->tileMaps.count)
                g = new TileMapGeom(&data->tileMaps.items[r.data]);
            break;
        default: break;
    }
    if (!g)
        return nullptr;
    // A negative or out-of-range matrix index means the shape sits directly in the entity's frame,
    // with no wrapper.
    if (r.matrix >= 0 && r.matrix < data->matrices.count) {
        auto* placed = new TransformGeom(g);
        // The wrapper would have taken over g; without it g has no other owner and must be deleted
        // here.
        if (!placed) {
            delete g;
            return nullptr;
        }
        // Works on a copy because the block is const and other records may name the same matrix.
        // The frame is made orthonormal before it is used as a placement.
        QoMtx m = data->matrices.items[r.matrix];
        PholmJoint_OrthonormalFrame(&m);
        placed->SetLocalMatrix(m);
        g = placed;
    }
    // From here on g may be the wrapper, so the user byte, category, material and flag belong to
    // the outer geometry and not to the wrapped one.
    g->SetUserByte(r.userByte);
    g->SetCategory(r.category);
    // Keeps the low four bits, giving materials 0 to 15.
    g->SetMaterial(int8_t(r.material & 15));
    if (r.flags & 0x02)
        g->AddFlags(kPholmGeomZeroDensity);
    return g;
}

// Shapes point to their entity and not the other way round, so finding them takes a scan of the
// whole shape array. The first pass counts them, since the compound is constructed with the number
// of children.
Geom* PholmSceneInstance::MakeEntityShape(int entity) const {
    if (!data)
        return nullptr;
    int count = 0, only = -1;
    for (int32_t s = 0; s < data->shapes.count; ++s)
        if (data->shapes.items[s].owner == entity) {
            ++count;
            only = s;
        }
    if (count == 0)
        return nullptr;
    // A single shape is returned bare, which spares a compound around one child.
    if (count == 1)
        return MakeShape(data->shapes.items[only]);
    auto* compound = new CompoundGeom(count);
    if (!compound)
        return nullptr;
    uint16_t category = 0;
    for (int32_t s = 0; s < data->shapes.count; ++s) {
        if (data->shapes.items[s].owner != entity)
            continue;
        Geom* child = MakeShape(data->shapes.items[s]);
        // A shape that cannot be made is left out and the rest still form the compound, so it can
        // hold fewer children than count, even none.
        if (!child)
            continue;
        // The compound's category is the union of its children's bits: children with 1 and 4 give
        // 5.
        category = uint16_t(category | child->category);
        // A refused child has not changed hands, so it is deleted here.
        if (!compound->AddChild(child))
            delete child;
    }
    compound->SetCategory(category);
    return compound;
}

// Works in a fixed order: the object by kind, then name, shape, mass, inertia, matrix and finally
// the body's update. Mass needs the shape to be in place already. The new entity is not listed in
// the instance.
Entity* PholmSceneInstance::MakeEntity(int index) const {
    if (!data || index < 0 || index >= data->entities.count)
        return nullptr;
    const PholmEntityRecord& r = data->entities.items[index];
    Entity* e = nullptr;
    RigidBody* body = nullptr;
    switch (r.kind) {
        case kPholmEntityRigidBody: {
            PholmDynamics* record = nullptr;
            // A static body (motion 0) gets no dynamics record, which is also what makes the mass
            // step below skip it. For other motions the record is allocated inside the condition.
            if (r.motion != 0 && !(record = new PholmDynamics))
                return nullptr;
            body = new RigidBody(record, nullptr);
            if (!body) {
                // The body that would have held the record does not exist, so the record is
                // released here.
                delete record;
                return nullptr;
            }
            // Replaces just the motion bits of the layer and keeps the others. Kinematic bodies
            // (motion 2) share the dynamic layer and are told apart by their state flag.
            body->layer = uint8_t((body->layer & ~kPholmLayerMotionMask) |
                                  (r.motion == 0 ? kPholmLayerStatic : kPholmLayerDynamic));
            if (r.motion == 2)
                body->stateFlags = uint8_t(body->stateFlags | kPholmBodyKinematic);
            if (r.large == 1)
                body->stateFlags = uint8_t(body->stateFlags | kPholmBodyLarge);
            e = body;
            break;
        }
        case kPholmEntityWater: e = new Water; break;
        case kPholmEntityCloth: {
            auto* cloth = new Cloth;
            if (cloth) {
                // The cloth points at the list held by the data and does not copy it here, so that
                // list has to live as long as the cloth. A null list forces the count to 0.
                cloth->pinnedIds = r.clothList;
                cloth->pinnedCount = r.clothList ? r.clothCount : 0;
                if (r.clothParameter != 0.0f)
                    cloth->SetDamping(r.clothParameter);
                // For cloth with massMode 0 the mass field carries gravity, not a mass.
                if (r.massMode == 0)
                    cloth->SetGravity(r.mass);
            }
            e = cloth;
            break;
        }
        default: return nullptr;
    }
    if (!e)
        return nullptr;
    if (r.name >= 0 && r.name < data->names.count)
        e->SetName(data->names.items[r.name]);
    e->SetGeom(MakeEntityShape(index));
    // A mass of -1 stands for unset and counts as 1. In mode 1 the value is a density: 3 with a
    // volume of 2 gives 6, and an unset one gives the volume itself. Without a shape, mode 1 uses
    // the value unscaled. Mode 2 passes -1 on to the mass computation.
    float mass = r.mass == -1.0f ? 1.0f : r.mass;
    if (r.massMode == 1 && e->GetGeom())
        mass *= e->GetGeom()->GetVolume();
    else if (r.massMode == 2)
        mass = -1.0f;
    // Inertia is adjusted only after the mass computation succeeds, because both branches start
    // from its results. Inertia modes other than 0 and 3 keep what was computed from the shape.
    if (body && body->dynamics && body->ComputeMassFromShape(mass)) {
        PholmDynamics* d = body->dynamics;
        if (r.inertiaMode == 3) {
            d->ScaleInverseInertiaAxes({r.inertia[0], r.inertia[1], r.inertia[2], 1.0f});
        } else if (r.inertiaMode == 0) {
            const float m = d->GetMass();
            // The record gives full box extents, halved here for the solid box moments m/3 *
            // (h1*h1 + h2*h2). Mass 12 and extents 2, 4, 6 give halves 1, 2, 3 and moments 52, 40
            // and 20.
            const float hx = r.inertia[0] * 0.5f, hy = r.inertia[1] * 0.5f, hz = r.inertia[2] * 0.5f;
            d->SetInverseInertia(m / 3.0f * (hy * hy + hz * hz), m / 3.0f * (hx * hx + hz * hz),
                                 m / 3.0f * (hx * hx + hy * hy));
        }
    }
    if (r.matrix >= 0 && r.matrix < data->matrices.count)
        e->SetMatrix(data->matrices.items[r.matrix]);
    if (body) {
        // Called once mass, inertia and matrix are all set, so the body updates from its final
        // values.
        body->OnDynamicsChanged();
        if (r.positionOnly == 1)
            body->stateFlags = uint8_t(body->stateFlags | kPholmBodyPositionOnly);
    }
    return e;
}

// Either body may be null, which is how the callers pass on a negative body index. The caller owns
// the joint.
Joint* PholmSceneInstance::MakeJoint(const PholmJointRecord& r, Entity* a, Entity* b) const {
    if (!data)
        return nullptr;
    Joint* joint = nullptr;
    switch (r.kind) {
        case 1: {
            auto* ball = new BallJoint(a, b);
            if (ball)
                ball->SetBodyAnchors(sceneInstancePoint(r.pointA), sceneInstancePoint(r.pointB));
            joint = ball;
            break;
        }
        case 2: {
            auto* hinge = new LimitedHinge(a, b);
            if (hinge) {
                hinge->SetFrames(sceneInstanceFrame(r.pointA, r.rotationA, true),
                                 sceneInstanceFrame(r.pointB, r.rotationB, true));
                // Mode 1 leaves the hinge's limit mode as constructed; another value is handed
                // over before the limits are set.
                if (r.mode1 != 1)
                    hinge->SetLimitMode(r.mode1);
                hinge->SetLimits(r.limits[0], r.limits[1]);
            }
            joint = hinge;
            break;
        }
        case 3:
            joint = new DistanceJoint(a, b, sceneInstancePoint(r.pointA), sceneInstancePoint(r.pointB));
            break;
        case 4: {
            // Both frames carry rotation only: the record's points are not used and the
            // translation row is zero.
            auto* limb = new RagDollJoint(a, b, sceneInstanceFrame(r.pointA, r.rotationA, false),
                                          sceneInstanceFrame(r.pointB, r.rotationB, false));
            if (limb) {
                limb->SetLimits(r.cone, r.limits);
                if (r.mode1 == 2)
                    limb->twistMode = kPholmRagDollLimitOn;
                if (r.mode2 == 2)
                    limb->coneMode = kPholmRagDollLimitOn;
            }
            joint = limb;
            break;
        }
        case 5: {
            auto* glue = new GlueJoint(a, b);
            if (glue)
                glue->SetFrames(sceneInstanceFrame(r.pointA, r.rotationA, true),
                                sceneInstanceFrame(r.pointB, r.rotationB, true));
            joint = glue;
            break;
        }
        case 6: {
            auto* wheel = new WheelJoint(a, b);
            if (wheel)
                wheel->SetFrames(sceneInstanceFrame(r.pointA, r.rotationA, true),
                                 sceneInstanceFrame(r.pointB, r.rotationB, true));
            joint = wheel;
            break;
        }
        default: return nullptr;
    }
    // AddToWorld reads this flag later to decide whether the pair of bodies is ignored.
    if (joint)
        joint->bodiesCollide = r.bodiesCollide;
    return joint;
}

// Makes the bodies before the joints, since each joint looks its bodies up in the controller. The
// result is not listed; LoadControllers does that for its own.
Controller* PholmSceneInstance::MakeController(int index) const {
    if (!data || index < 0 || index >= data->controllers.count)
        return nullptr;
    const PholmControllerRecord& r = data->controllers.items[index];
    Controller* c = nullptr;
    switch (r.type) {
        case 0: c = new Contraption(r.breakable != 0); break;
        case 1: c = new PholmRagDoll; break;
        case 3: c = new Vehicle; break;
        default: return nullptr;
    }
    if (!c)
        return nullptr;
    for (int k = 0; k < r.bodyCount; ++k) {
        Entity* e = MakeEntity(r.firstBody + k);
        if (!e)
            continue;
        c->AddBody(e);
        // AddBody gives no result here, so acceptance is read from the entity's ownerController. A
        // refused entity still belongs to this loop.
        if (e->ownerController != c)
            delete e;  // a kind the controller does not take
    }
    for (int k = 0; k < r.jointCount; ++k) {
        const int j = r.firstJoint + k;
        // The joint range is consecutive, so the first index past the array ends the loop.
        if (j < 0 || j >= data->joints.count)
            break;
        const PholmJointRecord& jr = data->joints.items[j];
        // Joint records use block-wide entity indices while the controller counts its bodies from
        // 0: with firstBody 4, record index 6 becomes body 2. A negative index means no body on
        // that side.
        Entity* a = jr.bodyA >= 0 ? c->GetBody(jr.bodyA - r.firstBody) : nullptr;
        Entity* b = jr.bodyB >= 0 ? c->GetBody(jr.bodyB - r.firstBody) : nullptr;
        if (Joint* joint = MakeJoint(jr, a, b))
            c->AddJoint(joint);
    }
    return c;
}

void PholmSceneInstance::LoadControllers() {
    if (!data)
        return;
    for (int32_t k = 0; k < data->controllers.count; ++k) {
        const PholmControllerRecord& r = data->controllers.items[k];
        // Rag dolls (type 1) are left out; PholmRagDoll_MakeForModel makes them, because they have
        // to be bound to a model.
        if (!r.makeOnLoad || r.type == 1)
            continue;
        if (controllerCount >= kPholmSceneMaxControllers)
            return;
        if (Controller* c = MakeController(k))
            controllers[controllerCount++] = c;
    }
}

// Appends to the lists, so a second call without Forget adds new copies of the same records after
// the old ones.
void PholmSceneInstance::MakeAll() {
    if (!data)
        return;
    // The entity made for each record, for the joints.
    static_assert(kPholmSceneMaxEntities <= 0x7FFF);
    // Runs parallel to entities: made[k] is the record index behind entities[k]. Slots below first
    // are never written, so the lookup must start at first. If records 0 and 1 are owned and 2 and
    // 3 are not, an empty instance gets made[0] = 2 and made[1] = 3.
    int16_t made[kPholmSceneMaxEntities];
    const int32_t first = entityCount;
    for (int32_t i = 0; i < data->entities.count && entityCount < kPholmSceneMaxEntities; ++i) {
        if (data->entities.items[i].owned)
            continue;
        Entity* e = MakeEntity(i);
        if (!e)
            continue;
        made[entityCount] = int16_t(i);
        entities[entityCount++] = e;
    }
    // Separates two kinds of null: a negative index is a joint side without a body and is
    // acceptable, whereas an index with no entity made in this call sets missing and drops the
    // joint.
    auto bodyOf = [&](int16_t record, bool* missing) -> Entity* {
        if (record < 0)
            return nullptr;
        for (int32_t k = first; k < entityCount; ++k)
            if (made[k] == record)
                return entities[k];
        *missing = true;
        return nullptr;
    };
    for (int32_t j = 0; j < data->joints.count && jointCount < kPholmSceneMaxJoints; ++j) {
        if (sceneInstanceJointOwned(data, j))
            continue;
        const PholmJointRecord& r = data->joints.items[j];
        bool missing = false;
        Entity* a = bodyOf(r.bodyA, &missing);
        Entity* b = bodyOf(r.bodyB, &missing);
        if (missing)
            continue;  // a body this instance did not make
        if (Joint* joint = MakeJoint(r, a, b))
            joints[jointCount++] = joint;
    }
}

void PholmSceneInstance::AddToWorld(PholmWorld* world) {
    if (!world)
        return;
    // Pairs are ignored before a single entity of this instance enters the world, so the two
    // bodies of such a joint are already exempt when they arrive.
    for (int32_t j = 0; j < jointCount; ++j)
        if (!joints[j]->bodiesCollide)
            world->IgnorePair(joints[j]->bodyA, joints[j]->bodyB);
    for (int32_t j = 0; j < jointCount; ++j)
        world->AddJoint(joints[j]);
    for (int32_t i = 0; i < entityCount; ++i) {
        // Sleep comes before AddEntity, so the entity enters the world already asleep. Bodies held
        // by controllers are not in this list and are not touched by the switch.
        if (g_sceneInstanceStartAsleep)
            entities[i]->Sleep();
        world->AddEntity(entities[i]);
    }
    for (int32_t k = 0; k < controllerCount; ++k)
        if (controllers[k]->GetKind() != kPholmControllerRagDoll)
            world->AddController(controllers[k]);
}

// The lists are the instance's only record of its objects, so whoever has to delete them must do
// so, or keep the pointers, before this call.
void PholmSceneInstance::Forget() { entityCount = jointCount = controllerCount = 0; }

const char* PholmSceneInstance::GetEntityName(int entity) const {
    if (!data || entity < 0 || entity >= data->entities.count)
        return nullptr;
    const int16_t name = data->entities.items[entity].name;
    return name >= 0 && name < data->names.count ? data->names.items[name] : nullptr;
}

int PholmSceneInstance::FindEntityByName(const char* name) const {
    if (!data || !name)
        return -1;
    // The first match in record order wins when several entities share a name. Unnamed entities
    // give null and are skipped.
    for (int32_t i = 0; i < data->entities.count; ++i) {
        const char* n = GetEntityName(i);
        if (n && QoStrICmp(n, name) == 0)
            return i;
    }
    return -1;
}

const char* PholmSceneInstance::GetControllerName(int controller) const {
    if (!data || controller < 0 || controller >= data->controllers.count)
        return nullptr;
    // A controller has no name of its own. GetEntityName checks the range of firstBody, so a bad
    // index gives null.
    return GetEntityName(data->controllers.items[controller].firstBody);
}

Entity* PholmSceneInstance::MakeEntityByName(const char* name) const {
    const int i = FindEntityByName(name);
    return i >= 0 ? MakeEntity(i) : nullptr;
}

Controller* PholmSceneInstance::MakeControllerByName(const char* name) const {
    if (!data || !name)
        return nullptr;
    for (int32_t k = 0; k < data->controllers.count; ++k) {
        const char* n = GetControllerName(k);
        if (n && QoStrICmp(n, name) == 0)
            return MakeController(k);
    }
    return nullptr;
}

PholmRagDoll* PholmRagDoll_MakeForModel(const PholmDataHeader* data, const PholmRagDollModel* model,
                                        QoMtx* scratch) {
    if (!data || !model || !scratch)
        return nullptr;
    // Used just as a maker: MakeController does not list the doll, so it outlives this local. The
    // instance holds 1280 pointers, about 10 KB of stack with 8-byte pointers.
    PholmSceneInstance instance(data);
    for (int32_t k = 0; k < data->controllers.count; ++k) {
        if (data->controllers.items[k].type != 1)
            continue;
        // The cast holds because type 1 makes a PholmRagDoll and nothing else.
        auto* doll = static_cast<PholmRagDoll*>(instance.MakeController(k));
        if (doll && doll->BindToModel(model, scratch))
            return doll;
        // The first rag doll record decides: if it cannot be made or bound, later ones are not
        // tried. Deleting null is harmless, so one path serves both failures.
        delete doll;
        return nullptr;
    }
    return nullptr;
}
