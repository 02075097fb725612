#include "game/characters/BlastApplySeams.h"

void BlastApplySeamsResetForTests() {
    // The raw sounds and weak rumbles these tests read moved to their Parts.
    Sfx_RawRecord = {};
    Rumble_Record.weakCalls = 0;
    Rumble_Record.weakPad = nullptr;
    Rumble_Record.weakSeconds = 0.0f;
}
