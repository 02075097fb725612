#include "dovidaz/Effects/CharEffectSeams.h"

#include "davade/qocore/qoseams.h"

CharEffectSeamsRecord CharEffectSeams_Record;
constinit int8_t Lighting_Phase = -1;

void Particles_FireEffect(int32_t type, const QoVec* pos, float value) {
    QoSeamCall("Particles_FireEffect");
    CharEffectSeamsRecord& r = CharEffectSeams_Record;
    ++r.effects;
    r.lastType = type;
    r.lastPos = pos ? *pos : QoVec{};
    r.lastValue = value;
}

void Lighting_UpdateCharacter(GameObject* ch) {
    QoSeamCall("Lighting_UpdateCharacter");
    ++CharEffectSeams_Record.lightings;
    CharEffectSeams_Record.lastLit = ch;
}

void CharEffectSeamsResetForTests() {
    CharEffectSeams_Record = CharEffectSeamsRecord{};
    Lighting_Phase = -1;
}
