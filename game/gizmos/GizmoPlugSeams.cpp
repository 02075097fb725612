#include "game/gizmos/GizmoPlugSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"

constinit PlugTrailList PlugTrail_Effects = {};
constinit ParticlesFireRecord Particles_FireRecord = {};

void Particles_FireAt(int32_t effect, const QoVec* point) {
    QoSeamCall("Particles_FireAt");
    Particles_FireEffect(effect, point, 1.0f);
    const int32_t i = Particles_FireRecord.calls++;
    if (i < kParticlesFireHistory) {
        Particles_FireRecord.effects[i] = effect;
        Particles_FireRecord.points[i] = point ? *point : QoVec{};
    }
}

void GizmoPlugSeamsResetForTests() {
    PlugTrail_Effects = {};
    Particles_FireRecord = {};
}
