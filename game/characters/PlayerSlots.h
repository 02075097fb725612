// The player slots: which character belongs to which player. The player
// character table (entry 0 the first player's own character, entry 1 the
// second's, the rest the party and the characters the players may switch
// to), the two characters the players steer now, the player list with each
// player's type, forms and colour, the bus-stop party order, the party saved
// at a level's end for the next level, and the queries other code uses to
// find player characters.
//
// Characters are in use with charFlags 0x1, active with 0x2000 as well, and
// player-controlled with 0x100.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct GameView;
struct CharTypeInfo;

constexpr int32_t kPlayerSlots = 32;

// ---- The player character table -------------------------------------------------
// Null for an empty slot; a character's index here is its slot.
extern GameObject* PlayerCharacters[kPlayerSlots];
// The characters players 1 and 2 steer now: the table entry, or its rider
// while it rides or has taken over one; null for none.
extern GameObject* CurrentPlayerChar[2];
// Non-zero while the game lets a character be cycled to the next party
// member (the cycle buttons, kPadInputCycle); 1 at start.
extern int32_t Players_CycleAllowed;

// The record of slot `player`; null outside 0 to 31 and for an empty slot.
GameObject* Player_GetCharacter(int32_t player);
// Empties the 32 slots.
void Players_ClearSlots();

// The slot of `ch`, -1 when it is not in the table (or null).
int32_t Players_SlotOf(const GameObject* ch);
// Recomputes CurrentPlayerChar from entries 0 and 1 and sets the two-player
// camera's split weight (1.0 while player 2 has a character, else 0).
void Players_UpdateCurrent();
// For entry 0 or 1: the other of the two when it is player-controlled; null
// otherwise and for any other character.
GameObject* Players_GetPartner(const GameObject* ch);
// Entries that are player-controlled.
int32_t Players_CountControlled();
// 1 when entries 0 and 1 both exist and are player-controlled, else 0.
int32_t Players_BothPresent();
// The first entry in use and active whose type id is typeId; null none.
GameObject* Players_FindActiveByType(int32_t typeId);
// The first player-controlled entry whose centre lies at a squared distance
// below `limit` from `point`; the squared distance goes to *outDist when
// given. Null none.
GameObject* Players_FindWithin(const QoVec* point, float limit, float* outDist);
// The player-controlled entry nearest to (farthest from) `point` by its
// position; with useMask only entries whose type's ability word shares a bit
// with mask. Ties keep the earlier slot. Writes the character and the
// squared distance (each when given) and returns whether one was found.
bool Players_FindNearest(const QoVec* point, GameObject** outChar, float* outDist, int32_t useMask,
                         uint32_t mask);
bool Players_FindFarthest(const QoVec* point, GameObject** outChar, float* outDist, int32_t useMask,
                          uint32_t mask);
// Entries in context "Deactivated" at stage 3 or 4; 0 while that context
// does not exist.
int32_t Players_CountDeactivating();
// Lists the entries in front of the main game camera, farthest first, at
// most max of them (a nearer one replaces the last kept one when the list is
// full); returns how many. Nothing for max 0 or less.
int32_t Players_SortInView(GameObject** out, int32_t max);
// The test of the free-play toggle hint: false in an area with flag 0x40,
// when the hint is blocked (hintBlocked non-zero) or outside free play, and
// while a current character is player-controlled and rides or has taken
// over another; true otherwise.
bool Players_CanToggleFreeplay(int32_t hintBlocked);

// ---- Per-character view and pad ------------------------------------------------
// The view that steers ch: in two-view mode player 0's or 1's own view; else,
// while the split-screen view set is active, the view of its split-screen
// index; else the default view. Never null.
GameView* Char_GetView(const GameObject* ch);
// While the split-screen view set is active and ch is in the table: the
// split-screen index the view set gives its slot when that is not negative;
// else 0.
int32_t Char_GetViewSlot(const GameObject* ch);
// The index among the game's pads of the pad behind ch's input record; -1
// without an input record or when the pad is not one of the game's pads.
int32_t Char_GetPadIndex(const GameObject* ch);

// ---- The player list ------------------------------------------------------------
// Colours: bytes 1 to 3 of the word are the three components.
constexpr uint32_t kPlayerColourDefault = 0xFFFF0080u;
constexpr uint32_t kPlayerColourExtra = 0xFF7F0080u;

struct PlayerRecord {
    int32_t curType;  // the current type id, -1 none
    int32_t formA;    // the first alternative form (flag word 2 has 0x100000), -1 none
    int32_t formB;    // the second (flag word 2 has 0x200000), -1 none
    uint32_t colour;
    float timer;  // the idle time (Players_UpdatePads); cleared by the co-op code
};
struct PlayerListRecord {
    int32_t count;
    PlayerRecord* records;  // count records
};
extern PlayerListRecord PlayerList;

// One colour word per slot, and the two words reset with them: the extra
// colour and the default colour block.
extern uint32_t PlayerColours[kPlayerSlots];
extern uint32_t PlayerColours_Extra;
extern const uint32_t* PlayerColours_DefaultBlock;

