/*
 * Answers false for every key, zero included, without reading any state.
 */
#include "game/cutscenes/cutsceneplay.h"

bool Cutscene_IsPlaying(intptr_t) { return false; }
