#include "physics/dynamics/pholmmaterial.h"

#include <cstring>

namespace {

constinit PholmMaterialPair g_pholmMaterials[kPholmMaterialCount][kPholmMaterialCount] = {};

}  // namespace

PholmMaterialPair* PholmMaterial_Get(int index) {
    if (index < 0 || index >= kPholmMaterialCount)
        index = 0;
    return &g_pholmMaterials[index][0];
}

void PholmMaterial_ResetForTests() { std::memset(g_pholmMaterials, 0, sizeof(g_pholmMaterials)); }
