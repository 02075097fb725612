#include "game/characters/CharControlShared.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

CharControlSharedRecord CharControlShared_Record;

PadInput* Char_GetPadAndOwner(GameObject* character, GameObject** owner) {
    GameObject* source = character;
    if (character && (character->riderByte & 0x2) && character->padSource)
        source = character->padSource;
    if (owner)
        *owner = source;
    return source ? source->input : nullptr;
}

bool Char_InSideViewSection(const GameObject*) { return CharControlShared_Record.sideViewAnswer; }

bool Char_TakeImpulse(GameObject* ch) {
    if (ch->forcedMove.x == 0.0f && ch->forcedMove.z == 0.0f)
        return false;
    ch->wantedVel.x = ch->forcedMove.x;
    ch->wantedVel.z = ch->forcedMove.z;
    ch->forcedMove.x = ch->forcedMove.z = 0.0f;
    ch->followFlags |= kCharFollowImpulseTaken;
    return true;
}

void TractorBeam_Update(GameObject*) { QoSeamCall("TractorBeam_Update"); }

void BlowUps_CheckCharacter(GameObject*) { QoSeamCall("BlowUps_CheckCharacter"); }

void CharControlSharedResetForTests() { CharControlShared_Record = CharControlSharedRecord{}; }
