// The physics material table: 16 x 16 entries indexed [first][second]
// material; entry [a][0] also holds material a's own name and density. The
// table is zero at program start; every world construction writes the
// built-in defaults, and the materials file can change it afterwards.
//
// Material bytes are signed: an index outside 0 to 15 answers entry [0][0].
#pragma once

#include <cstdint>

struct QoFPar;

constexpr int kPholmMaterialCount = 16;
constexpr int kPholmMaterialNameSize = 16;  // 15 characters and the terminator

struct PholmMaterialPair {
    char name[kPholmMaterialNameSize];  // entry [a][0] only
    float friction;
    float secondCoefficient;  // copied into the pair's contact joints
    float thirdCoefficient;
    float density;  // entry [a][0] only, mass per cubic metre
};

// A material record kept outside the table (the vehicle holds one).
struct PholmMaterial : PholmMaterialPair {
    // Empty name, friction 0.5, second coefficient 0, third 0.1, density 50.
    PholmMaterial();
};

// The built-in names, densities and frictions, then every pair friction
// [a][b] = sqrt(f[a] f[b]) from the materials' own frictions (0 when the
// product is not above 0).
void PholmMaterial_SetDefaults();
// Entry [index][0].
PholmMaterialPair* PholmMaterial_Get(int index);
// Entry [a][b].
PholmMaterialPair* PholmMaterial_GetPair(int a, int b);
// Copies the entry into [a][b] and [b][a]; indices outside 0 to 15 change
// nothing.
void PholmMaterial_SetPair(int a, int b, const PholmMaterialPair& entry);
// The first material whose name equals `name` without regard to case, or -1.
int PholmMaterial_Find(const char* name);

// Reads a physics materials file ("<MATERIALS>" with "<MATERIAL>" blocks of
// "NAME", "DENSITY" and "FRICTION", and "<MATERIALPAIR>" blocks of "NAMES"
// and "FRICTION"). Material blocks fill the materials in file order from the
// current material index, which only program start resets; blocks past the
// sixteenth are not stored. False when the file cannot be opened.
bool PholmMaterial_ReadFile(const char* name);
// The same from a reader already open (its keyword tables empty); the
// reader stays open.
void PholmMaterial_Read(QoFPar* reader);

// Clears the whole table and the file reader's state, as at program start.
void PholmMaterial_ResetForTests();
