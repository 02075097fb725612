// Rope and whip ribbons: the batch and its budget, the quads of each piece,
// widths, texture coordinates, breaks behind the eye, the cut at the
// maximum length, and a ribbon replayed into a 160 x 120 target.
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoribbon.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct RibbonVertex {
    float x, y, z, w;
    uint32_t colour;
    float v, u;
};
static_assert(sizeof(RibbonVertex) == 28);

class Ribbon : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        GiveBuffer(1 << 16);
        QoPrimInit();
        QoMtxSetIdentity(&identity);
    }
    void TearDown() override {
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        MtlTest::TearDown();
    }
    // The vertices of the last ribbon batch.
    static std::vector<RibbonVertex> Vertices() {
        const QoPrimSlot& s = QoPrimSlots[0];
        std::vector<RibbonVertex> out(s.reservedCount);
        std::memcpy(out.data(), s.start, out.size() * sizeof(RibbonVertex));
        return out;
    }
    // Draw commands the screen list holds.
    static int Draws() {
        int n = 0;
        const QoDrawList& l = QoRndrScreenList()->list;
        for (int i = 0; i < l.count; ++i)
            n += l.current[i].code == kQoCmdDrawMesh;
        return n;
    }
    void Draw(const std::vector<QoVec4>& points, int32_t a, float startWidth, float endWidth,
              float textureLength, float maxLength = 0.0f, float taper = 0.0f, float skew = 0.0f) {
        QoPrimRibbon(&identity, points.data(), int32_t(points.size()), a, startWidth, endWidth,
                     textureLength, nullptr, 0x80C04020u, maxLength, taper, skew);
    }
    QoMtx identity;
};

// A straight rope along x at depth 0.5 (identity projection: clip = world).
const std::vector<QoVec4> kRibbonStraight = {{-0.5f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f, 0.0f}};

