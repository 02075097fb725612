// What the movement step asks of the character actions, interactions and
// combat before they exist: the take-over and puppet controls, the player
// control piece, the late behaviour and control pieces, the inactive fall,
// the health drain, dropping other characters' links to a doomed character,
// the scream and the variant's fall handling. Each call notes itself in the
// seam log (davade/qocore/qoseams.h) and is counted in CharLate_Record; a
// test may install a late piece to see what it sees.
#pragma once

#include <cstdint>

struct GameObject;

// The take-over control of a riding character with the pressed buttons it
// may use: its take-over frame (Char_UpdateTakeOver).
void Char_TakeOverControl(GameObject* ch, uint32_t pressed);
// The button mask of the take-over control.
constexpr uint32_t kCharTakeOverButtons = 0xFFFFFFFFu;
// The puppet control; it may clear the context's third byte.
void Char_PuppetControl(GameObject* ch);
// The player control piece, the late behaviour piece and the late control
// piece of one frame.
void Char_PlayerControlPiece(GameObject* ch);
void Char_LateBehaviour(GameObject* ch);
void Char_LateControl(GameObject* ch);
// The fall of a character that became inactive in the air.
void Char_InactiveFall(GameObject* ch);
// Other characters let go of the character (targets and holds).
void Chars_DropLinksTo(GameObject* ch);
// The type's scream.
void Char_Scream(GameObject* ch);
// The game variant's handling of an airborne doomed character.
void Game_VariantFall(GameObject* ch);

struct CharLateRecord {
    int32_t takeOverCalls;
    uint32_t takeOverPressed;
    int32_t puppetCalls;
    int32_t playerPieceCalls;
    int32_t lateBehaviourCalls;
    int32_t lateControlCalls;
    int32_t inactiveFallCalls;
    int32_t dropLinksCalls;
    int32_t screamCalls;
    int32_t variantFallCalls;
    // Seen by the late control piece: the input's held and pressed buttons.
    uint32_t lateHeld;
    uint32_t latePressed;
    // Run by the puppet control when set (a test's puppet).
    void (*puppet)(GameObject* ch);
};
extern CharLateRecord CharLate_Record;

void CharLateSeamsResetForTests();
