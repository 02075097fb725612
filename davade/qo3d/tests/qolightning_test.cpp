// Lightning bolts: the queue, the seeds and their frame parity, and the
// strips a draw writes, read back from the screen list and the format's
// buffer.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qorand.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBoltFormat = 0x25;

// One strip as drawn: x, y, z, u, v of its four vertices and their colour.
struct BoltStrip {
    float v[4][5];
    uint32_t colour;
};

class Lightning : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoLightningResetForTests();
        QoScratchReset();
        GiveBuffer(1 << 17);
        ASSERT_EQ(QoMtlInitEx(4), 1);
        QoPrimInit();
        material = QoMtlCreate(-1, 0);
        ASSERT_NE(material, nullptr);
        material->textureHandle = 3;  // colours are not halved
        savedWidth = QoScreenWidth, savedHeight = QoScreenHeight;
        QoScreenWidth = QoScreenHeight = 32;
        // x' = x, y' = y, z' = w' = z: a point at depth z lands on (x / z, y / z).
        QoMtx m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[2][3] = 1.0f;
        QoCameraCurrent->viewProj = m;
        QoCameraCurrent->viewProjScreen = m;
    }
    void TearDown() override {
        QoScreenWidth = savedWidth, QoScreenHeight = savedHeight;
        QoLightningResetForTests();
        QoCameraResetForTests();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoScratchReset();
        QoMtlShutdown();
        MtlTest::TearDown();
    }

    static std::vector<BoltStrip> Strips() {
        std::vector<BoltStrip> out;
        const QoDrawList& list = QoRndrScreenList()->list;
        const QoPrimVtxDesc& d = QoPrimVtxDescs[kBoltFormat];
        for (int32_t i = 0; i < list.count; ++i) {
            const QoDrawCmd& c = list.current[i];
            if (c.code != kQoCmdDrawMesh)
                continue;
            const auto* r = static_cast<const QoRenderMesh*>(c.data);
            EXPECT_EQ(r->primitiveType, 1);
            EXPECT_EQ(r->vertexCount, 4);
            const uint8_t* base = QoPrimBuffers[kBoltFormat].base + r->streams[0].baseOffset;
            BoltStrip s{};
            for (int k = 0; k < 4; ++k) {
                const uint8_t* vtx = base + size_t(k) * d.stride;
                std::memcpy(s.v[k], vtx, 12);
                std::memcpy(&s.v[k][3], vtx + d.uv, 8);
            }
            std::memcpy(&s.colour, base + d.colour, 4);
            out.push_back(s);
        }
        return out;
    }
    static void ClearStrips() { QoDrawListClear(&QoRndrScreenList()->list); }

    static int32_t Add(QoVec start, QoVec delta, float width = 0.1f, float segment = 4.0f,
                       float jitter = 0.0f, float endWidth = 0.1f, float taper = 0.0f) {
        return QoLightningAdd(7, width, segment, jitter, &start, &delta, 0x80102030u, endWidth,
                              taper);
    }

    QoMaterial* material = nullptr;
    int32_t savedWidth = 0, savedHeight = 0;
};

int g_lightningWarnings = 0;
void LightningWarningHook(const char*) { ++g_lightningWarnings; }

uint32_t NextSeed(uint32_t x) { return (x * 9421u + 1u) & 0xFFFFu; }
uint32_t SeedAfter(uint32_t x) { return (x * 12601u - 20870u) & 0xFFFFu; }

TEST_F(Lightning, QueueOffsetsRecordsAndTheFullQueue) {
    EXPECT_FALSE(QoLightningPending());
    for (int i = 0; i < kQoLightningMax; ++i)
        ASSERT_EQ(Add({1, 2, 3}, {1, 1, 1}, 0.2f, 4.0f, 0.5f, 0.05f, 2.0f),
                  i * int32_t(sizeof(QoLightningBolt)));
    EXPECT_TRUE(QoLightningPending());
    EXPECT_EQ(Add({0, 0, 1}, {1, 0, 0}), 0) << "the 65th bolt is refused";
    EXPECT_EQ(QoLightningCount, kQoLightningMax);
    const QoLightningBolt& b = QoLightningQueue[5];
    EXPECT_EQ(b.end[0], 2.0f);
    EXPECT_EQ(b.end[1], 3.0f);
    EXPECT_EQ(b.end[2], 4.0f);
    EXPECT_FLOAT_EQ(b.endWidthScale, 0.25f);
    EXPECT_EQ(b.kind, 7);
    EXPECT_EQ(b.fade, 0);
    EXPECT_EQ(b.colour, 0x80102030u);

    // Nothing drawn without a material; the queue is emptied all the same.
    QoLightningDraw(0);
    EXPECT_TRUE(Strips().empty());
    EXPECT_EQ(QoLightningCount, 0);
    EXPECT_EQ(QoLightningCountDrawn, 0);
    EXPECT_FALSE(QoLightningPending());
}

