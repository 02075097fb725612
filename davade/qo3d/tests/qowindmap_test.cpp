#include "davade/qo3d/qowindmap.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoframehandover.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A map with one image and both cell tables filled with one value.
struct WindMapFixture {
    std::vector<float> object = std::vector<float>(size_t(kQoWindMapCells) * kQoWindMapCells * 4);
    std::vector<float> joint = std::vector<float>(object.size());
    QoWindMap map{};

    explicit WindMapFixture(float fill = 128.5f) {
        std::fill(object.begin(), object.end(), fill);
        std::fill(joint.begin(), joint.end(), fill);
        for (int32_t& t : map.textures)
            t = -1;
        map.textures[2] = 7;
        map.current = 2;
        map.size = 512.0f;
        map.objectCells = object.data();
        map.jointCells = joint.data();
    }
    float* Cell(std::vector<float>& table, int32_t column, int32_t row) {
        return &table[(size_t(row) * kQoWindMapCells + size_t(column)) * 4];
    }
};

class WindMap : public ::testing::Test {
protected:
    void SetUp() override {
        QoWindMapResetForTests();
        QoCameraResetForTests();
        QoRenderBufferResetForTests();
        QoFrameCount = 0;
        QoFrameTime = 0.0f;
    }
    void TearDown() override { SetUp(); }
};

