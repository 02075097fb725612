#include "game/characters/PlayerSlotSeams.h"

#include "davade/qocore/qoseams.h"

constinit PlayerTagRecord Player_TagRecord = {};
constinit CharSwapTypeRecord Char_SwapTypeRecord = {};

void Player_TagNextCharacter(GameObject* playerChar, GameObject* target, int32_t flag) {
    QoSeamCall("Player_TagNextCharacter");
    ++Player_TagRecord.calls;
    Player_TagRecord.playerChar = playerChar;
    Player_TagRecord.target = target;
    Player_TagRecord.flag = flag;
}

int32_t Char_SwapCharacterType(GameObject* ch, int32_t newIndex, int32_t oldIndex) {
    QoSeamCall("Char_SwapCharacterType");
    ++Char_SwapTypeRecord.calls;
    Char_SwapTypeRecord.ch = ch;
    Char_SwapTypeRecord.newIndex = newIndex;
    Char_SwapTypeRecord.oldIndex = oldIndex;
    return 0;
}

void PlayerSlotSeamsResetForTests() {
    Player_TagRecord = {};
    Char_SwapTypeRecord = {};
}
