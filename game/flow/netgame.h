// What the networked two-player game keeps at the top level for its orbit
// camera: the co-op camera setting, the network mode flag, the global camera
// options and the first player as the camera reads it.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class PholmWorld;

// The co-op camera setting: not 0 switches the network orbit camera on, and
// a value above 0 is its maximum distance. 0 at start.
extern float CoopCameraSetting;
// Set while the game runs in network mode (0 at start).
extern int32_t NetworkModeFlag;

// The global camera options; bit 1: the orbit camera follows the first player.
extern uint32_t GameCameraOptions;
constexpr uint32_t kGameCameraOrbitFollows = 1u << 1;

// A player as the orbit camera reads it.
struct NetPlayer {
    VuVec pos;             // where the player stands
    VuVec vel;             // its velocity this frame
    uint16_t facing;       // 16-bit angle; 0 faces +z
    uint8_t mode;          // bit 0: the special mode
    uint32_t flags;        // kNetPlayer... bits
    int32_t words[2];      // two values the camera keeps with its rig
    int32_t modeTargetId;  // the AI group of the special mode's target
    VuVec modeTarget;      // where that target stands
    float stickX, stickY;  // the right stick, -1 to 1
    PholmWorld* world;     // the physics world it moves in; null for none
};

enum : uint32_t {
    kNetPlayerModeSpecial = 1u << 0,   // in mode
    kNetPlayerMoving = 1u << 2,        // in flags
    kNetPlayerSnapRequest = 1u << 10,  // asks the camera to swing behind
    kNetPlayerLookToggle = 1u << 13,   // toggles the camera's look mode
    kNetPlayerLookAhead = 1u << 14,    // the camera looks ahead of the player
};

// The first player, null while the game has none.
extern NetPlayer* GameFirstPlayer;

// Everything here back at its start value.
void NetGameResetForTests();
