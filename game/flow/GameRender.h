// The game's drawing: the irradiance modifier the engine's camera lighting
// calls, the overlay of game variant 1, the level's drawing by render phase
// (Level_Render) with its draw pass in fixed order (Level_DrawPass), and the
// view bloom step that hands the level's bloom to the render view being
// drawn. Drawing only builds draw lists; main thread only.
#pragma once

#include "davade/qo3d/qoirradiance.h"
#include "dovidaz/Effects/EffectSeams.h"

#include <cstdint>

struct WorldInfo;

// The game's irradiance modifier: registered with the engine when made; its
// enabled word and mode (2 after creation) are set by the start-up, the three
// stored terms by ZuboIrradiance_Update. Modify rewrites a sample by mode:
// 0 leaves it, 1 replaces it with the modifier's lighting, 2 replaces it
// with that lighting scaled by the sample's (its ambient colour with
// scaleByAmbient, else the light falling on an upward face; 1 where no
// volume lit the point). Each marks the record valid; other modes do
// nothing.
class ZuboIrradianceModifier : public QoIrradianceModifier {
public:
    explicit ZuboIrradianceModifier(int32_t modifierMode) { mode = modifierMode; }

    void Modify(const QoVec4* point, QoLightingRecord* record) override;

    int32_t enabled = 0;
    QoVec4 ambientTerm = {};
    QoVec4 levelTerm = {};
    QoVec4 directionalTerm = {};
    // The lighting modes 1 and 2 give: three directions, then the three
    // light colours and the ambient colour.
    uint8_t scaleByAmbient = 0;
    QoVec4 lightDirections[3] = {};
    QoVec4 lightColours[4] = {};
};

// The stored terms of the modifier from the level: ambient (a, a, a, a) and
// level (l, l, l, 0), with a = 1 and l = 0 without a current level; in mode
// 0 only, the directional term weighs the render camera's forward direction
// (y not below 0) against three fixed basis directions. Null does nothing.
void ZuboIrradiance_Update(ZuboIrradianceModifier* modifier);

// The overlay object of game variant 1.
struct GameVariantOverlay {
    uint8_t on = 0;
};
// The overlay once made (variant 1); null otherwise.
extern GameVariantOverlay* Game_VariantOverlay;
// The overlay's update with the frame time and the current world: noted in
// the seam log until the overlay runs.
void GameVariantOverlay_Update(GameVariantOverlay* overlay, float timeStep, WorldInfo* world);

// ---- The level's drawing ------------------------------------------------------
// The level-visibility fraction (1 once play has started, below while the
// level is hidden or fades in) and its request word; the skipped-frame count
// (0 to 2) and the renderer's frame counter seen at the last phase 7; the
// pause countdown and the pause value it restores.
struct LevelRenderState {
    float visibility[2] = {1.0f, 1.0f};
    uint8_t visibilityRequest = 0;  // set: both fractions become 1 on the next phase 7
    uint8_t levelShown = 1;
    int32_t skippedFrames = 0;
    int32_t lastFrameCounter = 0;
    uint8_t counterSeen = 0;
    int32_t pauseCountdown = 0;
    int32_t savedPause = 0;
};
extern LevelRenderState Level_RenderState;

// The level's drawing by phase, run in game states 10 and 11. levelTimer is
// the game thing's level timer word, cleared on phase 7 (null is ignored).
void Level_Render(int32_t phase, int32_t* levelTimer);
// Render phase 0's draw pass of the level, in its fixed order; nothing when
// the world's level thing manager is hidden (or there is no world).
void Level_DrawPass(WorldInfo* world, int32_t pauseValue);

// The level bloom record: an enabled byte, then the values; values[1] is the
// blended strength. The render view's bloom block is the bloom block of the
// engine view's post-effect settings (its request and words 2 to 4).
using LevelBloomRecord = BloomRecord;
// The record into render view `view`'s bloom block (null: only the enabled
// byte cleared); the enabled byte then keeps bit 0 alone while the
// "BloomEnabled" setting and the hardware's bloom permission are both on,
// else becomes 0. Nothing for a view outside the engine views.
void RenderView_SetBloom(const LevelBloomRecord* record, int32_t view);
// The level's bloom at the camera into the current render view when its
// blended strength is above 0; otherwise the view keeps its record.
void Level_UpdateViewBloom();
// The render view being drawn (the view loop's current view).
int32_t RenderView_Current();

void GameRenderResetForTests();
