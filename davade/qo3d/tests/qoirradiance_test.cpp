#include "davade/qo3d/qoirradiance.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qorenderstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class IrradianceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoIrradianceResetForTests();
        QoRndrStateRecordResetForTests();
    }
    void TearDown() override {
        QoIrradianceResetForTests();
        QoRndrStateRecordResetForTests();
    }
};

// A grey byte in all four colours of a cell (alpha byte too).
uint32_t IrrGrey(uint32_t b) { return b | (b << 8) | (b << 16) | (b << 24); }

QoIrradianceCell IrrCell(uint32_t b) {
    QoIrradianceCell c = {};
    for (uint32_t& w : c.colours)
        w = IrrGrey(b);
    return c;
}

// An identity grid of nx * ny * nz cells whose first colour byte is the cell
// index; the grid starts at `origin` (one world unit per cell).
struct IrrGridData {
    std::vector<QoIrradianceCell> cells;
    QoIrradianceGrid grid = {};
    IrrGridData(int nx, int ny, int nz, bool box, QoVec origin = {0, 0, 0}) {
        const int count = box ? nx * ny * nz : nx * nz;
        for (int i = 0; i < count; ++i)
            cells.push_back(IrrCell(uint32_t(i)));
        for (int i = 0; i < 4; ++i)
            grid.matrix.m[i][i] = 1.0f;
        grid.matrix.m[3][0] = -origin.x;
        grid.matrix.m[3][1] = -origin.y;
        grid.matrix.m[3][2] = -origin.z;
        grid.extents = {float(nx), float(ny), float(nz), 0.0f};
        grid.countY = box ? ny : 0;
        grid.countZ = nz;
        grid.cells = cells.data();
        grid.cellCount = uint32_t(cells.size());
    }
};

float IrrByte(float v) { return v * 255.0f; }

TEST_F(IrradianceTest, ModifierGlobalPointerRules) {
    auto* reg = new QoIrradianceModifier();
    EXPECT_EQ(QoIrradianceGlobalModifier, reg);
    EXPECT_EQ(reg->embedded, 0);
    EXPECT_EQ(reg->mode, 0);
    {
        QoIrradianceModifier embedded{kQoIrradianceEmbedded};
        EXPECT_EQ(embedded.embedded, 1);
        EXPECT_EQ(QoIrradianceGlobalModifier, reg);
    }
    EXPECT_EQ(QoIrradianceGlobalModifier, reg);  // the embedded one left it alone
    {
        QoIrradianceSampler context;  // embeds one
        EXPECT_EQ(context.enabled, 1);
        EXPECT_EQ(context.reserved0[0], 1);
        EXPECT_EQ(context.disabled, 0);
    }
    EXPECT_EQ(QoIrradianceGlobalModifier, reg);
    auto* second = new QoIrradianceModifier();
    EXPECT_EQ(QoIrradianceGlobalModifier, second);
    delete reg;  // a registered modifier clears the pointer whatever it names
    EXPECT_EQ(QoIrradianceGlobalModifier, nullptr);
    delete second;
    EXPECT_EQ(QoIrradianceGlobalModifier, nullptr);
}

