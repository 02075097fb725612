/*
 * Answers lookups on loaded character models and counts instance draws in one global record, which
 * each successful draw overwrites with its instance and matrix.
 */
#include "dovidaz/charsys/CharModels.h"

#include "davade/qomath/qotypes.h"

#include <cstring>

constinit CharInstDrawRecord g_charInstDraws = {};

int32_t CharInst::Render(const QoMtx* matrix, void*, void*) {
    if (!matrix)
        return 0;
    ++g_charInstDraws.renders;
    g_charInstDraws.last = this;
    std::memcpy(g_charInstDraws.lastMatrix, matrix, sizeof g_charInstDraws.lastMatrix);
    return 1;
}

bool CharModel_HasLocator(const CharModel* model, int32_t locator) {
    if (!model || locator < 0 || locator >= kCharModelLocators)
        return false;
    // The range check above keeps the shift below 64. With a mask of 5, locators 0 and 2 are
    // present and locator 1 is not.
    return (model->locatorMask >> locator) & 1u;
}

CharModel* CharModels_Get(const CharModelTable* table, int32_t type) {
    if (!table || !table->models || type < 0 || type >= table->count)
        return nullptr;
    return table->models[type];
}

void CharModelsResetForTests() { g_charInstDraws = {}; }
