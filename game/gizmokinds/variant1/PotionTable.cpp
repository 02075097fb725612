/*
 * Fills the mixers' potion table from a text file at start-up and looks its records up by name or
 * index. InitPotionTable publishes the arena block through one file-wide pointer before
 * PotionTable_read fills it from index 0 upward, and both look-ups give null until that pointer is
 * set. The 3-D font set-up is independent of the table and needs only the text system's fonts.
 */
#include "game/gizmokinds/variant1/PotionTable.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/maths/gameprobe.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t kPotionFontSize = 76;
constexpr int32_t kPotionFontStyle = 2;

MixRecipe* g_potionTable = nullptr;

// Copies at most the record field's 31 characters and its terminator: a
// longer name is cut.
void PotionTable_copyName(char* field, const char* text) {
    // strncpy writes no terminator when the text fills all 31 characters, so the last byte is set
    // by hand. A null text gives an empty name.
    std::strncpy(field, text ? text : "", kMixRecipeNameSize - 1);
    field[kMixRecipeNameSize - 1] = '\0';
}

void PotionTable_setDefault(MixRecipe* r) {
    PotionTable_copyName(r->name, "default_potion");
    PotionTable_copyName(r->ingredients[0].name, "default_ingredient");
    r->ingredients[0].count = 1;
    r->ingredientCount = 1;
    r->defaultTime = kPotionDefaultTime;
}

// The next word of the line, cut to a record name.
void PotionTable_wordInto(QoFPar* reader, char* field) {
    char word[kMixRecipeNameSize] = {};
    QoFParCopyWord(reader, word, kMixRecipeNameSize);
    PotionTable_copyName(field, word);
}

void PotionTable_read(QoFPar* reader, MixRecipeCallback hook) {
    // Null until the first "name" line, so ingredient and time lines above it are dropped.
    MixRecipe* current = nullptr;
    int32_t used = 0;
    bool full = false;  // a 13th "name": its lines belong to no potion
    char key[16];
    while (QoFParGetLine(reader) > 0) {
        if (!QoFParCopyWord(reader, key, sizeof key))
            continue;
        if (!QoStrICmp(key, "name")) {
            if (used >= kPotionTableSize) {
                full = true;
                current = nullptr;
                continue;
            }
            current = &g_potionTable[used++];
            PotionTable_wordInto(reader, current->name);
            current->defaultTime = kPotionDefaultTime;
            // The hook runs before the potion's other lines are read: it sees the name and the
            // default time, but no ingredients from the file yet.
            if (hook)
                hook(current);
        } else if (!QoStrICmp(key, "ingredient")) {
            if (!current || full || current->ingredientCount >= kMixRecipeIngredients)
                continue;
            MixIngredient& in = current->ingredients[current->ingredientCount++];
            PotionTable_wordInto(reader, in.name);
            const int32_t count = QoFParGetInt(reader);
            // The count is stored in one byte, so it is clamped first: 0 or -4 becomes 1, and 300
            // becomes 255 instead of wrapping to 44.
            in.count = uint8_t(count <= 0 ? 1 : count > 255 ? 255 : count);
        } else if (!QoStrICmp(key, "time")) {
            if (!current || full)
                continue;
            const float t = QoFParGetFloat(reader);
            current->defaultTime = t > 0.0f ? t : kPotionDefaultTime;
        }
    }
}

}  // namespace

MixerFont3D Mixer_Font3D;

void GizmoInterfaceMixer::InitFont3D(uintptr_t*, uintptr_t*) {
    // The text system makes the 3-D variant beside the game's text font.
    if (!ApiText_GetMainFont())
        return;
    Mixer_Font3D.font = ApiText_Get3DFont() ? ApiText_Get3DFont() : ApiText_GetMainFont();
    Mixer_Font3D.size = kPotionFontSize;
    Mixer_Font3D.style = kPotionFontStyle;
}

int32_t GizmoInterfaceMixer::InitPotionTable(const char* fileName, MixRecipeCallback hook,
                                             uintptr_t* cursor, uintptr_t* end) {
    auto* table = static_cast<MixRecipe*>(
        ArenaAlloc16(cursor, end, uint32_t(sizeof(MixRecipe) * kPotionTableSize)));
    if (!table)
        return 0;
    // Arena memory is raw; constructing all 12 records leaves the unused ones with the empty name
    // that ends the search in PotionTable_Find.
    for (int32_t i = 0; i < kPotionTableSize; ++i)
        new (&table[i]) MixRecipe{};
    // Must be set before the read, which writes through this pointer.
    g_potionTable = table;
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader) {
        PotionTable_setDefault(&table[0]);
        return 1;
    }
    PotionTable_read(reader, hook);
    QoFParClose(reader);
    return 1;
}

MixRecipe* PotionTable_Find(const char* name) {
    if (!g_potionTable || !name)
        return nullptr;
    // The index bound ends the search when all 12 records are used and no empty name follows.
    for (int32_t i = 0; i < kPotionTableSize && g_potionTable[i].name[0]; ++i)
        if (!QoStrCmp(g_potionTable[i].name, name))
            return &g_potionTable[i];
    return nullptr;
}

MixRecipe* PotionTable_Record(int32_t index) {
    if (!g_potionTable || index < 0 || index >= kPotionTableSize)
        return nullptr;
    return &g_potionTable[index];
}

void PotionTableResetForTests() {
    g_potionTable = nullptr;
    Mixer_Font3D = MixerFont3D{};
}
