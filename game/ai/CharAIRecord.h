// The AI's creature record as a game character embeds it: the fields the
// character code writes into it.
#pragma once

#include <cstdint>

struct CharAIRecord {
    int32_t unused;
};
