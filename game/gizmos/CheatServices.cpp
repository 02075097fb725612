// The gizmo code's services to the cheat list: name lookup, display texts
// and the combined flag mask.
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "game/characters/Cheats.h"

int32_t Cheats_FindByName(const char* name) {
    const CheatList* list = Cheats_Current;
    if (!name || !list->entries)
        return -1;
    // The first match wins, and its index is a position in the current list only.
    for (int32_t i = 0; i < list->count; ++i)
        if (QoStrICmp(list->entries[i].record->key, name) == 0)
            return i;
    return -1;
}

void Cheats_InitTexts() {
    CheatList* list = Cheats_Current;
    // Runs to the first entry with a null record and not to count, so the array must end with such
    // an entry.
    for (CheatEntry* e = list->entries; e && e->record; ++e) {
        const void* text = QoTextTableFind(e->record->key);
        // displayText borrows the key or the table's text without copying, so either must outlive
        // its use.
        e->record->displayText =
            g_zuboapiText.IsMissingText(text) ? e->record->key : static_cast<const char*>(text);
    }
}

bool Cheats_PowerUpApplies(const CheatRecord* record) {
    if (!record || !Cheats_PowerUpShared || !(Cheats_PowerUpTimer > 0.0f))
        return false;
    return (record->flags & (Cheats_VehicleArea ? kCheatPowerUpVehicle : kCheatPowerUp)) != 0;
}

void Cheats_RecomputeFlags() {
    CheatList* list = Cheats_Current;
    // Rebuilt from zero so that bits of cheats no longer in force drop out; flags 0x1 and 0x4 in
    // force give mask 0x5.
    list->mask = 0;
    list->mask2 = 0;
    for (int32_t i = 0; list->entries && i < list->count; ++i) {
        const CheatEntry& e = list->entries[i];
        if (e.active || Cheats_PowerUpApplies(e.record)) {
            list->mask |= e.record->flags;
            list->mask2 |= e.record->flags2;
        }
    }
}
