// The stand anim a character rests in, with the switch to the idle pose
// after standing still for a moment, and the use of the item a character
// holds with its sounds and rumble.
#pragma once

#include <cstdint>

struct GameObject;

// poseFlags bits.
constexpr uint32_t kPoseFlagIdle = 0x8000;  // standing in the idle pose

// The game's stand anims and the idle delay (anim ids, -1 none).
struct StanceSettings {
    int16_t idleAnim;    // the idle pose's anim
    int16_t idleAnim8;   // the idle pose's anim in pose state 8
    int16_t exemptAnim;  // a base anim that never turns into the idle pose
    float idleDelay;     // seconds of standing still before the idle pose (0.1)
};
extern StanceSettings Stance_Settings;

// Game sounds of a use without a sound of the item type's own.
constexpr int32_t kStanceUseWorkedSound = 116;
constexpr int32_t kStanceUseFailedSound = 117;

// Sets the character's stand anim (idleAnimId): in the idle pose its idle
// anim (the override while overrideCount is above 0) when the model has it,
// else the base anim, the idle slot of its movement anims (moveAnims); may set kPoseFlagIdle after
// the character has stood still long enough in pose states 0, 1, 6, 7 and 9. Nothing for null.
void Char_ChooseStandAnim(GameObject* character);

// Uses the held item when the character may act now (Char_MayUseItem):
// ItemUse_Active is set during the use; a use that worked is marked, rumbles
// the pad for 2 ticks, plays the type's success sound (game sound 116 when it
// has none) and hands the result on; a failed one (or no item) is marked,
// rumbles 1 tick and plays the failure sound (117). A character that may not
// act only runs the held item's update at the default rate. Nothing for null.
void Char_UseHeldItem(GameObject* character);

void CharStanceResetForTests();
