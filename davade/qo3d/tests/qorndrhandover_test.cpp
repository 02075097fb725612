// The render-light records an engine light gives a view, and the frame
// hand-over that places them in the views' slots and lists.
#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

class RndrHandOver : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoDynamicLightPoolResetForTests();
        QoRenderBufferResetForTests();
        QoViewResetForTests();
        QoEngineViewResetForTests();
        QoLightResetForTests();
        QoRndrLightsOff = 0;
    }
    // A lit pool light of the kind, shadow method and mode word.
    static QoDynamicLight* Light(int32_t type, int32_t method, int32_t mode) {
        QoDynamicLight* l = FreeDynamicLightRecord();
        l->lightType = type;
        l->shadowMethod = method;
        l->shadowKind = mode;
        l->diffuse[0] = 1.0f;
        l->intensity = 1.0f;
        return l;
    }
    std::vector<uint8_t> memory = std::vector<uint8_t>(1 << 16);
    uintptr_t Begin() { return (reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15); }
    uintptr_t End() { return reinterpret_cast<uintptr_t>(memory.data()) + memory.size(); }
};

// Which lights give a record: none while lights are off or for a disabled
// light, none for a black light unless it is shadow-only, and none for a
// shadow-only light without shadow intensity while shadows are on.
TEST_F(RndrHandOver, ALightGivesARecordUnlessItCannotLight) {
    const struct Case {
        const char* what;
        int32_t mode;
        bool black;
        uint8_t shadows;
        float shadowIntensity;
        bool disabled, lightsOff;
        bool made;
    } cases[] = {
        {"lit", 1, false, 0, 1.0f, false, false, true},
        {"lit black", 1, true, 0, 1.0f, false, false, false},
        {"shadow only, black", 2, true, 1, 0.5f, false, false, true},
        {"shadow only, no intensity", 2, false, 1, 0.0f, false, false, false},
        {"shadow only, no intensity, shadows off", 2, false, 0, 0.0f, false, false, true},
        {"disabled", 0, false, 0, 1.0f, true, false, false},
        {"lights off", 0, false, 0, 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        QoDynamicLight* l = Light(kQoLightPoint, 0, c.mode);
        if (c.black)
            l->diffuse[0] = 0.0f;
        l->shadowIntensity = c.shadowIntensity;
        l->enabled = c.disabled ? 0 : 1;
        QoLightSettings.shadowsEnabled = c.shadows;
        QoRndrLightsOff = c.lightsOff ? 1 : 0;
        uintptr_t cursor = Begin();
        QoRndrLight* r = QoRndrLightBuild(l, &cursor, End(), 0);
        EXPECT_EQ(r != nullptr, c.made);
        if (r) {
            EXPECT_EQ(r->lightPass, c.mode != 2 ? 1 : 0);
            EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(r) + sizeof(QoRndrLight));
            EXPECT_EQ(r->screenRect[2], 1.0f) << "a point light reaches the whole screen";
        }
    }
    uintptr_t cursor = End() - 16;
    EXPECT_EQ(QoRndrLightBuild(Light(kQoLightPoint, 0, 0), &cursor, End(), 0), nullptr)
        << "a record that does not fit is not made";
}

