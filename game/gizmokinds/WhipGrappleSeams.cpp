/*
 * Answers the whip from one shared record: each non-null grapple gets the same usable value and
 * hook point, and attaching counts the call and keeps the last character.
 */
#include "game/gizmokinds/WhipGrappleSeams.h"

#include "davade/qocore/qoseams.h"

constinit WhipGrappleRecord WhipGrapple_Record = {};

int32_t Grapple_IsUsable(const void* grapple) {
    QoSeamCall("Grapple_IsUsable");
    return grapple ? WhipGrapple_Record.usable : 0;
}

// Points into the record, so a reset changes what a held pointer reads.
const QoVec* Grapple_HookPoint(const void* grapple) {
    return grapple ? &WhipGrapple_Record.hook : nullptr;
}

void Grapple_Attach(GameObject* character, void*) {
    QoSeamCall("Grapple_Attach");
    ++WhipGrapple_Record.attaches;
    WhipGrapple_Record.attached = character;
}

void WhipGrappleSeamsResetForTests() { WhipGrapple_Record = WhipGrappleRecord{}; }
