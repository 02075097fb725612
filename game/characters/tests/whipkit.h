// The whip's test level: a tick kit with a physics world that the level and
// the world casts use, a whip-carrying player and helpers for walls and tied
// characters. Everything the whip keeps is reset on both ends.
#pragma once

#include "game/characters/tests/tickkit.h"

#include "davade/qomath/qotypes.h"

#include <memory>
#include <vector>

class PholmWorld;
class RigidBody;
struct GameObject;

struct WhipKit {
    WhipKit();
    ~WhipKit();
    WhipKit(const WhipKit&) = delete;
    WhipKit& operator=(const WhipKit&) = delete;

    // A party character in slot 0 standing at (x, 0, z), its hand (the world
    // matrix's translation, the type having no hand locator) 1 unit up.
    GameObject* Whipper(float x, float z);
    // An AI character standing at (x, 0, z), centre 0.5 up.
    GameObject* Creature(int32_t index, float x, float z);
    // Places a character (position, centre 0.5 up, hand 1 up).
    static void Place(GameObject* c, float x, float z);
    // A fixed box wall centred at (x, 1, z) with the half sizes.
    RigidBody* Wall(float x, float z, float hx, float hz);
    // Sets both ends' tether flags and partner links (as the whip tie-up
    // does).
    static void Link(GameObject* whipper, GameObject* tied);

    TickKit kit;
    PholmWorld* world = nullptr;
    std::vector<RigidBody*> walls;
};
