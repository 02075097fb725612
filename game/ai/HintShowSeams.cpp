/*
 * Keeps one global record of shown hints; a newer id overwrites the one before it.
 */
#include "game/ai/HintShowSeams.h"

#include "davade/qocore/qoseams.h"

constinit HintShowRecord Hint_ShowRecord = {};

void Hint_Show(int32_t hint) {
    if (hint < 0)
        return;
    QoSeamCall("Hint_Show");
    ++Hint_ShowRecord.calls;
    Hint_ShowRecord.hint = hint;
}

void HintShowSeamsResetForTests() { Hint_ShowRecord = {}; }
