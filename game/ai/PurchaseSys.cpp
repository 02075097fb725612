/*
 * Runs the hub's purchases around one static PurchaseSys. Each frame PurchaseSys_Update enrols
 * characters that carry a purchase state, drops stale entries, draws the prompts asked for
 * earlier, then looks for the nearest candidate or drives the open offer. The offer button opens
 * an offer, the accept button leads through Purchase_tryPurchase to Purchase_buy, and
 * Purchase_cancel ends both outcomes. An entry and its character are tied by the same non-zero key
 * on both sides. PurchaseSys_Create has to come first: without a current system the update and the
 * entry functions do nothing.
 */
#include "game/ai/PurchaseSys.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PurchaseCharSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/autosave.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/hud/GameMessages.h"
#include "game/hud/RewardGridSeams.h"
#include "game/levels/CharLists.h"
#include "game/progress/CollectionSeams.h"

#include <algorithm>
#include <cmath>

constinit PurchaseSys* PurchaseSys_Current = nullptr;
constinit float PurchaseSys_PromptScale = 2.5f;

namespace {

PurchaseSys PurchaseSys_Store;

// Pad bits of the purchase: accept buys, the offer button opens the offer,
// the cancel button closes it.
constexpr uint32_t kPurchaseAcceptButton = 0x40;
constexpr uint32_t kPurchaseOfferButton = 0x20;
constexpr uint32_t kPurchaseCancelButton = 0x10;

constexpr float kPurchaseReach = 0.5f;       // added to the two radii
constexpr float kPurchaseMaxRise = 0.65f;    // the largest height difference
constexpr float kPurchaseFirstBest = 1e12f;  // the squared distance to beat at first
constexpr float kPurchaseFadeRate = 3.0f;
constexpr float kPurchaseRefusalRate = 4.0f;
constexpr float kPurchaseSaveDelay = 0.1f;
constexpr float kPurchaseWaitForever = 1e9f;
constexpr float kPromptSway = 0.0125f;
constexpr float kPromptVehicleRise = 0.3f;
constexpr int8_t kPromptMessageKind = 10;
constexpr uint32_t kPromptMessageFlags = 0x200087;
constexpr uint32_t kPromptCandidate = kPromptPicture | kPromptPriceTag;  // 3
constexpr uint32_t kPromptOther = kPromptPriceTag | kPromptQuery;        // 6
constexpr uint32_t kPromptOffer = 243;  // picture, icon, name, price, kept on, every view

const char* const kPurchaseStateNameTexts[kPurchaseStateNames] = {
    "NULL", "CHARACTER_STILLACTIVE", "CHARACTER_PURCHASEABLE", "CRATE_FALLING",
    "CRATE_PURCHASEABLE"};

constexpr int32_t kCrateIconRed = 7;
constexpr int32_t kCrateIconGreen = 8;
constexpr int32_t kCrateIconBlue = 9;
constexpr const char* kSlabGreen = "GreenSlab";
constexpr const char* kSlabBlue = "BlueSlab";
constexpr const char* kSlabRed = "RedSlab";

// Row n - 1 belongs to crate n. The first three crates map to rewards 1, 2 and 0; from crate 4 on
// the reward is the crate number less one.
const CrateRow kCrateRows[kCrateCount] = {
    {1, kSlabGreen, kCrateIconGreen},  {2, kSlabBlue, kCrateIconBlue},
    {0, kSlabRed, kCrateIconRed},      {3, kSlabRed, kCrateIconRed},
    {4, kSlabGreen, kCrateIconGreen},  {5, kSlabBlue, kCrateIconBlue},
    {6, kSlabRed, kCrateIconRed},      {7, kSlabGreen, kCrateIconGreen},
    {8, kSlabBlue, kCrateIconBlue},    {9, kSlabRed, kCrateIconRed},
    {10, kSlabGreen, kCrateIconGreen}, {11, kSlabBlue, kCrateIconBlue},
    {12, kSlabRed, kCrateIconRed},     {13, kSlabGreen, kCrateIconGreen},
    {14, kSlabBlue, kCrateIconBlue},   {15, kSlabRed, kCrateIconRed},
    {16, kSlabGreen, kCrateIconGreen}, {17, kSlabBlue, kCrateIconBlue},
};
// Prices by reward index.
constexpr uint32_t kRewardPrices[kRewardGridRewards] = {
    2000000, 60000, 500000, 4500000, 30000, 200000, 6000000, 25000,  1000000,
    1000000, 10000, 300000, 3000000, 20000, 300000, 8000000, 250000, 1000000,
};

bool Purchase_present(const GameObject* c) { return GameObject_IsActive(c); }

bool Purchase_isVehicleType(int32_t type) {
    const CharTypeInfo* info = CharList_Get(type);
    return info && (info->kindFlags & kCharTypeKindVehicle);
}

bool Purchase_typeUnlocked(int32_t type) { return Collection_IsCharacterUnlocked(type, -1); }

int32_t Purchase_priceOfType(int32_t type) { return Collection_GetPrice(type, currentAreaIndex); }

bool Purchase_playerControlled(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled);
}

