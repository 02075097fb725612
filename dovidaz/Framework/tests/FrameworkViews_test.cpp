/*
 * Tests how a set of views is sorted, turned into a list of render commands and walked. A list is
 * built by hand, by default or from the active views, and the walk then leaves its marks in three
 * places that the tests read: the log of a recording thing, the render trace and the draw lists.
 * The helpers turn those into strings and vectors that can be compared whole. Rendering state is
 * global, so the fixture resets it both before and after each test.
 */
#include "dovidaz/Framework/FrameworkViews.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"

namespace {

using namespace framework_test;

// A command list as "code" or "code:parameter" for codes 8 and 10.
std::string ViewsListText(const RenderCommandList& list) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        const RenderCommand& c = list.commands[i];
        if (!text.empty())
            text += ' ';
        text += std::to_string(c.code);
        // Operands of the other codes stay out of the text. PushCode leaves the old operand word
        // in place, so printing it would make two lists with the same commands look different.
        if (c.code == kRenderCmdSelectView)
            text += ":" + std::to_string(c.parameter);
        if (c.code == kRenderCmdScaledViewport)
            text += ":" + std::to_string(c.A()) + "," + std::to_string(c.B());
    }
    return text;
}

std::vector<uint8_t> ViewsTraceOps() {
    std::vector<uint8_t> ops;
    // The trace count is held to the size of the entry array as well, so a count above
    // kQoRenderTraceMax can't lead to a read past its end.
    for (int32_t i = 0; i < QoRenderTrace.count && i < kQoRenderTraceMax; ++i)
        ops.push_back(QoRenderTrace.entries[i].op);
    return ops;
}

// The draw commands of 2-D batches in the screen list this frame.
std::vector<const QoRenderMesh*> ViewsMaskDraws() {
    std::vector<const QoRenderMesh*> draws;
    const QoDrawList& list = QoRndrScreenList()->list;
    // Indexing from current covers the whole list only while the first block is also the current
    // one. In any other state the result is empty.
    if (list.first && list.first == list.current)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.current[i].code == kQoCmdDrawMesh)
                draws.push_back(static_cast<const QoRenderMesh*>(list.current[i].data));
    return draws;
}

// The meshes drawn by the views' slots (each pass closes what the screen list
// held and goes to a slot), then by the screen list.
std::vector<const QoRenderMesh*> ViewsPassDraws() {
    std::vector<const QoRenderMesh*> draws;
    auto walk = [&](const QoDrawCmd* c) {
        // The step limit ends the walk even if the jumps form a loop or the end command is absent.
        for (int32_t steps = 0; c && steps < 100000; ++steps) {
            if (c->kind == kQoCmdKindEnd)
                return;
            // A jump's data is the address where the commands go on, so the walk moves there
            // without the increment below.
            if (c->kind == kQoCmdKindJump) {
                c = static_cast<const QoDrawCmd*>(c->data);
                continue;
            }
            if (c->code == kQoCmdDrawMesh)
                draws.push_back(static_cast<const QoRenderMesh*>(c->data));
            ++c;
        }
    };
    // Slots are read view by view and in slot order, which fixes the order of the result. A slot
    // with no list is passed over.
    for (int32_t v = 0; v < kQoEngineViews; ++v)
        for (int32_t slot = 0; slot < kQoEngineViewSlots; ++slot)
            if (const QoDrawList* list = QoEngineViewBuildSlots(v)[slot])
                walk(list->first);
    const std::vector<const QoRenderMesh*> screen = ViewsMaskDraws();
    draws.insert(draws.end(), screen.begin(), screen.end());
    return draws;
}

// Vertex i of the last batch of slot 0 (format 5), back in virtual-screen units.
struct ViewsVertex {
    float x, y, z;
};
// Undoes the mapping to the -1 to 1 range: x of -1 and 1 becomes 0 and 640, y of 1 and -1 becomes
// 0 and 224. Views are placed on a screen 448 high, so their vertical positions come out halved
// here: a centre at 112 lies near 56.
ViewsVertex ViewsMaskVertex(int32_t i) {
    const float* p =
        reinterpret_cast<const float*>(QoPrimSlots[0].start + size_t(i) * QoPrimVtxDescs[5].stride);
    return {(p[0] + 1.0f) * 320.0f, (1.0f - p[1]) * 112.0f, p[2]};
}

