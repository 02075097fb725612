/*
 * Hands out and ties up entries of the shared swap-record pool. A slot counts as taken through its
 * inUse flag alone, and a character reaches its slot through typeSwap.
 */
#include "game/gameplay/CharMods.h"

#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/gameplay/SwapRecords.h"

constinit uint8_t CharMods_NoTimeLimit = 0;

void CharMods_Clear() { SwapRecords.Clear(); }

// Does not mark the slot, so a second call before the caller sets inUse returns the same one.
TypeSwapRecord* CharMods_FindFree() {
    for (TypeSwapRecord& r : SwapRecords.records)
        if (!r.inUse)
            return &r;
    return nullptr;
}

void CharMods_LinkToPlayers() {
    for (TypeSwapRecord& r : SwapRecords.records) {
        // 0xFF means no player; as int8_t it would be -1 in the comparison below.
        if (!r.inUse || r.playerSlot == 0xFF)
            continue;
        for (GameObject* c : PlayerCharacters)
            if (c && c->active && c->playerIndex == int8_t(r.playerSlot))
                c->typeSwap = &r;
    }
}

void CharMod_Init(TypeSwapRecord* slot) {
    if (!slot)
        return;
    *slot = TypeSwapRecord{};
    slot->key = 0xFFFF;
    slot->restoreType = -1;
    slot->playerSlot = 0xFF;
}

int32_t Character_CanBeModified(const GameObject* ch, int32_t kind) {
    if (!ch)
        return 0;
    const TypeSwapRecord* r = ch->typeSwap;
    if (!r)
        return 1;
    // The lock refuses whatever the kind; the key matters just for the flag after it.
    if (r->flags & kTypeSwapLocked)
        return 0;
    if ((r->flags & kTypeSwapRefuseSameKey) && r->key == uint16_t(kind))
        return 0;
    return 1;
}

void CharMods_SetNoTimeLimit(int32_t on) { CharMods_NoTimeLimit = on ? 1 : 0; }
