// The view loop: the order of the views, the phases and their pass marks,
// the engine's own draws between phases, the post-effect normalisation, the
// frame's pass records and their placement in the views' slots.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The particle draw the view loop is given: its calls and last repeat flag.
struct ViewsParticles {
    int32_t draws;
    uint8_t lastRepeat;
};
// A global, because the particle draw is installed as a plain function and has no other place to
// count.
ViewsParticles g_viewsParticles = {};
void ViewsParticleDraw(uint8_t repeat) {
    ++g_viewsParticles.draws;
    g_viewsParticles.lastRepeat = repeat;
}

// Built on first use and shared by all callbacks. Reset clears it, so a test sees just its own
// entries.
std::vector<std::string>& ViewsLog() {
    static std::vector<std::string> log;
    return log;
}

// Logs "view:phase"; the user word is the phase.
void ViewsLogCallback(int32_t view, void* word) {
    // The phase travels as an integer inside the pointer, never as an address: view 1 with word 4
    // logs "1:4".
    ViewsLog().push_back(std::to_string(view) + ":" +
                         std::to_string(reinterpret_cast<intptr_t>(word)));
}

// Queues one 2-D rectangle on the screen list.
void ViewsDrawRect(int32_t, void*) {
    // Vertices are written only when the begin call succeeds. Two opposite corners, (0, 0) and
    // (160, 160), describe the one rectangle.
    if (QoPrim2dBegin(kQoPrimTypeRectList, 0x25, nullptr, 1, 0)) {
        QoPrimVtxPos2D(0, 0.0f, 0.0f, 0.0f);
        QoPrimVtxPos2D(0, 160.0f, 160.0f, 0.0f);
        QoPrim2dEnd(0);
    }
}

// The draw commands a slot's list reaches, following its jumps.
int32_t ViewsSlotDraws(int32_t view, int32_t slot) {
    // A slot that nothing was placed in holds a null list and counts as 0 draws.
    const QoDrawList* list = QoEngineViewBuildSlots(view)[slot];
    int32_t draws = 0;
    for (const QoDrawCmd* c = list ? list->first : nullptr; c && c->kind != kQoCmdKindEnd;) {
        if (c->kind == kQoCmdKindJump) {
            // The jump's data is the next command itself, so the walk continues there without
            // stepping; an extra step would miss the first command of the target.
            c = static_cast<const QoDrawCmd*>(c->data);
            continue;
        }
        draws += c->code == kQoCmdDrawMesh;
        ++c;
    }
    return draws;
}

// The mesh of the first draw command a slot's list reaches.
const QoRenderMesh* ViewsSlotMesh(int32_t view, int32_t slot) {
    const QoDrawList* list = QoEngineViewBuildSlots(view)[slot];
    // The same walk as in ViewsSlotDraws, but it stops at the first mesh draw and hands back that
    // command's data.
    for (const QoDrawCmd* c = list ? list->first : nullptr; c && c->kind != kQoCmdKindEnd;) {
        if (c->kind == kQoCmdKindJump) {
            c = static_cast<const QoDrawCmd*>(c->data);
            continue;
        }
        if (c->code == kQoCmdDrawMesh)
            return static_cast<const QoRenderMesh*>(c->data);
        ++c;
    }
    // Reached for an empty slot as well as for a list that ends without a mesh draw, so callers
    // check for null first.
    return nullptr;
}

// Gives each test fresh global state, a render buffer and initialised primitives. The state is
// cleared both before and after a test, so neither an earlier test nor this one leaks views,
// passes or log lines into the next.
class ViewLoop : public mtl_test::MtlTest {
protected:
    // The base fixture comes first, then the reset, and the buffer and primitives are set up on
    // the cleared state. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        MtlTest::SetUp();
        Reset();
        GiveBuffer(1 << 16);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        QoPrimInit();
    }
    void TearDown() override {
        Reset();
        MtlTest::TearDown();
    }
    // Static and free of set-up work, so a test can also call it between the cases of a table.
    static void Reset() {
        QoPrimSlotsResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoCameraResetForTests();
        // Unhooks the particle draw, so a test that wants particles has to install one itself.
        QoRndrSetParticleDraw(nullptr);
        g_viewsParticles = {};
        QoLightningResetForTests();
        ViewsLog().clear();
    }
    // Every phase of the view logs (phase 1 switched on).
    static void LogAllPhases(int32_t v) {
        QoEngineView& view = QoEngineViews[v];
        view.active = 1;
        view.phase1On = 1;
        // Phase 3 receives the callback as well, yet the expected logs hold no entry for it: the
        // loop must not call a user callback there.
        for (intptr_t p = 0; p < kQoViewPhases; ++p) {
            view.callbacks[p] = ViewsLogCallback;
            view.callbackArguments[p] = reinterpret_cast<void*>(p);
        }
    }
};

