// The main filter's exposure state: what its exposure control measured and
// aims for, as the exposure panel (davade/qo3d/qodebugpanels.h) shows it.
// The filter's own exposure pass keeps it; until it runs, the record stays
// as the tests fill it.
#pragma once

#include <cstdint>

constexpr int32_t kQoExposureQueriesMax = 64;

struct QoMainFilterExposure {
    uint8_t active;      // exposure control runs
    float minLuminance;  // the visible range
    float maxLuminance;
    float hdrRange;     // the whole range the filter keeps
    float idealFactor;  // the ideal camera luminance is factor x scale
    float idealScale;
    float realLuminance;  // as measured
    int32_t queryCount;   // results in use, 0 to kQoExposureQueriesMax
    float queryResults[kQoExposureQueriesMax];
    float exposureScale;  // the global exposure scale
};
extern QoMainFilterExposure QoMainExposure;

void QoMainExposureResetForTests();
