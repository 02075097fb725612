// The effect system as far as the game's start-up and its effect hooks use
// it before the effect scripts exist: the table of named effect hooks the
// game publishes, the running effect record its hooks see, the common
// finish, the emitter liveness test, emission through the current world's
// particle system, the particle rate, the level editor's spline object and
// the dynamic-light editing switch.
//
// Not built yet: the common finish, the world emission and the spline
// object note their calls in the seam log (davade/qocore/qoseams.h); the
// world emission also keeps its last arguments. No emitter is ever live.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

// A running effect, as its hooks see it.
struct EffectRecord {
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    VuVec position{};
    int32_t emissions = 0;  // counted by emit hooks
    int32_t emitter = -1;   // the current emitter, -1 none
};

using EffectStartHook = void (*)(EffectRecord* effect);
// Answers the emitter the effect emits through (-1 none).
using EffectEmitHook = int32_t (*)(EffectRecord* effect);
using EffectFinishHook = void (*)(EffectRecord* effect);

// One named effect's hooks: {name, start, four words, emit, finish, further
// words}.
struct EffectHookEntry {
    const char* name;
    EffectStartHook start;
    int32_t words[4];
    EffectEmitHook emit;
    EffectFinishHook finish;
    int32_t moreWords[4];
};

// Publishes the game's table (count entries; none for a null table or a
// count below 1).
void Effects_PublishHookTable(const EffectHookEntry* table, int32_t count);
// The published entry of that name (without regard to case); null when none.
const EffectHookEntry* Effects_FindHook(const char* name);
int32_t Effects_HookCount();

// The finish every effect hook ends with.
void Effects_CommonFinish(EffectRecord* effect);
// Whether the emitter is live; never, until emitters exist.
bool Effects_IsEmitterLive(int32_t emitter);

// Emits count particles of a size and kind at the position through the
// current world's particle system.
void Particles_WorldEmit(const VuVec* position, int32_t count, float size, int32_t kind);
struct ParticlesWorldEmitRecord {
    VuVec position;
    int32_t count;
    float size;
    int32_t kind;
};
extern ParticlesWorldEmitRecord g_particlesWorldEmitLast;

// The factor applied to the particle counts of per-frame emission (1.0).
extern float g_particleRate;

// Makes the level editor's spline object.
void Effects_CreateEditorSpline();

// Set while dynamic lights are edited in the game (0 at start).
extern uint8_t g_dynamicLightEditing;

void EffectHooksResetForTests();
