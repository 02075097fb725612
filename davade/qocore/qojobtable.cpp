/*
 * Collects jobs in one fixed global array that is filled in order and searched from the front.
 * Registering hashes the name and keeps only the hash, so a lookup needs the same hash function.
 * Entries leave only when the whole table is reset.
 */
#include "davade/qocore/qojobtable.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qopak.h"
#include "davade/qomath/qomtx.h"

#include <cstring>

constinit QoJobTable QoJobs = {};

uint32_t QoJobNameHash(const char* name) { return QoPakHashName(name); }

int32_t QoJobFuncRegister(const char* name, QoJobFunction function) {
    if (!name || !function) {
        QO_SEVERE_WARNING("QoJobFuncRegister: no name or no function\n");
        return -1;
    }
    if (QoJobs.count >= kQoJobTableCapacity) {
        QO_SEVERE_WARNING("QoJobFuncRegister: no room for job %s\n", name);
        return -1;
    }
    // Duplicates are not checked: a second job with the same hash takes a slot, but lookups keep
    // finding the first.
    QoJobs.entries[QoJobs.count++] = QoJobEntry{QoJobNameHash(name), function};
    return 0;
}

QoJobFunction QoJobFind(uint32_t hash) {
    for (int32_t i = 0; i < QoJobs.count; ++i)
        if (QoJobs.entries[i].hash == hash)
            return QoJobs.entries[i].function;
    return nullptr;
}

QoJobParamRecord* QoJobRecordCopy(QoJobParamRecord* d, const QoJobParamRecord* s) {
    if (!d || !s || d == s)
        return d;
    // Copying by field leaves the padding after flag in the destination untouched.
    std::memcpy(d->words, s->words, sizeof d->words);
    d->flag = s->flag;
    d->word = s->word;
    QoMtxCopy(&s->matrix, &d->matrix);
    std::memcpy(d->words2, s->words2, sizeof d->words2);
    std::memcpy(d->block, s->block, sizeof d->block);
    d->value = s->value;
    d->word2 = s->word2;
    d->value2 = s->value2;
    std::memcpy(d->words3, s->words3, sizeof d->words3);
    return d;
}

void QoJobTableResetForTests() { QoJobs = QoJobTable{}; }
