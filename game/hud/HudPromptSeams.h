// The button-prompt panel of the two players as game code asks for it before
// the HUD draws it: the prompt ids a player's panel shows. Recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kHudPromptIds = 4;

// Shows up to four prompt ids (-1: none) on the panel of a player (0 or 1).
// Recorded: the seam log notes "HudPrompts_Set"; the calls, the last player
// and its ids are kept. A player outside 0 and 1 is noted and kept as -1.
void HudPrompts_Set(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d);
struct HudPromptsRecord {
    int32_t calls;
    int32_t player;
    int32_t ids[kHudPromptIds];
};
extern HudPromptsRecord HudPrompts_Record;

// The button prompt shown at a world point (its text, scale and alpha).
// Recorded: the seam log notes "Hud_ShowButtonPrompt"; the calls and the
// last prompt are kept (the text's first 15 characters).
void Hud_ShowButtonPrompt(const char* text, const QoVec* position, float scale, float alpha);
struct HudButtonAtRecord {
    int32_t calls;
    char text[16];
    QoVec position;
    float scale;
    float alpha;
};
extern HudButtonAtRecord Hud_ButtonAtRecord;

void HudPromptSeamsResetForTests();
