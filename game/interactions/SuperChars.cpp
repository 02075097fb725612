/*
 * Fills a character type's three model slots by borrowing the scene of another type that names the
 * same model, or else by loading one into the caller's arena, and draws them at a given matrix.
 * The record table is the shared state, and a slot's ownership byte decides what freeing it does.
 * Names must be in a record before SuperChars_LoadType runs, and the order in which types load
 * decides which of them owns a scene. Separately, attachments are sorted into the renderer's draw
 * list, and loaded types are collected by kind.
 */
#include "game/interactions/SuperChars.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qostr.h"
#include "game/characters/CharModels.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"

#include <cstdio>
#include <cstring>

namespace {

// SuperCharsResetForTests restores this text; the initialiser of g_superCharsFolder spells it out
// again, so change both together.
constexpr char kSuperCharsDefaultFolder[] = "chars\\super_characters";
// Also the subfolder names in scene paths: slot 2 with the name "x" loads
// "chars\super_characters\heads\x.gsc" under the default folder.
constexpr const char* kSuperCharSlotNames[kSuperCharSlots] = {"hat", "hair", "heads"};
// "glasses" stands at both 11 and 12, with ids 12 and 13, so a name alone does not identify an
// entry.
constexpr const char* kSuperCharAttachNameTable[kSuperCharAttachNames] = {
    "hat",  "hair", "heads",  "cape",    "arm",     "hand",      "body",  "back",
    "hips", "leg",  "beards", "glasses", "glasses", "headbacks", "skirts"};
// Runs parallel to the names. The ids are 1 to 15, each used once, so no attachment overwrites
// another in the draw list and its entry 0 stays null.
constexpr int32_t kSuperCharAttachIdTable[kSuperCharAttachNames] = {8, 9, 4,  10, 2,  3,  1, 7,
                                                                    6, 5, 11, 12, 13, 14, 15};

constinit char g_superCharsFolder[kSuperCharsFolderSize] = "chars\\super_characters";
SuperCharRecord g_superCharRecords[kSuperCharTypes] = {};

// 99: the owner itself plus 98 sharers. One more would reach kSuperCharShared, and the count would
// read as a sharer's mark.
constexpr uint8_t kSuperCharMostSharers = kSuperCharShared - 1;

bool SuperCharSlotOk(int32_t slot, const SuperCharRecord* record) {
    return record && slot >= 0 && slot < kSuperCharSlots;
}

// Frees nothing and adjusts no count, so the caller does that first. The name stays, which lets
// the slot be loaded again.
void SuperCharEmpty(int32_t slot, SuperCharRecord* record) {
    record->scenes[slot] = nullptr;
    QoSpecialClear(&record->specials[slot]);
    record->ownership[slot] = kSuperCharNone;
}

}  // namespace

constinit int32_t SuperChars_LoadCount = 0;
void (*SuperChars_DrawListHook)(void* const* list) = nullptr;

SuperCharRecord* SuperChars_Record(int32_t type) {
    return type >= 0 && type < kSuperCharTypes ? &g_superCharRecords[type] : nullptr;
}

