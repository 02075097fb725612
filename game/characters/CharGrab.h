// The creature attacks AI scripts order ("GrabVictim", "EatVictim",
// "ReleaseVictim") with the "Grab" and "Eat" states' upkeep, and the stamp
// of a stomp anim's trigger. The held victim is the action partner
// (ctx.ctxTarget) while kMeleeControlHolding (CharMeleeImpact.h) is set.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The grab bites when the grab bone lies within this of the victim's centre.
constexpr float kGrabBiteReach = 0.7f;
// The grab's length when the model lacks the "attack" anim.
constexpr float kGrabDefaultLength = 2.0f;
// A stomp hits characters within this of the stomper (squared: 0.5).
constexpr float kStompReachSquared = 0.5f;
// Trigger flag of the stomp anim.
constexpr uint32_t kStompTriggerFlag = 0x20000000;

// From no state only: "Grab" with the "attack" anim on the victim.
void Creature_GrabVictim(GameObject* character, GameObject* victim);
void Grab_Update(GameObject* character);
// "Eat" with the "eat" anim while a victim is held; else the state ends.
void Creature_EatVictim(GameObject* character);
void Eat_Update(GameObject* character);
// A held victim dies; "Eaten" and "Grab" end.
void Creature_ReleaseVictim(GameObject* character);
// Every other character close in front takes a hit of 1 with the flags.
void Char_Stomp(GameObject* character, uint32_t hitFlags);
// The stomp of the stomp anim's trigger window (hit flags 0x2000).
void Char_StompOnTrigger(GameObject* character);

// The stomp trigger window of a character's stomp anim: its flags and start
// and end frames. Filled by whoever reads the anim's triggers; tests set it.
struct StompTrigger {
    uint32_t flags;
    float start;
    float end;
};
// The stomp trigger of the character's model; null none.
using StompTriggerReader = const StompTrigger* (*)(const GameObject* character, int32_t anim);
extern StompTriggerReader Stomp_TriggerReader;
void CharGrabResetForTests();
