/*
 * Each function logs its own name through QoSeamCall and leaves the character or object passed in
 * untouched; those with a counter or a last value also note the call in CharResetSeams_Record.
 */
#include "game/characters/CharResetSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharResetSeamsRecord CharResetSeams_Record;
constinit float CharAction_DefaultReach = 0.0f;

void CharAction_TypeReset(GameObject*) {
    QoSeamCall("CharAction_TypeReset");
    ++CharResetSeams_Record.typeResets;
}

void CharControl_ApplyMode(GameObject*, int32_t mode) {
    QoSeamCall("CharControl_ApplyMode");
    ++CharResetSeams_Record.controlModes;
    CharResetSeams_Record.lastControlMode = mode;
}

void Char_DropRide(GameObject*, int32_t) {
    QoSeamCall("Char_DropRide");
    ++CharResetSeams_Record.rideDrops;
}

int32_t CharType_Mark(int32_t) {
    QoSeamCall("CharType_Mark");
    return CharResetSeams_Record.markAnswer;
}

void CharEffectSlot_Delete(void* object) {
    QoSeamCall("CharEffectSlot_Delete");
    ++CharResetSeams_Record.deletedSlots;
    // Only the address is kept for comparison; nothing is freed here.
    CharResetSeams_Record.lastDeleted = object;
}

// The log string comes from the function's own name, so the two cannot differ.
#define CHARRESETSEAMS_STEP(name) \
    void name(GameObject*) { QoSeamCall(#name); }
CHARRESETSEAMS_STEP(CharAction_TypeReset2)
CHARRESETSEAMS_STEP(CharBehaviour_TypeReset)
CHARRESETSEAMS_STEP(CharAction_SetupStep)
CHARRESETSEAMS_STEP(Whip_ReleaseCharacter)
#undef CHARRESETSEAMS_STEP

void CharResetSeamsResetForTests() {
    // A fresh record also brings lastControlMode back to -1, which no 3-bit mode can equal.
    CharResetSeams_Record = CharResetSeamsRecord{};
    CharAction_DefaultReach = 0.0f;
}
