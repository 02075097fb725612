#include "davade/pc/qopad.h"

constinit QoPad* QoPadEngine = nullptr;
constinit int32_t QoPadPortCount = 2;

int QoPadRead(QoPad* pad) {
    if (!pad)
        return 0;
    pad->flags &= ~kQoPadPresent;
    return 0;
}
