// The rows of the hint table that the game's own code supplies before the
// hint system exists: {id, name, test function, flag}. The hint system asks
// a row's test whether its hint applies now.
#pragma once

#include <cstdint>

struct HintRow {
    int32_t id;
    const char* name;
    int32_t (*test)();  // 1 when the hint applies; null: always
    int32_t flag;
};

// The row of that id; null for an id the table does not hold.
const HintRow* Hint_FindRow(int32_t id);
