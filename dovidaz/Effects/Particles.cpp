/*
 * Holds the shared particle clocks, draw counts and buffer stack, and takes a buffer back from the
 * type that has gone unused longest. That type then has no baked table, and the buffer is the next
 * one handed out.
 */
#include "dovidaz/Effects/Particles.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"

constinit ParticlesDrawRecord g_particlesDraw = {};
constinit ParticlesClocks g_particlesClocks = {};
constinit ParticlesBufferStack g_particlesBuffers = {};
void ParticlesDrawResetForTests() { g_particlesDraw = ParticlesDrawRecord{}; }

void Particles_StealOldestTable() {
    const ParticleTypeTable& table = g_particleTypeTable;
    ParticleType* oldest = nullptr;
    float oldestAge = 0.0f;
    // Every entry of the table is looked at, so that a type standing beyond
    // a gap left by a removed one is not passed over.
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        ParticleType* type = table.entries[i];
        if (!type || !type->bakedTable)
            continue;
        const float age = ParticlesClockOfLayer(type->drawLayer) - type->lastUsed;
        // The strict test starting from 0 passes over a type used at the current clock time, so
        // there may be nothing to take; equal ages keep the lower index.
        if (age > oldestAge) {
            oldestAge = age;
            oldest = type;
        }
    }
    if (!oldest)
        return;
    ParticlesBufferStack& stack = g_particlesBuffers;
    if (stack.count <= 0 || stack.count > kParticlesBufferCount) {
        QoWarning("Particle buffer stack count %d: no buffer can be given back", stack.count);
        return;
    }
    // With a count of 5 the buffer goes to index 4, now the first free one.
    stack.buffers[--stack.count] = oldest->bakedTable;
    oldest->bakedTable = nullptr;
}

void ParticlesClocksResetForTests() {
    g_particlesClocks = ParticlesClocks{};
    g_particlesBuffers = ParticlesBufferStack{};
}
