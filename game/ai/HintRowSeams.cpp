/*
 * Finds a hint row by scanning a constant table, and hands out a pointer into that table.
 */
#include "game/ai/HintRowSeams.h"

#include "game/flow/Scream.h"

namespace {
constexpr HintRow kHintRowsKnown[] = {
    {kScreamHintRow, "TAVI2_SCREAM", ScreamHint_Test, 1},
};
}  // namespace

const HintRow* Hint_FindRow(int32_t id) {
    for (const HintRow& row : kHintRowsKnown)
        if (row.id == id)
            return &row;
    return nullptr;
}
