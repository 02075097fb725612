/*
 * Keeps two fixed global tables, one of materials and one of loaded files, and searches them
 * linearly by key. A material request tries an exact match, then a shared slot, then a new
 * material. A file request goes through LoadedFiles_Find before it loads anything, and its record
 * lives in the owner's arena while the table holds only a pointer to it. LoadedFiles_Release must
 * therefore run before that arena memory is reused, or later searches would read stale records.
 */
#include "game/levels/MtlPairs.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopak.h"
#include "game/flow/gameflow.h"
#include "game/maths/gameprobe.h"

constinit DisplayMtlCache DisplayMaterials_Cache = {};
constinit LoadedFile* LoadedFiles_Slots[kLoadedFileSlots] = {};

// A null name hashes like the empty string.
uint32_t NameHash(const char* name) { return QoPakHashName(name ? name : ""); }

int32_t DisplayMaterials_IsCached(const QoMaterial* material) {
    if (!material)
        return 0;
    for (const DisplayMtlSlot& slot : DisplayMaterials_Cache.slots)
        if (slot.material == material)
            return 1;
    return 0;
}

static bool MtlPairsSame(const DisplayMtlPair& a, uint32_t first, uint32_t second) {
    return a.first == first && a.second == second;
}

QoMaterial* DisplayMaterials_Get(const char* firstName, const char* secondName, uint8_t key) {
    const bool named = firstName && secondName;
    const uint32_t first = named ? NameHash(firstName) : kDisplayMtlNoNames;
    const uint32_t second = named ? NameHash(secondName) : kDisplayMtlNoNames;
    DisplayMtlSlot* slots = DisplayMaterials_Cache.slots;
    // Every slot is checked for the exact pair before any slot is changed, so a repeated request
    // returns the same material and uses no more room.
    for (int32_t i = 0; i < kDisplayMtlSlots; ++i) {
        DisplayMtlSlot& slot = slots[i];
        if (!slot.material || slot.material->kind != key)
            continue;
        for (int32_t p = 0; p < slot.pairCount; ++p)
            if (MtlPairsSame(slot.pairs[p], first, second))
                return slot.material;
    }
    for (int32_t i = 0; i < kDisplayMtlSlots; ++i) {
        DisplayMtlSlot& slot = slots[i];
        if (!slot.material || slot.material->kind != key || slot.pairCount != 1)
            continue;
        const uint32_t held = slot.pairs[0].first;
        // Only the first hashes are compared: a slot holding (A, B) accepts (C, D) but not (A, D),
        // which moves on to another slot. Unnamed pairs never share, on either side.
        if (held != kDisplayMtlNoNames && held != first && first != kDisplayMtlNoNames) {
            slot.pairs[1] = {first, second};
            slot.pairCount = 2;
            return slot.material;
        }
    }
    for (int32_t i = 0; i < kDisplayMtlSlots; ++i) {
        DisplayMtlSlot& slot = slots[i];
        if (slot.material)
            continue;
        QoMaterial* material = QoMtlCreate(-1, 0);
        if (!material)
            return nullptr;
        // The kind is set before QoMtlUpdate so that the update sees it; later lookups compare
        // this same byte.
        material->kind = key;
        QoMtlUpdate(material);
        slot.material = material;
        slot.pairs[0] = {first, second};
        slot.pairs[1] = {};
        slot.pairCount = 1;
        return material;
    }
    return nullptr;
}

void DisplayMaterialsResetForTests() {
    for (DisplayMtlSlot& slot : DisplayMaterials_Cache.slots)
        if (slot.material)
            QoMtlRelease(slot.material);
    DisplayMaterials_Cache = {};
}

void* LoadedFiles_Find(const WorldInfo* owner, const char* name) {
    if (!name)
        return nullptr;
    for (LoadedFile* file : LoadedFiles_Slots)
        if (file && file->owner == owner && QoStrICmp(file->name, name) == 0)
            return file->data;
    return nullptr;
}

void* LoadedFiles_Get(WorldInfo* owner, const char* name) {
    if (!owner || !name || !name[0] || QoStrLen(name) >= kLoadedFileNameMax)
        return nullptr;
    if (void* found = LoadedFiles_Find(owner, name))
        return found;
    int32_t freeSlot = -1;
    // The slot is chosen before the arena is touched, so a full table leaves the cursor where it
    // was.
    for (int32_t i = 0; i < kLoadedFileSlots && freeSlot < 0; ++i)
        if (!LoadedFiles_Slots[i])
            freeSlot = i;
    if (freeSlot < 0)
        return nullptr;
    // Taken before the record is carved, so a failed load gives back the record's space too.
    const uintptr_t saved = owner->arenaCursor;
    auto* file = static_cast<LoadedFile*>(
        ArenaAlloc16(&owner->arenaCursor, &owner->arenaEnd, sizeof(LoadedFile)));
    if (!file)
        return nullptr;
    uintptr_t address = owner->arenaCursor;
    const int64_t size = QoFileLoadAt(name, &address, owner->arenaEnd, 16);
    if (size < 0) {
        owner->arenaCursor = saved;
        return nullptr;
    }
    // The cursor moves past the data: 100 bytes loaded at 0x1000 leave it at 0x1064. A size of 0
    // also counts as loaded and keeps its slot.
    owner->arenaCursor = address + uintptr_t(size);
    file->owner = owner;
    file->data = reinterpret_cast<void*>(address);
    file->size = size;
    QoStrNCpy(file->name, name, kLoadedFileNameMax);
    // Stored last, so searches never meet a half-filled record.
    LoadedFiles_Slots[freeSlot] = file;
    return file->data;
}

void LoadedFiles_Release(const WorldInfo* owner) {
    for (LoadedFile*& file : LoadedFiles_Slots)
        if (file && file->owner == owner)
            file = nullptr;
}

void LoadedFilesResetForTests() {
    for (LoadedFile*& file : LoadedFiles_Slots)
        file = nullptr;
}

int32_t Scene_ResolveSpecial(SceneSpecialRef* record, const WorldInfo* world) {
    if (!record || !world)
        return 0;
    // A handle set for another scene does not count and is looked up again by name.
    if (record->handle.scene && record->handle.scene == world->levelScene && record->handle.entry)
        return 1;
    record->name[sizeof(record->name) - 1] = 0;  // data may fill the name to the end
    return QoSpecialFind(world->levelScene, &record->handle, record->name) ? 1 : 0;
}