int32_t Purchase_stateOf(const GameObject* c) { return c->ctx.contextId; }

uint32_t Purchase_pressed(const GameObject* c) { return c && c->input ? c->input->pressed : 0; }

// Key 0 marks a character as not enrolled. An entry that still holds the old key no longer
// matches, so PurchaseSys_Update empties it, and the character can be enrolled again once it has a
// state.
void Purchase_clearPurchase(GameObject* c) {
    Char_SetPurchaseState(c, kPurchaseNone);
    c->purchaseKey = 0;
}

PurchaseEntry* Purchase_entryOf(PurchaseSys* s, const GameObject* c) {
    for (PurchaseEntry& e : s->entries)
        if (e.character && e.character == c)
            return &e;
    return nullptr;
}

// Skips 0 when the 16-bit counter wraps (65535 is followed by 1), because a key of 0 means not
// enrolled.
uint16_t Purchase_nextKey(PurchaseSys* s) {
    if (++s->keyCounter == 0)
        s->keyCounter = 1;
    return s->keyCounter;
}

// Within (radii + 0.5) of each other and less than 0.65 apart in height.
bool Purchase_inReach(const GameObject* chooser, const GameObject* c, float d2) {
    // d2 is a squared distance, so the reach is squared too: radii of 0.3 and 0.2 give a reach of
    // 1.0, and d2 must be below 1.0.
    const float reach = chooser->radius + c->radius + kPurchaseReach;
    return d2 < reach * reach && std::fabs(chooser->centre.y - c->centre.y) < kPurchaseMaxRise;
}

// A prompt is identified by character and flags together, so one character can hold several slots.
// It has to be asked for again each frame, or PurchaseSys_Update fades it out.
void Purchase_requestPrompt(PurchaseSys* s, GameObject* c, uint32_t flags, int32_t value) {
    PurchasePrompt* slot = nullptr;
    for (PurchasePrompt& p : s->prompts)
        if (p.character == c && p.flags == flags) {
            slot = &p;
            break;
        }
    if (!slot) {
        // Fades end at 1, so starting at 10 finds a slot even when all are in use. Empty slots
        // have fade 0 and go first; a slot taken over keeps its old fade and goes on from there.
        float lowest = 10.0f;
        for (PurchasePrompt& p : s->prompts)
            if (p.fade < lowest) {
                lowest = p.fade;
                slot = &p;
            }
        if (!slot)
            return;
        slot->character = c;
        slot->flags = flags;
    }
    slot->value = value;
    slot->seen = 1;
    slot->fade = std::min(1.0f, slot->fade + kPurchaseFadeRate * GameFrameTime);
}

