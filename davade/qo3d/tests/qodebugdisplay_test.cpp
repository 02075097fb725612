// The renderer's debug displays: the occluder display in its screen-space and
// world-space forms, the exposure and occlusion panels, and the renderer's
// counters as the draws replayed count them.
#include "davade/qo3d/qodebugpanels.h"
#include "davade/qo3d/qooccluderdraw.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostexposure.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/prim_capture.h"

#include <string>
#include <vector>

namespace {

using prim_capture::Batch;

// Repeats the display's own colour sequence so that a test can predict it. The seed steps modulo
// 2^32 and keeps its own top byte; only the returned colour has its alpha forced to full. From
// seed 0 the first step gives 0x3C6EF35F, returned as 0xFF6EF35F.
uint32_t DisplayNextColour(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed | 0xFF000000u;
}

// Gives each test a list of four occluders and debug displays in their starting state. The list
// points into the fixture's own arrays, so a test changes what is drawn by editing the order, the
// count or the prepared flag.
class DebugDisplay : public prim_capture::ScreenTest {
protected:
    QoOccluder items[4] = {};
    int32_t order[4] = {};
    QoOccluderList list = {};

    void SetUp() override {
        ScreenTest::SetUp();
        Reset();
        // Four occluders: 0 has a corner behind the eye, 1 to 3 are seen.
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t c = 0; c < 4; ++c) {
                // Every corner gets its own number, so a mixed-up occluder or corner shows in the
                // vertices. Corner 3 of occluder 2 has v = 23: its world position is (23, 23.5,
                // 23.25) and its screen x and y are 0.23 and -0.23.
                const float v = float(10 * k + c);
                items[k].corners[c] = {v, v + 0.5f, v + 0.25f, 1.0f};
                items[k].screenCorners[c] = {v / 100.0f, -v / 100.0f, 0.5f, 2.0f};
                items[k].minW = 1.0f;
                items[k].maxW = 2.0f;
            }
        // A negative smallest w is what marks a corner as behind the eye; the largest w stays at
        // 2.
        items[0].minW = -0.5f;
        list.items = items;
        list.order = order;
        list.capacity = 4;
        list.count = 4;
    }
    void TearDown() override {
        Reset();
        ScreenTest::TearDown();
    }
    // The displays, the exposure, the occlusion manager and the counters keep global state. It is
    // reset both before and after each test, so nothing leaks in from an earlier test or out to a
    // later one.
    static void Reset() {
        QoDebugPaletteResetForTests();
        QoOccluderDisplayResetForTests();
        QoDebugPanelsResetForTests();
        QoMainExposureResetForTests();
        QoOcclusionResetForTests();
        QoRndrCountersClear();
    }
};

// ---------------------------------------------------------------------------
// The occluder display

// Prepared: the order's visible entries in clip space, skipping -1, an index
// outside the submitted ones and a corner behind the eye.
TEST_F(DebugDisplay, PreparedListsDrawTheirVisibleOccludersInClipSpace) {
    list.prepared = 1;
    // Of the four entries only the 2 is drawn: -1 is an empty entry, occluder 0 has a smallest w
    // of -0.5, and 7 is not below the count of 4. That leaves one batch of six vertices.
    const int32_t entries[4] = {2, -1, 0, 7};
    std::copy(entries, entries + 4, order);
    QoOccluderListDraw(&list, 0);
    const std::vector<Batch> batches = prim_capture::ScreenBatches();
    ASSERT_EQ(batches.size(), 1u);
    const Batch& b = batches[0];
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.format, 5);
    // The first index of the material table is 0 for the screen-space form and 1 for the world
    // form; the second is the switch passed to the draw.
    EXPECT_EQ(b.material, QoOccluderDisplay.materials[0][0]);
    ASSERT_EQ(b.vertices.size(), 6u);
    uint32_t seed = 0;
    const uint32_t colour = prim_capture::Stored(DisplayNextColour(&seed), b.material);
    // The four corners become two triangles that share the edge from corner 0 to corner 2.
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const QoVec4& p = items[2].screenCorners[corners[i]];
        // The screen corners are passed on as they are, without a division by their w of 2: corner
        // 1 has x = 0.21 and the vertex has 0.21 too.
        EXPECT_EQ(b.vertices[i].x, p.x) << i;
        EXPECT_EQ(b.vertices[i].y, p.y) << i;
        EXPECT_EQ(b.vertices[i].z, p.z) << i;
        EXPECT_EQ(b.vertices[i].colour, colour) << i;
    }
    // The seed has moved by exactly one step, so the skipped entries used up no colour.
    EXPECT_EQ(QoOccluderDisplay.colourSeed, seed);
    EXPECT_EQ(QoPrimSlots[0].coordDepth, 0);  // the coordinate mode is popped
}

