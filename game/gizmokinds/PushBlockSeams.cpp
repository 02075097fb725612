/*
 * A null block is noted in the log but counted nowhere.
 */
#include "game/gizmokinds/PushBlockSeams.h"

#include "davade/qocore/qoseams.h"

void PushBlock_Move(PushBlock* block) {
    QoSeamCall("PushBlock_Move");
    if (block)
        ++block->moves;
}
