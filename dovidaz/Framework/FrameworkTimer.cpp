/*
 * Runs caller-owned countdowns; nothing clamps the timer at zero, so the caller resets it.
 */
#include "dovidaz/Framework/FrameworkTimer.h"

#include "dovidaz/Framework/GameFramework.h"

int32_t FrameworkTimerTick(float* timer) {
    if (!timer)
        return 0;
    if (g_gameFramework)
        *timer -= g_gameFramework->frameState.scaledFrameTime;
    return *timer <= 0.0f ? 1 : 0;
}
