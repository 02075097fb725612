#include "davade/pc/qopad.h"

int QoPadRead(QoPad* pad) {
    if (!pad)
        return 0;
    pad->flags &= ~kQoPadPresent;
    return 0;
}