void Purchase_showPrompt(const PurchasePrompt& p) {
    const GameObject* c = p.character;
    const float rise =
        c->height * c->scale * (Purchase_isVehicleType(c->typeIndex) ? kPromptVehicleRise : 1.0f);
    const float turn = 2.0f * kQoPi * GameTime;
    const QoVec at = {c->pos.x + kPromptSway * std::sin(turn / 3.1f),
                      c->pos.y + rise + kPromptSway * std::sin(turn / 2.7f),
                      c->pos.z + kPromptSway * std::sin(turn / 2.3f)};
    GameMessageRequest r = GameMessageDefaultRequest;
    r.position = &at;
    r.scale = r.endScale = PurchaseSys_PromptScale;
    r.red = 255;
    r.green = r.blue = 0;
    r.alpha = 128;
    r.kind = kPromptMessageKind;
    r.flags = kPromptMessageFlags;
    if (p.value != -1) {
        r.flags |= kGameMessageOwnView;
        r.player = uint8_t(p.value);
    }
    if (p.flags & kPromptAllViews)
        r.flags |= kGameMessagePerView;
    r.lifetime = 0.0f;
    r.content = p.character;
    r.userWord1 = p.flags;
    r.onDraw = PurchaseSys_DrawPrompt;
    if (GameMessage* m = GameMessages_Add(&r))
        m->ownerValue = p.fade;
}

// Also works with no offer open. The buyer leaves its context just when that is still the purchase
// one, so a context entered since is not cut short. crateNumber is left alone;
// Purchase_candidateStep sets it for the next candidate.
void Purchase_cancel(PurchaseSys* s) {
    s->purchasing = 0;
    if (s->buyer && Char_InContext(Purchase_stateOf(s->buyer), CharContextId_Purchase))
        Char_EnterContext(s->buyer, kCharContextNone, -1);
    s->buyer = nullptr;
    s->candidate = nullptr;
}

void Purchase_buy(PurchaseSys* s, WorldInfo* world, uint32_t price) {
    GameObject* c = s->candidate;
    Purchase_Pay(price);
    if (s->crateNumber) {
        // Zeroing the crate's key leaves its entry mismatched, and the next PurchaseSys_Update
        // empties it. That function also counts down autoSaveDelay and asks for the save.
        Purchase_clearPurchase(c);
        RewardGrid::SetCollected(&Hud_RewardGrid, Crate_Row(s->crateNumber)->reward);
        GameSound_Play(kPurchaseSoundBought);
        s->autoSaveDelay = kPurchaseSaveDelay;
    } else {
        const bool vehicle = Purchase_isVehicleType(c->typeIndex);
        GameSound_Play(kPurchaseSoundBought);
        AutoSave_Request(world, 0);
        Collection_UnlockCharacter(c->typeIndex, -1);
        if (!vehicle && Char_InContext(Purchase_stateOf(c), CharContextId_AIScriptAnimation)) {
            Char_EnterContext(c, kCharContextNone, -1);
            c->charFlags &= ~0x2u;
        }
        Char_RefreshForSale(c);
        if (!vehicle)
            c->modeFlags &= ~kModeFlagTargetBits;
        Char_RefreshCarriedItems(c);
        Party_AfterPurchase(c, 2, 1, 0, 0);
        PurchaseSys_Remove(c);
        s->candidate = nullptr;
    }
    Purchase_cancel(s);
}

void Purchase_tryPurchase(PurchaseSys* s, WorldInfo* world) {
    if (!s->candidate)
        return;
    // 64 bits hold both the unsigned crate prices and the -1 of a type not for sale, so one sign
    // test serves both.
    const int64_t price = s->crateNumber ? int64_t(Crate_Price(s->crateNumber))
                                         : Purchase_priceOfType(s->candidate->typeIndex);
    if (price < 0)
        return;  // no longer for sale
    if (Purchase_PegsCover(uint32_t(price))) {
        Purchase_buy(s, world, uint32_t(price));
    } else if (s->refusalSoundTimer <= 0.0f) {
        // The sound timer runs for one second, so further presses within it neither replay the
        // sound nor restart the pulse, which dies away in a quarter of a second (4 per second).
        GameSound_Play(kPurchaseSoundRefused);
        s->refusalTimer = 1.0f;
        s->refusalSoundTimer = 1.0f;
    }
}

