/*
 * Notes script requests to play or stop a cutscene through LASeam_Note and answers plays with a
 * preset value, whichever name or list is given.
 */
#include "game/cutscenes/LACutsceneSeams.h"

#include "game/gizmokinds/LAGizmoKindSeams.h"

int32_t LACutscene_PlayAnswer = 0;

int32_t Cutscene_PlayByName(void*, void* list, const char* name, int32_t word) {
    LASeam_Note("Cutscene_PlayByName", list, word, 0, 0.0f, name);
    return LACutscene_PlayAnswer;
}

void Cutscene_Stop(CutsceneInst* cutscene) { LASeam_Note("Cutscene_Stop", cutscene); }

void LACutsceneSeamsResetForTests() { LACutscene_PlayAnswer = 0; }
