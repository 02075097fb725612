// A level built in code for the characters' frame: a world-info record, an
// array of 64 characters and one test type with four update-rate bands
// (beyond 60 units a step every 6 frames, beyond 40 every 4, beyond 20
// every 3, beyond 10 every 2, nearer every frame). The main camera stands
// at the origin; a character whose centre has a negative z is off screen.
// Every seam and global the frame touches is reset on both ends.
#pragma once

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <cstdint>
#include <memory>

struct TickKit {
    static constexpr int32_t kChars = 64;
    static constexpr float kDt = 1.0f / 30.0f;

    TickKit();
    ~TickKit();
    TickKit(const TickKit&) = delete;
    TickKit& operator=(const TickKit&) = delete;

    // Empties record `index` back to how the kit made it (no character).
    GameObject* Fresh(int32_t index);
    // An AI creature standing at (x, 0, z): present, on the ground, long
    // alive, stepped last frame and with its last simulated position there.
    GameObject* Creature(int32_t index, float x, float z);
    // A party character in player table slot `slot` (the player slot too
    // for 0 and 1), present; player-controlled when `controlled`.
    GameObject* Party(int32_t index, int32_t slot, bool controlled);
    // One frame: Chars_FrameUpdate with kDt, then the frame counter goes on.
    void Frame();
    // Turns the adaptive-difficulty extra on (a one-entry extras list).
    void AdaptiveExtraOn();

    WorldInfo world{};
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo type = {};
    CharTypeData data = {};
    AreaData area = {};
};

// Whether the character was stepped this frame.
bool TickKit_Stepped(const GameObject* c);
