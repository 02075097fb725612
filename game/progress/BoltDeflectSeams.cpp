/*
 * Counts deflection requests and keeps the latest bolt and direction, a null direction being
 * stored as a zero vector.
 */
#include "game/progress/BoltDeflectSeams.h"

#include "davade/qocore/qoseams.h"

constinit BoltDeflectRecord BoltDeflect_Record = {};

void Bolt_Deflect(Bolt* bolt, const QoVec* direction) {
    QoSeamCall("Bolt_Deflect");
    ++BoltDeflect_Record.calls;
    BoltDeflect_Record.bolt = bolt;
    BoltDeflect_Record.direction = direction ? *direction : QoVec{};
}

void BoltDeflectSeamsResetForTests() { BoltDeflect_Record = {}; }
