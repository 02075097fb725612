/*
 * Samples and blends compressed animations into a pose of floats per joint, then turns the pose
 * into matrices. A SampleWalk reads the code stream strictly in order, so joints and groups that
 * are not wanted must still be stepped over. SampleImpl overwrites a pose, BlendImpl mixes another
 * animation into it, and SampleConvert runs the pose hook and picks the matrix conversion from the
 * pose's flags. Animations in the older keyed format skip the pose and are evaluated joint by
 * joint in QoAnimJointMatrices. A global switch decides whether QoAnimSample writes rotations as
 * angles or quaternions.
 */
#include "davade/qo3d/qoanimsample.h"

#include <cmath>
#include <cstring>

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"

// Nonzero makes QoAnimSample write quaternions. QoAnimBlend does not look at it but follows the
// form the pose already has.
int32_t g_qoAnimQuatSwitch = 0;
// Runs between sampling and conversion, and only if there are modifiers and the pose has values.
QoAnimPoseHookFn QoAnimPoseHook = nullptr;
// Raised only by the keyed path of QoAnimJointMatrices.
int32_t g_qoAnimMaxJointsSeen = 0;

namespace {

// Both tables are indexed by group: 0 translation, 1 rotation, 2 scale, the order in which the
// codes of a joint are stored.
constexpr uint8_t kSampleGroupBit[3] = {kQoAnimMaskTrans, kQoAnimMaskRot, kQoAnimMaskScale};
constexpr int32_t kSampleGroupOffset[3] = {kQoPoseTrans0, kQoPoseRot0, kQoPoseScale0};
constexpr float kSamplePi = 3.14159265358979f;

// Saved values of the quaternion switch, one for each nested QoAnimBlendToMatrices call.
int32_t s_sampleSwitchStack[4];
int32_t s_sampleSwitchDepth = 0;

// The walk over one sampled animation's codes and key data.
struct SampleWalk {
    const uint8_t* anim;
    QoAnimHeader h;
    const uint8_t* masks;
    const uint8_t* codes;               // next code
    const uint8_t* block;               // the key's group
    const QoAnimDecoderEntry* entries;  // as bytes: read through QoAnimLoad
    uint32_t cursor;                    // key-data bytes into the group
    uint32_t entry;                     // decoder entries used
    // Groups behind the current one, but at least 1, even in the last group.
    uint32_t groupsAfter;
    uint32_t codeMask;
    int32_t key;  // within the group
    float u;

