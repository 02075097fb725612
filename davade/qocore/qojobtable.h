// The engine job table: jobs that the renderer and the post-processing code
// start by the hash of their name.
#pragma once

#include <cstdint>

using QoJobFunction = void (*)(void* argument);

struct QoJobEntry {
    uint32_t hash;  // QoPakHashName of the job's name
    QoJobFunction function;
};

constexpr int32_t kQoJobTableCapacity = 16;

struct QoJobTable {
    QoJobEntry entries[kQoJobTableCapacity];
    int32_t count;
};
extern QoJobTable QoJobs;

// Appends {hash of name, function} and returns 0. A full table refuses the
// job with a severe warning and returns -1; so does a null name or function.
int32_t QoJobRegister(const char* name, QoJobFunction function);

// The function registered first under the hash; null when none is.
QoJobFunction QoJobFind(uint32_t hash);

void QoJobTableResetForTests();
