/*
 * Defines the shared exposure record, zero at start and after reset.
 */
#include "davade/qo3d/qopostexposure.h"

constinit QoMainFilterExposure QoMainExposure = {};

void QoMainExposureResetForTests() { QoMainExposure = {}; }
