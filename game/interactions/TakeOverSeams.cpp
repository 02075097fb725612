#include "game/interactions/TakeOverSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/MindControl.h"
#include "game/characters/gameobject.h"

TakeOverSeamsRecord TakeOverSeams_Record;

void TakeOver_Start(GameObject* character, GameObject* target, int32_t mode, int32_t flags) {
    QoSeamCall("TakeOver_Start");
    TakeOverSeamsRecord& r = TakeOverSeams_Record;
    ++r.starts;
    r.lastCharacter = character;
    r.lastTarget = target;
    r.lastMode = mode;
    r.lastFlags = flags;
    if (r.succeed && character)
        character->ctx.ctxTarget = target;
}

void Player_ReleaseTakeOver(GameObject* ch, int32_t flag, const QoVec*) {
    QoSeamCall("Player_ReleaseTakeOver");
    TakeOverSeamsRecord& r = TakeOverSeams_Record;
    ++r.releases;
    r.released = ch;
    r.releaseFlag = flag;
    MindControl_End(ch);
    // A mind-control pair made by a take-over stays linked after its end:
    // both are let go, and the controller leaves "MindControl" if it is
    // still there (one that was hit or died keeps that state).
    GameObject* other = ch ? ch->partner : nullptr;
    if (!other)
        return;
    const bool controlled = (ch->takeOverFlags & kTakeOverControlled) != 0;
    GameObject* controller = controlled ? other : ch;
    const bool controlling = Char_InContext(controller->ctx.contextId, CharContextId_MindControl);
    if (!controlled && !controlling)
        return;
    MindControl_ReleaseOne(controlled ? ch : other);
    MindControl_ReleaseOne(controller);
    if (controlling)
        leap::Leave(controller);
}

void Player_RebindController(GameObject* ch) {
    QoSeamCall("Player_RebindController");
    ++TakeOverSeams_Record.rebinds;
    TakeOverSeams_Record.lastRebound = ch;
}

void Char_RefreshAI(GameObject* ch) {
    QoSeamCall("Char_RefreshAI");
    ++TakeOverSeams_Record.aiRefreshes;
    TakeOverSeams_Record.lastRefreshed = ch;
}

void TakeOverSeamsResetForTests() { TakeOverSeams_Record = TakeOverSeamsRecord{}; }
