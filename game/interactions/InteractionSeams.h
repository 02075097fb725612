// What the characters' frame asks of the character interactions before they
// exist: the grid of character occupancy, the players'
// input reset and the tag of a second
// character. Each call notes itself in the seam log (davade/qocore/qoseams.h);
// the input resets and the tags are also kept in InteractionSeams_Record. (The take-over release
// and the raw engine sound of the interactions are stand-ins already: Player_ReleaseTakeOver in
// game/interactions/TakeOverSeams.h, Sfx_PlayRaw in game/characters/BlastApplySeams.h.)
#pragma once

#include <cstdint>

struct GameObject;
struct CharGrid;

// The level's grid of character occupancy used for neighbour queries (none
// until the interactions build one).
extern CharGrid* CharGrid_Level;

// Rebuilds the grid of character occupancy. Recorded.
void CharGrid_Build(CharGrid* grid);

// Resets the players' input (after a tag). No effect yet; recorded.
void Players_ResetInput();

// Tags a second character: 1 done, 2 still pending, other failed. Answers
// what tests set (0 at start); recorded with its two characters.
int32_t Player_TagCharacter(GameObject* first, GameObject* second, int32_t a, int32_t b, int32_t c);
void Player_SetTagAnswerForTests(int32_t answer);

// A vehicle (its character) drives into a character, which is knocked over
// unless immune: answers 1 (reacted); recorded with its two characters.
int32_t Char_RunOverByVehicle(GameObject* vehicleCharacter, GameObject* victim);

struct InteractionSeamsRecord {
    int32_t inputResets = 0;
    int32_t tagCalls = 0;
    GameObject* tagFirst = nullptr;
    GameObject* tagSecond = nullptr;
    int32_t tagAnswer = 0;  // what Player_TagCharacter answers
    int32_t runOvers = 0;
    GameObject* runOverVehicle = nullptr;
    GameObject* runOverVictim = nullptr;
};
extern InteractionSeamsRecord InteractionSeams_Record;

void InteractionSeamsResetForTests();
