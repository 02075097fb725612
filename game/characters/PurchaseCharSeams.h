// What the hub's purchases ask of the party before it is built: handing a
// bought character to the party. The call notes itself in the seam log;
// the character and the words are kept in PurchaseChar_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The party takes a bought character in. Noted: "Party_AfterPurchase".
void Party_AfterPurchase(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d);

struct PurchaseCharRecord {
    GameObject* joined = nullptr;  // the last Party_AfterPurchase character
    int32_t args[4] = {};
};
extern PurchaseCharRecord PurchaseChar_Record;

void PurchaseCharSeamsResetForTests();
