// Immediate-mode batches: vertex writers, rectangle expansion, the
// coordinate modes and viewport mapping, begin and end commands.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <vector>

namespace {

// The primitive slots and the view are global state, so they are reset on the way in and again on
// the way out; a slot left open or a viewport left changed would otherwise leak into the next
// test. The vertex buffer is handed over before QoPrimInit runs.
class Prims : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        GiveBuffer(1 << 16);
        QoPrimInit();
    }
    void TearDown() override {
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        MtlTest::TearDown();
    }
    // The step from vertex to vertex is the stride of the batch's format, and float indices count
    // from there: 0 to 2 are the position, while byte 16 holds u in format 0x25 but the converted
    // colour in format 5.
    static const float* Vertex(const uint8_t* start, int32_t format, int i) {
        return reinterpret_cast<const float*>(start + size_t(i) * QoPrimVtxDescs[format].stride);
    }
};

// Conversion swaps the red and blue bytes and leaves alpha alone; halving then shifts each colour
// channel down one bit, so 0x80FF4020 gives 0x802040FF, or 0x8010207F halved. The separate alpha
// byte is alpha doubled and capped: 0x40 gives 128, 0x7F gives 254, and 0x80 would give 256, so it
// stops at 255.
TEST_F(Prims, ColourConversionAndTheAlphaByte) {
    const struct {
        uint32_t in;
        int32_t halve;
        uint32_t out;
        uint8_t alphaByte;
    } cases[] = {
        {0x80FF4020u, 0, 0x802040FFu, 255}, {0x80FF4020u, 1, 0x8010207Fu, 255},
        {0x804080FFu, 0, 0x80FF8040u, 255}, {0x7F000000u, 0, 0x7F000000u, 254},
        {0x40000000u, 0, 0x40000000u, 128}, {0x00000000u, 0, 0x00000000u, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(QoPrimConvertColour(k.in, k.halve), k.out) << std::hex << k.in;
        uint8_t* p = QoPrim2dBegin(kQoPrimTypeTriList, 5, nullptr, 3, 0);
        ASSERT_NE(p, nullptr);
        // Set after the begin call, so that the case's value replaces whatever the begin call
        // chose for this batch.
        QoPrimSlots[0].halveColours = k.halve;
        QoPrimVtxColour(0, k.in);
        uint32_t written;
        // Copied out byte by byte, since the vertex is raw memory and a cast to uint32_t would
        // lean on alignment and aliasing.
        std::memcpy(&written, p + 16, 4);
        EXPECT_EQ(written, k.out);
        EXPECT_EQ(p[12 + 3], k.alphaByte);
        EXPECT_EQ(QoPrimSlots[0].write, p) << "attributes do not move the write position";
        QoPrim2dEnd(0);
    }
}

// Two opposite corners A and B are written, and the second one completes six vertices: A, (B.x,
// A.y), B, then B, (A.x, B.y), A. Texture coordinates follow the corner that supplied each axis,
// so u is 1 wherever x is 3.
TEST_F(Prims, ARectangleBecomesTwoTrianglesAndOneDrawCommand) {
    uint8_t* p = QoPrim2dBegin(kQoPrimTypeRectList, 0x25, nullptr, 2, 0);
    ASSERT_NE(p, nullptr);
    // Unit scale and zero offset switch the coordinate mapping off, so the stored positions can be
    // compared with the numbers passed in.
    QoPrimSlots[0].scaleX = QoPrimSlots[0].scaleY = 1;
    QoPrimSlots[0].offsetX = QoPrimSlots[0].offsetY = 0;
    // Attributes go in before the position, because the position call is what completes a vertex
    // and moves on.
    QoPrimVtxUV(0, 0.0f, 0.0f);
    QoPrimVtxPos2D(0, 1, 2, 0.5f);  // A
    QoPrimVtxUV(0, 1.0f, 1.0f);
    QoPrimVtxPos2D(0, 3, 4, 0.5f);  // B
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 6u);
    const float expect[6][3] = {{1, 2, 0}, {3, 2, 1}, {3, 4, 1}, {3, 4, 1}, {1, 4, 0}, {1, 2, 0}};
    for (int i = 0; i < 6; ++i) {
        const float* v = Vertex(p, 0x25, i);
        EXPECT_EQ(v[0], expect[i][0]) << i;
        EXPECT_EQ(v[1], expect[i][1]) << i;
        EXPECT_EQ(v[4], expect[i][2]) << i << " u";
    }
    // Fetched while the batch is open, to show later that the end command pushes this very record.
    QoRenderMesh* record = QoPrimSlots[0].drawRecord;
    QoPrim2dEnd(0);
    const QoDrawList& list = QoRndrScreenList()->list;
    ASSERT_GE(list.count, 3);
    EXPECT_EQ(list.current[0].code, kQoCmdMaterial);
    EXPECT_EQ(list.current[0].data, QoPrimDefaultMtl2D.material);
    EXPECT_EQ(list.current[list.count - 1].code, kQoCmdDrawMesh);
    EXPECT_EQ(list.current[list.count - 1].data, record);
    // The record counts the expanded vertices, 6, not the 2 corners the begin call was given.
    EXPECT_EQ(record->vertexCount, 6);
    EXPECT_EQ(record->primitiveType, 0);

    // A batch without vertices pushes nothing; the same material is not set again.
    const int32_t before = list.count;
    QoPrim2dBegin(kQoPrimTypeTriList, 0x25, nullptr, 0, 0);
    QoPrim2dEnd(0);
    EXPECT_EQ(list.count, before);
}

