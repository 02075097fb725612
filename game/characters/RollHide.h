// Two contexts of the character-state table: "InBarrel" (a character climbs
// into a barrel item, rolls around in it and climbs out) and "Cloaking" (the
// cloak-on or cloak-off anim with the cloak blend); and two small player
// helpers of the same control code.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

constexpr int32_t kAnimCloakOn = 608;   // "Cloak_On"
constexpr int32_t kAnimCloakOff = 609;  // "Cloak_Off"

constexpr float kBarrelApproach = 0.245f;  // how far short of the barrel a character gets in
constexpr float kBarrelApproachGain = 5.0f;
constexpr float kBarrelFirstDelay = 0.1f;   // before the first anim change in the barrel
constexpr float kBarrelChangeDelay = 0.2f;  // after each anim change
constexpr float kBarrelGetOutMin = 0.5f;    // getting out takes at least this long
constexpr float kCloakBlendTime = 0.8f;
constexpr uint32_t kBarrelExitButton = 0x20;  // PadInput::held
constexpr uint32_t kHeldButton = 0x100;       // the button Char_IsButtonHeld asks about

// controlFlags bits.
constexpr uint32_t kControlCloakLock = 0x400;  // set with kControlCloaked, cleared by a cloak-off
constexpr uint32_t kControlCloaked = 0x800;

// What every type shares until the definitions carry them: the barrel roll
// speed (used when the walk anim has no forward speed), the push threshold
// (a velocity longer than it times the scale pushes a computer character
// out of its barrel), and the game's request id of a finished cloak-off.
struct RollHideSettings {
    float rollSpeed;
    float pushThreshold;
    int16_t cloakEndRequest;
};
extern RollHideSettings RollHide_Settings;

// The "InBarrel" row's control handler: sets the movement velocity (x and z
// of wantedVel) of the getting-in and rolling stages; returns 1. The four
// values of the control routine are not used.
int32_t InBarrel_Control(GameObject* character, uint16_t stickYaw = 0, PadInput* pad = nullptr,
                         float speed = 0.0f, float* rates = nullptr);
// Runs the stages (getting in, rolling, getting out) while in "InBarrel".
void InBarrel_Update(GameObject* character);
// Turns a rolling character to the stick; 1 while rolling, else 0.
int32_t InBarrel_Steer(GameObject* character);
// Lets a character in "InBarrel" go: a held link of a release-on-hit type
// is cleared and "TakeHit" is requested.
void InBarrel_Release(GameObject* character);

// 1 when the character can start cloaking: its model has "Cloak_On", it is
// not cloaked or locked and not in "Cloaking".
int32_t Char_CanCloak(GameObject* character);
// Enter "Cloaking" with "Cloak_On" / "Cloak_Off" (nothing while in it);
// return 0.
int32_t Char_StartCloakOn(GameObject* character);
int32_t Char_StartCloakOff(GameObject* character);
// The cloak blend and the end of "Cloaking", each frame.
void Char_UpdateCloak(GameObject* character);

// Player `player`'s character while it is player-controlled, else null.
GameObject* Players_GetCharacter(int32_t player);
// 1 when the character is player-controlled and holds kHeldButton.
int32_t Char_IsButtonHeld(const GameObject* character);

void RollHideResetForTests();
