// Ready-made shapes: their batches' types, counts, formats, vertex order and
// materials, read back from the render lists and the formats' buffers.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qolayout.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qortimage.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <vector>

namespace {

// One draw read back from a list. Nothing is copied: `vertices` and `record` point into live
// memory, so a batch must be checked before that memory is reused or reset.
struct ShapeBatch {
    int32_t type;
    int32_t count;
    const QoMaterial* material;  // the material command before it, if any
    const uint8_t* vertices;
    const QoRenderMesh* record;
};

// Fixture that draws with slot 0 and reads the result back from the render lists. Every test
// starts from fresh slots and views, a new material system and the base coordinate mode 1.
class PrimShapes : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        GiveBuffer(1 << 16);
        ASSERT_EQ(QoMtlInitEx(4), 1);
        QoPrimInit();
        // Mode 1: virtual units straight through, so positions read back as written.
        QoPrimSlots[0].coordStack[0] = 1;
    }
    void TearDown() override {
        // The slots and views are cleared while the material system is still up, and the base
        // fixture, set up first, goes down last.
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoMtlShutdown();
        MtlTest::TearDown();
    }
    static QoDrawList& List2d() { return QoRndrScreenList()->list; }
    // World shapes drawn without a material of their own land here. A shape given a material goes
    // to that material's render list instead, as the render target image test shows.
    static QoDrawList& List3d() { return QoPrimDefaultMtl3D.material->renderList->list; }
    // The draw commands of the list's current block, with their vertices in
    // the format's buffer.
    static std::vector<ShapeBatch> Batches(const QoDrawList& list, int32_t format) {
        // Reads just the current block, which is enough for the few commands drawn here. `format`
        // must be the one the shape really used, because each format has its own buffer and a
        // record's offset counts from the base of that buffer.
        std::vector<ShapeBatch> out;
        // Carried from command to command: a draw takes the latest material command before it, and
        // stays null if none came first.
        const QoMaterial* material = nullptr;
        for (int32_t i = 0; i < list.count; ++i) {
            const QoDrawCmd& c = list.current[i];
            if (c.code == kQoCmdMaterial)
                material = static_cast<const QoMaterial*>(c.data);
            if (c.code != kQoCmdDrawMesh && c.code != kQoCmdDrawMeshFaded)
                continue;
            const auto* r = static_cast<const QoRenderMesh*>(c.data);
            out.push_back({r->primitiveType, r->vertexCount, material,
                           QoPrimBuffers[format].base + r->streams[0].baseOffset, r});
        }
        return out;
    }
    // Returns the vertex as floats: 0 to 2 are the position and, in format 0x25, 4 and 5 are the
    // texture coordinates. The colour is not a float, so it is read through Colour().
    static const float* V(const ShapeBatch& b, int32_t format, int i) {
        return reinterpret_cast<const float*>(b.vertices +
                                              size_t(i) * QoPrimVtxDescs[format].stride);
    }
    static uint32_t Colour(const ShapeBatch& b, int32_t format, int i) {
        uint32_t c;
        // Copied bytewise at the format's own colour offset, which avoids reading an integer
        // through a pointer to bytes of another type.
        std::memcpy(
            &c,
            b.vertices + size_t(i) * QoPrimVtxDescs[format].stride + QoPrimVtxDescs[format].colour,
            4);
        return c;
    }
};

