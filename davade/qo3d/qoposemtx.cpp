/*
 * Turns a pose's joint values and mask bytes into joint matrices by walking the skeleton in index
 * order, so a parent has to come before its children. The angle routine multiplies local matrices
 * and tracks the scale of the chain; the quaternion routine chains rotations apart from positions
 * and mirrors the finished matrices at the end. Both read the modifier list from the global
 * QoAnimPoseOptions and clear it on the way out, so it has to be installed again before the next
 * conversion. Two further functions build the local matrix of a single joint.
 */
#include "davade/qo3d/qoposemtx.h"

#include <cstring>

#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qoxform.h"

namespace {

constexpr int32_t kPoseTableJoints = 256;

int32_t PoseAngle(float radians) { return QoAnimRadToAngle(radians); }

void PoseSetRot(QoMtx* m, const float* r) {
    int32_t a[3] = {PoseAngle(r[0]), PoseAngle(r[1]), PoseAngle(r[2])};
    QoMtxSetRotXYZ(m, a);
}

// The range is half open; from >= to writes nothing, which is the case when the pose covers the
// whole skeleton.
void PoseIdentities(QoMtx* out, int32_t from, int32_t to) {
    for (int32_t c = from; c < to; ++c)
        QoMtxSetIdentity(out + c);
}

// The joint -> modifier table of the installed modifier list.
void PoseModifierTable(const QoSkeleton* skel, const QoAnimPoseModifier** table) {
    // Cleared before the early return, so the joint loops can test the table even with no list
    // installed.
    for (int32_t i = 0; i < kPoseTableJoints; ++i)
        table[i] = nullptr;
    const QoAnimPoseOptionWords& o = QoAnimPoseOptions;
    if (!o.modifiers)
        return;
    for (int32_t i = 0; i < o.modifierCount; ++i) {
        // Ids that map to a negative joint are dropped; when two entries name the same joint, the
        // later one wins.
        int32_t joint = QoSkelRemapJoint(skel, o.modifiers[i].jointId, kPoseTableJoints);
        if (joint >= 0)
            table[joint] = &o.modifiers[i];
    }
}

// A joint the animation drives by no channel (no rotation, translation or
// scale) keeps its bind local matrix: it stays where the skeleton's bind
// pose has it (QoSkelBuildPose) instead of falling onto its parent.
bool PoseNoChannel(uint8_t mask) { return !(mask & (kQoPoseRot | kQoPoseTrans | kQoPoseScale)); }

// The bind local matrix on the pose's side of the z mirror: the joint's
// matrix comes out as its bind matrix once mirrored.
QoMtx PoseBindLocal(const QoSkelJoint& joint) {
    QoMtx m = joint.bind;
    // Both routines mirror once more, and two mirrors cancel: a bind z offset of 5 is -5 here and
    // 5 again in the result.
    QoAnimMirrorZ(&m);
    return m;
}

const QoAnimPose* PoseOrDefault(const QoAnimPose* pose) {
    return pose ? pose : g_qoAnimDefaultPose;
}

// Joints to convert; -1 (identities written, reported) when the pose has no
// values.
int32_t PoseJoints(const QoAnimPose* pose, const QoSkeleton* skel, QoMtx* out) {
    if (!pose || !pose->values) {
        QO_WARNING("pose without joint values: identity matrices written");
        PoseIdentities(out, 0, skel->jointCount);
        // The failure path clears the options too, or this call's modifiers would leak into the
        // next conversion.
        QoAnimPoseOptions = {};
        return -1;
    }
    // The smallest of the three counts wins: a pose of 40 joints with capacity 45 on a 50-joint
    // skeleton converts 40, and joints 40 to 49 become identities.
    int32_t n = pose->jointCount < skel->jointCount ? pose->jointCount : skel->jointCount;
    if (n > pose->capacity)
        n = pose->capacity;
    return n < 0 ? 0 : n;
}

}  // namespace