// Runs the loop with logging views and compares the exact sequence of calls. A single view of -1
// means that no view is set apart.
TEST_F(ViewLoop, ViewOrderWithTheSingleView) {
    struct Case {
        int32_t single, counter;
        std::vector<std::string> log;
    };
    const std::vector<std::string> all0 = {"0:0", "0:1", "0:2", "0:4", "0:5", "0:6"};
    const std::vector<std::string> all2 = {"2:0", "2:1", "2:2", "2:4", "2:5", "2:6"};
    // Flattens the per-view lists in order, so a case reads as a sequence of whole views.
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // In the last case the single view is 0 with a counter of 1: views 1 and 2 run all their
    // phases first, then view 0 adds just "0:0".
    const Case cases[] = {
        {-1, 0, join({all0, {"1:0", "1:1", "1:2", "1:4", "1:5", "1:6"}, all2})},
        {1, 0, join({all0, all2})},           // the single view is skipped
        {1, 2, join({all0, all2, {"1:0"}})},  // drawn last, phase 0 only
        {0, 1, join({{"1:0", "1:1", "1:2", "1:4", "1:5", "1:6"}, all2, {"0:0"}})},
    };
    for (const Case& c : cases) {
        // The log, the views and the loop settings would otherwise carry over from the case
        // before.
        Reset();
        for (int32_t v = 0; v < kQoEngineViews; ++v)
            LogAllPhases(v);
        if (c.single >= 0)
            QoEngineViews[c.single].active = 0;  // the counter decides
        QoRndrViewLoop.singleView = c.single;
        QoRndrViewLoop.singleCounter = c.counter;
        EXPECT_EQ(QoRndrDrawViews(), 0);
        EXPECT_EQ(ViewsLog(), c.log) << c.single << " " << c.counter;
        // The current view returns to 0 even when view 1 or 2 was the last one drawn.
        EXPECT_EQ(QoViewCurrentIndex, 0);
    }
}

// Draws one view with a single callback and checks what the loop adds by itself: marks for phases
// 3 and 4, the queued bolt, the particles and the current view state.
TEST_F(ViewLoop, OnlyCallbackZeroStillMarksPhasesZeroThreeAndFour) {
    QoEngineView& view = QoEngineViews[0];
    view.active = 1;
    view.callbacks[0] = ViewsDrawRect;
    view.rect[2] = 0.5f;
    view.clearFlags = 0x300;
    view.clearColour = 0xFF112233u;
    const QoVec start{0, 0, 5}, delta{1, 0, 0};
    QoLightningAdd(0, 1.0f, 0.25f, 0.0f, &start, &delta, 0xFFFFFFFFu, 1.0f, 0.0f);
    // Makes sure a bolt is waiting; without this the check after the draw would also pass if
    // nothing had been queued.
    ASSERT_TRUE(QoLightningPending());
    QoRndrSetParticleDraw(ViewsParticleDraw);
    // Set to 1 because the recorded flag starts at 0, so a flag that was not passed on would be
    // noticed.
    QoRndrViewLoop.repeat = 1;
    QoRndrDrawViews();
    EXPECT_FALSE(QoLightningPending()) << "the loop drew the queued bolt";

    EXPECT_EQ(QoRndrPassRecord.passCount, 3);
    const int32_t phases[] = {0, 3, 4};
    for (int32_t i = 0; i < 3; ++i) {
        const QoRndrPassMark& m = QoRndrPassRecord.passes[i];
        EXPECT_EQ(m.view, 0);
        EXPECT_EQ(m.phase, phases[i]);
        EXPECT_EQ(view.passMarks[phases[i]], i);
    }
    // A phase that did not run keeps -1, which sets it apart from phases 3 and 4: those have a
    // record index but no pass.
    for (int32_t p : {1, 2, 5, 6})
        EXPECT_EQ(view.passMarks[p], -1) << p;
    // Phase 0 drew the rectangle: its pass is the frame's first; phases 3
    // and 4 queued nothing and opened no pass (number 255).
    EXPECT_EQ(QoRndrPassRecord.passes[0].pass, 0);
    EXPECT_EQ(QoRndrPassRecord.passes[1].pass, kQoPassMarkNone);
    EXPECT_EQ(QoRndrPassRecord.passes[2].pass, kQoPassMarkNone);
    EXPECT_EQ(ViewsSlotDraws(0, 0), 1);
    EXPECT_EQ(view.phase, kQoViewPhaseDone);
    // Particles in phase 3, with the loop's repeat flag.
    EXPECT_EQ(g_viewsParticles.draws, 1);
    EXPECT_EQ(g_viewsParticles.lastRepeat, 1);
    // The view's rectangle, clear and the main camera were made current.
    float rect[4] = {};
    EXPECT_EQ(QoRndrGetViewRectRec(rect), rect);
    EXPECT_EQ(rect[2], 0.5f);
    EXPECT_EQ(QoRndrViewLoop.viewRect[5], 1.0f);
    EXPECT_EQ(QoViews[0].clearMode, 0x300u);
    EXPECT_EQ(QoViews[0].clearColour, 0xFF112233u);
    // The loop draws with its own copy of the camera, so the current camera is that copy and not
    // QoCameraMain.
    EXPECT_EQ(QoCameraCurrent, &QoRndrCameraCopy);

    // The no-particles switch.
    QoRndrViewLoop.noParticles = 1;
    QoRndrDrawViews();
    EXPECT_EQ(g_viewsParticles.draws, 1);
    // Without a particle draw installed, phase 3 draws none.
    QoRndrViewLoop.noParticles = 0;
    QoRndrSetParticleDraw(nullptr);
    QoRndrDrawViews();
    EXPECT_EQ(g_viewsParticles.draws, 1);
}

