// The further ready-made shapes: each shape's batches (type, format, count,
// first and last vertex) read back from the render lists and the formats'
// buffers, their refusals of bad input, the frustum's corners, the tube's
// shadow passes and the view gradient's alphas; and a grid and a tube drawn
// through the software device.
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A vertex unpacked from whichever format held it. The reader copies 12 bytes into x, y, z and 8
// into u, v in one go, so these members must stay adjacent and in this order.
struct MoreVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
    uint32_t normal;  // the packed normal word (format 0x2d), else 0
};

// One draw with its vertices copied out, so it stays usable after the lists are cleared or more
// shapes are drawn.
struct MoreBatch {
    int32_t kind;  // the draw record's primitive type: 0 list, 1 strip, 2 lines, 3 line strip
    int32_t format;
    const QoMaterial* material;
    int32_t world;  // the world command before it (0 none)
    // The data of the latest world command. Its matrices are of use only when `world` is
    // kQoCmdWorldPrev.
    const QoWorldPrevRecord* worldRecord;
    std::vector<MoreVertex> v;
};

// Every draw of the list with its vertices, blocks followed.
std::vector<MoreBatch> MoreBatches(const QoDrawList& list) {
    // Material and world are kept across block borders, because a draw may depend on a command
    // recorded in an earlier block.
    std::vector<MoreBatch> out;
    const QoMaterial* material = nullptr;
    int32_t world = 0;
    const QoWorldPrevRecord* worldRecord = nullptr;
    for (const QoDrawCmd* block = list.first; block;) {
        // Just the current block can be partly filled, and list.count counts its commands; each
        // block before it is full.
        const int32_t n = block == list.current ? list.count : kQoDrawListBlockCommands;
        for (int32_t i = 0; i < n; ++i) {
            const QoDrawCmd& c = block[i];
            if (c.code == kQoCmdMaterial)
                material = static_cast<const QoMaterial*>(c.data);
            if (c.code == kQoCmdWorldIdentity || c.code == kQoCmdWorldPrev) {
                world = c.code;
                worldRecord = static_cast<const QoWorldPrevRecord*>(c.data);
            }
            if (c.code != kQoCmdDrawMesh && c.code != kQoCmdDrawMeshFaded)
                continue;
            const auto* r = static_cast<const QoRenderMesh*>(c.data);
            int32_t format = -1;
            // The record does not name its format, so it is found by comparing vertex buffers.
            // With no match the format stays -1 and the batch is still reported, but without
            // vertices.
            for (int32_t f = 0; f < kQoPrimFormats && format < 0; ++f)
                if (QoPrimBuffers[f].buffer && QoPrimBuffers[f].buffer == r->streams[0].buffer)
                    format = f;
            MoreBatch b{r->primitiveType, format, material, world, worldRecord, {}};
            if (format >= 0) {
                const QoPrimVtxDesc& d = QoPrimVtxDescs[format];
                const uint8_t* p = QoPrimBuffers[format].base + r->streams[0].baseOffset;
                for (int32_t k = 0; k < r->vertexCount; ++k, p += d.stride) {
                    MoreVertex x{};
                    std::memcpy(&x.x, p, 12);
                    // A format without an attribute marks its offset with kQoPrimNoAttr; the field
                    // then keeps the zero it was created with.
                    if (d.colour != kQoPrimNoAttr)
                        std::memcpy(&x.colour, p + d.colour, 4);
                    if (d.uv != kQoPrimNoAttr)
                        std::memcpy(&x.u, p + d.uv, 8);
                    if (d.normal != kQoPrimNoAttr)
                        std::memcpy(&x.normal, p + d.normal, 4);
                    b.v.push_back(x);
                }
            }
            out.push_back(b);
        }
        // A full block is followed by one extra entry whose data points at the next block. The
        // walk must end at the current block, as its link has not been followed by any commands
        // yet.
        block = block == list.current
                    ? nullptr
                    : static_cast<const QoDrawCmd*>(block[kQoDrawListBlockCommands].data);
    }
    return out;
}

// Fixture for the further shapes. Besides slots and views it resets the camera, lights and texture
// table, since some tests below write to those globals.
class PrimShapesMore : public mtl_test::MtlTest {
protected:
    QoMaterial* textured = nullptr;  // a material with a texture handle (no halving)

    void SetUp() override {
        MtlTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoLightResetForTests();
        QoTexTableResetForTests();
        GiveBuffer(1 << 19);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        QoPrimInit();
        // Base mode of slot 0. Tests of shapes that push a mode of their own set it to 0 first, so
        // that a missing push would show in the positions.
        QoPrimSlots[0].coordStack[0] = 1;  // virtual units straight through
        textured = QoMtlCreate(-1, 0);
        ASSERT_NE(textured, nullptr);
        textured->textureHandle = 3;
    }
    void TearDown() override {
        QoPrimSlotsResetForTests();
        QoMtlShutdown();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoLightResetForTests();
        QoTexTableResetForTests();
        MtlTest::TearDown();
    }
    static QoDrawList& List2d() { return QoRndrScreenList()->list; }
    static QoDrawList& List3d() { return QoPrimDefaultMtl3D.material->renderList->list; }
    // Empties both lists between cases. The remembered material is dropped for the screen list
    // alone, because the screen cases check the material command and the world cases do not.
    static void ClearLists() {
        QoDrawListClear(&List2d());
        QoRndrScreenList()->state->material = nullptr;
        QoDrawListClear(&List3d());
    }
};

// ---------------------------------------------------------------------------
// Screen shapes