// A spot light's rectangle comes from the corners of its frustum in front
// of the camera only: here the near corners lie behind it.
TEST_F(RndrHandOver, ASpotRectangleTakesOnlyTheCornersInFront) {
    QoDynamicLight* l = Light(kQoLightSpot, 0, 0);
    l->position = {0.0f, 0.0f, -1.0f};
    l->direction = {0.0f, 0.0f, 1.0f};
    l->upAxis = {0.0f, 1.0f, 0.0f};
    l->spotCone = 53.130102f;  // half the cone's tangent is 0.5
    l->spotAspect = 1.0f;
    l->spotNear = 0.9f;  // at z -0.1: behind the camera
    l->range = 3.0f;     // at z 2: half-extents 1.5, so 0.75 on the screen
    QoMtxSetIdentity(&l->viewMtxCopy[0]);
    QoMtxSetIdentity(&l->projMtxCopy[0]);
    l->projMtxCopy[0].m[2][3] = 1.0f;  // w is the depth
    l->projMtxCopy[0].m[3][3] = 0.0f;
    uintptr_t cursor = Begin();
    const QoRndrLight* r = QoRndrLightBuild(l, &cursor, End(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->screenRect[0], 0.125f, 1e-5f);
    EXPECT_NEAR(r->screenRect[1], 0.125f, 1e-5f);
    EXPECT_NEAR(r->screenRect[2], 0.875f, 1e-5f);
    EXPECT_NEAR(r->screenRect[3], 0.875f, 1e-5f);

    l->position = {0.0f, 0.0f, -10.0f};  // wholly behind: no corner counts
    r = QoRndrLightBuild(l, &cursor, End(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->screenRect[0], 1.0f);
    EXPECT_EQ(r->screenRect[2], 0.0f);
}

// The hand-over gives the view's first directional and first point light
// without shadow method its forward slots and the others its list, with
// their shadow byte and flags; a view that is not active ends the loop.
TEST_F(RndrHandOver, TheHandOverFillsTheViewsSlotsAndLists) {
    std::vector<uint8_t> buffer(1 << 17);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t end = cursor + buffer.size();
    ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1 << 16), 1);
    QoLightSettings.shadowsEnabled = 1;
    const int32_t quality = g_pcSettings.dynamicLightQuality;
    g_pcSettings.dynamicLightQuality = 2;  // the full fade values
    QoDynamicLight* sun = Light(kQoLightDirectional, 0, 1);
    QoDynamicLight* second = Light(kQoLightDirectional, 0, 0);
    QoDynamicLight* lamp = Light(kQoLightPoint, 0, 0);
    QoDynamicLight* shadowed = Light(kQoLightPoint, 3, 1);
    QoView& v = QoViews[0];
    v.hasCamera = 1;
    v.lightListEnable = 1;
    QoDynamicLight* listed[] = {sun, second, lamp, shadowed};
    for (QoDynamicLight* l : listed)
        v.lists[0][v.listCounts[0]++] = l;
    QoViews[1] = v;  // view 1 is not active: never reached
    QoEngineViews[1].rndrLightCount = 5;

    const uint32_t bytes = QoRndrFrameHandOver();
    g_pcSettings.dynamicLightQuality = quality;
    const QoEngineView& e = QoEngineViews[0];
    ASSERT_NE(e.forwardLights[0], nullptr);
    ASSERT_NE(e.forwardLights[1], nullptr);
    EXPECT_EQ(e.forwardLights[0]->type, kQoLightDirectional);
    EXPECT_EQ(e.forwardLights[1]->type, kQoLightPoint);
    ASSERT_EQ(e.rndrLightCount, 2);
    EXPECT_EQ(e.rndrLights[0]->type, kQoLightDirectional) << "the second directional light";
    EXPECT_EQ(e.rndrLights[1]->projection, 3);
    EXPECT_EQ(e.lightShadows, 1);
    EXPECT_EQ(e.lightFlags, 0x20);
    EXPECT_GE(bytes, 4u * sizeof(QoRndrLight));
    EXPECT_EQ(QoRndrHandOver.bytes, bytes);
    EXPECT_EQ(QoEngineViews[1].rndrLightCount, 0) << "cleared, then the loop ended";
}

}  // namespace

namespace {

// A box registers with the view's shadowed lights once: until reset the
// stored masks answer. A box that is not finite reaches nothing.
TEST_F(RndrHandOver, ACasterBoxRegistersOnceUntilReset) {
    QoViewCurrentIndex = 0;
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;
    QoDynamicLight* unshadowed = Light(kQoLightPoint, 2, 0);
    QoView& v = QoViews[0];
    v.lightListEnable = 1;
    v.lists[0][v.listCounts[0]++] = unshadowed;
    const QoVec lo{0, 0, 0}, hi{1, 1, 1};
    EXPECT_EQ(QoShadowAddCasterBox(&lo, &hi, 1), 0) << "mode 0 casts no shadows";
    EXPECT_EQ(QoLightMaskWord(0), 0u);
    EXPECT_EQ(QoLightMasksAreSet(), 1);
    const QoVec nan{0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    const QoVec huge{3.0e38f, 0.0f, 0.0f};
    for (const QoVec* a : {&nan, &huge}) {
        unshadowed->shadowKind = 1;
        EXPECT_EQ(QoShadowLightAddCaster(unshadowed, a, &hi), 0u);
        EXPECT_EQ(QoShadowLightAddCaster(unshadowed, &lo, a), 0u);
    }
    QoLightSettings.shadowMethod = 1;
    EXPECT_EQ(QoShadowAddCasterBox(&lo, &hi, 1), 0) << "shadow method 1 registers nothing";
    QoViewCurrentIndex = -1;
}

}  // namespace

namespace {

// Every light passed in is stamped with the frame, also one of a kind that
// builds nothing; a point light leaves the view without passes.
TEST_F(RndrHandOver, BuildingShadowViewsStampsEveryLight) {
    QoViewCurrentIndex = 0;
    const uint32_t frame = QoFrameCount;
    QoFrameCount = 77;
    static QoShadowView stale{};
    for (int32_t type : {int32_t(kQoLightPoint), 7}) {
        SCOPED_TRACE(type);
        QoDynamicLight* l = Light(type, 2, 1);
        l->passes[0][3] = &stale;
        l->passCount[0] = 4;
        l->updateStamp = 0;
        l->BuildShadowViews();
        EXPECT_EQ(l->updateStamp, QoFrameCount);
        EXPECT_EQ(l->passCount[0], 0);
        EXPECT_EQ(l->passes[0][3], nullptr);
    }
    QoFrameCount = frame;
}

}  // namespace
