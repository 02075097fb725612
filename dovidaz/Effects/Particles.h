// The particle clocks, the stack of per-type baked tables and the counts of
// the layer drawing (dovidaz/Effects/ParticleRuntime.h draws).
#pragma once

#include <cstdint>

struct ParticlesDrawRecord {
    int32_t drawViews;     // Particles_DrawView calls
    int32_t renderLayers;  // Particles_RenderLayer calls that drew
    int32_t lastLayer;
};
extern ParticlesDrawRecord g_particlesDraw;
void ParticlesDrawResetForTests();

// The two particle clocks, in seconds: types drawn in layers 4 and 5 (camera
// space and screen) run on the screen clock, all others on the world clock.
struct ParticlesClocks {
    float world;
    float screen;
};
extern ParticlesClocks g_particlesClocks;

// The clock of a type's draw layer.
inline float ParticlesClockOfLayer(uint8_t drawLayer) {
    return drawLayer == 4 || drawLayer == 5 ? g_particlesClocks.screen : g_particlesClocks.world;
}

// The per-type particle buffers: a stack of kParticlesBufferCount buffers of
// which the first `count` are handed out to types (a type holds its buffer in
// ParticleType::bakedTable) and the rest are free. A type takes
// buffers[count++]; a buffer comes back as buffers[--count].
constexpr int32_t kParticlesBufferCount = 64;
struct ParticlesBufferStack {
    void* buffers[kParticlesBufferCount];
    int32_t count;
};
extern ParticlesBufferStack g_particlesBuffers;

// Both clocks 0, the stack empty.
void ParticlesClocksResetForTests();
