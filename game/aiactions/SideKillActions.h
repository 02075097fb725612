// The script actions that choose a character's side and that kill
// characters.
//
// "SetSide": the side words "neutral", "goodie"/"goody", "baddie"/"baddy",
// "goodiebaddie"/"goodybaddy" and "default" (the side the character's AI
// creature record's type gives); a word holding "type" adds a character type
// (up to 10), "character=" names the character, "range=" a range. With types
// or a range the side goes to every active AI-placed character that passes
// (the named or own character is only the centre); else to that character.
// Setting a side rewrites the three side bits of modeFlags and the goodies'
// or baddies' link bits of the AI capability mask; when the old and the new
// side share no side bit the character forgets its target.
//
// "Kill": the victim is the own character, or the one named by "character=",
// "opponent", "player2", "player1"/"player"; "lastTakeOverObject" kills what
// that character has taken over (nothing when it has taken nothing over);
// "all_ai" and "all_ai_except=<name>" every AI-placed character, "set=" a
// set, "area=" the characters in a trigger area. "respawn",
// "respawn_at_origin", "check_if_dead", "debris", "parts_on" and
// "dont_terrain_parts" shape each death.
//
// Both act on their first call only and always finish (1).
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct GameObject;

int32_t AIAction_SetSide(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float dt);
int32_t AIAction_Kill(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                      int32_t count, int32_t firstCall, float dt);

// The sides a character can be given.
enum class CharSide : uint8_t { Goodie, Baddie, Neutral, GoodieBaddie, Default };
// Gives the character the side (Default: its AI creature record's type's
// side; nothing for a character the AI system did not place or without a
// record, so it is left a goodie). Null does nothing.
void Char_ApplySide(GameObject* character, CharSide side, AISys* sys);
