// Greetings: a player character standing next to another one and facing it
// greets it (the "Greet" state: a greeting animation, then an idle
// follow-up), and the one greeted turns to it; AI scripts make a character
// answer with Greet_Start. The same per-frame routines end "Shrug" when its
// time is up. The character control calls Greet_Update and Shrug_Update for
// every character each frame.
#pragma once

#include <cstdint>

struct GameObject;

constexpr int32_t kGreetAnim = 756;
constexpr float kGreetReach = 1.25f;
constexpr float kGreetCone = 0.707f;  // cosine: 45 degrees
constexpr float kGreetFollowUpTime = 2.0f;
constexpr int32_t kGreetInteractionKind = 48;
constexpr uint32_t kGreetDefAllows = 0x200;  // flag word 1 of the definition

// 1 when started: the character answers `other`'s greeting.
int32_t Greet_Start(GameObject* character, GameObject* other);
void Greet_Update(GameObject* character, int32_t start, int32_t hold);
void Shrug_Update(GameObject* character);
// The nearest greetable character ahead within reach; one inside a hint
// volume (GizmoHint_IsInside, game/gizmokinds/scenes/GizmoHint.h) is not.
GameObject* Greet_FindTarget(GameObject* character);
void Greet_MarkGreeted(GameObject* greeter, GameObject* other);
int32_t Greet_PlayerInputActive(const GameObject* character);
// One stick axis byte (0..255) counts as moved: |b - 127.5| / 127.5 > 0.1.
int32_t Greet_AxisActive(uint8_t axis);
