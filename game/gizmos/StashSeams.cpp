/*
 * Notes a request to start hiding in a log and a record, with its count and latest arguments, and
 * leaves the character unchanged.
 */
#include "game/gizmos/StashSeams.h"

#include "davade/qocore/qoseams.h"

constinit StashSeamsRecord Stash_Record = {};

void Char_EnterHiding(GameObject* character, const CarriedItem* record) {
    QoSeamCall("Char_EnterHiding");
    ++Stash_Record.hidingCalls;
    Stash_Record.hider = character;
    Stash_Record.hidingRecord = record;
}

void StashSeamsResetForTests() { Stash_Record = StashSeamsRecord{}; }
