#include "dovidaz/Effects/Particles.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/ParticleTypes.h"

constinit ParticlesDrawRecord g_particlesDraw = {};
constinit ParticlesClocks g_particlesClocks = {};
constinit ParticlesBufferStack g_particlesBuffers = {};
constinit int32_t g_particlesLayerMask = 0;
constinit uint8_t g_particlesExtraPass = 0;
constinit int32_t g_particlesExtraEmitters = 0;

void Particles_DrawView(uint8_t repeat) {
    ++g_particlesDraw.drawViews;
    Particles_RenderLayer(repeat, 1);
    Particles_RenderLayer(repeat, 0);
}

void Particles_RenderLayer(uint8_t repeat, int32_t layerSet) {
    ParticlesDrawRecord& d = g_particlesDraw;
    ++d.renderLayers;
    d.lastRepeat = repeat;
    d.lastLayerSet = layerSet;
}

void ParticlesDrawResetForTests() {
    g_particlesDraw = ParticlesDrawRecord{};
    g_particlesLayerMask = 0;
    g_particlesExtraPass = 0;
    g_particlesExtraEmitters = 0;
}

void Particles_ReclaimOldestBuffer() {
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
    stack.buffers[--stack.count] = oldest->bakedTable;
    oldest->bakedTable = nullptr;
}

void ParticlesClocksResetForTests() {
    g_particlesClocks = ParticlesClocks{};
    g_particlesBuffers = ParticlesBufferStack{};
}
