// Super characters: the hat, hair and head models of composite characters,
// loaded from scenes in the super-character folder ("chars\super_characters",
// changed by the game configuration's "superchar_path") and shared between
// character types that name the same model.
#pragma once

#include "davade/qo3d/qonamedinst.h"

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
    uint8_t ownership[kSuperCharSlots];
    uint8_t sharers[kSuperCharSlots];  // an owner's count of the types sharing it
};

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

// The loaded character types (a model in the level's table or the global
// one) whose kind word has every bit of kind: at most max into out; the
// count also in *count when given.
int32_t CharList_CollectOfKind(uint32_t kind, int16_t* out, int32_t* count, int32_t max);

void SuperCharsResetForTests();
