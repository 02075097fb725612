// The character's ground probe and what reads it: every frame a character
// probes what lies below it (the ground's height, surface and slope, the
// water or volume layer it may stand in, a reflection height and the
// ceiling), the water and mud tests read the results, characters are put
// onto the ground, and slippy surfaces make them slide. A height of
// kGameObjectNoGround (2,000,000) means that nothing was found.
//
// Main thread only: the probe's results are shared by every probe of the
// world query layer and are read right after the probe that made them.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;

// Game sounds of the ground code: the water sounds 104 to 107 (deep or
// shallow, with kind 0 or not) and the slide sound.
constexpr int32_t kSfxWaterFirst = 104;
constexpr int32_t kSfxSlide = 161;
// Seconds a slide lasts after the character has left slippy ground.
constexpr float kSlideHoldTime = 0.25f;
// groundKind values the probe writes: no ground below, ground below.
constexpr uint8_t kGroundKindNone = 0;
constexpr uint8_t kGroundKindGround = 2;
// The level flag (first word) that forbids putting characters onto the
// ground.
constexpr uint32_t kLevelFlagNoSnap = 0x40000;

// ---- The probe -----------------------------------------------------------------

// Copies the results of the last ground probe into the character. With
// height kGameObjectNoGround there is no ground: no reflection, ground kind
// none, no terrain object, surface 0. Otherwise the surface index is the
// probe's (0 outside 0 to 31), the ground kind kGroundKindGround, the
// reflection height the ground's unless the type is a jetpack or the
// surface row lacks "reflect", the terrain object the probe's. With `found`
// set the raw surface byte, the surface index and the ground normal (the
// probe's with ground, else straight up) are taken too. The water: the
// layer's top and flags byte (a layer outside 0 to 16 becomes 0; a hover
// layer in a vehicle area with the hover switch on is no water; the game's
// two collision-mask bytes and 0x40 are masked off), its normal and slope
// angles; then the second volume, the ceiling and its surface byte. The
// game's probe hook runs last. Nothing for a null character.
void Char_TakeGroundProbe(GameObject* character, int32_t found, float height);
// The per-frame probe: the ground below the position within the game's
// probe range (ignoring the character), taken into the character; the mud
// (kCharMoveInMud of moveFlags5), deep-water and water-at-body tests; the water taken afresh; a
// solid-ground reflection under terrain objects that reflect nothing; then the game's ground hook,
// whose answer it returns (0 without a hook or a character).
int32_t Char_ProbeGround(GameObject* character);

// ---- Water and mud -------------------------------------------------------------

// 1 when the layer is "swamp" or has "water" and its top is at least the
// centre's height.
int32_t Char_IsUnderWater(const GameObject* character);
// 1 when the layer is "swamp" or has "water" and its top lies between the
// bottom and the top of the body.
int32_t Char_IsWaterAtBody(const GameObject* character);
// 1 when the layer is "mudkill" and its top is above the position.
int32_t Char_IsInMud(const GameObject* character);
// Plays game sound 104 + 2 x shallow + (kind != 0) at the centre; shallow
// water is less than 2/3 of the body height deep (and not below the
// ground).
void Char_PlayWaterSound(GameObject* character, int32_t kind);

// ---- Onto the ground -----------------------------------------------------------

// Whether the character's feet are within the ground tolerance above the
// ground below it (groundY): the larger of 0.025 x distance and a quarter
// of its radius. *height (when given) takes the feet's height above that
// ground. False without a character or without ground below it.
bool Char_NearGround(const GameObject* character, float distance, float* height = nullptr);

// Puts the character onto the ground below it (see the mode rules in the
// source); 1 when it moved the character, 0 without a character, without
// ground, on a level that forbids it or when modes 1 and 2 find the
// character more than 0.1 above the ground.
int32_t Char_SnapToGround(GameObject* character, int32_t mode, int32_t snap);
// The drift of the level: on a builder-built level (unless the builder's
// drive mode is 1) a unit step along a non-zero input direction (x and z);
// elsewhere, while the world's conveyor is on, the level's conveyor speeds.
void Level_ApplyDrift(QoVec* velocity, const QoVec* inputDirection);

// ---- Sliding -------------------------------------------------------------------

// What the character stands on when it is an object rather than the
// ground: its surface type, its kind, the height of its top and its surface
// normal. The movement step answers it; without the hook (null) a
// character stands on no object.
struct CharStandObject {
    int32_t surface;
    int32_t kind;
    float height;
    QoVec normal;
};
// The kind of object nothing slides off.
constexpr int32_t kStandObjectNoSlideKind = 6;
extern bool (*CharGround_StandObjectHook)(const GameObject* character, CharStandObject* out);

// Starts the slide when the character stands on slippy ground or on a
// slippy object; 1 when it started. checkGround set asks for the ground
// contact (on-ground bit 2) before the ground's surface counts.
int32_t Char_StartSlide(GameObject* character, int32_t checkGround);
// Per frame: outside the slide tries to start it; in it, slippy ground
// keeps it going (the direction refreshed, 0.25 s again), otherwise the
// timer runs down and ends it. A sliding character on the ground plays the
// slide sound.
void Char_UpdateSlide(GameObject* character);
// The control handler of the "Slide" row: the wanted horizontal velocity
// runs down the slope at the level's slide speed (on flat ground the stored
// slide velocity), with the stick pushing across at the lateral slide
// speed. Returns 0: the control routine goes on with its own steps.
int32_t Char_SlideControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                          float* rates);

// While the character's controller asks for speed (its input's stick is
// pushed): the target heading takes the yaw, the heading follows it at rate
// 10 (AngleLerp16) and, unless moveFlags5 has 0x40000, the drawn heading
// takes it at once.
void Char_TurnToward(GameObject* character, int32_t yaw);

void CharGroundResetForTests();
