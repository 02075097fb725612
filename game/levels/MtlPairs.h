// Name hashing, the cache of screen materials shared by pairs of names and
// the cache of files loaded into a level's arena. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct QoMaterial;
struct WorldInfo;

// The hash of a name: from 0x811C9DC5, each character (sign-extended) is
// xor-ed in and the hash multiplied by 0x199933 (QoPakHashName).
uint32_t NameHash(const char* name);

// ---- Materials by name pair ----------------------------------------------------
constexpr int32_t kDisplayMtlSlots = 32;
// The hash a pair requested without names carries.
constexpr uint32_t kDisplayMtlNoNames = 1;

struct DisplayMtlPair {
    uint32_t first;
    uint32_t second;
};
struct DisplayMtlSlot {
    QoMaterial* material;  // null: the slot is free
    DisplayMtlPair pairs[2];
    uint8_t pairCount;  // 1 or 2 for a used slot
};
struct DisplayMtlCache {
    DisplayMtlSlot slots[kDisplayMtlSlots];
};
extern DisplayMtlCache DisplayMaterials_Cache;

// 1 when the material is in one of the slots, else 0 (also for null).
int32_t DisplayMaterials_IsCached(const QoMaterial* material);
// The material of the cache for the key (the material's kind byte) and the
// two names (both given: their hashes; otherwise both 1): a slot of that
// key holding the pair, else a slot of that key with a named first pair and
// a free second one takes the pair, else the first free slot gets a new
// material. Null when every slot is used or no material can be had.
QoMaterial* DisplayMaterials_Get(const char* firstName, const char* secondName, uint8_t key);
// Gives every cached material back and empties the cache.
void DisplayMaterialsResetForTests();

// ---- Files loaded into a level's arena ------------------------------------------
constexpr int32_t kLoadedFileSlots = 16;
constexpr int32_t kLoadedFileNameMax = 128;  // the terminator included

struct LoadedFile {
    const WorldInfo* owner;
    void* data;
    int64_t size;
    char name[kLoadedFileNameMax];
};
extern LoadedFile* LoadedFiles_Slots[kLoadedFileSlots];

// The data of the slot with that owner and name (compared without case),
// else null.
void* LoadedFiles_Find(const WorldInfo* owner, const char* name);
// Finds the file, or loads it into the owner's level arena (the record
// first, then the file's bytes 16-byte aligned) and gives it the first free
// slot. Null for a null owner, an empty or over-long name, a full table or a
// failed load (the arena cursor is then put back).
void* LoadedFiles_Get(WorldInfo* owner, const char* name);
// Clears the slots the owner holds (their memory goes with the arena).
void LoadedFiles_Release(const WorldInfo* owner);
void LoadedFilesResetForTests();

// ---- A named special of a scene -------------------------------------------------
struct SceneSpecialRef {
    char name[32];
    QoHSpecial handle;  // set for handle.scene when found
};
// 1 when the handle is set for the world's level scene already, or when the
// scene has a special of the record's name (the handle is then filled); else
// 0 (also for a null record or world).
int32_t Scene_ResolveSpecial(SceneSpecialRef* record, const WorldInfo* world);
