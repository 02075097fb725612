#include "davade/qofile/qotimer.h"

#include "davade/qocore/qothread.h"
#include "platform/os.h"

void QoTimerGetTicks(uint64_t* reading) { *reading = plat::os::clockNow(); }

float QoTimerTicksToSeconds(uint64_t reading) {
    uint64_t frequency = QoTimerGetFrequency(nullptr, nullptr);
    if (frequency == 0)
        return 0.0f;
    return float(double(reading) / double(frequency));
}
