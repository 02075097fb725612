#include "game/characters/TypeSwap.h"

#include "game/characters/CharCreate.h"
#include "game/characters/CharModels.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/CharMods.h"
#include "game/gameplay/SwapRecords.h"
#include "game/levels/CharLists.h"
#include "game/levels/GamePause.h"

namespace {

// Char_SwapCharacterType keeping the control block's source byte.
bool TypeSwap_change(GameObject* ch, int32_t newType) {
    auto* pad = static_cast<PadInput*>(ch->control);
    const uint8_t source = pad ? pad->source : 0;
    if (!Char_SwapCharacterType(ch, newType, ch->typeIndex))
        return false;
    if (auto* after = static_cast<PadInput*>(ch->control))
        after->source = source;
    return true;
}

void TypeSwap_restore(GameObject* ch, const TypeSwapRecord& r, int32_t keepModel) {
    const int32_t back = r.restoreType;
    if (back < 0 || back == ch->typeIndex)
        return;
    if (keepModel) {
        const WorldInfo* world = WorldInfo_Current;
        CharModel* model = CharModels_GetLevelFirst(world ? world->charModels : nullptr, back);
        if (model) {
            ch->model = model;
            ch->typeIndex = int16_t(back);
            ch->type = CharList_Get(back);
            return;
        }
    }
    TypeSwap_change(ch, back);
}

}  // namespace

TypeSwapRecord* TypeSwap_Timed(GameObject* ch, float time, int32_t newType, uint32_t flags,
                               uint16_t key) {
    if (!ch)
        return nullptr;
    const TypeSwapRecord* current = ch->typeSwap;
    if (!Character_CanBeModified(ch, key))
        return nullptr;
    int32_t restore = ch->typeIndex;
    if (current && current->restoreType >= 0)
        restore = current->restoreType;
    // A change the type code would refuse (from the type the running swap
    // gives back) leaves the character and its running swap as they are.
    const int32_t typeAfterEnd = current && current->active ? restore : ch->typeIndex;
    if (!Char_CanSwapCharacterType(newType, typeAfterEnd))
        return nullptr;
    // The record is taken before the running swap ends, so that a full pool
    // leaves the character as it was. Unlike ending first, this refuses
    // also when the only record the end would free is this character's own.
    TypeSwapRecord* r = CharMods_FindFree();
    if (!r)
        return nullptr;
    CharMod_Init(r);
    r->inUse = 1;
    TypeSwap_End(ch, 0);

    r->timeLeft = time;
    r->key = key;
    r->flags = flags;
    r->restoreType = int16_t(restore);
    r->playerSlot = uint8_t(ch->playerIndex);
    r->typeByte = ch->type ? ch->type->spareByte : 0;
    ch->typeSwap = r;
    // Refused only when the end's callback changed what was tested above.
    if (!TypeSwap_change(ch, newType)) {
        ch->typeSwap = nullptr;
        SwapRecords.Release(r);
        return nullptr;
    }
    ch->frameFlags |= kCharFrameTypeSwapped;
    ch->typeSwap = r;
    r->active = 1;
    return r;
}

void TypeSwap_End(GameObject* ch, int32_t keepModel) {
    if (!ch)
        return;
    TypeSwapRecord* r = ch->typeSwap;
    if (r && r->active) {
        if (r->onEnd)
            r->onEnd(ch, keepModel);
        if (r->active) {
            r->active = 0;
            TypeSwap_restore(ch, *r, keepModel);
        }
        SwapRecords.Release(r);
    }
    // A record that is not active yet belongs to the TypeSwap_Timed call
    // changing the type now, which makes it current again.
    ch->typeSwap = nullptr;
}

void TypeSwap_Drop(GameObject* ch) {
    if (!ch)
        return;
    SwapRecords.Release(ch->typeSwap);
    ch->typeSwap = nullptr;
}

void TypeSwap_Update(GameObject* ch) {
    TypeSwapRecord* r = ch ? ch->typeSwap : nullptr;
    if (!r || Game_Paused || CharMods_NoTimeLimit || !(r->timeLeft > 0.0f))
        return;
    r->timeLeft -= GameFrameTime;
    if (r->timeLeft <= 0.0f)
        TypeSwap_End(ch, 0);
}

bool Char_HasTypeSwap(const GameObject* ch) { return ch && ch->typeSwap; }

bool TypeSwap_IsActive(const GameObject* ch) { return ch && ch->typeSwap && ch->typeSwap->active; }
