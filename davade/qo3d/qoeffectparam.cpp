/*
 * Routes a parameter slot's values by its kind to one of three setter routines, which only note
 * the request in QoEffectSetLog, and separately reads a texture format field out of a register
 * word.
 */
#include "davade/qo3d/qoeffectparam.h"

#include "davade/pc/qoinit.h"
#include "davade/shaderBuilder/qoshaderconst.h"

constinit QoEffectSetRecord QoEffectSetLog = {};

int32_t QoEffectSetSlot(int32_t routine, const QoEffectParamSlot* slot, int32_t first,
                        int32_t count, const float* data) {
    if (routine < 0 || routine >= kQoEffectSetters)
        return 0;
    QoEffectSetRecord& r = QoEffectSetLog;
    ++r.calls[routine];
    r.routine = routine;
    r.slot = slot;
    r.first = first;
    r.count = count;
    // The pointer is kept, not the values, so it can be followed only while the caller's data
    // lives.
    r.data = data;
    return 0;
}

int32_t QoShaderConstApply(const QoEffectParamSlot* slot, const QoEffectParamValues* values) {
    if (!slot || !values)
        return 0;
    int32_t routine;
    switch (QoEffectParamKind(slot)) {
        case 1:
        case 4:
            routine = kQoEffectSetterScalar;
            break;
        case 2:
            routine = kQoEffectSetterVector;
            break;
        case 3:
            routine = kQoEffectSetterMatrix;
            break;
        default:
            return 0;
    }
    return QoEffectSetSlot(routine, slot, values->first, values->count, values->data);
}

int32_t QoTexFormatQuery(uint32_t word) {
    // Tested before decoding, so -1 cannot be confused with a format, which the mask keeps within
    // 0 to 127.
    if (word == kQoShaderConstCompilerPlaced)
        return -1;
    return QoShaderConstDecodeRegister(word, QoShaderLevel) & 0x7F;
}

void QoEffectParamResetForTests() { QoEffectSetLog = QoEffectSetRecord{}; }
