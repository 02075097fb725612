// The level's character platforms: scene specials that ride on characters
// of a type so that other characters can stand on them, read from the level
// text section "CharPlatforms" ("char_platform <type> <special>" lines).
// Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

class Entity;
struct GameObject;
struct WorldInfo;
struct QoScene;

struct CharPlatform {
    QoHSpecial special;
    int16_t type;         // the character type that carries it, -1 none
    Entity* body;         // the special's body in the collision scene, null none
    GameObject* carrier;  // the character carrying it, null none
};

struct CharPlatforms {
    QoScene* scene;
    int32_t count;
    CharPlatform* entries;
};

// Reads the section from the level text into the level's arena: the world's
// record (null without the scene, the section or an entry).
void CharPlatforms_Load(WorldInfo* world, const char* levelText);
// At the level start: every character's platform body goes; each platform's
// special is hidden and, when it has a body, given to a character of its
// type, which becomes its carrier.
void CharPlatforms_Link(CharPlatforms* platforms);
// Each frame: each platform follows the first live character in play that
// carries its body (its platform locator when its model has one), sinking
// into place over the level's first half second; without one it is hidden.
void CharPlatforms_Update(CharPlatforms* platforms);
// The carrier of the platform with that body; null none.
GameObject* CharPlatforms_FindCarrier(const CharPlatforms* platforms, const Entity* body);
