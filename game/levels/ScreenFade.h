// The current screen transition: game code selects one by kind, starts it in
// a direction and reads its level (1: the screen is covered) to know when the
// screen is covered or clear. Each operation also works with no current
// transition.
#pragma once

#include "dovidaz/Framework/FadeBase.h"

#include <cstdint>

// 0 when the kind is -1 or has no transition in Fade_Table (the current one
// stays); else the kind's transition becomes current (the previous one, when
// active, is made inactive), takes the colour word, and 1.
int32_t Fade_Select(int32_t kind, uint32_t colour = 0);
// Activates the current transition in the mode, clears its just-covered
// counter and starts it; null when there is none.
FadeBase* Fade_Begin(int32_t mode);
// The current transition's mode byte, 0 when none.
int32_t Fade_GetMode();
// Its level; 0 when none. The setter writes it held to 0..1 and answers the
// transition (null when none).
float Fade_GetLevel();
FadeBase* Fade_SetLevel(float level);
// Its rate per second; 0 when none. The setter answers the transition.
float Fade_GetRate();
FadeBase* Fade_SetRate(float ratePerSecond);
// The address of its colour word; null when none.
uint32_t* Fade_GetColour();
// Its kind; -1 when none.
int32_t Fade_CurrentKind();

// Whether a transition that grabs only when allowed (SpinWipe,
// BlackCrossFade) asks for the still image: 1 unless switched off.
extern int32_t Fade_GrabAllowed;

// No current transition, and every kind has a transition in Fade_Table (the
// built one, else one kept for the tests), idle at level 0.
void ScreenFadeResetForTests();
