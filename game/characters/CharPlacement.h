// Character placement and geometry: the operations through which the game
// places a character, keeps its physics body in step with it and reads its
// geometry. A character's size values come from its type; its centre,
// collision box, top, bottom and feet points and the AI point follow it each
// frame (Char_UpdateCentre). The physics body is in the physics world exactly
// while the character is active.
//
// Every operation takes the character first and does nothing for a null
// character (queries answer 0). Main thread only, apart from CharBody_Alloc's
// free list, which the physics code shares under the physics lock.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Character;
struct GameObject;

// Size limit of the charge meter (seconds of charge).
constexpr float kCharChargeMeterFull = 4.5f;

// abilityFlags bits read by Char_SpendChargeMeter: the character is immune
// to hits, the immunity is overridden, and the meter is spent all the same.
enum : uint32_t {
    kCharAbilityHitImmune = 0x1,
    kCharAbilityHitImmuneOverride = 0x2,
    kCharAbilityAlwaysSpend = 0x4,
};

// controlFlags bit 12: the character is driven by physics.
constexpr uint32_t kCharControlPhysicsDriven = 1u << 12;

// ---- Placement ---------------------------------------------------------------

// Its position (the feet); null for a null character.
QoVec* Char_GetPosition(GameObject* character);
// Sets the position and moves the body (when there is one) to the position
// raised by size factor x bottom offset; the body stays in its world.
void Char_SetPosition(GameObject* character, const QoVec* point);
// Teleports: the position and the move start position take the point; a
// body in a world is taken out, placed as by Char_SetPosition and put back
// into the same world. A physics-driven character (controlFlags bit 12) gets
// bit 0 of pendingFlags; any other has its collisions switched off for at
// least 3.0 s.
void Char_Warp(GameObject* character, const QoVec* point);
// The warp the AI hooks use: (character, point, 0, null, keep-facing flag).
// Puts the character at the point as Char_Warp does; its facing is left as
// it is either way (nothing turns it yet).
void Char_WarpTo(GameObject* character, const QoVec* point, int32_t mode, const void* extra,
                 int32_t keepFacing);
// Sets or clears the active bit (charFlags 0x2000; the `active` byte
// follows it); nothing when it already has the value. Switched on with a body while a world is
// loaded, the body joins the level's physics world; switched off, the body leaves the world it is
// in.
void Char_SetActive(GameObject* character, int32_t on);
// Takes the body out of its world, destroys it (its block goes to the
// character-body free list) and clears the pointer.
void Char_DestroyBody(GameObject* character);
// A constructed Character body: its block from the character-body free list
// (taken under the physics lock, around the pop only), else a new block of
// the physics pool. Null when the pool has nothing left.
Character* CharBody_Alloc();

// Takes the first record of the character array whose charFlags lacks the
// in-use bit and gives it the creation defaults (identity world matrix, scale
// and size factor 1.0, no ground or layer heights, surface bytes and markers
// 255, tilt mode 2, in use and active, relation mask 1 << spawnSlot, ...)
// and its `index`: its place in the array. Then GameObject_UsedCount becomes
// one more than the highest in-use record of the array (its whole length,
// NumGameObjects). Null when every record is in use or there is no array.
// A free record at array place 64 or more is refused (with a warning): a
// character's index is a bit number of 64-bit masks.
constexpr int32_t kCharIndexLimit = 64;
GameObject* Char_Create();
// One more than the highest array index of a record in use (0: none).
extern int32_t GameObject_UsedCount;
// Sets GameObject_UsedCount from the character array as it stands: one more
// than the highest in-use record, 0 with none or without an array.
void Char_RecountUsed();

// ---- Sizes -------------------------------------------------------------------

