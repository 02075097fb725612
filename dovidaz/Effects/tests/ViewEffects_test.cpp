#include "dovidaz/Effects/ViewEffects.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ViewEffects : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ViewEffectsResetForTests();
        PCSettingsResetForTests();
        QoPostFxResetForTests();
        QoEngineViewResetForTests();
        QoCameraResetForTests();
    }
};

// The speed blur's block carries the game camera's view matrix of the frame
// before and of this frame; a fresh view starts with both the same.
TEST_F(ViewEffects, TheSpeedBlurTakesTheCameraOfThisFrameAndTheOneBefore) {
    auto place = [](float x) {
        QoMtxSetIdentity(&QoCameraMain.view);
        QoCameraMain.view.m[3][0] = x;
    };
    const QoPostSpeedBlurBlock& b = QoEngineViews[0].postEffectSettings.speedBlur;
    place(1.0f);
    ViewEffects_WritePostSettings();
    EXPECT_EQ(b.first[12], 1.0f);
    EXPECT_EQ(b.second[12], 1.0f);
    EXPECT_EQ(b.first[15], 1.0f);
    place(2.0f);
    ViewEffects_WritePostSettings();
    EXPECT_EQ(b.first[12], 1.0f);
    EXPECT_EQ(b.second[12], 2.0f);
    EXPECT_EQ(b.request, 0) << "requested by the effects manager";
    EXPECT_EQ(QoEngineViews[1].postEffectSettings.speedBlur.second[15], 0.0f) << "inactive view";
}

