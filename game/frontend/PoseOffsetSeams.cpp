/*
 * Logs the pose-offset call by name and ignores both arguments.
 */
#include "game/frontend/PoseOffsetSeams.h"

#include "davade/qocore/qoseams.h"

void Char_PoseOffsetSeeks(GameObject*, int32_t) { QoSeamCall("Char_PoseOffsetSeeks"); }