TEST_F(PrimShapesMore, ScreenShapesWriteTheirBatches) {
    // Static, because the case lambdas must capture nothing to convert to plain function pointers.
    // The points are sixteenths, so (160, 48) reads back as (10, 3); the floats of kVerts are
    // taken as they are.
    static const int32_t kPts[4][2] = {{16, 32}, {160, 48}, {0, 0}, {32, 64}};
    static const float kUVs[4][2] = {{0.5f, 0.25f}, {1, 0}, {0, 1}, {0.75f, 0.5f}};
    static const QoPrimVertex2d kVerts[2] = {{1, 2, 0.5f, 0x80102030u, 0.1f, 0.2f},
                                             {3, 4, 0.25f, 0x40302010u, 0.3f, 0.4f}};
    // Expected batch of one screen shape. Checking just the first and last vertex is enough to
    // catch a wrong scale, order or count.
    struct Case {
        const char* name;
        void (*draw)(QoMaterial*);
        bool defaultMaterial;
        int32_t kind, format, count;
        float first[5], last[5];  // x, y, z, u, v
        uint32_t firstColour, lastColour;
    };
    constexpr float kDepth = 1000.0f * kQoPrimDepthScale;
    // Worked numbers for the less obvious rows: Lines2dUV with three points drops the odd one and
    // ends at (10, 3). UnitQuad at (0.25, 0.5) sized 0.5 x 0.25 starts at x = 2 x 0.25 - 1 = -0.5,
    // y = 1 - 2 x 0.5 = 0, and its far corner (0.75, 0.75) becomes (0.5, -0.5).
    const Case cases[] = {
        {"Line2d",
         [](QoMaterial* m) { QoPrimLine2d(16, 32, 48, 80, 0x80FFFFFFu, m); },
         false,
         2,
         0x25,
         2,
         {1, 2, 0, 0, 0},
         {3, 5, 0, 1, 1},
         0x80FFFFFFu,
         0x80FFFFFFu},
        {"Line2dVerts",
         [](QoMaterial* m) { QoPrimLine2dVerts(kVerts, m); },
         false,
         2,
         0x25,
         2,
         {1, 2, 0.5f, 0.1f, 0.2f},
         {3, 4, 0.25f, 0.3f, 0.4f},
         0x80102030u,
         0x40302010u},
        {"RectOutline",
         [](QoMaterial* m) { QoPrimRectOutline(16, 32, 32, 16, 0x80FFFFFFu, m); },
         false,
         3,
         0x25,
         5,
         {1, 2, 0, 0, 0},
         {1, 2, 0, 0, 0},
         0x80FFFFFFu,
         0x80FFFFFFu},
        {"Lines2dUV",
         [](QoMaterial* m) { QoPrimLines2dUV(&kPts[0][0], &kUVs[0][0], 4, m); },
         false,
         2,
         0x25,
         4,
         {1, 2, 0, 0.5f, 0.25f},
         {2, 4, 0, 0.75f, 0.5f},
         0xFFFFFFFFu,
         0xFFFFFFFFu},
        {"Lines2dUVWithoutUVs",
         [](QoMaterial* m) { QoPrimLines2dUV(&kPts[0][0], nullptr, 3, m); },
         false,
         2,
         0x25,
         2,
         {1, 2, 0, 0, 0},
         {10, 3, 0, 0, 0},
         0xFFFFFFFFu,
         0xFFFFFFFFu},
        {"Strip2dUV",
         [](QoMaterial* m) { QoPrimStrip2dUV(&kPts[0][0], &kUVs[0][0], 4, m); },
         false,
         1,
         0x25,
         4,
         {1, 2, 0, 0.5f, 0.25f},
         {2, 4, 0, 0.75f, 0.5f},
         0xFFFFFFFFu,
         0xFFFFFFFFu},
        {"QuadColoursDepth",
         [](QoMaterial* m) {
             // Position (1, 2) and size 2 x 1 put the last strip vertex at (3, 3). It takes the
             // fourth colour and the second pair of texture coordinates, while the depth is the
             // same at both ends.
             QoPrimQuadColoursDepth(16, 32, 32, 16, 0.25f, 0.5f, 0.75f, 1, 1, 2, 3, 4, 1000, m);
         },
         false,
         1,
         0x25,
         4,
         {1, 2, kDepth, 0.25f, 0.5f},
         {3, 3, kDepth, 0.75f, 1},
         1u,
         4u},
        {"TexRectUVDepth",
         [](QoMaterial* m) {
             // The second triangle of a rectangle ends where the first began, so the sixth vertex
             // equals the first.
             QoPrimTexRectUVDepth(16, 32, 32, 16, 0.25f, 0.5f, 0.75f, 1, 0x80FFFFFFu, 1000, m);
         },
         false,
         0,
         0x25,
         6,
         {1, 2, kDepth, 0.25f, 0.5f},
         {1, 2, kDepth, 0.25f, 0.5f},
         0x80FFFFFFu,
         0x80FFFFFFu},
        {"TexRectUVDepthDefault",
         [](QoMaterial*) {
             // Takes no material and falls back on the default 2-D one. The format is still 0x25,
             // with texture coordinates, but the colours are halved.
             QoPrimTexRectUVDepthDefault(16, 32, 32, 16, 0, 0, 1, 1, 0x80FFFFFFu, 1000);
         },
         true,
         0,
         0x25,
         6,
         {1, 2, kDepth, 0, 0},
         {1, 2, kDepth, 0, 0},
         0x80FFFFFFu,
         0x80FFFFFFu},
        // Mode 2: x' = 2x - 1, y' = 1 - 2y.
        {"UnitQuad",
         [](QoMaterial* m) { QoPrimUnitQuad(0.25f, 0.5f, 0.5f, 0.25f, 0x80FFFFFFu, m); },
         false,
         1,
         0x25,
         4,
         {-0.5f, 0, 0, 0, 0},
         {0.5f, -0.5f, 0, 1, 1},
         0x80FFFFFFu,
         0x80FFFFFFu},
        {"FullScreenQuad",
         [](QoMaterial* m) { QoPrimFullScreenQuad(0x80FFFFFFu, m); },
         false,
         1,
         0x25,
         4,
         {-1, 1, 0, 0, 0},
         {1, -1, 0, 1, 1},
         0x80FFFFFFu,
         0x80FFFFFFu},
    };
    for (const Case& k : cases) {
        ClearLists();
        QoPrimSlots[0].coordStack[0] = 0;  // the quads' own modes must win over the base mode
        // The case names choose the base mode: those containing "Quad" run in mode 0, except
        // QuadColoursDepth, which pushes no mode and needs mode 1. Renaming a case can therefore
        // change what it tests.
        if (std::string(k.name).find("Quad") == std::string::npos ||
            std::string(k.name) == "QuadColoursDepth")
            QoPrimSlots[0].coordStack[0] = 1;
        k.draw(textured);
        const auto b = MoreBatches(List2d());
        ASSERT_EQ(b.size(), 1u) << k.name;
        EXPECT_EQ(b[0].kind, k.kind) << k.name;
        EXPECT_EQ(b[0].format, k.format) << k.name;
        EXPECT_EQ(b[0].material, k.defaultMaterial ? QoPrimDefaultMtl2D.material : textured)
            << k.name;
        // Must be an assertion that stops the test, since front() and back() below need at least
        // one vertex.
        ASSERT_EQ(int32_t(b[0].v.size()), k.count) << k.name;
        EXPECT_EQ(QoPrimSlots[0].coordDepth, 0) << k.name << ": a pushed mode is popped";
        const MoreVertex* ends[2] = {&b[0].v.front(), &b[0].v.back()};
        const float* want[2] = {k.first, k.last};
        const uint32_t colours[2] = {k.firstColour, k.lastColour};
        for (int e = 0; e < 2; ++e) {
            const MoreVertex& v = *ends[e];
            EXPECT_FLOAT_EQ(v.x, want[e][0]) << k.name << " end " << e;
            EXPECT_FLOAT_EQ(v.y, want[e][1]) << k.name << " end " << e;
            EXPECT_FLOAT_EQ(v.z, want[e][2]) << k.name << " end " << e;
            EXPECT_FLOAT_EQ(v.u, want[e][3]) << k.name << " end " << e;
            EXPECT_FLOAT_EQ(v.v, want[e][4]) << k.name << " end " << e;
            // The second argument asks for halving, which applies to the default material and not
            // to the textured one.
            EXPECT_EQ(v.colour, QoPrimConvertColour(colours[e], k.defaultMaterial ? 1 : 0))
                << k.name << " end " << e;
        }
    }
    // The outline's corners carry their texture coordinates.
    ClearLists();
    QoPrimSlots[0].coordStack[0] = 1;
    QoPrimRectOutline(0, 0, 16, 16, 0x80FFFFFFu, textured);
    const auto b = MoreBatches(List2d());
    ASSERT_EQ(b.size(), 1u);
    // The outline is drawn from (0, 0) with size 16, one unit, so each corner's position equals
    // its texture coordinates and one table serves for both.
    const float uv[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b[0].v[i].u, uv[i][0]) << i;
        EXPECT_EQ(b[0].v[i].v, uv[i][1]) << i;
        EXPECT_EQ(b[0].v[i].x, uv[i][0]) << i;
        EXPECT_EQ(b[0].v[i].y, uv[i][1]) << i;
    }
}