// Screen shapes drawn with a texture material (no halving): corners, texture
// coordinates, counts.
TEST_F(PrimShapes, ScreenRectanglesQuadsAndLines) {
    QoMaterial* material = QoMtlCreate(-1, 0);
    ASSERT_NE(material, nullptr);
    material->textureHandle = 3;
    const uint32_t c = 0x80102030u, cv = QoPrimConvertColour(c, 0);
    // Expected values of one shape. Rows of `pos` and `uv` that a case leaves out are zero, and
    // the check loop uses that to find where the listed vertices end.
    struct Case {
        const char* name;
        void (*draw)(QoMaterial*);
        int32_t type, count;
        float pos[4][3];  // the first vertices' x, y, z
        float uv[4][2];
    };
    // Integer shapes take sixteenths of a unit, the F shapes take whole units. TexRect at (160,
    // 320) sized 32 x 48 starts at (10, 20) and ends at (12, 23). A rectangle is six vertices, of
    // which the first three are listed: top left, top right, bottom right. A width of 0 still
    // yields all six, with equal x.
    const Case cases[] = {
        {"TexRect",
         [](QoMaterial* m) { QoPrimTexRect(160, 320, 32, 48, 0x80102030u, m); },
         kQoPrimTypeRectList,
         6,
         {{10, 20, 0}, {12, 20, 0}, {12, 23, 0}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"TexRectZeroWidth",
         [](QoMaterial* m) { QoPrimTexRect(16, 16, 0, 16, 0x80102030u, m); },
         kQoPrimTypeRectList,
         6,
         {{1, 1, 0}, {1, 1, 0}, {1, 2, 0}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"TexRectUV",
         [](QoMaterial* m) {
             QoPrimTexRectUV(0, 0, 16, 32, 0.25f, 0.5f, 0.75f, 1, 0x80102030u, m);
         },
         kQoPrimTypeRectList,
         6,
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1}}},
        {"TexRectF",
         [](QoMaterial* m) { QoPrimTexRectF(1, 2, 0.5f, 3, 4, 0x80102030u, m); },
         kQoPrimTypeRectList,
         6,
         {{1, 2, 0.5f}, {4, 2, 0.5f}, {4, 6, 0.5f}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"TexRectUVFIgnoresItsThirdArgument",
         [](QoMaterial* m) { QoPrimTexRectUVF(1, 2, 9, 3, 4, 0, 0, 0.5f, 0.5f, 0x80102030u, m); },
         kQoPrimTypeRectList,
         6,
         {{1, 2, 0}, {4, 2, 0}, {4, 6, 0}},
         {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}}},
        {"TexRectUVFZ",
         [](QoMaterial* m) { QoPrimTexRectUVFZ(1, 2, 0.25f, 3, 4, 0, 0, 1, 1, 0x80102030u, m); },
         kQoPrimTypeRectList,
         6,
         {{1, 2, 0.25f}, {4, 2, 0.25f}, {4, 6, 0.25f}},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"TexQuadColours",
         [](QoMaterial* m) { QoPrimTexQuadColours(16, 32, 32, 16, 1, 2, 3, 4, m); },
         kQoPrimTypeTriStrip,
         4,
         {{1, 2, 0}, {3, 2, 0}, {1, 3, 0}, {3, 3, 0}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"Line2dF",
         [](QoMaterial* m) { QoPrimLine2dF(1, 2, 3, 4, 0x80102030u, m); },
         kQoPrimTypeLineList,
         2,
         {{1, 2, 0}, {3, 4, 0}},
         {{0, 0}, {1, 1}}},
    };
    for (const Case& k : cases) {
        QoDrawListClear(&List2d());
        // Batches() learns the material from a command inside the list, so the remembered material
        // is dropped along with the commands and every case starts with none set.
        QoRndrScreenList()->state->material = nullptr;
        k.draw(material);
        const auto b = Batches(List2d(), 0x25);
        ASSERT_EQ(b.size(), 1u) << k.name;
        // The record has its own numbering: a rectangle list becomes 0 (triangles), a strip 1 and
        // a line list 2.
        EXPECT_EQ(b[0].record->primitiveType, k.type == kQoPrimTypeRectList   ? 0
                                              : k.type == kQoPrimTypeTriStrip ? 1
                                                                              : 2)
            << k.name;
        EXPECT_EQ(b[0].count, k.count) << k.name;
        EXPECT_EQ(b[0].material, material) << k.name;
        // Stops at the first row whose x and y are both 0, which is an unlisted one. The first two
        // rows are checked regardless, since TexRectUV really starts at (0, 0). A new case with a
        // third or fourth corner at (0, 0) would end its check there.
        for (int i = 0; i < 4 && (k.pos[i][0] || k.pos[i][1] || i < 2); ++i) {
            const float* v = V(b[0], 0x25, i);
            EXPECT_EQ(v[0], k.pos[i][0]) << k.name << " " << i;
            EXPECT_EQ(v[1], k.pos[i][1]) << k.name << " " << i;
            EXPECT_EQ(v[2], k.pos[i][2]) << k.name << " " << i;
            EXPECT_EQ(v[4], k.uv[i][0]) << k.name << " u " << i;
            EXPECT_EQ(v[5], k.uv[i][1]) << k.name << " v " << i;
        }
        if (k.type == kQoPrimTypeTriStrip) {
            // The four colours 1 to 4 go to the strip's vertices in order: top left, top right,
            // bottom left, bottom right.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Colour(b[0], 0x25, i), QoPrimConvertColour(uint32_t(i + 1), 0)) << i;
        } else {
            EXPECT_EQ(Colour(b[0], 0x25, 0), cv) << k.name;
        }
    }
}

TEST_F(PrimShapes, OutlineAndPointLinesUseTheDefaultMaterial) {
    QoMaterial* material = QoMtlCreate(-1, 0);
    QoPrimRectOutlineF(1, 2, 3, 4, 0x80FFFFFFu);
    auto b = Batches(List2d(), 5);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].material, QoPrimDefaultMtl2D.material);
    EXPECT_EQ(b[0].record->primitiveType, 3);
    ASSERT_EQ(b[0].count, 5);
    // Position (1, 2) with size 3 x 4 gives the far corner (4, 6). The fifth point repeats the
    // first, because a line strip does not close itself.
    const float corners[5][2] = {{1, 2}, {4, 2}, {4, 6}, {1, 6}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(V(b[0], 5, i)[0], corners[i][0]) << i;
        EXPECT_EQ(V(b[0], 5, i)[1], corners[i][1]) << i;
        EXPECT_EQ(Colour(b[0], 5, i), QoPrimConvertColour(0x80FFFFFFu, 1)) << "untextured: halved";
    }

    QoDrawListClear(&List2d());
    const float points[4][2] = {{16, 32}, {48, 64}, {0, 0}, {160, 16}};
    // Four points make two separate lines, 0 to 1 and 2 to 3. The floats are still sixteenths, so
    // (16, 32) comes back as (1, 2); dividing by 16 is exact, which allows the equality checks
    // below.
    QoPrimLines2d(&points[0][0], material, 4);
    b = Batches(List2d(), 0x25);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].record->primitiveType, 2);
    ASSERT_EQ(b[0].count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(V(b[0], 0x25, i)[0], points[i][0] / 16) << i;
        EXPECT_EQ(V(b[0], 0x25, i)[1], points[i][1] / 16) << i;
    }
}

