/*
 * Counts each call to a character hook and notes it in the seam log before any other work. Most of
 * the hooks do no more than that, while the take-over control goes on to Char_UpdateTakeOver and
 * the puppet control runs the function installed in the record. All of them share CharLate_Record.
 */
#include "game/characters/CharLateSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/interactions/TakeOver.h"

CharLateRecord CharLate_Record = {};

void Char_TakeOverControl(GameObject* ch, uint32_t pressed) {
    QoSeamCall("Char_TakeOverControl");
    ++CharLate_Record.takeOverCalls;
    CharLate_Record.takeOverPressed = pressed;
    // The rider's frame: it stays on its mount and the exit button of the
    // mount's pad lets it off.
    Char_UpdateTakeOver(ch, (pressed & kPadInputFourth) != 0);
}

void Char_PuppetControl(GameObject* ch) {
    QoSeamCall("Char_PuppetControl");
    ++CharLate_Record.puppetCalls;
    if (CharLate_Record.puppet)
        CharLate_Record.puppet(ch);
}

void Char_PlayerControlPiece(GameObject*) {
    QoSeamCall("Char_PlayerControlPiece");
    ++CharLate_Record.playerPieceCalls;
}

void Char_LateBehaviour(GameObject*) {
    QoSeamCall("Char_LateBehaviour");
    ++CharLate_Record.lateBehaviourCalls;
}

void Char_LateControl(GameObject* ch) {
    QoSeamCall("Char_LateControl");
    ++CharLate_Record.lateControlCalls;
    // Without a character or an input the two button words keep what an earlier call left in them.
    if (ch && ch->input) {
        CharLate_Record.lateHeld = ch->input->held;
        CharLate_Record.latePressed = ch->input->pressed;
    }
}

void Char_InactiveFall(GameObject*) {
    QoSeamCall("Char_InactiveFall");
    ++CharLate_Record.inactiveFallCalls;
}

void Chars_DropLinksTo(GameObject*) {
    QoSeamCall("Chars_DropLinksTo");
    ++CharLate_Record.dropLinksCalls;
}

void Char_Scream(GameObject*) {
    QoSeamCall("Char_Scream");
    ++CharLate_Record.screamCalls;
}

void Game_VariantFall(GameObject*) {
    QoSeamCall("Game_VariantFall");
    ++CharLate_Record.variantFallCalls;
}

// This also takes out an installed puppet, so a test has to set it again afterwards.
void CharLateSeamsResetForTests() { CharLate_Record = {}; }