TEST_F(ViewEffects, EnableBytesKeepBitZeroOnlyWhileBothSwitchesAreOn) {
    ViewEffectRecord& r = g_viewEffects[1];
    ViewDoFParams dof{};
    std::memset(dof.data, 0x5A, sizeof dof.data);
    const struct {
        uint8_t user, available, enable, expected;
    } cases[] = {
        {1, 0, 1, 0},  // switched on but not available
        {0, 1, 1, 0}, {1, 1, 3, 1}, {1, 1, 2, 0}, {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        g_pcSettings.DoFEnabled = c.user;
        g_pcSettings.dofAvailable = c.available;
        dof.enable = c.enable;
        r.SetDoF(&dof);
        EXPECT_EQ(r.dof.enable, c.expected) << int(c.user) << int(c.available) << int(c.enable);
        EXPECT_EQ(r.dof.data[26], 0x5A);  // the rest copied as it is
    }
    // A null block with the pair on: enable 0, the rest kept.
    r.SetDoF(nullptr);
    EXPECT_EQ(r.dof.enable, 0);
    EXPECT_EQ(r.dof.data[0], 0x5A);

    // The view-number form reaches the same record; other views are ignored.
    dof.enable = 1;
    QoRndrSetViewDoF(1, &dof);
    EXPECT_EQ(r.dof.enable, 1);
    QoRndrSetViewDoF(-1, &dof);
    QoRndrSetViewDoF(kQoViews, &dof);
    EXPECT_EQ(g_viewEffects[0].dof.enable, 0);
    EXPECT_EQ(g_viewEffects[2].dof.enable, 0);

    // The shadow block follows "DesiredShadowMethod" and the method in use.
    ViewShadowParams shadow{};
    shadow.enable = 1;
    QoRndrSetViewShadow(0, &shadow);
    EXPECT_EQ(g_viewEffects[0].shadow.enable, 0);
    g_pcSettings.DesiredShadowMethod = 2;
    g_pcSettings.shadowMethod = 1;
    QoRndrSetViewShadow(0, &shadow);
    EXPECT_EQ(g_viewEffects[0].shadow.enable, 1);
}

TEST_F(ViewEffects, EdgeAntiAliasingClearsTheCallersByte49) {
    g_pcSettings.EdgeAAEnabled = g_pcSettings.edgeAAAvailable = 1;
    ViewEdgeAAParams edge{};
    edge.data[0] = 7;
    edge.enable = 1;
    edge.cleared = 9;
    QoRndrSetViewEdgeAA(2, &edge);
    EXPECT_EQ(edge.cleared, 0);
    EXPECT_EQ(g_viewEffects[2].edgeAA.cleared, 0);
    EXPECT_EQ(g_viewEffects[2].edgeAA.enable, 1);
    EXPECT_EQ(g_viewEffects[2].edgeAA.data[0], 7);
    g_pcSettings.edgeAAAvailable = 0;
    g_viewEffects[2].SetEdgeAA(&edge);
    EXPECT_EQ(g_viewEffects[2].edgeAA.enable, 0);
    g_viewEffects[2].SetEdgeAA(nullptr);
    EXPECT_EQ(g_viewEffects[2].edgeAA.data[0], 7);
}

TEST_F(ViewEffects, VendorAndRingRecordFormsAnswerWhetherTheEffectIsOn) {
    ViewEffectRecord& r = g_viewEffects[0];
    const uint8_t flag = 3;
    EXPECT_EQ(r.SetVendorExtension(&flag), 0);
    EXPECT_EQ(r.vendorExtension, 0);
    g_pcSettings.AllowVendorExtensions = g_pcSettings.keylessEffectAvailable = 1;
    EXPECT_EQ(r.SetVendorExtension(&flag), 1);
    EXPECT_EQ(r.vendorExtension, 1);
    EXPECT_EQ(r.SetVendorExtension(nullptr), 1);
    EXPECT_EQ(r.vendorExtension, 0);

    const ViewRingParams ring{0x11223344u, 0xAABBCC03u};
    EXPECT_EQ(r.SetRing(&ring), 0);
    EXPECT_EQ(r.ring.word0, 0x11223344u);
    EXPECT_EQ(r.ring.word1, 0xAABBCC00u);  // only the low byte is gated
    g_pcSettings.RingEffectEnabled = g_pcSettings.ringEffectAvailable = 1;
    EXPECT_EQ(r.SetRing(&ring), 1);
    EXPECT_EQ(r.ring.word1, 0xAABBCC01u);
    QoRndrSetViewRing(0, nullptr);
    EXPECT_EQ(r.ring.word1, 0xAABBCC00u);
    QoRndrSetViewVendorExtension(0, &flag);
    EXPECT_EQ(r.vendorExtension, 1);
}

TEST_F(ViewEffects, ProcessColourViewFormTellsTheRendererFirst) {
    ViewProcessColourParams pc{};
    pc.mode = 3;
    pc.mode2 = 5;
    for (int i = 0; i < 16; ++i)
        pc.matrix[i] = float(i);
    // Not available: the renderer still gets the caller's values, the view
    // keeps a gated copy.
    g_pcSettings.ProcessColourEnabled = 1;
    QoRndrSetViewProcessColour(1, &pc);
    EXPECT_EQ(QoProcessColour.mode, 3);
    EXPECT_EQ(QoProcessColour.mode2, 5);
    EXPECT_EQ(QoProcessColour.matrix[13], 13.0f);
    EXPECT_EQ(g_viewEffects[1].processColour.mode, 0);
    EXPECT_EQ(g_viewEffects[1].processColour.mode2, 5);
    EXPECT_EQ(g_viewEffects[1].processColour.matrix[15], 15.0f);

    g_pcSettings.processColourAvailable = 1;
    QoRndrSetViewProcessColour(1, &pc);
    EXPECT_EQ(g_viewEffects[1].processColour.mode, 1);

    // A null block: the renderer's first value goes to 0, the view's block
    // stays.
    QoRndrSetViewProcessColour(1, nullptr);
    EXPECT_EQ(QoProcessColour.mode, 0);
    EXPECT_EQ(QoProcessColour.mode2, 5);
    EXPECT_EQ(g_viewEffects[1].processColour.mode, 1);

    // The record form copies and gates only.
    QoRndrSetProcessColourMode(9);
    pc.mode = 2;
    g_viewEffects[0].SetProcessColour(&pc);
    EXPECT_EQ(g_viewEffects[0].processColour.mode, 0);
    EXPECT_EQ(QoProcessColour.mode, 9);
    g_viewEffects[0].SetProcessColour(nullptr);
    EXPECT_EQ(g_viewEffects[0].processColour.matrix[1], 1.0f);

    // Outside the views: nothing at all.
    QoRndrSetViewProcessColour(3, nullptr);
    EXPECT_EQ(QoProcessColour.mode, 9);
}

}  // namespace
