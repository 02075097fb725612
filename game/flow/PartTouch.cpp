/*
 * Records touch calls in one global: the count grows, while each call overwrites the last part and
 * mode.
 */
#include "game/flow/PartTouch.h"

#include "davade/qocore/qoseams.h"

constinit PartTouchRecord PartTouch_Record = {};

void Parts_TouchCharacters(FlyingPart* part, int32_t mode) {
    QoSeamCall("Parts_TouchCharacters");
    ++PartTouch_Record.calls;
    PartTouch_Record.part = part;
    PartTouch_Record.mode = mode;
}

void PartTouchResetForTests() { PartTouch_Record = {}; }