TEST_F(Lightning, SeedsFollowTheFrameParity) {
    QoRand16SetState(1234);
    Add({0, 0, 1}, {1, 0, 0});
    const uint32_t s0 = NextSeed(1234);
    EXPECT_EQ(QoLightningQueue[0].seed, s0);
    EXPECT_EQ(QoRand16GetState(), SeedAfter(s0));
    Add({0, 0, 1}, {1, 0, 0});
    const uint32_t s1 = NextSeed(SeedAfter(s0));
    EXPECT_EQ(QoLightningQueue[1].seed, s1);

    // Frame 1 (odd): both slots keep their seeds, the state steps on.
    QoLightningDraw(0);
    QoLightningArcDraw(0);
    EXPECT_EQ(QoLightningFrameCounter, 1u);
    QoLightningArcDraw(1);
    EXPECT_EQ(QoLightningFrameCounter, 1u) << "a repeat draw does not advance it";
    uint32_t x = QoRand16GetState();
    Add({0, 0, 1}, {1, 0, 0});
    Add({0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(QoLightningQueue[0].seed, s0);
    EXPECT_EQ(QoLightningQueue[1].seed, s1);
    EXPECT_EQ(QoRand16GetState(), SeedAfter(SeedAfter(x)));
    // A slot not used before takes a new seed.
    x = QoRand16GetState();
    Add({0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(QoLightningQueue[2].seed, NextSeed(x));

    // Frame 2 (even): new seeds.
    QoLightningDraw(0);
    QoLightningArcDraw(0);
    x = QoRand16GetState();
    Add({0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(QoLightningQueue[0].seed, NextSeed(x));
}

// A bolt shorter than a segment: one strip end to end, its u span cut to the
// bolt's length; with taper length 0 only the far edge takes the end width.
TEST_F(Lightning, ShortBoltIsOneStripWithACutSpan) {
    QoLightningSetStyle(material, 1.0f, 0.25f, 0.5f, 0.75f);
    Add({-0.5f, 0, 1}, {1, 0, 0}, 0.1f, 4.0f, 0.0f, 0.05f, 0.0f);
    const uint32_t state = QoRand16GetState();
    QoLightningDraw(0);
    EXPECT_EQ(QoRand16GetState(), state) << "the random state is restored";
    EXPECT_EQ(QoPrimSlots[0].coordDepth, 0);
    const std::vector<BoltStrip> s = Strips();
    ASSERT_EQ(s.size(), 1u);
    // far-left, near-left, far-right, near-right; the side vector is (0, -w).
    const float want[4][5] = {{0.5f, -0.05f, 1, 0.625f, 0.25f},
                              {-0.5f, -0.1f, 1, 0.5f, 0.25f},
                              {0.5f, 0.05f, 1, 0.625f, 0.75f},
                              {-0.5f, 0.1f, 1, 0.5f, 0.75f}};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 5; ++c)
            EXPECT_FLOAT_EQ(s[0].v[k][c], want[k][c]) << k << " " << c;
    EXPECT_EQ(s[0].colour, QoPrimConvertColour(0x80102030u, 0));
    EXPECT_EQ(QoLightningCount, 0);
    EXPECT_EQ(QoLightningCountDrawn, 1);

    // A further view draws the same bolt again.
    ClearStrips();
    QoLightningDraw(1);
    const std::vector<BoltStrip> again = Strips();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(std::memcmp(again[0].v, s[0].v, sizeof s[0].v), 0);
}

// Steps of a quarter: three displaced far edges from the bolt's seed, the
// last one on the end; seed 0 draws a straight ribbon.
TEST_F(Lightning, StepsZigZagFromTheSeed) {
    QoLightningSetStyle(material, 1.0f, 0.0f, 0.0f, 1.0f);
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight);
        ClearStrips();
        QoRand16SetState(99);
        Add({-1, 0, 1}, {2, 0, 0}, 0.01f, 0.5f, 0.001f, 0.01f, 0.0f);
        if (straight)
            QoLightningQueue[0].seed = 0;
        const uint32_t seed = QoLightningQueue[0].seed;
        QoLightningDraw(0);
        const std::vector<BoltStrip> s = Strips();
        ASSERT_EQ(s.size(), 4u);
        uint32_t x = seed;
        for (int i = 0; i < 4; ++i) {
            float disp = 0.0f;
            if (i < 3 && !straight) {
                x = NextSeed(x);
                disp = float(int(x & 0xFF) - 128) * 0.001f * -0.01f;
            }
            const float farX = -1.0f + 0.5f * float(i + 1);
            EXPECT_FLOAT_EQ(s[i].v[0][0], farX) << i;
            EXPECT_NEAR(s[i].v[0][1], -0.01f + disp, 1e-7f) << i;
            EXPECT_NEAR(s[i].v[2][1], 0.01f + disp, 1e-7f) << i;
            EXPECT_EQ(s[i].v[0][3], 1.0f) << "the last span is whole: " << i;
            if (i > 0) {  // the far edge becomes the next near edge
                EXPECT_EQ(s[i].v[1][1], s[i - 1].v[0][1]) << i;
            }
        }
    }
}

// On a wide target the ribbon is as wide in pixels whichever way it runs,
// and its edges stand square to it in pixels.
TEST_F(Lightning, RibbonWidthIsTheSameInPixelsOnAWideTarget) {
    QoLightningSetStyle(material, 1.0f, 0.0f, 0.0f, 1.0f);
    QoScreenWidth = 64, QoScreenHeight = 32;
    const QoVec deltas[] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0.3f, 0.4f, 0}, {-0.2f, 0.6f, 0}};
    for (const QoVec& d : deltas) {
        ClearStrips();
        Add({0, 0, 1}, d, 0.1f, 100.0f);
        QoLightningDraw(0);
        const std::vector<BoltStrip> s = Strips();
        ASSERT_EQ(s.size(), 1u);
        // Near left minus near right, and the bolt's direction, in pixels.
        const float sx = (s[0].v[1][0] - s[0].v[3][0]) * 32.0f;
        const float sy = (s[0].v[1][1] - s[0].v[3][1]) * 16.0f;
        const float dx = d.x * 32.0f, dy = d.y * 16.0f;
        EXPECT_NEAR(std::sqrt(sx * sx + sy * sy), 2.0f * 0.1f * 16.0f, 1e-4f) << d.x << " " << d.y;
        EXPECT_NEAR(sx * dx + sy * dy, 0.0f, 1e-4f) << d.x << " " << d.y;
    }
}

TEST_F(Lightning, EndsBehindTheCameraAndOffScreen) {
    QoLightningSetStyle(material, 1.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        const char* name;
        QoVec start, delta;
        size_t strips;
    } const cases[] = {
        {"both behind", {0, 0, 0.4f}, {1, 0, -0.2f}, 0},
        {"left of the screen", {-3, 0, 1}, {1, 0, 0}, 0},
        {"right of the screen", {2, 0, 1}, {1, 0, 0}, 0},
        {"below the screen", {0, -3, 1}, {0, 1, 0}, 0},
        {"above the screen", {0, 2, 1}, {0, 1, 0}, 0},
        {"left half", {-0.9f, 0.2f, 1}, {0.5f, 0, 0}, 1},
        {"lower half", {0.2f, -0.9f, 1}, {0, 0.5f, 0}, 1},
        {"crossing the screen", {-3, 0, 1}, {6, 0, 0}, 1},
        {"zero length", {0, 0, 1}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        ClearStrips();
        Add(c.start, c.delta, 0.1f, 100.0f);
        QoLightningDraw(0);
        EXPECT_EQ(Strips().size(), c.strips) << c.name;
    }

    // One end behind: cut at w = 0.5, where the ribbon is twice as wide.
    ClearStrips();
    Add({1, 0, 2}, {0, 0, -2}, 0.1f, 100.0f);
    QoLightningDraw(0);
    const std::vector<BoltStrip> s = Strips();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].v[1][0], 0.5f);  // near: (1, 0, 2) / 2
    EXPECT_FLOAT_EQ(s[0].v[0][0], 2.0f);  // far: (1, 0, 0.5) / 0.5
    EXPECT_FLOAT_EQ(s[0].v[0][2], 1.0f);
    EXPECT_FLOAT_EQ(s[0].v[2][1] - s[0].v[0][1], 4.0f * (s[0].v[3][1] - s[0].v[1][1]));
}

