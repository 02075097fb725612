// The game's hooks and words that the character ground probe and the slide
// read: the ground and probe hooks (null until the game installs them), the
// game's probe range, the hover switch, the no-slide game mode and
// cut-scene test, and the cached slide and fall anims and the no-slide
// state.
#pragma once

#include <cstdint>

struct GameObject;

// Called at the end of every character ground probe; its answer is the
// probe's (0 without the hook).
extern int32_t (*GroundHook)(GameObject* character);
// Called at the end of every take of a ground probe into a character.
extern void (*ProbeHook)(GameObject* character);
// Non-zero while a running cut-scene forbids sliding (null: none does).
extern int32_t (*CutsceneHook_ForbidsSlide)();

// How far below a character its ground probe looks (1000, the probe's whole
// reach).
extern float Game_GroundProbeRange;
// The hover switch: while on in a vehicle area, hover layers are no water.
extern int32_t Game_HoverSwitch;
// Game switch 1: the game mode in which no character starts sliding.
extern int32_t Game_NoSlideMode;

// The cached ids: the slide anim (-1 none), the fall anim (5) and the state
// in which characters never start sliding (-1 none).
extern int32_t GameAnim_Slide;
extern int32_t GameAnim_Fall;
extern int32_t GameState_NoSlide;

void GroundHooksResetForTests();
