/*
 * Fills and serves a static table of pair frictions whose column 0 doubles as the record of each
 * material. PholmMaterial_SetDefaults writes the built-in values, and a materials file can then
 * overwrite them through keyword handlers. An opening tag pushes the keyword table of its block
 * and the closing tag pops it; in between, the handlers store through one shared state, the
 * current material and the current pair.
 */
#include "physics/dynamics/pholmmaterial.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"

#include <cmath>
#include <cstring>

namespace {

// Words given to "NAMES": 31 characters and the terminator.
constexpr int kPholmMaterialPairWordSize = 32;

struct PholmMaterialBuiltIn {
    const char* name;
    float density;
    float friction;
};

// The position in this list is the material index, so reordering it changes what every index
// means.
constexpr PholmMaterialBuiltIn kPholmMaterialBuiltIns[kPholmMaterialCount] = {
    {"Plastic", 600.0f, 0.1f}, {"Wood", 600.0f, 0.3f},
    {"Ice", 919.0f, 0.1f},     {"Rag Doll", 1400.0f, 0.5f},
    {"Earth", 1600.0f, 0.7f},  {"Stone", 2515.0f, 0.5f},
    {"Marble", 2563.0f, 0.2f}, {"Metal", 7000.0f, 0.4f},
    {"Grass", 100.0f, 0.3f},   {"Feather", 10.0f, 0.3f},
    {"Pebble", 0.0f, 0.0f},    {"Slab", 0.0f, 0.0f},
    {"Sandbag", 0.0f, 0.0f},   {"Rubber", 1000.0f, 3.0f},
    {"Vehicle", 0.0f, 0.3f},   {"", 0.0f, 0.0f},
};

constinit PholmMaterialPair g_pholmMaterials[kPholmMaterialCount][kPholmMaterialCount] = {};

// The materials file's state. The current material index runs on from file
// to file; kPholmMaterialCount means "none" (nothing is stored there).
struct PholmMaterialFileState {
    // Moves on by one at each closing material tag and jumps to the pair's first material at
    // NAMES, so a material block that follows a pair block writes from that index on.
    int current;
    int pairA;
    int pairB;
};
constexpr PholmMaterialFileState kPholmMaterialFileStart = {0, kPholmMaterialCount,
                                                            kPholmMaterialCount};
constinit PholmMaterialFileState g_pholmMaterialFile = kPholmMaterialFileStart;

inline bool pholmmaterialValid(int index) { return index >= 0 && index < kPholmMaterialCount; }

// The record of the current material block, or null past the sixteenth.
PholmMaterialPair* pholmmaterialCurrent() {
    const int i = g_pholmMaterialFile.current;
    return pholmmaterialValid(i) ? &g_pholmMaterials[i][0] : nullptr;
}

// The index of the first material named exactly `word`, or 16.
int pholmmaterialFindExact(const char* word) {
    // Case counts here, unlike in PholmMaterial_Find. The names are compared as they stand now, so
    // a material renamed by an earlier block answers to its new name.
    for (int i = 0; i < kPholmMaterialCount; ++i)
        if (QoStrCmp(g_pholmMaterials[i][0].name, word) == 0)
            return i;
    return kPholmMaterialCount;
}

// The next word of the line, cut to the buffer; empty when there is none.
void pholmmaterialWord(QoFPar* reader, char* out, int size) {
    out[0] = '\0';
    if (QoFParGetWord(reader))
        QoStrNCpy(out, reader->word, size);
}

void pholmmaterialName(QoFPar* reader) {
    char word[kPholmMaterialNameSize];
    pholmmaterialWord(reader, word, kPholmMaterialNameSize);
    if (PholmMaterialPair* m = pholmmaterialCurrent())
        QoStrNCpy(m->name, word, kPholmMaterialNameSize);
}

void pholmmaterialDensity(QoFPar* reader) {
    // The number is taken off the line before the record is looked up, so the reader advances
    // alike for a block that is not stored.
    const float value = QoFParGetFloat(reader);
    if (PholmMaterialPair* m = pholmmaterialCurrent())
        m->density = value;
}

void pholmmaterialFriction(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    if (PholmMaterialPair* m = pholmmaterialCurrent())
        m->friction = value;
}

void pholmmaterialEndMaterial(QoFPar* reader) {
    if (g_pholmMaterialFile.current < kPholmMaterialCount)
        ++g_pholmMaterialFile.current;
    QoFParPopCommands(reader);
}

void pholmmaterialNames(QoFPar* reader) {
    char first[kPholmMaterialPairWordSize], second[kPholmMaterialPairWordSize];
    pholmmaterialWord(reader, first, kPholmMaterialPairWordSize);
    pholmmaterialWord(reader, second, kPholmMaterialPairWordSize);
    // An unknown name gives 16, and the FRICTION of the block then stores nothing.
    g_pholmMaterialFile.pairA = pholmmaterialFindExact(first);
    g_pholmMaterialFile.pairB = pholmmaterialFindExact(second);
    g_pholmMaterialFile.current = g_pholmMaterialFile.pairA;
}

void pholmmaterialPairFriction(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    const int a = g_pholmMaterialFile.pairA, b = g_pholmMaterialFile.pairB;
    if (!pholmmaterialValid(a) || !pholmmaterialValid(b))
        return;
    // Both orders are written, so a lookup need not sort its indices. The other fields of the two
    // entries stay as they are.
    g_pholmMaterials[a][b].friction = value;
    g_pholmMaterials[b][a].friction = value;
}

void pholmmaterialPop(QoFPar* reader) { QoFParPopCommands(reader); }

constexpr QoFParCommand kPholmMaterialCommands[] = {
    {"NAME", pholmmaterialName},
    {"DENSITY", pholmmaterialDensity},
    {"FRICTION", pholmmaterialFriction},
    {"</MATERIAL>", pholmmaterialEndMaterial},
    {nullptr, nullptr},
};

constexpr QoFParCommand kPholmMaterialPairCommands[] = {
    {"NAMES", pholmmaterialNames},
    {"FRICTION", pholmmaterialPairFriction},
    {"</MATERIALPAIR>", pholmmaterialPop},
    {nullptr, nullptr},
};

void pholmmaterialOpenMaterial(QoFPar* reader) {
    QoFParPushCommands(reader, kPholmMaterialCommands);
}

void pholmmaterialOpenPair(QoFPar* reader) {
    QoFParPushCommands(reader, kPholmMaterialPairCommands);
}

constexpr QoFParCommand kPholmMaterialsCommands[] = {
    {"</MATERIALS>", pholmmaterialPop},
    {"<MATERIAL>", pholmmaterialOpenMaterial},
    {"<MATERIALPAIR>", pholmmaterialOpenPair},
    {nullptr, nullptr},
};

void pholmmaterialOpenMaterials(QoFPar* reader) {
    QoFParPushCommands(reader, kPholmMaterialsCommands);
}

constexpr QoFParCommand kPholmMaterialFileCommands[] = {
    {"<MATERIALS>", pholmmaterialOpenMaterials},
    {nullptr, nullptr},
};

}  // namespace

