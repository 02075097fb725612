// The co-op camera's snap behind the player.
#pragma once

struct NetCamFactors;
struct NetCamRig;
struct NetPlayer;

constexpr float kNetCamSnapTime = 1.0f;

// On the player's snap request: a one-second snap toward the yaw behind the
// player (facing + 32768). While the snap runs the yaw turns toward it by at
// most the rig's turn limit × 30 × dt and the pitch moves toward its rest by
// k(0.075). The turn strength counts down by dt (to 0).
void NetCam_SnapStep(NetCamRig* rig, const NetPlayer* player, const NetCamFactors* k, float dt);
