#include "game/characters/CharStrikeSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharStrikeRecord CharStrike_Record = {};

int32_t Char_FindActionTarget(GameObject*, float range, float angle, int32_t, int32_t,
                              CharActionTargets* result, int32_t) {
    QoSeamCall("Char_FindActionTarget");
    CharStrikeRecord& r = CharStrike_Record;
    ++r.searches;
    r.searchRange = range;
    r.searchAngle = angle;
    const CharActionTargets& a = r.actionAnswer;
    if (result)
        *result = a;
    return (a.character || a.destructible || a.gizmo || a.plug) ? 1 : 0;
}

void Char_PlaySwordSfx(int32_t, GameObject* character, int32_t, int32_t) {
    QoSeamCall("Char_PlaySwordSfx");
    ++CharStrike_Record.swordSounds;
    CharStrike_Record.swordCharacter = character;
}

void Char_StartItemCombo(GameObject*, CarriedItem* record) {
    QoSeamCall("Char_StartItemCombo");
    ++CharStrike_Record.combos;
    CharStrike_Record.comboRecord = record;
}

void Char_ReleaseWhipGrab(GameObject*) {
    QoSeamCall("Char_ReleaseWhipGrab");
    ++CharStrike_Record.whipReleases;
}

void CharStrikeSeamsResetForTests() { CharStrike_Record = CharStrikeRecord{}; }
