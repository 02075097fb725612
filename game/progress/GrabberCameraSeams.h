// The level's grabber as the camera reads it, before the grabbers exist:
// null while the level has no grabber record (tests set one).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GrabberCameraRecord {
    QoVec position;     // where the grabber is
    uint32_t flags;     // bit 9: the camera frames the grabber's load
    const QoVec* load;  // the position of its current load, null none
};
constexpr uint32_t kGrabberFlagFramesLoad = 1u << 9;
extern const GrabberCameraRecord* Grabber_LevelRecord;

void GrabberCameraSeamsResetForTests();