// Each refused call must leave both lists empty, and each shortened one must keep whole lines or
// triangles.
TEST_F(PrimShapesMore, PointArraysBelowTheirMinimumOrNullDrawNothingAndLongOnesAreCapped) {
    const int32_t pts[6] = {0, 0, 16, 16, 32, 0};
    QoPrimVertex v3[5] = {};
    for (int i = 0; i < 5; ++i)
        v3[i] = {float(i), 0, 0, 0, 0, 0, 0x80FFFFFFu, 0, 0};
    struct Case {
        const char* name;
        void (*draw)(const int32_t*, const QoPrimVertex*);
        // Three points leave one line, so 2; five triangle vertices leave one triangle, so 3.
        int32_t drawn;  // vertices, -1 nothing
    } cases[] = {
        {"Lines2dUV null",
         [](const int32_t*, const QoPrimVertex*) { QoPrimLines2dUV(nullptr, nullptr, 4, nullptr); },
         -1},
        {"Lines2dUV one point",
         [](const int32_t* p, const QoPrimVertex*) { QoPrimLines2dUV(p, nullptr, 1, nullptr); },
         -1},
        {"Lines2dUV odd count",
         [](const int32_t* p, const QoPrimVertex*) { QoPrimLines2dUV(p, nullptr, 3, nullptr); }, 2},
        {"Strip2dUV two points",
         [](const int32_t* p, const QoPrimVertex*) { QoPrimStrip2dUV(p, nullptr, 2, nullptr); },
         -1},
        {"Line2dVerts null",
         [](const int32_t*, const QoPrimVertex*) { QoPrimLine2dVerts(nullptr, nullptr); }, -1},
        {"Tris3d two",
         [](const int32_t*, const QoPrimVertex* v) { QoPrimTris3d(v, 2, nullptr, nullptr); }, -1},
        {"Tris3d five: one whole triangle",
         [](const int32_t*, const QoPrimVertex* v) { QoPrimTris3d(v, 5, nullptr, nullptr); }, 3},
        {"Tris3d null",
         [](const int32_t*, const QoPrimVertex*) { QoPrimTris3d(nullptr, 3, nullptr, nullptr); },
         -1},
        {"Tri3d null corner",
         [](const int32_t*, const QoPrimVertex*) {
             // One null corner among valid ones is enough to drop the whole triangle.
             const QoVec a{0, 0, 0};
             QoPrimTri3d(&a, nullptr, &a, 0xFFFFFFFFu, nullptr, nullptr);
         },
         -1},
        {"Cross3d null", [](const int32_t*, const QoPrimVertex*) { QoPrimCross3d(nullptr, 1); },
         -1},
        {"Grid3d no spacing",
         [](const int32_t*, const QoPrimVertex*) {
             // With a spacing of 0 all lines would fall together, so nothing is drawn.
             const QoVec c{0, 0, 0};
             QoPrimGrid3d(&c, 4, 0.0f, 0xFFFFFFFFu);
         },
         -1},
        {"Grid3d no lines",
         [](const int32_t*, const QoPrimVertex*) {
             const QoVec c{0, 0, 0};
             QoPrimGrid3d(&c, 0, 1.0f, 0xFFFFFFFFu);
         },
         -1},
        {"Grid3d more than 256 lines",
         [](const int32_t*, const QoPrimVertex*) {
             // The line count is cut to 256 in each direction: 256 lines x 2 directions x 2 ends =
             // 1024 vertices, still in one batch.
             const QoVec c{0, 0, 0};
             QoPrimGrid3d(&c, 100000, 1.0f, 0xFFFFFFFFu);
         },
         256 * 4},
    };
    for (const Case& k : cases) {
        ClearLists();
        k.draw(pts, v3);
        // The table mixes screen and world shapes, so both lists are gathered and the total is
        // checked; a shape that landed in the other list would still be seen.
        auto b = MoreBatches(List2d());
        const auto b3 = MoreBatches(List3d());
        b.insert(b.end(), b3.begin(), b3.end());
        if (k.drawn < 0) {
            EXPECT_TRUE(b.empty()) << k.name;
        } else {
            ASSERT_EQ(b.size(), 1u) << k.name;
            EXPECT_EQ(int32_t(b[0].v.size()), k.drawn) << k.name;
        }
    }
    // A strip longer than the format's buffer holds is cut to what one batch takes.
    const int32_t cap = int32_t(kQoPrimBufferBytes / QoPrimVtxDescs[0x25].stride) - 1;
    // Two integers per point, and 100 points more than fit, so that the array itself is long
    // enough for the count passed below.
    std::vector<int32_t> many(size_t(cap + 100) * 2, 16);
    ClearLists();
    QoPrimStrip2dUV(many.data(), nullptr, cap + 100, nullptr);
    const auto b = MoreBatches(List2d());
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(int32_t(b[0].v.size()), cap);
}

// ---------------------------------------------------------------------------
// World shapes