// A count of 0 opens a batch of unknown length, which keeps one vertex reserved ahead of what is
// written. Three rectangles are 18 vertices, so 19 are in use until the end call returns the extra
// one.
TEST_F(Prims, AnOpenEndedRectangleBatchGivesBackItsSpareVertex) {
    QoPrim2dBegin(kQoPrimTypeRectList, 5, nullptr, 0, 0);
    for (int r = 0; r < 3; ++r) {
        QoPrimVtxPos2D(0, float(r), 0, 0);
        QoPrimVtxPos2D(0, float(r) + 1, 1, 0);
    }
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 18u);
    EXPECT_EQ(QoPrimBuffers[5].used, 19u);
    QoPrim2dEnd(0);
    EXPECT_EQ(QoPrimBuffers[5].used, 18u);

    // A rectangle that meets the buffer's start-over is dropped whole.
    bool over = false;
    const uint32_t capacity = QoPrimBuffers[5].capacity;
    // With 18 vertices in use, this leaves 4; the open-ended begin reserves one of them, and a
    // rectangle needs 6.
    ASSERT_NE(QoPrimBufferTake(5, capacity - 18 - 4, &over), nullptr);
    QoPrim2dBegin(kQoPrimTypeRectList, 5, nullptr, 0, 0);  // 3 vertices left
    QoPrimVtxPos2D(0, 0, 0, 0);
    QoPrimVtxPos2D(0, 1, 1, 0);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 0u) << "restarted at the buffer's start";
    // The dropped rectangle is not replayed at the new start, so the caller has to write both
    // corners again to see it drawn.
    QoPrimVtxPos2D(0, 0, 0, 0);
    QoPrimVtxPos2D(0, 1, 1, 0);
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 6u);
    EXPECT_EQ(QoPrimSlots[0].start, QoPrimBuffers[5].base);
    QoPrim2dEnd(0);
}

