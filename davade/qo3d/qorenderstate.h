// Render-layer start-up steps that the hardware start-up runs: the render
// state set-up, the default render-state materials, the brightness the gamma
// ramp is built from, and the material set-up's switches (the gamma ramp is in
// qodevicelayer.h, the engine views in qoengineview.h).
//
// The render layer itself is not here yet: each step does nothing beyond what
// is written below.
#pragma once

#include <cstdint>

constexpr int32_t kQoMtlSetupSwitchCount = 16;

// The engine brightness (the settings' Brightness / 10) that the gamma ramp
// is built from.
extern float QoBrightness;
// The material set-up's table of byte switches.
extern uint8_t QoMtlSetupSwitches[kQoMtlSetupSwitchCount];
// Cleared once the render thread has been started.
extern uint8_t QoRndrStartUpPending;

// Sets up the render states with the two switches of the start-up options.
void QoRenderStateSetup(int32_t switch0, int32_t switch1);
// Creates one default render-state material.
void QoRndrCreateDefaultMaterial();
// Clears the material set-up's switches and sets switch 0.
void QoMtlSetupSwitchesInit();

// The global render-state record's fade part: what QoRndrSetGlobalFade keeps
// for the render thread. Each setter counts its change and clears the part's
// snapshot (the copy made for the frame being built), so that the next flush
// copies the part again.
struct QoRndrStateRecord {
    int32_t changeCount;
    uint16_t fadeChangeCount;
    const void* fadeSnapshot;
    uint8_t fadeMode;  // 0: no fade (the alpha is then taken as 1)
    uint8_t tintMode;  // 0: no tint (the colour is then taken as white)
    float fadeAlpha;
    float tintColour[3];
};
extern QoRndrStateRecord QoRndrStateRec;

// Stores the fade mode, tint mode and alpha, and the tint colour when one is
// given (null keeps the last one). Returns 1.
int32_t QoRndrSetGlobalFade(uint8_t fadeMode, uint8_t tintMode, float alpha,
                            const float* tintColour);
QoRndrStateRecord* QoRndrStateGet();

void QoRenderStateResetForTests();
