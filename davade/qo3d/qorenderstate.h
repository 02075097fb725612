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

void QoRenderStateResetForTests();
