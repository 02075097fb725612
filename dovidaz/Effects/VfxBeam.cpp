#include "dovidaz/Effects/VfxBeam.h"

#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/VfxServices.h"

#include <cmath>

namespace {

constexpr float kVfxBeamSmoothing = 0.7f;

// A value drawn uniformly in [low, high] from the engine's 15-bit generator.
float VfxBeam_draw15(float low, float high) {
    return low + (high - low) * (float(QoRand15()) / float(kQoRand15Max));
}

}  // namespace

VfxBeam::~VfxBeam() { VfxBoltPointsFree(&points); }

int32_t VfxBeam::Update(VfxBeam* beam, float frameTime) {
    if (!beam || !beam->def || !(beam->life > 0.0f))
        return 0;
    VfxBeam& b = *beam;
    const VfxBeamDef& def = *b.def;

    // 1. Phase and smoothed amplitude.
    if (!b.paused) {
        if (def.phaseSpeed != 0.0f) {
            const float step = frameTime * std::fabs(def.phaseSpeed);
            const float gap = b.phaseTarget - b.phase;
            if (std::fabs(gap) <= step) {
                b.phase = b.phaseTarget;
                b.phaseTarget = VfxBeam_draw15(def.phaseMin, def.phaseMax);
            } else {
                b.phase += gap > 0.0f ? step : -step;
            }
        }
        const float goal =
            b.life != 0.0f && def.lifeFadeTime != 0.0f ? b.life / def.lifeFadeTime : 0.0f;
        b.smoothedAmplitude += (goal - b.smoothedAmplitude) * kVfxBeamSmoothing;
    }

    // 2. Life and the re-strike timer.
    b.life -= frameTime;
    bool restruck = false;
    if (b.restrikeTimer > 0.0f) {
        b.restrikeTimer -= frameTime;
        if (b.restrikeTimer < 0.0f) {
            restruck = true;
            if (!b.paused) {
                b.restrikeTimer =
                    def.restrikeMin + (def.restrikeMax - def.restrikeMin) * QoRandFloat();
                b.phase = 1.0f;
                b.phaseTarget = 0.5f;
            }
        }
    }

    // 3. Amplitude.
    b.amplitude = g_vfxSwitches.amplitudeOverride
                      ? g_vfxSwitches.fixedAmplitude
                      : b.phaseTarget * b.smoothedAmplitude * g_vfxSwitches.beamScale;

    // 4. Axes and offset.
    QoVec direction;
    QoVecSub(&direction, &b.end, &b.start);
    b.length = QoVecMag(&direction);
    QoVecNorm(&direction, &direction);
    const QoVec worldUp = {0.0f, 1.0f, 0.0f};
    QoVecCross(&b.side, &worldUp, &direction);
    QoVecCross(&b.up, &direction, &b.side);
    QoVec toTarget;
    QoVecSub(&toTarget, &b.target, &b.start);
    QoVecAddScaled(&b.offset, &toTarget, &direction, -QoVecDot(&toTarget, &direction));

    // 5. Points.
    VFXServices* services = VfxServicesGet();
    if (def.regenerate) {
        services->RebuildBeamPoints(beam, false);
    } else if (def.jitter == 0.0f || restruck) {
        services->RebuildBeamPoints(beam, true);
    } else if (def.jitter > 0.0f) {
        QoVec startMove, endMove;
        QoVecSub(&startMove, &b.start, &b.prevStart);
        QoVecSub(&endMove, &b.end, &b.prevEnd);
        const float jitter = frameTime * g_vfxSwitches.jitterScale;
        // Distances along the beam are those of the build, so they are
        // weighed against the span they were built over: the ends then
        // follow the ends exactly, however the length has changed since.
        const float span = b.points.last ? b.points.last->distance : 0.0f;
        for (VfxBoltPoint* p = b.points.first; p; p = p->next) {
            const float w = span > 0.0f ? p->distance / span : 0.0f;
            QoVec move;
            QoVecLerpTo(&move, &startMove, &endMove, &w);
            QoVecAddInPlace(&p->pos, &move);
            if (p == b.points.first || p == b.points.last)
                continue;
            p->pos.x += (QoRandFloatSeed(&b.seed) - 0.5f) * jitter;
            p->pos.y += (QoRandFloatSeed(&b.seed) - 0.5f) * jitter;
            p->pos.z += (QoRandFloatSeed(&b.seed) - 0.5f) * jitter;
        }
    }

    // 6. The ends remembered.
    b.prevStart = b.start;
    b.prevEnd = b.end;
    b.paused = 0;
    return 1;
}

void VfxBeam::UpdateAll(VfxBeamList* list, float frameTime) {
    if (!list)
        return;
    for (VfxBeam* beam = list->beams.Head(); beam;) {
        VfxBeam* next = beam->Next();
        if (!Update(beam, frameTime)) {
            list->beams.Remove(beam);
            delete beam;
        }
        beam = next;
    }
    if (list->beams.GetCount() == 0)
        list->active = 0;
}

void VfxBeamList::FreeAll() {
    beams.DeleteAll();
    active = 0;
}