TEST_F(PrimShapesMore, WorldShapesWriteTheirBatches) {
    QoMtx moved;
    QoMtxSetIdentity(&moved);
    moved.m[3][0] = 5;
    // A static copy, since lambdas used as function pointers can't reach the local matrix. It is
    // assigned separately so that each run of the test starts from a fresh value.
    static QoMtx s_moved;
    s_moved = moved;
    struct Case {
        const char* name;
        void (*draw)();
        // The number of batches covers the whole shape; everything after it describes the first
        // batch.
        int32_t batches, kind, format, count;  // of the first batch
        float first[3], last[3];
        uint32_t colour;  // engine colour of the first vertex
        int32_t world;
    };
    const Case cases[] = {
        {"Tri3d",
         [] {
             // The vertices stay untransformed. The matrix shows up as the world command before
             // the draw, and a null matrix gives the identity command instead.
             const QoVec a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
             QoPrimTri3d(&a, &b, &c, 0xFF00FF00u, nullptr, &s_moved);
         },
         1,
         0,
         5,
         3,
         {0, 0, 0},
         {0, 1, 0},
         0xFF00FF00u,
         kQoCmdWorldPrev},
        {"TriWire3d",
         [] {
             // The outline of a triangle takes four vertices, as the strip has to come back to its
             // first corner.
             const QoVec a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
             QoPrimTriWire3d(&a, &b, &c, 0xFF00FF00u, nullptr, nullptr);
         },
         1,
         3,
         5,
         4,
         {0, 0, 0},
         {0, 0, 0},
         0xFF00FF00u,
         kQoCmdWorldIdentity},
        {"Tris3d",
         [] {
             QoPrimVertex v[6] = {};
             for (int i = 0; i < 6; ++i)
                 v[i] = {float(i), 1, 2, 0, 0, 0, 0x80FFFFFFu, float(i), 0.5f};
             QoPrimTris3d(v, 6, nullptr, nullptr);
         },
         1,
         0,
         0x25,
         6,
         {0, 1, 2},
         {5, 1, 2},
         0x80FFFFFFu,
         kQoCmdWorldIdentity},
        {"Quad3d",
         [] { QoPrimQuad3d(&s_moved, 0xFFFFFFFFu, nullptr); },
         1,
         1,
         0x25,
         4,
         {-1, 1, 0},
         {1, -1, 0},
         0xFFFFFFFFu,
         kQoCmdWorldPrev},
        {"Cross3d",
         [] {
             // The size is the reach to each side: 0.5 around x = 1 starts the first line at 0.5,
             // and the last line, along z, ends at 3 + 0.5.
             const QoVec at{1, 2, 3};
             QoPrimCross3d(&at, 0.5f);
         },
         1,
         2,
         5,
         6,
         {0.5f, 2, 3},
         {1, 2, 3.5f},
         0xFFFFFFFFu,
         kQoCmdWorldIdentity},
        {"Axes3dAt",
         [] {
             // The axes keep their vertices at the origin and the point goes into the world
             // matrix, which is why this case expects a world command although no matrix was
             // passed.
             const QoVec at{1, 2, 3};
             QoPrimAxes3dAt(&at, nullptr, 10, nullptr);
         },
         4,
         2,
         5,
         6,
         {0, 0, 0},
         {0, 0, 10},
         0xFF0000FFu,
         kQoCmdWorldPrev},
        {"Axes3dAlpha",
         [] { QoPrimAxes3dAlpha(nullptr, 10, nullptr, 0x20); },
         4,
         2,
         5,
         6,
         {0, 0, 0},
         {0, 0, 10},
         0x200000FFu,
         kQoCmdWorldIdentity},
        // Three lines each way, one apart around (1, 2, 3): along x at z = 2
        // first, along z at x = 2 last.
        {"Grid3d",
         [] {
             // Three lines, 1 apart, lie at offsets -1, 0 and 1, so x runs from 0 to 2 and z from
             // 2 to 4. Twelve vertices are 3 lines x 2 directions x 2 ends.
             const QoVec c{1, 2, 3};
             QoPrimGrid3d(&c, 3, 1.0f, 0xFF808080u);
         },
         1,
         2,
         5,
         12,
         {0, 2, 2},
         {2, 2, 4},
         0xFF808080u,
         kQoCmdWorldIdentity},
        {"Frustum3d",
         [] { QoPrimFrustum3d(90, 1, 1, 2, &s_moved, 0xFFFFFFFFu); },
         1,
         2,
         5,
         24,
         {-1, -1, 1},
         {2, -2, 2},
         0xFFFFFFFFu,
         kQoCmdWorldPrev},
        {"SphereWire3dMtx",
         [] {
             // Unlike QoPrimSphereWire3d, which makes a batch per line, this makes one per band:
             // 32 cells x 2 lines x 2 ends = 128 vertices. Eight bands cover 180 degrees in steps
             // of 22.5, so the first batch runs from the pole to that angle, about (0.765, 1.848).
             const QoVec c{0, 0, 0};
             QoPrimSphereWire3dMtx(&c, 2, 0xFFFFFFFFu, 1, &s_moved);
         },
         8,
         2,
         5,
         128,
         {0, 2, 0},
         {2 * std::sin(22.5f * 3.14159265f / 180), 2 * std::cos(22.5f * 3.14159265f / 180), 0},
         0xFFFFFFFFu,
         kQoCmdWorldPrev},
    };
    for (const Case& k : cases) {
        ClearLists();
        k.draw();
        const auto b = MoreBatches(List3d());
        ASSERT_EQ(int32_t(b.size()), k.batches) << k.name;
        EXPECT_EQ(b[0].kind, k.kind) << k.name;
        EXPECT_EQ(b[0].format, k.format) << k.name;
        EXPECT_EQ(b[0].world, k.world) << k.name;
        ASSERT_EQ(int32_t(b[0].v.size()), k.count) << k.name;
        const MoreVertex& f = b[0].v.front();
        const MoreVertex& l = b[0].v.back();
        EXPECT_NEAR(f.x, k.first[0], 1e-5f) << k.name;
        EXPECT_NEAR(f.y, k.first[1], 1e-5f) << k.name;
        EXPECT_NEAR(f.z, k.first[2], 1e-5f) << k.name;
        EXPECT_NEAR(l.x, k.last[0], 1e-5f) << k.name;
        EXPECT_NEAR(l.y, k.last[1], 1e-5f) << k.name;
        EXPECT_NEAR(l.z, k.last[2], 1e-5f) << k.name;
        // The halving flag is read from the slot after the draw, so the expected colour follows
        // the material that was used.
        EXPECT_EQ(f.colour, QoPrimConvertColour(k.colour, QoPrimSlots[0].halveColours)) << k.name;
    }
    // The axes drawn at a point carry it as the world's translation (transposed).
    ClearLists();
    const QoVec at{1, 2, 3};
    QoPrimAxes3dAt(&at, nullptr, 1, nullptr);
    const auto b = MoreBatches(List3d());
    ASSERT_FALSE(b.empty());
    ASSERT_NE(b[0].worldRecord, nullptr);
    // QoMtx keeps a translation in row 3, but the world record is transposed: x is found in
    // m[0][3] and z in m[2][3].
    EXPECT_EQ(b[0].worldRecord->current.m[0][3], 1.0f);
    EXPECT_EQ(b[0].worldRecord->current.m[2][3], 3.0f);
}