// Not prepared: every submitted occluder at its world corners, in the world
// material's list; the colours carry on from one display to the next.
TEST_F(DebugDisplay, WorldFormDrawsEverySubmittedOccluderInNewColours) {
    // The fourth occluder lies past the count and must not appear: 3 occluders of 6 vertices give
    // the 18 checked below.
    list.count = 3;
    QoOccluderListDraw(&list, 1);
    QoMaterial* m = QoOccluderDisplay.materials[1][1];
    ASSERT_NE(m, nullptr);
    std::vector<Batch> batches = prim_capture::Batches(m->renderList->list);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 18u);
    uint32_t seed = 0;
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t colour = prim_capture::Stored(DisplayNextColour(&seed), m);
        // Occluder k owns the six vertices from 6k on. In the corner order 0, 1, 2, 2, 3, 0,
        // vertex 4 is corner 3 and vertex 5 is corner 0 again.
        const prim_capture::Vertex* v = &batches[0].vertices[size_t(6 * k)];
        EXPECT_EQ(v[0].x, items[k].corners[0].x);  // behind the eye or not
        EXPECT_EQ(v[4].y, items[k].corners[3].y);
        EXPECT_EQ(v[5].z, items[k].corners[0].z);
        EXPECT_EQ(v[2].colour, colour);
    }
    // Taken now, because the next capture replaces the batches. The second display adds its batch
    // behind the first in the same list, and its first colour is the fourth of the sequence.
    const uint32_t first = batches[0].vertices[0].colour;
    QoOccluderListDraw(&list, 1);
    batches = prim_capture::Batches(m->renderList->list);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_NE(batches[1].vertices[0].colour, first);
    // Nothing submitted, or no list: nothing drawn.
    list.count = 0;
    QoOccluderListDraw(&list, 1);
    QoOccluderListDraw(nullptr, 1);
    EXPECT_EQ(prim_capture::Batches(m->renderList->list).size(), 2u);
}

// ---------------------------------------------------------------------------
// The occlusion panel

TEST_F(DebugDisplay, OcclusionPanelPrintsTheCountsTwice) {
    QoOcclusionManager& m = QoOcclusionMgr;
    // The manager gets a copy of the list record, which still points at the fixture's occluders.
    // Its count of 4 is the number the panel prints.
    m.lists[0] = list;
    m.test = &m.lists[0];
    // The panel works out the visible count as queries less occluded ones, here 7 - 7 = 0.
    m.testsThisFrame = 7;
    m.hitsThisFrame = 7;
    QoOcclusionPanelHidden = 0;
    QoOcclusionPanelDraw(&m);  // the manager is off
    m.enabled = m.active = 1;
    // With the manager now running, the hidden flag alone has to keep the panel from printing.
    QoOcclusionPanelHidden = 1;
    QoOcclusionPanelDraw(&m);
    EXPECT_TRUE(prim_capture::Prints().empty());

    QoOcclusionPanelHidden = 0;
    QoOcclusionPanelDraw(&m);
    const std::string line = "Occluders :  4, Queries :  7, Occluded :  7, Visible :  0";
    EXPECT_EQ(prim_capture::PrintedTexts(), (std::vector<std::string>{line, line}));
    ASSERT_EQ(prim_capture::Prints().size(), 2u);
    // The first print is the shadow, in half-transparent black and 16 units further along both
    // axes. The coloured text comes second so that it lies on top.
    EXPECT_EQ(prim_capture::Prints()[0].x, 112.0f);
    EXPECT_EQ(prim_capture::Prints()[0].y, 112.0f);
    EXPECT_EQ(prim_capture::Prints()[0].colour, 0x80000000u);
    EXPECT_EQ(prim_capture::Prints()[1].x, 96.0f);
    EXPECT_EQ(prim_capture::Prints()[1].y, 96.0f);
    EXPECT_EQ(prim_capture::Prints()[1].colour, 0xff00ffffu);
    EXPECT_EQ(QoPrimGetScreenMode(), 1);
    EXPECT_TRUE(prim_capture::ScreenBatches().empty());

    // With the occluder display: the occluders follow, with switch 0.
    QoOccluderDisplayOn = 1;
    // The list is not prepared, so the panel draws the world form. Materials are made on first
    // use, which is why the null checks can tell which switch was passed.
    QoOcclusionPanelDraw(&m);
    EXPECT_NE(QoOccluderDisplay.materials[1][0], nullptr);
    EXPECT_EQ(QoOccluderDisplay.materials[1][1], nullptr);
    // The manager's own display takes switch 1, and only while it runs.
    QoOcclusionDrawOccluders();
    EXPECT_NE(QoOccluderDisplay.materials[1][1], nullptr);
    // Each occluder drawn steps the seed, so an unchanged seed shows that nothing was drawn while
    // the manager is enabled but not active.
    const uint32_t seed = QoOccluderDisplay.colourSeed;
    m.active = 0;
    QoOcclusionDrawOccluders(&m);
    EXPECT_EQ(QoOccluderDisplay.colourSeed, seed);
}