// The values go by position in PholmMaterialPair; reordering its float members would reassign them
// without a compile error.
PholmMaterial::PholmMaterial() : PholmMaterialPair{{}, 0.5f, 0.0f, 0.1f, 50.0f} {}

// Every world construction runs it, also a level's world made by a load on
// the background runner while the played level's world steps and reads the
// table: only the entries that differ from the defaults are written, so that
// a table that holds them already is only read.
void PholmMaterial_SetDefaults() {
    // The own frictions are kept aside because the table has no place for them: entry [i][0] ends
    // up with the friction of i against material 0. Wood's own value is 0.3, but [1][0] gets
    // sqrt(0.3 x 0.1), about 0.173.
    float own[kPholmMaterialCount];
    for (int i = 0; i < kPholmMaterialCount; ++i) {
        PholmMaterialPair& m = g_pholmMaterials[i][0];
        const PholmMaterialBuiltIn& d = kPholmMaterialBuiltIns[i];
        if (std::strncmp(m.name, d.name, size_t(kPholmMaterialNameSize) - 1) != 0)
            QoStrNCpy(m.name, d.name, kPholmMaterialNameSize);
        if (m.density != d.density)
            m.density = d.density;
        own[i] = d.friction;
    }
    for (int a = 0; a < kPholmMaterialCount; ++a) {
        for (int b = 0; b < kPholmMaterialCount; ++b) {
            const float product = own[a] * own[b];
            // The geometric mean leaves a material against itself at its own value, as Rubber at
            // sqrt(3 x 3) = 3. Rubber on Wood gives sqrt(0.9), about 0.95, and a zero such as
            // Pebble's makes all its pairs zero.
            const float friction = product > 0.0f ? std::sqrt(product) : 0.0f;
            if (g_pholmMaterials[a][b].friction != friction)
                g_pholmMaterials[a][b].friction = friction;
        }
    }
}

// Never null. The pointer leads into the live table, so a write through it after an index out of
// range lands in material 0.
PholmMaterialPair* PholmMaterial_Get(int index) {
    return pholmmaterialValid(index) ? &g_pholmMaterials[index][0] : &g_pholmMaterials[0][0];
}

PholmMaterialPair* PholmMaterial_GetPair(int a, int b) {
    if (!pholmmaterialValid(a) || !pholmmaterialValid(b))
        return &g_pholmMaterials[0][0];
    return &g_pholmMaterials[a][b];
}

void PholmMaterial_SetPair(int a, int b, const PholmMaterialPair& entry) {
    if (!pholmmaterialValid(a) || !pholmmaterialValid(b))
        return;
    // The whole entry is copied, name and density included, so with b = 0 this also replaces
    // material a's own record.
    g_pholmMaterials[a][b] = entry;
    g_pholmMaterials[b][a] = entry;
}

int PholmMaterial_Find(const char* name) {
    for (int i = 0; i < kPholmMaterialCount; ++i)
        if (QoStrICmp(g_pholmMaterials[i][0].name, name) == 0)
            return i;
    // Passed on to PholmMaterial_Get, -1 would answer material 0, so an unknown name has to be
    // told apart before that.
    return -1;
}

void PholmMaterial_Read(QoFPar* reader) {
    QoFParPushCommands(reader, kPholmMaterialFileCommands);
    // The first word of a line picks the handler, which takes its values from the line itself.
    // Lines without a word are skipped.
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
}

bool PholmMaterial_ReadFile(const char* name) {
    QoFPar* reader = QoFParOpen(name);
    if (!reader)
        return false;
    PholmMaterial_Read(reader);
    QoFParClose(reader);
    return true;
}

void PholmMaterial_ResetForTests() {
    // The names go too, so no built-in name is found until PholmMaterial_SetDefaults runs again.
    std::memset(g_pholmMaterials, 0, sizeof(g_pholmMaterials));
    g_pholmMaterialFile = kPholmMaterialFileStart;
}