// Gives the render buffer real memory and brings the primitive slots, engine views, passes,
// cameras and framework views to a known state around each test.
class Views : public FrameworkTest {
protected:
    std::vector<uint8_t> bufferMemory;

    void SetUp() override {
        FrameworkTest::SetUp();
        QoRenderBufferResetForTests();
        QoPrimSlotsResetForTests();
        // The memory is twice the 131,072 bytes named in QoRenderBufferInit, plus 16. It is a
        // member because the render buffer goes on using it after SetUp returns.
        bufferMemory.assign((1u << 18) + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        QoRenderBufferInit(&cursor, &end, 1u << 17);
        QoPrimInit();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraPoolResetForTests();
        QoCameraResetForTests();
        FrameworkViewsResetForTests();
    }
    // The buffer and slots are reset while bufferMemory still exists, since members are destroyed
    // only after TearDown. The base class comes last, in the reverse of SetUp.
    void TearDown() override {
        QoPrimSlotsResetForTests();
        QoRenderBufferResetForTests();
        FrameworkViewsResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraPoolResetForTests();
        QoCameraResetForTests();
        FrameworkTest::TearDown();
    }
    FrameworkViewSet& Set() { return framework->views; }

    // Meta-manager with one recording thing (rendering in every phase) in
    // the Global manager.
    RecThing* RenderingThing() {
        Meta().Init();
        // Both managers are emptied first, so that the log holds nothing but what the new thing
        // records. Its mask 0xFFF has bits 0 to 11 set, and 11 is the highest phase these tests
        // expect.
        Meta().systemManager->ClearThings();
        Meta().globalManager->ClearThings();
        auto* thing = new RecThing("t", 0, 0xFFF);
        Meta().globalManager->AddThing(thing);
        return thing;
    }
};

TEST_F(Views, ViewsStartWholeScreenAndStartUpMakesViewZeroActive) {
    FrameworkViewSet fresh;
    for (int32_t i = 0; i < kFrameworkViews; ++i) {
        const FrameworkView& v = fresh.views[i];
        EXPECT_EQ(v.id, i);
        EXPECT_EQ(v.flags, kFrameworkViewPhase3 | kFrameworkViewPhases01);
        EXPECT_EQ(v.drawOrder, 255u);
        EXPECT_EQ(fresh.order[i], kFrameworkViewOrderNone);
    }
    FrameworkViewsStartUp(&fresh);
    EXPECT_TRUE(fresh.views[0].IsActive());
    EXPECT_EQ(fresh.views[0].drawOrder, 0u);
    EXPECT_EQ(fresh.list.count, 21);
    EXPECT_EQ(fresh.list.state, 2);
    // The active pointer aims into the set's own command array, so the set must stay alive at the
    // same address while the list is in use.
    EXPECT_EQ(fresh.active, fresh.list.commands);
    EXPECT_EQ(ViewsListText(fresh.list), "1 4 8:0 9 11 16 17 18 2 1 21 22 2 1 19 2 1 7 20 2 26");
}

// A view set back to its defaults covers the whole screen, is disabled and
// keeps its camera index and its flag bits beyond the first four.
TEST_F(Views, ADefaultViewIsTheWholeScreenDisabled) {
    FrameworkView v;
    v.id = 2;
    v.centreX = 100.0f;
    v.centreY = 50.0f;
    v.width = 20.0f;
    v.height = 10.0f;
    v.maskKind = 2;
    // Bits on both sides of the boundary are set: SetDefault has to drop the active and overlay
    // bits from the low four and put the two phase bits there, while 0xF0 survives.
    v.flags = 0xF0u | kFrameworkViewActive | kFrameworkViewOverlayPass;
    v.drawOrder = 3;
    EXPECT_EQ(&v.SetDefault(), &v);
    EXPECT_EQ(v.id, 2);
    EXPECT_EQ(v.maskKind, 0);
    EXPECT_EQ(v.flags, 0xF0u | kFrameworkViewPhase3 | kFrameworkViewPhases01);
    EXPECT_FALSE(v.IsActive());
    EXPECT_EQ(v.drawOrder, 255u);
    v.SetViewport();
    const float* r = QoRndrViewportState.requested;
    EXPECT_EQ((std::vector<float>{r[0], r[1], r[2], r[3]}),
              (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
}

// Lists built by hand: pairs pack the first value in the low half, a code
// pushed alone keeps the operand an earlier list left, and the default list
// comes out as the start-up's.
TEST_F(Views, ListsBuiltByHandEndWithTheirEndCommand) {
    RenderCommand pair = {};
    // As 16-bit halves, -1 is 0xFFFF and 500 is 0x01F4, which gives 0x01F4FFFF. Reading the low
    // half back must extend the sign, or A() would return 65535.
    pair.SetPair(kRenderCmdScaledViewport, -1, 500);
    EXPECT_EQ(uint32_t(pair.parameter), 0x01F4FFFFu);
    EXPECT_EQ(pair.A(), -1);
    EXPECT_EQ(pair.B(), 500);

    RenderCommandList list;
    EXPECT_EQ(list.count, 0);
    // The state goes from 0 for a new list to 1 after Begin and 2 after End. Begin also starts the
    // count again at 0, so one list can be rebuilt many times.
    EXPECT_EQ(list.state, 0);
    list.Begin();
    EXPECT_EQ(list.state, 1);
    list.End();
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.state, 2);
    EXPECT_EQ(list.commands[0].code, kRenderCmdEnd);
    EXPECT_EQ(list.commands[0].parameter, 0);

    list.Begin();
    list.PushValue(kRenderCmdSelectView, 7);
    list.PushPair(kRenderCmdMaskGrown, -1, 500);
    list.Push(pair);
    list.End();
    EXPECT_EQ(ViewsListText(list), "8:7 15 10:-1,500 26");
    // The text shows no operand for code 15, so the pair pushed with it is checked on its own.
    EXPECT_EQ(uint32_t(list.commands[1].parameter), 0x01F4FFFFu);
    list.Begin();
    list.PushCode(kRenderCmdViewport);
    EXPECT_EQ(list.commands[0].code, kRenderCmdViewport);
    EXPECT_EQ(list.commands[0].parameter, 7) << "the operand word stays";

    RenderCommandList reference;
    reference.SetDefault();
    list.Begin();
    // The loop leaves out the last reference command, because End adds it: 20 pushes and the end
    // make 21.
    for (int32_t i = 0; i + 1 < reference.count; ++i) {
        const RenderCommand& c = reference.commands[i];
        // A select needs its operand written. Position 2 of this list still holds the pair -1, 500
        // from before, and the reference selects there, so PushCode alone would leave 32833535
        // instead of 0.
        if (c.code == kRenderCmdSelectView)
            list.PushValue(c.code, 0);
        else
            list.PushCode(c.code);
    }
    list.End();
    EXPECT_EQ(ViewsListText(list), ViewsListText(reference));
    EXPECT_EQ(list.count, 21);
}

// Pushes stop at 255 commands so that the end always has its place; a list
// filled to 256 by Append ends in place of its last command.
TEST_F(Views, PushesPastTheListLeaveRoomForTheEnd) {
    RenderCommandList list;
    list.Begin();
    for (int32_t i = 0; i < kRenderCommandMax + 10; ++i)
        list.PushValue(kRenderCmdSelectView, i);
    EXPECT_EQ(list.count, kRenderCommandMax - 1);
    // The earliest pushes are the ones kept: operands 0 to 254 are stored, and the later ones are
    // dropped without disturbing them.
    EXPECT_EQ(list.commands[kRenderCommandMax - 2].parameter, kRenderCommandMax - 2);
    // The other three ways to push must respect the same limit, so the count may not move.
    list.PushCode(kRenderCmdViewport);
    list.PushPair(kRenderCmdMaskGrown, 1, 2);
    list.Push({kRenderCmdCamera, 0});
    EXPECT_EQ(list.count, kRenderCommandMax - 1);
    list.End();
    EXPECT_EQ(list.count, kRenderCommandMax);
    EXPECT_EQ(list.commands[kRenderCommandMax - 1].code, kRenderCmdEnd);

    RenderCommandList full;
    full.Begin();
    for (int32_t i = 0; i < kRenderCommandMax; ++i)
        full.Append(kRenderCmdPhase5);
    full.End();
    EXPECT_EQ(full.count, kRenderCommandMax);
    EXPECT_EQ(full.state, 2);
    EXPECT_EQ(full.commands[kRenderCommandMax - 2].code, kRenderCmdPhase5);
    EXPECT_EQ(full.commands[kRenderCommandMax - 1].code, kRenderCmdEnd);
}

TEST_F(Views, ActiveViewsSortByDrawOrderThenIndex) {
    FrameworkViewSet set;
    EXPECT_EQ(set.SortActiveViews(), 0);
    for (int32_t entry : set.order)
        EXPECT_EQ(entry, kFrameworkViewOrderNone);

    // The second case runs 1, 3, 0, 2: view 1 has draw order 0, view 3 has 1, and views 0 and 2
    // tie at 2. In the last case the low bytes are 0xff and 0, which puts view 1 ahead of view 0.
    const struct {
        uint32_t drawOrder[4];
        uint32_t activeMask;
        std::vector<int32_t> order;
    } cases[] = {
        {{0, 0, 0, 0}, 0xF, {0, 1, 2, 3}},  // ties go to the lower index
        {{2, 0, 2, 1}, 0xF, {1, 3, 0, 2}},
        {{5, 5, 0, 0}, 0x6, {2, 1}},
        {{0x1ff, 0x100, 0, 0}, 0x3, {1, 0}},  // only the low byte counts
    };
    for (const auto& c : cases) {
        for (int32_t i = 0; i < kFrameworkViews; ++i) {
            set.views[i].drawOrder = c.drawOrder[i];
            set.views[i].flags = (c.activeMask >> i) & 1 ? uint32_t{kFrameworkViewActive} : 0u;
        }
        const int32_t n = set.SortActiveViews();
        ASSERT_EQ(n, int32_t(c.order.size()));
        // The set is reused from case to case, so the places past n also show that a shorter order
        // clears what a longer one left behind.
        for (int32_t i = 0; i < kFrameworkViews; ++i)
            EXPECT_EQ(set.order[i], i < n ? c.order[i] : kFrameworkViewOrderNone);
    }
}

// A view is given by its centre and size on a 640 by 448 screen, and the scale widens it about the
// centre. At 1.1 the full width becomes 704, so the left edge is 320 - 352 = -32, and -32 / 640 is
// -0.05.
TEST_F(Views, ViewportsAreFractionsOfTheVirtualScreen) {
    const struct {
        float cx, cy, w, h, sx, sy;
        QoViewportFraction expected;
    } cases[] = {
        {320, 224, 640, 448, 1.0f, 1.0f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {160, 112, 320, 224, 1.0f, 1.0f, {0.0f, 0.0f, 0.5f, 0.5f}},
        {480, 336, 320, 224, 1.0f, 1.0f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {320, 224, 640, 448, 1.1f, 1.1f, {-0.05f, -0.05f, 1.1f, 1.1f}},
    };
    for (const auto& c : cases) {
        FrameworkView v;
        v.centreX = c.cx;
        v.centreY = c.cy;
        v.width = c.w;
        v.height = c.h;
        v.SetScaledViewport(c.sx, c.sy);
        // The requested fractions are kept as asked, even those below 0 or above 1, with the clamp
        // flag set beside them.
        const float* r = QoRndrViewportState.requested;
        EXPECT_NEAR(r[0], c.expected.x, 1e-6f);
        EXPECT_NEAR(r[1], c.expected.y, 1e-6f);
        EXPECT_NEAR(r[2], c.expected.width, 1e-6f);
        EXPECT_NEAR(r[3], c.expected.height, 1e-6f);
        EXPECT_EQ(QoRndrViewportClamp, 1);
    }
}

TEST_F(Views, MasksAreARectangleOrA64SegmentEllipse) {
    FrameworkView v;
    v.DrawMask(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(ViewsMaskDraws().empty()) << "no mask, nothing drawn";

    v.maskKind = 1;
    // The first argument becomes the depth of the vertices and the other two are growth in width
    // and height, half of it on each side. The left edge goes from 0 to -5 and the right one from
    // 639 to 644, 649 apart.
    v.DrawMask(0.0f, 10.0f, 4.0f);
    ASSERT_EQ(ViewsMaskDraws().size(), 1u);
    EXPECT_EQ(ViewsMaskDraws()[0]->vertexCount, 4);
    EXPECT_EQ(ViewsMaskDraws()[0]->primitiveType, kQoPrimTypeTriStrip);
    EXPECT_EQ(QoRndrScreenList()->state->material, QoPrim2DMaterial(0));
    EXPECT_NEAR(ViewsMaskVertex(0).x, -5.0f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(0).y, -2.0f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(3).x, -5.0f + 649.0f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(3).y, -2.0f + 227.0f, 1e-3f);
    EXPECT_EQ(ViewsMaskVertex(0).z, 0.0f);

    v.maskKind = 7;
    v.centreX = 160;
    v.centreY = 112;
    v.width = 320;
    v.height = 224;
    v.DrawMask(1.0f, 0.0f, 0.0f);
    // The rectangle's batch is still in the list, so the ellipse is the second draw, while
    // ViewsMaskVertex reads the newest batch.
    ASSERT_EQ(ViewsMaskDraws().size(), 2u);
    // Segment s takes vertices 3s to 3s + 2, the centre first and then two points on the rim.
    // Segment 16 of 64 therefore starts a quarter turn round, and vertex 191, the last, must meet
    // vertex 1 to close the shape.
    EXPECT_EQ(ViewsMaskDraws()[1]->primitiveType, kQoPrimTypeTriList);
    ASSERT_EQ(ViewsMaskDraws()[1]->vertexCount, 3 * 64);  // one triangle a segment
    EXPECT_NEAR(ViewsMaskVertex(0).x, 159.5f, 1e-3f);     // the centre
    EXPECT_NEAR(ViewsMaskVertex(0).y, 55.5f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(1).x, 159.5f, 1e-3f);  // angle 0: straight down
    EXPECT_NEAR(ViewsMaskVertex(1).y, 111.0f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(3 * 16 + 1).x, 319.0f, 1e-3f);  // a quarter turn
    EXPECT_NEAR(ViewsMaskVertex(3 * 16 + 1).y, 55.5f, 1e-3f);
    EXPECT_NEAR(ViewsMaskVertex(3 * 63 + 2).x, ViewsMaskVertex(1).x, 1e-3f);  // closed
    EXPECT_NEAR(ViewsMaskVertex(3 * 63 + 2).y, ViewsMaskVertex(1).y, 1e-3f);
    EXPECT_EQ(ViewsMaskVertex(30).z, 1.0f);
}

TEST_F(Views, BuiltListsForNoneOneAndTwoViews) {
    // Each list built here ends with these passes, whatever the number of views, so the expected
    // texts name only what comes before them.
    const std::string tail = "25 1 21 22 2 1 19 2 26";
    RenderCommandList& list = Set().list;
    for (FrameworkView& v : Set().views)
        v.flags &= ~kFrameworkViewActive;
    list.BuildForViews(&Set());
    EXPECT_EQ(ViewsListText(list), tail) << "no view: only the final passes";
    EXPECT_EQ(list.state, 2);
    EXPECT_EQ(Set().active, list.commands);

    FrameworkViewsStartUp(&Set());
    list.BuildForViews(&Set());
    // A single view gets no code 12. With two or more, each view's block ends with it.
    EXPECT_EQ(ViewsListText(list), "1 4 8:0 1 6 25 8:0 9 11 16 17 18 2 " + tail);

    // View 1 after view 0, drawing phase 3 only and the overlay pass.
    FrameworkView& second = Set().views[1];
    second.flags = kFrameworkViewActive | kFrameworkViewPhase3 | kFrameworkViewOverlayPass;
    second.drawOrder = 1;
    list.BuildForViews(&Set());
    // The operand of a select is a position in the sorted order, not a view index. Position 1
    // comes first and position 0 last. The second view lacks the phases 0 and 1 flag, so codes 16
    // and 17 are absent from its block, and its overlay pass adds the stretch from 1 7 to 24 3.
    EXPECT_EQ(ViewsListText(list),
              "1 4 8:1 1 6 25 8:1 9 11 18 2 1 7 8:1 10:1100,1100 24 3 12 "
              "8:0 1 6 25 8:0 9 11 16 17 18 2 12 " +
                  tail);

    // Both masked, with the mask switch: the mask passes come first.
    second.flags = kFrameworkViewActive | kFrameworkViewPhase3 | kFrameworkViewPhases01;
    Set().views[0].maskKind = 1;
    second.maskKind = 2;
    Set().maskSwitch = 1;
    list.BuildForViews(&Set());
    // After the opening mask passes, the block of position 1 draws its own mask with code 13 and
    // then that of position 0 with code 14. Position 0 comes last and has only its own.
    EXPECT_EQ(ViewsListText(list),
              "1 4 25 8:0 14 8:1 14 25 8:0 3 1 23 3 12 "
              "8:1 1 6 25 8:1 13 8:0 14 3 1 8:1 9 11 16 17 18 2 12 "
              "8:0 1 6 25 8:0 13 3 1 8:0 9 11 16 17 18 2 12 " +
                  tail);

    // Masks without the switch: only the per-view mask passes.
    Set().maskSwitch = 0;
    Set().views[0].maskKind = 0;
    list.BuildForViews(&Set());
    EXPECT_EQ(ViewsListText(list),
              "1 4 8:1 1 6 25 8:1 13 3 1 8:1 9 11 16 17 18 2 12 "
              "8:0 1 6 25 8:0 9 11 16 17 18 2 12 " +
                  tail);
}

TEST_F(Views, BuiltListsForThreeAndFourViewsRunTheLastOrderedViewFirst) {
    for (int32_t n = 3; n <= 4; ++n) {
        std::string expected = "1 4 ";
        // With three views the draw orders are 4, 3 and 2, so position 0 is view 2. The blocks run
        // from the last position down to 0, which means that the view with the lowest draw order
        // is rendered last.
        for (int32_t i = n - 1; i >= 0; --i) {
            const std::string select = "8:" + std::to_string(i);
            expected += select + " 1 6 25 " + select + " 9 11 16 17 18 2 12 ";
        }
        expected += "25 1 21 22 2 1 19 2 26";
        // With three views the fourth has the lowest draw order of all, 1, but it is inactive and
        // must not appear.
        for (int32_t i = 0; i < kFrameworkViews; ++i) {
            Set().views[i].flags =
                i < n ? kFrameworkViewActive | kFrameworkViewPhase3 | kFrameworkViewPhases01 : 0;
            Set().views[i].drawOrder = uint32_t(kFrameworkViews - i);
        }
        Set().list.BuildForViews(&Set());
        EXPECT_EQ(ViewsListText(Set().list), expected) << n << " views";
        EXPECT_EQ(Set().order[0], n - 1) << "the highest index has the lowest draw order";
    }
}

TEST_F(Views, TheDefaultListRendersThePhasesInItsOrder) {
    RenderingThing();
    // View 0 gets a camera so that the walk has one to set. The current camera and the fourth
    // trace entry are checked for it below.
    framework->frameState.viewCameras[0] = QoCameraCreate();
    FrameworkViewsStartUp(&Set());
    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    Meta().Render(&data);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"t:r1", "t:r0", "t:r3", "t:r8", "t:r9", "t:r6", "t:r7"}));
    // The default list holds code 1 four times, each closed later by a code 2, which gives four
    // passes.
    EXPECT_EQ(QoRndrPassRecord.passCount, 4);
    EXPECT_EQ(QoViewCurrentRecord()->clearMode, kQoViewClearDepthStencil);
    EXPECT_EQ(QoViewCurrentRecord()->clearDepth, 1.0f);
    EXPECT_EQ(QoViewCurrentRecord()->clearColour, framework->frameState.clearColour);
    EXPECT_EQ(QoCameraCurrent->poolIndex, framework->frameState.viewCameras[0]->poolIndex);
    const std::vector<uint8_t> ops = ViewsTraceOps();
    // This has to stop the test on a short trace, because the next lines index the first four
    // entries.
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0], kQoRopPassReset);
    EXPECT_EQ(ops[1], kQoRopViewClear);
    EXPECT_EQ(ops[2], kQoRopViewport);
    EXPECT_EQ(ops[3], kQoRopSetCamera);
}