void WindExpect(const QoVec& v, float x, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(WindMap, TheUpdateScrollsThePhaseAndCountsTime) {
    WindMapFixture f;
    f.map.speed = 256.0f;
    f.map.phase = 0.75f;
    f.map.rate = 3.0f;
    QoWindMapUpdate(&f.map, 0.5f);
    EXPECT_FLOAT_EQ(f.map.phase, 0.25f);
    EXPECT_FLOAT_EQ(f.map.time, 0.5f);
    EXPECT_FLOAT_EQ(f.map.accum, 1.5f);
    f.map.speed = 8.0f;
    QoWindMapUpdate(&f.map, 1.0f);
    EXPECT_FLOAT_EQ(f.map.phase, 0.28125f);
    QoWindMapUpdate(nullptr, 1.0f);  // nothing

    // The frame hand-over advances the level's map by the frame time.
    QoWindMapActive = &f.map;
    QoFrameTime = 2.0f;
    QoFrameHandOver();
    EXPECT_FLOAT_EQ(f.map.time, 3.5f);
    EXPECT_FLOAT_EQ(f.map.phase, 0.34375f);
    QoFrameHandOverResetForTests();
}

TEST_F(WindMap, CornersUnpackIntoXAndZAndBlendBilinearly) {
    WindMapFixture f;
    QoVec v{9, 9, 9};
    QoWindMapSampleObject(&f.map, &v, 0.0f, 0.0f);
    WindExpect(v, 0.0f, 0.0f);  // 128.5 is no wind

    // The origin is cell (128, 128) with both weights 0: only corner 0 counts.
    float* cell = f.Cell(f.object, 128, 128);
    cell[0] = 256.75f;
    cell[1] = cell[2] = cell[3] = 0.0f;
    QoWindMapSampleObject(&f.map, &v, 0.0f, 0.0f);
    WindExpect(v, 1.0f, 0.5f);
    // The second table is another field.
    QoWindMapSampleJoint(&f.map, &v, 0.0f, 0.0f);
    WindExpect(v, 0.0f, 0.0f);

    // Half a cell on in x and z (a cell is 2 world units): the mean of the
    // four corners, each read from this cell alone.
    cell[0] = 256.75f;  // ( 1,  0.5)
    cell[1] = 0.25f;    // (-1, -0.5)
    cell[2] = 192.5f;   // ( 0.5, 0)
    cell[3] = 64.5f;    // (-0.5, 0)
    QoWindMapSampleObject(&f.map, &v, 1.0f, 1.0f);
    WindExpect(v, 0.0f, 0.0f);
    // A quarter along x, three quarters along z.
    QoWindMapSampleObject(&f.map, &v, 0.5f, 1.5f);
    const float x0 = 1.0f + (-1.0f - 1.0f) * 0.25f, x1 = 0.5f + (-0.5f - 0.5f) * 0.25f;
    const float z0 = 0.5f + (-0.5f - 0.5f) * 0.25f;
    WindExpect(v, x0 + (x1 - x0) * 0.75f, z0 * 0.25f);
}

TEST_F(WindMap, WithoutAnImageOrATableEverySampleIsStill) {
    WindMapFixture f(256.75f);
    QoVec v{};
    QoWindMapSampleObject(&f.map, &v, 3.0f, -7.0f);
    WindExpect(v, 1.0f, 0.5f);
    for (int32_t current : {-1, 0, kQoWindMapTextures}) {
        f.map.current = current;
        v = QoVec{9, 9, 9};
        QoWindMapSampleObject(&f.map, &v, 3.0f, -7.0f);
        WindExpect(v, 0.0f, 0.0f);
    }
    f.map.current = 2;
    f.map.jointCells = nullptr;
    QoWindMapSampleJoint(&f.map, &v, 3.0f, -7.0f);
    WindExpect(v, 0.0f, 0.0f);
    QoWindMapSampleObject(nullptr, &v, 0.0f, 0.0f);
    WindExpect(v, 0.0f, 0.0f);
    f.map.size = 0.0f;
    QoWindMapSampleObject(&f.map, &v, 0.0f, 0.0f);
    WindExpect(v, 0.0f, 0.0f);
}

TEST_F(WindMap, TheFieldRepeatsBeyondBothEdgesAndDriftsWithThePhase) {
    WindMapFixture f;
    // Each sample point below lands on a cell of its own with weights 0.
    const struct {
        float x, z, phase;
        int32_t column, row;
    } cases[] = {
        {384.0f, 0.0f, 0.0f, 64, 128},       // u = 1.25: above the upper edge
        {-384.0f, -320.0f, 0.0f, 192, 224},  // u = -0.25, v = -0.125: below the lower edge
        {0.0f, 0.0f, 0.25f, 192, 192},       // the phase moves both axes
        {-256.0f, -256.0f, 0.0f, 0, 0},      // the lower corner itself
    };
    for (const auto& c : cases) {
        WindMapFixture g;
        g.map.phase = c.phase;
        g.Cell(g.object, c.column, c.row)[0] = 0.0f;
        QoVec v{};
        QoWindMapSampleObject(&g.map, &v, c.x, c.z);
        WindExpect(v, -1.0f, -1.0f);
    }
}

// ---------------------------------------------------------------------------
// The water table

// The first entry as the build makes it: four draws of the engine's LCG from
// seed 1042201148, the two waves, and the point (w1, 0, w2) through half the
// transposed camera rotation.
void WaterFirstEntry(float time, float d, const QoMtx& camera, float out[4]) {
    uint32_t seed = 1042201148u;
    float r[4];
    for (float& x : r) {
        seed = seed * 1664525u + 1013904223u;
        x = std::bit_cast<float>((seed & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    }
    const float a1 = (r[0] * 0.4f + 0.8f) * time + r[1] * 6.283f;
    const float a2 = (r[2] * 0.4f + 0.7f) * time + r[3] * 6.283f;
    const float w1 = QoSinAng(int(int64_t(a1 * 10430.378f))) * d;
    const float w2 = QoSinAng(int(int64_t(a2 * 10430.378f))) * d;
    const auto& m = camera.m;
    out[0] = 0.5f * (w1 * m[0][0] + w2 * m[0][2]);
    out[1] = 0.5f * (w1 * m[1][0] + w2 * m[1][2]);
    out[2] = 1.0f;
    out[3] = w1;
}

TEST_F(WindMap, TheWaterTableTurnsWithTheCameraAndMovesOncePerFrame) {
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoMtxRotateX(&QoCameraMain.mtx, 0x1800);
    QoMtxRotateY(&QoCameraMain.mtx, 0x2200);
    QoFrameCount = 5;
    const QoWaterSource a{1.5f, 2.0f}, b{4.0f, 3.0f};
    QoWaterTableBuild(0.5f, &a);
    float time = 0.7f + 1.5f * 0.26666668f;
    EXPECT_FLOAT_EQ(QoWaterTableTime(), time);
    float expected[4];
    WaterFirstEntry(time, 1.0f, QoCameraMain.mtx, expected);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(QoWaterTable[0][i], expected[i], 1e-5f) << i;
    for (const auto& e : QoWaterTable) {
        EXPECT_EQ(e[2], 1.0f);
        EXPECT_LE(std::fabs(e[3]), 1.0f);
    }
    EXPECT_NE(QoWaterTable[1][3], QoWaterTable[0][3]);

    // The same source again in the same frame: nothing changes, not even
    // with the camera turned.
    float saved[kQoWaterTableEntries][4];
    std::memcpy(saved, QoWaterTable, sizeof saved);
    QoMtxRotateY(&QoCameraMain.mtx, 0x4000);
    QoWaterTableBuild(0.5f, &a);
    EXPECT_EQ(std::memcmp(saved, QoWaterTable, sizeof saved), 0);
    EXPECT_FLOAT_EQ(QoWaterTableTime(), time);
    // Another source in the same frame: rewritten with the same time.
    QoWaterTableBuild(1.0f, &b);
    EXPECT_FLOAT_EQ(QoWaterTableTime(), time);
    WaterFirstEntry(time, 3.0f, QoCameraMain.mtx, expected);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(QoWaterTable[0][i], expected[i], 1e-5f) << i;
    // The next frame: the time moves by the first source's speed only.
    QoFrameCount = 6;
    QoWaterTableBuild(1.0f, &b);
    QoWaterTableBuild(1.0f, &a);
    time += 4.0f * 0.26666668f;
    EXPECT_FLOAT_EQ(QoWaterTableTime(), time);
    // The settable step is not the build's.
    QoRndrSetWaveTimeStep(5.0f);
    EXPECT_FLOAT_EQ(QoRndrGetWaveTimeStep(), 0.5f);
    QoFrameCount = 7;
    QoWaterTableBuild(1.0f, &a);
    EXPECT_FLOAT_EQ(QoWaterTableTime(), time + 1.5f * 0.26666668f);
}

TEST_F(WindMap, NoStrengthOrNoScaleGivesStillEntries) {
    const QoWaterSource still{2.0f, 0.0f}, strong{2.0f, 5.0f};
    for (int32_t round = 0; round < 2; ++round) {
        QoFrameCount = uint32_t(10 + round);
        QoWaterTableBuild(round ? 0.0f : 1.0f, round ? &strong : &still);
        for (const auto& e : QoWaterTable) {
            EXPECT_EQ(e[0], 0.0f);
            EXPECT_EQ(e[1], 0.0f);
            EXPECT_EQ(e[2], 1.0f);
            EXPECT_EQ(e[3], 0.0f);
        }
    }
    QoWaterTableBuild(1.0f, nullptr);  // nothing
    EXPECT_FLOAT_EQ(QoWaterTableTime(), 0.7f + 4.0f * 0.26666668f);
}

// A long-running wave time does not overflow the angle conversion.
TEST_F(WindMap, AVeryLargeWaveTimeStillGivesEntriesInRange) {
    const QoWaterSource fast{3.0e9f, 1.0f};
    QoFrameCount = 1;
    QoWaterTableBuild(1.0f, &fast);
    for (const auto& e : QoWaterTable)
        EXPECT_LE(std::fabs(e[3]), 1.0f);
}

class WaterUpload : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoWindMapResetForTests();
        QoRenderBufferResetForTests();
        QoCameraResetForTests();
    }
    void TearDown() override {
        QoWindMapResetForTests();
        QoRenderBufferResetForTests();
        QoFrameCount = 0;
        DevLayerTest::TearDown();
    }
};

TEST_F(WaterUpload, AShaderReadingTheTableGetsTheCopyOfTheFrameItReplays) {
    MakeDevice(64, 64, 6);
    auto object = std::make_unique<QoShaderObjectPC>();
    QoShaderConstSlot& slot = object->constants[24];
    slot.reg = 72;
    slot.descriptor = QoShaderDescriptor(32, 32, 24, kQoConstClassVector, kQoConstStageVertex);
    std::vector<float> regs(32 * 4, -5.0f);
    Dev()->setVertexShaderConstantF(72, regs.data(), 32);

    // Nothing built yet: nothing uploaded.
    QoRndrUploadWaterTable(object.get());
    Dev()->getVertexShaderConstantF(72, regs.data(), 32);
    EXPECT_EQ(regs[2], -5.0f);

    const QoWaterSource s{1.0f, 1.0f};
    QoFrameCount = 3;
    QoWaterTableBuild(1.0f, &s);  // built into half 0
    float first[kQoWaterTableEntries][4];
    std::memcpy(first, QoWaterTable, sizeof first);
    QoRenderBufferRecord.handed = 0;  // half 0 handed to the render thread
    QoRenderBufferRecord.current = 1;
    QoFrameCount = 4;
    QoWaterTableBuild(1.0f, &s);  // the next frame, into half 1
    ASSERT_NE(QoWaterTable[0][0], first[0][0]);
    QoRndrUploadWaterTable(object.get());
    Dev()->getVertexShaderConstantF(72, regs.data(), 32);
    EXPECT_EQ(std::memcmp(regs.data(), first, sizeof first), 0);

    // A shader with fewer registers for it gets only those; one without it
    // nothing.
    std::fill(regs.begin(), regs.end(), -5.0f);
    Dev()->setVertexShaderConstantF(72, regs.data(), 32);
    slot.descriptor = QoShaderDescriptor(4, 4, 24, kQoConstClassVector, kQoConstStageVertex);
    QoRndrUploadWaterTable(object.get());
    Dev()->getVertexShaderConstantF(72, regs.data(), 32);
    EXPECT_EQ(regs[4 * 3 + 2], 1.0f);
    EXPECT_EQ(regs[4 * 4 + 2], -5.0f);
    slot.reg = -1;
    QoRndrUploadWaterTable(object.get());
    QoRndrUploadWaterTable(nullptr);
}

}  // namespace
