// The start of a mind control (TakeOver_Start) and the two re-binding
// calls around it, before the code that carries them out is built. Each
// call notes itself in the seam log (davade/qocore/qoseams.h) and in
// TakeOverSeams_Record. Riding mounts is game/interactions/TakeOver.h.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/interactions/TakeOver.h"

#include <cstdint>

struct GameObject;

// The character takes the target over (mode and flags as the callers pass
// them: 1, 0). On success the character's action partner (ctx.ctxTarget)
// becomes the target; the stand-in succeeds only while the record's
// `succeed` is set.
void TakeOver_Start(GameObject* character, GameObject* target, int32_t mode, int32_t flags);

// Binds the character's controller again after its control binding changed.
// No effect yet; recorded.
void Player_RebindController(GameObject* ch);
// Refreshes the AI of a creature a player let go of. No effect yet; recorded.
void Char_RefreshAI(GameObject* ch);

struct TakeOverSeamsRecord {
    int32_t starts = 0;
    GameObject* lastCharacter = nullptr;
    GameObject* lastTarget = nullptr;
    int32_t lastMode = 0;
    int32_t lastFlags = 0;
    bool succeed = false;  // set by tests
    int32_t releases = 0;  // Player_ReleaseTakeOver (game/interactions/TakeOver.h) counts here
    GameObject* released = nullptr;
    int32_t releaseFlag = -1;
    int32_t rebinds = 0;  // Player_RebindController
    GameObject* lastRebound = nullptr;
    int32_t aiRefreshes = 0;  // Char_RefreshAI
    GameObject* lastRefreshed = nullptr;
};
extern TakeOverSeamsRecord TakeOverSeams_Record;
void TakeOverSeamsResetForTests();