// The accepted lens also fixes the corner order, near plane first and each plane in the order of
// QoPrimBoxCorner; drawing relies on it by reusing the box's edge indices.
TEST_F(PrimShapesMore, FrustumCornersAndRefusedLenses) {
    QoVec c[8];
    ASSERT_TRUE(QoPrimFrustumCorners(90, 0.5f, 1, 3, c));
    // tan 45 = 1: half-height = distance, half-width = that over the aspect.
    const float expect[8][3] = {{-2, -1, 1}, {-2, 1, 1}, {2, 1, 1}, {2, -1, 1},
                                {-6, -3, 3}, {-6, 3, 3}, {6, 3, 3}, {6, -3, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(c[i].x, expect[i][0], 1e-5f) << i;
        EXPECT_NEAR(c[i].y, expect[i][1], 1e-5f) << i;
        EXPECT_NEAR(c[i].z, expect[i][2], 1e-5f) << i;
    }
    // The drawn edges are the box edges of these corners.
    QoPrimFrustum3d(90, 0.5f, 1, 3, nullptr, 0xFFFFFFFFu);
    const auto b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 1u);
    // Twelve edges of two ends each. Comparing through the index table ties the drawn lines to the
    // corner function, so a change to either alone fails here.
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(b[0].v[i].x, c[kQoPrimBoxEdgeIndices[i]].x, 1e-5f) << i;
        EXPECT_NEAR(b[0].v[i].z, c[kQoPrimBoxEdgeIndices[i]].z, 1e-5f) << i;
    }
    // Angle, aspect, near and far. Refused are angles of 0, 180 or below 0, an aspect that is not
    // positive, a far plane that is not beyond the near one, a negative near plane, and NaN for
    // angle or aspect.
    const float bad[][4] = {{0, 1, 1, 2},   {180, 1, 1, 2}, {-10, 1, 1, 2}, {90, 0, 1, 2},
                            {90, -1, 1, 2}, {90, 1, 2, 2},  {90, 1, 3, 2},  {90, 1, -1, 2},
                            {NAN, 1, 1, 2}, {90, NAN, 1, 2}};
    for (const auto& k : bad) {
        ClearLists();
        EXPECT_FALSE(QoPrimFrustumCorners(k[0], k[1], k[2], k[3], c)) << k[0] << " " << k[1];
        // Drawing has to refuse the same lenses as the corner function, or lines would be made
        // from corners that were never computed.
        QoPrimFrustum3d(k[0], k[1], k[2], k[3], nullptr, 0xFFFFFFFFu);
        EXPECT_TRUE(MoreBatches(List3d()).empty()) << k[0] << " " << k[1] << " " << k[2];
    }
}

// Steps are fractions of a full turn of 0x10000, so 0x4000 is 90 degrees. Latitude covers half a
// turn and longitude a whole one: two bands and four cells.
TEST_F(PrimShapesMore, LineSpheresFromAngleStepsAreBounded) {
    const QoVec centre{1, 2, 3};
    // A quarter turn of latitude (two bands) and of longitude (four cells).
    QoPrimSphere3d(&centre, 2, 0x4000, 0x4000, 0xFFFFFFFFu);
    auto b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].kind, 2);
    // Four cells x 2 lines x 2 ends = 16 vertices per band, one batch for each band.
    ASSERT_EQ(b[0].v.size(), 16u);
    // Centre height 2 plus radius 2. The first line runs down a meridian, so its second vertex is
    // on the equator at x = 1 + 2.
    EXPECT_NEAR(b[0].v[0].y, 4.0f, 1e-5f) << "the north pole";
    EXPECT_NEAR(b[0].v[1].x, 3.0f, 1e-5f) << "the equator at longitude 0";
    EXPECT_NEAR(b[1].v.back().y, 0.0f, 1e-5f) << "the south pole";
    EXPECT_EQ(b[0].world, kQoCmdWorldIdentity);

    ClearLists();
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][1] = 7;
    QoPrimSphere3dMtx(&m, 1, 0x2000, 0x8000, 0xFFFFFFFFu);
    b = MoreBatches(List3d());
    // A latitude step of 0x2000 is 45 degrees and gives four bands; a longitude step of 0x8000
    // gives two cells, so 2 x 4 = 8 vertices each.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].v.size(), 8u);
    EXPECT_EQ(b[0].world, kQoCmdWorldPrev);
    // The height is just the radius: the 7 of the matrix is left to the world command and never
    // added to the vertices.
    EXPECT_NEAR(b[0].v[0].y, 1.0f, 1e-5f) << "around the matrix's origin";

    // Steps of 1 are raised to 256 bands of 256 cells.
    ClearLists();
    // Taken literally, a step of 1 would ask for 32768 bands of 65536 cells, so the limit keeps
    // the amount of work bounded.
    QoPrimSphere3d(&centre, 1, 1, 1, 0xFFFFFFFFu);
    b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(b[0].v.size(), 256u * 4u);

    // Pairs of radius and step. The step is tried once as latitude and once as longitude, as a
    // step of 0 in either leaves no number of cells to draw.
    for (const auto& k : {std::make_pair(0.0f, 0x1000), std::make_pair(-1.0f, 0x1000),
                          std::make_pair(1.0f, 0), std::make_pair(NAN, 0x1000)}) {
        ClearLists();
        QoPrimSphere3d(&centre, k.first, uint16_t(k.second), 0x1000, 0xFFFFFFFFu);
        QoPrimSphere3d(&centre, k.first, 0x1000, uint16_t(k.second), 0xFFFFFFFFu);
        EXPECT_TRUE(MoreBatches(List3d()).empty()) << k.first << " " << k.second;
    }
}

// ---------------------------------------------------------------------------
// Tubes

