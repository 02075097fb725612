#include "dovidaz/Effects/Particles.h"

constinit ParticlesDrawRecord g_particlesDraw = {};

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

void ParticlesDrawResetForTests() { g_particlesDraw = ParticlesDrawRecord{}; }
