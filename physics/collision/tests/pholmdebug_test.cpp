// The physics debug-drawing layer: colours, shading, the batch kinds under
// the wireframe switch, and the shapes that draw through it, read back from
// the engine's primitive buffers.
#include "physics/collision/pholmdebug.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/convexmesh.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/tests/hull_builder.h"
#include "physics/collision/tests/kdterrain_builder.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PholmDebugDraw : public ::testing::Test {
protected:
    std::vector<uint8_t> memory;

    void SetUp() override {
        Reset();
        memory.assign((size_t(1) << 20) + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        const uintptr_t end = cursor + memory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1u << 19), 1);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        QoPrimInit();
    }
    void TearDown() override {
        Reset();
        QoMtlShutdown();
    }
    static void Reset() {
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoDrawListResetForTests();
        QoMtlResetForTests();
        QoRenderBufferResetForTests();
        PholmDebugResetForTests();
        PholmSettings_ResetForTests();
        QoReportResetForTests();
    }
    // Vertices the debug format's buffer has handed out so far.
    static uint32_t Taken() { return QoPrimBuffers[kPholmDebugPrimFormat].used; }
    static uint32_t ColourOf(int i) {
        uint32_t c;
        std::memcpy(&c, QoPrimSlots[0].start + size_t(i) * 20 + 16, 4);
        return c;
    }
};

TEST_F(PholmDebugDraw, ColourWordsCarryTheDebugAlpha) {
    EXPECT_EQ(g_pholmDebugSettings.wireframe, 1);
    EXPECT_EQ(g_pholmDebugSettings.alpha, 64);
    EXPECT_EQ(g_pholmDebugSettings.normalTicks, 0);
    PholmDebugSetColour(0x00FF00u);
    EXPECT_EQ(g_pholmDebugState.colour, 0x4000FF00u);
    PholmDebugSetColour(0xFF007F7Fu);  // a given top byte is replaced
    EXPECT_EQ(g_pholmDebugState.colour, 0x40007F7Fu);
    PholmDebugSetColourBytes(0x11, 0x22, 0x33);
    EXPECT_EQ(g_pholmDebugState.colour, 0x00332211u);
}

TEST_F(PholmDebugDraw, ShadeIs08FacingTheLightAnd01FacingAway) {
    PholmDebugBegin(kPholmDebugSegments, nullptr);
    PholmDebugSetColour(0x646464u);  // 100 in each channel
    const PholmVec origin{0, 0, 0, 1};
    const struct {
        PholmVec normal;
        uint32_t colour;
    } cases[] = {
        {{0, 1, 0, 1}, 0x40505050u},   // toward the light above: 0.8
        {{0, -1, 0, 1}, 0x400A0A0Au},  // away: the ambient 0.1
        {{1, 0, 0, 1}, 0x400A0A0Au},   // side on: ambient only
    };
    for (const auto& c : cases) {
        PholmDebugSetNormal(c.normal);
        EXPECT_EQ(PholmDebugLitColour(origin), c.colour) << c.normal.x << " " << c.normal.y;
    }
    // Through the batch matrix: a turned-over matrix makes +Y face away.
    alignas(16) QoMtx flip{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    PholmDebugEnd();
    PholmDebugBegin(kPholmDebugSegments, &flip);
    PholmDebugSetColour(0x646464u);
    PholmDebugSetNormal(PholmVec{0, 1, 0, 1});
    EXPECT_EQ(PholmDebugLitColour(origin), 0x400A0A0Au);
    // The vertex written carries the lit colour.
    PholmDebugVertex(origin);
    EXPECT_EQ(ColourOf(0), 0x400A0A0Au);
    PholmDebugEnd();
}

TEST_F(PholmDebugDraw, KindsMapToEnginePrimitivesUnderTheWireframeSwitch) {
    const struct {
        int32_t kind, wire, engine;
    } cases[] = {
        {0, 1, 0}, {0, 0, 2}, {1, 1, 3}, {1, 0, 3}, {2, 1, 0}, {2, 0, 2}, {3, 1, 0}, {3, 0, 3},
    };
    for (const auto& c : cases) {
        g_pholmDebugSettings.wireframe = c.wire;
        EXPECT_EQ(PholmDebugEngineKind(c.kind), c.engine) << c.kind << " " << c.wire;
    }
}

TEST_F(PholmDebugDraw, TriangleBatchesAreDrawnAsLinesWithWireframeOn) {
    const PholmVec a{0, 0, 0, 1}, b{1, 0, 0, 1}, c{0, 0, 1, 1}, d{1, 0, 1, 1};
    // Triangles: each one as its three edges, or as itself with the switch off.
    PholmDebugBegin(kPholmDebugTriangles, nullptr);
    EXPECT_EQ(QoPrimSlots[0].primType, kQoPrimTypeLineList);
    PholmDebugVertex(a);
    PholmDebugVertex(b);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 0u);  // pending
    PholmDebugVertex(c);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 6u);
    EXPECT_EQ(g_pholmDebugState.normal.y, -1.0f);  // (b - a) x (c - a)
    PholmDebugEnd();

    g_pholmDebugSettings.wireframe = 0;
    PholmDebugBegin(kPholmDebugTriangles, nullptr);
    EXPECT_EQ(QoPrimSlots[0].primType, kQoPrimTypeTriList);
    PholmDebugTriangle(a, b, c);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 3u);
    PholmDebugEnd();

    // A strip under wireframe: each new vertex closes a triangle with the
    // last two.
    g_pholmDebugSettings.wireframe = 1;
    PholmDebugBegin(kPholmDebugTriangleStrip, nullptr);
    PholmDebugQuad(a, b, c, d);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 12u);
    EXPECT_EQ(g_pholmDebugState.pendingCount, 2);
    PholmDebugEnd();

    // The vertex scale applies to every vertex and resets at each begin.
    PholmDebugBegin(kPholmDebugSegments, nullptr);
    PholmDebugSetScale(PholmVec{2, 3, 4, 1});
    PholmDebugSegment(d, d);
    const float* p = reinterpret_cast<const float*>(QoPrimSlots[0].start);
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(p[2], 4.0f);
    PholmDebugEnd();
    PholmDebugBegin(kPholmDebugSegments, nullptr);
    EXPECT_EQ(g_pholmDebugState.scale.x, 1.0f);
    PholmDebugEnd();
}