// The standing buyer passes in any state, so a change of context does not cost it the candidate.
// Another chooser must be in one of the contexts below with ai.takeOver unset.
bool Purchase_mayBuy(const PurchaseSys* s, const GameObject* chooser) {
    if (chooser == s->buyer)
        return true;
    const int32_t state = Purchase_stateOf(chooser);
    const bool waiting = state == kCharContextNone || Char_InContext(state, CharContextId_Float) ||
                         Char_InContext(state, CharContextId_Purchase);
    return waiting && !chooser->ai.takeOver;
}

void Purchase_candidateStep(PurchaseSys* s, WorldInfo* world) {
    const float dt = GameFrameTime;
    // If the type gets unlocked while its offer is open, closing the offer here keeps the player
    // from paying for it.
    if (s->purchasing && s->candidate && s->crateNumber == 0 &&
        Purchase_typeUnlocked(s->candidate->typeIndex)) {
        Purchase_cancel(s);
        return;
    }
    s->refusalTimer = std::max(0.0f, s->refusalTimer - kPurchaseRefusalRate * dt);
    s->refusalSoundTimer = std::max(0.0f, s->refusalSoundTimer - dt);

    GameObject* const p1 = CurrentPlayerChar[0];
    GameObject* const p2 = CurrentPlayerChar[1];
    // The first place goes to whichever player is controlled; the second is filled just when both
    // are, so a lone second player is not tested twice.
    GameObject* choosers[2] = {
        Purchase_playerControlled(p1)   ? p1
        : Purchase_playerControlled(p2) ? p2
                                        : nullptr,
        Purchase_playerControlled(p1) && Purchase_playerControlled(p2) ? p2 : nullptr};
    for (GameObject* chooser : choosers)
        if (chooser && Char_InContext(Purchase_stateOf(chooser), CharContextId_Purchase)) {
            // An open offer sets stateTimer to 1e9. A float of that size steps by 64, so
            // subtracting a frame time leaves it unchanged and the offer does not time out.
            chooser->stateTimer -= dt;
            if (chooser->stateTimer <= 0.0f)
                Char_EnterContext(chooser, kCharContextNone, -1);
        }

    GameObject* found = nullptr;
    GameObject* foundChooser = nullptr;
    bool foundMayBuy = false;
    if (!s->purchasing) {
        float best = kPurchaseFirstBest;
        for (PurchaseEntry& e : s->entries) {
            GameObject* c = e.character;
            if (!c || !c->onScreen || (c->attachIndex && !PurchaseSys_IsCrate(c)))
                continue;
            const int32_t state = Char_GetPurchaseState(c);
            if (state != kPurchaseCharacter && state != kPurchaseCrateForSale) {
                if (state == kPurchaseStillActive || state == kPurchaseCrateFalling)
                    Purchase_requestPrompt(s, c, kPromptOther, -1);
                if (c == s->candidate)
                    Purchase_cancel(s);
                continue;
            }
            for (GameObject* chooser : choosers) {
                if (!chooser)
                    continue;
                const float d2 = QoVecDistSqrOnly(&chooser->centre, &c->centre);
                // One best distance is shared by both players, so the closest pair of player and
                // purchase wins; at equal distance the earlier one stays, as the test is strict.
                if (d2 < best && Purchase_inReach(chooser, c, d2)) {
                    best = d2;
                    found = c;
                    foundChooser = chooser;
                    foundMayBuy = Purchase_mayBuy(s, chooser);
                }
            }
        }
        // A second pass, because found is settled only after the whole first one. The other
        // purchases for sale get the plain prompt here, while found gets its own prompts below.
        for (PurchaseEntry& e : s->entries) {
            GameObject* c = e.character;
            if (!c || !c->onScreen || (c->attachIndex && !PurchaseSys_IsCrate(c)) || c == found ||
                c == s->candidate)
                continue;
            const int32_t state = Char_GetPurchaseState(c);
            if (state == kPurchaseCharacter || state == kPurchaseCrateForSale)
                Purchase_requestPrompt(s, c, kPromptOther, -1);
        }
    } else if (s->candidate) {
        const PurchaseEntry* e = Purchase_entryOf(s, s->candidate);
        if (s->crateNumber == 0 && !Purchase_isVehicleType(s->candidate->typeIndex) && e &&
            Char_GetPurchaseState(s->candidate) == kPurchaseStillActive) {
            Purchase_cancel(s);
            return;
        }
        if (Purchase_pressed(s->buyer) & kPurchaseAcceptButton)
            Purchase_tryPurchase(s, world);
    }

    // An open offer comes through here too, as found is null then. It lasts while buyer and
    // candidate stay in reach. Purchase_playerControlled rejects a null buyer, so it has to
    // precede the reach test, which reads the buyer. After a completed purchase the candidate is
    // null and the cancel finds nothing left to end.
    if (!found || !foundMayBuy) {
        if (s->candidate && Purchase_playerControlled(s->buyer) &&
            Purchase_inReach(s->buyer, s->candidate,
                             QoVecDistSqrOnly(&s->buyer->centre, &s->candidate->centre)))
            return;
        Purchase_cancel(s);
        return;
    }

    if (s->candidate && found != s->candidate)
        Purchase_cancel(s);
    if (Char_GetPurchaseState(found) == kPurchaseCrateForSale) {
        // A crate whose name has no digits counts as crate 1, since a crateNumber of 0 would have
        // the purchase treated as a character's.
        const int32_t crate = Crate_NumberFromName(found->ai.name);
        s->crateNumber = crate > 0 ? crate : 1;
    } else {
        s->crateNumber = 0;
    }
    Purchase_requestPrompt(s, found, kPromptCandidate, -1);
    Purchase_requestPrompt(
        s, found,
        foundChooser == PlayerCharacters[1] ? kPromptButton | kPromptDevice1 : kPromptButton, -1);
    if (!s->buyer)
        s->buyer = foundChooser;
    const int32_t state = Purchase_stateOf(foundChooser);
    const bool waitsHere = Char_InContext(state, CharContextId_Purchase);
    const bool free = state == kCharContextNone || Char_InContext(state, CharContextId_Float) ||
                      Char_InContext(state, CharContextId_GizItem) || waitsHere;
    if (((Purchase_pressed(foundChooser) & kPurchaseOfferButton) || waitsHere) && free) {
        GameSound_Play(kPurchaseSoundOffer);
        if (foundChooser->input)
            foundChooser->input->pressed &= ~kPurchaseOfferButton;
        s->purchasing = 1;
        s->candidateState = uint8_t(Char_GetPurchaseState(found));
        s->buyer = foundChooser;
        Char_ReleaseFromGizmos(foundChooser, 0);
        Char_EnterContext(foundChooser, CharContextId_Purchase, -1);
        foundChooser->stateTimer = kPurchaseWaitForever;
    }
    // Set after the cancel above, which would have cleared it. When the offer has just opened,
    // PurchaseSys_Update runs Purchase_offerStep in this same frame and needs the candidate; the
    // accept button is first looked at in the next frame.
    s->candidate = found;
}

