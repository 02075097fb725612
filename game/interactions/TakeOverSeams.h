// One character taking another over, before the interactions that carry it
// out are built. The arcade AI calls it TakeOver_Start and the hub scripts
// Char_TakeOver; both are this one call, which notes itself in the seam log
// (davade/qocore/qoseams.h) and in TakeOverSeams_Record. (Ending a take-over
// is Player_ReleaseTakeOver, game/characters/CharResetSeams.h.)
#pragma once

#include <cstdint>

struct GameObject;

// The character takes the target over (mode and flags as the callers pass
// them: 1, 0). On success the character's action partner (ctx.ctxTarget)
// becomes the target; the stand-in succeeds only while the record's
// `succeed` is set.
void TakeOver_Start(GameObject* character, GameObject* target, int32_t mode, int32_t flags);
inline void Char_TakeOver(GameObject* character, GameObject* target, int32_t mode, int32_t flags) {
    TakeOver_Start(character, target, mode, flags);
}

struct TakeOverSeamsRecord {
    int32_t starts = 0;
    GameObject* lastCharacter = nullptr;
    GameObject* lastTarget = nullptr;
    int32_t lastMode = 0;
    int32_t lastFlags = 0;
    bool succeed = false;  // set by tests
};
extern TakeOverSeamsRecord TakeOverSeams_Record;
void TakeOverSeamsResetForTests();
