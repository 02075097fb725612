// The AI's level-start reset before the AI scripting exists: the level's AI
// scripts back to their start. Noted in the seam log
// (davade/qocore/qoseams.h).
#pragma once

void AIScripts_ResetLevel();
