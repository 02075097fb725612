/*
 * Keeps the table of 32 player characters and what is worked out from it: who is steered now, who
 * is nearest, the party numbers and the party saved for the next level. The table and the
 * characters' charFlags are the state the queries share. CurrentPlayerChar is a stored result, so
 * Players_UpdateCurrent has to run again after entries 0 and 1, their flags or their riders
 * change. The player list has no records until PlayerList_Init. BusStop_Assign numbers the party
 * afresh, while BusStop_Fill adds only the missing numbers.
 */
#include "game/characters/PlayerSlots.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/framework/CharViewSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gizmokinds/CharCounterRecord.h"
#include "game/interactions/Tagging.h"
#include "game/levels/leveldata.h"

constinit GameObject* PlayerCharacters[kPlayerSlots] = {};
constinit GameObject* CurrentPlayerChar[2] = {};
constinit int32_t Players_CycleAllowed = 1;
constinit PlayerListRecord PlayerList = {};
constinit uint32_t PlayerColours[kPlayerSlots] = {};
constinit uint32_t PlayerColours_Extra = 0;
constinit const uint32_t* PlayerColours_DefaultBlock = nullptr;
constinit PlayerStartRecord PlayerStarts[kPlayerSlots] = {};
constinit uint8_t BusStopCount = 0;
constinit GameObject* BusStopList[kPlayerSlots] = {};
static_assert(kPlayerSlots == 32, "SavedTypes starts as one -1 per slot");
// An empty party: -1 from the first entry.
constinit int16_t SavedTypes[kPlayerSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constinit SavedChar SavedChars[kPlayerSlots] = {};
constinit void* SavedCustom[kPlayerSlots] = {};
constinit uint8_t SavedTorpedoCount[kPlayerSlots] = {};
constinit int32_t Players_SaveMode = 0;

namespace {

constexpr uint32_t kPlayerSlotsFormA = 0x100000;  // flag word 2 of the type data
constexpr uint32_t kPlayerSlotsFormB = 0x200000;
constexpr uint8_t kPlayerSlotsPartyKind = 4;
constexpr int32_t kPlayerSlotsListCount = 2;

constinit const uint32_t kPlayerSlotsColourBlock[1] = {kPlayerColourDefault};
constinit PlayerSlotRecord PlayerSlots_slotRecords[kPlayerSlots] = {};
// The player records when the framework pool cannot give them, and where the
// current ones came from.
constinit PlayerRecord PlayerSlots_ownRecords[kPlayerSlotsListCount] = {};
// Null while the records are the list's own array, so PlayerList_Free hands back only a block that
// came from a pool.
constinit MemoryManager* PlayerSlots_recordsPool = nullptr;
constinit int32_t PlayerSlots_recordsBytes = 0;

bool Players_controlled(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled);
}
bool Players_active(const GameObject* c) { return c && (c->charFlags & kCharFlagActive); }

// The character an entry steers: its rider while it rides one.
GameObject* Players_steered(GameObject* c) {
    // Both the riding bit and a rider are needed; otherwise the character itself is returned, and
    // null stays null.
    return c && (c->ridingByte & 1) && c->rider ? c->rider : c;
}

const CharTypeInfo* Players_typeOf(int32_t typeId) {
    if (!PermCharTypes || typeId < 0 || typeId >= PermCharTypeCount)
        return nullptr;
    return &PermCharTypes[typeId];
}

bool Players_inNoChoiceArea() {
    const WorldInfo* w = WorldInfo_Current;
    return w && w->area && (w->area->flags & kAreaFlagHub);
}

bool Players_modelLoaded(int32_t typeId) {
    const WorldInfo* w = WorldInfo_Current;
    return CharModels_GetLevelFirst(w ? w->charModels : nullptr, typeId) != nullptr;
}

// Writes one form at most, and formA wins when a type has both bits. A type with neither bit
// leaves both forms as they were, so a player keeps its known forms while its current type
// changes.
void Players_setForm(PlayerRecord* r, int32_t type) {
    // Index 1 is the word the constants above call flag word 2.
    const uint32_t flags = CharType_FlagWord(Players_typeOf(type), 1);
    if (flags & kPlayerSlotsFormA)
        r->formA = type;
    else if (flags & kPlayerSlotsFormB)
        r->formB = type;
}

// The party size the list can hold.
int32_t BusStop_size() { return BusStopCount < kPlayerSlots ? BusStopCount : kPlayerSlots; }

template <class Better>
bool Players_findBest(const QoVec* point, GameObject** outChar, float* outDist, int32_t useMask,
                      uint32_t mask, Better better) {
    if (!point)
        return false;
    GameObject* best = nullptr;
    float bestDist = 0.0f;
    for (GameObject* c : PlayerCharacters) {
        if (!Players_controlled(c))
            continue;
        // An entry without type data cannot show the ability, so it is skipped whenever the mask
        // is in use.
        if (useMask) {
            const CharTypeData* data = CharType_Data(c->type);
            if (!data || !(data->abilities & mask))
                continue;
        }
        const float d = QoVecDistSqrOnly(point, &c->pos);
        // The first candidate is taken without a comparison, so the starting bestDist of 0 never
        // counts. Both callers pass a strict comparison, which is what keeps the earlier slot on a
        // tie.
        if (!best || better(d, bestDist)) {
            best = c;
            bestDist = d;
        }
    }
    if (!best)
        return false;
    // The outputs are written only after a hit; on failure the caller's variables keep their old
    // values.
    if (outChar)
        *outChar = best;
    if (outDist)
        *outDist = bestDist;
    return true;
}

// The first count entries of the table, as the player-list queries see them.
int32_t PlayerList_entries() {
    // Clamps the count to 0 to 32 so that the loops using it stay inside PlayerCharacters,
    // whatever PlayerList.count holds.
    const int32_t n = PlayerList.count;
    return n < 0 ? 0 : n > kPlayerSlots ? kPlayerSlots : n;
}

}  // namespace

