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
void* LoadLights(WorldInfo* world, const char* levelPath);

// Reads one lighting layer file into an editor scene slot through the level
// editor, staging the list and the file at the cursor (at most up to end).
// False when the file is missing or empty, the slot is not a scene slot the
// list can name, or the buffer has no room.
bool LevelLighting_ReadLayer(const char* file, int32_t sceneSlot, class ThingManager* owner,
                             uintptr_t* cursor, uintptr_t end);
