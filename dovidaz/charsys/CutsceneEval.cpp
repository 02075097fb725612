/*
 * Turns cutscene animations into matrices and state values at a given time. Cutscene_ReadChannels
 * samples the first node of either animation format into a CutsceneChannels, and the node, item
 * and light evaluators pick their values from it by channel index and count. Matrices are built
 * from rotation, scale, translation and the z mirror; nodes and items then add their rest or base
 * translation. Without an animation the evaluators fall back to the defaults in their records.
 */
#include "dovidaz/charsys/CutsceneEval.h"

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qoposemtx.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/charsys/CutsceneData.h"

#include <cmath>
#include <cstring>

namespace {

// Rotation from channels 3 to 5 when the node flag has bit 0, else the
// identity.
void CutsceneEval_rotation(const CutsceneChannels& c, QoMtx* m) {
    QoMtxSetIdentity(m);
    if (c.flags & 0x01) {
        const int angles[3] = {QoAnimRadToAngle(c.v[3]), QoAnimRadToAngle(c.v[4]),
                               QoAnimRadToAngle(c.v[5])};
        QoMtxSetRotXYZ(m, angles);
    }
}

void CutsceneEval_addTranslation(QoMtx* m, const QoMtx& from) {
    m->m[3][0] += from.m[3][0];
    m->m[3][1] += from.m[3][1];
    m->m[3][2] += from.m[3][2];
}

// Rotation, optional scale, translation and the mirror.
void CutsceneEval_matrix(const CutsceneChannels& c, bool scale, QoMtx* out) {
    // The rotation overwrites the whole matrix, so it has to come first. Callers add the rest or
    // base translation after the mirror, so that part is not mirrored.
    CutsceneEval_rotation(c, out);
    if (scale && (c.flags & 0x08)) {
        const QoVec s = {c.v[6], c.v[7], c.v[8]};
        QoMtxPreScale(out, &s);
    }
    const QoVec t = {c.v[0], c.v[1], c.v[2]};
    QoMtxAddTrans(out, &t);
    QoAnimMirrorZ(out);
}

}  // namespace

int32_t Cutscene_Round(float v) {
    // NaN is the one value unequal to itself. It must be caught first, as both range tests below
    // are false for it.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int32_t.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483520.0f)
        return INT32_MIN;
    return int32_t(std::lround(v));
}

bool Cutscene_ReadChannels(const void* anim, float time, CutsceneChannels* out) {
    // The defaults are written before the early return, so a caller gets usable values even when
    // the result is false.
    for (float& v : out->v)
        v = 0.0f;
    out->v[6] = out->v[7] = out->v[8] = 1.0f;
    out->count = 0;
    out->flags = 0;
    if (!anim)
        return false;
    if (QoAnimIsVersioned(anim)) {
        const QoAnimHeader* h = QoAnimHead(anim);
        const int32_t n = QoAnimLoad<uint16_t>(&h->channelsPerNode);
        out->count = n < kCutsceneChannels ? n : kCutsceneChannels;
        if (out->count > 0)
            QoAnimEvalPoseAt(anim, 0, time, nullptr, out->v, out->count);
        out->flags = *QoAnimAt(anim, QoAnimLoad<uint32_t>(&h->maskOfs));
        return true;
    }
    // Each component counts as a channel: 6 channels of 3 components make 18 slots, of which the
    // first 16 are read.
    const int32_t slots = QoAnimChannelCount(anim) * QoAnimChannelComponents(anim);
    out->count = slots < kCutsceneChannels ? slots : kCutsceneChannels;
    QoAnimKeyPos pos;
    QoAnimTimeToKey(anim, time, &pos);
    for (int32_t i = 0; i < out->count; ++i)
        out->v[i] = QoAnimChannelEval(anim, i, &pos);
    const QoAnimKeyedHeader* h = static_cast<const QoAnimKeyedHeader*>(anim);
    out->flags = *QoAnimAt(anim, QoAnimLoad<uint32_t>(&h->nodeFlagsOfs));
    return true;
}

void CutsceneNode_Evaluate(const CutsceneData* d, const CutsceneNodeRec* node, float time,
                           QoMtx* out, float* alpha) {
    CutsceneChannels c;
    if (!Cutscene_ReadChannels(CutsceneData_Anim(d, node->anim), time, &c)) {
        *out = node->rest;
        if (alpha)
            *alpha = 1.0f;
        return;
    }
    if (alpha) {
        float a = 1.0f;
        if (QoAnimIsVersioned(CutsceneData_Anim(d, node->anim)) && c.count >= 10) {
            // The factor lets values just short of 1 reach full alpha: 0.995 x 1.01 = 1.005,
            // clamped to 1. NaN fails the first test and gives 0.
            a = c.v[9] * 1.01f;
            a = a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f;
        }
        *alpha = a;
    }
    CutsceneEval_matrix(c, true, out);
    CutsceneEval_addTranslation(out, node->rest);
}

void CutsceneItem_EvaluateMatrix(const CutsceneData* d, const CutsceneItemRec* item, float time,
                                 QoMtx* out, int32_t* cursor) {
    // The cursor is only written, as the whole frame at or before the time (3.7 gives 3); the
    // channel read does not use it.
    if (cursor)
        *cursor = Cutscene_Round(std::floor(time));
    CutsceneChannels c;
    if (!Cutscene_ReadChannels(CutsceneData_Anim(d, item->anim), time, &c)) {
        *out = item->base;
        return;
    }
    // No scale here: in an item's animation channels 6 and 7 carry strength and on/off.
    CutsceneEval_matrix(c, false, out);
    CutsceneEval_addTranslation(out, item->base);
}

