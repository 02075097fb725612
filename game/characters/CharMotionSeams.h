// Checks the movement step asks of the character's abilities, which fill
// them in later. Each has a documented default that the step relies on
// until then; tests may change the answers through the settings below.
#pragma once

#include <cstdint>

struct GameObject;

// Sets the collision mode of the character's physics step (default: the
// mode stays as it is).
void CharMotion_SetCollisionMode(GameObject* ch);
// Whether the floor under the character (surface row 0-31) kills it now; a
// killing check has killed it already. Default: no kill.
bool CharMotion_FloorKillCheck(GameObject* ch, int32_t surface);
// Whether the surface (row 0-31) burns the character. Default: no burn.
bool CharMotion_BurnCheck(GameObject* ch, int32_t surface);
// Whether the character can swim: its suit record (custom) has flag 0x10, or
// its type is a "swimmer" or a "diver".
bool Char_CanSwim(const GameObject* ch);
// Runs while the character wades through a "mudkill" layer. Default: nothing.
void CharMotion_MudWading(GameObject* ch);
// The sound of a character stepping into mud. Default: no sound (the call
// is counted).
void CharMotion_MudStepSound(GameObject* ch);

// Makes the character take the speed of its route link at once. No route
// link of this game records a speed: the call is noted in the seam log under
// its name and the speed is left alone.
void Char_SnapToRouteSpeed(GameObject* ch);

// Answers of the seams for tests: whether the floor-kill and burn checks
// answer yes, and calls counted.
struct CharMotionSeamState {
    bool floorKill;
    bool burn;
    int32_t floorKillCalls;
    int32_t burnCalls;
    int32_t mudWadingCalls;
    int32_t collisionModeCalls;
    int32_t mudStepSoundCalls;
};
extern CharMotionSeamState CharMotionSeams_State;
void CharMotionSeamsResetForTests();
