#include "game/gizmos/StashSeams.h"

#include "davade/qocore/qoseams.h"

constinit StashSeamsRecord Stash_Record = {};

int32_t Char_CarriedRecords(GameObject* character, const StashCarried** records) {
    QoSeamCall("Char_CarriedRecords");
    *records = nullptr;
    if (!character)
        return 0;
    for (const StashCarryList& list : Stash_Record.lists) {
        if (list.character != character)
            continue;
        *records = list.records;
        return list.count < 0 ? 0 : list.count > kStashCarriedMax ? kStashCarriedMax : list.count;
    }
    return 0;
}

CarriedItem* Char_PickUpItem(GameObject* character, GizItem* item, int32_t inHand,
                             int32_t makeCurrent, int32_t owned, float value, int32_t allowStow) {
    QoSeamCall("Char_PickUpItem");
    StashSeamsRecord& r = Stash_Record;
    if (r.pickUpCount < kStashPickUpsMax)
        r.pickUps[r.pickUpCount] = {character, item, inHand, makeCurrent, owned, value, allowStow};
    ++r.pickUpCount;
    return static_cast<CarriedItem*>(r.pickUpAnswer);
}

void Char_RecomputeItemMasks(GameObject* character) {
    QoSeamCall("Char_RecomputeItemMasks");
    ++Stash_Record.maskCalls;
    Stash_Record.masked = character;
}

void Char_EnterHiding(GameObject* character, const StashCarried* record) {
    QoSeamCall("Char_EnterHiding");
    ++Stash_Record.hidingCalls;
    Stash_Record.hider = character;
    Stash_Record.hidingRecord = record;
}

void StashSeamsResetForTests() { Stash_Record = StashSeamsRecord{}; }
