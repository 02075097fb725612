/*
 * Holds the mini-cutscene flags, zero at start, and the reset that clears all three together.
 */
#include "game/cutscenes/MiniCutQuerySeams.h"

MiniCutFlags MiniCut_Flags = {};

void MiniCutQuerySeamsResetForTests() { MiniCut_Flags = {}; }