void Purchase_offerStep(PurchaseSys* s) {
    if (!s->candidate || !s->buyer)
        return;
    const uint32_t flags =
        s->buyer == PlayerCharacters[1] ? kPromptOffer | kPromptDevice1 : kPromptOffer;
    Purchase_requestPrompt(s, s->candidate, flags,
                           GameCam_GetPlayerCameraMode(s->buyer->playerIndex));
    const uint32_t pressed = Purchase_pressed(s->buyer);
    if ((pressed & kPurchaseCancelButton) && !(pressed & kPurchaseOfferButton)) {
        GameSound_Play(kPurchaseSoundCancel);
        Purchase_cancel(s);
    }
}

}  // namespace

namespace HubNames {

// A null name hashes as four spaces. Because of the padding, AB and AB followed by two spaces give
// the same hash, so trailing spaces within a size class do not tell names apart. Bytes are read
// unsigned, which keeps the result independent of the sign of char.
uint32_t NameHash(const char* name) {
    constexpr int32_t kMaxChars = 32;
    constexpr int32_t kClasses[] = {4, 8, 12, 16, 24, 32};
    uint32_t h = 5381;
    int32_t n = 0;
    for (; name && n < kMaxChars && name[n]; ++n) {
        uint32_t c = uint8_t(name[n]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        h = h * 79u + c;
    }
    for (int32_t size : kClasses)
        if (n <= size) {
            for (; n < size; ++n)
                h = h * 79u + uint32_t(' ');
            // Stops at the first class that fits: n now equals size, so going on would pad through
            // every larger class up to 32.
            break;
        }
    return h;
}

}  // namespace HubNames

const CrateRow* Crate_Row(int32_t crate) {
    return crate >= 1 && crate <= kCrateCount ? &kCrateRows[crate - 1] : nullptr;
}

uint32_t Crate_Price(int32_t crate) {
    const CrateRow* row = Crate_Row(crate);
    // Crate 1 has reward 1 and costs 60000; crate 3 has reward 0 and costs 2000000.
    return row ? kRewardPrices[row->reward] : 0;
}

bool PurchaseSys_IsCrate(const GameObject* c) {
    // A negative type id is rejected first, or a character whose own type index holds the same
    // negative value would count as a crate.
    return c && CharTypeId_CrateParachute >= 0 && c->typeIndex == CharTypeId_CrateParachute;
}

int32_t Crate_NumberFromName(const char* name) {
    if (!name)
        return 0;
    const char* p = name;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    if (!*p)
        return 0;
    // Crate7_2 gives 7, as reading stops at the first non-digit. The cap in the loop holds value
    // to 1000, so the next step reaches at most 10009 and cannot overflow; the clamp then turns
    // Crate250 into 18 and Crate0 into 1.
    int32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1000);  // past the table either way
    return std::clamp(value, 1, kCrateCount);
}

