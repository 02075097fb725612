// The character system's word for a boss whose character builds physics
// pieces (the statue's breakable arms), and the physics world those pieces
// go into; the boss sets both while it lives and clears the word when it
// goes.
#pragma once

#include <cstdint>

class PholmWorld;

extern int32_t Char_BossBuildsPieces;
extern PholmWorld* Char_BossPiecesWorld;
void CharBossPiecesResetForTests();
