// The character touch test of flying parts: the active characters against
// the part's touch box (its touch radius about its position), in mode 0 (a
// vehicle area) or 1. Until it is built the calls are recorded: the seam log
// notes "Parts_TouchCharacters"; the calls and the last arguments are kept.
#pragma once

#include <cstdint>

struct FlyingPart;

void Parts_TouchCharacters(FlyingPart* part, int32_t mode);

struct PartTouchRecord {
    int32_t calls;
    FlyingPart* part;
    int32_t mode;
};
extern PartTouchRecord PartTouch_Record;

void PartTouchResetForTests();
