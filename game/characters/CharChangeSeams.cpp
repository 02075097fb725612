#include "game/characters/CharChangeSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

#include <cstdio>

CharChangeRecord CharChange_Record;

CharChange* Char_StartTimedChange(GameObject* character, float seconds, int32_t type,
                                  uint32_t flags, int32_t) {
    QoSeamCall("Char_StartTimedChange");
    CharChangeRecord& r = CharChange_Record;
    ++r.changes;
    if (r.refuseChange)
        return nullptr;
    r.change = CharChange{character, seconds, type, flags, nullptr};
    return &r.change;
}

void Char_RevertToPlayerType(GameObject* character) {
    QoSeamCall("Char_RevertToPlayerType");
    ++CharChange_Record.reverts;
    CharChange_Record.reverted = character;
}

void Char_StartAnimatedChange(GameObject* character, int32_t anim, int32_t type) {
    QoSeamCall("Char_StartAnimatedChange");
    CharChangeRecord& r = CharChange_Record;
    ++r.animatedChanges;
    r.animatedAnim = anim;
    r.animatedType = type;
    r.animatedSlot = character ? character->playerIndex : -1;
    r.animatedPosition = character ? character->pos : QoVec{};
}

int32_t Char_PairingTest(GameObject*, GameObject*) {
    QoSeamCall("Char_PairingTest");
    return CharChange_Record.pairAnswer;
}

void Char_ReleaseAnimRecord(GameObject* character) {
    QoSeamCall("Char_ReleaseAnimRecord");
    ++CharChange_Record.animReleases;
    CharChange_Record.animReleased = character;
}

void CharDebug_Text3D(const QoVec* at, const char* text, uint8_t colour, int32_t size) {
    QoSeamCall("CharDebug_Text3D");
    CharChangeRecord& r = CharChange_Record;
    ++r.texts;
    std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
    r.textColour = colour;
    r.textSize = size;
    r.textAt = at ? *at : QoVec{};
}

void CharChangeSeamsResetForTests() { CharChange_Record = CharChangeRecord{}; }