TEST_F(IrradianceTest, ModifierTermsAndDefaults) {
    QoIrradianceModifier m{kQoIrradianceEmbedded};
    const QoVec4* ones[] = {&m.scale, &m.term1, &m.term3};
    const QoVec4* zeros[] = {&m.term0, &m.term2, &m.term4};
    for (const QoVec4* v : ones)
        EXPECT_TRUE(v->x == 1 && v->y == 1 && v->z == 1 && v->w == 1);
    for (const QoVec4* v : zeros)
        EXPECT_TRUE(v->x == 0 && v->y == 0 && v->z == 0 && v->w == 0);
    EXPECT_EQ(m.flag0 | m.flag1 | m.flag2 | m.flag3, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&m.term2) % 16, 0u);

    // The registering form takes the default modifier's terms, not mode.
    QoIrradianceDefaultModifier()->term2 = {0.25f, 0, 0, 0};
    QoIrradianceDefaultModifier()->flag3 = 1;
    QoIrradianceModifier reg;
    EXPECT_EQ(reg.term2.x, 0.25f);
    EXPECT_EQ(reg.flag3, 1);
    QoIrradianceModifierInitTerms(QoIrradianceDefaultModifier());
    QoIrradianceModifierInitTerms(&reg);
    EXPECT_EQ(reg.term2.x, 0.0f);

    // The engine's Modify changes nothing.
    QoLightingRecord r, before;
    QoLightingRecordInit(&r);
    r.colours[1] = {0.1f, 0.2f, 0.3f, 0.4f};
    before = r;
    const QoVec4 p = {1, 2, 3, 1};
    reg.Modify(&p, &r);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST_F(IrradianceTest, BoxSampleBoundsClampAndBlend) {
    IrrGridData d(3, 3, 3, true);
    QoVec4 c[4];
    struct Case {
        QoVec4 p;
        int inside;
        float byte;  // expected first colour, in bytes
    } cases[] = {
        {{0.2f, 0.2f, 0.2f, 1}, 1, 0.0f},  // outer half cell: the corner cell
        // The upper face is inside; the clamp stops 0.01 short of the last
        // cell so that the cell after it is never read: 13 x 1.99.
        {{3.0f, 3.0f, 3.0f, 1}, 1, 25.87f},
        {{3.001f, 1.5f, 1.5f, 1}, 0, 0.0f},  // just beyond
        {{-0.001f, 1.5f, 1.5f, 1}, 0, 0.0f},
        {{1.5f, 1.5f, 1.5f, 1}, 1, 13.0f},      // a cell centre
        {{1.5f, 1.5f, 2.0f, 1}, 1, 13.5f},      // halfway along z
        {{2.0f, 2.0f, 2.0f, 1}, 1, 13 + 6.5f},  // halfway on all three: (13 + 26) / 2
        {{std::numeric_limits<float>::quiet_NaN(), 1, 1, 1}, 0, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << " " << k.p.y << " " << k.p.z);
        c[0] = {-1, -1, -1, -1};
        ASSERT_EQ(QoIrradianceBoxSample(&d.grid, &k.p, &c[0], &c[1], &c[2], &c[3]), k.inside);
        if (k.inside)
            EXPECT_NEAR(IrrByte(c[0].x), k.byte, 1e-3);
        else
            EXPECT_EQ(c[0].x, -1.0f);  // nothing written
    }
}

TEST_F(IrradianceTest, SetSampleOrderScaleAndHeight) {
    IrrGridData map(2, 0, 2, false);            // cells 0..3
    IrrGridData box(2, 2, 2, true, {0, 0, 0});  // cells 0..7, from y 0 to 2
    for (QoIrradianceCell& c : box.cells)
        c = IrrCell(51);  // 0.2
    for (QoIrradianceCell& c : map.cells)
        c = IrrCell(102);  // 0.4
    QoIrradianceVolumeSet set = {0, 1, 1, 0, &box.grid, &map.grid, nullptr};
    ASSERT_TRUE(QoIrradianceVolumeSetCheck(&set));
    QoVec4 c[4], d[3];
    // Inside both: the box grid comes later and wins; colours doubled.
    QoVec4 p = {1, 1, 1, 1};
    ASSERT_EQ(QoIrradianceSetSample(&set, &p, &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2]), 1);
    for (const QoVec4& v : c)
        EXPECT_NEAR(v.w, 0.4f, 1e-6);
    EXPECT_NEAR(d[0].x, 0.8164966f, 1e-7);
    EXPECT_NEAR(d[2].z, 0.7071068f, 1e-7);
    // Above the box only the horizontal grid holds it, at any height.
    for (float y : {5.0f, 500.0f, -40.0f}) {
        p = {1, y, 1, 1};
        ASSERT_EQ(QoIrradianceSetSample(&set, &p, &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2]),
                  1);
        EXPECT_NEAR(c[3].y, 0.8f, 1e-6);
    }
    // Outside everything: zero colours, the directions still written.
    p = {9, 0, 9, 1};
    d[1] = {};
    EXPECT_EQ(QoIrradianceSetSample(&set, &p, &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2]), 0);
    EXPECT_EQ(c[2].x, 0.0f);
    EXPECT_NEAR(d[1].y, 0.5773503f, 1e-7);
}