// The counter covers frames 0, 1 and 2 and leaves frame 3 without a fade, which is why the loop
// runs four times.
TEST_F(ViewLoop, AScreenFadeCounterOfThreeCoversThreeFrames) {
    QoEngineView& view = QoEngineViews[0];
    view.active = 1;
    view.clearColour = 0xFF445566u;
    // This callback logs and draws nothing, so the one draw found in slot 6 is the fade itself.
    view.callbacks[6] = ViewsLogCallback;
    view.rect[2] = view.rect[3] = 1.0f;
    QoRndrViewLoop.screenFade = 3;
    for (int32_t frame = 0; frame < 4; ++frame) {
        QoRndrDrawViews();
        EXPECT_EQ(ViewsSlotDraws(0, 6), frame < 3 ? 1 : 0) << frame;
        if (frame == 0) {  // black over the whole view: clip (-1, 1) to (1, -1)
            const QoRenderMesh* mesh = ViewsSlotMesh(0, 6);
            ASSERT_NE(mesh, nullptr);
            // Two triangles of three vertices each make up the rectangle.
            ASSERT_EQ(mesh->vertexCount, 6);
            const QoPrimVtxDesc& d = QoPrimVtxDescs[0x25];
            // The vertices lie in the shared primitive buffer; the mesh carries just its byte
            // offset into it.
            const uint8_t* v = QoPrimBuffers[0x25].base + mesh->streams[0].baseOffset;
            for (int32_t k = 0; k < 6; ++k, v += d.stride) {
                float p[2];
                uint32_t colour;
                // Copied out byte by byte, because the position and colour sit at offsets known
                // only at run time.
                std::memcpy(p, v + d.position, sizeof p);
                std::memcpy(&colour, v + d.colour, 4);
                // An absolute value of 1 in both coordinates puts each vertex on a corner of clip
                // space, whichever corner it is.
                EXPECT_EQ(std::fabs(p[0]), 1.0f) << k;
                EXPECT_EQ(std::fabs(p[1]), 1.0f) << k;
                // The mask drops alpha, so the check is for black at any opacity.
                EXPECT_EQ(colour & 0xFFFFFFu, 0u) << k;
            }
        }
        EXPECT_EQ(QoViews[0].clearMode, 512u);
        EXPECT_EQ(QoViews[0].clearColour, 0xFF445566u);
        QoRenderBufferFlip();
        QoRenderBufferFlip();  // back to the same half, its slots empty
    }
    EXPECT_EQ(QoRndrViewLoop.screenFade, 0);
}

// No callback is set, so the single draw in slot 0 comes from the five background points. It goes
// to the screen list, and the slot points straight at the list of that pass.
TEST_F(ViewLoop, BackgroundPolygonIsAFanAroundItsFirstPoint) {
    QoEngineView& view = QoEngineViews[0];
    view.active = 1;
    view.backgroundCount = 5;
    QoRndrDrawViews();
    const QoRndrFramePass* pass = QoRndrFramePassGet(0);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->screen, 1);
    EXPECT_EQ(ViewsSlotDraws(0, 0), 1);
    EXPECT_EQ(QoEngineViewBuildSlots(0)[0], &pass->list);
}

