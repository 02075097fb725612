// The character tests and the attach that the game's item hooks ask of the
// character actions before they exist: the take-over test, the pairing of a
// player with a non-player, the character-to-character test, the carry test
// and the attach of a carried thing to a character. Each notes itself in the
// seam log; the answers come from the record (tests script them; 0 at start)
// and the last arguments are kept.
#pragma once

#include <cstdint>

struct GameObject;
struct ItemInstance;

int32_t Char_TakeOverTest(GameObject* character, GameObject* other);
int32_t Char_PairUp(GameObject* character, GameObject* other);
int32_t Char_CharacterTest(GameObject* character, GameObject* other);
int32_t Char_CarryTest(GameObject* character);
void Char_AttachCarried(GameObject* character, ItemInstance* thing);

struct CarryTestRecord {
    int32_t takeOverAnswer;
    int32_t pairAnswer;
    int32_t characterAnswer;
    int32_t carryAnswer;
    GameObject* character;  // the last character tested or attached to
    GameObject* other;      // the last other character tested
    int32_t attaches;
    ItemInstance* attached;
};
extern CarryTestRecord CarryTest_Record;

void CarryTestSeamsResetForTests();