TEST_F(IrradianceTest, MapSampleBilinearEdges) {
    IrrGridData d(3, 0, 4, false);  // index x * 4 + z
    QoVec4 c[4];
    const QoVec4 corner = {3, 7, 4, 1};
    ASSERT_EQ(QoIrradianceMapSampleH(&d.grid, &corner, &c[0], &c[1], &c[2], &c[3]), 1);
    EXPECT_NEAR(IrrByte(c[0].x), 4 * 1.99f + 2.99f, 1e-3);  // clamped short of the last cell
    const QoVec4 mid = {1.5f, 0, 2.0f, 1};  // x centre of row 1, halfway between z 1 and 2
    ASSERT_EQ(QoIrradianceMapSample(&d.grid, &mid, &c[0], &c[1], &c[2], &c[3]), 1);
    EXPECT_NEAR(IrrByte(c[0].x), 5.5f, 1e-3);
}

TEST_F(IrradianceTest, VolumeSetCheckRejectsGridsThatReadOutside) {
    struct Case {
        const char* what;
        void (*spoil)(QoIrradianceGrid*);
    } cases[] = {
        {"one cell wide", [](QoIrradianceGrid* g) { g->extents.x = 1; }},
        {"count differs from extent", [](QoIrradianceGrid* g) { g->countZ = 2; }},
        {"too few cells", [](QoIrradianceGrid* g) { g->cellCount -= 1; }},
        {"fractional extent", [](QoIrradianceGrid* g) { g->extents.y = 2.5f; }},
        {"NaN extent", [](QoIrradianceGrid* g) { g->extents.z = std::nanf(""); }},
        {"negative count", [](QoIrradianceGrid* g) { g->countY = -3; }},
        {"no cells", [](QoIrradianceGrid* g) { g->cells = nullptr; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        IrrGridData d(3, 3, 3, true);
        QoIrradianceVolumeSet set = {0, 1, 0, 0, &d.grid, nullptr, nullptr};
        ASSERT_TRUE(QoIrradianceVolumeSetCheck(&set));
        k.spoil(&d.grid);
        EXPECT_FALSE(QoIrradianceVolumeSetCheck(&set));
        EXPECT_EQ(QoIrradianceVolumeAdd(&set), -1);
    }
    QoIrradianceVolumeSet badCount = {0, 2, 0, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(QoIrradianceVolumeAdd(&badCount), -1);
    EXPECT_EQ(QoIrradianceVolumeAdd(nullptr), -1);
}

// Counts its calls; writes a marker into lane w of direction 0.
class IrrCountingModifier : public QoIrradianceModifier {
public:
    IrrCountingModifier() : QoIrradianceModifier(kQoIrradianceEmbedded) {}
    void Modify(const QoVec4*, QoLightingRecord* r) override {
        ++calls;
        r->directions[0].w = 7.0f;
    }
    int calls = 0;
};

// One box grid over 0..2 with a single colour byte value everywhere.
struct IrrLevel {
    IrrGridData d{2, 2, 2, true};
    QoIrradianceVolumeSet set = {};
    explicit IrrLevel(uint32_t byte) {
        for (QoIrradianceCell& c : d.cells)
            c = IrrCell(byte);
        set = {0, 1, 0, 0, &d.grid, nullptr, nullptr};
    }
};

TEST_F(IrradianceTest, SampleOutsideRunsModifierUnlessSkipped) {
    IrrLevel level(51);
    ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
    QoIrradianceSampler s;
    IrrCountingModifier m;
    s.modifier = &m;
    QoLightingRecord r;
    const QoVec4 outside = {10, 10, 10, 1};
    EXPECT_EQ(QoIrradianceSample(&s, &outside, &r, 0, 0), 0);
    EXPECT_EQ(m.calls, 1);
    EXPECT_EQ(r.directions[1].x, 1.0f);
    EXPECT_EQ(r.colours[2].y, 0.0f);
    EXPECT_EQ(QoIrradianceSample(&s, &outside, &r, 0, 1), 0);
    EXPECT_EQ(m.calls, 1);
    // Inside, with the volume disabled, then enabled; and with sampling off.
    const QoVec4 inside = {1, 1, 1, 1};
    ASSERT_TRUE(QoIrradianceVolumeEnable(0, false));
    EXPECT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 1), 0);
    ASSERT_TRUE(QoIrradianceVolumeEnable(0, true));
    EXPECT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 0), 1);
    EXPECT_EQ(m.calls, 2);
    EXPECT_EQ(r.directions[0].w, 7.0f);
    s.disabled = 1;
    EXPECT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 1), 0);
    EXPECT_FALSE(QoIrradianceVolumeEnable(1, true));
}

