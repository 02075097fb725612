// The engine job table: jobs that the renderer and the post-processing code
// start by the hash of their name, and the job-parameter record the job
// dispatcher copies.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

using QoJobFunction = void (*)(void* argument);

struct QoJobEntry {
    uint32_t hash;  // QoJobNameHash of the job's name
    QoJobFunction function;
};

constexpr int32_t kQoJobTableCapacity = 32;

struct QoJobTable {
    QoJobEntry entries[kQoJobTableCapacity];
    int32_t count;
};
extern QoJobTable QoJobs;

// The hash jobs are registered and found by: h = 0x811C9DC5, then for each
// character (a signed byte widened to 32 bits) h = (h ^ c) * 0x199933. It is
// the pak directory's name hash.
uint32_t QoJobNameHash(const char* name);

// Appends {hash of name, function} and returns 0. A full table refuses the
// job with a severe warning and returns -1; so does a null name or function.
int32_t QoJobFuncRegister(const char* name, QoJobFunction function);

// The function registered first under the hash; null when none is.
QoJobFunction QoJobFind(uint32_t hash);

// The job-parameter record, field by field as the dispatcher hands it over.
struct QoJobParamRecord {
    uint32_t words[4];
    uint8_t flag;
    uint32_t word;
    QoMtx matrix;
    uint32_t words2[3];
    uint8_t block[28];
    float value;
    uint32_t word2;
    float value2;
    uint32_t words3[9];
};

// Copies every field of source into destination in order (the matrix
// through QoMtxCopy); returns destination.
QoJobParamRecord* QoJobRecordCopy(QoJobParamRecord* destination, const QoJobParamRecord* source);

void QoJobTableResetForTests();
