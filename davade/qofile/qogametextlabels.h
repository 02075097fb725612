// The game text database's table of {text id, label} pairs: its first seven
// entries are the engine's fixed texts, set by a start-up step.
#pragma once

#include <cstdint>

struct ZuboapiTextLabel {
    int32_t id;
    const char* label;
};

constexpr int32_t kZuboapiBuiltInTexts = 7;
extern ZuboapiTextLabel g_zuboapiTextLabels[kZuboapiBuiltInTexts];

// Start-up step: sets ids 0 to 6 to "#", "?*?", "INVALID STRING ID",
// "INVALID ID - OUT OF INDEX ARRAY RANGE", the two text-string errors and " ".
void ZuboapiText_SetBuiltInTexts();
