// What the characters ask of the arcade mode before it exists: whether it
// refuses new characters (never yet) and whether its combo words count the
// blows of a character's type (off unless a test scripts them on). Each
// call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct GameObject;

bool Arcade_RefusesNewCharacter();
bool ArcadeCombo_RulesOn(const GameObject* character);

struct ArcadeSeamRecord {
    bool comboRules;  // ArcadeCombo_RulesOn's answer
};
extern ArcadeSeamRecord Arcade_SeamRecord;
// The two switches the arcade AI reads: the arcade AI flag (off: characters
// join no team; nothing sets it yet) and the game's AI switch (on from the
// start: team members run their goals).
struct ArcadeAIFlags {
    uint8_t arcadeAI = 0;
    uint8_t aiOn = 1;
};
extern ArcadeAIFlags Arcade_AIFlags;

void ArcadeSeamsResetForTests();
