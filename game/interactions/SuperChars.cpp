#include "game/interactions/SuperChars.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "game/characters/CharModels.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"

#include <cstring>

namespace {

constexpr char kSuperCharsDefaultFolder[] = "chars\\super_characters";
constexpr const char* kSuperCharSlotNames[kSuperCharSlots] = {"hat", "hair", "heads"};
constexpr const char* kSuperCharAttachNameTable[kSuperCharAttachNames] = {
    "hat",  "hair", "heads",  "cape",    "arm",     "hand",      "body",  "back",
    "hips", "leg",  "beards", "glasses", "glasses", "headbacks", "skirts"};
constexpr int32_t kSuperCharAttachIdTable[kSuperCharAttachNames] = {8, 9, 4,  10, 2,  3,  1, 7,
                                                                    6, 5, 11, 12, 13, 14, 15};

constinit char g_superCharsFolder[kSuperCharsFolderSize] = "chars\\super_characters";

}  // namespace

void SuperChars_SetFolder(const char* path) {
    if (path && std::strlen(path) < kSuperCharsFolderSize)
        QoStrNCpy(g_superCharsFolder, path, kSuperCharsFolderSize);
}

const char* SuperChars_GetFolder() { return g_superCharsFolder; }

const char* SuperChars_SlotName(int32_t slot) {
    return slot >= 0 && slot < kSuperCharSlots ? kSuperCharSlotNames[slot] : nullptr;
}

const char* SuperChars_AttachName(int32_t index) {
    return index >= 0 && index < kSuperCharAttachNames ? kSuperCharAttachNameTable[index] : nullptr;
}

int32_t SuperChars_AttachId(int32_t index) {
    return index >= 0 && index < kSuperCharAttachNames ? kSuperCharAttachIdTable[index] : -1;
}

void SuperChars_ClearRecord(SuperCharRecord* record) {
    if (!record)
        return;
    std::memset(record, 0, sizeof *record);
    for (QoHSpecial& s : record->specials)
        QoSpecialClear(&s);
    for (int32_t& m : record->masks)
        m = -1;
    record->spare = -1;
}

int32_t CharList_CollectOfKind(uint32_t kind, int16_t* out, int32_t* count, int32_t max) {
    int32_t n = 0;
    const CharModelTable* level = WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
    for (int32_t i = 0; kind && out && i < CharList_Count() && n < max; ++i) {
        const CharTypeInfo* t = CharList_Get(i);
        if (t && (t->kindFlags & kind) == kind && CharModels_GetLevelFirst(level, i))
            out[n++] = int16_t(i);
    }
    if (count)
        *count = n;
    return n;
}

void SuperCharsResetForTests() {
    QoStrNCpy(g_superCharsFolder, kSuperCharsDefaultFolder, kSuperCharsFolderSize);
}