// Base radius, bottom and top offsets from the type; the height ratio is
// (top - bottom) / (2 x base radius), 0 for a base radius of 0.
void Char_SetSizeFromType(GameObject* character);
// Mass (type mass x scale, times the area's mass factor for a player's
// character while the world has an area), radius, half height and height.
void Char_UpdateSizes(GameObject* character);
// Collision radius and half height (the mounted collision size while fully
// mounted at the type's mount locator), and the AI radius = collision radius
// + 0.05.
void Char_UpdateCollisionSize(GameObject* character);

// ---- Geometry ----------------------------------------------------------------

// Recomputes the centre, the collision box, the top, bottom and feet points
// and the AI point, predicted one frame (GameFrameTime) ahead; nothing for a
// character without a type. Allocates nothing.
void Char_UpdateCentre(GameObject* character);

// How far up Char_UpdateCentre's prediction carries the collision box (and
// the centre, top and bottom points) over where the body stands now: the
// last frame's vertical step. The soles now lie this far under boxMin.y.
// 0 without a character.
float Char_BoxLeadY(const GameObject* character);
// The AI point for the character's current context whose row carries the
// given flag words (the last step of Char_UpdateCentre, which reads the
// flags from the state table).
void Char_AIPointFor(const GameObject* character, uint32_t ctxFlags, uint32_t ctxFlags2,
                     QoVec* out);
// The point `offset` above the character's head (the origin for a null
// character).
void Char_GetHeadPoint(const GameObject* character, QoVec* out, float offset);
// *out = the world matrix, or the locator's matrix when the model has the
// locator and the locators are posed. True when the model has the locator
// (0 to 49).
bool Char_GetLocatorMatrix(GameObject* character, int32_t locator, const QoMtx** out);
// Every active character's distance to the main camera's position.
void Char_UpdateCameraDistances();

// ---- Small accessors ---------------------------------------------------------

// 1 when the character, or its rider, is player-controlled.
int32_t Char_IsPlayerOrRidden(const GameObject* character);
// Stores the AI action request; kind 1 also sets Char_AIActionPending.
void Char_SetAIAction(GameObject* character, GameObject* target, uint8_t kind, uint8_t parameter,
                      float time);
extern int32_t Char_AIActionPending;
// Clears the three flicker-mode bits of renderFlags and sets the flicker time.
void Char_SetFlicker(GameObject* character, float seconds);
constexpr uint32_t kCharRenderFlickerModeBits = 0x7;
// Sets or clears the facing lock (modeFlags bit 18).
void Char_SetFacingLock(GameObject* character, int32_t on);
// Stores value & 7 in bits 17 to 19 of statusWord; returns the bits that
// changed.
uint32_t Char_SetAISlot(GameObject* character, uint32_t value);
// Stores the byte; bit 26 of statusWord set when it is non-zero, cleared
// when zero. Returns the byte.
uint8_t Char_SetAIHeld(GameObject* character, uint8_t value);
// Damage stage 0 to 7 (others change nothing): marked reached, the armour
// bit taken from statusByte bit 2, the current layer-on and layer-off words
// copied.
void Char_ApplyDamageStage(GameObject* character, int32_t stage);

// ---- Charge meter and surface timer --------------------------------------------

// With the request byte 1: the meter grows by the frame time (to 4.5 at
// most) and the request is cleared. Without: a positive meter drains at three
// times the frame time, to 0 at least.
void Char_UpdateChargeMeter(GameObject* character, float frameTime);
// A full meter (4.5) outside a hit-immune moment: the meter becomes 0 and the
// spend byte is returned; otherwise 0.
uint8_t Char_SpendChargeMeter(GameObject* character);
// Meter / 4.5; 0 when empty or for a null character.
float Char_GetChargeFraction(const GameObject* character);
// Counts the surface timer down (to 0); in layer kinds 1 ("water"), 4
// ("snow") and 9 ("swamp") it is set to 1.0.
void Char_UpdateSurfaceTimer(GameObject* character, float frameTime);
bool Char_IsOnTimedSurface(const GameObject* character);

// Puts GameObject_UsedCount and Char_AIActionPending back to 0.
void CharPlacementResetForTests();
