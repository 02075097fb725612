/*
 * Records a request to switch characters without switching anything: the call count adds up, while
 * the arguments kept are the latest call's.
 */
#include "game/characters/PlayerSlotSeams.h"

#include "davade/qocore/qoseams.h"

constinit PlayerTagRecord Player_TagRecord = {};

void Player_TagNextCharacter(GameObject* playerChar, GameObject* target, int32_t flag) {
    QoSeamCall("Player_TagNextCharacter");
    ++Player_TagRecord.calls;
    Player_TagRecord.playerChar = playerChar;
    Player_TagRecord.target = target;
    Player_TagRecord.flag = flag;
}

void PlayerSlotSeamsResetForTests() { Player_TagRecord = {}; }