// ---- The player character table -------------------------------------------------

GameObject* Player_GetCharacter(int32_t player) {
    return player >= 0 && player < kPlayerSlots ? PlayerCharacters[player] : nullptr;
}

void Players_ClearSlots() {
    for (GameObject*& slot : PlayerCharacters)
        slot = nullptr;
}

int32_t Players_SlotOf(const GameObject* ch) {
    if (!ch)
        return -1;
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (PlayerCharacters[i] == ch)
            return i;
    return -1;
}

// The result is packed to the front: when only entry 1 is player-controlled, its character goes to
// index 0 and index 1 is null. An index here is therefore not a player number, and a non-null
// index 1 means both entries are controlled.
void Players_UpdateCurrent() {
    GameObject* first = PlayerCharacters[0];
    GameObject* second = PlayerCharacters[1];
    if (Players_controlled(first)) {
        CurrentPlayerChar[0] = Players_steered(first);
        CurrentPlayerChar[1] = Players_controlled(second) ? Players_steered(second) : nullptr;
    } else {
        CurrentPlayerChar[0] = Players_controlled(second) ? Players_steered(second) : nullptr;
        CurrentPlayerChar[1] = nullptr;
    }
    CharViews_SplitWeight = CurrentPlayerChar[1] ? 1.0f : 0.0f;
}

GameObject* Players_GetPartner(const GameObject* ch) {
    if (!ch)
        return nullptr;
    // Stays null for a character outside entries 0 and 1, which the final check turns into a null
    // result. A rider is not matched through its mount; only the table entries themselves are
    // compared.
    GameObject* other = nullptr;
    if (ch == PlayerCharacters[0])
        other = PlayerCharacters[1];
    else if (ch == PlayerCharacters[1])
        other = PlayerCharacters[0];
    return Players_controlled(other) ? other : nullptr;
}

int32_t Players_CountControlled() {
    int32_t n = 0;
    for (const GameObject* c : PlayerCharacters)
        n += Players_controlled(c) ? 1 : 0;
    return n;
}

int32_t Players_BothPresent() {
    return Players_controlled(PlayerCharacters[0]) && Players_controlled(PlayerCharacters[1]) ? 1
                                                                                              : 0;
}

GameObject* Players_FindActiveByType(int32_t typeId) {
    for (GameObject* c : PlayerCharacters)
        if (GameObject_IsActive(c) && c->typeIndex == typeId)
            return c;
    return nullptr;
}

