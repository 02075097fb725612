// The view clip polygon: its meshes, bounds and area, the full-screen draw
// it limits, and the per-view viewport and draw-pass helpers.
#include "davade/qo3d/qoviewpolygon.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofiltermesh.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxstreams.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"

#include <cstdlib>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;

// Sets clip polygons with QoViewPolygonBegin and checks what follows from them: bounds, signed
// area, the vertices of the ring and centre meshes, and the pixels a full-screen copy reaches. The
// last two tests cover the viewport and draw-pass helpers, which take their input from a view or a
// pass mark. The modules keep global state, so Reset runs before and after each test. A test calls
// Make first, which creates the device, then the post buffers, and then opens the scene.
class ViewPolygon : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoViewPolygonResetForTests();
        QoPostDrawResetForTests();
        QoPostBlurResetForTests();
        QoShaderPairResetForTests();
        QoEngineViewResetForTests();
    }
    // The ASSERT returns from Make alone: if the post buffers fail, beginScene is skipped and the
    // calling test still runs on.
    void Make(uint32_t w = 64, uint32_t h = 64) {
        MakeDevice(w, h, 6);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, w, h));
        Dev()->beginScene();
    }
    // The positions and texture coordinates of the current polygon mesh.
    struct Vertex {
        float x, y, z, u, v;
    };
    // Reads a mesh back through the stream access, honouring each element's own base and stride.
    // The result is empty when the access cannot begin or the mesh has no positions, so callers
    // check the size before indexing. Without texture coordinates u and v stay 0.
    static std::vector<Vertex> MeshVertices(QoRenderMesh* mesh, int32_t count) {
        std::vector<Vertex> out;
        QoVtxStreamAccess a{};
        if (!QoVtxStreamsBegin(&a, mesh))
            return out;
        QoVtxElementRef p{}, t{};
        a.Element(0, &p);
        a.Element(5, &t);
        for (int32_t i = 0; i < count && p.base; ++i) {
            Vertex v{};
            // Twelve bytes fill x, y and z; the eight below fill u and v. This relies on the
            // floats of Vertex lying next to each other.
            std::memcpy(&v.x, p.base + size_t(i) * p.stride, 12);
            if (t.base)
                std::memcpy(&v.u, t.base + size_t(i) * t.stride, 8);
            out.push_back(v);
        }
        // Closes the access opened above; the early return needs no End because Begin failed
        // there.
        QoVtxStreamsEnd(&a);
        return out;
    }
};

constexpr float kSquare[4][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};

TEST_F(ViewPolygon, TheFullSquareOnTheWideScreenHasUnitBoundsAndEveryPixel) {
    Make();
    // The area is measured in pixels of these globals, not of the 64 x 64 device: 1280 x 720 =
    // 921600. They are set after Make so that device creation cannot replace them.
    QoScreenWidth = 1280;
    QoScreenHeight = 720;
    QoViewPolygonBegin(kSquare, 4);
    EXPECT_EQ(QoViewPolygonActive(), 1);
    float b[4];
    QoViewPolygonBounds(b);
    EXPECT_FLOAT_EQ(b[0], 0.0f);
    EXPECT_FLOAT_EQ(b[1], 0.0f);
    EXPECT_FLOAT_EQ(b[2], 1.0f);
    EXPECT_FLOAT_EQ(b[3], 1.0f);
    EXPECT_EQ(std::abs(QoViewPolygonArea()), 921600);
    // The other orientation gives the other sign.
    const float reversed[4][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1}, {1, -1, 0, 1}, {-1, -1, 0, 1}};
    const int32_t first = QoViewPolygonArea();
    QoViewPolygonBegin(reversed, 4);
    EXPECT_EQ(QoViewPolygonArea(), -first);
}