// ---------------------------------------------------------------------------
// The exposure panel

TEST_F(DebugDisplay, ExposurePanelLegendValuesAndHistogram) {
    QoMainFilterExposure& e = QoMainExposure;
    QoExposurePanelDraw(&e);  // exposure control not active
    EXPECT_TRUE(prim_capture::PrintedTexts().empty());
    EXPECT_TRUE(prim_capture::ScreenBatches().empty());

    e.active = 1;
    e.minLuminance = 0.5f;
    e.maxLuminance = 2.0f;
    e.hdrRange = 4.0f;
    e.idealFactor = 0.5f;
    e.idealScale = 2.5f;
    e.realLuminance = 1.5f;
    e.exposureScale = 2.0f;
    e.queryCount = 3;
    e.queryResults[0] = 0.25f;
    e.queryResults[1] = 1.0f;  // clamped to the panel's height
    e.queryResults[2] = 0.0f;
    QoExposurePanelDraw(&e);
    const std::vector<std::string> texts = prim_capture::PrintedTexts();
    // Five scale numbers come first, then three values, then the seven legend texts. The legend
    // therefore starts at index 8, which the loop below relies on.
    const std::vector<std::string> want = {"0",
                                           "1",
                                           "2",
                                           "3",
                                           "4",
                                           "1.500",
                                           "4.000",
                                           "1.250",
                                           "Exposure Control",
                                           "Visible range",
                                           "Non-visible HDR range",
                                           "Min/Max luminance",
                                           "Ideal camera luminance",
                                           "Real luminance",
                                           "Luminance query results"};
    EXPECT_EQ(texts, want);
    // Legend: the texts in their colours (ARGB), 0.0375 right of the box and
    // 0.02 below its top, in screen mode 3.
    const uint32_t colours[7] = {0xff646464u, 0xffc83232u, 0xff641414u, 0xffc86464u,
                                 0xff00ffffu, 0xffff00ffu, 0xff0000ffu};
    for (int i = 0; i < 7; ++i) {
        const prim_capture::Print& p = prim_capture::Prints()[8 + size_t(i)];
        EXPECT_EQ(p.colour, colours[i]) << p.text;
        // Screen mode 3 counts from 0 to 1 with y downwards, while the prints hold -1 to 1 with y
        // upwards. For the first entry x is 2 * 0.0675 - 1 = -0.865 and y is -(2 * 0.12 - 1) =
        // 0.76; each further entry is 0.1 lower.
        EXPECT_FLOAT_EQ(p.x, 2.0f * 0.0675f - 1.0f) << p.text;
        EXPECT_FLOAT_EQ(p.y, -(2.0f * (0.1f + 0.05f * float(i) + 0.02f) - 1.0f)) << p.text;
    }
    EXPECT_EQ(QoPrimGetScreenMode(), 1);

    // The histogram in both panels: a blue bar per result and the lines
    // joining their tops, the first from the panel's start, the last to its
    // end (the last blue box is the legend's). The bars' heights: 0.5, 1
    // (clamped) and 0 of the panel's.
    QoMaterial* mtl = QoDebugOverlayMaterial();
    const uint32_t blue = prim_capture::Stored(QoPrimConvertColour(0xff0000ffu, 0), mtl);
    const std::vector<Batch> all = prim_capture::ScreenBatches();
    std::vector<Batch> bars, lines;
    for (const Batch& b : prim_capture::WithColour(all, blue))
        (b.kind == 2 ? lines : bars).push_back(b);
    // Three results in two panels give 6 bars, and the legend's box makes 7. Three results need
    // four joining lines, so two panels give 8.
    ASSERT_EQ(bars.size(), 7u);
    ASSERT_EQ(lines.size(), 8u);
    // The panel is 0.15 of the 224 units of screen height, or 33.6, so the first bar is 16.8 high.
    EXPECT_FLOAT_EQ(bars[0].Height(), 0.5f * 0.15f * 224.0f);
    EXPECT_FLOAT_EQ(bars[1].Height(), 0.15f * 224.0f);
    EXPECT_EQ(bars[2].Height(), 0.0f);
    // The panel runs from 0.3 to 0.7 of the width and is shared by three equal columns. The middle
    // of the second is at 0.3 + 0.4 * 1.5 / 3 = 0.5, or 320 of 640.
    EXPECT_FLOAT_EQ(bars[1].Left() + bars[1].Width() / 2, (0.3f + 0.4f * 1.5f / 3.0f) * 640.0f);
    EXPECT_FLOAT_EQ(lines[0].vertices[0].x, 0.3f * 640.0f);
    // The main panel's four lines come first, so index 3 is its closing line, which ends at the
    // panel's right edge.
    EXPECT_FLOAT_EQ(lines[3].vertices[1].x, 0.7f * 640.0f);
    EXPECT_FLOAT_EQ(lines[3].vertices[1].y, 0.27f * 224.0f);
    // The frame of the main panel.
    const uint32_t frame = prim_capture::Stored(QoPrimConvertColour(0xff282828u, 0), mtl);
    const std::vector<Batch> frames = prim_capture::WithColour(all, frame);
    ASSERT_EQ(frames.size(), 2u);
    // The frame stands out 0.004 on each side of the panel: it starts at 0.3 - 0.004 = 0.296 and
    // is 0.4 + 0.008 = 0.408 wide.
    EXPECT_FLOAT_EQ(frames[0].Left(), 0.296f * 640.0f);
    EXPECT_FLOAT_EQ(frames[0].Width(), 0.408f * 640.0f);
}

