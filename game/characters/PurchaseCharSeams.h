// What the hub's purchases ask of the party before it is built: handing a
// bought character to the party, and resetting a character as at a
// respawn. Each call notes itself in the seam log; the last character is
// kept in PurchaseChar_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The party takes a bought character in. Noted: "Party_AfterPurchase".
void Party_AfterPurchase(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d);
// Resets the character as at a respawn. Noted: "Char_Reset".
void Char_Reset(GameObject* character);

struct PurchaseCharRecord {
    GameObject* joined = nullptr;  // the last Party_AfterPurchase character
    int32_t args[4] = {};
    GameObject* reset = nullptr;  // the last Char_Reset character
};
extern PurchaseCharRecord PurchaseChar_Record;

void PurchaseCharSeamsResetForTests();
