// The second flag word of the character-state table's rows, before the
// table exists: a word per row that tests fill.
#pragma once

#include "game/characters/CharStateSeams.h"

#include <cstdint>

// The rows' second flag words (all 0 at start).
extern uint32_t CharState_RowFlagWords2[kCharStateRowCount];
// The second flag word of a state's row; 0 for a state outside the table.
uint32_t CharState_RowFlags2(int32_t state);

void CharStateFlags2SeamsResetForTests();
