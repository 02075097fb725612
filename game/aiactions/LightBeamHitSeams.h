// The light-beam hit value that "TurnLightBeam" keeps in a creature's script
// instance (LightBeamActions.h): the seconds its beam has been striking its
// own operator, 0 for an instance running anything else. Tests may set the
// value one instance answers with instead.
#pragma once

struct AIScriptInst;

float AIActions_LightBeamHit(const AIScriptInst* instance);

// Tests: the instance and its value.
void LightBeamHitSetForTests(const AIScriptInst* instance, float value);
void LightBeamHitSeamsResetForTests();