TEST_F(PholmDebugDraw, NormalTicksFollowEachTriangleOnALineBatch) {
    g_pholmDebugSettings.normalTicks = 1;
    PholmDebugBegin(kPholmDebugTriangles, nullptr);
    PholmDebugTriangle(PholmVec{0, 0, 0, 1}, PholmVec{0, 0, 3, 1}, PholmVec{3, 0, 0, 1});
    ASSERT_EQ(QoPrimSlots[0].vertexCount, 8u);
    const float* tip = reinterpret_cast<const float*>(QoPrimSlots[0].start + 7 * 20);
    EXPECT_FLOAT_EQ(tip[0], 1.0f);
    EXPECT_FLOAT_EQ(tip[1], 0.25f);  // the centroid lifted by the tick length
    EXPECT_FLOAT_EQ(tip[2], 1.0f);
    PholmDebugEnd();
}

TEST_F(PholmDebugDraw, CylinderHemisphereAndCapsuleDrawTheirSides) {
    uint32_t before = Taken();
    PholmDebugCylinder(nullptr, 1.0f, 0.5f, 0x007F7Fu);
    EXPECT_EQ(Taken() - before, 16u * 6u);  // 8 sides of two triangles, as lines
    before = Taken();
    PholmDebugHemisphere(nullptr, 0.5f, 0x007F7Fu);
    EXPECT_EQ(Taken() - before, (8u + 3u * 16u) * 6u);

    CapsuleGeom capsule(0.5f, 1.0f);
    before = Taken();
    capsule.DebugDraw();
    EXPECT_EQ(Taken() - before, 16u * 6u + 2u * 56u * 6u);
    EXPECT_EQ(g_pholmDebugState.colour, 0x40007F7Fu);
}

TEST_F(PholmDebugDraw, HullFacesDrawOnlyUnderTheDebugMask) {
    HullBuilder cube;
    cube.Cube(1.0f);
    ConvexMesh hull(cube.Build());
    uint32_t before = Taken();
    hull.DebugDraw();
    EXPECT_EQ(Taken() - before, 12u * 6u);  // six quads, two triangles each

    hull.category = 0x4;
    g_pholmSettings.debugMask = 0x3;
    before = Taken();
    hull.DebugDraw();
    EXPECT_EQ(Taken(), before);
    g_pholmSettings.debugMask = 0x4;
    hull.DebugDraw();
    EXPECT_EQ(Taken() - before, 12u * 6u);
}

TEST_F(PholmDebugDraw, TerrainDrawsTheLeavesInView) {
    // The start-up culling: identity view-projection, depth 1 to 1000.
    KdTerrainBuilder b;
    b.AddGrid(1, 1, 1.0f, -0.5f, 1.5f, [](float, float) { return 0.0f; });
    b.AddGrid(1, 1, 1.0f, 50.0f, 1.5f, [](float, float) { return 0.0f; });  // off to the side
    const PholmTerrainData* data = b.Build(1);
    ASSERT_TRUE(data->IsValid());
    ASSERT_EQ(data->leafCount, 2);
    KdTerrain terrain(data);
    const uint32_t before = Taken();
    terrain.DebugDraw();
    EXPECT_EQ(Taken() - before, 2u * 6u);  // one quad, two triangles
}

}  // namespace
