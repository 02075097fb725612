/*
 * Converts gains to decibels and back; both ends are caught first, so the logarithm gets no zero
 * or negative gain.
 */
#include "davade/qosound/qoaudiolevel.h"

#include "davade/qomath/qofastlog.h"

float QoLinearToDb(float gain) {
    if (gain <= 0.0f)
        return -100.0f;
    if (gain >= 1.0f)
        return 0.0f;
    return 20.0f * QoLog10Fast(gain);
}

float QoDbToLinear(float decibels) {
    if (decibels <= -100.0f)
        return 0.0f;
    if (decibels >= 0.0f)
        return 1.0f;
    return QoPow10Fast(decibels / 20.0f);
}
