// What the drink effects and bolt reactions ask of the character actions
// before they exist: timed changes of a character into another type and the
// revert to its player's own type, the animated change state,
// the pairing test, releasing a character's current
// anim record, and the character debug layer's 3-D text. Each call notes
// itself in the seam log and is recorded; answers come from the record,
// which tests may script.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// A running timed change: the change calls onEnd (when set) with the
// character as it ends.
struct CharChange {
    GameObject* character;
    float seconds;
    int32_t type;
    uint32_t flags;
    void (*onEnd)(GameObject* character);
};

// Starts a timed change of the character into the type for the seconds with
// the flags: the record's change (its fields filled, onEnd cleared), or null
// when the record refuses (refuseChange). Recorded: "Char_StartTimedChange".
CharChange* Char_StartTimedChange(GameObject* character, float seconds, int32_t type,
                                  uint32_t flags, int32_t option);
// Turns the character back into its player's own type. Recorded:
// "Char_RevertToPlayerType".
void Char_RevertToPlayerType(GameObject* character);
// The character enters the animated change state toward the type with the
// anim; the change is kept for its player slot with its position and the
// type. Recorded: "Char_StartAnimatedChange".
void Char_StartAnimatedChange(GameObject* character, int32_t anim, int32_t type);
// Whether the character may be paired with the other (the record's answer, 0
// at start). Recorded: "Char_PairingTest".
int32_t Char_PairingTest(GameObject* character, GameObject* other);
// Releases the character's current anim record. Recorded:
// "Char_ReleaseAnimRecord".
void Char_ReleaseAnimRecord(GameObject* character);
// Prints 3-D text at a point with a colour byte and a size. Recorded:
// "CharDebug_Text3D" (the text is kept).
void CharDebug_Text3D(const QoVec* at, const char* text, uint8_t colour, int32_t size);

struct CharChangeRecord {
    CharChange change = {};
    int32_t refuseChange = 0;  // Char_StartTimedChange answers null while set
    int32_t changes = 0;
    int32_t reverts = 0;
    GameObject* reverted = nullptr;
    int32_t animatedChanges = 0;
    int32_t animatedAnim = -1;
    int32_t animatedType = -1;
    int32_t animatedSlot = -1;  // the player slot the animated change is kept for
    QoVec animatedPosition = {};
    int32_t pairAnswer = 0;
    int32_t animReleases = 0;
    GameObject* animReleased = nullptr;
    int32_t texts = 0;
    char text[32] = {};
    uint8_t textColour = 0;
    int32_t textSize = 0;
    QoVec textAt = {};
};
extern CharChangeRecord CharChange_Record;

void CharChangeSeamsResetForTests();