// Where each slot starts: a position, two floats and an index (-1 none),
// and the heading a respawn at the slot's start takes.
struct PlayerStartRecord {
    QoVec pos;
    float values[2];
    int32_t index;
    uint16_t heading;
};
extern PlayerStartRecord PlayerStarts[kPlayerSlots];

// The record the level set-up attaches to the player character of a slot.
struct PlayerSlotRecord {
    int16_t value;  // the slot's status value (the game's default at level start)
};

// Record i of the player list; null outside the list.
PlayerRecord* Players_Get(int32_t i);
// The slot record of slot i; null outside 0 to 31.
PlayerSlotRecord* Players_SlotRecord(int32_t i);
// Resets the colours and the start records and sets up the two player
// records {-1, -1, -1, the slot's colour, 0}, taken from the framework pool
// (a block of the list's own when there is no pool or it is full). A list
// set up before is freed first.
void PlayerList_Init();
// Gives the records back to where they came from; the list is then empty.
void PlayerList_Free();
// Player i takes type types[i]; a type whose flag word 2 has 0x100000 is
// also its first form, else one with 0x200000 its second. Null: nothing.
void PlayerList_SetTypes(const int16_t* types);
// The same with each record's own current type.
void PlayerList_RefreshForms();
// The first player whose current type (which 1), first form (2), second
// form (3) or any of the three (4) is typeId; its number goes to *player.
// A which of 0 or less, or above 4, never matches.
bool PlayerList_FindType(int32_t typeId, int32_t which, int32_t* player);
// which 2: each player's first form becomes its current type, which 3: the
// second form (a player without that form keeps its type); then each player's
// own entry of the table is swapped to the current type.
void PlayerList_ApplyForm(int32_t which);
// Whether every record's timer is at least x (true for an empty list).
bool PlayerList_AllTimersAtLeast(float x);
// Over the first count entries of the table: whether every entry there is
// player-controlled; the position of the first player-controlled one
// (false when none); how many are player-controlled.
bool PlayerList_AllControlled();
bool PlayerList_FirstControlledPos(QoVec* out);
int32_t PlayerList_CountControlled();

// ---- The bus-stop party ----------------------------------------------------------
// BusStopCount: how many the party holds (0: no party; at most 32 are used).
// BusStopList: the party, filled from the back.
extern uint8_t BusStopCount;
extern GameObject* BusStopList[kPlayerSlots];

int32_t BusStop_GetCount();
// No party: the count 0, the list empty, every entry's partyOrder 0.
void BusStop_Reset();
// The party number of ch's rider when it has one, else of ch; 0 for null.
int32_t BusStop_GetOrder(const GameObject* ch);
// Numbers the active entries, player-controlled ones first (slot order
// within each group): BusStopCount, BusStopCount - 1, ... 1; the rest 0.
// Each numbered one goes to BusStopList[BusStopCount - number].
void BusStop_Assign();
// Gives the missing numbers to free active characters and tags the players
// whose own entry is not player-controlled to the first places of the party.
void BusStop_Fill();
// The party's largest size (the byte BusStopCount): the party is emptied and
// numbered again from the table (BusStop_Reset, then BusStop_Assign).
void Party_SetMaxSize(int32_t size);

// ---- The saved party -------------------------------------------------------------
struct SavedChar {
    int32_t counterA, counterB;  // the counter record's, 0 without one
    int16_t typeId2;             // the type's second id
    uint8_t playerControlled;    // 0 or 1
    uint8_t ready;               // only ever cleared here
    uint8_t health;              // maxHealth for an inactive character
    uint8_t healthLevel;         // 4 for an inactive character
    uint8_t flag;                // 1 when the saved-flag byte is 1
    uint8_t spare;
    float timer;
    const CharTypeInfo* vehicleType;
};

// The save modes: 0 normal, 1 only the source's entries of kind 4, 2 the
// types stay as they are.
enum : int32_t { kPartySaveNormal = 0, kPartySaveKind4 = 1, kPartySaveKeepTypes = 2 };

extern int16_t SavedTypes[kPlayerSlots];  // -1 after the last
extern SavedChar SavedChars[kPlayerSlots];
extern void* SavedCustom[kPlayerSlots];  // the characters' suit records
extern uint8_t SavedTorpedoCount[kPlayerSlots];
extern int32_t Players_SaveMode;

// Saves the characters of the first n entries of the front end's save source
// (entry i of the table for the i-th saved one, up to the first empty slot);
// then the mode goes back to 0 and the unsaved types become -1. Returns how
// many were saved.
int32_t Players_SaveParty(int32_t n);
// The types the level's set-up creates the player characters from:
// SavedTypes or levelDefaults.
const int16_t* Players_ChooseTypeList(const int16_t* levelDefaults);
// Both counters of the counter records of entries 0 and 1 become 0.
void Players_ClearCounters();

void PlayerSlotsResetForTests();
