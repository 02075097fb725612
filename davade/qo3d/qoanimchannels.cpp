/*
 * Evaluates keyed animations channel by channel into scratch memory that lasts one frame, and
 * builds bind poses with overrides. The evaluators turn a time into one key position, take a
 * pointer array and then one value array per channel from the scratch area, and fill them
 * component by component. Both kinds of array come from static blocks through cursors that only
 * move down until QoAnimScratchFrameReset lifts them, so results die at that reset.
 * QoSkelBuildPose stands apart: it writes into the caller's matrices and needs no scratch memory.
 */
#include "davade/qo3d/qoanimchannels.h"

#include <cstring>

#include "davade/anim/qoanim.h"
#include "davade/qomath/qomtx.h"

namespace {

// Arrays are cut from the cursor downwards. Their sizes are multiples of 4, so each stays aligned
// for its integers and floats, but not for 16-byte vector loads.
alignas(16) uint8_t s_chanBlock[kQoAnimScratchBytes];
QoAnimChannelArray* s_chanPointers[kQoAnimScratchPointers];

// Channel index of entry i: the list's, or channel 0 without a list.
int32_t ChanIndex(const int16_t* channels, int32_t i) { return channels ? channels[i] : 0; }

// Component j of channel k at the key position.
float ChanValue(const void* anim, int32_t k, int32_t j, int32_t components,
                const QoAnimKeyPos& pos) {
    // Components lie channel after channel in one flat numbering: component 1 of channel 2 with 9
    // components each is number 19.
    return QoAnimChannelEval(anim, k * components + j, &pos);
}

}  // namespace

int32_t g_qoAnimScratchCursor = kQoAnimScratchFrameCursor;
int32_t g_qoAnimScratchPointerCount = kQoAnimScratchPointers;

// Everything handed out since the last reset may be overwritten after this, so no pointer from the
// scratch area may be kept across it.
void QoAnimScratchFrameReset() {
    g_qoAnimScratchCursor = kQoAnimScratchFrameCursor;
    g_qoAnimScratchPointerCount = kQoAnimScratchPointers;
}

// Takes 8 header bytes plus 4 per component, so 9 components move the cursor from 32768 to 32724.
// A count of 0 is valid and gives a header without values.
QoAnimChannelArray* QoAnimScratchArray(int32_t count) {
    if (count < 0)
        return nullptr;
    // Done in 64 bits, because 4 * count can pass the 32-bit range.
    int64_t next = int64_t(g_qoAnimScratchCursor) - (4 * int64_t(count) + 8);
    if (next < 0) {
        // The cursor keeps the overshoot and stays below 0, so every later request fails too, even
        // a small one, until the frame reset. The floor keeps repeated failures from wrapping it
        // round to a positive value.
        g_qoAnimScratchCursor = next < -0x40000000 ? -0x40000000 : int32_t(next);
        return nullptr;
    }
    g_qoAnimScratchCursor = int32_t(next);
    // An exhausted cursor may have gone below 0; a positive one is in range.
    uint8_t* at = s_chanBlock + next;
    std::memset(at, 0, size_t(4 * count + 8));
    QoAnimChannelArray* a = reinterpret_cast<QoAnimChannelArray*>(at);
    a->count = count;
    return a;
}

// Works like QoAnimScratchArray but counts pointers, not bytes: 10 channels take the cursor from
// 4096 to 4086.
QoAnimChannelArray** QoAnimScratchPointers(int32_t count) {
    if (count < 0)
        return nullptr;
    int64_t next = int64_t(g_qoAnimScratchPointerCount) - count;
    if (next < 0) {
        g_qoAnimScratchPointerCount = next < -0x40000000 ? -0x40000000 : int32_t(next);
        return nullptr;
    }
    g_qoAnimScratchPointerCount = int32_t(next);
    QoAnimChannelArray** p = s_chanPointers + next;
    for (int32_t i = 0; i < count; ++i)
        p[i] = nullptr;
    return p;
}

QoAnimChannelArray** QoAnimChannelsEval(int32_t count, const int16_t* channels, const void* anim,
                                        float time, QoAnimChannelArray** earlier, float blend) {
    // A blend of 0 does not return the earlier arrays; it falls through and evaluates into fresh
    // ones.
    if (earlier && blend != 0.0f) {
        QoAnimChannelsBlend(count, channels, anim, time, earlier, blend);
        return earlier;
    }
    // Without a list every entry would mean channel 0, so one entry is enough and callers may read
    // only out[0].
    if (!channels && count > 0)
        count = 1;
    if (!anim || count <= 0)
        return nullptr;
    QoAnimKeyPos pos;
    QoAnimTimeToKey(anim, time, &pos);
    QoAnimChannelArray** out = QoAnimScratchPointers(count);
    if (!out)
        return nullptr;
    const int32_t channelCount = QoAnimChannelCount(anim);
    const int32_t components = QoAnimChannelComponents(anim);
    for (int32_t i = 0; i < count; ++i) {
        int32_t k = ChanIndex(channels, i);
        // Callers must tell two cases apart: a negative index leaves the entry null, while an
        // index past the animation's channels gives an array with count 0. An exhausted area also
        // leaves null.
        if (k < 0)
            continue;
        if (k >= channelCount) {
            out[i] = QoAnimScratchArray(0);
            continue;
        }
        QoAnimChannelArray* a = QoAnimScratchArray(components);
        if (!a)
            continue;
        for (int32_t j = 0; j < components; ++j)
            a->values[j] = ChanValue(anim, k, j, components, pos);
        out[i] = a;
    }
    return out;
}

