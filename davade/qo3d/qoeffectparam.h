// Effect objects as the render code sees them: a flags word and a table of
// parameter slots (QoEffectParamSlot, qoshadermgr.h), the slot-kind dispatch
// to the effect system's three setter routines, and the texture format byte
// of a register word for the current shader level.
//
// The device offers no effect objects, so the effect system's setter
// routines only record what they are asked (QoEffectSetLog).
#pragma once

#include <cstdint>

// An effect's parameter slot: its first register (negative when the slot is
// empty), its kind word and further words of the effect system. Bits 26-28
// of the kind word give the slot kind; a kind word from 0x20000000 up to,
// not including, 0x40000000 names vertex-shader constants, any other word
// pixel-shader ones (QoShaderConstSet, qoshadermgr.h).
struct QoEffectParamSlot {
    int16_t reg;
    int16_t spare;
    uint32_t kind;
    uint32_t words[2];
};
inline bool QoEffectParamIsVertex(const QoEffectParamSlot* slot) { return slot->kind >> 29 == 1; }

constexpr int32_t kQoEffectParamSlots = 32;
constexpr int32_t kQoEffectParamSway = 24;  // the sway vector table (qosway.h)

// Effect flags.
enum : uint32_t {
    kQoEffectNoSway = 1u << 15,  // QoSwayBuild leaves the effect alone
};

struct QoEffect {
    uint32_t flags;
    QoEffectParamSlot params[kQoEffectParamSlots];
};

// Slot kinds (bits 26-28 of the kind word).
inline int32_t QoEffectParamKind(const QoEffectParamSlot* slot) {
    return int32_t((slot->kind >> 26) & 7);
}

// The effect system's setter routines: kinds 1 and 4, kind 2, kind 3.
enum : int32_t {
    kQoEffectSetterScalar = 0,
    kQoEffectSetterVector = 1,
    kQoEffectSetterMatrix = 2,
    kQoEffectSetters = 3,
};

// The values a slot is given: `count` elements from element `first`.
struct QoEffectParamValues {
    int32_t first;
    int32_t count;
    const float* data;
};

// What the setter routines were asked: calls per routine and the last call.
struct QoEffectSetRecord {
    int32_t calls[kQoEffectSetters];
    int32_t routine;
    const QoEffectParamSlot* slot;
    int32_t first;
    int32_t count;
    const float* data;
};
extern QoEffectSetRecord QoEffectSetLog;

// One of the setter routines (slot, first element, count, data): recorded;
// 0. A routine outside 0 to 2 records nothing.
int32_t QoEffectSetSlot(int32_t routine, const QoEffectParamSlot* slot, int32_t first,
                        int32_t count, const float* data);

// Hands the values to the setter routine of the slot's kind (1 and 4, 2, 3)
// and returns its result; other kinds, a null slot or null values: nothing,
// 0.
int32_t QoShaderConstApply(const QoEffectParamSlot* slot, const QoEffectParamValues* values);

// The texture format byte of a register word at QoShaderLevel: -1 for an
// unset word (0xFFFFFFFF), else the field QoShaderConstDecodeRegister takes
// for the level, 7 bits.
int32_t QoTexFormatQuery(uint32_t word);

void QoEffectParamResetForTests();
