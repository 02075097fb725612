// What thrown parts ask of the characters before the character actions and
// the body points exist: catching, the states a hit ends,
// reactions, body points and a carrier's stack. Queries answer from
// their records, which tests may script; actions note their calls in the
// seam log (davade/qocore/qoseams.h) and are recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct FlyingPart;

// ---- Actions and reactions ------------------------------------------------------
// True while the character is in its catch state: it is the record's
// catcher.
bool Char_InCatchState(const GameObject* character);
// The character catches a thrown part. Recorded: "Char_CatchPart".
void Char_CatchPart(GameObject* character, FlyingPart* part);
// Ends the character's launch, grab, ride and push states after a hit.
// Recorded: "Char_EndHitStates".
void Char_EndHitStates(GameObject* character);
// The character plays a reaction. Recorded: "Char_PlayReaction".
void Char_PlayReaction(GameObject* character, int32_t reaction);
// The world position of body point `index` (0 to 49) of the character: its
// position plus the record's body-point offset.
void Char_BodyPoint(const GameObject* character, int32_t index, QoVec* out);

struct CharPartSeamRecord {
    const GameObject* catcher;  // who Char_InCatchState answers true for
    int32_t catches;
    GameObject* catchCharacter;
    FlyingPart* caughtPart;
    int32_t statesEnded;
    GameObject* statesEndedFor;
    int32_t reactions;
    GameObject* reactionCharacter;
    int32_t reaction;
    QoVec bodyPointOffset;
    int32_t bodyPointAsked = -1;  // the index last asked for, -1 none
};
extern CharPartSeamRecord CharPart_SeamRecord;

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
