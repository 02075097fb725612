// The wand light: a character whose model carries the wand-light anims and
// who holds a wand lights it with the use button. It plays the cast anim in
// "SpellCast", then carries a dynamic light for up to 30 s; pressing again
// puts it out and it fades over 0.6 s. Runs only in game variant 1.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The kind mask of a wand item.
constexpr uint32_t kWandLightItemKind = 0x10000;
// objectFlags: the wand light is on.
constexpr uint32_t kWandLightOn = 0x4;
constexpr float kWandLightFade = 0.6f;
constexpr float kWandLightTime = 30.0f;
constexpr int32_t kWandLightSound = 261;
// The light object's name, its visual effect and the model's anims.
inline constexpr const char* kWandLightName = "WandLight";
inline constexpr const char* kWandLightVfxName = "WandLight";
inline constexpr const char* kWandLightIdleAnim = "wandlight_idle";
inline constexpr const char* kWandLightCastAnim = "wandlight_cast";

// The visual effect found by name at the level set-up, -1 none.
extern int32_t WandLight_Vfx;
// The game's use-button mask and the type that always carries a wand
// (-1 none).
extern uint32_t WandLight_UseButton;
extern int32_t WandLight_CarrierType;

// Level set-up: finds the light's visual effect and makes sure the light
// class is registered.
void WandLight_Init();
// Once a frame for every character (variant 1).
void WandLight_Update(WorldInfo* world, GameObject* character);
// Makes the light object the first time the light is on.
void WandLight_Attach(WorldInfo* world, GameObject* character);
// Gives the character's light object back to the light table (nothing
// without one); the light bit is kept, so a light still on is made again.
void WandLight_Release(GameObject* character);

void WandLightResetForTests();
