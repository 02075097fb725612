// The hint system's optional filter: a callback the game may install that
// is asked before a hint about a subject shows. Until the HUD installs one
// it stays null (every subject passes).
#pragma once

#include <cstdint>

// Non-zero lets the hint about the subject (with its word) show.
using HintFilterFn = int32_t (*)(void* subject, int32_t word);
extern HintFilterFn Hints_FilterHook;

void HintFilterResetForTests();
