// The game's drawing objects the start-up makes: the irradiance modifier the
// engine's camera lighting calls, and the overlay of game variant 1 (drawn
// after each render phase). Neither changes anything yet.
#pragma once

#include "davade/qo3d/qoirradiance.h"

#include <cstdint>

// The game's irradiance modifier: registered with the engine when made; its
// enabled word and mode are set by the start-up. It modifies as the
// engine's does.
class ZuboIrradianceModifier : public QoIrradianceModifier {
public:
    explicit ZuboIrradianceModifier(int32_t modifierMode) { mode = modifierMode; }

    int32_t enabled = 0;
};

// The overlay object of game variant 1.
struct GameVariantOverlay {
    uint8_t on = 0;
};
// The overlay once made (variant 1); null otherwise.
extern GameVariantOverlay* Game_VariantOverlay;
// The overlay's update with the frame time and the current world: noted in
// the seam log until the overlay runs.
struct WorldInfo;
void GameVariantOverlay_Update(GameVariantOverlay* overlay, float timeStep, WorldInfo* world);

void GameRenderResetForTests();
