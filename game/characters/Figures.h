// The characters' two passes of each frame. The pose pass (run by the level
// update after Chars_BuildMatrices) poses every character that was drawn
// last frame, filling its locator matrices. The draw pass (run by the
// level's draw pass) draws every character culled at the character draw
// distance: the model itself, then everything that belongs to the character
// but is not its model (Char_DrawExtras, in CharAdorn.cpp). Main thread
// only; drawing only builds draw lists.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The character draw distance: the far clip of the draw pass is the smaller
// of the camera's and this.
constexpr float kCharDrawDistance = 20.0f;
constexpr float kCharDrawDistanceVehicle = 50.0f;  // in vehicle areas

// GameObject bits the passes read and set, besides the matrix pass's
// (kCharModeNotDrawn, kCharMove2ShadowValid, kCharState2Posed; CharOrient.h).
enum : uint32_t {
    kCharPassMove2Drawn = 0x1000000,        // moveFlags2: drawn this frame
    kCharPassMove3PoseAlways = 0x200,       // moveFlags3: posed even when not drawn last frame
    kCharPassMove5Instance = 0x400,         // moveFlags5: drawn through Char_DrawInstance
    kCharPassMove5NoFrozenFlag = 0x800,     // moveFlags5: the frozen-flag marker is not shown
    kCharPassState1Backpack = 0x100000,     // stateFlags1: show the backpack models once
    kCharPassState1PowerUp = 0x2000000,     // stateFlags1: show the power-up models
    kCharPassState1HeavyCarry = 0x4000000,  // stateFlags1: carrying a heavy object
    kCharPassState2CarryTarget = 0x10,      // stateFlags2: carrying the context target
};
// A fadeValue that hides the character.
constexpr float kCharFadeHidden = 2.0f;

// The game's switches the passes read: the character-drawing switch (no
// extras while 0), the pose-hook switch (types' pose hooks are skipped while
// set) and the second-pass flag (which characters the draw loop skips).
struct CharPassSwitches {
    uint8_t drawing = 1;
    uint8_t poseHooksOff = 0;
    uint8_t secondPass = 0;
};
extern CharPassSwitches CharPass_Switches;

// What a type adds for these passes that its definition does not give, by
// type id: the draw-pass byte (1: skipped while the second-pass flag is
// clear, 2: while it is set), the pose hook, the carry, label and scene
// locators (-1 none), the rider's layer word, its kind as a special-move
// victim's attacker and whether it has a parts list. The type flags and the
// seat locator come from the type's data (CharTypeData).
using CharPoseHook = void (*)(GameObject* character);
struct CharTypePassData {
    uint8_t drawPass = 0;
    CharPoseHook poseHook = nullptr;
    int8_t carryLocator = -1;
    int8_t labelLocator = -1;
    int8_t sceneLocator = -1;
    uint32_t riderLayers = 0;
    uint8_t specialMoveKind = 0;
    uint8_t hasParts = 0;
};
// The type-data flag bits the passes read.
constexpr uint32_t kCharTypeSceneElement = 1u << 10;    // flag word 1: "has_scene_element"
constexpr uint32_t kCharTypeCurioWithScene = 1u << 11;  // flag word 1: "curio_with_scene"
constexpr uint32_t kCharTypeDontDrawRider = 1u << 19;   // flag word 2: "dont_draw_rider"
constexpr uint32_t kCharAbilityCanUseCable = 1u << 10;  // ability word: "can_use_cable"
constexpr int32_t kCharTypePassDataCount = 500;
extern CharTypePassData CharType_PassData[kCharTypePassDataCount];
// The type's entry by its type id; null outside the table (or no type).
CharTypePassData* CharType_GetPassData(const GameObject* character);

// Counts of what the passes did this run (tests and benchmarks read them).
struct CharPassCounters {
    int32_t posed;      // characters posed
    int32_t drawn;      // Char_Draw calls that drew a model
    int32_t extras;     // Char_DrawExtras runs
    float lastTint;     // the last tint factor used
    float drawFarClip;  // the far clip of the camera the last draw loop ran under
};
extern CharPassCounters CharPass_Counters;

// The pose pass over the level's characters (see the file comment).
void Chars_PoseAll();
// The draw pass: Chars_DrawAll under a copy of the current camera with the
// far clip held to the draw distance for culling only (the copy keeps the
// camera's matrices: the projection is the scene's); the camera and the
// culling record are put back afterwards.
void Chars_DrawWithCamera();
// Draws every character once (skipping those the second-pass flag rules
// out), between the renderer's stub calls and with the lighting code's draw
// switch off.
void Chars_DrawAll();
// Draws one character: aligned to its carrier (a trailer put on its body's
// hitch, Trailer_SnapToHitch), its customiser editor, its
// model (tinted by 0.15 + 0.85 (1 - fadeValue), or nothing at fadeValue
// 2.0), its extras when drawn, its whip rope.
void Char_Draw(GameObject* character);
// Everything attached to a character, in the fixed order of CharAdorn.cpp.
void Char_DrawExtras(GameObject* character);

void CharPoseResetForTests();
