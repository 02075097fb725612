// The particle drawing of each view. There are no emitters yet: each call
// is counted, so that the view loop's use of it can be checked.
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

void ParticlesDrawResetForTests();