    // Sets the walk to the first code of joint 0 at the given time. The animation must be a
    // versioned one, since the header is read without a check.
    void Start(const void* a, float time) {
        anim = static_cast<const uint8_t*>(a);
        std::memcpy(&h, a, sizeof h);
        masks = anim + h.maskOfs;
        codes = anim + h.codesOfs;
        int32_t k;
        QoAnimSampleKey(a, time, &k, &u);
        // Keys are stored in groups of four: key 13 is key 1 of group 3.
        key = k & 3;
        uint32_t group = uint32_t(k) / 4;
        block = anim + h.keyOfs + size_t(group) * h.blockStride;
        entries = reinterpret_cast<const QoAnimDecoderEntry*>(anim + h.decoderOfs);
        cursor = 0;
        entry = 0;
        uint32_t groups = QoAnimGroupCount(a);
        // With 5 groups, group 1 has 3 behind it; the last group has none and still reports 1.
        groupsAfter = groups > group + 1 ? groups - group - 1 : 1;
        // Short codes carry their value in the low 15 bits, so the top bit is masked off.
        codeMask = (h.flags & kQoAnimFlagShortCodes) ? 0x7FFFu : 0xFFFFu;
    }
    uint32_t NextCode() {
        uint32_t c = QoAnimLoad<uint16_t>(codes) & codeMask;
        codes += 2;
        return c;
    }
    // Has to move the cursor and the entry count exactly as Eval would for the same code;
    // otherwise all later channels read the wrong key data.
    void Skip(uint32_t code) {
        cursor += QoAnimCodeKeyBytes(code);
        entry += QoAnimCodeEntries(code);
    }
    bool GroupHasCodes(uint8_t mask, int32_t g) const {
        // Translation and rotation codes are in the stream even when the joint's mask bit is
        // clear. Scale codes are left out only if the bit is clear and the animation has shared
        // scale.
        return (mask & kSampleGroupBit[g]) || g != 2 || !(h.flags & kQoAnimFlagSharedScale);
    }
    void SkipJoint(uint8_t mask) {
        for (int32_t g = 0; g < 3; ++g)
            if (GroupHasCodes(mask, g))
                for (int32_t c = 0; c < 3; ++c)
                    Skip(NextCode());
    }
    QoAnimDecoderEntry Entry() const {
        // Decoder entries are 8 bytes each and may be unaligned, so they are copied out instead of
        // being used through a pointer.
        return QoAnimLoad<QoAnimDecoderEntry>(anim + h.decoderOfs + size_t(entry) * 8);
    }
    float Constant(uint32_t code) const {
        // With short codes the code is itself the quantised value and no table is read.
        if (h.flags & kQoAnimFlagShortCodes)
            return float(code) * h.scale + h.bias;
        if (h.flags & kQoAnimFlagFloatConsts) {
            // Table codes start at 16, so the base is moved back by 16 floats, or 64 bytes. With
            // constOfs 102 the table starts at 104, the base is 40, and code 16 reads 40 + 64 =
            // 104.
            size_t table = ((size_t(h.constOfs) + 3) & ~size_t(3)) - 64;
            return QoAnimLoad<float>(anim + table + size_t(code) * 4);
        }
        // The 16-bit table works the same way with 2 bytes per entry: code 18 reads the value 4
        // bytes after constOfs.
        return float(QoAnimLoad<uint16_t>(anim + h.constOfs + (ptrdiff_t(code) - 16) * 2)) *
                   h.scale +
               h.bias;
    }
    // Evaluates one code at the key; *constant tells whether it was one.
    float Eval(uint32_t code, bool* constant) {
        *constant = false;
        // The reference must be made before the cursor moves on, since it points at this code's
        // own key data.
        QoAnimGroupRef ref{block + cursor, h.blockStride, groupsAfter};
        // Codes 6, 7 and 11 use up key data from the group; the others are constants and leave the
        // cursor alone.
        switch (code) {
            case 6: {
                QoAnimDecoderEntry e = Entry();
                float v = QoAnimDecodeCode6(ref, key, u, &e);
                cursor += 4;
                ++entry;
                return v;
            }
            case 7: {
                QoAnimDecoderEntry e = Entry();
                float v = QoAnimDecodeCode7(ref, key, u, &e);
                cursor += 8;
                ++entry;
                return v;
            }
            case 11: {
                float a, b;
                // Code 11 stores plain floats, one for each of the group's four keys, hence the 16
                // bytes and no decoder entry.
                Float11(&a, &b);
                cursor += 16;
                return a + (b - a) * u;
            }
            case 14:
                *constant = true;
                return 0.0f;
            case 15:
                *constant = true;
                return 1.0f;
            default:
                *constant = true;
                return Constant(code);
        }
    }
    void Float11(float* a, float* b) const {
        // Key 2 takes floats 2 and 3 of this group. Key 3 has its successor in the next group, at
        // the same place one block stride further on.
        const uint8_t* p = block + cursor;
        *a = QoAnimLoad<float>(p + key * 4);
        *b = QoAnimLoad<float>(key < 3 ? p + (key + 1) * 4 : p + h.blockStride);
    }
    // The values at the key and the next key.
    void EvalPair(uint32_t code, float* a, float* b, bool* constant) {
        *constant = false;
        QoAnimGroupRef ref{block + cursor, h.blockStride, groupsAfter};
        switch (code) {
            case 6: {
                QoAnimDecoderEntry e = Entry();
                QoAnimDecodeCode6Pair(ref, key, &e, a, b);
                cursor += 4;
                ++entry;
                return;
            }
            case 7: {
                QoAnimDecoderEntry e = Entry();
                QoAnimDecodeCode7Pair(ref, key, &e, a, b);
                cursor += 8;
                ++entry;
                return;
            }
            case 11:
                Float11(a, b);
                cursor += 16;
                return;
            // The codes with key data were handled above, so Eval only sees constants here, and
            // both keys get the same value.
            default:
                *a = *b = Eval(code, constant);
                return;
        }
    }
    // The rotation group as a quaternion (three codes read).
    QoQuat EvalQuat() {
        float a[3], b[3];
        bool allConst = true;
        for (int32_t c = 0; c < 3; ++c) {
            bool constant;
            // All three codes must be read, constant or not, to leave the walk at the next group.
            EvalPair(NextCode(), &a[c], &b[c], &constant);
            allConst = allConst && constant;
        }
        QoQuat qa, qb;
        // Each key's angles become a quaternion first and the blend runs between the two, so the
        // angles themselves are not interpolated.
        QoQuatFromEulerXYZ(&qa, QoAnimRadToAngle(a[0]), QoAnimRadToAngle(a[1]),
                           QoAnimRadToAngle(a[2]));
        // With three constants both keys are the same rotation, so the second conversion and the
        // blend can be left out.
        if (allConst)
            return qa;
        QoQuatFromEulerXYZ(&qb, QoAnimRadToAngle(b[0]), QoAnimRadToAngle(b[1]),
                           QoAnimRadToAngle(b[2]));
        QoQuat q;
        QoQuatLerpShortest(&q, &qa, &qb, u);
        QoQuatNormalise(&q, &q);
        return q;
    }
};

// Joints [first, end) to walk.
int32_t SampleEnd(const QoAnimHeader& h, const QoAnimPose* pose, int32_t maxJoints,
                  int32_t startJoint) {
    // maxJoints counts from startJoint. With 40 joints, capacity 32, start 10 and maxJoints 30 the
    // end is 40, cut to 32. A negative maxJoints gives an empty range.
    int32_t count = h.jointCount < maxJoints ? h.jointCount : maxJoints;
    int64_t end = int64_t(startJoint) + (count > 0 ? count : 0);
    if (end > h.jointCount)
        end = h.jointCount;
    if (end > pose->capacity)
        end = pose->capacity;
    return int32_t(end);
}

bool SampleSkipped(int32_t j, const uint8_t* wanted, const QoSkeleton* skel) {
    if (wanted && !wanted[j])
        return true;
    // A joint past the end of the skeleton has no flags to look at and is sampled.
    return skel && j < skel->jointCount && (skel->joints[j].flags & kQoSkelJointUndriven);
}

int32_t SampleImpl(const void* anim, float time, QoAnimPose* pose, int32_t maxJoints,
                   int32_t startJoint, const uint8_t* wanted, const QoSkeleton* skel, bool quat) {
    // The return value is 0 here as well as on success, so a caller cannot tell from it that the
    // pose was left untouched.
    if (!QoAnimIsVersioned(anim) || !pose || !pose->values || startJoint < 0)
        return 0;
    SampleWalk w;
    w.Start(anim, time);
    // Both flags describe the whole pose, and SampleConvert later relies on them to choose the
    // conversion.
    pose->sharedScale = (w.h.flags & kQoAnimFlagSharedScale) ? 1 : 0;
    pose->quatForm = quat ? 1 : 0;
    int32_t end = SampleEnd(w.h, pose, maxJoints, startJoint);
    // Joints take different numbers of codes and bytes and there is no index, so the start joint
    // can only be reached by stepping over those before it.
    for (int32_t j = 0; j < startJoint && j < w.h.jointCount; ++j)
        w.SkipJoint(w.masks[j]);
    for (int32_t j = startJoint; j < end; ++j) {
        uint8_t mask = w.masks[j];
        // The mask is stored even for a skipped joint, whose values stay as they were in the pose.
        pose->masks[j] = mask;
        if (SampleSkipped(j, wanted, skel)) {
            w.SkipJoint(mask);
            continue;
        }
        float* v = pose->values + j * kQoPoseJointFloats;
        for (int32_t g = 0; g < 3; ++g) {
            float* out = v + kSampleGroupOffset[g];
            if (mask & kSampleGroupBit[g]) {
                if (quat && g == 1) {
                    QoQuat q = w.EvalQuat();
                    // A quaternion fills four floats, an Euler rotation only three.
                    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
                    continue;
                }
                for (int32_t c = 0; c < 3; ++c) {
                    bool constant;
                    out[c] = w.Eval(w.NextCode(), &constant);
                }
                continue;
            }
            // A group the animation does not drive gets its rest value: 0 for translation and
            // rotation, 1 for scale, and w = 1 for a quaternion.
            float d = g == 2 ? 1.0f : 0.0f;
            out[0] = out[1] = out[2] = d;
            if (quat && g == 1)
                out[0] = out[1] = out[2] = 0.0f, out[3] = 1.0f;
            // The undriven group can still have codes in the stream; if they stayed unread, the
            // next group would take them for its own.
            if (w.GroupHasCodes(mask, g))
                for (int32_t c = 0; c < 3; ++c)
                    w.Skip(w.NextCode());
        }
    }
    return 0;
}

// A rotation difference brought into -pi .. pi through a 16-bit angle.
float SampleShortWay(float d) {
    // Differences within the range pass through unrounded. A difference of 4.0 becomes angle
    // 41721, which as a signed 16-bit number is -23815, or about -2.28 radians.
    if (d > kSamplePi || d < -kSamplePi) {
        int32_t a = QoAnimRadToAngle(d);
        d = float(int16_t(uint16_t(a & 0xFFFF))) * (2.0f * kSamplePi / 65536.0f);
    }
    return d;
}

// Mixes the animation into a pose that must already hold values: weight 0 keeps the pose and
// weight 1 takes the animation. With quat set, the pose's rotations must already be quaternions.
int32_t BlendImpl(const void* anim, float time, QoAnimPose* pose, float weight, int32_t maxJoints,
                  int32_t startJoint, QoAnimRootRecord* root, bool quat) {
    if (!QoAnimIsVersioned(anim) || !pose || !pose->values || startJoint < 0)
        return 0;
    SampleWalk w;
    w.Start(anim, time);
    // The flag is only ever cleared here, so a mixed pose counts as shared scale only if every
    // animation in it does.
    if (!(w.h.flags & kQoAnimFlagSharedScale))
        pose->sharedScale = 0;
    // Groups that joint 0 lacks are not written below, so the record starts with zero translation
    // and rotation and scale 1.
    if (startJoint == 0 && root)
        *root = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1}};
    int32_t end = SampleEnd(w.h, pose, maxJoints, startJoint);
    for (int32_t j = 0; j < startJoint && j < w.h.jointCount; ++j)
        w.SkipJoint(w.masks[j]);
    const float keep = 1.0f - weight;
    for (int32_t j = startJoint; j < end; ++j) {
        uint8_t mask = w.masks[j];
        // A group counts as driven in the mix if either side drives it.
        pose->masks[j] |= mask;
        float* v = pose->values + j * kQoPoseJointFloats;
        for (int32_t g = 0; g < 3; ++g) {
            float* p = v + kSampleGroupOffset[g];
            // An undriven group still pulls the pose towards its rest value: a scale of 3 at
            // weight 0.25 becomes 3 * 0.75 + 0.25 = 2.5, and a translation shrinks towards 0.
            if (!(mask & kSampleGroupBit[g])) {
                if (quat && g == 1) {
                    QoQuat a = {p[0], p[1], p[2], p[3]}, id = {0, 0, 0, 1}, q;
                    QoQuatLerpShortest(&q, &a, &id, weight);
                    QoQuatNormalise(&q, &q);
                    p[0] = q.x, p[1] = q.y, p[2] = q.z, p[3] = q.w;
                } else {
                    for (int32_t c = 0; c < 3; ++c)
                        p[c] = g == 2 ? p[c] * keep + weight : p[c] * keep;
                }
                if (w.GroupHasCodes(mask, g))
                    for (int32_t c = 0; c < 3; ++c)
                        w.Skip(w.NextCode());
                continue;
            }
            float s[4];
            if (quat && g == 1) {
                QoQuat q = w.EvalQuat(), a = {p[0], p[1], p[2], p[3]}, r;
                QoQuatLerpShortest(&r, &a, &q, weight);
                QoQuatNormalise(&r, &r);
                p[0] = r.x, p[1] = r.y, p[2] = r.z, p[3] = r.w;
                s[0] = q.x, s[1] = q.y, s[2] = q.z;
            } else {
                for (int32_t c = 0; c < 3; ++c) {
                    bool constant;
                    s[c] = w.Eval(w.NextCode(), &constant);
                    float d = s[c] - p[c];
                    // Rotations turn the short way: from 3.0 to -3.0 the difference is -6.0, which
                    // becomes about 0.28 and goes on through pi instead of back through 0.
                    if (g == 1)
                        d = SampleShortWay(d);
                    p[c] += d * weight;
                }
            }
            // The record gets the animation's own sample, not the blended result.
            if (j == 0 && startJoint == 0 && root) {
                float* r = g == 0 ? root->trans : (g == 1 ? root->rot : root->scale);
                r[0] = s[0], r[1] = s[1], r[2] = s[2];
            }
        }
    }
    // Root records hold z with its sign turned, as in QoAnimSampleJoints.
    if (root)
        root->trans[2] = -root->trans[2];
    return 0;
}

