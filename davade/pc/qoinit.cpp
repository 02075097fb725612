#include "davade/pc/qoinit.h"

#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qothread.h"

int QoInitHardware(uintptr_t* cursor, uintptr_t* end, const intptr_t* options) {
    (void)cursor;
    (void)end;
    (void)options;
    QoTimerInit();
    bgProcInit();
    return 1;
}