// Stops at the first match in slot order, which need not be the nearest. The limit is a squared
// distance: for a radius of 5 pass 25, and a character at exactly 25 does not match. It measures
// to the centre, whereas Players_FindNearest measures to pos.
GameObject* Players_FindWithin(const QoVec* point, float limit, float* outDist) {
    if (!point)
        return nullptr;
    for (GameObject* c : PlayerCharacters) {
        if (!Players_controlled(c))
            continue;
        const float d = QoVecDistSqrOnly(point, &c->centre);
        if (d < limit) {
            if (outDist)
                *outDist = d;
            return c;
        }
    }
    return nullptr;
}

bool Players_FindNearest(const QoVec* point, GameObject** outChar, float* outDist, int32_t useMask,
                         uint32_t mask) {
    return Players_findBest(point, outChar, outDist, useMask, mask,
                            [](float d, float best) { return d < best; });
}

bool Players_FindFarthest(const QoVec* point, GameObject** outChar, float* outDist, int32_t useMask,
                          uint32_t mask) {
    return Players_findBest(point, outChar, outDist, useMask, mask,
                            [](float d, float best) { return d > best; });
}

int32_t Players_CountDeactivating() {
    const int32_t deactivated = CharContextId_Deactivated;
    // -1 stands for a context that does not exist; without this return a character whose own
    // contextId is -1 could be counted.
    if (deactivated == -1)
        return 0;
    int32_t n = 0;
    for (const GameObject* c : PlayerCharacters)
        // The knock-out kind of "Deactivated" (whip-tethered: 3 and 4).
        if (c && c->ctx.contextId == deactivated &&
            (c->ctx.ctxKind == kKnockOutTied || c->ctx.ctxKind == kKnockOutTiedHeld))
            ++n;
    return n;
}

// An insertion sort into the caller's array, with the squared distances kept alongside in dist.
// The array needs room for max entries, or for 32 when max is larger.
int32_t Players_SortInView(GameObject** out, int32_t max) {
    if (!out || max <= 0)
        return 0;
    const QoVec eye = GameCam_Main.eye;
    const QoVec forward = {GameCam_Main.target.x - eye.x, GameCam_Main.target.y - eye.y,
                           GameCam_Main.target.z - eye.z};
    float dist[kPlayerSlots];  // n never exceeds the slots
    int32_t n = 0;
    for (GameObject* c : PlayerCharacters) {
        if (!c)
            continue;
        const QoVec to = {c->pos.x - eye.x, c->pos.y - eye.y, c->pos.z - eye.z};
        // A negative dot product means the character is behind the eye. Exactly 0, level with the
        // eye, still counts as in view. The forward vector needs no unit length because only the
        // sign is used.
        if (forward.x * to.x + forward.y * to.y + forward.z * to.z < 0.0f)
            continue;
        const float s = QoVecDistSqrOnly(&c->pos, &eye);
        // The place used when no kept entry is nearer: the end of the list, or its last entry once
        // the list is full. With max 2 and distances 100 and 50 kept, a new 70 goes before the 50,
        // which drops out; a new 30 overwrites the 50.
        const int32_t last = n < max ? n : max - 1;
        int32_t a = last;
        for (int32_t k = 0; k < n; ++k)
            if (dist[k] < s) {
                a = k;
                break;
            }
        // Shifts from the back so that no entry is overwritten before it has been copied; in a
        // full list the last one falls off.
        for (int32_t k = last; k > a; --k) {
            out[k] = out[k - 1];
            dist[k] = dist[k - 1];
        }
        out[a] = c;
        dist[a] = s;
        // A full list keeps its length, since the new entry took the place of another.
        if (n < max)
            ++n;
    }
    return n;
}

bool Players_CanToggleFreeplay(int32_t hintBlocked) {
    if (Players_inNoChoiceArea() || hintBlocked || !freePlay)
        return false;
    for (const GameObject* c : CurrentPlayerChar)
        if (Players_controlled(c) && (c->ridingByte & 1))
            return false;
    return true;
}

// ---- Per-character view and pad ------------------------------------------------

GameView* Char_GetView(const GameObject* ch) {
    // A player's own view comes first. When two-view mode has no view for that player, the choice
    // falls through to the split view and then to the default.
    if (ch && CharViews_TwoViewMode && (ch->playerIndex == 0 || ch->playerIndex == 1) &&
        CharViews_PlayerViews[ch->playerIndex])
        return CharViews_PlayerViews[ch->playerIndex];
    if (ch && CharViews_SplitSetActive)
        if (GameView* view = CharViews_SplitView(Char_GetViewSlot(ch)))
            return view;
    return CharViews_DefaultView();
}