TEST_F(PrimShapes, WireBoxAndSolidBox) {
    const QoVec mn = {0, 0, 0}, mx = {1, 2, 3};
    QoMtx m;
    QoMtxSetIdentity(&m);
    // Moves the box by 10 along x. The wire box leaves its vertices where they are and sends the
    // matrix along, while the solid box adds the 10 to its vertices.
    m.m[3][0] = 10;
    QoPrimBoxWire3d(&mn, &mx, &m, 0xFF00FF00u);
    auto b = Batches(List3d(), 5);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].record->primitiveType, 3);
    EXPECT_EQ(b[0].count, 10);
    EXPECT_EQ(b[1].record->primitiveType, 2);
    EXPECT_EQ(b[1].count, 6);
    // One strip draws nine of the twelve edges: the four of the low z face, the link 0 to 4 and
    // the four of the high z face. The second batch's six vertices are the three links left, 1 to
    // 5, 2 to 6 and 3 to 7.
    const int strip[10] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4};
    for (int i = 0; i < 10; ++i) {
        QoVec c;
        QoPrimBoxCorner(&c, &mn, &mx, strip[i]);
        EXPECT_EQ(V(b[0], 5, i)[0], c.x) << "the matrix goes with the batch";
        EXPECT_EQ(V(b[0], 5, i)[1], c.y);
        EXPECT_EQ(V(b[0], 5, i)[2], c.z);
    }
    // Corner numbering.
    const float expect[8][3] = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0},
                                {0, 0, 3}, {0, 2, 3}, {1, 2, 3}, {1, 0, 3}};
    // Corners 0 to 3 go round the low z face and corner i + 4 is corner i at high z. The strip
    // above and the frustum corners rely on this order.
    for (int i = 0; i < 8; ++i) {
        QoVec c;
        QoPrimBoxCorner(&c, &mn, &mx, i);
        EXPECT_EQ(c.x, expect[i][0]);
        EXPECT_EQ(c.y, expect[i][1]);
        EXPECT_EQ(c.z, expect[i][2]);
    }

    QoDrawListClear(&List3d());
    QoPrimBoxSolid3d(&mn, &mx, &m, 0xFF0000FFu, nullptr);
    b = Batches(List3d(), 5);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].record->primitiveType, 0);
    // Six faces of two triangles are 36 vertices; the second batch draws the twelve edges as 24
    // line vertices, in white whatever the box's colour.
    EXPECT_EQ(b[0].count, 36);
    EXPECT_EQ(b[1].count, 24);
    for (int i = 0; i < 36; ++i) {
        QoVec c;
        QoPrimBoxCorner(&c, &mn, &mx, kQoPrimBoxFaceIndices[i]);
        EXPECT_EQ(V(b[0], 5, i)[0], c.x + 10) << "corners transformed by the shape itself";
        EXPECT_EQ(V(b[0], 5, i)[2], c.z);
    }
    EXPECT_EQ(Colour(b[1], 5, 0), QoPrimConvertColour(0xFFFFFFFFu, QoPrimSlots[0].halveColours));
    // Both batches carry the identity world.
    int identities = 0;
    // The corners have been moved already, so a world matrix on top would shift them twice, to x +
    // 20 instead of x + 10.
    for (int32_t i = 0; i < List3d().count; ++i)
        identities += List3d().current[i].code == kQoCmdWorldIdentity;
    EXPECT_EQ(identities, 2);
}

