// What the bolt reactions ask of the carried items before the item layer
// has them: the kind of object a character carries, dropping it, and an item
// flying out of a character with the item's own launch values. Each call
// notes itself in the seam log and is recorded; answers come from the
// record, which tests may script.
#pragma once

#include <cstdint>

struct GameObject;

// The kind of the object the character carries: the record's answer (-1,
// none, at start). Recorded: "Char_CarriedKind".
int32_t Char_CarriedKind(const GameObject* character);
// The character drops what it carries. Recorded: "Char_DropCarried".
void Char_DropCarried(GameObject* character);
// An item of the kind flies out of the character. Recorded: "Item_FlyOut".
void Item_FlyOut(GameObject* from, int32_t itemKind);
// The character's carried items are refreshed (after it changed sides).
// Noted: "Char_RefreshCarriedItems".
void Char_RefreshCarriedItems(GameObject* character);

struct CarriedDropRecord {
    int32_t carriedKind = -1;  // what Char_CarriedKind answers
    int32_t drops = 0;
    GameObject* dropped = nullptr;
    int32_t flyOuts = 0;
    GameObject* flyFrom = nullptr;
    int32_t flyKind = -1;
};
extern CarriedDropRecord CarriedDrop_Record;

void CarriedDropSeamsResetForTests();