PurchaseSys* PurchaseSys_Create(WorldInfo*) {
    if (PurchaseSys_Current)
        return PurchaseSys_Current;
    PurchaseSys& s = PurchaseSys_Store;
    // Clears what an earlier level left in the store, entries and prompts included, as
    // PurchaseSys_Free drops just the pointer.
    s = PurchaseSys{};
    for (int32_t i = 0; i < kPurchaseStateNames; ++i)
        s.stateNames[i] = {HubNames::NameHash(kPurchaseStateNameTexts[i]), i};
    s.offerText = GameText_Get(kPurchaseOfferTextId);
    PurchaseSys_Current = &s;
    return &s;
}

void PurchaseSys_Free() { PurchaseSys_Current = nullptr; }

// The order matters: stale entries go before the candidate step reads them, and prompts are drawn
// before it, so a prompt asked for in one frame appears in the next and its seen mark lasts until
// then.
void PurchaseSys_Update(WorldInfo* world) {
    PurchaseSys* s = PurchaseSys_Current;
    if (!s)
        return;
    const float dt = GameFrameTime;
    if (s->autoSaveDelay > 0.0f) {
        s->autoSaveDelay -= dt;
        if (s->autoSaveDelay <= 0.0f) {
            s->autoSaveDelay = 0.0f;
            AutoSave_Request(world, 0);
        }
    }

    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        const int32_t state = Purchase_present(c) ? Char_GetPurchaseState(c) : kPurchaseNone;
        if (state == kPurchaseNone || c->purchaseKey != 0 || c->linkKind == kGameObjectLinkMount)
            continue;
        PurchaseEntry* free = nullptr;
        for (PurchaseEntry& e : s->entries)
            if (!e.character) {
                free = &e;
                break;
            }
        if (!free)
            continue;  // tried again next frame
        const uint16_t key = Purchase_nextKey(s);
        // A type without a price stays unkeyed and is looked at again next frame; crates skip the
        // test, as their price comes from the crate table.
        if (!PurchaseSys_IsCrate(c) && Purchase_priceOfType(c->typeIndex) < 0)
            continue;
        *free = {c, key};
        c->purchaseKey = key;
        // Has to follow the filling of the entry, because PurchaseSys_SetState ignores a character
        // that no entry holds.
        PurchaseSys_SetState(c, state);
    }

    for (PurchaseEntry& e : s->entries) {
        GameObject* c = e.character;
        // Either a key that no longer matches or a state of none frees the slot, which a waiting
        // character can take in the next frame.
        if (c && (c->purchaseKey != e.key || Char_GetPurchaseState(c) == kPurchaseNone)) {
            Purchase_clearPurchase(c);
            e = {};
        }
    }

    for (PurchasePrompt& p : s->prompts) {
        if (!p.character)
            continue;
        if (!p.seen) {
            p.fade = std::max(0.0f, p.fade - kPurchaseFadeRate * dt);
            if (p.fade <= 0.0f) {
                p = {};
                continue;
            }
        }
        p.seen = 0;
        Purchase_showPrompt(p);
    }

    Purchase_candidateStep(s, world);
    if (s->purchasing)
        Purchase_offerStep(s);
}

