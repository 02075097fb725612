#include "game/characters/CharStateSeams.h"

#include "game/characters/CharContexts.h"

namespace {

// The state's row of the character-state table; null for a state outside
// the table (no state, -1, included).
const CharContextDef* CharStateSeams_row(int32_t state) {
    return state >= 0 && state < kCharContextCount ? CharContext_Row(state) : nullptr;
}

}  // namespace

uint32_t CharState_RowFlags(int32_t state) {
    const CharContextDef* row = CharStateSeams_row(state);
    return row ? row->ctxFlags : 0u;
}

uint32_t CharState_RowFlags2(int32_t state) {
    const CharContextDef* row = CharStateSeams_row(state);
    return row ? row->ctxFlags2 : 0u;
}

void CharStateSeamsResetForTests() { CharContextsResetForTests(); }
