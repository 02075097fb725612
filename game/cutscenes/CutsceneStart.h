// Starting a cutscene of the world's cutscene list by name, before the
// cutscene player exists: the list's records and a table of further names
// (tests fill it) are asked, and a start is noted in the seam log.
#pragma once

#include <cstdint>

struct WorldInfo;

constexpr int32_t kCutsceneSetNames = 8;
extern const char* CutsceneSet_Names[kCutsceneSetNames];
// Whether the world's cutscene list (or the names table) has a cutscene of
// that name (without regard to case).
bool Cutscene_Exists(WorldInfo* world, const char* name);
// Starts it; the last name started is kept.
void Cutscene_StartNamed(WorldInfo* world, const char* name);
extern const char* Cutscene_LastStarted;

void CutsceneStartResetForTests();