int32_t Char_GetViewSlot(const GameObject* ch) {
    if (!CharViews_SplitSetActive)
        return 0;
    // A character outside the table has no slot to look up, so it shares index 0 with whichever
    // slot really has that index.
    const int32_t slot = Players_SlotOf(ch);
    if (slot < 0)
        return 0;
    const int32_t index = CharViews_SlotSplitIndex[slot];
    return index >= 0 ? index : 0;
}

int32_t Char_GetPadIndex(const GameObject* ch) {
    const PadInput* input = ch ? static_cast<const PadInput*>(ch->control) : nullptr;
    if (!input || !Game_Pads)
        return -1;
    // The pad number is checked against the range before it indexes Game_Pads, and an empty pad
    // place also gives -1.
    const int32_t pad = input->pad;
    return pad >= 0 && pad < kFrameworkPadSlots && Game_Pads[pad] ? pad : -1;
}

// ---- The player list ------------------------------------------------------------

PlayerRecord* Players_Get(int32_t i) {
    return i >= 0 && i < PlayerList.count && PlayerList.records ? &PlayerList.records[i] : nullptr;
}

PlayerSlotRecord* Players_SlotRecord(int32_t i) {
    return i >= 0 && i < kPlayerSlots ? &PlayerSlots_slotRecords[i] : nullptr;
}

// The block goes back to the pool and with the size remembered at allocation, even if
// g_frameworkPool has changed since. The list's own array is just let go. A second call finds no
// records and frees nothing.
void PlayerList_Free() {
    if (PlayerList.records && PlayerSlots_recordsPool)
        PlayerSlots_recordsPool->FreeMem(PlayerList.records, PlayerSlots_recordsBytes);
    PlayerSlots_recordsPool = nullptr;
    PlayerSlots_recordsBytes = 0;
    PlayerList = {};
}

void PlayerList_Init() {
    // Returns an earlier block first; overwriting PlayerList.records without this would lose it.
    PlayerList_Free();
    for (uint32_t& colour : PlayerColours)
        colour = kPlayerColourDefault;
    PlayerColours_Extra = kPlayerColourExtra;
    PlayerColours_DefaultBlock = kPlayerSlotsColourBlock;

    const int32_t bytes = int32_t(sizeof(PlayerRecord)) * kPlayerSlotsListCount;
    void* block =
        g_frameworkPool ? g_frameworkPool->AllocMem(bytes, alignof(PlayerRecord)) : nullptr;
    if (block) {
        PlayerSlots_recordsPool = g_frameworkPool;
        PlayerSlots_recordsBytes = bytes;
        PlayerList.records = static_cast<PlayerRecord*>(block);
    } else {
        PlayerList.records = PlayerSlots_ownRecords;
    }
    PlayerList.count = kPlayerSlotsListCount;
    // Each record copies its slot's colour, so the colours have to be reset before this loop.
    // Changing PlayerColours later does not reach the records.
    for (int32_t i = 0; i < kPlayerSlotsListCount; ++i)
        PlayerList.records[i] = {-1, -1, -1, PlayerColours[i], 0.0f};
    for (PlayerStartRecord& start : PlayerStarts)
        start = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, -1, 0};
}

// The array needs at least PlayerList.count entries, two after PlayerList_Init.
void PlayerList_SetTypes(const int16_t* types) {
    if (!types)
        return;
    for (int32_t i = 0; i < PlayerList.count; ++i) {
        PlayerRecord* r = &PlayerList.records[i];
        r->curType = types[i];
        Players_setForm(r, r->curType);
    }
}

// Useful after the type data or a curType has changed: a record whose current type has 0x200000
// but not 0x100000 gets that type as formB, and its formA stays.
void PlayerList_RefreshForms() {
    for (int32_t i = 0; i < PlayerList.count; ++i)
        Players_setForm(&PlayerList.records[i], PlayerList.records[i].curType);
}

