// The argument words of level-script action lines and the look-ups the
// actions share.
//
// A key with "=" is found anywhere in a word without regard to case and its
// value is the text after the key. A key spelled without "=" takes its value
// from one character after the key (skipping the "="); when the key ends the
// word the value is empty rather than past the word. Flag words compare with
// a whole word without case; a substring flag counts in any word that holds
// it. Every copy of a value is bounded by its buffer.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GIZFLOW;
struct GameObject;
struct GizmoSet;
class GizmoBase;
class ZuboSpecial;

// The value of `key` in `word`, or null when the word does not hold it.
const char* LevelScriptArgs_Value(const char* word, const char* key);
// Of the keys, the one the word holds earliest (the longer one where two
// start at the same place), so that a value that happens to hold another
// key does not serve that key: its index, with its value in *value; -1
// when the word holds none.
int32_t LevelScriptArgs_FirstKey(const char* word, const char* const* keys, int32_t keyCount,
                                 const char** value);
// The value of `key` in the last word that holds it; null when none does.
const char* LevelScriptArgs_Find(char* const* args, int32_t count, const char* key);
// Whether a word equals `flag` (whole word, any case).
bool LevelScriptArgs_HasWord(char* const* args, int32_t count, const char* flag);
// Of two whole-word switches (any case), the one the last word naming either
// gives: true for `on`, false for `off`; `fallback` when no word names one.
bool LevelScriptArgs_LastOf(char* const* args, int32_t count, const char* on, const char* off,
                            bool fallback);
// Whether a word holds `flag` anywhere (any case).
bool LevelScriptArgs_HasSubstring(char* const* args, int32_t count, const char* flag);
// The word at i, "" for a null array or word.
const char* LevelScriptArgs_Word(char* const* args, int32_t i);
// Whether the word is `flag` (whole word, any case).
bool LevelScriptArgs_IsWord(const char* word, const char* flag);
// Whether the word holds `flag` anywhere (any case).
bool LevelScriptArgs_WordHas(const char* word, const char* flag);
// Copies at most size - 1 characters of the value (null reads as "").
void LevelScriptArgs_Copy(char* out, int32_t size, const char* value);

// The gizmo of that name: first a member of the graph's complex gizmo, then
// the graph's gizmo set within the kind named `kindName` (all kinds for a
// null name or one that names no registered kind, when `anyKindFallback`;
// else nothing). Members must be of the kind when one is given. Null for no
// name or nothing found.
GizmoBase* LevelScript_FindGizmo(GIZFLOW* graph, const char* kindName, const char* name,
                                 bool anyKindFallback = false);
// The graph's gizmo set, else the current level's; null none.
GizmoSet* LevelScript_GizmoSet(GIZFLOW* graph);
// The special of that name: with a complex gizmo's graph first the level's
// specials owned by that gizmo or its root template, then the level's
// special list by name. Null when not found or no level is loaded.
ZuboSpecial* LevelScript_FindSpecial(GIZFLOW* graph, const char* name);
// The position of the level scene's special of that name into out; false
// when there is none.
bool LevelScript_FindSpecialPosition(GIZFLOW* graph, const char* name, QoVec* out);
// The current level's character of that name (the AI system's look-up);
// null without a level, an AI system or a name.
GameObject* LevelScript_FindChar(const char* name);
