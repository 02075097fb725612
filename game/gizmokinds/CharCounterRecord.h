// A character's counter record: the two counters the counter gizmos keep for
// it. A saved party carries both into the next level.
#pragma once

#include <cstdint>

struct CharCounterRecord {
    int32_t counterA;
    int32_t counterB;
};
