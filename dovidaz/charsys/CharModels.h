// The character system's model records as drawing code reads them: a loaded
// character model with its numbered locators (special points of its scene
// where held objects sit), the table of models by character type, and the
// character instance's draw. Loading the models belongs to the character
// system's loader; until it exists a model is a plain record and an instance
// draw is counted.
#pragma once

#include <cstdint>

struct QoMtx;

constexpr int32_t kCharModelLocators = 64;

struct CharModel {
    uint64_t locatorMask;  // bit n: the model's scene defines locator n
};

// The loaded models by character type.
struct CharModelTable {
    CharModel** models;
    int32_t count;
};

// A character instance (model, animation layers, joints, attachments); its
// draw is all that drawing code uses of it yet.
class CharInst {
public:
    // Draws the instance placed by the matrix; the last two arguments are
    // passed as null. Returns 1 (0 without a matrix).
    int32_t Render(const QoMtx* matrix, void* a, void* b);

    CharModel* model = nullptr;
};

// True when the model's scene defines the numbered locator (0 to 63); false
// for a null model and any other number.
bool CharModel_HasLocator(const CharModel* model, int32_t locator);
// The model of a character type; null for a null table or a type outside it.
CharModel* CharModels_Get(const CharModelTable* table, int32_t type);

// The instance draws made so far and the last one's matrix.
struct CharInstDrawRecord {
    int32_t renders;
    const CharInst* last;
    float lastMatrix[16];
};
extern CharInstDrawRecord g_charInstDraws;

void CharModelsResetForTests();