// The screen list is entered with an identity view and an identity world,
// whatever was drawn before it.
TEST_F(ViewLoop, APassEntersTheScreenListWithIdentityViewAndWorld) {
    // Something has to be queued first, since opening a pass with nothing queued gives -1.
    ViewsDrawRect(0, nullptr);
    const int32_t pass = QoRndrPassOpen();
    ASSERT_GE(pass, 0);
    const QoDrawCmd* c = QoRndrFramePassGet(pass)->list.first;
    ASSERT_EQ(c[0].code, kQoCmdView);
    // A fatal check, because the data compared below is a matrix only for this command.
    ASSERT_EQ(c[1].code, kQoCmdWorldIdentity);
    EXPECT_EQ(c[1].kind, kQoCmdKindCall);
    QoMtx identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // A byte comparison is enough here, since 0 and 1 are exact as floats.
    EXPECT_EQ(std::memcmp(c[1].data, &identity, sizeof identity), 0);
    EXPECT_EQ(c[2].kind, kQoCmdKindJump);
}

// Each case changes one setting of a base in which all four effects stay on, and then looks at one
// effect's request. A wrong result thus points to a single rule.
TEST_F(ViewLoop, PostEffectsThatWouldDoNothingAreSwitchedOff) {
    struct Case {
        const char* name;
        void (*set)(QoPostEffectSettings&);
        uint8_t (*request)(const QoPostEffectSettings&);
        bool on;
    };
    auto base = [] {
        QoPostEffectSettings e{};
        e.bloom.request = e.dof.request = e.exposure.request = e.speedBlur.request = 1;
        e.bloom.word[0] = e.bloom.word[1] = 2.0f;
        // The second depth of field word is 19, just under the 20 at which the effect is switched
        // off.
        e.dof.word[0] = 1.0f, e.dof.word[1] = 19.0f, e.dof.word[2] = 1.0f;
        e.exposure.word[0] = 1.0f, e.exposure.word[1] = 0.5f;
        // Negative on purpose: the limit applies to the magnitude, so -0.005 stays on while 0.0049
        // is switched off.
        e.speedBlur.amount = -0.005f;
        return e;
    };
    auto bloom = [](const QoPostEffectSettings& e) { return e.bloom.request; };
    auto dof = [](const QoPostEffectSettings& e) { return e.dof.request; };
    auto exposure = [](const QoPostEffectSettings& e) { return e.exposure.request; };
    auto speed = [](const QoPostEffectSettings& e) { return e.speedBlur.request; };
    const Case cases[] = {
        {"nothing", [](QoPostEffectSettings&) {}, bloom, true},
        {"bloom scale 0", [](QoPostEffectSettings& e) { e.bloom.word[1] = 0.0f; }, bloom, false},
        {"bloom third 1", [](QoPostEffectSettings& e) { e.bloom.word[2] = 1.0f; }, bloom, false},
        {"depth of field 20", [](QoPostEffectSettings& e) { e.dof.word[1] = 20.0f; }, dof, false},
        {"depth of field third 0", [](QoPostEffectSettings& e) { e.dof.word[2] = 0.0f; }, dof,
         false},
        {"depth of field kept", [](QoPostEffectSettings&) {}, dof, true},
        {"exposure without switch", [](QoPostEffectSettings& e) { e.exposure.word[1] = 1.0f; },
         exposure, true},
        {"speed at 0.005", [](QoPostEffectSettings&) {}, speed, true},
        {"speed below", [](QoPostEffectSettings& e) { e.speedBlur.amount = 0.0049f; }, speed,
         false},
    };
    for (const Case& c : cases) {
        QoPostEffectSettings e = base();
        c.set(e);
        // Cleared before each call, so the 1 checked afterwards was set by this call.
        QoPostEffectGlobals.settingsChanged = 0;
        QoRndrNormalisePostEffects(&e);
        EXPECT_EQ(c.request(e) != 0, c.on) << c.name;
        EXPECT_EQ(QoPostEffectGlobals.settingsChanged, 1) << c.name;
    }
    // The global switches.
    QoPostEffectSettings e = base();
    // An exposure word of 1 was kept in the table above; with thirdSwitch set the same value is
    // switched off. Bloom depends on neither switch and stays on.
    e.exposure.word[1] = 1.0f;
    QoPostEffectGlobals.secondForbidden = 1;
    QoPostEffectGlobals.thirdSwitch = 1;
    QoRndrNormalisePostEffects(&e);
    EXPECT_EQ(e.dof.request, 0);
    EXPECT_EQ(e.exposure.request, 0);
    EXPECT_EQ(e.bloom.request, 1);
}

// A global, because the warning hook is a lambda without captures. The test sets it to 0 before it
// installs the hook.
int32_t g_viewsWarnings = 0;

