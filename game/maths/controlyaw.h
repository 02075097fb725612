// The stick direction of a controller as a world yaw, for character control.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// The pad's stick angle as a world yaw (a 16-bit angle, 0..0xFFFF; the sums
// wrap):
//  1. on a level platform (the character's flag set and its platform index
//     naming a record of the current world's platforms) whose record has
//     kLevelPlatformHeading: platform yaw + the character's yaw offset +
//     stick angle;
//  2. else, with the camera override switch set: stick angle - the override
//     camera's heading, atan2 of its matrix's third row x and z times
//     -10430.378, truncated;
//  3. else: stick angle + the main game camera's control yaw
//     (GameCam_ControlYaw: held through a scripted cut).
// A null pad steers at angle 0; a null character stands on no platform.
int ControlAngleToWorldYaw(const GameObject* character, const PadInput* pad);

// A world angle as a stick angle of the view whose yaw is viewYaw: angle -
// viewYaw (wrapping), the inverse of the control's "stick angle + camera
// yaw" above, so that an AI's stick steers its character towards the world
// direction it asked for.
uint16_t AngleToView(uint16_t angle, uint16_t viewYaw);

// The yaw of the direction (x, z), 0 facing +z. The product stays in float:
// it rounds the pad's quarter turns to exact right angles (right 0x4000,
// up-left 0xE000), where QoATan2Ang's exact product truncates one unit short.
uint16_t YawOfDirection(float x, float z);