void PurchaseSys_SetState(GameObject* character, int32_t state) {
    PurchaseSys* s = PurchaseSys_Current;
    if (s && character && Purchase_entryOf(s, character))
        Char_SetPurchaseState(character, state);
}

void PurchaseSys_Remove(GameObject* character) {
    PurchaseSys* s = PurchaseSys_Current;
    if (!s || !character)
        return;
    if (PurchaseEntry* e = Purchase_entryOf(s, character))
        *e = {};
    Purchase_clearPurchase(character);
}

void PurchaseSys_ReleaseUnlocked() {
    PurchaseSys* s = PurchaseSys_Current;
    if (!s)
        return;
    for (PurchaseEntry& e : s->entries) {
        GameObject* c = e.character;
        if (!c || !Purchase_typeUnlocked(c->typeIndex))
            continue;
        Purchase_clearPurchase(c);
        e = {};
        if (!PurchaseSys_IsCrate(c))
            Char_RefreshForSale(c);
    }
    AutoSave_Request(WorldInfo_Current, 0);
}

void PurchaseSysResetForTests() {
    PurchaseSys_Current = nullptr;
    PurchaseSys_Store = PurchaseSys{};
    PurchaseSys_PromptScale = 2.5f;
}

bool Purchase_PegsCover(uint32_t price) {
    // The high word has to be tested as well: a total of 4294967296 has a low word of 0, which
    // alone would not cover even a price of 1.
    const uint64_t pegs = uint64_t(SaveGame_Coins());
    return uint32_t(pegs >> 32) != 0 || uint32_t(pegs) >= price;
}

// Widened before the sign change: negating the 32-bit value would wrap, and a price of 10000 would
// add 4294957296 coins.
void Purchase_Pay(uint32_t price) { SaveGame_AddCoins(-int64_t(price)); }

int32_t Purchase_CharacterPrice(int32_t type) { return Purchase_priceOfType(type); }
