#include "game/characters/CharSizeSeams.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"

constinit CharSizeRecord CharSize_Record = {nullptr, 1.0f, nullptr, {}};

float Char_SizeFactor(const GameObject* ch) {
    if (ch && ch == CharSize_Record.sizeCharacter)
        return CharSize_Record.sizeFactor;
    return 1.0f;
}

int32_t Whip_GetSwingPoint(const GameObject* ch, QoVec* out) {
    if (!ch || ch != CharSize_Record.swingCharacter || CharContextId_Whip < 0 ||
        ch->ctx.contextId != CharContextId_Whip)
        return 0;
    if (out)
        *out = CharSize_Record.swingPoint;
    return 1;
}

void CharSizeSeamsResetForTests() { CharSize_Record = {nullptr, 1.0f, nullptr, {}}; }
