/*
 * Keeps one borrowed pointer, null until set, which the getter returns as it is.
 */
#include "game/cutscenes/CurrentCutscene.h"

namespace {
constinit const void* g_currentCutsceneForTests = nullptr;
}  // namespace

const void* Cutscene_Current() { return g_currentCutsceneForTests; }

void Cutscene_SetCurrentForTests(const void* cutscene) { g_currentCutsceneForTests = cutscene; }
