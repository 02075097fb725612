/*
 * Keeps one running time and turns it into texture-coordinate offsets for materials in groups
 * flagged animated. QoMtlSetUvAnim stores a layer's animation and raises the group flag;
 * QoMtlAnimUpdate then visits flagged groups alone, so an unflagged member stays still. Both touch
 * materials and groups under QoTextureLock. Scrolling accumulates in the stored offset, while sine
 * and cosine are recomputed from the running time.
 */
#include "davade/qo3d/qomtlanim.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qomath/qoangle.h"

constinit uint32_t QoRndrFrozenGroupMask = 0;
constinit float QoMtlAnimTime = 0.0f;

namespace {

bool MtlAnimMoves(uint8_t type) { return type >= kQoMtlUvScroll && type <= kQoMtlUvCosine; }

float MtlAnimValue(uint8_t type, float speed, float amplitude, float offset, float dt) {
    switch (type) {
        case kQoMtlUvScroll: {
            const float o = offset + speed * dt;
            // The wrap works in both directions: 0.9 + 0.5 x 0.4 = 1.1 becomes 0.1, and -0.1
            // becomes 0.9 because its floor is -1.
            return o - QoFloor(o);
        }
        case kQoMtlUvSine:
            // Speed counts turns per second: 0.25 at time 1 gives 16384 units, a quarter turn, so
            // the sine is 1 and the offset equals the amplitude.
            return amplitude * QoSinAng(QoAngFromUnits(speed * QoMtlAnimTime * 65536.0f));
        case kQoMtlUvCosine:
            return amplitude * QoCosAng(QoAngFromUnits(speed * QoMtlAnimTime * 65536.0f));
        default:
            return 0.0f;
    }
}

void MtlAnimMaterial(QoMaterial* m, float dt) {
    if ((QoRndrFrozenGroupMask >> (m->layerGroup & 31)) & 1)
        return;
    if (m->staticBytes[0] == 1 || m->staticBytes[1] == 1)
        return;
    for (int32_t l = 0; l < kQoShaderLayers; ++l) {
        const QoMtlUvAnim& a = m->uvAnim[l];
        if (a.empty == -1 || a.uType == kQoMtlUvFrozen || a.vType == kQoMtlUvFrozen)
            continue;
        float* offset = m->layerUvOffset[l];
        const float u = MtlAnimValue(a.uType, a.uSpeed, a.uAmplitude, offset[0], dt);
        const float v = MtlAnimValue(a.vType, a.vSpeed, a.vAmplitude, offset[1], dt);
        offset[0] = u;
        offset[1] = v;
    }
}

}  // namespace

bool QoMtlSetUvAnim(QoMaterial* material, int32_t layer, const QoMtlUvAnim* anim) {
    if (!material || layer < 0 || layer >= kQoShaderLayers)
        return false;
    QoCritSectEnter(QoTextureLock);
    QoMtlUvAnim& a = material->uvAnim[layer];
    if (anim) {
        a = *anim;
    } else {
        a = QoMtlUvAnim{};
        a.empty = -1;
    }
    // The material has to be a group member already for the flag to be found here. Emptying a
    // layer does not lower the flag, since other layers or members may still move.
    if (a.empty != -1 && (MtlAnimMoves(a.uType) || MtlAnimMoves(a.vType)))
        for (QoMtlGroup& g : QoMtlGroups)
            for (int32_t i = 0; i < g.count; ++i)
                if (g.members[i] == material)
                    g.flags |= kQoMtlGroupAnimated;
    QoCritSectLeave(QoTextureLock);
    return true;
}

void QoMtlAnimUpdate(float dt) {
    QoMtlAnimTime += dt;
    QoCritSectEnter(QoTextureLock);
    for (const QoMtlGroup& g : QoMtlGroups) {
        if (!(g.flags & kQoMtlGroupAnimated) || !g.members)
            continue;
        for (int32_t i = 0; i < g.count; ++i)
            if (g.members[i])
                MtlAnimMaterial(g.members[i], dt);
    }
    QoCritSectLeave(QoTextureLock);
}

void QoMtlAnimResetForTests() {
    QoRndrFrozenGroupMask = 0;
    QoMtlAnimTime = 0.0f;
}
