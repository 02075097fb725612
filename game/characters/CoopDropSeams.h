// What a player's drop-out asks of the player-character code before it has
// them: resetting a character's controls, the step after a player leaves
// its character, and giving a pad device back. Each leaves the character
// to its AI; the calls are noted in the seam log under their names and the
// last character or pad is kept.
#pragma once

struct GameObject;
struct QoPad;

void Char_ResetControl(GameObject* ch);
void Player_AfterDrop(GameObject* ch);
void Pad_ReleaseDevice(QoPad* pad);

struct CoopDropSeamsRecord {
    GameObject* controlReset = nullptr;
    GameObject* afterDrop = nullptr;
    QoPad* released = nullptr;
};
extern CoopDropSeamsRecord CoopDropSeams_Record;

void CoopDropSeamsResetForTests();