TEST_F(Views, WalksStopAtTheEndAndSkipUnknownCodes) {
    RenderingThing();
    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    const RenderCommand ended[] = {{26, 0}, {16, 0}};
    FrameworkRenderCommands(&Set(), ended, &data);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(QoRenderTrace.count, 0);

    // Codes 0, 99 and -3 are skipped, and 24 renders phase 4 without a view. Position 3 has no
    // view, so the viewport, mask and camera commands after that select leave no trace, and code
    // 17 lies beyond the end.
    const RenderCommand odd[] = {{0, 0}, {99, 0}, {-3, 0}, {24, 0}, {8, 3},
                                 {9, 0}, {13, 0}, {11, 0}, {26, 0}, {17, 0}};
    FrameworkRenderCommands(&Set(), odd, &data);
    EXPECT_EQ(Log(), (std::vector<std::string>{"t:r4"}));
    EXPECT_EQ(QoRenderTrace.count, 0) << "no view at order position 3: nothing selected";

    // A list without its end stops after 256 commands.
    std::vector<RenderCommand> endless(300, RenderCommand{kRenderCmdPhase5, 0});
    Log().clear();
    FrameworkRenderCommands(&Set(), endless.data(), &data);
    EXPECT_EQ(Log().size(), size_t(kRenderCommandMax));
}