// Blends in place, so the old values are lost. At blend 0.25 an earlier 4 and a new 10 give 10 *
// 0.25 + 4 * 0.75 = 5.5.
void QoAnimChannelsBlend(int32_t count, const int16_t* channels, const void* anim, float time,
                         QoAnimChannelArray** earlier, float blend) {
    if (!channels && count > 0)
        count = 1;
    if (!anim || count <= 0 || !earlier)
        return;
    QoAnimKeyPos pos;
    QoAnimTimeToKey(anim, time, &pos);
    const int32_t channelCount = QoAnimChannelCount(anim);
    const int32_t components = QoAnimChannelComponents(anim);
    for (int32_t i = 0; i < count; ++i) {
        int32_t k = ChanIndex(channels, i);
        QoAnimChannelArray* e = earlier[i];
        // An entry that is missing or has another component count keeps its earlier values
        // unchanged, without any weight applied.
        if (k < 0 || k >= channelCount || !e || e->count != components || components < 1)
            continue;
        for (int32_t j = 0; j < components; ++j) {
            float v = ChanValue(anim, k, j, components, pos);
            e->values[j] = v * blend + e->values[j] * (1.0f - blend);
        }
    }
}

QoAnimChannelArray** QoAnimChannelsEvalBlend2(int32_t count, const int16_t* channels,
                                              const void* animA, float timeA, const void* animB,
                                              float timeB, float weight) {
    if (!channels && count > 0)
        count = 1;
    if ((!animA && !animB) || count <= 0)
        return nullptr;
    QoAnimKeyPos posA = {}, posB = {};
    if (animA)
        QoAnimTimeToKey(animA, timeA, &posA);
    if (animB)
        QoAnimTimeToKey(animB, timeB, &posB);
    QoAnimChannelArray** out = QoAnimScratchPointers(count);
    if (!out)
        return nullptr;
    const int32_t countA = QoAnimChannelCount(animA), compA = QoAnimChannelComponents(animA);
    const int32_t countB = QoAnimChannelCount(animB), compB = QoAnimChannelComponents(animB);
    for (int32_t i = 0; i < count; ++i) {
        int32_t k = ChanIndex(channels, i);
        if (k < 0)
            continue;
        // A channel that only one animation has still blends, against zeros: 8 from A alone at
        // weight 0.25 gives 6. The array is as wide as the wider of the two.
        int32_t cA = k < countA ? compA : 0;
        int32_t cB = k < countB ? compB : 0;
        int32_t c = cA > cB ? cA : cB;
        QoAnimChannelArray* a = QoAnimScratchArray(c);
        if (!a)
            continue;
        for (int32_t j = 0; j < c; ++j) {
            float vA = j < cA ? ChanValue(animA, k, j, compA, posA) : 0.0f;
            float vB = j < cB ? ChanValue(animB, k, j, compB, posB) : 0.0f;
            a->values[j] = vB * weight + vA * (1.0f - weight);
        }
        out[i] = a;
    }
    return out;
}

int32_t QoSkelBuildPose(const QoSkeleton* skel, int32_t count, const QoSkelOverride* overrides,
                        QoMtx* out) {
    const QoSkelOverride* byJoint[256] = {};
    for (int32_t i = 0; overrides && i < count; ++i) {
        int32_t joint = QoSkelRemapJoint(skel, overrides[i].joint);
        // When two overrides map to the same joint, the later one wins.
        if (joint >= 0)
            byJoint[joint] = &overrides[i];
    }
    // Parents must come before their children in the skeleton, because out[parent] is read as a
    // finished matrix.
    for (int32_t b = 0; b < skel->jointCount; ++b) {
        QoMtx local = skel->joints[b].bind;
        const QoSkelOverride* o = b < 256 ? byJoint[b] : nullptr;
        if (o) {
            int32_t a[3] = {QoAnimRadToAngle(o->rot[0]), QoAnimRadToAngle(o->rot[1]),
                            QoAnimRadToAngle(o->rot[2])};
            QoMtx r;
            QoMtxSetRotXYZ(&r, a);
            r.m[3][0] += o->offset[0];
            r.m[3][1] += o->offset[1];
            r.m[3][2] += o->offset[2];
            // The override stands before the bind matrix, as a joint's local matrix stands before
            // its parent's, so its rotation and offset act in the joint's own bind space.
            QoMtxMul(&local, &r, &skel->joints[b].bind);
        }
        int32_t parent = QoSkelParent(skel, b);
        if (parent == kQoSkelRoot)
            out[b] = local;
        else
            QoMtxMul(out + b, &local, out + parent);
    }
    // The options are global and are cleared on every call, so a caller has to set them again
    // after this.
    QoAnimPoseOptions = {};
    return 0;
}
