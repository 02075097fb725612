/*
 * Supplies an empty step that ignores its argument, so null is accepted too.
 */
#include "game/cutscenes/cutsceneupdate.h"

void CutsceneUpdateAndDraw(void*) {}
