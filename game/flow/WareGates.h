// The game's say over what characters do with items: the permission hook
// asked before each item step, the hook that decides whether a thrown item
// may be aimed at a character, and the game's whip flag. The hooks are null
// until the game installs them; null allows.
#pragma once

#include <cstdint>

struct GameObject;

// The steps the permission hook is asked about.
enum : int32_t {
    kItemPermitInput = 4,  // the use and grab inputs count at all
    kItemPermitStrike = 5,
    kItemPermitGrab = 6,  // picking up and the plugs
    kItemPermitSwitch = 7,
    kItemPermitThrow = 8,
};

// (character, step, 0): 0 forbids the step.
extern int32_t (*GizItemHook_Permission)(GameObject* character, int32_t step, int32_t unused);
// (character, target): non-zero lets the character throw at the target.
extern int32_t (*GizItemHook_MayThrowAt)(GameObject* character, GameObject* target);
// Set: whips do not strike.
extern int32_t GizItem_GameWhipFlag;

// Whether the step is allowed (the hook's answer; 1 without a hook or a
// character).
int32_t GizItem_Permitted(GameObject* character, int32_t step);
// Whether the character may throw at the target (1 without a hook).
int32_t GizItem_MayThrowAt(GameObject* character, GameObject* target);

void WareGatesResetForTests();
