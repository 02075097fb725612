// Test helper: polls for a condition a millisecond at a time, up to about 4 s.
#pragma once

#include "platform/os.h"

template <class F>
bool eventually(F done) {
    for (int i = 0; i < 4000; ++i) {
        if (done())
            return true;
        plat::os::sleepMs(1);
    }
    return done();
}