// Element [2][2] would be negated twice and so stays. The mirror is its own inverse, and mirroring
// a product equals multiplying the mirrored factors, so it can be applied to local matrices or to
// finished ones.
void QoAnimMirrorZ(QoMtx* m) {
    m->m[0][2] = -m->m[0][2];
    m->m[1][2] = -m->m[1][2];
    m->m[2][0] = -m->m[2][0];
    m->m[2][1] = -m->m[2][1];
    m->m[2][3] = -m->m[2][3];
    m->m[3][2] = -m->m[3][2];
}

float* QoAnimPoseCreate(QoAnimPose* pose) {
    *pose = {};
    const QoAnimPose* def = g_qoAnimDefaultPose;
    if (!def)
        return nullptr;
    uint32_t capacity = def->capacity;
    size_t values = size_t(capacity) * 48 + 48;
    // The masks follow the values in the same block: a capacity of 50 gives 2448 bytes of values,
    // then 52 bytes of masks.
    size_t masks = (capacity + 3) & ~3u;
    uint8_t* block = static_cast<uint8_t*>(QoScratchPush16(values + masks));
    if (!block)
        return nullptr;
    pose->capacity = uint16_t(capacity);
    pose->values = reinterpret_cast<float*>(block);
    pose->masks = block + values;
    // Zero masks make a joint that is never sampled fall back to its bind matrix; the values
    // themselves are left unset.
    std::memset(pose->masks, 0, masks);
    // Set only once the push has succeeded, so that a release after a failed create pops nothing.
    pose->pushed = 1;
    return pose->values;
}

void QoAnimPoseRelease(QoAnimPose* pose) {
    if (!pose || !pose->pushed)
        return;
    // The pop names no block, so poses have to be released in the reverse order of their creation.
    QoScratchPop();
    pose->pushed = 0;
    pose->values = nullptr;
    pose->masks = nullptr;
    pose->capacity = 0;
}

void QoAnimPoseToMtx(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel, QoMtx* out,
                     QoAnimRootCallback callback, void* arg) {
    // The default is resolved here because the choice of routine needs its form bytes; with no
    // pose at all the angle routine reports it.
    const QoAnimPose* p = PoseOrDefault(pose);
    if (p && p->quatForm && p->sharedScale)
        QoAnimPoseToMtxQuat(root, p, skel, out, callback, arg);
    else
        QoAnimPoseToMtxAngles(root, p, skel, out, callback, arg);
}

