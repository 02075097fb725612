// The anim handlers of character types: each frame they write the anim the
// character asks its anim player for, keep its fall timer and play the
// sounds that belong to the chosen motion. CharAnim_Default serves walking
// characters, CharAnim_Vehicle vehicle types (and kind 13), CharAnim_Special
// the rail cars of the rail levels.
#pragma once

#include <cstdint>

struct GameObject;

void CharAnim_Default(GameObject* ch);
void CharAnim_Vehicle(GameObject* ch);
void CharAnim_Special(GameObject* ch);

// The fall timer: grows by the frame time while a fall anim is requested
// ("fall"; with type flag 0x20 also "fall2", "fall3", "fall4"), else 0.
void CharAnim_UpdateFallTime(GameObject* ch);
// The riding anims of a mount's definition: idle, slow, move, forward,
// backward and two extras (-1 none).
struct CharRidingAnims {
    int16_t idle, slow, move, forward, backward, extra1, extra2;
};
// The mount anim for the stick (pushed: magnitude above 0), the velocity and
// the run speed, given the anim shown and the player's done bit.
int32_t CharAnim_MountAnim(const CharRidingAnims& anims, bool stickPushed, float stick, float vx,
                           float vy, float vz, float runSpeed, int32_t shown, bool done);
// The skid sound's volume (0 to 1) for a yaw rate in turns a second (the
// unit of "turn_rate").
// A turn rate of 0 gives 0.
float CharAnim_SkidVolume(const GameObject* ch, float yawRate);
// The car's lean anim: "rails_idle", "rails_left" or "rails_right".
int32_t CharAnim_RailLeanAnim(float lean);
