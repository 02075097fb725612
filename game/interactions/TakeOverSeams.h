// What the arcade AI asks of the character interactions before they exist:
// starting a take-over. The call notes itself in the seam log
// (davade/qocore/qoseams.h) and in TakeOverSeams_Record. (Ending one is
// Player_ReleaseTakeOver, game/characters/CharResetSeams.h.)
#pragma once

#include <cstdint>

struct GameObject;

// The character takes the target over (the words as the callers pass them:
// 1, 0). On success the character's action partner (ctx.ctxTarget) becomes
// the target; the stand-in succeeds only while the record's `succeed` is set.
void TakeOver_Start(GameObject* character, GameObject* target, int32_t a, int32_t b);

struct TakeOverSeamsRecord {
    int32_t starts = 0;
    GameObject* lastCharacter = nullptr;
    GameObject* lastTarget = nullptr;
    bool succeed = false;  // set by tests
};
extern TakeOverSeamsRecord TakeOverSeams_Record;
void TakeOverSeamsResetForTests();
