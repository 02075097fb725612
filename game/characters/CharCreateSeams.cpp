#include "game/characters/CharCreateSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"

CharCreateSeamsRecord CharCreateSeams_Record;
bool (*Transform_ActiveHook)(const GameObject* ch) = nullptr;

bool Transform_IsActive(const GameObject* ch) {
    return ch && Transform_ActiveHook && Transform_ActiveHook(ch);
}

void Transform_End(GameObject* ch, int32_t) {
    QoSeamCall("Transform_End");
    ++CharCreateSeams_Record.transformEnds;
    CharCreateSeams_Record.transformEnded = ch;
}

void Char_PlayerActionSetup(GameObject*) {
    QoSeamCall("Char_PlayerActionSetup");
    ++CharCreateSeams_Record.actionSetups;
}

void Char_PlayerActionSetup2(GameObject*) {
    QoSeamCall("Char_PlayerActionSetup2");
    ++CharCreateSeams_Record.actionSetups2;
}

void Char_SetPlayerControlled(GameObject* ch, int32_t flag) {
    if (!ch)
        return;
    if (flag)
        ch->charFlags |= kCharFlagPlayerControlled;
    else
        ch->charFlags &= ~kCharFlagPlayerControlled;
}

void CharCreateSeamsResetForTests() {
    CharCreateSeams_Record = CharCreateSeamsRecord{};
    Transform_ActiveHook = nullptr;
    TorpedoPacket_ClearPool();
}
