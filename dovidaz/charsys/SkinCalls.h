// The two calls through which game code submits a character instance: the
// draw of an instance with a matrix (and a mirrored copy), and the pose of
// an instance with a layer mask that writes its locator matrices. Both are
// counted, so that callers can show what a frame skinned and drew, and both
// go through a table of the instance calls, so that tests can stand in for
// the instance.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class CharInst;

// Draws the instance at the matrix, and its mirrored copy at mirror when
// given. Returns non-zero when it drew; 0 for a null instance.
int32_t CharInst_Draw(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror);
// Poses the instance at the matrix with the layer mask (which becomes the
// instance's) and writes the world matrix of each of its first `count`
// locators into locators (when given). Returns 1 when posed; 0 for a null
// instance.
int32_t CharInst_DrawWithMask(CharInst* instance, const QoMtx* matrix, QoMtx* locators,
                              uint32_t layerMask, int32_t count);

// The instance calls behind the two (non-null instances only).
struct CharInstCalls {
    int32_t (*draw)(CharInst* instance, const QoMtx* matrix, const QoMtx* mirror);
    int32_t (*pose)(CharInst* instance, const QoMtx* matrix, QoMtx* locators, uint32_t layerMask,
                    int32_t count);
};
extern CharInstCalls CharInst_Calls;
extern const CharInstCalls kCharInstCallsEngine;

struct CharInstSubmitCounts {
    int32_t draws;  // CharInst_Draw calls that reached an instance
    int32_t drawn;  // of them, those that drew
    int32_t poses;  // CharInst_DrawWithMask calls that reached an instance
};
extern CharInstSubmitCounts CharInstSubmit_Counts;

// The counts cleared and the engine's calls back.
void CharInstSubmitResetForTests();