// Searching for -1 finds the first player that lacks the type or form asked about, because unset
// fields hold -1. When nothing matches, *player is left alone.
bool PlayerList_FindType(int32_t typeId, int32_t which, int32_t* player) {
    if (which <= 0 || which > 4)
        return false;
    for (int32_t i = 0; i < PlayerList.count; ++i) {
        const PlayerRecord& r = PlayerList.records[i];
        const bool match =
            (which == 1 && r.curType == typeId) || (which == 2 && r.formA == typeId) ||
            (which == 3 && r.formB == typeId) ||
            (which == 4 && (r.curType == typeId || r.formA == typeId || r.formB == typeId));
        if (match) {
            if (player)
                *player = i;
            return true;
        }
    }
    return false;
}

// A which other than 2 or 3 changes no record but still passes every present entry to the swap
// with its record's curType, so the table is brought in line with the list.
void PlayerList_ApplyForm(int32_t which) {
    for (int32_t i = 0; i < PlayerList.count && i < kPlayerSlots; ++i) {
        PlayerRecord* r = &PlayerList.records[i];
        // A player without the form keeps its type rather than losing it.
        if (which == 2 && r->formA != -1)
            r->curType = r->formA;
        else if (which == 3 && r->formB != -1)
            r->curType = r->formB;
        if (GameObject* c = PlayerCharacters[i])
            Char_SwapCharacterType(c, r->curType, c->typeIndex);
    }
}

bool PlayerList_AllTimersAtLeast(float x) {
    // Written as a negated >= so that a NaN timer counts as not reached.
    for (int32_t i = 0; i < PlayerList.count; ++i)
        if (!(PlayerList.records[i].timer >= x))
            return false;
    return true;
}

bool PlayerList_AllControlled() {
    // Empty slots are passed over, so the answer is also true when none of these slots holds a
    // character.
    for (int32_t i = 0; i < PlayerList_entries(); ++i)
        if (PlayerCharacters[i] && !Players_controlled(PlayerCharacters[i]))
            return false;
    return true;
}

bool PlayerList_FirstControlledPos(QoVec* out) {
    for (int32_t i = 0; i < PlayerList_entries(); ++i)
        if (Players_controlled(PlayerCharacters[i])) {
            if (out)
                *out = PlayerCharacters[i]->pos;
            return true;
        }
    return false;
}

int32_t PlayerList_CountControlled() {
    int32_t n = 0;
    for (int32_t i = 0; i < PlayerList_entries(); ++i)
        n += Players_controlled(PlayerCharacters[i]) ? 1 : 0;
    return n;
}

// ---- The bus-stop party ----------------------------------------------------------

int32_t BusStop_GetCount() { return BusStopCount; }

void BusStop_Reset() {
    BusStopCount = 0;
    for (GameObject*& c : BusStopList)
        c = nullptr;
    for (GameObject* c : PlayerCharacters)
        if (c)
            c->partyOrder = 0;
}

int32_t BusStop_GetOrder(const GameObject* ch) {
    if (!ch)
        return 0;
    // Any rider counts here, without the riding bit that Players_steered also asks for.
    // BusStop_Fill likewise numbers the rider in place of its mount.
    return ch->rider ? ch->rider->partyOrder : ch->partyOrder;
}

// Two passes over the table put the controlled characters before the others. Only active entries
// are renumbered; an inactive one keeps its old partyOrder unless BusStop_Reset ran first.
void BusStop_Assign() {
    GameObject* kept[kPlayerSlots];
    int32_t n = 0;
    for (GameObject* c : PlayerCharacters)
        if (Players_active(c) && Players_controlled(c))
            kept[n++] = c;
    for (GameObject* c : PlayerCharacters)
        if (Players_active(c) && !Players_controlled(c))
            kept[n++] = c;
    // BusStopCount is a byte and may exceed 32, so the capped size is used to keep the list index
    // in range.
    const int32_t size = BusStop_size();
    for (GameObject*& c : BusStopList)
        c = nullptr;
    for (int32_t k = 0; k < n; ++k) {
        // With size 4 and three active characters the numbers are 4, 3 and 2, stored at list
        // places 0, 1 and 2. With size 2 the third character gets 0 and no place.
        const int32_t number = k < size ? size - k : 0;
        kept[k]->partyOrder = int8_t(number);
        if (number > 0)
            BusStopList[size - number] = kept[k];
    }
}

