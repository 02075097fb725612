// Mind control: a character whose type has the ability seizes a nearby
// creature and leads it as a player. The controller stands in "MindControl"
// with a crackling beam to its victim; the victim, after a short
// "MindControl_Enter" reaction, answers to the controller's pad and player.
// The pair is released when the two drift more than kMindControlBreakDistance
// apart, when a timed control runs out, when either is hit or knocked out, or
// when the take-over ends (Player_ReleaseTakeOver calls MindControl_End).
// A player victim (two players) swaps its control binding with the
// controller instead of being taken over and gets it back at the end.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct CharTypeData;

// Centres nearer than this may be seized (nearest first).
constexpr float kMindControlSeizeRadius = 3.0f;
// A pair whose centres are farther apart than this is released.
constexpr float kMindControlBreakDistance = 5.0f;
// The game sound the controller's beam plays every frame at its centre.
constexpr int32_t kMindControlBeamSound = 196;
// The bit of a type that may mind-control. It lives in the type's flag word
// 2, where the "mind_control" definition keyword puts it; the same value in
// the ability word is "hazard_protection".
constexpr uint32_t kMindControlAbility = 0x4000000;

// takeOverFlags bits.
enum : uint32_t {
    kTakeOverControlled = 0x1,   // the controlled one of a pair
    kTakeOverSavedBit2 = 0x2,    // the controller's saved charFlags bit 0x2
    kTakeOverMayBeSeized = 0x4,  // a creature that may be mind-controlled
};
// takeOverKind 1: the victim shows sparks instead of a beam and runs its
// time limit.
constexpr uint32_t kTakeOverKindTimed = 1;

// The hint shown when a controller seizes its victim (-1: none configured).
extern int32_t MindControl_HintId;

// The per-frame step of every character (its action handler's ability
// step), with the frame's special press; the first press word is not used.
void MindControl_Update(GameObject* character, uint32_t actionPressed, uint32_t specialPressed);
// Offers the victim as the controller's interaction target and looks at it;
// with `pressed` set and the offer being the controller's current target,
// shows the hint and seizes the victim in mode 0. Answers what the seize or
// the offer answered.
int32_t MindControl_BeginWithHint(GameObject* controller, GameObject* victim, uint32_t pressed);
// Starts the pair: 1 on success, 0 when "MindControl" does not exist (or
// either character is missing). The two middle words are not used.
int32_t MindControl_Begin(GameObject* controller, GameObject* victim, int32_t unused1,
                          int32_t unused2, uint32_t mode);
// Ends the pair the character belongs to.
void MindControl_End(GameObject* character);
// Resets one character after a release.
void MindControl_ReleaseOne(GameObject* character);
// Release hooks: end the take-over of a controlled character (first only) or
// of one in "MindControl" or "MindControl_Enter". Both answer the state id
// the character had (16 bits: 0xFFFF for none).
uint32_t MindControl_ReleaseIfControlled(GameObject* character);
uint32_t MindControl_ReleaseIfInState(GameObject* character);

// The type data's mind-control bit (flag word 2; 0 for none).
uint32_t CharTypeData_CanMindControl(const CharTypeData* data);
// 1 when the character may act freely (present, alive, on screen, not
// controlled, seizable, frozen or controlling) and the other, when given, is
// not controlled; else 0.
int32_t Char_IsFreeToAct(const GameObject* character, const GameObject* other);