void SuperChars_SetFolder(const char* path) {
    // 63 characters and the terminator just fill the buffer.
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

// Drops the scene pointers without freeing them or lowering an owner's count; slots still in use
// go through SuperChars_FreeSlot first.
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

bool SuperChars_LoadSlot(int32_t slot, SuperCharRecord* record, uintptr_t* cursor, uintptr_t end) {
    if (!SuperCharSlotOk(slot, record) || !record->names[slot][0])
        return false;
    // Loading again over a filled slot would lose its scene and count a sharer twice.
    if (record->scenes[slot] || record->ownership[slot] != kSuperCharNone)
        return record->scenes[slot] != nullptr;
    for (int32_t i = 0; i < kSuperCharTypes; ++i) {
        SuperCharRecord& owner = g_superCharRecords[i];
        // Only an owner's slot is borrowed from, never a sharer's, so the count is kept in one
        // place. The name comparison is case-sensitive.
        if (&owner == record || !owner.scenes[slot] || owner.ownership[slot] == kSuperCharNone ||
            owner.ownership[slot] >= kSuperCharShared ||
            std::strcmp(owner.names[slot], record->names[slot]) != 0)
            continue;
        if (owner.ownership[slot] >= kSuperCharMostSharers)
            break;  // no room in the owner's count: this type loads its own
        // An owner with two sharers holds 3.
        ++owner.ownership[slot];
        record->scenes[slot] = owner.scenes[slot];
        record->specials[slot] = owner.specials[slot];
        record->ownership[slot] = uint8_t(kSuperCharShared + i);
        return true;
    }
    // Without a cursor a slot can still be filled by sharing, just not by loading.
    if (!cursor)
        return false;
    char path[128];
    const int written = std::snprintf(path, sizeof path, "%s\\%s\\%s.gsc", g_superCharsFolder,
                                      kSuperCharSlotNames[slot], record->names[slot]);
    // With terminated names the longest path is 63 + 1 + 5 + 1 + 31 + 4 = 105 characters, so this
    // matters only if the size constants grow.
    if (written < 0 || size_t(written) >= sizeof path)
        return false;
    // Works on a copy (0x1001 becomes 0x1004, 0x1004 stays). The caller's cursor moves only once
    // the special is found, so a failed load leaves its arena position as it was.
    uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    if (at > end)
        return false;
    QoScene* scene = QoSceneLoadToArena(&at, end, path);
    if (!scene)
        return false;
    QoHSpecial special;
    if (!QoSpecialFind(scene, &special, record->names[slot])) {
        QoSceneFree(scene);
        return false;
    }
    *cursor = at;
    record->scenes[slot] = scene;
    record->specials[slot] = special;
    record->ownership[slot] = kSuperCharOwned;
    ++SuperChars_LoadCount;
    return true;
}

void SuperChars_FreeSlot(int32_t slot, SuperCharRecord* record) {
    if (!SuperCharSlotOk(slot, record))
        return;
    const uint8_t own = record->ownership[slot];
    if (own >= kSuperCharShared) {
        if (SuperCharRecord* owner = SuperChars_Record(own - kSuperCharShared))
            if (owner->ownership[slot] > kSuperCharOwned &&
                owner->ownership[slot] < kSuperCharShared)
                --owner->ownership[slot];
    } else if (own != kSuperCharNone) {
        // The types sharing the scene lose it with its owner.
        const auto at = reinterpret_cast<uintptr_t>(record);
        const auto first = reinterpret_cast<uintptr_t>(g_superCharRecords);
        const uintptr_t index = (at - first) / sizeof(SuperCharRecord);
        if (own > kSuperCharOwned && at >= first && index < uintptr_t(kSuperCharTypes))
            for (SuperCharRecord& other : g_superCharRecords)
                if (other.ownership[slot] == kSuperCharShared + index)
                    SuperCharEmpty(slot, &other);
        QoSceneFree(record->scenes[slot]);
    }
    SuperCharEmpty(slot, record);
}

// A slot that fails does not stop the next ones, and its result is not reported; an invalid type
// does nothing.
void SuperChars_LoadType(int32_t type, uintptr_t* cursor, uintptr_t end) {
    SuperCharRecord* r = SuperChars_Record(type);
    for (int32_t slot = 0; r && slot < kSuperCharSlots; ++slot)
        SuperChars_LoadSlot(slot, r, cursor, end);
}

void SuperChars_FreeType(int32_t type) {
    SuperCharRecord* r = SuperChars_Record(type);
    for (int32_t slot = 0; r && slot < kSuperCharSlots; ++slot)
        SuperChars_FreeSlot(slot, r);
}

void SuperChars_SetDrawList(void* const* attachments) {
    void* list[kSuperCharDrawList] = {};
    bool any = false;
    for (int32_t i = 0; attachments && i < kSuperCharAttachNames; ++i) {
        list[kSuperCharAttachIdTable[i]] = attachments[i];
        any = any || attachments[i];
    }
    // With nothing attached the hook is not called, so dropping an earlier list takes
    // SuperChars_ClearDrawList. The list is a local array, valid only during the call.
    if (any && SuperChars_DrawListHook)
        SuperChars_DrawListHook(list);
}

void SuperChars_ClearDrawList() {
    void* const list[kSuperCharDrawList] = {};
    if (SuperChars_DrawListHook)
        SuperChars_DrawListHook(list);
}

int32_t SuperChars_Draw(int32_t type, const GameObject* character, uint32_t mask,
                        const QoMtx* matrix) {
    const SuperCharRecord* r = SuperChars_Record(type);
    int32_t drawn = 0;
    for (int32_t slot = 0; r && matrix && slot < kSuperCharSlots; ++slot) {
        // Bit n stands for slot n: mask 5 allows the hat and the heads but not the hair.
        if (!(mask & (1u << slot)) || !r->scenes[slot] || !QoSpecialExists(&r->specials[slot]))
            continue;
        // A null character skips this test, so the hat is drawn then.
        if (slot == 0 && character && character->typeIndex != type)
            continue;
        QoSpecialDraw(&r->specials[slot], matrix, 0);
        ++drawn;
    }
    return drawn;
}

// A zero kind or a null out collects nothing. The count is what was written, so a result equal to
// max may mean that more types match.
int32_t CharList_CollectOfKind(uint32_t kind, int16_t* out, int32_t* count, int32_t max) {
    int32_t n = 0;
    const CharModelTable* level = WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
    for (int32_t i = 0; kind && out && i < CharList_Count() && n < max; ++i) {
        const CharTypeInfo* t = CharList_Get(i);
        // All bits are required: kind 6 accepts flags 14 but not 4.
        if (t && (t->kindFlags & kind) == kind && CharModels_GetLevelFirst(level, i))
            out[n++] = int16_t(i);
    }
    if (count)
        *count = n;
    return n;
}

// Forgets the scenes without freeing them and leaves SuperChars_DrawListHook as it is.
void SuperCharsResetForTests() {
    for (SuperCharRecord& r : g_superCharRecords)
        SuperChars_ClearRecord(&r);
    SuperChars_LoadCount = 0;
    QoStrNCpy(g_superCharsFolder, kSuperCharsDefaultFolder, kSuperCharsFolderSize);
}
