// The level's effects manager: the thing ("EffectsManager") that turns the
// level's post-effect regions into each rendered view's post-processing
// settings and fog. Update phase 0 blends the regions at the camera into the
// framework's effect-settings block; render phase 8, run once per view,
// blends again, mixes the result with the overrides game code placed in the
// block and writes the view's settings, the renderer's fog and the ring
// filter's parameters, and decides whether accumulation motion blur may run
// this frame (camera-cut detection).
#pragma once

#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class ThingManager;

// The camera history of one view.
struct EffectsViewHistory {
    float translation[4];
    float forward[4];  // row 2 of the view matrix
    float movement2;   // the squared movement of the translation row
    float forwardDot;
    const void* cutscene;
    uint8_t motionBlurEnabled;
};
constexpr int32_t kEffectsViews = 3;

class EffectsManagerT : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(EffectsManagerT, g_frameworkPool)

    EffectsManagerT() : BaseThing(0x1, 0x101) {}
    const char* GetName() const override { return "EffectsManager"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;

    // The regions at the current camera into the current states.
    void SampleRegions();
    // The settings of the renderer's current view (0 to 2).
    void ApplyToViewport(int32_t view);
};

// The level manager's post-effect regions (its PostEffectManager).
PostEffectManager* EffectsManager_Regions(const BaseThing* thing);

// The cutscene that is current this frame (null: none). The game installs
// its own; without one there is never a cutscene.
using EffectsCurrentCutsceneFn = const void* (*)();
void EffectsManager_SetCutsceneHook(EffectsCurrentCutsceneFn hook);
const void* EffectsManager_CurrentCutscene();

// The history of a view (null outside 0 to 2), and the two split-screen
// flags of the frames before.
EffectsViewHistory* EffectsManager_History(int32_t view);

// What the last pass gave the renderer's fog (QoRndrSetFogParams), with
// the frame it was given in (-1 never).
struct EffectsFogReport {
    int32_t frame;
    float fogNear, fogFar;
    uint32_t colour;
    float density, height, multiplier;
};
const EffectsFogReport& EffectsManager_LastFog();

void EffectsManagerResetForTests();
