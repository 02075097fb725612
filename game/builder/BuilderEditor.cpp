/*
 * Builds the editor record in arena memory the caller supplies, then fills its categories and
 * words. BuilderEditor_Current points into that arena and owns nothing.
 */
#include "game/builder/BuilderEditor.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"

#include <new>

constinit BuilderEditorRecord* BuilderEditor_Current = nullptr;

BuilderEditorRecord* BuilderEditor_Create(uintptr_t* cursor, uintptr_t end) {
    QoSeamCall("BuilderEditor_Create");
    if (!cursor)
        return nullptr;
    void* at = QoArenaReserve(cursor, end, sizeof(BuilderEditorRecord), 16);
    if (!at)
        return nullptr;
    // The empty braces zero the record, so categoryCount starts at 0.
    BuilderEditor_Current = ::new (at) BuilderEditorRecord{};
    return BuilderEditor_Current;
}

bool BuilderEditor_AddCategory(BuilderEditorRecord* editor, const char* name, uint32_t bit,
                               bool shown) {
    if (!editor || editor->categoryCount >= kBuilderEditorCategoriesMax)
        return false;
    // Only the name pointer is stored, so the string must outlive the record.
    editor->categories[editor->categoryCount++] = {name, bit, uint8_t(shown ? 1 : 0)};
    return true;
}

void BuilderEditor_SetCategoryWords(BuilderEditorRecord* editor, const uint32_t* words,
                                    int32_t count) {
    // Copies at most six words; a shorter list leaves the later ones as they were.
    for (int32_t i = 0; editor && words && i < count && i < kBuilderEditorWords; ++i)
        editor->words[i] = words[i];
}

void BuilderEditorResetForTests() { BuilderEditor_Current = nullptr; }