TEST_F(PrimShapes, PolylinesStripsAndAxes) {
    const float pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int closed = 0; closed < 2; ++closed) {
        QoDrawListClear(&List3d());
        QoPrimPolyline3d(&pts[0][0], 3, 0xFFFFFFFFu, closed);
        const auto b = Batches(List3d(), 5);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].count, closed ? 4 : 3) << "n + 1 reserved, n drawn when open";
        if (closed) {
            // Point 2 has x = 1 and point 0 has x = 0, so a zero here shows that the strip
            // returned to its start.
            EXPECT_EQ(V(b[0], 5, 3)[0], 0.0f);
        }
    }

    QoDrawListClear(&List3d());
    QoPrimVertex v[3] = {};
    for (int i = 0; i < 3; ++i)
        v[i] = {float(i), 0, 0, 0, 0, 0, 0x80FFFFFFu, float(i), 1};
    // The return value is 1 even though two vertices draw nothing, so it can't be used to tell
    // whether a batch was made.
    EXPECT_EQ(QoPrimStrip3d(v, 2, nullptr, nullptr), 1);
    EXPECT_TRUE(Batches(List3d(), 0x25).empty()) << "fewer than three: nothing";
    EXPECT_EQ(QoPrimDrawStrip3d(v, 3, nullptr, nullptr), 1);
    auto b = Batches(List3d(), 0x25);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].count, 3);
    EXPECT_EQ(V(b[0], 0x25, 2)[0], 2.0f);
    EXPECT_EQ(V(b[0], 0x25, 2)[4], 2.0f);
    EXPECT_EQ(QoPrimLine3dVerts(v, nullptr, nullptr), 1);
    // The list was not cleared after the strip, so the line is the second draw.
    EXPECT_EQ(Batches(List3d(), 0x25).size(), 2u);

    QoDrawListClear(&List3d());
    QoPrimAxes3d(nullptr, 10, nullptr);
    b = Batches(List3d(), 5);
    // One line list holds the three axes, two vertices each, and three more batches are the arrow
    // heads. Vertex 3 ends the second line, hence y = 10.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].count, 6);
    EXPECT_EQ(V(b[0], 5, 3)[1], 10.0f) << "y axis";
    EXPECT_EQ(Colour(b[0], 5, 0) & 0x00FFFFFFu,
              QoPrimConvertColour(0xFF0000FFu, QoPrimSlots[0].halveColours) & 0x00FFFFFFu);
    // Head of the x axis for length 10: the tip sits at 10 and the wings start 2 behind it, 1 to
    // either side, so the head scales as 0.2 and 0.1 of the length.
    const float head[3][3] = {{8, 1, 0}, {10, 0, 0}, {8, -1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[1].count, 3);
        EXPECT_FLOAT_EQ(V(b[1], 5, i)[0], head[i][0]) << i;
        EXPECT_FLOAT_EQ(V(b[1], 5, i)[1], head[i][1]) << i;
    }

    QoDrawListClear(&List3d());
    QoRenderMesh* r = QoPrimLine3dUV(0, 0, 0, 1, 1, 1, 0xFFFFFFFFu);
    b = Batches(List3d(), 5);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].record, r);
}

