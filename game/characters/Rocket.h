// The rocket: a character whose type carries the rocket kind bit and a
// rocket locator its model has fires from its back or hand in "Rocket" when
// the tag button is pressed. The rocket itself leaves through the anim's own
// triggers; this step plays the launch sound at the anim's hit key frame
// and marks the use as fired (kCharFollowRocketFired of followFlags).
//
// Names of the record as this file uses them: the anim is ctx.ctxAnim, its
// remaining time ctx.ctxTimer.
#pragma once

#include <cstdint>

struct GameObject;

// The type's kind bit ("bounty_hunter") that gives it a rocket.
constexpr uint32_t kCharTypeKindRocket = 0x1000000;
// GameObject::followFlags: the rocket was fired in this use.
constexpr uint32_t kCharFollowRocketFired = 0x10;
// GameObject::rocketFired: the launch sound has played in this use.
constexpr uint8_t kRocketSoundPlayed = 0x1;
// The anims: fired standing and in the air.
constexpr int32_t kAnimFireAir = 78;
// The game-message kind the tag-in labels use; a rocket fired in the frame
// the character was tagged in removes them.
constexpr int32_t kRocketTagLabelKind = 3;
// tagCooldown holds exactly this in the frame the character was tagged in.
constexpr float kRocketTaggedIn = 2.0f;
// The named launch sound and the extra players need.
inline constexpr char kRocketSound[] = "TeskRocket";
inline constexpr char kRocketExtra[] = "CHEAT_ROCKETS";

// The per-frame step: counts a running "Rocket" down and plays its sound;
// out of any state, a tag press starts one.
void Rocket_Update(GameObject* character);
