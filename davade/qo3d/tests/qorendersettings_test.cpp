// The render-settings record at its start, and the reset of the render-state
// caches.
#include "davade/qo3d/qorendersettings.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodrawcmd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <utility>

namespace {

TEST(RenderSettings, StartValuesAndTheShuffledColourTable) {
    // The pointer is read before the record is built, so that a registration by the constructor
    // would show as a difference.
    QoIrradianceModifier* global = QoIrradianceGlobalModifier;
    QoRenderSettings r;
    EXPECT_EQ(QoIrradianceGlobalModifier, global) << "the embedded modifier registers nothing";
    EXPECT_EQ(r.modifier.embedded, 1);
    EXPECT_EQ(r.modifier.mode, 0);
    EXPECT_EQ(r.modifier.scale.x, 1.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(r.block.m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_EQ(r.fraction, 0.75f);
    EXPECT_EQ(r.fadeFraction, 0.15f);
    EXPECT_EQ(r.farDistance, 10000.0f);
    EXPECT_EQ(r.scale, 1.0f);
    const int32_t counts[6] = {5, 2, 2, 4, 8, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.counts[i], counts[i]) << i;
    EXPECT_EQ(r.selection[0], -1);
    EXPECT_EQ(r.selection[1], -1);

    // The table as written out: levels 0x3F + 0x40 k, then the shuffle.
    uint32_t expected[64];
    // The base-4 digits of i choose the levels of red, green and blue, lowest digit first. For i =
    // 6 they are 2, 1, 0, which gives 0xFFBF7F3F.
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t k[3] = {i % 4, (i / 4) % 4, (i / 16) % 4};
        expected[i] = 0xFF000000u | (0x3Fu + 0x40u * k[0]) << 16 | (0x3Fu + 0x40u * k[1]) << 8 |
                      (0x3Fu + 0x40u * k[2]);
    }
    // The start value 17 and the order of steps fix the whole table, as every number follows from
    // the one before, with unsigned wrap-around.
    uint32_t a = 17;
    for (int i = 0; i < 64; ++i) {
        a = a * 1664525u + 1013904223u;
        // The low 23 bits become the mantissa of a float in [1, 2); less 1 and times 64 this gives
        // an index from 0 to 63, so the swap stays inside the table.
        const float f = std::bit_cast<float>(0x3F800000u | (a & 0x7FFFFFu)) - 1.0f;
        std::swap(expected[i], expected[int(f * 64.0f)]);
    }
    EXPECT_EQ(std::memcmp(r.colours, expected, sizeof expected), 0);
    EXPECT_EQ(expected[0] >> 24, 0xFFu);
    EXPECT_NE(expected[1], 0xFF3F7F3Fu) << "the shuffle moved entries";

    // Init puts a changed record back.
    r.fraction = 0.0f;
    r.selection[1] = 3;
    r.colours[5] = 0;
    r.modifier.mode = 2;
    QoRenderSettingsInit(&r);
    EXPECT_EQ(r.fraction, 0.75f);
    EXPECT_EQ(r.selection[1], -1);
    EXPECT_EQ(r.modifier.mode, 0);
    // Init has to start the generator afresh; carrying on from its last number would give another
    // shuffle.
    EXPECT_EQ(std::memcmp(r.colours, expected, sizeof expected), 0);
    QoRenderSettingsInit(nullptr);
}

TEST(RenderSettings, StateCachesResetMarksEveryValueUnknown) {
    // The zeros differ from the "unknown" marks, so a value the reset misses shows up.
    std::memset(static_cast<void*>(&QoD3DStateCache), 0, sizeof QoD3DStateCache);
    // A made-up address that is not null: good for comparing, but there is no material behind it
    // to read.
    QoMaterial* const someMaterial = reinterpret_cast<QoMaterial*>(uintptr_t(64));
    QoRndrDrawState.material = someMaterial;
    QoRndrDrawState.worldMode = 3;
    EXPECT_EQ(QoRenderStateCachesReset(), 0);
    EXPECT_EQ(QoD3DStateCache.indexBuffer, kQoCacheNone);
    // The last slot is checked to show that the reset reaches the end of the table.
    EXPECT_EQ(QoD3DStateCache.renderState[kQoRenderStateSlots - 1], kQoCacheNone);
    EXPECT_EQ(QoD3DStateCache.blendMode, -1);
    EXPECT_EQ(QoRndrDrawState.material, nullptr);
    EXPECT_EQ(QoRndrDrawState.worldMode, -1);
    QoRndrDrawStateReset();
    QoRndrStateCacheReset();
}

}  // namespace
