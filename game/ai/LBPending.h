// Argument words of flow-box action lines and the name look-ups the actions
// share, in the least form the actions below need: a key found anywhere in a
// word without regard to case, whole-word and substring flags, and the
// gizmo and special look-ups through the running flow graph.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GIZFLOW;
class GizmoBase;
struct GizmoSet;
struct GameObject;

// The text after key when word contains it (any case), else null. With skip
// set the value starts one character after the key (keys written without
// their "="); a word that ends with the key gives "" then, never the bytes
// past its end.
const char* LevelArg_Value(const char* word, const char* key, bool skip = false);
// Whether word is flag as a whole word (any case).
bool LevelArg_IsFlag(const char* word, const char* flag);
// Whether word contains flag (any case).
bool LevelArg_HasFlag(const char* word, const char* flag);
// Whether any of the words contains flag (any case): the substring flags.
bool LevelArg_AnyHasFlag(char** args, int32_t count, const char* flag);
// The word at i, "" for a null array or word.
const char* LevelArg_Word(char** args, int32_t i);

// The gizmo set the graph's actions act on: the graph's, else the current
// level's; null when there is none.
GizmoSet* LevelScript_Gizmos(GIZFLOW* graph);
// A class gizmo by name: first the members of the graph's complex gizmo,
// then the set within the kind of that type name (every kind for null). A
// kind name that is not registered finds nothing.
GizmoBase* LevelScript_FindGizmo(GIZFLOW* graph, const char* kindName, const char* name);
// The position of the level special of that name in the current level's
// scene into out; false when there is none.
bool LevelScript_FindSpecialPosition(GIZFLOW* graph, const char* name, QoVec* out);
// The current level's character of that name (the AI system's look-up);
// null without a level, an AI system or a name.
GameObject* LevelScript_FindChar(const char* name);
