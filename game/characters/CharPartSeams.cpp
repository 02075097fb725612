/*
 * Keeps one shared record, CharPart_SeamRecord: each action logs its name, raises a count and
 * overwrites the arguments of the call before, leaving the character itself untouched. The stack
 * functions stand apart and work only on the stack the caller passes.
 */
#include "game/characters/CharPartSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit CharPartSeamRecord CharPart_SeamRecord = {};

bool Char_InCatchState(const GameObject* character) {
    // The null test matters: catcher starts null, so a null character would otherwise match it.
    return character && character == CharPart_SeamRecord.catcher;
}

void Char_CatchPart(GameObject* character, FlyingPart* part) {
    QoSeamCall("Char_CatchPart");
    ++CharPart_SeamRecord.catches;
    CharPart_SeamRecord.catchCharacter = character;
    CharPart_SeamRecord.caughtPart = part;
}

void Char_EndHitStates(GameObject* character) {
    QoSeamCall("Char_EndHitStates");
    ++CharPart_SeamRecord.statesEnded;
    CharPart_SeamRecord.statesEndedFor = character;
}

void Char_PlayReaction(GameObject* character, int32_t reaction) {
    QoSeamCall("Char_PlayReaction");
    ++CharPart_SeamRecord.reactions;
    CharPart_SeamRecord.reactionCharacter = character;
    CharPart_SeamRecord.reaction = reaction;
}

void Char_BodyPoint(const GameObject* character, int32_t index, QoVec* out) {
    CharPart_SeamRecord.bodyPointAsked = index;
    // Without a character the answer is the offset alone.
    const QoVec base = character ? character->pos : QoVec{};
    const QoVec& d = CharPart_SeamRecord.bodyPointOffset;
    *out = {base.x + d.x, base.y + d.y, base.z + d.z};
}

bool CharPartStack_HasRoom(const CharPartStack* stack) {
    if (!stack)
        return false;
    // The arrays hold 16 entries, so a capacity of 20 counts as 16.
    const int32_t capacity =
        stack->capacity < kCharPartStackMax ? stack->capacity : kCharPartStackMax;
    return stack->count >= 0 && stack->count < capacity;
}

bool CharPartStack_Push(CharPartStack* stack, const QoVec* position, const int32_t value[2]) {
    if (!CharPartStack_HasRoom(stack))
        return false;
    // The count is the index of the first free entry, so it rises only after both arrays are
    // written.
    stack->positions[stack->count] = *position;
    stack->values[stack->count][0] = value[0];
    stack->values[stack->count][1] = value[1];
    ++stack->count;
    return true;
}

void CharPartSeamsResetForTests() { CharPart_SeamRecord = CharPartSeamRecord{}; }
