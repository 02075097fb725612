// A pair of render calls that draw code makes around some of its draws.
// They change nothing in this renderer; the calls are counted.
#pragma once

#include <cstdint>

void QoRndrStubSet(int32_t value);
void QoRndrStubReset();

struct QoRndrStubCounts {
    int32_t sets;
    int32_t resets;
};
extern QoRndrStubCounts QoRndrStubCalls;

void QoRndrStubResetForTests();