TEST_F(PrimShapesMore, TubeIsEightSidesWithNormalsAlongTheSmoothedPath) {
    const QoVec line[2] = {{0, 0, 0}, {4, 0, 0}};
    QoPrimTube3d(line, 2, 1.0f, 4, 0xFF00FF00u, nullptr, nullptr);
    auto b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, 0);
    EXPECT_EQ(b[0].format, 0x2d);
    // Four sections along the path x 8 sides x 2 triangles of 3 vertices = 192.
    ASSERT_EQ(b[0].v.size(), 4u * 8u * 6u);
    // Ring 0 starts along +y (the first normal), the last vertex is the end
    // ring's side 8 = side 0, u and v both 1.
    const MoreVertex& f = b[0].v.front();
    EXPECT_NEAR(f.x, 0, 1e-5f);
    EXPECT_NEAR(f.y, 1, 1e-5f);
    EXPECT_NEAR(f.z, 0, 1e-5f);
    EXPECT_EQ(f.u, 0.0f);
    EXPECT_EQ(f.v, 0.0f);
    const MoreVertex& l = b[0].v.back();
    EXPECT_NEAR(l.x, 4, 1e-5f);
    EXPECT_NEAR(l.y, 1, 1e-5f);
    EXPECT_EQ(l.u, 1.0f);
    EXPECT_EQ(l.v, 1.0f);
    const uint32_t halve = uint32_t(QoPrimSlots[0].halveColours);
    EXPECT_EQ(f.colour, QoPrimConvertColour(0xFF00FF00u, int32_t(halve)));
    // Every vertex lies on the radius around the x axis and its packed normal
    // (bytes z, y, x, twice the alpha) points at it from the axis.
    for (size_t i = 0; i < b[0].v.size(); ++i) {
        const MoreVertex& v = b[0].v[i];
        EXPECT_NEAR(v.y * v.y + v.z * v.z, 1.0f, 1e-4f) << i;
        // A byte maps to -1..1, and rounding explains the tolerance: a component of 0 is stored as
        // 127 and decodes to -0.004, while 1 is stored as 254 and decodes to 0.992. In the tube's
        // word z is the low byte and x the third.
        const float nx = float((v.normal >> 16) & 0xFF) / 127.5f - 1.0f;
        const float ny = float((v.normal >> 8) & 0xFF) / 127.5f - 1.0f;
        const float nz = float(v.normal & 0xFF) / 127.5f - 1.0f;
        EXPECT_NEAR(nx, 0.0f, 0.01f) << i;
        EXPECT_NEAR(ny, v.y, 0.01f) << i;
        EXPECT_NEAR(nz, v.z, 0.01f) << i;
        EXPECT_EQ(v.normal >> 24, 255u) << i;
    }

    // Three points: the path passes through the middle one; subdivisions
    // beyond what 256 samples allow are cut to them.
    ClearLists();
    const QoVec bend[3] = {{0, 0, 0}, {2, 0, 2}, {4, 0, 0}};
    QoPrimTube3d(bend, 3, 0.5f, 1000, 0xFFFFFFFFu, nullptr, nullptr);
    b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 1u);
    // 256 samples have 255 sections between them, each of 8 sides x 6 vertices.
    ASSERT_EQ(b[0].v.size(), 255u * 8u * 6u);
    // A section takes 48 vertices and its second vertex lies on its far ring, so index 127 x 48 +
    // 1 belongs to sample 128. The path stays at y = 0, so side 0 is one radius above it.
    const MoreVertex& mid = b[0].v[size_t(127) * 48 + 1];  // sample 128, side 0: above the path
    EXPECT_NEAR(mid.y, 0.5f, 0.01f);

    const QoVec same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    std::vector<QoVec> tooMany(257, QoVec{0, 0, 0});
    // The points are spread along x so that the path has a length and the number of points alone
    // is the reason for the refusal.
    for (size_t i = 0; i < tooMany.size(); ++i)
        tooMany[i].x = float(i);
    // Inputs that must give no batch at all, rather than a shortened or flat tube.
    struct Bad {
        const char* name;
        const QoVec* points;
        int32_t count;
        float radius;
    } bad[] = {{"null", nullptr, 2, 1},     {"one point", line, 1, 1},
               {"radius 0", line, 2, 0},    {"negative radius", line, 2, -1},
               {"no length", same, 3, 1},   {"257 points", tooMany.data(), 257, 1},
               {"NaN radius", line, 2, NAN}};
    for (const Bad& k : bad) {
        ClearLists();
        QoPrimTube3d(k.points, k.count, k.radius, 4, 0xFFFFFFFFu, nullptr, nullptr);
        EXPECT_TRUE(MoreBatches(List3d()).empty()) << k.name;
    }
}

// The normal bytes per component and the alpha byte after them: twice the
// colour's alpha, at most 255.
TEST_F(PrimShapesMore, NormalAndAlphaBytesOfAVertex) {
    const struct {
        float n[3];
        uint32_t alpha;
        // A component n is stored as n x 127 + 127, cut to a whole number: -1 gives 0x00, 0 gives
        // 0x7F, 1 gives 0xFE and 0.5 gives 190.5, so 0xBE. NaN is stored like 0. Alpha 64 doubles
        // to 0x80, while 128 and 255 both end at 0xFF.
        uint32_t bytes;  // the normal word: x low, then y, z, alpha
    } cases[] = {
        {{0, 0, -1}, 64, 0x80007F7Fu},
        {{-1, 1, 0}, 128, 0xFF7FFE00u},
        {{0.5f, -0.5f, 0}, 255, 0xFF7F3FBEu},
        {{NAN, 0, 0}, 0, 0x007F7F7Fu},
    };
    // The four vertices only carry the bytes to be read back, so it does not matter that they make
    // no whole number of triangles.
    ASSERT_NE(QoPrim3dBegin(kQoPrimTypeTriList, 0x2d, nullptr, nullptr, 4, 0, 0, nullptr), nullptr);
    for (const auto& c : cases) {
        // Normal and colour are given before the position they belong to. The alpha byte in the
        // normal word comes from the colour call, so both calls are needed to fill the word.
        QoPrimVtxNormal(0, c.n[0], c.n[1], c.n[2]);
        QoPrimVtxColourRaw(0, c.alpha << 24 | 0x102030u);
        QoPrimVtxPos(0, 0, 0, 1);
    }
    QoPrim3dEnd(0);
    const auto b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].v.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b[0].v[i].normal, cases[i].bytes) << i;
        EXPECT_EQ(b[0].v[i].colour, cases[i].alpha << 24 | 0x102030u) << "written unchanged";
    }
}

TEST_F(PrimShapesMore, VisibleTubeIsCulledByTheCameraAndEntersTheShadowPassesItReaches) {
    // The camera sits at the origin and looks along +z with 90 degrees, so at distance z it sees x
    // from -z to z. The tubes below are placed by that rule.
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 0.5f;
    QoCameraMain.farclip = 100.0f;
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    QoCameraCurrent = &QoCameraMain;

    // A shadow light with two passes: the first's one plane keeps x < -50
    // only, the second has no planes (everything reaches it).
    QoShadowView passes[2] = {};
    for (QoShadowView& p : passes)
        p.AllocPasses(&QoRenderBufferAllocator);
    // Read as -x - 50 > 0, which holds for x below -50.
    passes[0].planes[0] = {-1, 0, 0, -50};
    passes[0].planeCount = 1;
    QoDynamicLight light;
    light.shadowKind = 1;
    light.castsShadows = 1;
    light.passCount[0] = 2;
    light.passes[0][0] = &passes[0];
    light.passes[0][1] = &passes[1];
    QoViewCurrentIndex = 0;
    // The light and its passes are locals of this test while the view list is global, so the list
    // may use them only as long as the test runs; the count is set back to 0 at the end.
    QoViews[0].lists[0][0] = static_cast<QoLight*>(&light);
    QoViews[0].listCounts[0] = 1;
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;

    const QoVec ahead[2] = {{-1, 0, 10}, {1, 0, 10}};
    EXPECT_EQ(QoPrimTube3dVisible(ahead, 2, 0.5f, 2, 0xFFFFFFFFu, nullptr, nullptr), 1);
    const auto b = MoreBatches(List3d());
    ASSERT_EQ(b.size(), 1u);
    // Two sections of 48 vertices.
    EXPECT_EQ(b[0].v.size(), 2u * 48u);
    EXPECT_EQ(passes[0].passSlots[0]->lists[0]->count, 0) << "its frustum does not reach the tube";
    // A pass gets the full set of material, world and draw, since its list is replayed apart from
    // the main one and can't borrow state from it.
    ASSERT_EQ(passes[1].passSlots[0]->lists[0]->count, 3);
    EXPECT_EQ(passes[1].passSlots[0]->lists[0]->current[0].code, kQoCmdMaterial);
    EXPECT_EQ(passes[1].passSlots[0]->lists[0]->current[1].code, kQoCmdWorldPrev);
    EXPECT_EQ(passes[1].passSlots[0]->lists[0]->current[2].code, kQoCmdDrawMeshFaded);

    // Moved by its matrix to where the first pass reaches it.
    QoMtx far;
    QoMtxSetIdentity(&far);
    // The matrix takes the tube to x from -61 to -59 at z = 70. That is inside the first pass,
    // below -50, and still in view, because the camera sees out to 70 at that distance.
    far.m[3][0] = -60;
    far.m[3][2] = 60;
    // Emptied so that the count of 3 below belongs to this draw alone.
    QoDrawListClear(passes[1].passSlots[0]->lists[0]);
    EXPECT_EQ(QoPrimTube3dVisible(ahead, 2, 0.5f, 2, 0xFFFFFFFFu, nullptr, &far), 1);
    EXPECT_EQ(passes[0].passSlots[0]->lists[0]->count, 3);
    EXPECT_EQ(passes[1].passSlots[0]->lists[0]->count, 3);

    // Behind the camera: nothing at all.
    ClearLists();
    QoDrawListClear(passes[0].passSlots[0]->lists[0]);
    QoDrawListClear(passes[1].passSlots[0]->lists[0]);
    const QoVec behind[2] = {{-1, 0, -10}, {1, 0, -10}};
    // Returns 0 when culled, and the shadow pass without planes stays empty too: a tube the camera
    // can't see is not queued for shadows here.
    EXPECT_EQ(QoPrimTube3dVisible(behind, 2, 0.5f, 2, 0xFFFFFFFFu, nullptr, nullptr), 0);
    EXPECT_TRUE(MoreBatches(List3d()).empty());
    EXPECT_EQ(passes[1].passSlots[0]->lists[0]->count, 0);
    // Too few points are refused with the same 0 as a culled tube.
    EXPECT_EQ(QoPrimTube3dVisible(ahead, 1, 0.5f, 2, 0xFFFFFFFFu, nullptr, nullptr), 0);
    QoViews[0].listCounts[0] = 0;
}

