/*
 * Keeps the published table of named effect hooks and answers lookups in it. The calls that would
 * finish, emit or make a spline only leave a trace in the seam log, and the world emission also
 * keeps its last arguments.
 */
#include "dovidaz/Effects/EffectHooks.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

namespace {

constinit const EffectHookEntry* g_effectHooksTable = nullptr;
constinit int32_t g_effectHooksCount = 0;

}  // namespace

constinit ParticlesWorldEmitRecord g_particlesWorldEmitLast = {};
constinit float g_particleRate = 1.0f;
constinit uint8_t g_dynamicLightEditing = 0;

// The table is kept by pointer, not copied, so it has to outlive its use. A null table or a count
// of 0 withdraws the earlier one.
void Effects_PublishHookTable(const EffectHookEntry* table, int32_t count) {
    const bool any = table && count > 0;
    g_effectHooksTable = any ? table : nullptr;
    g_effectHooksCount = any ? count : 0;
}

// Of two entries with the same name the first wins; entries without a name are passed over, and a
// null name finds nothing.
const EffectHookEntry* Effects_FindHook(const char* name) {
    for (int32_t i = 0; name && i < g_effectHooksCount; ++i)
        if (g_effectHooksTable[i].name && QoStrICmp(g_effectHooksTable[i].name, name) == 0)
            return &g_effectHooksTable[i];
    return nullptr;
}

int32_t Effects_HookCount() { return g_effectHooksCount; }

void Effects_CommonFinish(EffectRecord*) { QoSeamCall("Effects_CommonFinish"); }

bool Effects_IsEmitterLive(int32_t) { return false; }

void Particles_WorldEmit(const VuVec* position, int32_t count, float size, int32_t kind) {
    QoSeamCall("Particles_WorldEmit");
    g_particlesWorldEmitLast.position = position ? *position : VuVec{};
    g_particlesWorldEmitLast.count = count;
    g_particlesWorldEmitLast.size = size;
    g_particlesWorldEmitLast.kind = kind;
}

void Effects_CreateEditorSpline() { QoSeamCall("Effects_CreateEditorSpline"); }

void EffectHooksResetForTests() {
    g_effectHooksTable = nullptr;
    g_effectHooksCount = 0;
    g_particlesWorldEmitLast = ParticlesWorldEmitRecord{};
    g_particleRate = 1.0f;
    g_dynamicLightEditing = 0;
}