void SampleConvert(const QoSkeleton* skel, QoAnimPose* pose, int32_t modifierCount,
                   const QoAnimJointModifier* modifiers, QoMtx* matrices,
                   QoAnimRootCallback callback, void* arg) {
    // The modifiers reach the pose only through the hook; neither conversion below is given them.
    if (modifiers && QoAnimPoseHook && pose->values)
        QoAnimPoseHook(pose, skel, modifierCount, modifiers);
    // The quaternion conversion needs both flags, so a blend that clears sharedScale also changes
    // which conversion runs.
    if (pose->quatForm && pose->sharedScale)
        QoAnimPoseToMtxQuat(nullptr, pose, skel, matrices, callback, arg);
    else
        QoAnimPoseToMtxAngles(nullptr, pose, skel, matrices, callback, arg);
}

int32_t SamplePoseJoints(const void* anim, const QoAnimPose& pose) {
    // A pose never claims more joints than it has room for, even if the animation has more.
    int32_t n = QoAnimHead(anim)->jointCount;
    return n < pose.capacity ? n : pose.capacity;
}

}  // namespace

void QoAnimSampleResetForTests() {
    g_qoAnimQuatSwitch = 0;
    s_sampleSwitchDepth = 0;
    QoAnimPoseHook = nullptr;
    g_qoAnimMaxJointsSeen = 0;
}