// Mode 0 maps a 640 by 224 screen to -1..1 with y pointing up: x / 320 - 1 and 1 - y / 112, which
// puts (320, 112) at the centre. Mode 1 stores the input unchanged, and mode 2 puts (1, 1) at the
// bottom right corner, (1, -1).
TEST_F(Prims, CoordinateModesMapIntoTheViewport) {
    const struct {
        int32_t mode;
        float in[2];
        float out[2];
    } cases[] = {
        {0, {320, 112}, {0, 0}},         {0, {0, 0}, {-1, 1}}, {0, {640, 224}, {1, -1}},
        {1, {0.5f, 0.5f}, {0.5f, 0.5f}}, {2, {1, 1}, {1, -1}},
    };
    for (const auto& k : cases) {
        // Mode 0 is what an empty stack gives, so it needs no push. The push comes before the
        // begin call and the pop after the end call, which leaves the stack empty for the next
        // case.
        if (k.mode)
            QoPrimPushCoordSys(k.mode, 0);
        uint8_t* p = QoPrim2dBegin(kQoPrimTypeTriList, 5, nullptr, 1, 0);
        QoPrimVtxPos2D(0, k.in[0], k.in[1], 0);
        EXPECT_FLOAT_EQ(Vertex(p, 5, 0)[0], k.out[0]) << k.mode;
        EXPECT_FLOAT_EQ(Vertex(p, 5, 0)[1], k.out[1]) << k.mode;
        QoPrim2dEnd(0);
        if (k.mode)
            QoPrimPopCoordSys(0);
    }
    // 1/16 units: x 0 and width 10240 cover the viewport; the right half of
    // the screen takes the whole virtual screen.
    QoRndrSetViewport(0.5f, 0, 0.5f, 1, 1);
    // The result is -1 + 2 * (0.5 + 0.5 * x / 640): x = 0 lands on 0, the middle of the target,
    // and x = 640 on 1, its right edge.
    uint8_t* p = QoPrim2dBegin(kQoPrimTypeTriList, 5, nullptr, 2, 0);
    QoPrimVtxPos2D(0, 0 * 0.0625f, 0, 0);
    QoPrimVtxPos2D(0, 10240 * 0.0625f, 0, 0);
    EXPECT_FLOAT_EQ(Vertex(p, 5, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(Vertex(p, 5, 1)[0], 1.0f);
    QoPrim2dEnd(0);

    // Static, because a lambda that converts to a plain function pointer cannot capture a local;
    // it is zeroed by hand since it keeps its value if the test is repeated.
    static int s_warnings;
    s_warnings = 0;
    QoSetWarningHook([](const char*) { ++s_warnings; });
    // The stack holds seven pushed modes. The eighth push is refused with a warning, and so is the
    // eighth pop, which finds the stack empty: two warnings and a depth back at 0.
    for (int i = 0; i < 8; ++i)
        QoPrimPushCoordSys(1, 1);
    EXPECT_EQ(QoPrimSlots[1].coordDepth, 7);
    for (int i = 0; i < 8; ++i)
        QoPrimPopCoordSys(1);
    EXPECT_EQ(QoPrimSlots[1].coordDepth, 0);
    EXPECT_EQ(s_warnings, 2);
    QoSetWarningHook(nullptr);
}

// A null matrix and the shared identity record both take the identity command; a matrix of the
// caller's own gets the command carrying current and previous worlds.
TEST_F(Prims, WorldBatchesSetTheirWorldAndDrawFaded) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* material = QoMtlCreate(-1, 0);
    ASSERT_NE(material, nullptr);
    QoMtx m;
    QoMtxSetIdentity(&m);
    // Translation sits in row 3 here, while the record pushed to the list is transposed, so the 4
    // turns up at m[0][3].
    m.m[3][0] = 4;
    for (const QoMtx* matrix : {static_cast<const QoMtx*>(nullptr), &QoMtxIdentityRecord,
                                static_cast<const QoMtx*>(&m)}) {
        // The list is emptied and the per-frame state reset on each pass, so the commands counted
        // below come from this batch alone.
        QoDrawListClear(&material->renderList->list);
        QoMtlFrameReset();
        QoPrim3dBegin(kQoPrimTypeLineList, 5, material, matrix, 2, 0, 0, nullptr);
        QoPrimVtxPos(0, 0, 0, 0);
        QoPrimVtxPos(0, 1, 1, 1);
        QoRenderMesh* record = QoPrim3dEnd(0);
        ASSERT_NE(record, nullptr);
        const QoDrawList& list = material->renderList->list;
        const QoDrawCmd* c = list.current;
        ASSERT_GE(list.count, 4);
        // The world has to be set directly before the draw that uses it, hence the last command
        // but one.
        const QoDrawCmd& world = c[list.count - 2];
        EXPECT_EQ(world.code, matrix == &m ? kQoCmdWorldPrev : kQoCmdWorldIdentity);
        const auto* w = static_cast<const QoWorldPrevRecord*>(world.data);
        EXPECT_EQ(w->current.m[0][3], matrix == &m ? 4.0f : 0.0f) << "transposed";
        EXPECT_EQ(w->previous.m[0][3], w->current.m[0][3]);
        EXPECT_EQ(c[list.count - 1].code, kQoCmdDrawMeshFaded);
        EXPECT_EQ(record->primitiveType, 2);
        EXPECT_EQ(record->vertexCount, 2);
    }
    QoMtlShutdown();
}

}  // namespace

// ---------------------------------------------------------------------------
// A picture: rectangles written in 1/16 units in coordinate mode 0 and
// replayed from the screen list into a 64 x 32 target.

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/tests/screen_replay.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"
#include "platform/tests/scoped_env.h"