void Party_SetMaxSize(int32_t size) {
    // The reset also sets BusStopCount to 0, so the new size has to be stored after it and before
    // the numbering, which reads it.
    BusStop_Reset();
    BusStopCount = uint8_t(size);
    BusStop_Assign();
}

void BusStop_Fill() {
    const int32_t size = BusStop_size();
    if (size <= 0)
        return;
    GameObject* numbered[kPlayerSlots];
    GameObject* freeChars[kPlayerSlots];
    int32_t numberedCount = 0, freeCount = 0;
    for (GameObject* entry : PlayerCharacters) {
        // A rider stands in for its mount, so the active test and the number below concern the
        // rider.
        GameObject* c = entry && entry->rider ? entry->rider : entry;
        if (!Players_active(c))
            continue;
        // Vehicles and beasts without a number are left out of the free ones, but one that already
        // has a number keeps it. A character without type data counts as free.
        if (c->partyOrder > 0)
            numbered[numberedCount++] = c;
        else if (!c->type || !(c->type->kindFlags & (kCharTypeKindVehicle | kCharTypeKindBeast)))
            freeChars[freeCount++] = c;
    }
    if (numberedCount < size && freeCount > 0) {
        int32_t nextFree = 0;
        // Hands out the lowest missing numbers first. With size 4 and numbers 4 and 3 taken, two
        // free characters get 1 and 2, which are list places 3 and 2. The loop ends when the
        // numbers or the free characters run out.
        for (int32_t k = 1; k <= size && nextFree < freeCount; ++k) {
            bool taken = false;
            for (int32_t j = 0; j < numberedCount && !taken; ++j)
                taken = numbered[j]->partyOrder == k;
            if (taken)
                continue;
            GameObject* c = freeChars[nextFree++];
            c->partyOrder = int8_t(k);
            BusStopList[size - k] = c;
        }
    }
    // Players whose own character is not player-controlled are tagged to the
    // first places of the party, one place each.
    const GameObject* own[4] = {PlayerCharacters[0], PlayerCharacters[1],
                                PlayerCharacters[0] ? PlayerCharacters[0]->rider : nullptr,
                                PlayerCharacters[1] ? PlayerCharacters[1]->rider : nullptr};
    // Shared by both players, so the second goes on after the place the first was given and they
    // cannot be tagged through the same place. Only places 0 and 1 are looked at.
    int32_t place = 0;
    for (int32_t p = 0; p < 2; ++p) {
        GameObject* player = PlayerCharacters[p];
        if (!player || Players_controlled(player))
            continue;
        for (; place < 2 && place < size; ++place) {
            GameObject* c = BusStopList[place];
            // Skips empty places and characters that are already a player's own entry or the rider
            // of one.
            if (!c || c == own[0] || c == own[1] || c == own[2] || c == own[3])
                continue;
            Player_TagNextCharacter(player, c);
            ++place;
            break;
        }
    }
}

// ---- The saved party -------------------------------------------------------------