// Spreads the keys evenly over the time span. With 11 keys, a span of 21 and start 0, time 5 gives
// 5 * 10 / 20 = 2.5, so key 2 and fraction 0.5.
void QoAnimSampleKey(const void* anim, float time, int32_t* key, float* fraction) {
    const QoAnimHeader* h = QoAnimHead(anim);
    uint32_t frames = QoAnimLoad<uint16_t>(&h->frameCount);
    uint32_t span = QoAnimLoad<uint16_t>(&h->timeSpan);
    float start = float(QoAnimLoad<uint16_t>(&h->startFrame));
    float b = 0.0f;
    // One frame, or a span of one frame (which would divide by zero): key 0.
    if (frames > 1 && span > 1)
        b = (time - start) * float(frames - 1) / float(span - 1);
    // Written as a negated test so that NaN also ends up at key 0.
    if (!(b >= 0.0f))
        b = 0.0f;
    float last = float(frames > 0 ? frames - 1 : 0);
    // At or past the end this gives the last key with fraction 0, so the key after it carries no
    // weight.
    if (b > last)
        b = last;
    *key = int32_t(b);
    *fraction = b - float(*key);
}

int32_t QoAnimSample(const void* anim, float time, QoAnimPose* pose, int32_t maxJoints,
                     int32_t startJoint, const uint8_t* wanted, const QoSkeleton* skel) {
    return SampleImpl(anim, time, pose, maxJoints, startJoint, wanted, skel,
                      g_qoAnimQuatSwitch != 0);
}