TEST_F(PrimShapes, WireSphereIsFiveHundredTwelveLines) {
    GiveBuffer(1 << 19);  // room for 512 draw records this frame
    const QoVec centre = {1, 2, 3};
    QoPrimSphereWire3d(&centre, 2.0f, 0xFFFFFFFFu, 0.5f);
    // Each line takes its two vertices and one spare: 8 bands x 32 cells x 2 pieces.
    EXPECT_EQ(QoPrimBuffers[5].used, 8u * 32u * 2u * 3u);
    // The last piece is the parallel at the lower pole: radius 0, height -s r.
    const float* last = reinterpret_cast<const float*>(QoPrimSlots[0].start);
    EXPECT_NEAR(last[0], 1.0f, 1e-5f);
    // Centre height 2 minus radius 2 times the height factor 0.5 gives 1. The second vertex lies
    // five floats further on and coincides with the first, as the parallel has shrunk to a point.
    EXPECT_NEAR(last[1], 2.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(last[5 + 0], 1.0f, 1e-5f);
    EXPECT_NEAR(last[5 + 2], 3.0f, 1e-5f);
}

TEST_F(PrimShapes, RenderTargetImageQuads) {
    QoMaterial* material = QoMtlCreate(-1, 0);
    material->textureHandle = 3;
    QoRtArea area{nullptr, nullptr, 64, 64, 0.5f, 0, 0.75f, 0.25f};
    QoRtImage im{};
    im.fullWidth = im.fullHeight = 64;
    im.area = &area;
    im.ua = 0.5f, im.va = 0, im.ub = 0.75f, im.vb = 0.25f;
    im.material = material;
    im.width = 4, im.height = 2;
    QoMtxSetIdentity(&im.world);
    // A global counter, so it is zeroed here for the total checked at the end.
    QoRtImageQuadsDrawn = 0;

    QoRtImageDraw2d(&im, 1, 2, 3, 4, 1);
    EXPECT_EQ(QoPrimSlots[0].coordDepth, 0) << "the mode pushed and popped";
    auto b = Batches(List2d(), 0x25);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].record->primitiveType, 1);
    ASSERT_EQ(b[0].count, 4);
    const float corners[4][4] = {
        {1, 2, 0.5f, 0}, {4, 2, 0.75f, 0}, {1, 6, 0.5f, 0.25f}, {4, 6, 0.75f, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(V(b[0], 0x25, i)[0], corners[i][0]) << i;
        EXPECT_EQ(V(b[0], 0x25, i)[1], corners[i][1]) << i;
        EXPECT_EQ(V(b[0], 0x25, i)[4], corners[i][2]) << i;
        EXPECT_EQ(V(b[0], 0x25, i)[5], corners[i][3]) << i;
    }
    EXPECT_EQ(Colour(b[0], 0x25, 0), 0x80808080u);

    // The 3-D quad is queued on the image material's own render list, not on the default 3-D one.
    QoDrawListClear(&material->renderList->list);
    QoRtImageDraw3d(&im, 0.5f);
    b = Batches(material->renderList->list, 0x25);
    ASSERT_EQ(b.size(), 1u);
    // The image is 4 x 2 around the origin, so its first corner is half of each away: (-2, 1). The
    // fade of 0.5 gives alpha 64.
    EXPECT_EQ(V(b[0], 0x25, 0)[0], -2.0f);
    EXPECT_EQ(V(b[0], 0x25, 0)[1], 1.0f);
    EXPECT_EQ(Colour(b[0], 0x25, 0) >> 24, 64u) << "alpha = fade x 128";
    EXPECT_EQ(im.area, &area) << "no corners: the area stays";

    im.area = nullptr;
    QoDrawListClear(&material->renderList->list);
    QoRtImageDraw3d(&im, 1.0f);
    EXPECT_TRUE(Batches(material->renderList->list, 0x25).empty()) << "no area: nothing drawn";
    // All three calls count, including the last one, which had no area and drew nothing.
    EXPECT_EQ(QoRtImageQuadsDrawn, 3);
}

}  // namespace