TEST_F(IrradianceTest, SampleBoostTowardsTargetBrightness) {
    QoIrradianceSampler s;  // the embedded modifier
    const QoVec4 inside = {1, 1, 1, 1};
    QoLightingRecord r;
    struct Case {
        uint32_t byte;
        float target;
        float expected;  // colour 0, lane x
    } cases[] = {
        {51, 0.5f, 0.4f},  // peak 0.8 above the target: unchanged
        {51, 0.0f, 0.4f},  // no target: unchanged
        // peak 0.8, k = 3.2 / 0.8 - 1 = 3, L = S: 0.4 + 3 * 0.8
        {51, 3.2f, 0.4f + 3.0f * 0.8f},
        {0, 5.0f, 0.0f},  // a black light stays black (no boost from a zero peak)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        QoIrradianceVolumesClear();
        IrrLevel level(k.byte);
        ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
        s.embedded.term0 = {k.target, k.target, k.target, 0};
        ASSERT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 0), 1);
        EXPECT_NEAR(r.colours[0].x, k.expected, 1e-5);
        EXPECT_TRUE(std::isfinite(r.colours[1].x));
    }
    // The colour terms: scale, then the second scale, then the offset.
    QoIrradianceVolumesClear();
    IrrLevel level(51);
    ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
    s.embedded.term0 = {};
    s.embedded.scale = {2, 2, 2, 2};
    s.embedded.term1 = {0.5f, 3, 1, 1};
    s.embedded.term2 = {0.1f, 0, 0, 0};
    ASSERT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 0), 1);
    EXPECT_NEAR(r.colours[3].x, 0.4f * 2 * 0.5f + 0.1f, 1e-6);
    EXPECT_NEAR(r.colours[3].y, 0.4f * 2 * 3, 1e-6);
}

TEST_F(IrradianceTest, SampleFlatAmbient) {
    IrrLevel level(51);  // every colour 0.4 after the set's doubling
    ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
    QoIrradianceSampler s;
    const QoVec4 inside = {1, 1, 1, 1};
    QoLightingRecord r;
    // X = 0.4 + 3 * 0.5773503 * 0.4; the peak is above the dark limit, so
    // W = 3 * 0.33333334 * 2 + 0 = 2, f = 2 / X.
    s.embedded.term0 = {2, 2, 2, 0};
    ASSERT_EQ(QoIrradianceSample(&s, &inside, &r, 1, 0), 1);
    EXPECT_EQ(r.colours[0].x, 0.0f);
    EXPECT_EQ(r.colours[2].z, 0.0f);
    EXPECT_NEAR(r.colours[3].x, 2.0f, 1e-5);
    // A wanted brightness below the sample: f is raised to 1.
    s.embedded.term0 = {};
    s.embedded.mode = 1;
    ASSERT_EQ(QoIrradianceSample(&s, &inside, &r, 0, 0), 1);
    EXPECT_NEAR(r.colours[3].y, 0.4f + 3 * 0.5773503f * 0.4f, 1e-5);
}

