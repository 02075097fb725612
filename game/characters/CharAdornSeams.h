// What a character's draw asks of the character actions and abilities and
// the character queries before they exist: the carrier alignment, the whip
// in the hands, the power-up locator and models, the variant-3
// marker test, floating texts, the carried object and the player-character
// condition of the marker. Each notes its call in the seam log
// (davade/qocore/qoseams.h); the answers come from CharAdorn_Seams, which
// tests fill, and the last arguments are kept there.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Moves the character's world matrix to its carrier's locator.
void Char_AlignToCarrier(GameObject* character, GameObject* carrier);
// The whip carried in the hands (in "Whip" without a carried object).
void Whip_Draw(GameObject* character);
// The power-up locator of the character (-1 none) and the type's two
// power-up models (-1 none).
int32_t Char_PowerUpLocator(const GameObject* character);
int32_t Char_PowerUpModel(const GameObject* character, int32_t which);
// The variant-3 marker test.
bool Char_MarkerTest(const GameObject* character);
// Whether some player character meets the marker condition (a stand-in
// until the marker's criteria exist).
bool CharAdorn_MarkerMatches(int32_t condition);
// The object carried in "SuperCarry" or with the heavy-carry bit.
void Char_DrawCarriedObject(GameObject* character);

struct CharAdornSeamRecord {
    int32_t powerUpLocator = -1;
    int32_t powerUpModels[2] = {-1, -1};
    uint8_t markerAnswer = 0;
    uint8_t anyMatchesAnswer = 0;
    // The last calls.
    GameObject* aligned;
    GameObject* carrier;
};
extern CharAdornSeamRecord CharAdorn_Seams;

void CharAdornSeamsResetForTests();
