/*
 * Defines the shared boss piece word and world, with their reset.
 */
#include "game/characters/CharBossPieces.h"

constinit int32_t Char_BossBuildsPieces = 0;
constinit PholmWorld* Char_BossPiecesWorld = nullptr;

void CharBossPiecesResetForTests() {
    Char_BossBuildsPieces = 0;
    Char_BossPiecesWorld = nullptr;
}
