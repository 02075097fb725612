// The argument words of the game's script actions and the look-ups the
// actions share, over the level scripts' word readers (LevelScriptArgs.h)
// and the AI scripting's values (AIScript.h).
//
// An action reads its words from the first to the last. Each word is tested
// against the action's keys in the action's own order; the first key the word
// holds (anywhere, any case) decides, and a later word with that key replaces
// what an earlier one gave. Bare words compare whole, any case. Numbers are
// the script's values: a parameter, an expression or a decimal number (0 for
// text that is none). Nothing here reads past a word's end or past `count`.
#pragma once

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;
struct GameObject;

// Whether two action names are spelt the same (at compile time too).
constexpr bool AIActionArgs_SameName(const char* a, const char* b) {
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Set numbers a script names: 1 to 32; 0 is no set.
constexpr int32_t kAIActionSets = 32;

// The script's own character: the one behind the creature, null for a level
// script or a creature without one.
GameObject* AIActionArgs_Own(AICreature* creature);

// The first of the keys, in their order, that the word holds: its index,
// with the text after the key in *value; -1 (and null) when it holds none.
int32_t AIActionArgs_Key(const char* word, const char* const* keys, int32_t keyCount,
                         const char** value);
// The text after the key in the last word that holds it; null when none does.
const char* AIActionArgs_Find(char* const* words, int32_t count, const char* key);
// Whether the word is `flag` (whole word, any case).
bool AIActionArgs_Is(const char* word, const char* flag);
// The word's text after its first n characters: the word's end (the empty
// text) when it is shorter; "" for a null word.
const char* AIActionArgs_After(const char* word, int32_t n);
// The text `skip` characters past the key where the word first holds it (any
// case): with skip 1 the value after "key=" or "key:"; null when the word does
// not hold the key.
const char* AIActionArgs_ValueAfterKey(const char* word, const char* key, int32_t skip = 1);
// Copies the text into the buffer, cut to size - 1 characters.
void AIActionArgs_CopyName(char* out, int32_t size, const char* text);

// A number the script writes (its parameters and expressions count).
float AIActionArgs_Number(AIScriptInst* instance, AICreature* creature, const char* text);
// A number as a byte: clamped to 0 to 255 (not wrapped), 0 for NaN.
uint8_t AIActionArgs_Byte(float value);
// A set number: 1 to 32, else 0.
int32_t AIActionArgs_Set(AIScriptInst* instance, AICreature* creature, const char* text);
// The set the last "set=" word gives, 0 for none.
int32_t AIActionArgs_FindSet(AIScriptInst* instance, AICreature* creature, char* const* words,
                             int32_t count);

// A character by name through the AI system's look-up ("player",
// "player_2", "Player0" ... "Player31" among the names); null for none.
GameObject* AIActionArgs_Character(AISys* sys, const char* name);
// The action's target: the script's own character, replaced by the one the
// last "character=" word names (null when that name finds nobody).
GameObject* AIActionArgs_Target(AISys* sys, AICreature* creature, char* const* words,
                                int32_t count);
