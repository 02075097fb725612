// The hint display as the character code uses it before the hint system
// exists: showing a hint by id, recorded.
#pragma once

#include <cstdint>

// Shows the hint once. Recorded: the seam log notes "Hint_Show"; the calls
// and the last id are kept. A negative id is no hint and is not recorded.
void Hint_Show(int32_t hint);

struct HintShowRecord {
    int32_t calls;
    int32_t hint;
};
extern HintShowRecord Hint_ShowRecord;

void HintShowSeamsResetForTests();
