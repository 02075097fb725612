// Boomerang aiming. A character whose type carries a boomerang type aims by
// holding the action button: it enters "Boomerang" (or "GrappleBoomerang"
// on a grapple), a cursor appears at the character on the screen, the stick
// steers it and a fading trail of marker glyphs follows it. Each character
// aims through its boomerang record, taken from a pool of 32 carved at
// start-up. Nothing adds targets to a record here, so letting go of the
// button ends the aim without a throw.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameMessageRequest;
struct GameObject;

// A boomerang type: rows of a table ended by a null name.
struct BoomerangType {
    const char* name;
    int16_t modelIndex;      // entry of the level model table, -1 none
    int16_t glowModelIndex;  // -1 none
    const char* markerText;
    uint8_t extra[6];
    uint8_t red, green, blue;  // the marker colour
};
// The game's boomerang types.
extern const BoomerangType Boomerang_GameTypes[];

constexpr int32_t kBoomerangRecords = 32;
constexpr int32_t kBoomerangTrail = 8;
constexpr int32_t kBoomerangTargets = 10;
// The block carved ahead of the records.
constexpr int32_t kBoomerangBlockBytes = 4224;

struct BoomerangTarget {
    void* object;
    const QoVec* point;  // the target point followed
    uint8_t kind;
    uint8_t flag;
    QoVec at;
};

struct alignas(16) BoomerangRecord {
    const BoomerangType* type;
    BoomerangTarget targets[kBoomerangTargets];
    QoVec cursor;                  // screen x, y and 1.0
    QoVec trail[kBoomerangTrail];  // newest first
    QoVec velocity;                // the cursor's
    GameObject* thrower;
    float timer;
    int32_t trailCount;
    uint8_t targetCount;
    uint8_t flying;
    uint8_t flag;
};

// The installed type table and the record pool (null before the start-up
// step, or when the permanent buffer had no room).
extern const BoomerangType* Boomerang_Types;
extern BoomerangRecord* Boomerang_Records;

// Start-up: carves the 4224-byte block and the 32 records from the
// permanent buffer between *cursor and end (each at a 16-byte boundary,
// zeroed; nothing when they do not fit) and stores the type table.
void BoomerangSys_Init(const BoomerangType* types, uintptr_t* cursor, uintptr_t* end);
// The type of that name (without regard to case); null none.
const BoomerangType* Boomerang_FindType(const char* name);
// Clears every record (a level start).
void Boomerang_ClearAll();
// Clears the record's flying, target-count and flag bytes, its type, its
// thrower and its trail count.
void Boomerang_Clear(BoomerangRecord* record);
// An object goes away: records it threw are cleared and it leaves every
// record's target list.
void Boomerang_ForgetObject(const void* object);
// 1 when the character has a record whose flag byte is 0.
int32_t Boomerang_HasRecordFlag(const GameObject* character);
// The two model indices of the type's boomerang type; nothing for -1, an
// unknown type or a type without one.
void CharType_BoomerangModels(int32_t typeIndex, int16_t* model, int16_t* glowModel);
// The locator the cursor starts at: the first hand locator on a grapple
// when the model has it, else the type's throw locator; -1 none.
int32_t Boomerang_ThrowLocator(GameObject* character);
// 1 when aiming starts.
int32_t Boomerang_StartAim(GameObject* character);
// The cursor back at the character (its throw locator when posed).
void Boomerang_ResetCursor(GameObject* character);
// Once a frame for a boomerang-carrying character.
void Boomerang_Update(GameObject* character);
// Draws the trail and the cursor through the game messages; the request is
// filled here.
void Boomerang_DrawTrail(GameObject* character, GameMessageRequest* request, int32_t alpha,
                         float scale);
// The colour and text of the character's markers (text may be null).
void Char_MarkerColour(const GameObject* character, uint8_t* red, uint8_t* green, uint8_t* blue,
                       const char** text);

void BoomerangResetForTests();
