// What the destructible objects ask of the bolts before bolts can bounce
// off things: a bolt turned away along a direction. Recorded; the seam log
// notes the call.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct Bolt;

// Turns the bolt away along the (unit) direction. Recorded: "Bolt_Deflect".
void Bolt_Deflect(Bolt* bolt, const QoVec* direction);

struct BoltDeflectRecord {
    int32_t calls;
    Bolt* bolt;
    QoVec direction;
};
extern BoltDeflectRecord BoltDeflect_Record;

void BoltDeflectSeamsResetForTests();