void QoAnimPoseToMtxAngles(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel,
                           QoMtx* out, QoAnimRootCallback callback, void* arg) {
    pose = PoseOrDefault(pose);
    int32_t n = PoseJoints(pose, skel, out);
    if (n < 0)
        return;
    const QoAnimPoseModifier* mods[kPoseTableJoints];
    PoseModifierTable(skel, mods);
    QoVec acc[kPoseTableJoints];  // accumulated scale of joints that can be parents
    const QoVec one = {1.0f, 1.0f, 1.0f};

    for (int32_t c = 0; c < n; ++c) {
        const QoSkelJoint& joint = skel->joints[c];
        // The caller's matrix in out stays as it is, and children are still multiplied by it;
        // their scale chain starts again at one.
        if (joint.flags & kQoSkelJointUndriven) {
            if (c < kPoseTableJoints)
                acc[c] = one;
            continue;
        }
        const float* v = pose->values + c * kQoPoseJointFloats;
        uint8_t mask = pose->masks[c];
        int32_t parent = QoSkelParent(skel, c);
        const QoVec& parentAcc = parent == kQoSkelRoot ? one : acc[parent];
        QoMtx m;
        // The order of the tests matters: a mask with the from-bind bit but no channel takes the
        // full bind matrix, not the from-bind branch.
        if (mask & kQoPoseRot) {
            PoseSetRot(&m, v + kQoPoseRot0);
            if (mask & kQoPoseRotFromBind)
                QoMtxMul3x3(&m, &m, &joint.bind);
        } else if (PoseNoChannel(mask)) {
            m = PoseBindLocal(joint);
        } else if (mask & kQoPoseRotFromBind) {
            m = joint.bind;
        } else {
            QoMtxSetIdentity(&m);
        }
        // A joint without a scale of its own hands its parent's accumulated scale on to its
        // children.
        QoVec mine = parentAcc;
        if (mask & kQoPoseScale) {
            QoVec s = {v[kQoPoseScale0], v[kQoPoseScale0 + 1], v[kQoPoseScale0 + 2]};
            QoMtxScaleAxes(&m, &s);
            mine = {s.x * parentAcc.x, s.y * parentAcc.y, s.z * parentAcc.z};
        }
        // Undoes the scale of the whole chain above: an accumulated x scale of 2 becomes a factor
        // of 0.5. A zero scale gives 0 instead of a division by zero.
        if (mask & kQoPoseCancelParentScale) {
            QoVec inv = {parentAcc.x != 0.0f ? 1.0f / parentAcc.x : 0.0f,
                         parentAcc.y != 0.0f ? 1.0f / parentAcc.y : 0.0f,
                         parentAcc.z != 0.0f ? 1.0f / parentAcc.z : 0.0f};
            QoMtxPostScale(&m, &inv);
        }
        // Added after both scale steps, so the offset is not touched by the joint's own scale or
        // by the cancelling factor.
        if (mask & kQoPoseTrans) {
            m.m[3][0] += v[kQoPoseTrans0];
            m.m[3][1] += v[kQoPoseTrans0 + 1];
            m.m[3][2] += v[kQoPoseTrans0 + 2];
        }
        QoAnimMirrorZ(&m);
        // Runs for the first driven joint, before the root is applied, so a change to the matrix
        // carries down to its descendants. The matrix is already mirrored, while the translation
        // is the pose's own.
        if (callback) {
            QoVec t = {v[kQoPoseTrans0], v[kQoPoseTrans0 + 1], v[kQoPoseTrans0 + 2]};
            callback(&m, &t, arg);
            callback = nullptr;
        }
        if (parent == kQoSkelRoot) {
            if (root)
                QoMtxMul(&m, &m, root);
            // Children of this joint then start from a scale of one, so their cancel step does not
            // undo this joint's scale.
            if (mask & kQoPoseScaleRestart)
                mine = one;
        } else {
            QoMtxMul(&m, &m, out + parent);
        }
        // Modifiers see the matrix after the parent's has been applied and before it is stored, so
        // children inherit the change.
        if (c < kPoseTableJoints) {
            acc[c] = mine;
            if (mods[c] && mods[c]->apply)
                mods[c]->apply(&m, c, mods[c]->context);
        }
        out[c] = m;
    }
    PoseIdentities(out, n, skel->jointCount);
    QoAnimPoseOptions = {};
}

