// The light-beam hit value that the light-beam script actions keep in a
// creature's script instance, before those actions exist: 0 for every
// instance; tests set the value one instance answers with.
#pragma once

struct AIScriptInst;

float AIActions_LightBeamHit(const AIScriptInst* instance);

// Tests: the instance and its value.
void LightBeamHitSetForTests(const AIScriptInst* instance, float value);
void LightBeamHitSeamsResetForTests();
