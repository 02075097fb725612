// The game's set-up step of the level's AI that runs inside the AI level
// start, after the level's scripts start; not built yet. Noted in the seam
// log (davade/qocore/qoseams.h).
#pragma once

struct AISys;

void AIGame_LevelSetUpStep(AISys* sys);
