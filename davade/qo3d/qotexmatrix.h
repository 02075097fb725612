// The renderer's texture-matrix slot: the matrix environment-mapped
// materials use to turn view-space normals into sphere-map coordinates.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Stores the matrix in the slot (null leaves it unchanged) and counts the
// change.
void QoRndrSetTextureMatrix(const QoMtx* matrix);
// The slot's matrix (identity at start) and the number of changes made.
const QoMtx* QoRndrTextureMatrix();
int32_t QoRndrTextureMatrixChanges();

void QoRndrTextureMatrixResetForTests();