TEST_F(Ribbon, TwoPointsDrawTwoPiecesOfSixVerticesEach) {
    Draw(kRibbonStraight, 1, 32.0f, 32.0f, 2.0f);
    ASSERT_EQ(Draws(), 1);
    EXPECT_EQ(QoPrimSlots[0].reservedCount, 12u);
    const std::vector<RibbonVertex> v = Vertices();
    // Point 0 to the midpoint, then the midpoint to point 1; each quad is
    // previous side 0, new side 0, previous side 1, previous side 1, new
    // side 0, new side 1, half-width 32 / 320 across (the side direction is
    // +y for a rope running along +x).
    const float x[12] = {-0.5f, 0, -0.5f, -0.5f, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f};
    const float y[12] = {0.1f, 0.1f, -0.1f, -0.1f, 0.1f, -0.1f,
                         0.1f, 0.1f, -0.1f, -0.1f, 0.1f, -0.1f};
    const float u[12] = {0, 0.25f, 0, 0, 0.25f, 0.25f, 0.25f, 0.5f, 0.25f, 0.25f, 0.5f, 0.5f};
    const float vv[12] = {0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, x[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, y[i]) << i;
        EXPECT_EQ(v[i].z, 0.5f) << i;
        EXPECT_EQ(v[i].w, 1.0f) << i;
        EXPECT_FLOAT_EQ(v[i].u, u[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vv[i]) << i;
        // Converted once to the device order, halved as in every batch of
        // an untextured material.
        EXPECT_EQ(v[i].colour, 0x80102060u);
    }
}

TEST_F(Ribbon, FewerThanTwoPointsDrawNothingAndNoSubdivisionCountsAsOne) {
    Draw({kRibbonStraight[0]}, 1, 32.0f, 32.0f, 1.0f);
    QoPrimRibbon(&identity, nullptr, 2, 1, 1, 1, 1, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(Draws(), 0);
    Draw(kRibbonStraight, 0, 32.0f, 32.0f, 1.0f);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(QoPrimSlots[0].reservedCount, 12u);
    EXPECT_EQ(QoPrimSlots[0].coordDepth, 0) << "the coordinate mode is popped";
}

TEST_F(Ribbon, BezierStepsFillTheirShareOfTheBudgetAndTheRestIsZero) {
    // Three points, three steps a curve: 6 x (2 x 3 + 1) = 42 reserved, five
    // pieces drawn (point 0 to the first midpoint, three curve steps, the
    // last straight piece).
    const std::vector<QoVec4> p = {
        {-0.5f, -0.5f, 0.5f, 0}, {0.0f, 0.5f, 0.5f, 0}, {0.5f, -0.5f, 0.5f, 0}};
    Draw(p, 3, 16.0f, 16.0f, 1.0f);
    EXPECT_EQ(QoPrimSlots[0].reservedCount, 42u);
    const std::vector<RibbonVertex> v = Vertices();
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(v[i].w, 1.0f, 1e-6f) << i;
    static const RibbonVertex zero{};
    for (int i = 30; i < 42; ++i)
        EXPECT_EQ(std::memcmp(&v[i], &zero, sizeof zero), 0) << i;
    // The curve passes through the Bezier point at t = 1/3 between the
    // midpoints (-0.25, 0) and (0.25, 0) with control (0, 0.5); the sample's
    // centre is the mean of its two sides.
    const float t = 1.0f / 3.0f, s = 1.0f - t;
    EXPECT_NEAR((v[7].x + v[11].x) * 0.5f, s * s * -0.25f + t * t * 0.25f, 1e-6f);
    EXPECT_NEAR((v[7].y + v[11].y) * 0.5f, 2.0f * t * s * 0.5f, 1e-6f);
    // u grows by each step's world length: the first piece |p0 - m0|, each
    // curve step a third of the distance between the midpoints.
    const float first = std::sqrt(0.25f * 0.25f + 0.5f * 0.5f);
    EXPECT_NEAR(v[1].u, first, 1e-6f);
    EXPECT_NEAR(v[7].u, first + 0.5f / 3.0f, 1e-6f);
}

TEST_F(Ribbon, TheWidthTapersFromStartToEndOverTheTaperLength) {
    // Start 32, end 0 over one world unit: half-width 0.1 at the start,
    // 0.05 at the midpoint, the end width at the last point.
    Draw(kRibbonStraight, 1, 32.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    const std::vector<RibbonVertex> v = Vertices();
    EXPECT_FLOAT_EQ(v[0].y, 0.1f);
    EXPECT_FLOAT_EQ(v[1].y, 0.05f);
    EXPECT_FLOAT_EQ(v[5].y, -0.05f);
    EXPECT_FLOAT_EQ(v[7].y, 0.0f);
    EXPECT_FLOAT_EQ(v[11].y, 0.0f);
    // Without a taper length the maximum length (here none: 1,000,000) is
    // used: the width barely changes.
    Draw(kRibbonStraight, 1, 32.0f, 0.0f, 1.0f);
    EXPECT_NEAR(Vertices()[1].y, 0.1f, 1e-6f);
    // Negative widths count by their size.
    Draw(kRibbonStraight, 1, -32.0f, -32.0f, 1.0f);
    EXPECT_FLOAT_EQ(Vertices()[0].y, 0.1f);
    EXPECT_FLOAT_EQ(Vertices()[11].y, -0.1f);
}

TEST_F(Ribbon, TheMaximumLengthCutsThePieceAndItsTextureAtOnePlace) {
    // One world unit long, cut at 0.75: the second piece stops halfway,
    // its u too.
    Draw(kRibbonStraight, 1, 32.0f, 32.0f, 1.0f, 0.75f);
    const std::vector<RibbonVertex> v = Vertices();
    EXPECT_FLOAT_EQ(v[6].x, 0.0f);
    EXPECT_FLOAT_EQ(v[7].x, 0.25f);
    EXPECT_FLOAT_EQ(v[11].x, 0.25f);
    EXPECT_FLOAT_EQ(v[6].u, 0.5f);
    EXPECT_FLOAT_EQ(v[7].u, 0.75f);
    EXPECT_FLOAT_EQ(v[11].u, 0.75f);
    // Cut before the second piece: it is not drawn (zeros).
    std::vector<QoVec4> three = {{-0.5f, 0, 0.5f, 0}, {0.0f, 0, 0.5f, 0}, {0.5f, 0, 0.5f, 0}};
    Draw(three, 1, 32.0f, 32.0f, 1.0f, 0.2f);
    const std::vector<RibbonVertex> w = Vertices();
    ASSERT_EQ(w.size(), 18u);
    EXPECT_FLOAT_EQ(w[1].x, -0.3f);  // 0.2 of the first piece of 0.25
    for (int i = 6; i < 18; ++i)
        EXPECT_EQ(w[i].w, 0.0f) << i;
}

TEST_F(Ribbon, PointsBehindTheEyeBreakTheRibbon) {
    // The middle of the rope dips behind the eye (z <= 0): samples 1 and 2
    // are invalid and the ribbon starts again at sample 3 without a quad
    // joining it to sample 0.
    const std::vector<QoVec4> p = {{-0.6f, 0, 0.5f, 0},
                                   {-0.2f, 0, 0.5f, 0},
                                   {0.2f, 0, -1.0f, 0},
                                   {0.6f, 0, 1.5f, 0},
                                   {1.0f, 0, 1.5f, 0}};
    Draw(p, 1, 32.0f, 32.0f, 1.0f);
    const std::vector<RibbonVertex> v = Vertices();
    ASSERT_EQ(v.size(), 30u);
    EXPECT_FLOAT_EQ(v[0].x, 0.4f);  // sample 3, the midpoint of points 3 and 4
    EXPECT_FLOAT_EQ(v[1].x, 0.8f);
    EXPECT_FLOAT_EQ(v[7].x, 1.0f);
    for (int i = 12; i < 30; ++i)
        EXPECT_EQ(v[i].w, 0.0f) << i;
    // u still moved on over the hidden pieces.
    const float hidden =
        std::sqrt(0.4f * 0.4f + 0.75f * 0.75f) + std::sqrt(0.4f * 0.4f + 0.5f * 0.5f);
    EXPECT_NEAR(v[0].u, 0.2f + hidden, 1e-5f);
}

TEST_F(Ribbon, UWrapsByFourWithBothEndsOfTheQuadShiftedTogether) {
    // Pieces of 0.5 with a texture length of 0.1: five u units a piece.
    Draw(kRibbonStraight, 1, 32.0f, 32.0f, 0.1f);
    const std::vector<RibbonVertex> v = Vertices();
    EXPECT_NEAR(v[0].u, -4.0f, 1e-5f);
    EXPECT_NEAR(v[1].u, 1.0f, 1e-5f);
    EXPECT_NEAR(v[6].u, -3.0f, 1e-5f);
    EXPECT_NEAR(v[7].u, 2.0f, 1e-5f);
    for (int q = 0; q < 2; ++q)
        EXPECT_NEAR(v[q * 6 + 1].u - v[q * 6].u, 5.0f, 1e-5f);
}

TEST_F(Ribbon, TheSkewTiltsVAcrossSlantedRibbons) {
    // Skew 1 is halved. Up and to the right the side direction points up
    // and the first side's v is S.y / 2; down and to the left it points
    // down and the second side's v is 1 + S.y / 2.
    const float aspect = QoGetAspectRatio();
    const float sy = aspect / std::sqrt(1.0f + aspect * aspect);
    Draw({{-0.2f, -0.2f, 0.5f, 0}, {0.2f, 0.2f, 0.5f, 0}}, 1, 8.0f, 8.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<RibbonVertex> v = Vertices();
    EXPECT_NEAR(v[1].v, sy * 0.5f, 1e-6f);
    EXPECT_EQ(v[5].v, 1.0f);
    Draw({{0.2f, 0.2f, 0.5f, 0}, {-0.2f, -0.2f, 0.5f, 0}}, 1, 8.0f, 8.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    v = Vertices();
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_NEAR(v[5].v, 1.0f - sy * 0.5f, 1e-6f);
}

TEST_F(Ribbon, TheViewFormProjectsWithTheCurrentCamera) {
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 0.5f;
    QoCameraMain.farclip = 10.0f;
    QoCameraUpdateMatrices(&QoCameraMain);
    const std::vector<QoVec4> p = {{-1.0f, 0, 4.0f, 0}, {1.0f, 0, 4.0f, 0}};
    QoPrimRibbonView(p.data(), 2, 1, 16.0f, 16.0f, 1.0f, nullptr, 0xFFFFFFFFu, 0, 0, 0);
    const std::vector<RibbonVertex> viewed = Vertices();
    QoPrimRibbon(&QoCameraMain.viewProj, p.data(), 2, 1, 16.0f, 16.0f, 1.0f, nullptr, 0xFFFFFFFFu,
                 0, 0, 0);
    const std::vector<RibbonVertex> given = Vertices();
    EXPECT_EQ(std::memcmp(viewed.data(), given.data(), viewed.size() * sizeof(RibbonVertex)), 0);
    // Homogeneous: w is the depth, and the width is added before the divide.
    EXPECT_FLOAT_EQ(viewed[0].w, 4.0f);
    EXPECT_FLOAT_EQ(viewed[0].y, 0.05f);
}

// ---------------------------------------------------------------------------
// A ribbon replayed into a 160 x 120 target.

class RibbonPicture : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
    }
    void TearDown() override {
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        MtlShaderTest::TearDown();
    }
};

TEST_F(RibbonPicture, TheRibbonCoversItsBandAndNothingElse) {
    StartShaders(160, 120, 6);
    QoPrimInit();
    static QoTexture record;
    uintptr_t none = 0;
    QoMaterial* material =
        QoMtlCreateTextMaterial(nullptr, &none, 0, 0, mtl_test::WhiteTexture(&record), 0, -1);
    ASSERT_NE(material, nullptr);

    // x from -0.5 to 0.5 (pixels 40 to 120), half-width 0.1 (rows 54 to 66).
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    // Red in the low byte; textured draws take a vertex colour of 0x80 as
    // full, so this shows as 0xC04020.
    QoPrimRibbon(&identity, kRibbonStraight.data(), 2, 1, 32.0f, 32.0f, 1.0f, material, 0xFF102060u,
                 0, 0, 0);
    constexpr uint32_t kClear = 0xFF000000u;
    screen_replay::Replay(kClear);
    const std::vector<uint32_t> px = screen_replay::Pixels(160, 120);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t c = px[size_t(y) * 160 + x] & 0xFFFFFFu;
            const bool inside = x >= 41 && x < 119 && y >= 55 && y < 65;
            const bool outside = x < 39 || x >= 121 || y < 53 || y >= 67;
            drawn += c != 0;
            if ((inside && c != 0xC04020u) || (outside && c != 0)) {
                if (wrong++ < 8)
                    ADD_FAILURE() << x << ", " << y << ": " << std::hex << c;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(drawn, 78 * 10);
    QoD3DReleaseResource(record.d3dTexture);
}

}  // namespace