// With no luminance queries each histogram is one closing line.
TEST_F(DebugDisplay, NoQueriesLeaveOneClosingLinePerPanel) {
    // The query count stays at 0 from the reset. A histogram has one line more than it has
    // results, so one line per panel remains.
    QoMainExposure.active = 1;
    QoMainExposure.hdrRange = 2.0f;
    QoExposurePanelDraw(&QoMainExposure);
    QoMaterial* mtl = QoDebugOverlayMaterial();
    const uint32_t blue = prim_capture::Stored(QoPrimConvertColour(0xff0000ffu, 0), mtl);
    std::vector<Batch> lines;
    for (const Batch& b : prim_capture::WithColour(prim_capture::ScreenBatches(), blue))
        if (b.kind == 2)
            lines.push_back(b);
    ASSERT_EQ(lines.size(), 2u);
    // The second line belongs to the smaller panel, which spans 0.75 to 0.95 of the width, or 480
    // to 608.
    EXPECT_FLOAT_EQ(lines[1].vertices[0].x, 0.75f * 640.0f);
    EXPECT_FLOAT_EQ(lines[1].vertices[1].x, 0.95f * 640.0f);
    EXPECT_FLOAT_EQ(lines[1].vertices[1].y, 0.25f * 224.0f);
}

TEST_F(DebugDisplay, LegendEntryWithAndWithoutItsBox) {
    // Entries are placed in fractions of the screen, so the caller has to push mode 3 around them
    // and pop it afterwards.
    QoPrimPushScreenMode(3);
    QoDebugLegendEntry(0.5f, 0.25f, 0xff00ff00u, "entry", 1);
    QoDebugLegendEntry(0.5f, 0.5f, 0xff00ff00u, "plain", 0);
    QoPrimPopScreenMode();
    const std::vector<Batch> boxes = prim_capture::ScreenBatches();
    // Both boxes come from the first entry: a dark backing, drawn first so that it lies
    // underneath, and the coloured box on top. The second entry passes 0 and adds only its text.
    ASSERT_EQ(boxes.size(), 2u);
    QoMaterial* mtl = QoDebugOverlayMaterial();
    // The backing starts 0.0025 left of the entry's x, at 0.4975 * 640 = 318.4.
    EXPECT_FLOAT_EQ(boxes[0].Left(), 0.4975f * 640.0f);
    EXPECT_NEAR(boxes[0].Width(), 0.03f * 640.0f, 1e-4f);
    EXPECT_EQ(boxes[0].Colour(), prim_capture::Stored(QoPrimConvertColour(0xff141414u, 0), mtl));
    EXPECT_FLOAT_EQ(boxes[1].Top(), 0.25f * 224.0f);
    EXPECT_FLOAT_EQ(boxes[1].Height(), 0.025f * 224.0f);
    EXPECT_EQ(boxes[1].Colour(), prim_capture::Stored(QoPrimConvertColour(0xff00ff00u, 0), mtl));
    EXPECT_EQ(prim_capture::PrintedTexts(), (std::vector<std::string>{"entry", "plain"}));
    // The text stands 0.0375 right of and 0.02 below the entry's position, so 0.5 and 0.25 become
    // 0.5375 and 0.27, printed at 0.075 and 0.46.
    EXPECT_FLOAT_EQ(prim_capture::Prints()[0].x, 2.0f * 0.5375f - 1.0f);
    EXPECT_FLOAT_EQ(prim_capture::Prints()[0].y, -(2.0f * 0.27f - 1.0f));
}

