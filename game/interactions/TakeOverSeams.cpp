/*
 * Notes the calls in one shared record, keeping a count and the latest arguments for each kind;
 * the one change made to a character is its action partner.
 */
#include "game/interactions/TakeOverSeams.h"

#include "davade/qocore/qoseams.h"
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
    // The call is recorded before this test, so failed starts count too. With `succeed` set, a
    // null target clears the partner.
    if (r.succeed && character)
        character->ctx.ctxTarget = target;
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
