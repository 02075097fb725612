// The global effects thing ("GlobalThing" in the global thing manager): each
// frame it advances the particle runtime and the rain, and in render phase 9
// it draws the flying parts. Game code sets its three bytes.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class GlobalEffects : public BaseThing {
public:
    constexpr GlobalEffects() : BaseThing(0x1, 0x601) {}
    const char* GetName() const override { return "GlobalThing"; }
    // Phase 0: UpdateEffects, then the views' post-effect settings
    // (ViewEffects_WritePostSettings).
    void Update(int32_t phase, ThingUpdateData* data) override;
    // Phase 9: DrawParts.
    void Render(int32_t phase, FrameworkEventData* data) override;

    // Records the engine frame; when enabled, hands the frame time to the
    // particle runtime, runs its update with the record's paused flag, the
    // rain, and the flying parts (frame time 0 when frozen or paused).
    void UpdateEffects(ThingUpdateData* data);
    // The flying parts, when enabled and not hidden.
    void DrawParts();

    uint8_t enabled = 0;
    uint8_t frozen = 0;
    uint8_t hidden = 0;
    uint8_t spare = 0;
    uint32_t lastFrame = 0;  // the engine frame counter at its last update
};
extern GlobalEffects g_globalEffects;

// ---- Rain: one emitter of the "rain" particle type kept filled with drops
// around the camera while the intensity is above 0.

constexpr int32_t kRainSlots = 640;
constexpr float kRainDropKeyRate = 106.666664f;

struct RainState {
    float intensity;
    int32_t emitter;  // -1 none
    float lastCamera[3];
    float savedCamera[16];  // [0] holds 123456 until the first run
    int32_t pitch, tilt, heading;
    int32_t phase;  // shared with other effects; advances by 887 a run
};
extern RainState g_rain;

void Rain_SetIntensity(float x);
void Rain_Update(int32_t paused);
void RainResetForTests();
