// The level builder's editor object as the game's start-up makes it before
// the builder exists: a record taken from the start-up arena that keeps its
// piece categories (name, bit, shown) in registration order and its
// category words. Calls note themselves in the seam log.
#pragma once

#include <cstdint>

constexpr int32_t kBuilderEditorCategoriesMax = 16;
constexpr int32_t kBuilderEditorWords = 6;

struct BuilderEditorCategory {
    const char* name;
    uint32_t bit;
    uint8_t shown;
};
struct BuilderEditorRecord {
    BuilderEditorCategory categories[kBuilderEditorCategoriesMax];
    int32_t categoryCount;
    uint32_t words[kBuilderEditorWords];
};

// The editor taken from [*cursor, end) (16-byte aligned) and constructed;
// null, the cursor unchanged, when it does not fit.
BuilderEditorRecord* BuilderEditor_Create(uintptr_t* cursor, uintptr_t end);
// Appends a category; false when the record is full or null.
bool BuilderEditor_AddCategory(BuilderEditorRecord* editor, const char* name, uint32_t bit,
                               bool shown);
void BuilderEditor_SetCategoryWords(BuilderEditorRecord* editor, const uint32_t* words,
                                    int32_t count);
// The editor the start-up made (null: none).
extern BuilderEditorRecord* BuilderEditor_Current;

void BuilderEditorResetForTests();