TEST_F(Views, MaskedViewsDrawTheirMasksWhenWalked) {
    RenderingThing();
    FrameworkViewsStartUp(&Set());
    Set().views[1].flags |= kFrameworkViewActive;
    Set().views[1].drawOrder = 1;
    Set().views[0].maskKind = 1;
    Set().views[1].maskKind = 2;
    Set().maskSwitch = 1;
    Set().list.BuildForViews(&Set());
    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    Meta().Render(&data);
    // The list built for two masked views with the switch on holds code 14 three times and code 13
    // twice, one draw for each. Passes move the draws out of the screen list, so the view slots
    // must be searched too.
    EXPECT_EQ(ViewsPassDraws().size(), 5u);
    // Phase 5 belongs to the shared opening part and runs once, while phase 0 runs once for each
    // of the two views.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "t:r5"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "t:r0"), 2);
}

TEST_F(Views, EngineViewModeRendersThroughTheEngineViewCallbacks) {
    RenderingThing();
    framework->frameState.viewCameras[0] = QoCameraCreate();
    FrameworkViewsStartUp(&Set());
    EXPECT_EQ(FrameworkGetEngineViewMode(), 0);
    FrameworkSetupEngineView();
    EXPECT_EQ(FrameworkGetEngineViewMode(), 1);
    const QoEngineView& view = QoEngineViews[0];
    EXPECT_EQ(view.active, 1);
    EXPECT_EQ(view.clearFlags, kQoViewClearEngine);
    EXPECT_EQ(view.clearColour, framework->frameState.clearColour);
    EXPECT_EQ(view.clearDepth, 1.0f);
    EXPECT_EQ(view.callbacks[0], &FrameworkRenderViewPhase7);
    EXPECT_EQ(view.callbacks[6], &FrameworkRenderViewPhase11);

    FrameworkEventData data = {0, 0xFFFFFFFFu, -1, 0};
    Meta().Render(&data);
    EXPECT_EQ(Meta().GetRenderData(), &data);
    // The view's command list is not walked in this mode. The log shows only the callbacks in
    // slots 0 and 6, in slot order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"t:r7", "t:r11"}));
    EXPECT_EQ(QoCameraCurrent->poolIndex, framework->frameState.viewCameras[0]->poolIndex);
    EXPECT_EQ(QoRndrPassRecord.passCount, 4) << "the loop's phases 0, 3, 4 and 6";

    // A frame flushed outside the framework's render has no render data.
    Log().clear();
    // The callbacks take their event data from the meta-manager, so with a null pointer there they
    // have nothing to render with and must return without logging.
    Meta().renderData = nullptr;
    QoRndrDrawViews();
    EXPECT_TRUE(Log().empty());

    // An inactive engine view calls nothing.
    QoEngineViews[0].active = 0;
    QoRndrDrawViews();
    EXPECT_TRUE(Log().empty());
}

TEST_F(Views, ViewCamerasTakeTheirFieldOfViewAndAspect) {
    FrameworkView& v = Set().views[2];
    EXPECT_EQ(v.GetCamera(), nullptr);
    v.SetCameraFov(1.0f);  // no camera: nothing
    QoCamera* camera = QoCameraCreate();
    // A view finds its camera through its index in the frame state, so filling place 2 is enough
    // to give this view one.
    framework->frameState.viewCameras[2] = camera;
    v.SetCameraFov(0.75f);
    v.SetCameraAspect(0.5625f);
    EXPECT_EQ(v.GetCamera(), camera);
    EXPECT_FLOAT_EQ(camera->fov, 0.75f);
    EXPECT_FLOAT_EQ(camera->aspect, 0.5625f);
}

}  // namespace