int32_t QoAnimSampleQuat(const void* anim, float time, QoAnimPose* pose, int32_t maxJoints,
                         int32_t startJoint, const uint8_t* wanted, const QoSkeleton* skel) {
    return SampleImpl(anim, time, pose, maxJoints, startJoint, wanted, skel, true);
}

int32_t QoAnimBlend(const void* anim, float time, QoAnimPose* pose, float weight, int32_t maxJoints,
                    int32_t startJoint, QoAnimRootRecord* root) {
    // Following the pose's own form keeps the rotations consistent even if the global switch has
    // changed since the pose was sampled.
    return BlendImpl(anim, time, pose, weight, maxJoints, startJoint, root, pose && pose->quatForm);
}

int32_t QoAnimBlendQuat(const void* anim, float time, QoAnimPose* pose, float weight,
                        int32_t maxJoints, int32_t startJoint, QoAnimRootRecord* root) {
    // Treats the rotations as quaternions whatever the pose's flag says, so it must only be given
    // a pose sampled that way.
    return BlendImpl(anim, time, pose, weight, maxJoints, startJoint, root, true);
}

void QoAnimPoseToMatrices(const QoSkeleton* skel, const void* anim, float time,
                          int32_t modifierCount, const QoAnimJointModifier* modifiers,
                          QoMtx* matrices, QoAnimRootCallback callback, void* arg) {
    QoAnimPose pose;
    QoAnimPoseCreate(&pose);
    if (pose.values) {
        pose.jointCount = SamplePoseJoints(anim, pose);
        // Times passed to the matrix functions are one higher than those the sampler takes, hence
        // the 1 subtracted here.
        QoAnimSample(anim, time - 1.0f, &pose, skel->jointCount, 0, nullptr, skel);
    }
    SampleConvert(skel, &pose, modifierCount, modifiers, matrices, callback, arg);
    QoAnimPoseRelease(&pose);
}