namespace {

namespace gfx = plat::gfx;

// Unlike the fixture above, this one leaves QoPrimInit to each test, which calls it after
// StartShaders has set the target size.
class PrimPicture : public mtl_test::MtlShaderTest {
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

TEST_F(PrimPicture, ThreeRectanglesCoverExactlyTheirPixels) {
    StartShaders(64, 32, 6);
    QoPrimInit();

    // Pixels (x0, y0) to (x1, y1), ends excluded; a pixel is 160 by 112 units.
    const int rects[3][4] = {{2, 3, 10, 8}, {20, 0, 21, 32}, {40, 20, 64, 26}};
    ASSERT_NE(QoPrim2dBegin(kQoPrimTypeRectList, 5, nullptr, 0, 0), nullptr);
    for (const auto& r : rects) {
        QoPrimVtxColour(0, 0x80FFFFFFu);
        // A pixel is 10 by 7 screen units (160 / 16 and 112 / 16), so pixel corner (2, 3) is
        // written as (20, 21). Edges fall between pixels, half a pixel from the nearest centres,
        // which leaves no doubt about what is covered.
        QoPrimVtxPos2D(0, float(r[0] * 160) * 0.0625f, float(r[1] * 112) * 0.0625f, 0.5f);
        QoPrimVtxColour(0, 0x80FFFFFFu);
        QoPrimVtxPos2D(0, float(r[2] * 160) * 0.0625f, float(r[3] * 112) * 0.0625f, 0.5f);
    }
    EXPECT_EQ(QoPrimSlots[0].vertexCount, 18u);
    QoRenderMesh* record = QoPrimSlots[0].drawRecord;
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->layout, nullptr);
    EXPECT_EQ(record->streams.Count(), 1u);
    QoPrim2dEnd(0);
    constexpr uint32_t kClear = 0xFF102030u;
    screen_replay::Replay(kClear);

    const std::vector<uint32_t> pixels = screen_replay::Pixels(64, 32);
    // Checked ahead of the pixels, so that a refused buffer or a skipped draw shows up as such and
    // not just as a wrong picture.
    EXPECT_EQ(QoRndrBufferRefusals.load(), 0u);
    EXPECT_EQ(QoRndrDrawState.skip, 0);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            bool inside = false;
            for (const auto& r : rects)
                inside |= x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
            // Alpha is masked off; white rectangles differ from the clear colour in the other
            // three bytes.
            const bool drawn = (pixels[size_t(y) * 64 + x] & 0xFFFFFFu) != (kClear & 0xFFFFFFu);
            // The counter moves on each mismatch, but just the first eight are printed.
            if (drawn != inside && wrong++ < 8)
                ADD_FAILURE() << x << ", " << y << (inside ? " not drawn" : " drawn");
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

// The default 2-D material shows the vertex colours: untextured batches halve
// them and the shaders double them again, so only the lowest bit is lost.
TEST_F(PrimPicture, DefaultMaterialShowsTheVertexColours) {
    StartShaders(32, 16, 6);
    QoPrimInit();
    // Halving and doubling clears the lowest bit: 0xFF becomes 0x7F and then 0xFE, while even
    // values such as 0x80 come back whole.
    const struct {
        int32_t format;
        uint32_t colour;  // engine order: red in the low byte
        uint32_t shown;   // A8R8G8B8
    } cases[] = {
        {0x25, 0xFFC04020u, 0xFF2040C0u},
        {5, 0xFF10FF80u, 0xFF80FE10u},
        {0x25, 0xFF000000u, 0xFF000000u},
    };
    for (const auto& c : cases) {
        ASSERT_NE(QoPrim2dBegin(kQoPrimTypeRectList, c.format, nullptr, 2, 0), nullptr);
        QoPrimVtxColour(0, c.colour);
        QoPrimVtxPos2D(0, 0.0f, 0.0f, 0.5f);
        QoPrimVtxColour(0, c.colour);
        // The two corners span the whole 640 by 224 screen, so every pixel must show the colour;
        // the clear colour matches none of the cases, and a gap would count as wrong.
        QoPrimVtxPos2D(0, 640.0f, 224.0f, 0.5f);
        QoPrim2dEnd(0);
        screen_replay::Replay(0xFF203040u);
        const std::vector<uint32_t> pixels = screen_replay::Pixels(32, 16);
        int32_t wrong = 0;
        for (uint32_t p : pixels)
            wrong += p != c.shown;
        EXPECT_EQ(wrong, 0) << std::hex << "format " << c.format << ": " << pixels[0];
    }
}

}  // namespace
