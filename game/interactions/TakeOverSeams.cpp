#include "game/interactions/TakeOverSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

TakeOverSeamsRecord TakeOverSeams_Record;

void TakeOver_Start(GameObject* character, GameObject* target, int32_t, int32_t) {
    QoSeamCall("TakeOver_Start");
    TakeOverSeamsRecord& r = TakeOverSeams_Record;
    ++r.starts;
    r.lastCharacter = character;
    r.lastTarget = target;
    if (r.succeed && character)
        character->ctx.ctxTarget = target;
}

void TakeOverSeamsResetForTests() { TakeOverSeams_Record = TakeOverSeamsRecord{}; }
