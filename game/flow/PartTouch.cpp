#include "game/flow/PartTouch.h"

#include "davade/qocore/qoseams.h"

constinit PartTouchRecord PartTouch_Record = {};

namespace {

void PartTouch_record(const void* part, int32_t mode) {
    QoSeamCall("Parts_TouchCharacters");
    ++PartTouch_Record.calls;
    PartTouch_Record.part = part;
    PartTouch_Record.mode = mode;
}

}  // namespace

void Parts_TouchCharacters(FlyingPart* part, int32_t mode) { PartTouch_record(part, mode); }
void Parts_TouchCharacters(FlyPart* part, int32_t mode) { PartTouch_record(part, mode); }

void PartTouchResetForTests() { PartTouch_Record = {}; }
