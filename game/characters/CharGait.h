// The small anim steps of a walking character: the fall-or-idle choice, the
// gait by speed and the short holds that smooth switches between run, walk
// and idle; the heavy landing after a fall, bystanders cowering at alerts,
// the cannon types' anim handler and the copy of a type's beam slots.
#pragma once

#include <cstdint>

struct CharBeamSlot;
struct CharTypeData;
struct GameObject;

// Requests "fall" when the character is falling (or in "Doomed"), else its
// idle anim.
void Anim_FallOrDefault(GameObject* ch);
// Requests the tiptoe, walk or run anim for the speed x (tiptoe only when
// tiptoeAllowed), falling back along tiptoe -> walk -> run -> walk for anims
// the model lacks, and to the idle anim when none is there.
void Anim_PickGait(GameObject* ch, float x, int32_t tiptoeAllowed);
// Holds a slowing run's anim, and an idle anim over a starting gait, for
// 0.1 s (unless noGaitHold); adjusts the requested anim.
void Anim_HoldGait(GameObject* ch);
// Starts the heavy landing at the touch-down after a fall; clears the
// land-heavily area bit whenever the character stands.
void Char_CheckFallLanding(GameObject* ch);
// Lets a bystander cower for 4 to 6 s while an alert is raised within its
// hearing, and ends the cower once it is out of reach or no longer allowed.
void Char_CheckCower(GameObject* ch);
// The anim handler of "cannon" types: the state's action anim when the
// state plays it (returned), else the idle anim (0 returned).
int32_t CharAnim_Cannon(GameObject* ch);
// CharAnim_Cannon as a type's anim hook.
void CharAnim_CannonHook(GameObject* ch);
// Copies the type's five beam slot definitions, packed, into dst (room for
// five): empty definitions are skipped or, with includeEmpty, replaced by
// the built-in default slot. Copies have no effect object, spin angle 0 and
// no aim point. Returns the count written (0 for a null type or dst).
int32_t Beams_CopySlots(CharBeamSlot* dst, const CharTypeData* type, int32_t includeEmpty);

// First flag word of a state row: the state plays its action anim.
constexpr uint32_t kCtxFlagPlaysActionAnim = 0x10;
// areaFlags bit: land heavily at the next touch-down.
constexpr uint32_t kCharAreaLandHeavily = 0x100000;
// The level-state flag under which only friendly or neutral bystanders cower.
constexpr uint32_t kLevelStateCowerTargets = 0x8000;
