// The level lighting load: the level gets its RTL light table (its own
// lighting layer, or else the shared default lighting read into its editor
// scene) and its bloom zones.
#pragma once

#include <cstdint>

struct WorldInfo;

// The shared lighting of levels without a lighting layer of their own.
inline constexpr const char* kLevelDefaultLightingFile = "levels\\default_lighting.led";

// Run once the level's layer files are in its editor scene (the slot the
// level link read them into): reads the default lighting when the scene has
// no RTL table yet and the file exists, records the scene's table in the
// level record, loads "%s.bur" of the level path into the level arena and
// returns that bloom-zone record.
//
// First the level's own lights, which its lit materials are shaded with
// (LevelLighting_SetRenderer).
void* LoadLights(WorldInfo* world, const char* levelPath);

// The level's lights taken from its scene and made the renderer's: an
// ambient of 0.3 grey and, as the first directional light, the scene's first
// directional light that is mirrored into the dynamic lights (without one:
// no directional light).
struct QoScene;
void LevelLighting_SetRenderer(const QoScene* scene);
// The level's lights made the renderer's again.
void LevelLighting_Apply();
// The renderer's lights taken from the level lighting at a point (the
// light set found there); false, nothing changed, without lighting data or
// a point.
struct RTL_TABLE;
struct QoVec4;
bool Level_SampleLighting(RTL_TABLE* lighting, const QoVec4* point);
// Whether the level's scene gave the level's directional light.
bool LevelLighting_HasOwn();
// Around the level scene's draw of a level with its own directional light:
// the renderer's lights saved and the level's made current; then the saved
// ones back (when they were saved).
bool LevelLighting_Begin();
void LevelLighting_End(bool begun);

// Reads one lighting layer file into an editor scene slot through the level
// editor, staging the list and the file at the cursor (at most up to end).
// False when the file is missing or empty, the slot is not a scene slot the
// list can name, or the buffer has no room.
bool LevelLighting_ReadLayer(const char* file, int32_t sceneSlot, class ThingManager* owner,
                             uintptr_t* cursor, uintptr_t end);
