#include "davade/qo3d/qoocclusionjob.h"

#include "davade/qocore/qojobtable.h"
#include "davade/qofile/qopak.h"

constinit uint32_t QoOcclusionJobHash = 0;

void job_occlusion(void*) {}

void QoOcclusionJobRegister() {
    QoJobRegister("job_occlusion", job_occlusion);
    QoOcclusionJobHash = QoPakHashName("job_occlusion");
}