void QoAnimPoseToMtxQuat(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel,
                         QoMtx* out, QoAnimRootCallback callback, void* arg) {
    pose = PoseOrDefault(pose);
    int32_t n = PoseJoints(pose, skel, out);
    if (n < 0)
        return;
    // An empty pose still asks for one quaternion, so the request is never zero bytes and the pop
    // at the end has its match.
    QoQuat* world = static_cast<QoQuat*>(QoScratchPush16(sizeof(QoQuat) * size_t(n ? n : 1)));
    if (!world) {
        QO_WARNING("scratch stack full: identity matrices written");
        PoseIdentities(out, 0, skel->jointCount);
        QoAnimPoseOptions = {};
        return;
    }
    const QoAnimPoseModifier* mods[kPoseTableJoints];
    PoseModifierTable(skel, mods);
    for (int32_t c = 0; c < n; ++c) {
        const QoSkelJoint& joint = skel->joints[c];
        if (joint.flags & kQoSkelJointUndriven) {
            // Children multiply by this entry, so it needs a valid rotation even though the joint
            // is not converted.
            world[c] = {0.0f, 0.0f, 0.0f, 1.0f};
            continue;
        }
        const float* v = pose->values + c * kQoPoseJointFloats;
        uint8_t mask = pose->masks[c];
        int32_t parent = QoSkelParent(skel, c);
        const bool bind = PoseNoChannel(mask);
        const QoMtx bindLocal = bind ? PoseBindLocal(joint) : QoMtx{};
        QoQuat q = {0.0f, 0.0f, 0.0f, 1.0f};
        if (mask & kQoPoseRot)
            q = {v[kQoPoseRot0], v[kQoPoseRot0 + 1], v[kQoPoseRot0 + 2], v[kQoPoseRot0 + 3]};
        else if (bind)
            QoMtxToQuat(&bindLocal, &q);
        if (parent != kQoSkelRoot)
            QoQuatMul(&q, &q, &world[parent]);
        // Children take their rotation from here and their position from out. A callback or
        // modifier that turns the matrix therefore moves the children but does not turn them.
        world[c] = q;
        QoMtx m;
        // This routine does not read the scale values; the scale bit just keeps a joint from
        // counting as one without channels.
        QoQuatToMtx(&q, &m);
        QoVec t = {v[kQoPoseTrans0], v[kQoPoseTrans0 + 1], v[kQoPoseTrans0 + 2]};
        // The offset from the parent: the pose's, or the bind's.
        const QoVec local =
            bind ? QoVec{bindLocal.m[3][0], bindLocal.m[3][1], bindLocal.m[3][2]} : t;
        QoVec pos = local;
        // An offset of (0, 10, 0) under an unrotated parent at (5, 0, 0) lands at (5, 10, 0). A
        // child that has channels but no translation sits on its parent, and without a root matrix
        // the offset is the position.
        const QoMtx* frame = parent != kQoSkelRoot ? out + parent : root;
        if (parent != kQoSkelRoot && !(mask & kQoPoseTrans) && !bind)
            pos = {frame->m[3][0], frame->m[3][1], frame->m[3][2]};
        else if (frame)
            pos = QoVecMtxTransform(local, *frame);
        m.m[3][0] = pos.x;
        m.m[3][1] = pos.y;
        m.m[3][2] = pos.z;
        // Unlike in the angle routine, the matrix here already includes the root's effect on the
        // position and is not yet mirrored.
        if (callback) {
            callback(&m, &t, arg);
            callback = nullptr;
        }
        if (c < kPoseTableJoints && mods[c] && mods[c]->apply)
            mods[c]->apply(&m, c, mods[c]->context);
        out[c] = m;
    }
    // Mirroring waits until the end because children read their parent's unmirrored matrix above.
    for (int32_t c = 0; c < n; ++c)
        if (!(skel->joints[c].flags & kQoSkelJointUndriven))
            QoAnimMirrorZ(out + c);
    QoScratchPop();
    PoseIdentities(out, n, skel->jointCount);
    QoAnimPoseOptions = {};
}