int32_t CutsceneItem_EvaluateState(const CutsceneData* d, const CutsceneItemRec* item, float time,
                                   int32_t* cursor, float* strength, float* scale) {
    if (cursor)
        *cursor = Cutscene_Round(std::floor(time));
    const void* anim = CutsceneData_Anim(d, item->anim);
    CutsceneChannels c;
    if (scale)
        *scale = 1.0f;
    if (!Cutscene_ReadChannels(anim, time, &c)) {
        const int32_t on = (item->flags & kCutsceneItemDefault) ? 1 : 0;
        if (on && strength)
            *strength = item->strength;
        return on;
    }
    if (c.count == 4)
        return Cutscene_Round(c.v[3]);
    // An animation too short to have channels 6 and 7 reads their default of 1, so the item is on
    // with strength 1.
    const int32_t on = Cutscene_Round(c.v[7]);
    if (on && strength)
        *strength = c.v[6];
    if (scale && QoAnimIsVersioned(anim) && c.count > 8)
        *scale = c.v[8];
    return on;
}

int32_t CutsceneLight_Evaluate(const CutsceneLight* light, float time, QoMtx* out, int32_t* on,
                               int32_t* kind, float* range, float* value, float* extra,
                               int32_t* index) {
    CutsceneChannels c;
    const bool animated = Cutscene_ReadChannels(light->anim, time, &c);
    const int32_t n = c.count;
    // Without animation n is 0, so each count test here picks the light's own value.
    const int32_t isOn = n >= 7 ? Cutscene_Round(c.v[6]) : (light->flags & 1);
    if (on)
        *on = isOn;
    int32_t k = light->kind;
    if (n >= 8) {
        k = Cutscene_Round(c.v[7]);
        if (k < 0)
            k = 255;
    }
    if (kind)
        *kind = k;
    if (extra)
        *extra = (k == 0 || k == 255) ? 0.0f : (n >= 11 ? c.v[10] : float(light->extra));
    // For a light that is off, index, matrix, range and value are left as the caller had them.
    if (!isOn)
        return 0;
    if (index)
        *index = n >= 12 ? Cutscene_Round(c.v[11]) : -1;
    if (out) {
        if (!animated) {
            *out = light->base;
        } else {
            CutsceneEval_rotation(c, out);
            QoVec s;
            // The light takes its scale from the base matrix, not from channels, and the base
            // translation is not added, unlike for nodes and items.
            QoMtxGetScale(&s, &light->base);
            QoMtxScaleAxes(out, &s);
            const QoVec t = {c.v[0], c.v[1], c.v[2]};
            QoMtxAddTrans(out, &t);
            QoAnimMirrorZ(out);
        }
    }
    if (range)
        *range = n >= 10 ? c.v[9] : light->range;
    if (value)
        *value = n >= 9 ? c.v[8] : float(light->value);
    return isOn;
}

int64_t CutsceneAnim_ChannelInt(const void* anim, const float* values, int32_t count,
                                int32_t channel) {
    if (!values || channel < 0 || channel >= count)
        return 0;
    if (QoAnimIsVersioned(anim)) {
        const QoAnimHeader* h = QoAnimHead(anim);
        const uint32_t total = QoAnimLoad<uint32_t>(&h->totalSize);
        const uint32_t codes = QoAnimLoad<uint32_t>(&h->codesOfs);
        // Summed in 64 bits so a large offset cannot wrap. Codes at 100 and channel 3 need 100 + 2
        // x 4 = 108 bytes.
        if (uint64_t(codes) + 2u * (uint64_t(channel) + 1) <= total) {
            uint16_t type = QoAnimLoad<uint16_t>(QoAnimAt(anim, codes + 2u * uint32_t(channel)));
            if (h->flags & kQoAnimEvalStepInCode)
                type &= 0x7FFF;
            if (type == 10) {
                int32_t raw;
                // The float's bits hold an integer, so they are copied; rounding the float would
                // give another number.
                std::memcpy(&raw, &values[channel], 4);
                return raw;
            }
        }
    }
    return Cutscene_Round(values[channel]);
}

void Cutscene_KindDirection(int32_t kind, const QoMtx* m, QoVec* out) {
    static constexpr QoVec kDirections[9] = {{0, 1, 0},  {0, 1, 0}, {0, -1, 0},
                                             {-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                             {0, 1, 0},  {0, 0, 1}, {0, 0, -1}};
    if (kind < 0 || kind > 8)
        return;
    if (kind <= 2 || !m) {
        *out = kDirections[kind];
        return;
    }
    QoVecMtxRotate(out, &kDirections[kind], m);
}

void Cutscene_JointInverseMatrix(const QoSkeleton* skeleton, int32_t joint, QoMtx* out) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    if (skeleton && skeleton->joints && joint >= 0 && joint < skeleton->jointCount) {
        // The product grows from the joint towards the root. Only the starting joint is range
        // checked, so the parents must lead to kQoSkelRoot.
        for (int32_t j = joint; j != kQoSkelRoot; j = QoSkelParent(skeleton, j)) {
            const QoMtx& local = skeleton->joints[j].bind;
            if (local.m[0][0] != 1.0f || local.m[1][1] != 1.0f || local.m[2][2] != 1.0f)
                QoMtxMul(&m, &m, &local);
        }
    }
    QoAnimMirrorZ(&m);
    QoMtxSetIdentity(out);  // kept for a singular chain
    QoMtxInv(out, &m);
}
