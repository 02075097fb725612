/*
 * Finds whose pad steers a character and turns stick input or a pending push into wanted velocity;
 * the side-view test only returns a scripted answer, false by default.
 */
#include "game/characters/CharControlShared.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/maths/gamemaths.h"

CharControlSharedRecord CharControlShared_Record;

PadInput* Char_GetPadAndOwner(GameObject* character, GameObject** owner) {
    GameObject* source = character;
    // With the bit set but padSource null, the character keeps its own pad.
    if (character && (character->riderByte & 0x2) && character->padSource)
        source = character->padSource;
    if (owner)
        *owner = source;
    return source ? source->input : nullptr;
}

bool Char_InSideViewSection(const GameObject*) { return CharControlShared_Record.sideViewAnswer; }

QoVec Char_SideViewWanted(const GameObject* ch, const PadInput* pad, float speed) {
    const uint16_t angle = pad ? pad->stickAngle : 0;
    const QoVec local = {QoSinAng(angle) * speed, QoCosAng(angle) * speed, 0.0f};
    const int32_t side = ch->gameCamera ? AngleDiff16(ch->gameCamera->yaw, ch->sideViewYaw) : 0;
    QoVec want;
    // Without a camera side is 0, so the turn is -0x4000: a sideViewYaw of 0x1000 wraps to 0xD000.
    QoVecRotateY(&want, &local, uint16_t(ch->sideViewYaw + (side < 0 ? 0x4000 : -0x4000)));
    return want;
}

bool Char_TakeImpulse(GameObject* ch) {
    if (ch->forcedMove.x == 0.0f && ch->forcedMove.z == 0.0f)
        return false;
    ch->wantedVel.x = ch->forcedMove.x;
    ch->wantedVel.z = ch->forcedMove.z;
    // Clearing makes the push count once; its y is neither tested nor cleared.
    ch->forcedMove.x = ch->forcedMove.z = 0.0f;
    ch->followFlags |= kCharFollowImpulseTaken;
    return true;
}

void CharControlSharedResetForTests() { CharControlShared_Record = CharControlSharedRecord{}; }
