/*
 * Logs and records a drop request; the character is not touched, and null is recorded like any
 * other pointer.
 */
#include "game/gizmos/HeldItemSeams.h"

#include "davade/qocore/qoseams.h"

constinit HeldItemRecord HeldItem_Record = {};

void Char_DropItems(GameObject* character, int32_t, int32_t, int32_t, int32_t, int32_t) {
    QoSeamCall("Char_DropItems");
    ++HeldItem_Record.dropCalls;
    HeldItem_Record.dropped = character;
}

void HeldItemSeamsResetForTests() { HeldItem_Record = {}; }
