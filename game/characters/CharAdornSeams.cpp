/*
 * Stands in for character drawing helpers: actions log their names, while queries return values
 * held in CharAdorn_Seams until CharAdornSeamsResetForTests restores the defaults.
 */
#include "game/characters/CharAdornSeams.h"

#include "davade/qocore/qoseams.h"

constinit CharAdornSeamRecord CharAdorn_Seams = {};

void Char_AlignToCarrier(GameObject* character, GameObject* carrier) {
    QoSeamCall("Char_AlignToCarrier");
    CharAdorn_Seams.aligned = character;
    CharAdorn_Seams.carrier = carrier;
}

void Whip_Draw(GameObject*) { QoSeamCall("Whip_Draw"); }

int32_t Char_PowerUpLocator(const GameObject*) { return CharAdorn_Seams.powerUpLocator; }

int32_t Char_PowerUpModel(const GameObject*, int32_t which) {
    // The range test comes before the indexing, so a which of 2 or -1 gives -1, the same answer as
    // an unset model.
    return which == 0 || which == 1 ? CharAdorn_Seams.powerUpModels[which] : -1;
}

bool Char_MarkerTest(const GameObject*) { return CharAdorn_Seams.markerAnswer != 0; }

bool CharAdorn_MarkerMatches(int32_t) { return CharAdorn_Seams.anyMatchesAnswer != 0; }

void Char_DrawCarriedObject(GameObject*) { QoSeamCall("Char_DrawCarriedObject"); }

void CharAdornSeamsResetForTests() { CharAdorn_Seams = CharAdornSeamRecord{}; }
