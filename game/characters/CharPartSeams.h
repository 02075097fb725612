// What loose parts ask of the characters before the character-state table,
// the character actions and the body points exist: the state rows' flags,
// blocking and catching, the states a hit ends, reactions, body points, the
// per-type values parts read and a carrier's stack. Queries answer from
// their records, which tests may script; actions note their calls in the
// seam log (davade/qocore/qoseams.h) and are recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharTypeInfo;
struct GameObject;
struct LoosePart;

// ---- Character-state table rows -----------------------------------------------
constexpr int32_t kCharStateRowCount = 160;
// Row flag: characters in the state are passed by loose parts.
constexpr uint32_t kCharStateRowPartsPass = 0x8000;
// The rows' flag words (tests fill them; all 0 at start).
extern uint32_t CharState_RowFlagWords[kCharStateRowCount];
// The flag word of a state's row; 0 for a state outside the table.
uint32_t CharState_RowFlags(int32_t state);

// ---- Actions and reactions ------------------------------------------------------
// True while the character is in a blocking state: the character is the
// record's blocker. Recorded: "Char_IsBlocking".
bool Char_IsBlocking(const GameObject* character);
// True while the character is in its catch state: it is the record's
// catcher.
bool Char_InCatchState(const GameObject* character);
// The character catches a thrown part. Recorded: "Char_CatchPart".
void Char_CatchPart(GameObject* character, LoosePart* part);
// Ends the character's launch, grab, ride and push states after a hit.
// Recorded: "Char_EndHitStates".
void Char_EndHitStates(GameObject* character);
// The character plays a reaction. Recorded: "Char_PlayReaction".
void Char_PlayReaction(GameObject* character, int32_t reaction);
// The world position of body point `index` (0 to 49) of the character: its
// position plus the record's body-point offset.
void Char_BodyPoint(const GameObject* character, int32_t index, QoVec* out);

struct CharPartSeamRecord {
    const GameObject* blocker;  // who Char_IsBlocking answers true for
    const GameObject* catcher;  // who Char_InCatchState answers true for
    int32_t blockingAsks;
    int32_t catches;
    GameObject* catchCharacter;
    LoosePart* caughtPart;
    int32_t statesEnded;
    GameObject* statesEndedFor;
    int32_t reactions;
    GameObject* reactionCharacter;
    int32_t reaction;
    QoVec bodyPointOffset;
    int32_t bodyPointAsked = -1;  // the index last asked for, -1 none
};
extern CharPartSeamRecord CharPart_SeamRecord;

// ---- The type's values for loose parts --------------------------------------------
struct CharPartTraits {
    uint8_t ignoresParts;        // parts pass its characters by
    uint8_t makesDust;           // its characters raise dust
    float pushStrength;          // how hard a hit pushes and leans them
    float runSpeed;              // its running speed
    int32_t blockReaction = -1;  // the reaction of a block, -1 none
};
// The traits of a type by its type id (a table of kCharTypesMax entries that
// tests fill; zero with no block reaction at start); null for a null type or
// one whose id is outside the table.
CharPartTraits* CharType_PartTraits(const CharTypeInfo* type);

// ---- A carrier's stack -----------------------------------------------------------
constexpr int32_t kCharPartStackMax = 16;
struct CharPartStack {
    int32_t count;
    int32_t capacity;  // at most kCharPartStackMax
    QoVec positions[kCharPartStackMax];
    int32_t values[kCharPartStackMax][2];
};
// True when the stack has room for one more.
bool CharPartStack_HasRoom(const CharPartStack* stack);
// Puts a position and a value on the stack; false (nothing changed) for a
// null stack or when it has no room.
bool CharPartStack_Push(CharPartStack* stack, const QoVec* position, const int32_t value[2]);

void CharPartSeamsResetForTests();
