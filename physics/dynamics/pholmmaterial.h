// The physics material table: 16 x 16 entries indexed [first][second]
// material; entry [a][0] also holds material a's own name and density.
#pragma once

#include <cstdint>

constexpr int kPholmMaterialCount = 16;

struct PholmMaterialPair {
    char name[16];  // entry [a][0] only
    float friction;
    float secondCoefficient;
    float thirdCoefficient;
    float density;  // entry [a][0] only, mass per cubic metre
};

// Entry [index][0]. Material bytes are signed: an index outside 0 to 15
// answers entry [0][0].
PholmMaterialPair* PholmMaterial_Get(int index);

// Clears the whole table, as it is at program start.
void PholmMaterial_ResetForTests();
