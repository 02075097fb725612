// Character resets, the release from gizmos, the physics body and health.
//
// A character record is reused many times in a level: it is placed, dies and
// comes back, changes type, is taken over or let go by the gizmo it used.
// These operations put the record back into a known state, layer by layer:
//   Char_ResetFromType   the run-time flags again from the type, the transient
//                        state cleared (ends with Char_ResetAI)
//   Char_ResetAI         the AI-facing part; the character back on its route
//   Char_ResetMotion     movement, idle anim, main anim player, sizes
//   Char_ClearAbilityState  ability timers, links and effect slots (runs
//                        Char_ResetState)
//   Char_ResetState      the transient action state; no context afterwards
// Every operation does nothing for a null character. Main thread only.
#pragma once

#include <cstdint>

class Character;
struct GameObject;

// modeFlags bit 10: the character belongs to an AI set.
constexpr uint32_t kModeFlagAISetMember = 0x400;
// A timer, distance or speed override without a value.
constexpr float kCharNoValue = 1e9f;

// The AI-team lookup the game installs (null: none): the team of a key (the
// text key of the character's suit record, else its type's name); 255 no
// team, below 64 that team, anything else every team.
extern int32_t (*CharHook_AITeamLookup)(const char* key);
// The type id the game's rules name as the floating type; -1 none.
extern int32_t CharRules_FloatingType;
// The list index of the extra-hearts cheat record, set by the game hooks; -1
// none (this title's list has no such record).
extern int32_t CharRules_ExtraHeartsCheat;

// Whether a player controls the character (charFlags kCharFlagPlayerControlled).
bool Char_IsPlayers(const GameObject* ch);

void Char_ResetFromType(GameObject* ch);
void Char_ResetAI(GameObject* ch);
void Char_ResetMotion(GameObject* ch);
void Char_ClearAbilityState(GameObject* ch);
void Char_ResetState(GameObject* ch);

// Detaches the character from every gizmo and interaction it uses, in a fixed
// order; `reason` goes to the game's optional release hook.
void Char_ReleaseFromGizmos(GameObject* ch, int32_t reason);

// Creates the character's physics body once and adds it to the level's
// physics world; a character that has a body keeps it. Returns the body (null
// when the physics pool has nothing left).
Character* Char_CreateBody(GameObject* ch);

// The health a character starts with: the game rules' "hearts" "max" (the
// raised "extramax" for a player's character only while the extra-hearts
// cheat is active).
int32_t Char_DefaultMaxHealth(const GameObject* ch);
// health = the smaller of value and maxHealth (0 for a negative value).
void Char_SetHealth(GameObject* ch, int32_t value);