// ---------------------------------------------------------------------------
// View gradient

TEST_F(PrimShapesMore, GradientAlphaRampsOverTheElevationAndTheBoostAddsNearItsDirection) {
    const float kRad = 3.14159265f / 180.0f;
    // Elevation 10 to 40 degrees: alpha 0.25 to 1.5 (x 128: 32 to 192).
    auto at = [&](float elevation, const QoPrimGradientBoost* boost) {
        // A unit direction at the given elevation in the x-y plane. Two such directions are as
        // many degrees apart as their elevations, which keeps the boost checks below simple.
        const float d[3] = {std::cos(elevation * kRad), std::sin(elevation * kRad), 0};
        return QoPrimViewGradientAlpha(d, 0.25f, 1.5f, 10, 40, boost);
    };
    EXPECT_NEAR(at(10, nullptr), 32, 1);
    EXPECT_NEAR(at(40, nullptr), 192, 1);
    // Halfway up the range: 0.25 + 0.5 x 1.25 = 0.875, times 128 is 112.
    EXPECT_NEAR(at(25, nullptr), 112, 1);
    EXPECT_EQ(at(-30, nullptr), 32) << "clamped below";
    EXPECT_EQ(at(89, nullptr), 192) << "clamped above";
    const float up[3] = {0, 5, 0};
    // The direction has length 5 and still counts as 90 degrees, so it need not be normalised. 3 x
    // 128 = 384 would not fit a byte.
    EXPECT_EQ(QoPrimViewGradientAlpha(up, 1, 3, 0, 90, nullptr), 255) << "x 128 clamped to 255";
    const float none[3] = {0, 0, 0};
    // A direction of length zero has no elevation, so the result is 0 although the ramp is 1
    // everywhere.
    EXPECT_EQ(QoPrimViewGradientAlpha(none, 1, 1, 0, 90, nullptr), 0);

    // The boost around the direction at elevation 10: full (0.5) within 5
    // degrees, 0.1 at 20, none beyond; the rise squared.
    QoPrimGradientBoost boost{{std::cos(10 * kRad), std::sin(10 * kRad), 0}, 5, 20, 0.5f, 0.1f, 2};
    EXPECT_NEAR(at(10, &boost), 32 + 64, 1);
    // Elevation 14 is 4 degrees from the boost's direction, inside the inner 5, so the full 0.5 is
    // added: (0.25 + 0.167 + 0.5) x 128 is about 117.
    EXPECT_NEAR(at(14, &boost), (0.25f + 4 / 30.0f * 1.25f + 0.5f) * 128, 1);
    EXPECT_EQ(at(31, &boost), at(31, nullptr)) << "beyond the outer threshold";
    // Halfway between the thresholds (angle 12.5): 0.1 + 0.4 x 0.5^2.
    EXPECT_NEAR(at(22.5f, &boost), (0.25f + 12.5f / 30 * 1.25f + 0.1f + 0.1f) * 128, 1);
}

