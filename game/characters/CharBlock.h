// Guarding against incoming attacks: the blocking test the hit code asks,
// the threat finders, the per-frame block logic of "Block" (it settles for
// 0.2 s, then holds while the threat lasts, and lets a player counter with
// a combo jump) and the automatic guard of AI blockers, the flip and combo
// jump start, and the timed half turn of "ComboRotate".
//
// Record names as used here: the action block is ctx (ctxTimer the timer,
// ctxDuration its length, ctxAnim, ctxKind the mode or jump kind, ctxBits
// the action flags, ctxTarget the character an attacker aims at) with
// actionKind and actionComboStep; the facings are heading2 (shown), heading
// (moving) and targetHeading (asked for); the awaited attack kind is
// areaFlags 0x1 (a punch) or 0x2 (a whip). Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// blockKinds bits: what the character can block.
enum : uint16_t {
    kBlockItems = 0x7,          // item attacks whose item kind shares a bit
    kBlockComboWeapons = 0x18,  // combo blows with a held weapon of a shared kind
    kBlockObjects = 0xE0,       // flying objects of a shared kind
    kBlockPunches = 0x100,
    kBlockWhips = 0x400,
    kBlockAny = 0x7FF,  // any of these makes an AI character a blocker
};
// followFlags bits of the block watch.
enum : uint32_t {
    kCharFollowBlockWatch = 0x200000,  // the watch runs (also for players)
    kCharFollowBlockAsk = 0x400000,    // the AI is asked for a block
    kCharFollowFlipJumped = 0x800000,  // a flip or combo jump started
};
// controlFlags2 bit of a character that always blocks.
constexpr uint32_t kCharControl2AlwaysBlocks = 0x8000;
// The block's settle time and the timer a held guard keeps.
constexpr float kBlockSettleTime = 0.2f;

// 1 while the character blocks: its state row is a blocking one (flag
// 0x4000000, or 0x8000000 with action flag 0x20000), it is the victim of a
// special move that blocks attacks, or it always blocks; else 0.
int32_t Char_IsBlocking(const GameObject* character);
// True for the victim of a special move whose table row blocks attacks.
bool Char_SpecialMoveBlocks(const GameObject* character);

// The threat finders: the first character of the level's array that
// attacks the watcher in a way it can block (null none; null also when an
// AI watcher with playerImmuneTime left finds a player-controlled one).
// Each finds nothing for a knocked-out watcher, one without the finder's
// blockKinds bits, or one whose model has none of its block anims.
GameObject* Block_FindComboThreat(GameObject* character);
GameObject* Block_FindPunchThreat(GameObject* character);
GameObject* Block_FindItemThreat(GameObject* character);
GameObject* Block_FindWhipThreat(GameObject* character);
// The nearest flying part that hurts, thrown by someone else, within the
// larger of the watcher's collision radius and height of its centre; kept
// when it is not a special part or its kind shares a bit with
// blockKinds & 0xE0. Null none.
void* Block_FindObjectThreat(GameObject* character);

// The incoming bolt the character guards against (the value of
// blockObject; null none): among the live bolts not fired by the character
// (nor, for a player-controlled character, by a player-controlled one),
// flying toward it, within half their flight range, whose path passes
// within the larger of its collision radius and height of its centre, the
// nearest.
void* Char_FindBlockObject(const GameObject* character);

// The time the guard's timers ("Block", its cooldown and "Hold") count in
// this call: the frame time, or 0 while guardTimeCounted marks that they
// have run this frame already. The default handler steps the block and the
// hold twice a frame; it sets the mark around the second steps, so that the
// guard's times stay the ones given.
float Char_GuardStepTime(const GameObject* character);

// The per-frame block logic: the button presses and holds of this frame and
// whether the character's abilities include a block.
void Char_UpdateBlock(GameObject* character, int32_t actionPressed, int32_t actionHeld,
                      int32_t jumpPressed, int32_t blockAbility);
// Starts a flip jump (backward, anim "flip") or a combo jump (forward, anim
// "combojump") at the type's second jump speed.
void Char_StartFlipJump(GameObject* character, int32_t backward);
// "ComboRotate": turns the character half round over the state's duration,
// then ends in "Hold" (toHold) or in no state.
void ComboRotate_Update(GameObject* character, int32_t toHold);