// Does the first n joints only. Returns 1 when it got as far as writing matrices and 0 when n or
// the animation does not fit; without an animation it writes the bind pose.
int32_t QoAnimPoseToMatricesPart(const QoSkeleton* skel, const void* anim, float time,
                                 QoMtx* matrices, int32_t n) {
    if (n <= 0 || skel->jointCount < n)
        return 0;
    // A shallow copy: the shorter joint count stays private to this call, while the joint array is
    // shared with the caller's skeleton.
    QoSkeleton part = *skel;
    part.jointCount = n;
    if (!anim) {
        QoSkelBuildPose(&part, 0, nullptr, matrices);
        return 1;
    }
    if (!QoAnimIsVersioned(anim))
        return 0;
    int32_t joints = QoAnimHead(anim)->jointCount;
    // The animation must have exactly as many joints as the full skeleton, even though only n of
    // them are used.
    if (joints != skel->jointCount || joints < n)
        return 0;
    QoAnimPose pose;
    QoAnimPoseCreate(&pose);
    if (pose.values) {
        pose.jointCount = n < pose.capacity ? n : pose.capacity;
        QoAnimSample(anim, time - 1.0f, &pose, n, 0, nullptr, &part);
    }
    SampleConvert(&part, &pose, 0, nullptr, matrices, nullptr, nullptr);
    QoAnimPoseRelease(&pose);
    return 1;
}

