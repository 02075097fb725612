// The game's lighting over the renderer's small rig (three directional
// lights, an ambient colour, a specular light): rigs filled from the RTL
// lights that reach a point, each character's smoothed rig, the default
// studio rig and the black rig, and the world rig refilled at the camera.
// Every rig applied here also goes into
// the tracked lighting state (davade/qo3d/qolightstack.h).
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/RtlLights.h"

#include <cstdint>

struct GameObject;

// The game's world rig: directions 0 to 2, colours 0 to 2 and the ambient
// colour, four floats each (w = 1).
struct LightingRig {
    QoVec4 directions[3];
    QoVec4 colours[3];
    QoVec4 ambient;
};
extern LightingRig Lighting_WorldRig;

// The colour multipliers the next character applied takes (1, 1, 1: none);
// applying a character consumes them.
extern float Lighting_GlobalTint[3];

// The game's settings the characters' tints read.
struct CharLightingSettings {
    uint8_t blinkOn = 1;     // players' team blinks show
    uint8_t lowLevelOn = 0;  // the low glow shows
    float flashColour[3] = {2.0f, 2.0f, 2.0f};
    float flickerRed = 1.0f;  // the red level of a flicker
    float lightScale = 1.0f;  // scales the rig of types with the glowing bit
    // Whether the character flickers this frame; null: never.
    bool (*flicker)(const GameObject* ch) = nullptr;
};
extern CharLightingSettings Lighting_Settings;

// ---- Applying rigs ----
void Lighting_SetDirLights(const float* d0, const float* d1, const float* d2, const float* c0,
                           const float* c1, const float* c2);
void Lighting_SetAmbient(const float* colour);
// A null colour or direction keeps the old one.
void Lighting_SetSpecular(const float* colour, const float* direction);
void Lighting_ApplyRig(const float* c0, const float* c1, const float* c2, const float* d0,
                       const float* d1, const float* d2, const float* ambient);
// The studio rig of menus and display models at brightness x 0.5.
void Lighting_ApplyDefaultRig(float brightness);
void Lighting_ApplyBlack();
void Lighting_ApplyScaledSet(const RTL_LIGHTSET* set, float scale);

// ---- Filling rigs ----
// The set initialised (shadow state cleared) and, with a point, searched at
// it in the table; returns the point.
const QoVec* Lighting_GetRTLSet(const QoVec* point, RTL_LIGHTSET* set, RTL_TABLE* table);
// The level's table searched at the point into the rig, which is applied;
// nothing without a level.
void Lighting_SetRigFromRTL(LightingRig* rig, const QoVec* point);
// The world rig refilled at the current camera.
void Lighting_UpdateFromCamera();
// The set (a local one when null) cleared and initialised, then filled from
// the light-probe grid at the point with the dynamic RTL lights off, and
// applied. Returns whether a probe volume answered (0, nothing applied, for
// no point).
int32_t Lighting_GetProbeSet(const QoVec* point, RTL_LIGHTSET* set);

// The light rig back to its preset before a model is posed in a light of
// its own (a guard in its hatch). The preset belongs to the light rig's
// presets, which are not kept yet: the call is counted.
void Lighting_ResetPreset();
extern int32_t Lighting_ResetPresetCalls;

// ---- Characters ----
// The level's RTL table (null without a level).
RTL_TABLE* Lighting_LevelTable();
// The character's set filled at its position, searched in the table, or
// from the light-probe grid when there is no table, and its smoothed rig
// moved towards it.
void Lighting_UpdateCharacter(GameObject* ch, RTL_TABLE* table);
void Lighting_ApplyCharacter(GameObject* ch);
// The RTL animation advanced, then every placed character relit with its
// snap flag set.
void Lighting_UpdateAllCharacters(RTL_TABLE* table, float dt);
// Every character's dynamic light forgotten and its attachment objects
// deleted; then each placed character gets a fresh dynamic light, a point
// light switched off.
void Lighting_ResetCharacterLights();
int32_t Char_IsHighAboveGround(const GameObject* ch);

void RTL_SetLightDisabled(RTL_LIGHT* light, int32_t off);
void RTL_SetLightColour(RTL_LIGHT* light, const float* colour);

void CharLightingResetForTests();
