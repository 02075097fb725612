#include "davade/qocore/qojobtable.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qopak.h"

constinit QoJobTable QoJobs = {};

int32_t QoJobRegister(const char* name, QoJobFunction function) {
    if (!name || !function) {
        QO_SEVERE_WARNING("QoJobRegister: no name or no function\n");
        return -1;
    }
    if (QoJobs.count >= kQoJobTableCapacity) {
        QO_SEVERE_WARNING("QoJobRegister: no room for job %s\n", name);
        return -1;
    }
    QoJobs.entries[QoJobs.count++] = QoJobEntry{QoPakHashName(name), function};
    return 0;
}

QoJobFunction QoJobFind(uint32_t hash) {
    for (int32_t i = 0; i < QoJobs.count; ++i)
        if (QoJobs.entries[i].hash == hash)
            return QoJobs.entries[i].function;
    return nullptr;
}

void QoJobTableResetForTests() { QoJobs = QoJobTable{}; }
