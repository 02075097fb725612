/*
 * Logs a request to break a character apart and copies its arguments into one shared record,
 * leaving the model untouched. Each call overwrites the previous arguments, while breakAparts goes
 * on counting until the reset.
 */
#include "game/characters/CharStateControlSeams.h"

#include "davade/qocore/qoseams.h"

CharStateControlSeamRecord CharStateControlSeams_Record;

void Char_BreakApart(GameObject* character, int32_t onlyLayer, int32_t exceptLayer,
                     int32_t partFlags, float lift, int32_t useStartVelocity, int32_t direction,
                     float speed) {
    QoSeamCall("Char_BreakApart");
    CharStateControlSeamRecord& r = CharStateControlSeams_Record;
    ++r.breakAparts;
    r.brokenApart = character;
    r.onlyLayer = onlyLayer;
    r.exceptLayer = exceptLayer;
    r.partFlags = partFlags;
    r.lift = lift;
    r.useStartVelocity = useStartVelocity;
    r.direction = direction;
    r.speed = speed;
}

void CharStateControlSeamsResetForTests() {
    CharStateControlSeams_Record = CharStateControlSeamRecord{};
}
