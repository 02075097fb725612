#include "game/characters/Disorientate.h"

#include "davade/qomath/qorand.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTurn.h"
#include "game/characters/gameobject.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

constinit uint32_t Disorientate_SpinSet = 0;

namespace {

constexpr float kDisorientTurnRate = 3.0f;
constexpr int32_t kDisorientQuarterTurn = 0x4000;
constexpr float kDisorientLeastTime = 3.0f;
constexpr float kDisorientRangeFactor = 1.5f;
constexpr float kDisorientPushScale = 75.0f;
constexpr float kDisorientPushFalloff = 6.0f;
constexpr float kDisorientBias = 0.01f;

// A new spin set: each bit with chance 1/2, until it turns the look yaw or
// the look pitch.
uint32_t Disorientate_draw() {
    uint32_t set = 0;
    while (!(set & (kDisorientSpinLookYaw | kDisorientSpinLookPitch))) {
        set = 0;
        for (uint32_t bit : {kDisorientSpinLookYaw, kDisorientSpinFaceYaw, kDisorientSpinLookPitch})
            if (QoRandMinStdFloat(nullptr) < 0.5f)
                set |= bit;
    }
    return set;
}

uint16_t Disorientate_turn(uint16_t angle) {
    return uint16_t(AngleLerp16(angle, angle + kDisorientQuarterTurn, kDisorientTurnRate));
}

}  // namespace

QoVec Disorientate_Push(const QoVec& v) {
    const float s =
        kDisorientPushScale / ((v.x * v.x + v.y * v.y + v.z * v.z) / kDisorientPushFalloff + 1.0f);
    const float divisor = v.x + kDisorientBias;
    // Without a ratio (a zero divisor, or a push that overflows) both
    // components are cut; a ratio from a divisor near 0 makes one of them
    // huge, so both magnitudes are held to the cut.
    float mx = kDisorientMaxPush, mz = kDisorientMaxPush;
    if (divisor != 0.0f) {
        const float e = (v.z + kDisorientBias) / divisor;
        const float x = std::fabs((1.0f - e) * s);
        const float z = std::fabs(e * s);
        if (std::isfinite(x) && std::isfinite(z)) {
            mx = std::min(x, kDisorientMaxPush);
            mz = std::min(z, kDisorientMaxPush);
        }
    }
    return {v.x < 0.0f ? -mx : mx, 0.0f, v.z < 0.0f ? -mz : mz};
}

void Disorientate_Step(GameObject* ch) {
    if (!ch)
        return;
    const int32_t n = int32_t(std::floor(ch->ctx.ctxTimer));
    if (n % 2 == 0 && n != ch->actionPhaseMark) {
        ch->actionPhaseMark = n;
        Disorientate_SpinSet = Disorientate_draw();
    }
    if (Disorientate_SpinSet & kDisorientSpinLookYaw)
        ch->lookYaw = Disorientate_turn(ch->lookYaw);
    if (Disorientate_SpinSet & kDisorientSpinFaceYaw)
        ch->heading2 = Disorientate_turn(ch->heading2);
    if (Disorientate_SpinSet & kDisorientSpinLookPitch)
        ch->lookPitch = Disorientate_turn(ch->lookPitch);
    QoVec v = {ch->centre.x - ch->ctx.ctxPoints[0].x, ch->centre.y - ch->ctx.ctxPoints[0].y,
               ch->centre.z - ch->ctx.ctxPoints[0].z};
    const QoVec push = Disorientate_Push(v);
    ch->forcedMove.x = push.x;
    ch->forcedMove.z = push.z;
}

void Disorientate_Enter(GameObject* ch, const QoVec* point, float range) {
    if (!ch || CharContextId_Disorientate < 0)
        return;
    if (point) {
        // A fresh entry draws its spin set at once, at time 0; a character
        // already in the state keeps its time and its last draw.
        if (!leap::In(ch, CharContextId_Disorientate)) {
            leap::Enter(ch, CharContextId_Disorientate);
            ch->ctx.ctxTimer = 0.0f;
            ch->actionPhaseMark = -1;
        }
        ch->ctx.ctxPoints[0] = *point;
    }
    if (!leap::In(ch, CharContextId_Disorientate))
        return;
    Disorientate_Step(ch);
    ch->ctx.ctxTimer += leap::FrameTime();
    const QoVec& p = ch->ctx.ctxPoints[0];
    const float dx = ch->centre.x - p.x, dy = ch->centre.y - p.y, dz = ch->centre.z - p.z;
    if (dx * dx + dy * dy + dz * dz > kDisorientRangeFactor * range &&
        ch->ctx.ctxTimer > kDisorientLeastTime) {
        leap::Leave(ch);
        Char_StartTurn(ch);
    }
}

void DisorientateResetForTests() { Disorientate_SpinSet = 0; }
