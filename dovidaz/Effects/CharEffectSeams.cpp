#include "dovidaz/Effects/CharEffectSeams.h"

#include "dovidaz/Effects/EmitterCalls.h"

#include "davade/qocore/qoseams.h"

CharEffectSeamsRecord CharEffectSeams_Record;
constinit int8_t Lighting_Phase = -1;

// The one place the character code's fire-and-forget effects become
// particle effects: one on period, then the effect releases itself (no
// handle holds it).
int32_t Particles_FireEffect(int32_t type, const QoVec* pos, float value) {
    const bool start = type != -1 && pos;
    if (start)
        Particles_StartEffectAt(nullptr, type, pos, 1);
    CharEffectSeamsRecord& r = CharEffectSeams_Record;
    ++r.effects;
    r.lastType = type;
    r.lastPos = pos ? *pos : QoVec{};
    r.lastValue = value;
    return start ? 1 : 0;
}

void Particles_EmitBurst(int32_t type, const QoVec* point, int32_t count, const QoVec* direction) {
    if (type == -1 || !point || count <= 0)
        return;
    CharEffectSeamsRecord& r = CharEffectSeams_Record;
    ++r.bursts;
    r.burstType = type;
    r.burstPoint = *point;
    r.burstCount = count;
    r.burstDirection = direction ? *direction : QoVec{};
}

void CharEffectSeamsResetForTests() {
    CharEffectSeams_Record = CharEffectSeamsRecord{};
    Lighting_Phase = -1;
}
