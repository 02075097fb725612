/*
 * Fills a render-settings record with its fixed starting values; the constructor and later resets
 * share the one routine.
 */
#include "davade/qo3d/qorendersettings.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"

#include <utility>

QoRenderSettings::QoRenderSettings() { QoRenderSettingsInit(this); }

void QoRenderSettingsInit(QoRenderSettings* record) {
    if (!record)
        return;
    record->modifier.embedded = 1;
    QoIrradianceModifierInitTerms(&record->modifier);
    QoMtxSetIdentity(&record->block);
    record->fraction = 0.75f;
    record->fadeFraction = 0.15f;
    record->farDistance = 10000.0f;
    record->scale = 1.0f;
    const int32_t counts[6] = {5, 2, 2, 4, 8, 1};
    for (int32_t i = 0; i < 6; ++i)
        record->counts[i] = counts[i];
    record->selection[0] = record->selection[1] = -1;
    for (uint32_t i = 0; i < uint32_t(kQoRenderSettingsColours); ++i) {
        // The index is read as three base-4 digits, red lowest. Entry 27 has digits 3, 2, 1, which
        // gives 0xFF, 0xBF, 0x7F and the colour 0xFFFFBF7F.
        const uint32_t r = 0x3F + 0x40 * (i % 4);
        const uint32_t g = 0x3F + 0x40 * ((i / 4) % 4);
        const uint32_t b = 0x3F + 0x40 * ((i / 16) % 4);
        record->colours[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    // The fixed seed gives every record the same shuffled table.
    uint32_t a = 17;
    for (int32_t i = 0; i < kQoRenderSettingsColours; ++i) {
        const auto j = int32_t(QoRandFloatSeed(&a) * float(kQoRenderSettingsColours));
        std::swap(record->colours[i], record->colours[j]);
    }
}