int32_t Players_SaveParty(int32_t n) {
    // Read once here because the mode is set back to normal before returning; a special mode has
    // to be set again for each save.
    const int32_t mode = Players_SaveMode;
    int32_t saved = 0;
    // This branch takes just two types from the source and leaves SavedChars, SavedCustom and
    // SavedTorpedoCount as they were.
    if (GameVariant == kGameVariantTavi2 && mode != kPartySaveNormal) {
        SavedTypes[0] = PartySource_Current.types[0];
        SavedTypes[1] = PartySource_Current.types[1];
        saved = 2;
    } else {
        const int32_t entries = n < kPartySourceEntries ? n : kPartySourceEntries;
        for (int32_t e = 0; e < entries && saved < kPlayerSlots; ++e) {
            const PartySourceEntry& entry = PartySource_Current.entries[e];
            // A skipped entry does not advance saved, so source entries and table slots can drift
            // apart. With kinds 1, 4, 4 the second entry is paired with slot 0 and the third with
            // slot 1.
            if (mode == kPartySaveKind4 && entry.kind != kPlayerSlotsPartyKind)
                continue;
            const GameObject* c = PlayerCharacters[saved];
            if (!c)
                break;
            // The source's type wins in free play with the override set, and for the kind 4 mode.
            // Otherwise the normal mode saves the type the character has now, and
            // kPartySaveKeepTypes leaves SavedTypes[saved] untouched.
            if ((freePlay && PartySource_Override) || mode == kPartySaveKind4)
                SavedTypes[saved] = entry.type;
            else if (mode == kPartySaveNormal)
                SavedTypes[saved] = int16_t(c->typeIndex);

            SavedChar& s = SavedChars[saved];
            s.counterA = c->counters ? c->counters->counterA : 0;
            s.counterB = c->counters ? c->counters->counterB : 0;
            s.typeId2 = c->type ? c->type->spareId : int16_t(-1);
            s.playerControlled = Players_controlled(c) ? 1 : 0;
            const int32_t weaponIn = CharContextId_WeaponIn;
            const uint8_t stateByte = c->stateBytes[1];
            // Clears ready while the character is in the weapon-in context, when the state byte is
            // 2, or when it is 0 without flag 0x200000. In other cases ready keeps its earlier
            // value. The -1 test stops a missing context from matching a character whose contextId
            // is -1.
            if ((weaponIn != -1 && c->ctx.contextId == weaponIn) || stateByte == 2 ||
                (stateByte == 0 && !(c->stateFlags1 & 0x200000)))
                s.ready = 0;
            // An inactive character is saved with its maximum health and level 4, not with the
            // values it had when it went inactive.
            s.health = c->inactive ? c->maxHealth : c->health;
            s.healthLevel = c->inactive ? 4 : c->healthLevel;
            s.flag = c->savedFlag == 1 ? 1 : 0;
            s.timer = c->partyTimer;
            s.vehicleType = c->vehicleType;
            SavedCustom[saved] = c->custom;
            // Only the first byte of the torpedo stock is kept, and 0 stands for having no stock.
            SavedTorpedoCount[saved] =
                c->torpedoStock ? *static_cast<const uint8_t*>(c->torpedoStock) : 0;
            ++saved;
        }
    }
    Players_SaveMode = kPartySaveNormal;
    // Marks the end of the party for readers of SavedTypes. It runs in every mode, so even
    // kPartySaveKeepTypes loses the types past the last saved character.
    for (int32_t i = saved; i < kPlayerSlots; ++i)
        SavedTypes[i] = -1;
    return saved;
}

const int16_t* Players_ChooseTypeList(const int16_t* levelDefaults) {
    // State 3 works once: it is set back to 0 here, so the next call decides by the rules below.
    // Calling this function is therefore not a pure query.
    if (CharSelect_State == 3) {
        CharSelect_State = 0;
        return SavedTypes;
    }
    if (freePlay || Players_inNoChoiceArea())
        return SavedTypes;
    if (CharSelect_State != 1)
        return levelDefaults;
    // An empty saved party is returned as it is, before the model check, so the level defaults do
    // not replace it.
    if (SavedTypes[0] == -1)
        return SavedTypes;
    // Only the first two saved types are checked against the level's loaded models. With 12 and 7
    // saved and no model for 7, the level defaults are used; with 12 and -1, the model for 12 is
    // enough.
    if (Players_modelLoaded(SavedTypes[0]) &&
        (SavedTypes[1] == -1 || Players_modelLoaded(SavedTypes[1])))
        return SavedTypes;
    return levelDefaults;
}

void Players_ClearCounters() {
    for (int32_t i = 0; i < 2; ++i)
        if (PlayerCharacters[i] && PlayerCharacters[i]->counters)
            *PlayerCharacters[i]->counters = {0, 0};
}

void PlayerSlotsResetForTests() {
    // Comes first so that a pool block is handed back while its pool and size are still known.
    PlayerList_Free();
    Players_ClearSlots();
    CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
    Players_CycleAllowed = 1;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        // The colours become 0 here, not kPlayerColourDefault; a test that needs the default
        // colours or any player records calls PlayerList_Init afterwards.
        PlayerColours[i] = 0;
        PlayerStarts[i] = {};
        PlayerSlots_slotRecords[i] = {};
        BusStopList[i] = nullptr;
        SavedTypes[i] = -1;
        SavedChars[i] = {};
        SavedCustom[i] = nullptr;
        SavedTorpedoCount[i] = 0;
    }
    PlayerColours_Extra = 0;
    PlayerColours_DefaultBlock = nullptr;
    BusStopCount = 0;
    Players_SaveMode = 0;
}
