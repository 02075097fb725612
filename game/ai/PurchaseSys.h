// The hub's purchases: characters standing around and crates dropped on
// parachutes that the player buys with coins. Characters carry a purchase
// state and key; the level's one PurchaseSys holds up to 24 of them, shows
// floating prompts over them, offers the nearest one to a player and buys it
// when the coin total allows. Also the crate table, the name hash the hub
// compares names with, the hub's scripted conditions and actions on
// purchases and the two hub character lists. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;
struct GameMessage;
struct GameObject;
struct QoCamera;
struct WorldInfo;

// The hub's name hash (not the archive hash of game/levels/MtlPairs.h,
// which shares the name): from 5381, each of at most 32 characters, a to z
// upper-cased, as h = h * 79 + c (32-bit); then one space per place the
// name lacks of its size class (4, 8, 12, 16, 24 or 32).
namespace HubNames {
uint32_t NameHash(const char* name);
}

// The one price test and payment of every purchase: the peg total (the
// save data's 64-bit coin total) covers a price unless its high word is 0
// and its low word below the price; paying takes the price off with the
// borrow into the high word.
bool Purchase_PegsCover(uint32_t price);
void Purchase_Pay(uint32_t price);
// A character type's price in the current area's list (-1 not for sale).
int32_t Purchase_CharacterPrice(int32_t type);

// Purchase states of a character (Char_SetPurchaseState, CharContacts.h).
enum : int32_t {
    kPurchaseNone = 0,
    kPurchaseStillActive = 1,   // a character that will be for sale
    kPurchaseCharacter = 2,     // a character for sale
    kPurchaseCrateFalling = 3,  // a crate on its way down
    kPurchaseCrateForSale = 4,  // a crate for sale
};

// Prompt flags: what a floating prompt draws.
enum : uint32_t {
    kPromptPicture = 0x1,    // the candidate's picture
    kPromptPriceTag = 0x2,   // the price-tag icon
    kPromptQuery = 0x4,      // the hint glyph and "?"
    kPromptButton = 0x8,     // the "[[circle]]" button hint
    kPromptName = 0x10,      // the candidate's name
    kPromptPrice = 0x20,     // the price and the offer text
    kPromptKeepOn = 0x40,    // clamped to stay on screen
    kPromptAllViews = 0x80,  // once in every player's view
    kPromptDevice1 = 0x100,  // the button hint in prompt device 1's glyphs
};

constexpr int32_t kPurchaseSlots = 24;
constexpr int32_t kPurchaseStateNames = 5;
constexpr int32_t kCrateCount = 18;
// Game sounds of the purchase.
constexpr int32_t kPurchaseSoundOffer = 69;
constexpr int32_t kPurchaseSoundCancel = 70;
constexpr int32_t kPurchaseSoundRefused = 71;
constexpr int32_t kPurchaseSoundBought = 284;
// The game text of the offer's button line, and its fallback.
constexpr int32_t kPurchaseOfferTextId = 253;
constexpr const char* kPurchaseOfferFallback = "!! [[accept]] Buy  [[z]] Cancel !!";

struct PurchasePrompt {
    GameObject* character;
    float fade;    // 0 to 1
    uint8_t seen;  // asked for this frame
    uint32_t flags;
    int32_t value;  // the player whose view shows it, -1 every view
};

struct PurchaseEntry {
    GameObject* character;  // null: free
    uint16_t key;
};

struct PurchaseStateName {
    uint32_t hash;  // HubNames::NameHash of the name
    int32_t value;
};

struct PurchaseSys {
    float refusalTimer;       // the refusal pulse of the drawn price (1 down to 0)
    float refusalSoundTimer;  // above 0: the refusal sound is not repeated
    PurchasePrompt prompts[kPurchaseSlots];
    GameObject* buyer;
    uint8_t candidateState;  // the candidate's state when the offer opened
    uint8_t purchasing;
    PurchaseEntry entries[kPurchaseSlots];
    PurchaseStateName stateNames[kPurchaseStateNames];
    GameObject* candidate;  // the character or crate offered now
    int32_t crateNumber;    // 0 a character, 1 to 18 a crate
    float autoSaveDelay;    // above 0: counting down to an automatic save
    const char* offerText;  // the game text of the offer's button line, null none
    uint16_t keyCounter;
};

// The level's purchase system; null when the level has none.
extern PurchaseSys* PurchaseSys_Current;
// The prompt scale (2.5 at start).
extern float PurchaseSys_PromptScale;

