// Playing and stopping a level's cutscenes by name, as the level scripts ask
// before the cutscene player exists: the calls are noted (LASeam_Note).
#pragma once

#include <cstdint>

struct CutsceneInst;

// Starts the named cutscene of the list; non-zero when it started (the
// answer tests set, 0 at start).
int32_t Cutscene_PlayByName(void* none, void* list, const char* name, int32_t word);
void Cutscene_Stop(CutsceneInst* cutscene);
extern int32_t LACutscene_PlayAnswer;

void LACutsceneSeamsResetForTests();
