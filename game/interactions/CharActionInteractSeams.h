// What the type action handlers ask of the character interactions before
// they exist: the push start, step and end, push blocks, the tag, tag-lock
// and tag-swap hooks, the take-over hook, the action-list step, the engine
// and movement sounds, the vehicles' drive permission and the side-view
// speed curve. Each stand-in
// notes its call (CharStandIn_Note, game/characters/CharAbilityStandIns.h);
// the answers and the engine sound's share are kept in
// CharActionInteract_Record.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// Push states: the end step, the start test (true when a push starts: the
// record's answer) and the push step.
void Push_EndStep(GameObject* character);
bool Push_StartTest(GameObject* character);
// Tags: the tag-lock hook (a stand-in) and the two places the character
// step handles its tag button (Char_UpdateTakeOver, then
// Player_UpdateTagButton; the tag hook with the press as the beasts read
// it). Both still note their call.
void TagLock_Hook(GameObject* character);
void TagSwap_Hook(GameObject* character);
void Tag_Hook(GameObject* character, uint32_t tagPressed);
// The action-list step (flags 0: the plain step).
void ActionList_Step(GameObject* character, uint32_t flags);
// The movement sound with the deactivated state and the stick magnitude.
void Char_MovementSound(GameObject* character, int32_t deactivated, float stick);
// The game's drive-permission callback of a held vehicle (null: none set;
// the answer is then no).
extern bool (*Vehicle_DrivePermission)(GameObject* vehicle);
// The speed of the stick in side-view movement through the game's speed
// curve: for now the stick magnitude itself (0 without a pad).
float SideView_SpeedCurve(const GameObject* character, const PadInput* pad);

struct CharActionInteractRecord {
    bool pushStartAnswer;  // what Push_StartTest answers
    uint32_t actionListFlags;
};
extern CharActionInteractRecord CharActionInteract_Record;

void CharActionInteractSeamsResetForTests();
