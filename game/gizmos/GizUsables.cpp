/*
 * Answers for the item layer from one shared record: each service logs its name, and its result,
 * if any, comes from a scripted field or from whether an item was given. The character argument is
 * never used.
 */
#include "game/gizmos/GizUsables.h"

#include "davade/qocore/qoseams.h"

constinit UsableList Usables_Level = {};
constinit UsableRecord Usable_Record = {};

int32_t Usable_IsAvailable(GameObject*, UsableItem* item) {
    QoSeamCall("Usable_IsAvailable");
    // Counted before the null check, so a null item is a test too.
    ++Usable_Record.availabilityTests;
    return item ? Usable_Record.availableAnswer : 0;
}

int32_t Usable_Release(GameObject*, UsableItem* item) {
    QoSeamCall("Usable_Release");
    // A null item is logged but not counted.
    if (!item)
        return 0;
    ++Usable_Record.releases;
    Usable_Record.released = item;
    return 1;
}

int32_t Char_HoldsUsableKind(GameObject*, int32_t) {
    QoSeamCall("Char_HoldsUsableKind");
    return Usable_Record.holdsKindAnswer;
}

void Char_AttachUsable(GameObject*, UsableItem* item) {
    QoSeamCall("Char_AttachUsable");
    ++Usable_Record.attaches;
    Usable_Record.attached = item;
}

void Char_UseItemType(GameObject*, const UsableType* type) {
    QoSeamCall("Char_UseItemType");
    ++Usable_Record.typeUses;
    Usable_Record.usedType = type;
}

void GizUsablesResetForTests() {
    Usables_Level = {};
    // Restores the member defaults, so availableAnswer returns to 1, not 0.
    Usable_Record = {};
}
