// The character instance as drawing code uses it so far: its draw. A later
// instance (model, animation layers, joints, attachments) replaces this one;
// until then a draw is counted.
#pragma once

#include <cstdint>

struct CharModel;
struct QoMtx;

class CharInst {
public:
    // Draws the instance placed by the matrix; the last two arguments are
    // passed as null. Returns 1 (0 without a matrix).
    int32_t Render(const QoMtx* matrix, void* a, void* b);

    CharModel* model = nullptr;
};

// The instance draws made so far and the last one's matrix.
struct CharInstDrawRecord {
    int32_t renders;
    const CharInst* last;
    float lastMatrix[16];
};
extern CharInstDrawRecord g_charInstDraws;

void CharInstResetForTests();
