// The level's character action list before the character interactions
// exist: emptied at the level start. Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

void CharacterActionList_Clear();
