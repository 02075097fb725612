#include "davade/qocore/qoseams.h"

#include <cstring>

namespace {

constinit const char* g_qoSeamLog[kQoSeamLogMax] = {};
constinit int32_t g_qoSeamCount = 0;

}  // namespace

void QoSeamCall(const char* name) {
    if (g_qoSeamCount < kQoSeamLogMax)
        g_qoSeamLog[g_qoSeamCount] = name;
    if (g_qoSeamCount < INT32_MAX)
        ++g_qoSeamCount;
}

int32_t QoSeamCalls(const char* name) {
    int32_t n = 0;
    const int32_t kept = g_qoSeamCount < kQoSeamLogMax ? g_qoSeamCount : kQoSeamLogMax;
    for (int32_t i = 0; name && i < kept; ++i)
        if (g_qoSeamLog[i] && std::strcmp(g_qoSeamLog[i], name) == 0)
            ++n;
    return n;
}

int32_t QoSeamCallCount() { return g_qoSeamCount; }

const char* QoSeamCallAt(int32_t i) {
    return i >= 0 && i < g_qoSeamCount && i < kQoSeamLogMax ? g_qoSeamLog[i] : nullptr;
}

int32_t QoSeamFirstCall(const char* name) {
    const int32_t kept = g_qoSeamCount < kQoSeamLogMax ? g_qoSeamCount : kQoSeamLogMax;
    for (int32_t i = 0; name && i < kept; ++i)
        if (g_qoSeamLog[i] && std::strcmp(g_qoSeamLog[i], name) == 0)
            return i;
    return -1;
}

void QoSeamsResetForTests() {
    for (const char*& entry : g_qoSeamLog)
        entry = nullptr;
    g_qoSeamCount = 0;
}
