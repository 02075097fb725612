// The particle drawing of each view, the particle clocks and the stack of
// per-type particle buffers. There are no emitters yet: each draw call is
// counted, so that the view loop's use of it can be checked.
#pragma once

#include <cstdint>

struct ParticlesDrawRecord {
    int32_t drawViews;     // Particles_DrawView calls
    int32_t renderLayers;  // Particles_RenderLayer calls
    uint8_t lastRepeat;
    int32_t lastLayerSet;
};
extern ParticlesDrawRecord g_particlesDraw;

// Phase 3 of a view: the two preparation steps, the layer sets 1 then 0 with
// the repeat flag, and the closing step.
void Particles_DrawView(uint8_t repeat);
// Draws the emitters of a layer set.
void Particles_RenderLayer(uint8_t repeat, int32_t layerSet);

// The layer mask the game's per-view layer draw XORs its layer with, the
// extra-pass switch and the number of emitters the extra pass draws.
extern int32_t g_particlesLayerMask;
extern uint8_t g_particlesExtraPass;
extern int32_t g_particlesExtraEmitters;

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

// Takes the buffer back from the type of the particle-type table that has
// gone longest without using it: among the types from index 1 that hold a
// buffer, the age is the clock of the type's draw layer minus its last use;
// the greatest age above 0 wins, the lowest index on ties. The buffer is
// pushed back on the stack and the type no longer holds it. Nothing happens
// when no age is above 0, or when the stack counts no buffer handed out
// (reported: the type keeps its buffer then).
void Particles_ReclaimOldestBuffer();

// Both clocks 0, the stack empty.
void ParticlesClocksResetForTests();
