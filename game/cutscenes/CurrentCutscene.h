// The cutscene that is current this frame, as the effects manager reads it
// each frame (dovidaz/Effects/EffectsManager.h): none while no cutscene
// instance plays; a test sets one through the hook.
#pragma once

const void* Cutscene_Current();

void Cutscene_SetCurrentForTests(const void* cutscene);
