// The framework's standard texts: the fixed set of texts its own dialogues
// (the save, load and delete pages, the prompt bar) print, one a label of a
// localisation text table. Each holds its built-in English default until
// ApiText_LoadStandardTexts points it at the current language's text.
#pragma once

#include <cstdint>

constexpr int32_t kApiTextStandardCount = 55;

struct ApiTextStandard {
    const char* label;
    const char* english;
};
// The labels and their defaults, in lookup order.
extern const ApiTextStandard kApiTextStandards[kApiTextStandardCount];
// The texts, by index in kApiTextStandards: the defaults until loaded.
struct ApiTextStandardSet {
    const char* text[kApiTextStandardCount];
};
extern ApiTextStandardSet ApiText_StandardTexts;
// The blank line under a failed load.
extern const char* const ApiText_BlankLine;

// The index of a label in the set; -1 for another.
int32_t ApiText_StandardIndex(const char* label);
// The text of a label of the set (" " for another).
const char* ApiText_Standard(const char* label);

// Reads the table file into the caller's region (key column "LABEL", the
// current language's column, platform "PC") and points every entry at its
// text; a label the table lacks gives " ". Returns the rows read (0: the
// file could not be read; the entries then keep their texts).
int32_t ApiText_LoadStandardTexts(const char* tableFileName, int32_t ignored, uintptr_t* cursor,
                                  uintptr_t end);

// Entry index of the engine's PC options texts, the current language's
// table selected first when that has not been done; "" outside 0 to 39 and
// for an entry the table lacks.
const char* ApiText_PCOptionText(int32_t index);

// Every entry back at its default.
void ApiTextStandardResetForTests();