void QoAnimJointMatrices(const QoSkeleton* skel, const void* anim, float time,
                         int32_t modifierCount, const QoAnimJointModifier* modifiers,
                         QoMtx* matrices, QoAnimRootCallback callback, void* arg) {
    // Versioned animations go through a pose; the rest of the function is for the keyed format,
    // whose channels are evaluated straight into matrices.
    if (QoAnimIsVersioned(anim)) {
        QoAnimPoseToMatrices(skel, anim, time, modifierCount, modifiers, matrices, callback, arg);
        return;
    }
    if (skel->jointCount > g_qoAnimMaxJointsSeen)
        g_qoAnimMaxJointsSeen = skel->jointCount;
    QoAnimKeyPos pos;
    QoAnimTimeToKey(anim, time, &pos);
    const QoAnimJointModifier* byJoint[256] = {};
    for (int32_t i = 0; modifiers && i < modifierCount; ++i) {
        int32_t joint = QoSkelRemapJoint(skel, modifiers[i].joint);
        // As in QoSkelBuildPose, the last modifier for a joint wins.
        if (joint >= 0)
            byJoint[joint] = &modifiers[i];
    }
    const int32_t nodes = QoAnimChannelCount(anim);
    const int32_t components = QoAnimChannelComponents(anim);
    const uint8_t* nodeFlags = nullptr;
    if (nodes > 0) {
        QoAnimKeyedHeader kh;
        std::memcpy(&kh, anim, sizeof kh);
        // The flag table is used only if it lies wholly inside the animation. The sum is done in
        // 64 bits so that a large offset cannot wrap and pass.
        if (kh.nodeFlagsOfs && uint64_t(kh.nodeFlagsOfs) + uint64_t(nodes) <= uint64_t(kh.size))
            nodeFlags = static_cast<const uint8_t*>(anim) + kh.nodeFlagsOfs;
    }
    for (int32_t c = 0; c < skel->jointCount; ++c) {
        if (c >= nodes) {
            // A joint without a channel gets a plain identity, not its parent's matrix.
            QoMtxSetIdentity(matrices + c);
            continue;
        }
        // Components the animation lacks keep these values, so one with 6 components has
        // translation and rotation and a scale of 1.
        float v[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
        for (int32_t j = 0; j < 9 && j < components; ++j)
            v[j] = QoAnimChannelEval(anim, c * components + j, &pos);
        uint32_t flags = nodeFlags ? nodeFlags[c] : 0;
        int32_t parent = QoSkelParent(skel, c);
        if (parent == kQoSkelRoot && (flags & 0x40))
            flags &= ~0x08u;  // a root whose scale restarts at 1
        QoMtx local;
        QoAnimJointLocal(v, flags, c < 256 ? byJoint[c] : nullptr, &local, nullptr);
        // The callback gets joint 0's local matrix before it is stored or passed on to children,
        // and the translation with z turned.
        if (c == 0 && callback) {
            QoVec t = {v[0], v[1], -v[2]};
            callback(&local, &t, arg);
        }
        // As in the other pose builders, a parent must have a lower index than its children.
        if (parent == kQoSkelRoot)
            matrices[c] = local;
        else
            QoMtxMul(matrices + c, &local, matrices + parent);
    }
}

void QoAnimBlendToMatrices(const QoSkeleton* skel, const void* animA, float timeA,
                           const void* animB, float timeB, float weight, int32_t modifierCount,
                           const QoAnimJointModifier* modifiers, QoMtx* matrices,
                           QoAnimRootCallback callback, void* arg) {
    bool pushed = s_sampleSwitchDepth < 4;
    if (pushed)
        s_sampleSwitchStack[s_sampleSwitchDepth++] = g_qoAnimQuatSwitch;
    // Has to happen before any sampling, because QoAnimSample reads the switch. One animation with
    // the quaternion flag is enough to put both into that form; a switch that is already on stays
    // on.
    if ((QoAnimIsVersioned(animA) && (QoAnimHead(animA)->flags & kQoAnimFlagQuat)) ||
        (QoAnimIsVersioned(animB) && (QoAnimHead(animB)->flags & kQoAnimFlagQuat)))
        g_qoAnimQuatSwitch = 1;
    QoAnimPose pose;
    QoAnimPoseCreate(&pose);
    if (pose.values && QoAnimIsVersioned(animA)) {
        // QoAnimSampleJoints subtracts the 1 from the time itself, while the direct QoAnimBlend
        // call below needs it done by the caller.
        QoAnimSampleJoints(&pose, animA, timeA, 1, 0.0f, 0, skel, nullptr);
        // If B is not versioned, the result is A alone at full strength, whatever the weight.
        if (QoAnimIsVersioned(animB))
            QoAnimBlend(animB, timeB - 1.0f, &pose, weight, skel->jointCount, 0, nullptr);
    }
    SampleConvert(skel, &pose, modifierCount, modifiers, matrices, callback, arg);
    QoAnimPoseRelease(&pose);
    // Only a call that pushed pops: a refused push must not unwind a caller's.
    if (pushed)
        g_qoAnimQuatSwitch = s_sampleSwitchStack[--s_sampleSwitchDepth];
}

void QoAnimBlendToMatricesChecked(const QoSkeleton* skel, const void* animA, float timeA,
                                  const void* animB, float timeB, float weight,
                                  int32_t modifierCount, const QoAnimJointModifier* modifiers,
                                  QoMtx* matrices, QoAnimRootCallback callback, void* arg) {
    // If A is not versioned nothing happens at all, and the matrices keep their old contents.
    if (QoAnimIsVersioned(animA))
        QoAnimBlendToMatrices(skel, animA, timeA, animB, timeB, weight, modifierCount, modifiers,
                              matrices, callback, arg);
}

void QoAnimJointMatricesNoRoot(const QoSkeleton* skel, const void* anim, float time,
                               int32_t modifierCount, const QoAnimJointModifier* modifiers,
                               QoMtx* matrices) {
    QoAnimJointMatrices(skel, anim, time, modifierCount, modifiers, matrices, nullptr, nullptr);
}

void QoAnimBlendToMatricesNoRoot(const QoSkeleton* skel, const void* animA, float timeA,
                                 const void* animB, float timeB, float weight,
                                 int32_t modifierCount, const QoAnimJointModifier* modifiers,
                                 QoMtx* matrices) {
    if (QoAnimIsVersioned(animA))
        QoAnimBlendToMatrices(skel, animA, timeA, animB, timeB, weight, modifierCount, modifiers,
                              matrices, nullptr, nullptr);
}

// Places a copy at the next 4-byte boundary of a buffer and moves the cursor past it. Every
// failure returns null and leaves the cursor where it was, though the bytes behind it may already
// be overwritten.
void* QoAnimCopyToBuffer(const void** holder, uintptr_t* cursor, uintptr_t end) {
    if (!holder || !*holder || !cursor)
        return nullptr;
    const void* src = *holder;
    uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    // Rounding up can wrap round at the top of the address range, which the first test catches.
    // After this line end - at cannot go below 0, and the size tests rely on that.
    if (at < *cursor || at > end)
        return nullptr;
    void* copy = reinterpret_cast<void*>(at);
    if (QoAnimIsVersioned(src)) {
        uint32_t size = QoAnimHead(src)->totalSize;
        if (size > end - at)
            return nullptr;
        std::memmove(copy, src, size);
        // Offsets count from the animation's own start: the copy needs no
        // rebasing, only the check that lets the samplers trust it.
        if (!QoAnimCheck(copy, size))
            return nullptr;
        *cursor = at + size;
        *holder = copy;
        return copy;
    }
    // The older format keeps its size as a signed 16-bit number at byte 10, so zero and negative
    // sizes are refused before the cast to unsigned.
    int16_t size = QoAnimLoad<int16_t>(static_cast<const uint8_t*>(src) + 10);
    if (size <= 0 || uintptr_t(size) > end - at)
        return nullptr;
    std::memmove(copy, src, size_t(size));
    // The cursor moves by the number of bytes the relocation reports, not by the size that was
    // copied.
    int32_t used = QoAnimRelocateOld(copy, size_t(size));
    if (used <= 0)
        return nullptr;
    *cursor = at + uintptr_t(used);
    return copy;
}

int32_t QoAnimJointSampleSimple(const void* anim, int32_t joint, float time, QoMtx* out,
                                float* fade) {
    QoAnimJointValues values;
    return QoAnimJointSample(anim, joint, time, out, fade, &values);
}

int32_t QoAnimSampleJoints(QoAnimPose* pose, const void* anim, float time, int32_t sample,
                           float weight, int32_t startJoint, const QoSkeleton* skel,
                           QoAnimRootRecord* root) {
    // Without a pose the global default one is used, so its previous contents are overwritten or
    // blended into.
    if (!pose)
        pose = g_qoAnimDefaultPose;
    if (!pose || !QoAnimIsVersioned(anim))
        return 0;
    pose->jointCount = SamplePoseJoints(anim, *pose);
    // In this mode weight matters and skel is not used; startJoint limits the blend to that joint
    // and those after it.
    if (!sample)
        return QoAnimBlend(anim, time - 1.0f, pose, weight, pose->jointCount, startJoint, root);
    int32_t count = pose->jointCount;
    if (startJoint > 0 && skel && startJoint < skel->jointCount) {
        // The start joint's subtree: up to the next joint of its group.
        int32_t last = skel->jointCount - 1;
        // If joint 5 starts the subtree and joint 9 is the next one in the same group, last is 8
        // and 4 joints are sampled. If there is none, the range runs to the end of the skeleton.
        for (int32_t j = startJoint + 1; j < skel->jointCount; ++j)
            if (skel->joints[j].group == skel->joints[startJoint].group) {
                last = j - 1;
                break;
            }
        count = last - startJoint + 1;
    }
    QoAnimSample(anim, time - 1.0f, pose, count, startJoint, nullptr, skel);
    // The record is read back from joint 0's floats, with translation at 0, rotation at 4 and
    // scale at 8, so it depends on that layout.
    if (root && pose->values && pose->jointCount > 0 && startJoint == 0) {
        const float* v = pose->values;
        *root = {{v[0], v[1], -v[2], 0}, {v[4], v[5], v[6], v[7]}, {v[8], v[9], v[10]}};
    }
    return 0;
}

int32_t QoAnimSampleJointSubset(const uint8_t* joints, QoSkeleton* skel, QoMtx* out,
                                const QoMtx* matrix, const void* anim, float frame) {
    QoAnimPose* pose = g_qoAnimDefaultPose;
    if (!joints || !skel || !skel->joints || !out || !pose || !QoAnimIsVersioned(anim))
        return 0;
    uint8_t wanted[256] = {};
    int32_t highest = -1;
    // The list ends at kQoSkelNoJoint or after 256 entries; indices past the skeleton are ignored.
    for (int32_t i = 0; i < 256 && joints[i] != kQoSkelNoJoint; ++i) {
        const int32_t j = joints[i];
        if (j >= skel->jointCount)
            continue;
        highest = j > highest ? j : highest;
        // A joint's matrix needs all its ancestors, so they are marked too. The climb can stop at
        // a marked joint, because everything above that one was marked with it.
        for (int32_t p = j; p != kQoSkelRoot && !wanted[p]; p = QoSkelParent(skel, p))
            wanted[p] = 1;
    }
    if (highest < 0)
        return 0;
    const int32_t saved = skel->jointCount;
    // The caller's skeleton is shortened for the time of the call, so nothing else may use it
    // meanwhile, and no return may be added before the count is put back.
    skel->jointCount = highest + 1;
    pose->jointCount = SamplePoseJoints(anim, *pose);
    // Joints that are not wanted keep old values in the shared pose, so their matrices in out
    // should not be used.
    QoAnimSample(anim, frame - 1.0f, pose, skel->jointCount, 0, wanted, skel);
    QoAnimPoseToMtx(matrix, pose, skel, out, nullptr, nullptr);
    skel->jointCount = saved;
    return 1;
}
