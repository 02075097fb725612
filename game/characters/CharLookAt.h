// What a character looks at and how its joints bend on top of its
// animations: the look target with its priority and time, the head turn
// toward it and the bends while the fall anim plays, written into the
// character's joint modifier slots (at most kCharJointMods a frame). Also the
// break-out test of the state anim and the choice of the movement anims.
#pragma once

#include <cstdint>

struct GameObject;
struct QoVec;

// movement flag bits (moveFlags1) read and written here.
enum : uint32_t {
    kMoveFlagCarrying = 0x80000,      // carries something: the carry anims
    kMoveFlagHeadTurning = 0x400000,  // the head turns within its yaw limit
};
// stateFlags1 bit: the timed special idle is armed.
constexpr uint32_t kStateFlagSpecialIdle = 0x10;

// Sets the look target. Null clears the look (target null, time, duration
// and priority 0) and returns null. Otherwise the target and priority are
// taken when there is none, or the target is another position and the
// priority is not lower than the current one; a new look lasts u + baseTime
// seconds, u = (1 - r) x minTime + r x maxTime with r = Rand16 / 65535 (its
// duration is u). The same target again keeps its running time. The look
// position is refreshed from the current target and its address returned.
QoVec* Char_SetLookTarget(GameObject* ch, const QoVec* target, int32_t priority, float baseTime,
                          float minTime, float maxTime);
// Looks at the other character's head locator (its centre when its type has
// none) with priority 4 and 1.0 s, no random part. Nothing when either is
// null or the other has no type data.
void Char_LookAtCharacter(GameObject* ch, GameObject* other);
// The state anim's break-out frame (key frame 2), stored in outBreakFrame
// when given: 1 when it is 0 or less, 2 when the anim plays and its frame has
// reached it, else 0.
int32_t Char_StateAnimDone(GameObject* ch, float* outBreakFrame);

// Adds the head-turn modifier toward the look target (toward rest without
// one). The first form drives x (yaw) and y (pitch); the second and third
// drive y (pitch against the horizontal distance) and z (yaw) and keep
// kMoveFlagHeadTurning while the yaw stays inside its limit; the third takes
// the yaw difference the other way round. With a look target, flag
// kJointModXMoving marks a yaw and kJointModYMoving a pitch that has not
// reached its goal; the look time runs down by the frame time and the look
// ends below 0.
void Char_HeadTurn(GameObject* ch);
void Char_HeadTurn2(GameObject* ch);
void Char_HeadTurn3(GameObject* ch);
// Adds the bend of the first fall-bend joint (the type's start and end
// angles) or of the second (0 to -105 degrees), rising while the fall anim
// plays and falling back otherwise.
void Char_FallBendPrimary(GameObject* ch);
void Char_FallBendSecondary(GameObject* ch);

// Fills the movement anim slots from the game's defaults, the type's
// overrides, the carry state, the held item's anims (unless skipItemAnims),
// the riding states and the one-shot idle, then rebuilds the derived groups.
void Char_SelectMoveAnims(GameObject* ch, int32_t skipItemAnims);
