// What handing items to characters by script asks of the carried items
// before the item layer has it: dropping one carried item, marking a carried
// item the default one and marking a hold record as handed over by script.
// Each call notes itself in the seam log and is recorded.
#pragma once

#include <cstdint>

struct CarriedItem;
struct GameObject;

// Drops the carried entry from the character.
void Char_DropCarriedItem(GameObject* character, CarriedItem* entry, int32_t a, int32_t b);
// Makes the carried entry the character's default item.
void Char_SetDefaultItem(GameObject* character, CarriedItem* entry);
// Marks the record as handed over by script.
void CarriedItem_MarkScriptGiven(CarriedItem* record);

struct LBItemRecord {
    int32_t drops = 0;
    CarriedItem* dropped = nullptr;
    CarriedItem* madeDefault = nullptr;
    CarriedItem* scriptGiven = nullptr;
};
extern LBItemRecord LBItem_Record;

void LBItemSeamsResetForTests();
