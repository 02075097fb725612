// What the character resets and the release from gizmos ask of the character
// actions and interactions before those exist: the per-type resets and
// set-up step of the action code, the control mode, the ride drop, the type
// mark, the releases from the whip, the push family and the barrel, and the
// deletion of effect-slot objects. Each call
// notes itself in the seam log (davade/qocore/qoseams.h) and is counted in
// CharResetSeams_Record; answers come from the record, which tests may
// script.
#pragma once

#include <cstdint>

struct GameObject;

// ---- The action code's per-type steps ----------------------------------------
// The two per-type resets a type reset starts with, and the behaviour pieces'
// per-type reset it ends with.
void CharAction_TypeReset(GameObject* ch);
void CharAction_TypeReset2(GameObject* ch);
void CharBehaviour_TypeReset(GameObject* ch);
// The action code's set-up step of a type assignment.
void CharAction_SetupStep(GameObject* ch);
// Applies the 3-bit control mode (bits 5 to 7 of controlFlags) at once.
void CharControl_ApplyMode(GameObject* ch, int32_t mode);
// Drops the ride the character holds (flag 1: at once).
void Char_DropRide(GameObject* ch, int32_t flag);
// The type's mark word: the record's answer (0 at start); a type reset
// copies its bit 0.
int32_t CharType_Mark(int32_t typeId);
// The game's default AI reach distance, the default movement range that
// "SetDefaultMovementRange" sets (0 at start; above 0 it switches the reach
// flag on).
extern float CharAction_DefaultReach;

// ---- Anims and releases ----------------------------------------------------------
// Each lets the character go from what it uses; nothing when it uses none.
void Whip_ReleaseCharacter(GameObject* ch);

// ---- Effect slots ------------------------------------------------------------------
// Deletes an effect-slot object through the editor class registry.
void CharEffectSlot_Delete(void* object);

struct CharResetSeamsRecord {
    int32_t typeResets = 0;  // CharAction_TypeReset calls
    int32_t controlModes = 0;
    int32_t lastControlMode = -1;
    int32_t rideDrops = 0;
    int32_t markAnswer = 0;  // what CharType_Mark answers
    int32_t deletedSlots = 0;
    void* lastDeleted = nullptr;
};
extern CharResetSeamsRecord CharResetSeams_Record;

void CharResetSeamsResetForTests();
