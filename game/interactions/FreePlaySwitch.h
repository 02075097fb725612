// Free-play character switching: in free play a player steps the character
// he controls backwards or forwards through the level's character list (the
// model table's types whose entry has kCharModelStreamed, the types that may
// be switched to), with the two switch button groups of the pad (holding
// one repeats), and the character changes type in place.
//
// The level builder's answers are hooks (null: no builder, which refuses no
// character and claims none).
#pragma once

#include <cstdint>

struct GameObject;

// Pad buttons of the two groups (the pad's held and pressed words).
constexpr uint32_t kFreePlayPrevButtons = 0x5;
constexpr uint32_t kFreePlayNextButtons = 0xa;
// Seconds before the first repeat and between repeats.
constexpr float kFreePlayFirstRepeat = 1.0f;
constexpr float kFreePlayRepeat = 0.25f;

// The strict free-play rule word: while set only the free-play word allows
// switching, and a switch needs a type of the area's special list.
extern int32_t FreePlay_StrictRule;
// The area's special character list (the types the game flow lists for the
// vehicle bonus areas); empty at start.
extern const int16_t* FreePlay_SpecialList;
extern int32_t FreePlay_SpecialCount;
// The switch hook (character, backwards, playSound): non-zero takes the
// switch over. The after-switch hook (character, old type, backwards).
extern int32_t (*FreePlay_SwitchHook)(GameObject* character, int32_t backwards, int32_t playSound);
extern void (*FreePlay_AfterSwitchHook)(GameObject* character, int32_t oldType, int32_t backwards);
// The builder's answer for a character: 0 refuses it, 1 lets it be, 2
// claims it (null: 1); its world test (null: false).
extern int32_t (*FreePlay_BuilderAnswer)(GameObject* character);
extern bool (*FreePlay_BuilderWorldTest)(GameObject* character);

// Direction 0 reads the pad; below 1 steps backwards, 1 or more forwards.
// With playSound the switch plays sound 54 (backwards) or 55 (forwards).
void Player_FreePlaySwitch(GameObject* character, int32_t direction, int32_t playSound);

void FreePlaySwitchResetForTests();