TEST_F(ViewPolygon, ATriangleFillsOneSlotPerLevelAndTheRingMovesOn) {
    Make();
    const float tri[3][4] = {{-1, -1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, 1, 0.5f, 1}};
    // The cursor is read, not assumed to be 0; the ring has three slots, so from 2 it wraps to 0.
    const int32_t before = QoViewPolygonRingCursor();
    QoViewPolygonBegin(tri, 3);
    EXPECT_EQ(QoViewPolygonRingCursor(), (before + 1) % 3);
    const std::vector<Vertex> v = MeshVertices(QoViewPolygonMesh(), kQoFilterPolygonVertices);
    ASSERT_EQ(v.size(), size_t(kQoFilterPolygonVertices));
    for (int32_t level = 0; level < kQoFilterLevels; ++level) {
        int32_t w, h;
        QoFilterLevelSize(level, &w, &h);
        // One mesh holds a block of vertices per filter level, because the half-pixel shift
        // depends on the level's size.
        const Vertex* l = &v[size_t(level) * kQoFilterPolygonLevelVertices];
        // The fan's one triangle, moved half a pixel, its texture
        // coordinates unmoved.
        EXPECT_FLOAT_EQ(l[1].x, 1.0f - 1.0f / float(w)) << level;
        EXPECT_FLOAT_EQ(l[1].y, -1.0f + 1.0f / float(h)) << level;
        EXPECT_FLOAT_EQ(l[1].z, 0.5f);
        EXPECT_FLOAT_EQ(l[1].u, 1.0f);
        EXPECT_FLOAT_EQ(l[1].v, 1.0f);
        // Unused vertices sit at the origin, where they form triangles without area, so a whole
        // block can be drawn whatever the polygon's point count.
        for (int32_t k = 3; k < kQoFilterPolygonLevelVertices; ++k)
            EXPECT_TRUE(l[k].x == 0.0f && l[k].y == 0.0f && l[k].z == 0.0f) << level << " " << k;
    }
    // The centre mesh: the points halfway to the centroid (-1/3, -1/3).
    const std::vector<Vertex> c = MeshVertices(QoViewPolygonCentreMesh(), 9);
    ASSERT_EQ(c.size(), 9u);
    // Both values come to 1/3: (1 + 1/3) / 2 - 1/3. No half-pixel shift enters here.
    EXPECT_FLOAT_EQ(c[1].x, (1.0f + 1.0f / 3.0f) * 0.5f - 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(c[2].y, (1.0f + 1.0f / 3.0f) * 0.5f - 1.0f / 3.0f);
}

TEST_F(ViewPolygon, TheFullScreenPassCoversOnlyThePolygonWhileItIsOn) {
    Make();
    QoTexture* white = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; });
    QoTexture* target = MakeTarget(64, 64, 1);
    ASSERT_TRUE(white && target);
    // The left half of the screen, clockwise as the covering triangle.
    const float left[4][4] = {{-1, 1, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {-1, -1, 0, 1}};
    struct Case {
        const float (*points)[4];
        int32_t count;
        bool rightLit;
    };
    float six[6][4] = {};
    // Two points, six points and a null list all have to end with no polygon, and the copy then
    // lights the right half too.
    const Case cases[] = {{left, 4, false}, {left, 2, true}, {six, 6, true}, {nullptr, 0, true}};
    for (const Case& c : cases) {
        // A valid polygon is set first, so a refused one has to switch it off and not merely fail
        // to switch itself on.
        QoViewPolygonBegin(left, 4);
        QoViewPolygonBegin(c.points, c.count);
        QoRndrSetTargets(target, nullptr, 0, 0);
        ClearLevels(target, 1, 0xFF000000u);
        QoPostCopyFullScreen(white, gfx::kFilterPoint);
        EXPECT_EQ(LevelPixel(target, 0, 8, 32) & 0xFFFFFF, 0xFFFFFFu) << c.count;
        EXPECT_EQ((LevelPixel(target, 0, 56, 32) & 0xFFFFFF) == 0xFFFFFFu, c.rightLit) << c.count;
        EXPECT_EQ(QoViewPolygonActive(), c.rightLit ? 0 : 1) << c.count;
    }
}

TEST_F(ViewPolygon, TheViewportIsClampedToTheTarget) {
    Make();
    QoEngineView v{};
    // Rectangles are x, y, width and height as fractions. The edges are clamped, the rectangle is
    // not moved: 0.5 + 0.6 = 1.1 is cut to width 0.5, and -0.25 with width 0.5 ends at 0.25,
    // leaving width 0.25 from 0.
    const struct {
        float rect[4];
        float applied[4];
    } cases[] = {
        {{0.5f, 0.0f, 0.6f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}},
        {{-0.25f, 0.5f, 0.5f, 0.75f}, {0.0f, 0.5f, 0.25f, 0.5f}},
    };
    for (const auto& c : cases) {
        std::memcpy(v.rect, c.rect, sizeof v.rect);
        QoViewApplyViewport(&v);
        float f[4];
        QoRndrGetViewportFractions(&f[0], &f[1], &f[2], &f[3]);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(f[i], c.applied[i]) << i;
    }
}

TEST_F(ViewPolygon, ADrawPassReplaysItsSlotAndSwitchesFourSampleFetchOffOnItsVendor) {
    for (uint32_t vendor : {0x1002u, 0x10DEu}) {
        Reset();
        // The adapter identifier has to be in place before Make creates the device, so each round
        // starts from a full reset.
        ResetAll();
        gfx::AdapterIdentifier id{};
        id.vendorId = vendor;
        gfx::test::setIdentifier(&id);
        Make();
        // 7 is a marker for sampler 15: it has to survive the empty pass, and the real pass too
        // unless the vendor is 0x1002.
        Dev()->setSamplerState(15, gfx::ss::kMipMapLodBias, 7);
        QoRenderTrace.count = 0;
        const QoRndrPassMark none = {0, kQoPassMarkNone, 2};
        QoViewDrawPass(&none);
        EXPECT_EQ(QoRenderTrace.count, 0);
        EXPECT_EQ(SamplerState(15, gfx::ss::kMipMapLodBias), 7u);
        const QoRndrPassMark pass = {0, 2, 2};
        QoViewDrawPass(&pass);
        ASSERT_EQ(QoRenderTrace.count, 1);
        EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopDrawList);
        EXPECT_EQ(QoRenderTrace.entries[0].arg, 2);
        EXPECT_EQ(QoRndrDrawMode, kQoPassViewReplay);
        EXPECT_EQ(SamplerState(15, gfx::ss::kMipMapLodBias), vendor == 0x1002u ? 0x31544547u : 7u)
            << std::hex << vendor;
    }
}

}  // namespace