int32_t QoAnimJointSample(const void* anim, int32_t joint, float time, QoMtx* out, float* fade,
                          QoAnimJointValues* values) {
    float raw[16] = {};
    // Channels that the evaluation leaves alone then read as a scale of one and zero elsewhere.
    raw[6] = raw[7] = raw[8] = 1.0f;
    if (!QoAnimIsVersioned(anim) || joint < 0 || joint >= QoAnimHead(anim)->jointCount) {
        QoMtxSetIdentity(out);
        if (fade)
            *fade = 1.0f;
        return 0;
    }
    QoAnimEvalPose(anim, time - 1.0f, raw, 16, joint, nullptr);
    const QoAnimHeader* h = QoAnimHead(anim);
    uint8_t flags = 0;
    // The sum is taken in 64 bits so that it cannot wrap. Without a mask byte inside the data the
    // flags stay 0, which leaves just the translation.
    if (h->maskOfs && uint64_t(h->maskOfs) + uint64_t(joint) < h->totalSize)
        flags = QoAnimAt(anim, h->maskOfs)[joint];
    QoAnimJointValues local;
    QoAnimJointValues* rec = values ? values : &local;
    std::memcpy(rec->trans, raw, 3 * sizeof(float));
    std::memcpy(rec->rot, raw + 3, 3 * sizeof(float));
    std::memcpy(rec->scale, raw + 6, 3 * sizeof(float));
    // The record keeps the raw fade; the 1.01 factor and the clamp apply to the fade output alone.
    rec->fade = h->channelsPerNode > 9 ? raw[9] : 1.0f;
    if (!values && g_qoAnimDefaultPose && g_qoAnimDefaultPose->values &&
        joint < g_qoAnimDefaultPose->capacity) {
        float* d = g_qoAnimDefaultPose->values + joint * kQoPoseJointFloats;
        std::memcpy(d + kQoPoseTrans0, rec->trans, 3 * sizeof(float));
        std::memcpy(d + kQoPoseRot0, rec->rot, 3 * sizeof(float));
        std::memcpy(d + kQoPoseScale0, rec->scale, 3 * sizeof(float));
    }
    if (flags & 0x01)
        PoseSetRot(out, rec->rot);
    else
        QoMtxSetIdentity(out);
    if (flags & 0x08) {
        QoVec s = {rec->scale[0], rec->scale[1], rec->scale[2]};
        QoMtxScaleAxes(out, &s);
    }
    out->m[3][0] += rec->trans[0];
    out->m[3][1] += rec->trans[1];
    out->m[3][2] += rec->trans[2];
    QoAnimMirrorZ(out);
    if (fade) {
        if ((h->tag & 0xFF) < 10) {
            *fade = 1.0f;
        } else {
            // The factor lets values just short of one reach it: 0.995 gives 1.00495, clamped to
            // 1, while 0.5 gives 0.505.
            float f = rec->fade * 1.01f;
            *fade = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        }
    }
    return 1;
}

void QoAnimJointLocal(const float* values, uint32_t flags, const QoAnimJointModifier* modifier,
                      QoMtx* out, int32_t* anglesOut) {
    float r[3] = {values[3], values[4], values[5]};
    // The offsets are added before the conversion, so the limit below applies to the sum.
    if (modifier && (modifier->flags & 0x01)) {
        r[0] += modifier->rot[0];
        r[1] += modifier->rot[1];
        r[2] += modifier->rot[2];
    }
    int32_t a[3] = {PoseAngle(r[0]), PoseAngle(r[1]), PoseAngle(r[2])};
    if (modifier && (modifier->flags & 0x08)) {
        // The limits are signed 16-bit, so the angle is wrapped into that range first: 40000
        // becomes -25536. The maximum is tested last and wins if the limits cross.
        int32_t x = int16_t(uint16_t(a[0]));
        if (x < modifier->rotMin[0])
            x = modifier->rotMin[0];
        if (x > modifier->rotMax[0])
            x = modifier->rotMax[0];
        a[0] = x;
    }
    // Reported even when the rotation flag is off and the matrix takes no rotation.
    if (anglesOut)
        std::memcpy(anglesOut, a, sizeof a);
    if (flags & 0x01)
        QoMtxSetRotXYZ(out, a);
    else
        QoMtxSetIdentity(out);
    if (flags & 0x08) {
        QoVec s = {values[6], values[7], values[8]};
        QoMtxScaleAxes(out, &s);
    }
    out->m[3][0] += values[0];
    out->m[3][1] += values[1];
    out->m[3][2] += values[2];
    QoAnimMirrorZ(out);
}