TEST_F(IrradianceTest, WeightedSumCountsOnlyUpwardLights) {
    QoLightingRecord r;
    QoLightingRecordInit(&r);
    r.directions[0] = {0, 0.5f, 0, 0};
    r.directions[1] = {0, -1.0f, 0, 0};  // pointing down: no weight
    r.directions[2] = {1, 0.25f, 0, 0};
    r.colours[0] = {1, 2, 3, 4};
    r.colours[1] = {100, 100, 100, 100};
    r.colours[2] = {4, 8, 0, 0};
    r.colours[3] = {0.5f, 0, 0, 1};
    const QoVec4 sum = QoIrradianceWeightedSum(&r);
    EXPECT_FLOAT_EQ(sum.x, 0.5f + 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(sum.y, 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(sum.z, 1.5f);
    EXPECT_FLOAT_EQ(sum.w, 1.0f + 2.0f);
}

TEST_F(IrradianceTest, ApplyAtMakesTheSampleCurrent) {
    IrrLevel level(51);
    ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
    QoIrradianceSampler s;
    const QoRndrStateRecord& l = QoRndrStateRec;
    const uint16_t count = l.lightingChangeCount;
    const QoVec4 outside = {-5, 0, 0, 1};
    EXPECT_FALSE(QoIrradianceApplyAt(&s, &outside));
    EXPECT_EQ(l.lightingChangeCount, count);
    const QoVec4 inside = {1, 1, 1, 1};
    EXPECT_TRUE(QoIrradianceApplyAt(&s, &inside));
    // The directional lights and the ambient count one change each.
    EXPECT_EQ(l.lightingChangeCount, count + 2);
    EXPECT_NEAR(l.ambient[0], 0.4f, 1e-6);
    EXPECT_NEAR(QoLightRecordAmbient[0], 0.4f, 1e-6);
    EXPECT_NEAR(l.lightColours[2][1], 0.4f, 1e-6);
    EXPECT_NEAR(l.lightDirections[0][0], 0.8164966f, 1e-7);
}

// The flat ambient of a point; the modifier applied to a record that is
// then the renderer's lighting.
TEST_F(IrradianceTest, AmbientOfAPointAndAModifiedRecordMadeCurrent) {
    IrrLevel level(51);
    ASSERT_EQ(QoIrradianceVolumeAdd(&level.set), 0);
    QoIrradianceSampler s;
    IrrCountingModifier m;
    s.modifier = &m;
    const QoVec4 inside = {1, 1, 1, 1}, outside = {-5, 0, 0, 1};
    float ambient[3] = {9, 9, 9};
    EXPECT_EQ(QoIrradianceGetAmbient(&s, &inside, ambient), 1);
    EXPECT_EQ(m.calls, 1);
    EXPECT_NEAR(ambient[0], 0.4f + 3 * 0.5773503f * 0.4f, 1e-5);  // flat: the lights folded in
    EXPECT_EQ(QoIrradianceGetAmbient(&s, &outside, ambient), 0);
    EXPECT_EQ(ambient[2], 0.0f);

    QoLightingRecord r;
    QoLightingRecordInit(&r);
    r.found = 1;
    r.colours[1] = {0.5f, 0.25f, 0.125f, 0};
    r.colours[3] = {0.1f, 0.2f, 0.3f, 0};
    const QoRndrStateRecord& state = QoRndrStateRec;
    EXPECT_EQ(QoIrradianceApplyModifier(&s, &inside, &r), 1);
    EXPECT_EQ(m.calls, 3);
    EXPECT_EQ(r.directions[0].w, 7.0f);
    EXPECT_EQ(state.lightColours[1][1], 0.25f);
    EXPECT_EQ(state.lightDirections[2][0], 1.0f);
    EXPECT_EQ(state.ambient[2], 0.3f);
    EXPECT_EQ(QoLightRecordAmbient[1], 0.2f);
    // Without a modifier of its own the sampler's embedded one runs.
    s.modifier = nullptr;
    r.found = 0;
    EXPECT_EQ(QoIrradianceApplyModifier(&s, &inside, &r), 0);
    EXPECT_EQ(m.calls, 3);
}

TEST_F(IrradianceTest, ParticleLightColour) {
    QoLightSetRecord set = {};
    set.ambient[0] = set.ambient[1] = set.ambient[2] = 0.5f;
    for (int k = 0; k < 3; ++k) {
        set.directions[k][1] = 1.0f;  // all three point along +y
        set.colours[k][0] = 0.25f;
    }
    QoLightingSetCurrent(&set, nullptr);
    const float light[4] = {0, 10, 0, 1};
    const float scale[4] = {1, 1, 1, 1};
    const float colour[4] = {1.0f, 1.0f, 0.5f, 1.0f};
    // Behind every light: the ambient term times the colour.
    const float below[4] = {0, 9, 0, 1};
    EXPECT_EQ(QoParticleLightColour(light, below, scale, colour), 0xFF7F7F3Fu);
    // Facing them at distance 1: light 0.75 in red, lit red = 0.75 + 0.25 * 0.5.
    const float above[4] = {0, 11, 0, 1};
    const uint32_t c = QoParticleLightColour(light, above, scale, colour);
    EXPECT_EQ((c >> 16) & 0xFF, uint32_t(std::lround(0.875f * 255)) & 0xFF);
    // A zero light scale removes the directional part.
    const float none[4] = {0, 0, 0, 0};
    EXPECT_EQ(QoParticleLightColour(light, above, none, colour),
              QoParticleLightColour(light, below, scale, colour));
}

}  // namespace
