// What the anim handlers ask of steps that are built later: the face-object
// anim step, the jump's, the special move's and the character's own anim
// steps, the landing test, the variant's anim step, the rule hook, a
// mount's riding anims and the bomb's detonate test. Each notes its call in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include "game/characters/CharAnimSelect.h"

#include <cstdint>

struct GameObject;

// The anim to request for an AI-assigned face object; -1: no face object.
int32_t CharAnim_FaceObjectStep(GameObject* ch);
void CharAnim_SpecialMoveStep(GameObject* ch);
void CharAnim_JumpStep(GameObject* ch);
// True when the landing test requests "fall" itself: false.
bool CharAnim_LandingTest(GameObject* ch);
void CharAnim_OwnStep(GameObject* ch);
void CharAnim_VariantStep(GameObject* ch);
void CharAnim_RuleHook(GameObject* ch);
// Whether the bomb's detonator test holds: false.
bool Bomb_DetonateReady(GameObject* ch);
// The definition's riding anims: the defaults (idle 1, slow 0, move 3,
// forward 42, backward 43, extras 1 and 1).
CharRidingAnims CharType_RidingAnims(const GameObject* ch);
// The type the game rides as a mount (null: none named).
extern const int16_t* CharAnim_MountType;
