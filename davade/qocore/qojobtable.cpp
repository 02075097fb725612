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

void QoJobTableResetForTests() { QoJobs = QoJobTable{}; }