// Creates the level's purchase system (keeps the one there is).
PurchaseSys* PurchaseSys_Create(WorldInfo* world);
// The level ends: no purchase system.
void PurchaseSys_Free();
// The frame step (the characters' frame runs it once a frame).
void PurchaseSys_Update(WorldInfo* world);
// Sets the state of the character when an entry holds it.
void PurchaseSys_SetState(GameObject* character, int32_t state);
// Empties the entry holding the character (when one does) and clears its
// state and key.
void PurchaseSys_Remove(GameObject* character);
// Lets go of every entry whose character's type is unlocked in the
// collection, then asks for an automatic save.
void PurchaseSys_ReleaseUnlocked();
// The draw callback of the floating prompts.
void PurchaseSys_DrawPrompt(const QoCamera* camera, GameMessage* message, const QoVec* point,
                            float size);
// The draw's clamp box of a kept-on prompt.
QoVec PurchaseSys_ClampPrompt(QoVec point);

// ---- Crates ----
// Whether the character is a crate (of the parachute crate type).
bool PurchaseSys_IsCrate(const GameObject* character);
struct CrateRow {
    int32_t reward;       // the reward grid's index 0 to 17
    const char* message;  // the slab message a finished purchase sets
    int32_t icon;         // the crate icon
};
// The row of crate 1 to 18; null outside.
const CrateRow* Crate_Row(int32_t crate);
// The crate's price (through its reward); 0 outside 1 to 18.
uint32_t Crate_Price(int32_t crate);
// The first run of digits in the name, held to 1..18 (0 or less: 1); 0
// when the name has no digits (or is null). Long runs do not overflow.
int32_t Crate_NumberFromName(const char* name);

// ---- Scripted conditions and actions ----
// "CratePurchased", "CrateMessage" (the condition table's signature).
float AIGameCond_CratePurchased(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                const char* text, AIScriptArg arg);
float AIGameCond_CrateMessage(AISys* sys, AIScriptInst* inst, AICreature* creature,
                              const char* text, AIScriptArg arg);
// "SetCrateMessageLanded", "AddPurchase" (the action table's signature).
int32_t AIGameAct_SetCrateMessageLanded(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIGameAct_AddPurchase(AISys* sys, AIScriptInst* inst, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float dt);
// "ProcCharacterPurchase": while a player character stands within reach
// (squared distance below 1.5) of the character for sale ("character=", else
// the script's own), the panel shows its price and a "?" marker floats over
// it; the buy button with pegs enough buys it (the price off the pegs, the
// type unlocked, the buyer switched to it unless its type says otherwise)
// and finishes; "DontResetContext" leaves its animation. It waits (0) until
// then; in game variant 2 it finishes at once and does nothing.
int32_t AIGameAct_ProcCharacterPurchase(AISys* sys, AIScriptInst* inst, AICreature* creature,
                                        char** words, int32_t count, int32_t firstCall, float dt);
// The purchase marker's id: the marker shows while it is not -1 (the start
// value). The button a buy takes (the pad's pressed word) and the reach.
extern int32_t Purchase_MarkerId;
extern uint32_t Purchase_BuyButton;
extern float Purchase_ReachSq;

// ---- The hub character lists ----
constexpr int32_t kHubCharListSize = 32;
struct HubCharEntry {
    int16_t type;
    int16_t group;  // the type's group, or the type itself without one
};
struct HUBCharacterInfo {
    HubCharEntry listA[kHubCharListSize];
    HubCharEntry listB[kHubCharListSize];
    int16_t countA;
    int16_t countB;
};
// The lists (null before the permanent data load carved them).
extern HUBCharacterInfo* HUBCharacterInfo_Perm;
// Carves the lists from the permanent arena and zeroes them (nothing when
// they do not fit).
void HUBCharacterInfo_InitializePerm(uintptr_t* cursor, uintptr_t* end);
// Types 0, groups -1, counts 0.
void HUBCharacterInfo_Clear();
// Adds the type of the character of that AI name to list A or B: nothing
// when the name finds no character or the list is full.
void HUBCharacterInfo_AddA(AISys* sys, const char* name);
void HUBCharacterInfo_AddB(AISys* sys, const char* name);
// Whether the character's group is in list A.
bool HUBCharacterInfo_GroupInA(const GameObject* character);
// The list-B entry of the character's group: the character itself when the
// entry's type is the group, else the player-table character of the
// entry's type; null none.
GameObject* HUBCharacterInfo_ListBCharacter(GameObject* character);
// The first player-table character not present in the level whose type is
// in list B; null none.
GameObject* HUBCharacterInfo_FirstAbsentB();
// The player-table character of a type; null none.
GameObject* HUBCharacterInfo_PlayerOfType(int32_t type);
// Every player-table character not present whose type is in list B is made
// taggable again and reset; with unlock its type is unlocked as well.
void HUBCharacterInfo_ReturnAbsentB(bool unlock);

void PurchaseSysResetForTests();
