// Super characters: the hat, hair and head models of composite characters,
// loaded from scenes in the super-character folder ("chars\super_characters",
// changed by the game configuration's "superchar_path") and shared between
// character types that name the same model.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;

constexpr int32_t kSuperCharsFolderSize = 64;
constexpr int32_t kSuperCharSlots = 3;  // "hat", "hair", "heads"
constexpr int32_t kSuperCharNameSize = 32;
constexpr int32_t kSuperCharAttachNames = 15;
constexpr int32_t kSuperCharDrawList = 16;

// Ownership bytes of a slot: none, owned, or kSuperCharShared + the index of
// the loaded type that owns the scene. The owner counts its sharers in its
// own byte above kSuperCharOwned.
enum : uint8_t { kSuperCharNone = 0, kSuperCharOwned = 1, kSuperCharShared = 100 };

// A type's super-character record.
struct SuperCharRecord {
    char names[kSuperCharSlots][kSuperCharNameSize];  // "" none
    QoScene* scenes[kSuperCharSlots];
    QoHSpecial specials[kSuperCharSlots];
    int32_t masks[kSuperCharSlots];  // slot mask values, -1 none
    int32_t spare;                   // -1
    // kSuperCharNone; kSuperCharOwned plus the types sharing the scene;
    // kSuperCharShared + the owner's type index.
    uint8_t ownership[kSuperCharSlots];
};

// The records by character type index.
constexpr int32_t kSuperCharTypes = 500;
SuperCharRecord* SuperChars_Record(int32_t type);
// Scenes loaded so far (a reload of an owned slot counts again).
extern int32_t SuperChars_LoadCount;

// Copies a path shorter than 64 characters into the folder; a longer or null
// path leaves it.
void SuperChars_SetFolder(const char* path);
const char* SuperChars_GetFolder();

// The slot names "hat", "hair", "heads" (null outside 0..2); the fifteen
// attachment names and their attachment ids (null / -1 outside 0..14).
const char* SuperChars_SlotName(int32_t slot);
const char* SuperChars_AttachName(int32_t index);
int32_t SuperChars_AttachId(int32_t index);

// Clears the record: no names, scenes or specials, every mask -1.
void SuperChars_ClearRecord(SuperCharRecord* record);

// Loads the slot's model: nothing for a slot without a name or already
// loaded. Another type's record that owns a scene of that name in the slot
// shares it; otherwise the scene "<folder>\<slot>\<name>.gsc" is loaded
// into [*cursor, end) (aligned up to 4) and the named special found in it.
// A path too long for its buffer, a scene that does not load or one without
// the special leaves the slot empty. Whether the slot has its model.
bool SuperChars_LoadSlot(int32_t slot, SuperCharRecord* record, uintptr_t* cursor, uintptr_t end);
// Frees an owned scene (the types sharing it lose the slot too) or lowers
// the owner's count for a shared one; the slot is cleared.
void SuperChars_FreeSlot(int32_t slot, SuperCharRecord* record);
// The three slots of the type's record.
void SuperChars_LoadType(int32_t type, uintptr_t* cursor, uintptr_t end);
void SuperChars_FreeType(int32_t type);

// The renderer's hook for the draw list of attachments (16 entries by
// attachment id); null: none.
extern void (*SuperChars_DrawListHook)(void* const* list);
// Gathers the record's attachments (one per attachment name, in the names'
// order) into the draw list by attachment id and hands it to the renderer
// when any is set; ClearDrawList hands it an empty list.
void SuperChars_SetDrawList(void* const* attachments);
void SuperChars_ClearDrawList();
// Draws the type's loaded slots whose bit the mask allows (the hat, slot 0,
// only when the character shows its own type) at the matrix. The count.
int32_t SuperChars_Draw(int32_t type, const struct GameObject* character, uint32_t mask,
                        const QoMtx* matrix);

// The loaded character types (a model in the level's table or the global
// one) whose kind word has every bit of kind: at most max into out; the
// count also in *count when given.
int32_t CharList_CollectOfKind(uint32_t kind, int16_t* out, int32_t* count, int32_t max);

void SuperCharsResetForTests();
