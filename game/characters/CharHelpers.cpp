#include "game/characters/CharHelpers.h"

#include "davade/qomath/qorand.h"

int32_t RandomEventCount(float ratePerSecond, float timeStep) {
    const float expected = ratePerSecond * timeStep;
    // 16.16 fixed point, clamped to what the word holds.
    uint32_t fixed;
    if (!(expected > 0.0f))
        fixed = 0;
    else if (expected >= 65536.0f)
        fixed = 0xFFFFFFFFu;
    else
        fixed = uint32_t(expected * 65536.0f);
    int32_t count = int32_t(fixed >> 16);
    if ((QoRand() >> 16) < (fixed & 0xFFFFu))
        ++count;
    return count;
}

int32_t RandomEventCountPerFrame(float ratePerFrame, float timeStep) {
    return RandomEventCount(ratePerFrame * 60.0f, timeStep);
}
