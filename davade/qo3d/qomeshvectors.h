// A mesh record's vector arrays, and weighted sums read from them: each
// read makes its index valid first, so a sum may name an element that no
// one has written yet (it reads as zero).
#pragma once

#include "davade/qocore/qoarray.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoMeshVectors {
    QoArray<QoVec> vec3;
    QoArray<QoVec4> vec4;
};

// Grows the 3-vector array to hold `index` (QoArray::Grow; new elements
// zero), then accumulator (3 floats) += weight x element. The element's
// address; null, with the accumulator unchanged, when the array cannot grow.
QoVec* QoMeshAddWeightedVec3(QoMeshVectors* mesh, uint32_t index, float weight, float* accumulator);
// The same over the 4-float array and a 4-float accumulator.
void QoMeshAddWeightedVec4(uint32_t index, QoMeshVectors* mesh, float weight, float* accumulator);
