// The per-frame placement of the characters' models: every active
// character's world matrix, its shadow matrix and its mirrored matrix for
// reflecting water, built in place in the level's array once a frame after
// the characters have moved; the world matrix of an object that follows a
// physics body; the flag word of a character's physics body; and the timer
// that keeps a character's collisions off for a while.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct GameObject;

// modeFlags bits of the matrix pass.
enum : uint32_t {
    kCharModeFootLift = 0x100,    // the base point is raised by scale x the foot offset
    kCharModeShadow = 0x40,       // the character casts a shadow
    kCharModeNotDrawn = 0x800,    // set until the matrix pass has built a drawable matrix
    kCharModeInstance = 0x20000,  // set while Char_DrawInstance draws
};

// tailFlags bit: the character is drawn lit (special draw modes, the
// always-lit type).
constexpr uint32_t kCharTailLit = 0x4;
// moveFlags2 bit: shadowMtx holds this frame's shadow matrix.
constexpr uint32_t kCharMove2ShadowValid = 0x800000;
// moveFlags5 bit: the vehicle code adjusts the character's matrices.
constexpr uint32_t kCharMove5VehicleMatrix = 0x1000;
// stateFlags1 bit: the character is hidden.
constexpr uint32_t kCharState1Hidden = 0x20;
// stateFlags2 bit: the character's instance was posed this frame.
constexpr uint32_t kCharState2Posed = 0x80;
// The row of the character-state table of the second "ZappedByFloor".
constexpr int32_t kCharZappedByFloorSecondRow = 105;

// The matrix pass over the level's array, in array order (see the source for
// its steps). Run once per frame by the level update, after the characters'
// update and before drawing. A character that is skipped, hidden or of zero
// scale keeps kCharModeNotDrawn and costs nothing further.
void Chars_BuildMatrices();

// The flag word of the object a character's teleport uses (flag 2: the
// character shows during the teleport's first stage).
using CharOrientTeleportFn = uint32_t (*)(const GameObject* ch);

// What the matrix pass reads of the level and the game besides the records.
struct CharOrientSettings {
    // The direction drop-ins and drop-outs move along (turned by the
    // character's rotation).
    QoVec dropVector;
    // Mirrored copies are built while this is above a character's
    // reflectFade.
    float reflectionLimit;
    // The level's visibility table: bit i hides character index i (for
    // characters whose moveFlags1 has bit 28).
    uint64_t hiddenMask;
    // The type that is always drawn lit, -1 none.
    int32_t alwaysLitType;
    // The teleport object's flags (null: none shows).
    CharOrientTeleportFn teleportObjectFlags;
};
extern CharOrientSettings CharOrient_Settings;

// Matrix-pass counters, so that callers can see what a frame built.
struct CharOrientCounters {
    int32_t built;     // world matrices built
    int32_t drawable;  // characters left drawable
    int32_t mirrored;  // mirrored matrices built
    int32_t shadowed;  // shadow matrices built
};
extern CharOrientCounters CharOrient_Counters;

// An object whose world matrix follows a physics body (a character's
// aligned object is one of these).
struct BodyObject {
    QoMtx matrix;
    Entity* body;        // null: nothing to follow
    float heightOffset;  // added to the translation's height
    uint8_t matrixLocked;
    uint8_t kind;     // 2: a character's rotation may follow it
    uint8_t present;  // 0: the object is not in the level
};
// The objects characters may follow, by a character's alignedObject byte
// (0 none); the level fills them. A vehicle whose character names one rides
// it (Vehicle_UpdateCarrier).
constexpr int32_t kCharAlignedObjects = 32;
extern BodyObject* CharAligned_Objects[kCharAlignedObjects];
// The object of the character's alignedObject byte when it is present and of
// kind 2, else null.
BodyObject* Char_AlignedObject(const GameObject* ch);

// Unless the object's matrix is locked: the body's matrix copied into the
// object's, raised by the height offset; then column 3 becomes (0, 0, 0, 1).
// Nothing for a null object or one without a body.
void ObjMtx_SyncFromBody(BodyObject* obj);

// Sets or clears one bit of the flag word of the character's physics body;
// the body is refreshed in its world when the word changed. Nothing without
// a character or body.
void Char_BodySetFlag(GameObject* ch, uint32_t bit);
void Char_BodyClearFlag(GameObject* ch, uint32_t bit);
// Flag 0x20 on every character body of the level's array (once a frame).
void Chars_BodiesMarkAll();
constexpr uint32_t kCharBodyMarkFlag = 0x20;

// The collision-off timer (collisionOffTime). While it runs the body passes
// through (its pass-through byte) and queries the world in mode 2; when it
// runs out (and the body no longer passes through) the mode returns to 0.
// In "Flatten" the timer is held at 1. A character whose vehicle code takes
// its matrices (moveFlags5 0x1000) on a type that asks for it is handed to
// the vehicle code and queries in mode 8.
void Char_UpdateCollisionOff(GameObject* ch);
// Raises the timer to at least `seconds`, sets the pass-through byte and
// runs the update. Nothing for a null character.
void Char_SetCollisionOff(GameObject* ch, float seconds);

// The world-query modes of a character body.
enum : uint8_t {
    kCharQueryNormal = 0,
    kCharQueryPassThrough = 2,
    kCharQueryVehicle = 8,
};

void CharOrientResetForTests();
