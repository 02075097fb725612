/*
 * Records the latest purchase handover so that it can be read back.
 */
#include "game/characters/PurchaseCharSeams.h"

#include "davade/qocore/qoseams.h"

PurchaseCharRecord PurchaseChar_Record;

void Party_AfterPurchase(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d) {
    QoSeamCall("Party_AfterPurchase");
    // A later call overwrites this, so just the newest handover is kept.
    PurchaseChar_Record.joined = character;
    const int32_t args[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4; ++i)
        PurchaseChar_Record.args[i] = args[i];
}

void PurchaseCharSeamsResetForTests() { PurchaseChar_Record = PurchaseCharRecord{}; }
