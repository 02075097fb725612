// What the co-op drop-in and drop-out read of the game's top level before
// it keeps them: the co-op game-state words (the co-op flag, the hold flag,
// the level outcome word, the per-player menu bytes and the level's
// special-event word) and the co-op camera state's release of a character
// that leaves its views (recorded: the seam log notes "CoopCam_DropCharacter").
// The co-op view mode is the game camera state's viewMode (GameCamState.h).
#pragma once

#include <cstdint>

struct GameObject;

struct CoopGameStateWords {
    int32_t coop = 1;            // co-op play is on (this game always plays co-op)
    int32_t hold = 0;            // play is held
    int32_t outcome = 0;         // the level outcome, 0 none
    uint8_t menuBytes[32] = {};  // per player slot
    int32_t specialEvent = -1;   // the level's special event, -1 none
};
extern CoopGameStateWords Coop_State;

// The co-op camera state takes the character out of its views.
void CoopCam_DropCharacter(GameObject* character);
extern GameObject* CoopCam_LastDropped;

void CoopStateSeamsResetForTests();