TEST_F(ViewLoop, PassRecordsAppendAfterAResetAndStopAtThirtyTwo) {
    g_viewsWarnings = 0;
    QoSetWarningHook([](const char*) { ++g_viewsWarnings; });
    ViewsDrawRect(0, nullptr);
    QoRndrPassReset();
    EXPECT_EQ(QoRndrPassRecord.passDue, 1);
    // The return value is the new number of records, not an index; QoRndrPassAppendMarked returns
    // the index instead.
    EXPECT_EQ(QoRndrPassAppend(), 1);
    EXPECT_EQ(QoRndrPassRecord.passDue, 0);
    const QoRndrPassMark& m = QoRndrPassRecord.passes[0];
    // An append without a mark leaves view and phase at none, while the pass number is filled in.
    EXPECT_EQ(m.view, kQoPassMarkNone);
    EXPECT_EQ(m.pass, 0);
    EXPECT_EQ(m.phase, kQoPassMarkNone);
    // Placed in the current view's current phase.
    QoEngineViews[0].phase = 0;
    EXPECT_EQ(ViewsSlotDraws(0, 0), 1);

    // Nothing queued: no pass (-1, low byte 255), the record still counts.
    EXPECT_EQ(QoRndrPassOpen(), -1);
    // Record 0 exists already, so i = 1 gives a count of 2 and the last turn fills the list to 32.
    for (int32_t i = 1; i < kQoFramePassRecords; ++i)
        EXPECT_EQ(QoRndrPassAppend(), i + 1);
    EXPECT_EQ(QoRndrPassRecord.passes[5].pass, kQoPassMarkNone);
    EXPECT_EQ(QoRndrPassAppend(), kQoFramePassRecords) << "the 33rd is not recorded";
    // A full list refuses the marked form with -1, while the plain form returns the unchanged
    // count.
    EXPECT_EQ(QoRndrPassAppendMarked(0, 4), -1);
    // Two appends were refused, but they give one warning between them.
    EXPECT_EQ(g_viewsWarnings, 1);
    QoSetWarningHook(nullptr);

    // The hand-over copies the list and starts the next frame's.
    QoRenderBufferFlip();
    EXPECT_EQ(QoRndrPassReplayCount, kQoFramePassRecords);
    EXPECT_EQ(QoRndrPassReplayList[0].pass, 0);
    EXPECT_EQ(QoRndrPassRecord.passCount, 0);
    EXPECT_EQ(QoRndrFramePassCount(), 0);
}

// Places one rectangle and then two more in phase 5 of view 1, as two passes.
TEST_F(ViewLoop, PassesOfOneSlotChainInOrder) {
    ViewsDrawRect(0, nullptr);
    EXPECT_EQ(QoRndrPassAppendMarked(1, 5), 0);
    ViewsDrawRect(0, nullptr);
    ViewsDrawRect(0, nullptr);
    EXPECT_EQ(QoRndrPassAppendMarked(1, 5), 1);
    EXPECT_EQ(QoRndrPassRecord.passes[1].pass, 1);
    // One draw from pass 0 and two from pass 1 give 3, which the walk can reach only if the first
    // list leads on to the second.
    EXPECT_EQ(ViewsSlotDraws(1, 5), 3);
    // The slot keeps pointing at the first pass; the later one is chained behind it and does not
    // replace it.
    EXPECT_EQ(QoEngineViewBuildSlots(1)[5], &QoRndrFramePassGet(0)->list);

    // Without a render buffer no pass is opened.
    QoRenderBufferResetForTests();
    EXPECT_EQ(QoRndrPassOpen(), -1);
}

// Each output may be left out on its own. The Rec forms return the pointer they were given, so
// null goes in and null comes out.
TEST_F(ViewLoop, ViewportGettersSkipNullOutputs) {
    QoRndrSetViewport(0.25f, 0.5f, 0.5f, 0.25f, 0);
    float x = 0, h = 0;
    QoRndrGetViewport(&x, nullptr, nullptr, &h);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(h, 0.25f);
    EXPECT_EQ(QoRndrGetViewportRec(nullptr), nullptr);
    float r[4] = {};
    EXPECT_EQ(QoRndrGetViewportRec(r), r);
    EXPECT_EQ(r[1], 0.5f);
    QoRndrViewLoop.rectB[3] = 2.0f;
    QoRndrGetRectB(nullptr, nullptr, nullptr, &h);
    EXPECT_EQ(h, 2.0f);
    EXPECT_EQ(QoRndrGetRectBRec(nullptr), nullptr);
    // With all outputs null there is nothing to compare; the call passes by returning.
    QoRndrGetViewRect(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
