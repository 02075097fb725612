// The global effects thing.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class GlobalEffects : public BaseThing {
public:
    constexpr GlobalEffects() : BaseThing(0x1, 0x601) {}
    const char* GetName() const override { return "GlobalEffects"; }
    // Remembers the engine frame it was updated in and writes the views'
    // post-effect settings (ViewEffects_WritePostSettings).
    void Update(int32_t phase, ThingUpdateData* data) override;

    uint8_t flags[4] = {};
    uint32_t lastFrame = 0;  // the engine frame counter at its last update
};
extern GlobalEffects g_globalEffects;