TEST_F(Lightning, NoScratchSpaceDrawsNothing) {
    QoLightningSetStyle(material, 1.0f, 0.0f, 0.0f, 1.0f);
    Add({0, 0, 1}, {0.5f, 0, 0});
    // Fill the scratch stack until a bolt's block no longer fits.
    int pushes = 0;
    while (QoScratchPush(256))
        ++pushes;
    const uint32_t state = QoRand16GetState();
    g_lightningWarnings = 0;
    QoSetWarningHook(LightningWarningHook);
    QoLightningDraw(0);
    QoSetWarningHook(nullptr);
    EXPECT_TRUE(Strips().empty());
    EXPECT_EQ(QoRand16GetState(), state);
    EXPECT_EQ(QoLightningCount, 0);
    EXPECT_EQ(g_lightningWarnings, 1) << "the scratch stack's own report";
    while (pushes--)
        QoScratchPop();
    // With room again the same bolt is drawn by a repeat.
    QoLightningDraw(1);
    EXPECT_EQ(Strips().size(), 1u);
}

TEST_F(Lightning, ArcQueueKindsAndDraw) {
    const QoVec start = {-0.5f, 0, 1}, end = {0.5f, 0, 1}, arch = {0, 0.25f, 0};
    EXPECT_EQ(QoLightningArcAdd(4, 0.001f, 0.5f, &start, &end, &arch, 0xFFFFFFFFu), -1);
    EXPECT_EQ(QoLightningArcAdd(-1, 0.001f, 0.5f, &start, &end, &arch, 0xFFFFFFFFu), -1);
    EXPECT_EQ(QoLightningArcAdd(2, 0.001f, 0.5f, &start, &end, &arch, 0xFFFFFFFFu), 0);
    EXPECT_TRUE(QoLightningPending());
    EXPECT_FLOAT_EQ(QoLightningArcQueue[0].width, 0.2f);

    // Kind 2 has no material yet: nothing drawn, the queue emptied.
    QoLightningArcDraw(0);
    EXPECT_TRUE(Strips().empty());
    EXPECT_FALSE(QoLightningPending());

    QoLightningSetKind(2, material, 1.0f, 0.0f, 0.0f, 1.0f);
    QoLightningSetKind(9, nullptr, 0, 0, 0, 0);  // ignored
    QoLightningArcDraw(1);
    const std::vector<BoltStrip> s = Strips();
    ASSERT_EQ(s.size(), 2u);
    // The middle is bent by the whole arch: it lands where (0, 0.25, 1) projects.
    EXPECT_NEAR((s[0].v[0][0] + s[0].v[2][0]) * 0.5f, 0.0f, 1e-6f);
    EXPECT_NEAR((s[0].v[0][1] + s[0].v[2][1]) * 0.5f, 0.25f, 1e-6f);
    EXPECT_NEAR((s[1].v[0][0] + s[1].v[2][0]) * 0.5f, 0.5f, 1e-6f);
    EXPECT_NEAR((s[1].v[0][1] + s[1].v[2][1]) * 0.5f, 0.0f, 1e-6f);

    for (int i = 0; i < kQoLightningArcMax; ++i)
        QoLightningArcAdd(0, 0.001f, 0.5f, &start, &end, &arch, 0);
    EXPECT_EQ(QoLightningArcAdd(0, 0.001f, 0.5f, &start, &end, &arch, 0), -1);
}

}  // namespace
