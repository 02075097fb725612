// The engine render-settings record the lighting code reads: an embedded
// irradiance modifier, a 64-byte block that starts as the identity matrix,
// four tuning values, six counts, two selection words and a table of 64
// colours in shuffled order.
#pragma once

#include "davade/qo3d/qoirradiance.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kQoRenderSettingsColours = 64;

// Layout (ours): the modifier, then the fields in the order below.
struct QoRenderSettings {
    // Builds the embedded modifier, then QoRenderSettingsInit.
    QoRenderSettings();
    QoRenderSettings(const QoRenderSettings&) = delete;
    QoRenderSettings& operator=(const QoRenderSettings&) = delete;

    QoIrradianceModifier modifier{kQoIrradianceEmbedded};
    QoMtx block;                                 // identity
    float fraction;                              // 0.75
    float fadeFraction;                          // 0.15
    float farDistance;                           // 10000.0
    float scale;                                 // 1.0
    int32_t counts[6];                           // 5, 2, 2, 4, 8, 1
    int32_t selection[2];                        // -1, -1: none
    uint32_t colours[kQoRenderSettingsColours];  // ARGB, see QoRenderSettingsInit
};

// Puts the record to its start: the modifier embedded with the initial terms,
// the identity block, the values and counts above, and the colour table:
// entry i is opaque with red, green and blue levels 0x3F + 0x40 k for k =
// i % 4, (i / 4) % 4 and (i / 16) % 4, then shuffled: with a = 17, for each
// i from 0 to 63, a = a * 1664525 + 1013904223 (mod 2^32), j = trunc(64 x
// (the float in [1, 2) with the low 23 bits of a as mantissa, minus 1)), and
// entries i and j trade places. Nothing for null.
void QoRenderSettingsInit(QoRenderSettings* record);