// ---------------------------------------------------------------------------
// The renderer's counters

TEST_F(DebugDisplay, ReplayedDrawsAreCountedByLayerAndCall) {
    MakeMtlDevice(16, 16, 6);
    QoD3DDrawPrimitive(4, 0, 1);
    QoD3DDrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
    QoD3DDrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
    EXPECT_EQ(QoRndrCounterGet(kQoCountDraws), 1);
    EXPECT_EQ(QoRndrCounterGet(kQoCountIndexedDraws), 2);

    QoMaterial* opaque = QoMtlCreate(-1, 0);
    QoMaterial* blended = QoMtlCreate(-1, 0);
    ASSERT_NE(blended, nullptr);
    QoMtlSetBlendMode(blended, 1);
    // The sort layer is checked only after the update, and the counters below depend on it: the
    // opaque layer counts as opaque, the blended material's layer as transparent.
    QoMtlUpdate(opaque);
    QoMtlUpdate(blended);
    ASSERT_EQ(opaque->sortLayer, kQoMtlLayerOpaque);
    ASSERT_NE(blended->sortLayer, kQoMtlLayerOpaque);
    QoRenderMesh blank{};
    QoRenderMesh mesh{};
    // The vertex count is the only difference between the two meshes. At 0 a mesh counts as blank
    // and is left out of the total, so three draws give 2 geoms, 1 opaque, 1 transparent and 1
    // blank.
    mesh.vertexCount = 3;
    QoRndrDrawState.material = opaque;
    QoCmdDrawMesh(&mesh);
    QoCmdDrawMesh(&blank);
    QoRndrDrawState.material = blended;
    QoCmdDrawMesh(&mesh);
    EXPECT_EQ(QoRndrCounterGet(kQoCountGeoms), 2);
    EXPECT_EQ(QoRndrCounterGet(kQoCountOpaqueGeoms), 1);
    EXPECT_EQ(QoRndrCounterGet(kQoCountTransGeoms), 1);
    EXPECT_EQ(QoRndrCounterGet(kQoCountBlankGeoms), 1);
    // The draw state is global, so the test's material is taken out of it before the test ends.
    QoRndrDrawState.material = nullptr;
    QoRndrCountersClear();
    EXPECT_EQ(QoRndrCounterGet(kQoCountGeoms), 0);
}

}  // namespace