// Both ways of drawing the gradient, strips and one triangle list, must agree on their corner
// vertices; the size limits differ between them.
TEST_F(PrimShapesMore, GradientGridsAreFullScreenWithViewAlphasAndHalfTexelCoordinates) {
    // Looking level along +z with 90 degrees: the top row looks up 45 degrees.
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.ortho = 0;
    QoCameraCurrent = &QoCameraMain;
    static QoTexture texture;
    texture = QoTexture{};
    texture.width = 64;
    texture.height = 32;
    // The table is handed the address of the texture and is not reset until TearDown, after the
    // locals are gone, hence the static. The size matters, as half a texel is 0.5 / 64 across and
    // 0.5 / 32 down.
    textured->textureHandle = QoTexTableAdd(&texture, nullptr, 0);
    ASSERT_GT(textured->textureHandle, 0);
    QoPrimSlots[0].coordStack[0] = 0;

    QoPrimViewGradient(3, 3, 0.5f, 1.5f, 0, 45, nullptr, textured);
    auto b = MoreBatches(List2d());
    ASSERT_EQ(b.size(), 2u) << "a strip per row";
    EXPECT_EQ(b[0].kind, 1);
    // Three points across give six vertices per strip, alternating between the row's top and
    // bottom; three points down give two rows.
    ASSERT_EQ(b[0].v.size(), 6u);
    EXPECT_EQ(QoPrimSlots[0].coordDepth, 0);
    // A copy and not a reference, because `b` is assigned again below and the grid is compared
    // with these vertices.
    const MoreVertex f = b[0].v.front();
    EXPECT_FLOAT_EQ(f.x, -1);
    EXPECT_FLOAT_EQ(f.y, 1);
    EXPECT_FLOAT_EQ(f.u, 0.5f / 64);
    EXPECT_FLOAT_EQ(f.v, 0.5f / 32);
    EXPECT_EQ(f.colour & 0xFFFFFFu, 0x808080u) << "grey 128";
    // The top corner looks up atan(1 / sqrt 2) = 35.26 degrees.
    const int32_t corner = int32_t((0.5f + 35.26439f / 45.0f) * 128.0f);
    EXPECT_NEAR(double(f.colour >> 24), double(corner), 1.0);
    // Index 3 is the lower vertex of the middle column, the centre of the screen, which looks
    // along +z at elevation 0.
    EXPECT_EQ(b[0].v[3].colour >> 24, 64u) << "the middle looks level: alpha 0.5";
    const MoreVertex l = b[1].v.back();
    EXPECT_FLOAT_EQ(l.x, 1);
    EXPECT_FLOAT_EQ(l.y, -1);
    EXPECT_FLOAT_EQ(l.u, 1 + 0.5f / 64);
    // The vertical coordinate reaches 0.9 at the bottom edge, not 1, before the half texel is
    // added.
    EXPECT_FLOAT_EQ(l.v, 0.9f + 0.5f / 32);
    EXPECT_EQ(l.colour >> 24, 64u) << "below the range: alpha 0.5";

    ClearLists();
    QoPrimViewGradientGrid(3, 3, 0.5f, 1.5f, 0, 45, nullptr, textured);
    b = MoreBatches(List2d());
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, 0);
    // Two by two cells of six vertices, in a single batch.
    ASSERT_EQ(b[0].v.size(), 24u);
    EXPECT_EQ(b[0].v.front().colour, f.colour);
    EXPECT_FLOAT_EQ(b[0].v.back().u, l.u);
    EXPECT_FLOAT_EQ(b[0].v.back().v, l.v);

    // A side of 1 or 0 points has no cell, and 257 is beyond the limit of 256 points.
    for (const auto& k : {std::make_pair(1, 3), std::make_pair(3, 0), std::make_pair(257, 2)}) {
        ClearLists();
        QoPrimViewGradient(k.first, k.second, 0, 1, 0, 45, nullptr, nullptr);
        QoPrimViewGradientGrid(k.first, k.second, 0, 1, 0, 45, nullptr, nullptr);
        EXPECT_TRUE(MoreBatches(List2d()).empty()) << k.first << " x " << k.second;
    }
    // A grid too large for one batch is refused; the strips still draw it.
    ClearLists();
    QoPrimViewGradientGrid(256, 256, 0, 1, 0, 45, nullptr, nullptr);
    EXPECT_TRUE(MoreBatches(List2d()).empty());
    QoPrimViewGradient(256, 256, 0, 1, 0, 45, nullptr, nullptr);
    // As a list, 255 x 255 cells x 6 = 390150 vertices would have to fit one batch. Each strip
    // needs just 512, so all 255 rows are drawn.
    EXPECT_EQ(MoreBatches(List2d()).size(), 255u);
}

// ---------------------------------------------------------------------------
// A grid and a tube through the software device

class PrimShapesPicture : public mtl_test::MtlShaderTest {
protected:
    // The primitives are not initialised here: the test starts the shaders first and then calls
    // QoPrimInit itself.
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

// Runs the whole path: shapes are queued, gathered into a frame list, replayed on the device and
// checked as pixels.
TEST_F(PrimShapesPicture, GridAndTubeLightTheirPixels) {
    namespace gfx = plat::gfx;
    StartShaders(64, 64, 6);
    QoPrimInit();
    // The view looks down: clip x = x, clip y = z, depth = y.
    static QoDrawViewRecord view;
    view = QoDrawViewRecord{};
    QoMtxSetIdentity(&view.view);
    // Swaps y and z, so the point (0.8, 0.5, 0.75) lands at clip (0.8, 0.75) with depth 0.5. The
    // projection is the identity, so the view matrix can serve as the combined one.
    view.view.m[1][1] = view.view.m[2][2] = 0;
    view.view.m[1][2] = view.view.m[2][1] = 1;
    QoMtxSetIdentity(&view.projection);
    view.viewProj = view.view;
    view.viewport[2] = view.viewport[3] = 1.0f;
    static QoLightSetRecord lights;
    lights = QoLightSetRecord{};

    const QoVec centre{0, 0.5f, 0};
    QoPrimGrid3d(&centre, 3, 0.5f, 0xFFFFFFFFu);  // lines at -0.5, 0 and 0.5 each way
    const QoVec path[2] = {{-0.8f, 0.5f, 0.75f}, {0.8f, 0.5f, 0.75f}};
    QoPrimTube3d(path, 2, 0.1f, 2, 0xFFFFFFFFu, nullptr, nullptr);

    QoDrawList frame{};
    // The list stores pointers to the view and light records, so both must outlive the replay.
    // They are pushed ahead of the layers because the draws that follow depend on them.
    QoDrawListPush(&frame, kQoCmdView, kQoCmdKindCall, &view);
    QoDrawListPush(&frame, kQoCmdLightSet, kQoCmdKindCall, &lights);
    ASSERT_TRUE(QoMtlBuildLayerLists(&frame));
    QoPrimFrameTurnOver();  // unlocks the vertex buffers
    constexpr uint32_t kClear = 0xFF102030u;
    QoD3DClear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kClear, 1.0f, 0);
    QoDeviceRecord.device->beginScene();
    QoDrawListReplay(0, kQoViewSlotScene, &frame);
    QoDeviceRecord.device->endScene();
    const std::vector<uint32_t> px = screen_replay::Pixels(64, 64);
    // Compares the colour without its alpha, so a pixel counts as drawn once it differs from the
    // clear colour.
    auto drawn = [&](int x, int y) { return (px[size_t(y) * 64 + x] & 0xFFFFFFu) != 0x102030u; };

    // Grid lines at clip 0 (pixel 32) and +-0.5 (pixels 16 and 48).
    for (int t = 18; t <= 46; t += 4) {
        EXPECT_TRUE(drawn(t, 31) || drawn(t, 32)) << "line along x at " << t;
        EXPECT_TRUE(drawn(31, t) || drawn(32, t)) << "line along z at " << t;
        EXPECT_TRUE(drawn(t, 15) || drawn(t, 16)) << "edge line at " << t;
    }
    // The cells between them stay clear.
    for (int y : {24, 40})
        for (int x : {24, 40})
            EXPECT_FALSE(drawn(x, y)) << x << ", " << y;
    // The tube: clip y 0.75 (row 8), radius 0.1 (3.2 rows), x from -0.8 to 0.8.
    for (int x = 10; x <= 54; x += 4) {
        EXPECT_TRUE(drawn(x, 8)) << "tube at " << x;
        EXPECT_FALSE(drawn(x, 2)) << "above the tube at " << x;
        EXPECT_FALSE(drawn(x, 13)) << "below the tube at " << x;
    }
    EXPECT_FALSE(drawn(3, 8)) << "before the tube's start";
    EXPECT_FALSE(drawn(60, 60));
    // The default 3-D material shows the white vertex colour, unlit (halved
    // and doubled again: 0xFE).
    int32_t otherColour = 0;
    // Just two colours are allowed in the picture, so any shading, blended edge or wrong halving
    // is counted. White becomes 0x7F when halved and 0xFE when doubled again.
    for (uint32_t p : px)
        otherColour += p != kClear && p != 0xFFFEFEFEu;
    EXPECT_EQ(otherColour, 0);
}

}  // namespace
