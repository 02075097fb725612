/*
 * Holds one texture matrix for the whole program, copied by value so the caller's matrix need not
 * outlive the call; each non-null store counts, even of an equal matrix.
 */
#include "davade/qo3d/qotexmatrix.h"

namespace {
constinit QoMtx qotexmatrix_slot = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constinit int32_t qotexmatrix_changes = 0;
}  // namespace

void QoRndrSetTextureMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    qotexmatrix_slot = *matrix;
    ++qotexmatrix_changes;
}

const QoMtx* QoRndrTextureMatrix() { return &qotexmatrix_slot; }

int32_t QoRndrTextureMatrixChanges() { return qotexmatrix_changes; }

void QoRndrTextureMatrixResetForTests() {
    qotexmatrix_slot = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    qotexmatrix_changes = 0;
}
