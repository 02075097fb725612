#include "dovidaz/charsys/CharInst.h"

#include "davade/qomath/qotypes.h"

#include <cstring>

constinit CharInstDrawRecord g_charInstDraws = {};

int32_t CharInst::Render(const QoMtx* matrix, const QoMtx*, void*) {
    if (!matrix)
        return 0;
    ++g_charInstDraws.renders;
    g_charInstDraws.last = this;
    std::memcpy(g_charInstDraws.lastMatrix, matrix, sizeof g_charInstDraws.lastMatrix);
    return 1;
}

void CharInstResetForTests() { g_charInstDraws = {}; }
