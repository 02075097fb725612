/*
 * Answers the item services that carrying code calls, and notes the calls in the seam log and in
 * one shared record, GizItem_Record. The answers carryAnswer, mayTakeAnswer and putDownBlocked are
 * read from that record, so whoever sets them beforehand decides the outcome. Placing an item,
 * removing its body and recording its persistence also act on the item itself or on the item
 * table.
 */
#include "game/gizmos/GizItemSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareStash.h"

constinit GizItemRecord GizItem_Record = {};

void GizItem_Place(GizItem* item, const QoMtx& matrix) {
    if (item)
        item->SetMatrix(&matrix);
}

int32_t CarryItem_Start(GameObject*, GizItem*) {
    QoSeamCall("CarryItem_Start");
    ++GizItem_Record.carryStarts;
    return GizItem_Record.carryAnswer;
}

int32_t GizItem_MayTake(GameObject*, GizItem*) {
    QoSeamCall("GizItem_MayTake");
    return GizItem_Record.mayTakeAnswer;
}

void GizItem_RemoveBody(GizItem* item) {
    // Returns before the log and the counter, so a call without an item leaves no trace.
    if (!item)
        return;
    QoSeamCall("GizItem_RemoveBody");
    ++GizItem_Record.bodiesRemoved;
    if (item->object)
        item->object->SetBodyEnabled(0);
}

Entity* GizItem_CreateThrownBody(GizItem* item, const QoMtx* matrix, const QoVec* velocity,
                                 GameObject*, uint32_t flags) {
    QoSeamCall("GizItem_CreateThrownBody");
    ++GizItem_Record.bodiesCreated;
    // A null velocity or matrix is recorded as a value-initialised one, so nothing remains from an
    // earlier call.
    GizItem_Record.bodyVelocity = velocity ? *velocity : QoVec{};
    GizItem_Record.bodyMatrix = matrix ? *matrix : QoMtx{};
    GizItem_Record.bodyFlags = flags;
    GizItem_Record.bodyGravity = kGizItemThrownGravity;
    (void)item;
    return EntityNone();
}

void GizItemPersistence_Record(GizItem* item, int32_t plugged) {
    QoSeamCall("GizItemPersistence");
    ++GizItem_Record.persistence;
    GizItem_Record.lastPlugged = plugged;
    // Put into a plug: taken for good (and hidden); taken out: released.
    GizItem_Persistence.RecordTaken(item, plugged ? 0 : 1);
}

bool Gizmos_BlocksPutDown(const QoVec*, float radius) {
    QoSeamCall("Gizmos_BlocksPutDown");
    GizItem_Record.putDownRadius = radius;
    return GizItem_Record.putDownBlocked;
}

void GizItemSeamsResetForTests() { GizItem_Record = GizItemRecord{}; }
