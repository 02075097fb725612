/*
 * Stands in for the lunge, strike, late-jump and whip calls: each notes its name in the seam log,
 * then counts the call or returns the answer set in the shared record.
 */
#include "game/characters/CharLeapSeams.h"

#include "davade/qocore/qoseams.h"

CharLeapSeamRecord CharLeapSeams_Record = {};

void Char_LungeContact(GameObject*, float reach, float) {
    QoSeamCall("Char_LungeContact");
    ++CharLeapSeams_Record.lungeContacts;
    CharLeapSeams_Record.lungeReach = reach;
}

void Char_SpecialStrike(GameObject*) {
    QoSeamCall("Char_SpecialStrike");
    ++CharLeapSeams_Record.specialStrikes;
}

int32_t Char_LateJumpAllowed(GameObject*) {
    QoSeamCall("Char_LateJumpAllowed");
    return CharLeapSeams_Record.lateJumpAnswer;
}

int32_t Char_HeldItemHasLungeAnim(GameObject*) {
    QoSeamCall("Char_HeldItemHasLungeAnim");
    return CharLeapSeams_Record.heldItemLungeAnswer;
}

int32_t Char_WhipLetsGo(GameObject*) {
    QoSeamCall("Char_WhipLetsGo");
    return CharLeapSeams_Record.whipLetsGoAnswer;
}

void CharLeapSeamsResetForTests() {
    // The empty braces also put lateJumpAnswer back to 1, its default.
    CharLeapSeams_Record = {};
    CharSfx_Record.landSounds = CharSfx_Record.landKind = 0;
}
