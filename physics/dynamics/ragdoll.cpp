/*
 * Joins a set of rigid bodies, cloths and joints to the bones of an animated model. BindToModel
 * measures the offset between each body and the bone of the same name; the other pose methods use
 * these offsets and the bone map, so it has to succeed first. SetPose and DrivePose carry an
 * animated pose to the bodies, while BlendPose, BlendKeys and GetBoneMatrices carry the simulated
 * pose back to the bones. StartGetUp adds temporary joints that turn the limbs towards an
 * animation's pose, and RemoveGetUpJoints takes them away. Matrices multiply left to right, from
 * local space outwards, with the translation in row 3.
 */
#include "physics/dynamics/ragdoll.h"

#include "physics/collision/geom.h"
#include "physics/dynamics/cloth.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/gluejoint.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"

#include <cmath>
#include <cstring>

namespace {

// Shared by all rag dolls. While it is null, sampled keys stay at rest.
PholmAnimSampler g_ragDollSampler = nullptr;

constexpr QoMtx kRagDollIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constexpr float kRagDollFloatMax = 3.4028235e38f;

inline QoQuat ragDollQuat(const QoMtx& m) {
    QoQuat q;
    QoMtxToQuat(&m, &q);
    return q;
}

// The matrix of a rotation and a translation (fourth column 0, 0, 0, 1).
void ragDollCompose(QoMtx* out, const QoQuat& q, const float* t) {
    // The conversion comes first, so that whatever it leaves in the translation and the fourth
    // column is overwritten.
    QoQuatToMtx(&q, out);
    for (int c = 0; c < 3; ++c) {
        out->m[3][c] = t[c];
        out->m[c][3] = 0.0f;
    }
    out->m[3][3] = 1.0f;
}

// Spherical interpolation on the shorter arc; exact at 0 and 1.
QoQuat ragDollSlerp(const QoQuat& a, QoQuat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so a dot product of -0.8 is turned into
    // 0.8 by negating b, which gives the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Below about 1.8 degrees of arc the sine in the divisor nears zero, so a linear mix is used
    // and normalised afterwards. This branch also takes a dot product that rounding pushed above
    // 1, which acos could not accept.
    if (d > 0.9995f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        const float angle = std::acos(d);
        const float s = std::sin(angle);
        // At an arc of 60 degrees and t = 0.5 both weights are sin 30 / sin 60 = 0.577, which
        // keeps the result at unit length.
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    QoQuat q = {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    if (d > 0.9995f)
        QoQuatNormalise(&q, &q);
    return q;
}

// The key's local matrix.
void ragDollKeyMatrix(QoMtx* out, const PholmAnimKey& k) {
    const QoQuat q = {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w};
    ragDollCompose(out, q, &k.translation.x);
}

// Parent index of bone b as an output slot: 255 for none (and for a parent
// that names no bone of the model).
inline int ragDollParent(const PholmRagDollModel* model, int b) {
    // The callers put the identity in the no-bone slot of their matrix array, so root bones can be
    // multiplied by their parent like the others. They also walk the bones upwards, so a parent
    // needs a lower index than its children to be ready in time.
    const int p = model->boneParents ? model->boneParents[b] : kPholmRagDollNoBone;
    return p < model->boneCount ? p : kPholmRagDollNoBone;
}

// Keys at rest, then the installed sampler's pose.
void ragDollSample(const void* animation, float time, const PholmRagDollModel* model,
                   PholmAnimKey* keys) {
    // All slots are filled before the sampler runs, so a bone it leaves alone has a valid rest key
    // instead of uninitialised stack data.
    for (int b = 0; b < kPholmRagDollBoneSlots; ++b)
        keys[b] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    if (g_ragDollSampler)
        g_ragDollSampler(animation, time, model, keys);
}

// Restores the exact fourth column of an affine matrix after an inverse or a product, before the
// result is stored or multiplied further.
void ragDollClearFourthColumn(QoMtx* m) {
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

}  // namespace

// Returns the sampler it replaces, so that a caller can put it back; null uninstalls.
PholmAnimSampler PholmRagDoll_SetAnimSampler(PholmAnimSampler sampler) {
    PholmAnimSampler previous = g_ragDollSampler;
    g_ragDollSampler = sampler;
    return previous;
}

// ---- Matrix arrays ------------------------------------------------------------------

bool PholmMatrixArray::Append(const QoMtx& m) {
    auto* block = static_cast<QoMtx*>(PholmPool_Alloc(PholmPoolClassOf(sizeof(QoMtx))));
    if (!block)
        return false;
    *block = m;
    // The array holds pointers to pool blocks. When the pointer cannot be stored nothing else
    // refers to the block, so it goes back to the pool here.
    if (items.Append(block))
        return true;
    PholmPool_Free(block, PholmPoolClassOf(sizeof(QoMtx)));
    return false;
}

void PholmMatrixArray::Free() {
    for (int i = 0; i < items.count; ++i)
        PholmPool_Free(items.items[i], PholmPoolClassOf(sizeof(QoMtx)));
    items.Free();
}

// ---- The controller -----------------------------------------------------------------

void* PholmRagDoll::operator new(size_t size) noexcept {
    // Since the operator is noexcept, a null block makes the new expression yield null without
    // running the constructor.
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmRagDoll::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

PholmRagDoll::~PholmRagDoll() {
    // Leaving the world comes first: it still has links to the bodies and joints that are deleted
    // below.
    if (world)
        RemoveFromWorld(world);
    for (int i = 0; i < cloths.count; ++i)
        delete cloths.items[i];
    boneToBody.Free();
    bodyToBone.Free();
    for (int i = 0; i < getUpJoints.count; ++i)
        delete getUpJoints.items[i];
    for (int i = 0; i < joints.count; ++i)
        delete joints.items[i];
    for (int i = 0; i < bodies.count; ++i)
        delete bodies.items[i];
    cloths.Free();
    getUpJoints.Free();
    joints.Free();
    bodies.Free();
}

// Takes ownership of rigid bodies and cloths; an entity of another kind is not kept and stays the
// caller's. The bodies list holds rigid bodies only, which the casts to RigidBody elsewhere depend
// on. A body's position in that list is also its index in the offset arrays, so bodies are added
// before BindToModel.
void PholmRagDoll::AddBody(Entity* entity) {
    if (!entity)
        return;
    if (Geom* g = entity->GetGeom())
        g->SetCategory(0x8000);
    if (entity->kind != kPholmEntityRigidBody && entity->kind != kPholmEntityCloth)
        return;
    if (entity->kind == kPholmEntityRigidBody) {
        auto* body = static_cast<RigidBody*>(entity);
        if (PholmDynamics* d = body->dynamics) {
            // Bits 0 and 2 go on and bit 1 goes off while the others stay: 0x0A becomes 0x0D.
            d->flags = uint8_t((d->flags & ~0x02) | 0x05);
            d->ScaleInverseInertia(2.0f);
        }
        if (Geom* g = body->GetGeom())
            g->AddFlags(kPholmGeomCharacter);
    }
    // The refresh is needed only when the layer really changes, as for an entity that was already
    // in a world with other bits.
    const uint8_t layer = uint8_t(entity->layer | kPholmLayerGroupMask);
    if (layer != entity->layer) {
        entity->layer = layer;
        entity->RefreshInWorld();
    }
    entity->ownerController = this;
    if (entity->kind == kPholmEntityRigidBody)
        bodies.Append(entity);
    else
        cloths.Append(entity);
}

Entity* PholmRagDoll::GetBody(int index) {
    return index >= 0 && index < bodies.count ? bodies.items[index] : nullptr;
}

void PholmRagDoll::AddToWorld(PholmWorld* w) {
    if (!w || world)
        return;
    world = w;
    // Ignored pairs count from the next overlap on, so they are registered before any body enters
    // and can overlap its neighbour.
    for (int i = 0; i < joints.count; ++i) {
        const Joint* j = joints.items[i];
        if (!j->bodiesCollide)
            w->IgnorePair(j->bodyA, j->bodyB);
    }
    for (int i = 0; i < cloths.count; ++i)
        w->AddEntity(cloths.items[i]);
    // The joints go in while their bodies are still outside. The world keeps them waiting and
    // links each one as AddEntity brings in the bodies it names.
    for (int i = 0; i < joints.count; ++i)
        w->AddJoint(joints.items[i]);
    for (int i = 0; i < bodies.count; ++i) {
        if (PholmDynamics* d = PholmEntity_GetDynamics(bodies.items[i]))
            d->flags = uint8_t(d->flags | 0x01);
        w->AddEntity(bodies.items[i]);
    }
}

void PholmRagDoll::RemoveFromWorld(PholmWorld* w) {
    // The argument only has to be non-null; the work is done on the stored world.
    if (!w || !world)
        return;
    // Joints leave before entities because RemoveEntity deletes the joints it finds on an entity.
    // In the other order the lists here would point to deleted joints, and the destructor would
    // delete them again.
    for (int i = 0; i < getUpJoints.count; ++i)
        world->RemoveJoint(getUpJoints.items[i]);
    for (int i = 0; i < joints.count; ++i)
        world->RemoveJoint(joints.items[i]);
    for (int i = 0; i < cloths.count; ++i)
        world->RemoveEntity(cloths.items[i]);
    for (int i = 0; i < bodies.count; ++i)
        world->RemoveEntity(bodies.items[i]);
    world = nullptr;
}

void PholmRagDoll::GetMatrix(QoMtx* out) const {
    // Without a bound root body the output is left untouched, so a caller that may be unbound
    // should fill it beforehand.
    if (rootBody >= bodies.count || rootBody >= bodyToBone.items.count)
        return;
    PholmMtxMul(out, bodyToBone.items.items[rootBody], &bodies.items[rootBody]->GetMatrix());
}

void PholmRagDoll::DebugText() {
    for (int i = 0; i < bodies.count; ++i) {
        Geom* g = bodies.items[i]->GetGeom();
        if (g && g->kind != kPholmGeomKdTerrain)
            g->DebugDraw();
    }
    for (int i = 0; i < cloths.count; ++i)
        cloths.items[i]->DebugText();
}

void PholmRagDoll::AddJoint(Joint* joint) {
    if (joint)
        joints.Append(joint);
}

const char* PholmRagDoll::GetName() const {
    return bodies.count > 0 ? bodies.items[0]->GetName() : nullptr;
}

// This is the check the pose methods rely on before they index the offset arrays. A bone without a
// body maps to 255, which the range test turns into null. The array counts are tested too, because
// a binding that stopped half way, or a body added later, leaves fewer offsets than bodies.
RigidBody* PholmRagDoll::BodyOfBone(int bone) const {
    if (bone < 0 || bone >= boneMapCount)
        return nullptr;
    const int i = boneMap[bone];
    if (i >= bodies.count || i >= boneToBody.items.count || i >= bodyToBone.items.count)
        return nullptr;
    return static_cast<RigidBody*>(bodies.items[i]);
}

// Does no checks: the bone must have passed BodyOfBone. With a body 2 units from its bone along x,
// the bone at 10 and the root at 100, the body's target is 112.
void PholmRagDoll::Target(int bone, const QoMtx* bones, const QoMtx& root, QoMtx* out) const {
    QoMtx placed;
    PholmMtxMul(&placed, boneToBody.items.items[boneMap[bone]], &bones[bone]);
    PholmMtxMul(out, &placed, &root);
}

// The bodies must stand in the model's bind pose, in model space, when this is called, since the
// offsets are measured from their current matrices. The old binding is dropped first, so a failure
// does not bring it back; one during the body loop can leave some bodies bound but no root body.
// The scratch array needs room up to and including the no-bone slot.
bool PholmRagDoll::BindToModel(const PholmRagDollModel* m, QoMtx* scratch) {
    model = m;
    poseRoot = kRagDollIdentity;
    boneMapCount = 0;
    std::memset(boneMap, kPholmRagDollNoBone, sizeof boneMap);
    boneToBody.Free();
    bodyToBone.Free();
    rootBody = kPholmRagDollNoBone;
    if (!m || m->boneCount < 0 || m->boneCount >= kPholmRagDollBoneSlots || !scratch)
        return false;
    boneMapCount = m->boneCount;
    // The bind pose.
    scratch[kPholmRagDollNoBone] = kRagDollIdentity;
    for (int b = 0; b < m->boneCount; ++b) {
        const QoMtx local = m->boneLocals ? m->boneLocals[b] : kRagDollIdentity;
        PholmMtxMul(&scratch[b], &local, &scratch[ragDollParent(m, b)]);
    }
    for (int i = 0; i < bodies.count; ++i) {
        const char* name = bodies.items[i]->GetName();
        int bone = -1;
        // Names must match in case, unlike in FindBodyByName, and the first matching bone wins. A
        // body without a bone fails the whole binding.
        for (int b = 0; name && m->boneNames && b < m->boneCount && bone < 0; ++b)
            if (m->boneNames[b] && QoStrCmp(m->boneNames[b], name) == 0)
                bone = b;
        if (bone < 0)
            return false;
        boneMap[bone] = uint8_t(i);
        QoMtx inverse, toBody, toBone;
        QoMtxInvAffine(&inverse, &scratch[bone]);
        // The body's bind matrix times the inverse of the bone's is the body as seen from the
        // bone: a body at x = 5 on a bone at x = 3 gives 2. Multiplied by the bone's matrix of any
        // later pose, it places the body again.
        PholmMtxMul(&toBody, &bodies.items[i]->GetMatrix(), &inverse);
        ragDollClearFourthColumn(&toBody);
        QoMtxInvAffine(&toBone, &toBody);
        ragDollClearFourthColumn(&toBone);
        // Both arrays grow by one entry per body, in body order, so that one index serves all
        // three lists.
        if (!boneToBody.Append(toBody) || !bodyToBone.Append(toBone))
            return false;
    }
    // The root is the body of the lowest-numbered bone that has one. If bone 0 has none and bone 1
    // maps to body 4, rootBody is 4.
    for (int b = 0; b < m->boneCount; ++b)
        if (boneMap[b] != kPholmRagDollNoBone) {
            rootBody = boneMap[b];
            break;
        }
    return true;
}

// Places the bodies directly, whatever the distance. The root is remembered because BlendPose
// later uses it to bring the bodies back into model space.
void PholmRagDoll::SetPose(const QoMtx* bones, const QoMtx* root) {
    poseRoot = root ? *root : kRagDollIdentity;
    for (int b = 0; b < boneMapCount; ++b) {
        RigidBody* body = BodyOfBone(b);
        if (!body)
            continue;
        QoMtx target;
        Target(b, bones, poseRoot, &target);
        body->Wake();
        body->SetMatrix(target);
    }
    for (int i = 0; i < cloths.count; ++i)
        static_cast<Cloth*>(cloths.items[i])->Transform(poseRoot);
}

// Steers kinematic bodies by velocity instead of placing them; other bodies are passed over. The
// gain is in effect one over the step time: an offset of 0.1 with a gain of 30 gives a speed of 3,
// which covers the 0.1 in 1/30 s.
void PholmRagDoll::DrivePose(const QoMtx* bones, const QoMtx* root, float gain) {
    const QoMtx r = root ? *root : kRagDollIdentity;
    for (int b = 0; b < boneMapCount; ++b) {
        RigidBody* body = BodyOfBone(b);
        if (!body || !body->IsKinematic() || !body->dynamics)
            continue;
        body->Wake();
        QoMtx target;
        Target(b, bones, r, &target);
        PholmVec d = PholmVecSub3(PholmMtxOrigin(target), PholmMtxOrigin(body->GetMatrix()));
        const float lengthSq = PholmVecDot3(d, d);
        // More than 2 units away the body is placed at once and its linear velocity becomes zero,
        // so it does not sweep across the world to catch up.
        if (lengthSq > 4.0f) {
            body->SetMatrix(target);
            d = {0.0f, 0.0f, 0.0f, 1.0f};
        } else if (lengthSq > 0.09f) {
            // Between 0.3 and 2 units the offset is shortened to 0.3, which bounds the speed: an
            // offset of 1.2 is scaled by 0.25.
            d = PholmVecScale3(d, 0.3f / std::sqrt(lengthSq));
        }
        PholmDynamics* dyn = body->dynamics;
        dyn->linearVelocity = {d.x * gain, d.y * gain, d.z * gain, 1.0f};

        // Read after the possible placement above, so a body that was just placed compares its new
        // rotation with the target.
        QoQuat now = ragDollQuat(body->GetMatrix());
        QoQuat want = ragDollQuat(target);
        QoQuatAlign(&now, &want);
        const QoQuat inverse = {-now.x, -now.y, -now.z, now.w};
        QoQuat q;
        QoQuatMul(&q, &inverse, &want);
        QoQuatNormalise(&q, &q);
        // Rounding can leave w just outside -1 to 1, where acos gives NaN, so both ends are
        // answered without it.
        float half = q.w > 1.0f ? 0.0f : q.w < -1.0f ? 3.141579f : std::acos(q.w);
        float angle = 2.0f * half;
        if (angle > 3.14159265f)
            angle = 3.14159265f;
        dyn->angularVelocity = {2.0f * q.x * angle * gain, 2.0f * q.y * angle * gain,
                                2.0f * q.z * angle * gain, 1.0f};
    }
    poseRoot = r;
}

void PholmRagDoll::SetKinematic(bool kinematic) {
    for (int i = 0; i < bodies.count; ++i) {
        auto* body = static_cast<RigidBody*>(bodies.items[i]);
        const uint8_t flags = kinematic ? uint8_t(body->stateFlags | kPholmBodyKinematic)
                                        : uint8_t(body->stateFlags & ~kPholmBodyKinematic);
        // The world is told only of a real change of state, but the velocities and forces below
        // are cleared on each call, so no motion from the old state carries over.
        if (flags != body->stateFlags) {
            body->stateFlags = flags;
            body->RefreshInWorld();
        }
        if (PholmDynamics* d = body->dynamics) {
            const PholmVec zero = {0.0f, 0.0f, 0.0f, 1.0f};
            d->linearVelocity = d->angularVelocity = d->force = d->torque = zero;
        }
    }
}

void PholmRagDoll::WakeAll() {
    for (int i = 0; i < bodies.count; ++i)
        bodies.items[i]->Wake();
}

// Weight 0 gives the animated pose and 1 the simulated one. Bones without a body, or with a
// kinematic one, keep their animated local matrix. The output array needs the no-bone slot.
void PholmRagDoll::BlendPose(QoMtx* out, const PholmAnimKey* keys, const QoMtx* root,
                             float weight) {
    if (!model)
        return;
    QoMtx frame = kRagDollIdentity;
    // The root argument only decides whether the bodies are brought back into model space; the
    // matrix inverted is the one stored by the last SetPose or DrivePose.
    if (root) {
        QoMtxInvAffine(&frame, &poseRoot);
        ragDollClearFourthColumn(&frame);
    }
    out[kPholmRagDollNoBone] = kRagDollIdentity;
    for (int b = 0; b < boneMapCount; ++b) {
        QoMtx local;
        ragDollKeyMatrix(&local, keys[b]);
        // The parent's slot already holds its blended matrix, so a bone without a body follows the
        // simulated limb it hangs on.
        PholmMtxMul(&out[b], &local, &out[ragDollParent(model, b)]);
        RigidBody* body = BodyOfBone(b);
        if (!body || body->IsKinematic())
            continue;
        QoMtx inBody, pose;
        PholmMtxMul(&inBody, bodyToBone.items.items[boneMap[b]], &body->GetMatrix());
        PholmMtxMul(&pose, &inBody, &frame);
        const QoQuat q = ragDollSlerp(ragDollQuat(out[b]), ragDollQuat(pose), weight);
        float t[3];
        // An animated x of 1 and a simulated x of 3 at weight 0.25 give 1.5.
        for (int c = 0; c < 3; ++c)
            t[c] = out[b].m[3][c] + (pose.m[3][c] - out[b].m[3][c]) * weight;
        ragDollCompose(&out[b], q, t);
    }
}

// Does the blend on local keys instead of matrices, so the result can go back into the animation.
// The unnamed matrix is not used.
void PholmRagDoll::BlendKeys(PholmAnimKey* keys, const QoMtx* bones, const QoMtx*, float weight) {
    if (!model)
        return;
    for (int b = 0; b < boneMapCount; ++b) {
        const RigidBody* body = BodyOfBone(b);
        // A weight of zero leaves the translation as it was, and the rotation too, as the
        // interpolation is exact at 0.
        const float w = body && !body->IsKinematic() ? weight : 0.0f;
        QoMtx inverse, local;
        const int p = ragDollParent(model, b);
        // A root bone takes the identity directly, so this bones array needs no entry in the
        // no-bone slot.
        QoMtxInvAffine(&inverse, p == kPholmRagDollNoBone ? &kRagDollIdentity : &bones[p]);
        PholmMtxMul(&local, &bones[b], &inverse);
        PholmAnimKey& k = keys[b];
        k.translation.x += (local.m[3][0] - k.translation.x) * w;
        k.translation.y += (local.m[3][1] - k.translation.y) * w;
        k.translation.z += (local.m[3][2] - k.translation.z) * w;
        const QoQuat from = {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w};
        const QoQuat q = ragDollSlerp(from, ragDollQuat(local), w);
        k.rotation = {q.x, q.y, q.z, q.w};
    }
}

// Bones with a body follow it entirely; the others hang on their parent by their bind-pose local
// matrix. The no-bone slot of the output is written even when no model is bound.
void PholmRagDoll::GetBoneMatrices(QoMtx* out, const QoMtx* root) {
    out[kPholmRagDollNoBone] = kRagDollIdentity;
    if (!model)
        return;
    QoMtx frame = kRagDollIdentity;
    if (root) {
        QoMtxInvAffine(&frame, root);
        ragDollClearFourthColumn(&frame);
    }
    for (int b = 0; b < boneMapCount; ++b) {
        if (const RigidBody* body = BodyOfBone(b)) {
            QoMtx local;
            PholmMtxMul(&local, &body->GetMatrix(), &frame);
            PholmMtxMul(&out[b], bodyToBone.items.items[boneMap[b]], &local);
        } else {
            const QoMtx local = model->boneLocals ? model->boneLocals[b] : kRagDollIdentity;
            PholmMtxMul(&out[b], &local, &out[ragDollParent(model, b)]);
        }
    }
}

int PholmRagDoll::ChooseGetUp(const void* const* animations, int count, const QoMtx& root) {
    if (!animations || count <= 0 || !model || rootBody >= bodies.count)
        return 0;
    int rootBone = -1;
    for (int b = 0; b < boneMapCount && rootBone < 0; ++b)
        if (boneMap[b] == rootBody)
            rootBone = b;
    QoMtx inverse, inBody, current;
    // The body's pose is brought into the root's space, the space in which the sampled poses are
    // built, so that the two directions can be compared.
    QoMtxInvAffine(&inverse, &root);
    PholmMtxMul(&inBody, bodyToBone.items.items[rootBody], &bodies.items[rootBody]->GetMatrix());
    PholmMtxMul(&current, &inBody, &inverse);
    const PholmVec facing = PholmMtxRow(current, 2);

    PholmAnimKey keys[kPholmRagDollBoneSlots];
    QoMtx pose[kPholmRagDollBoneSlots];
    int best = 0;
    float bestScore = -kRagDollFloatMax;
    for (int c = 0; c < count; ++c) {
        ragDollSample(animations[c], 0.0f, model, keys);
        pose[kPholmRagDollNoBone] = kRagDollIdentity;
        for (int b = 0; b < boneMapCount; ++b) {
            QoMtx local;
            ragDollKeyMatrix(&local, keys[b]);
            PholmMtxMul(&pose[b], &local, &pose[ragDollParent(model, b)]);
        }
        // The score compares where the root bone's third axis points at the start of the animation
        // and now: 1 is the same direction, -1 the opposite. Scores of -0.9 and 0.8 choose index
        // 1. The strict comparison keeps the earlier animation on a tie, and without a root bone
        // all score 0, so the first is chosen.
        const float score = rootBone < 0 ? 0.0f : PholmVecDot3(PholmMtxRow(pose[rootBone], 2), facing);
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// Returns 0 only for a null animation; without a model it answers 1 and adds no joints. Each call
// appends another set of joints, so RemoveGetUpJoints belongs between two calls.
int PholmRagDoll::StartGetUp(const void* animation, float time) {
    if (!animation)
        return 0;
    if (!model)
        return 1;
    PholmAnimKey keys[kPholmRagDollBoneSlots];
    QoMtx pose[kPholmRagDollBoneSlots];
    ragDollSample(animation, time, model, keys);
    WakeAll();
    pose[kPholmRagDollNoBone] = kRagDollIdentity;
    for (int b = 0; b < boneMapCount; ++b) {
        QoMtx local;
        ragDollKeyMatrix(&local, keys[b]);
        // Dropping bone 0's translation puts the pose at the origin, so the stored root offset
        // does not include where the animation stands.
        if (b == 0)
            local.m[3][0] = local.m[3][1] = local.m[3][2] = 0.0f;
        PholmMtxMul(&pose[b], &local, &pose[ragDollParent(model, b)]);
        // The second test matters when nothing is bound: rootBody is then the no-bone value and
        // equals the map entry of each bone without a body.
        if (boneMap[b] == rootBody && rootBody < bodies.count) {
            QoMtx placed;
            PholmMtxMul(&placed, boneToBody.items.items[rootBody], &pose[b]);
            QoMtxInvAffine(&getUpRootOffset, &placed);
            ragDollClearFourthColumn(&getUpRootOffset);
        }
    }
    for (int i = 0; i < joints.count; ++i) {
        Joint* j = joints.items[i];
        const int boneA = FindBoneOfBody(j->bodyA), boneB = FindBoneOfBody(j->bodyB);
        // A joint with a null end, or with a body that has no bone, has no pose to aim for and
        // gets no helper.
        if (boneA < 0 || boneB < 0)
            continue;
        QoMtx poseA, poseB, inverseA, relative;
        PholmMtxMul(&poseA, boneToBody.items.items[boneMap[boneA]], &pose[boneA]);
        PholmMtxMul(&poseB, boneToBody.items.items[boneMap[boneB]], &pose[boneB]);
        QoMtxInvAffine(&inverseA, &poseA);
        // The second body's posed matrix times the inverse of the first's is the rotation between
        // the two in the animation, which the new joint takes as its frame.
        PholmMtxMul(&relative, &poseB, &inverseA);
        const QoQuat q = ragDollQuat(relative);
        auto* glue = new GlueJoint(j->bodyA, j->bodyB);
        if (!glue)
            break;
        const PholmVec origin = {0.0f, 0.0f, 0.0f, 1.0f};
        glue->SetFrameParts({q.x, q.y, q.z, q.w}, origin, PholmQuatIdentity(), origin);
        // The angles only: with zero offsets the point rows would pull the
        // two bodies' origins together; the rag doll's own joints keep the
        // limbs joined.
        glue->SetLimits(0.0f, kRagDollFloatMax);
        glue->bodiesCollide = 1;
        // A joint that cannot be listed has no owner, so it is deleted before it reaches the
        // world. Those already added stay, and the result is still 1.
        if (!getUpJoints.Append(glue)) {
            delete glue;
            break;
        }
        if (world)
            world->AddJoint(glue);
    }
    return 1;
}

void PholmRagDoll::RemoveGetUpJoints() {
    // Outside a world nothing is removed; the joints then stay listed until a later call or the
    // destructor.
    if (!world)
        return;
    for (int i = 0; i < getUpJoints.count; ++i) {
        world->RemoveJoint(getUpJoints.items[i]);
        delete getUpJoints.items[i];
    }
    // Only the count is reset, so the array's storage serves the next StartGetUp.
    getUpJoints.count = 0;
}

void PholmRagDoll::DebugBones(const QoMtx* bones, const QoMtx* root) {
    if (!model || !bones)
        return;
    const QoMtx r = root ? *root : kRagDollIdentity;
    for (int b = 0; b < boneMapCount; ++b) {
        const int p = ragDollParent(model, b);
        if (p == kPholmRagDollNoBone)
            continue;
        const PholmVec from = PholmMtxPlace(PholmMtxOrigin(bones[b]), r);
        const PholmVec to = PholmMtxPlace(PholmMtxOrigin(bones[p]), r);
        (void)from;
        (void)to;
    }
}

int PholmRagDoll::FindBoneOfBody(const Entity* body) const {
    // A null body gives -1, which is how StartGetUp passes over joints with an open end.
    if (!body)
        return -1;
    for (int b = 0; b < boneMapCount; ++b)
        if (boneMap[b] < bodies.count && bodies.items[boneMap[b]] == body)
            return b;
    return -1;
}

Entity* PholmRagDoll::FindBodyByName(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = 0; i < bodies.count; ++i) {
        const char* n = bodies.items[i]->GetName();
        if (n && QoStrICmp(n, name) == 0)
            return bodies.items[i];
    }
    return nullptr;
}

// The box starts inside out so that the first shape sets both corners. With no shapes it stays
// that way, with min above max, which callers can test for.
void PholmRagDoll::GetBounds(PholmVec* min, PholmVec* max) const {
    *min = {kRagDollFloatMax, kRagDollFloatMax, kRagDollFloatMax, 1.0f};
    *max = {-kRagDollFloatMax, -kRagDollFloatMax, -kRagDollFloatMax, 1.0f};
    for (int i = 0; i < bodies.count; ++i)
        if (const Geom* g = bodies.items[i]->GetGeom())
            g->AddToBounds(min, max);
}

// Leaves angular velocity alone and wakes nothing; a sleeping rag doll needs WakeAll as well.
void PholmRagDoll::SetLinearVelocity(const PholmVec& v) {
    for (int i = 0; i < bodies.count; ++i)
        if (PholmDynamics* d = PholmEntity_GetDynamics(bodies.items[i]))
            d->linearVelocity = {v.x, v.y, v.z, 1.0f};
}

// True with no bodies. Cloths are not asked.
bool PholmRagDoll::AllAsleep() const {
    for (int i = 0; i < bodies.count; ++i)
        if (!static_cast<const RigidBody*>(bodies.items[i])->IsAsleep())
            return false;
    return true;
}

bool PholmRagDoll::IsKinematic() const {
    // The first body can answer for the others because SetKinematic gives them all the same state.
    // A rag doll with no bodies counts as kinematic.
    return bodies.count == 0 || static_cast<const RigidBody*>(bodies.items[0])->IsKinematic();
}
