/*
 * Adds weighted elements of a mesh's vector arrays into caller-owned sums, first growing the array
 * so that the index is valid.
 */
#include "davade/qo3d/qomeshvectors.h"

namespace {

// Grow(index) with the elements it adds cleared; null when it cannot grow.
template <class T>
T* MeshVectorsAt(QoArray<T>& array, uint32_t index) {
    // The old count marks where the new elements start: with 2 elements and index 5, clearing
    // starts at 2, so existing vectors keep their values.
    const uint32_t before = array.Count();
    if (!array.Grow(index))
        return nullptr;
    for (uint32_t i = before; i < array.Count(); ++i)
        array[i] = T{};
    return array.GetAt(index);
}

}  // namespace

QoVec* QoMeshAddWeightedVec3(QoMeshVectors* mesh, uint32_t index, float weight,
                             float* accumulator) {
    QoVec* e = MeshVectorsAt(mesh->vec3, index);
    if (!e)
        return nullptr;
    accumulator[0] += weight * e->x;
    accumulator[1] += weight * e->y;
    accumulator[2] += weight * e->z;
    return e;
}

void QoMeshAddWeightedVec4(uint32_t index, QoMeshVectors* mesh, float weight, float* accumulator) {
    QoVec4* e = MeshVectorsAt(mesh->vec4, index);
    if (!e)
        return;
    accumulator[0] += weight * e->x;
    accumulator[1] += weight * e->y;
    accumulator[2] += weight * e->z;
    accumulator[3] += weight * e->w;
}
