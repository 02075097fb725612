/*
 * Checks how the scene's render targets are made, bound, cleared and released on the test
 * fixture's device. The target tests start with MakeTargets, which writes the wanted kinds and
 * depth texture into the shared QoDeviceRecord and has it create them. They then set the global
 * render mode and switches, call the binding or clearing functions, and compare the record with
 * the surfaces, the pixels or the device itself. That state outlives a test, so the fixture resets
 * it before and after, and the table of binding cases also resets between its rows.
 */
#include "davade/qo3d/qoscenetargets.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrowners.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

struct SceneTargetsTest : DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
    }
    // The scene and view state is reset before the base fixture takes its device layer down.
    void TearDown() override {
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        DevLayerTest::TearDown();
    }

    // A device with the four target kinds asked for (-1: none) and, when
    // `depthTexture`, the depth texture wanted; the targets made.
    static void MakeTargets(std::vector<int32_t> kinds, bool depthTexture, int32_t count = -1) {
        // The 64 by 32 screen is what the size checks on the targets expect.
        MakeDevice(64, 32);
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.depthTextureFormat = gfx::kFormatD24S8;  // a depth texture the device takes
        // Each slot is written, so no kind is left over from an earlier call: the list {0} gives
        // 0, -1, -1, -1.
        for (int32_t i = 0; i < kQoSceneTargets; ++i)
            d.targetKinds[i] = i < int32_t(kinds.size()) ? kinds[size_t(i)] : -1;
        // A count of -1 stands for the length of the list. A test passes its own count to ask for
        // more targets than there are slots.
        d.requestedTargetCount = count >= 0 ? count : int32_t(kinds.size());
        d.depthTextureWanted = depthTexture ? 1 : 0;
        d.CreateTargets();
    }

    // Reads the first four bytes of the surface, which is one whole pixel only for 32-bit formats.
    // The copy avoids reading the bytes through a pointer of another type.
    static uint32_t Pixel0(gfx::Surface* surface) {
        uint32_t v = 0;
        std::memcpy(&v, surface->bits(), sizeof v);
        return v;
    }
};

TEST_F(SceneTargetsTest, CreateTargetsMakesAtMostFourScreenSizeTargetsOfTheTargetKinds) {
    // Kind 2 keeps its slot empty; a count of 6 makes only four slots.
    MakeTargets({0, 2, 3, 4}, true, 6);
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Six were asked for; the count is cut to the four slots. The slot of kind 2 counts although
    // it stays empty.
    EXPECT_EQ(d.targetCount, 4);
    EXPECT_NE(d.backBuffer, nullptr);
    EXPECT_NE(d.mainDepth, nullptr);
    for (int32_t i : {0, 2, 3}) {
        SCOPED_TRACE(i);
        ASSERT_NE(d.sceneTargets[i], nullptr);
        ASSERT_NE(d.sceneSurfaces[i], nullptr);
        EXPECT_EQ(d.sceneTargets[i]->sceneTarget, 1);
        EXPECT_EQ(d.sceneSurfaces[i]->width(), 64u);
        EXPECT_EQ(d.sceneSurfaces[i]->height(), 32u);
        EXPECT_EQ(d.sceneTargets[i]->format, QoD3DFormatToTexType(gfx::kFormatA8R8G8B8));
    }
    EXPECT_EQ(d.sceneTargets[1], nullptr);
    EXPECT_EQ(d.sceneSurfaces[1], nullptr);
    ASSERT_NE(d.depthTexture, nullptr);
    EXPECT_NE(d.sceneDepth, nullptr);
    // Three colour targets and the depth texture make four records in the pool.
    EXPECT_EQ(QoRndrTargetPoolUsed(), 4);

    // Made again (as after a reset): the old records go back to the pool.
    d.depthTextureWanted = 0;
    d.CreateTargets();
    // Only the three colour targets are left. If the old records had stayed in the pool, this
    // would be 4 + 3 = 7.
    EXPECT_EQ(QoRndrTargetPoolUsed(), 3);
    EXPECT_EQ(d.depthTexture, nullptr);
    EXPECT_EQ(d.sceneDepth, nullptr);
    // The bound depth is the unknown marker here, which is not the same as null, the value for
    // nothing bound.
    EXPECT_EQ(d.boundDepth, QoSurfaceUnknown());
}

TEST_F(SceneTargetsTest, SceneTargetBindingFollowsTheDepthTextureAndTheArguments) {
    struct Case {
        bool depthTexture;
        int32_t renderMode, gameState;
        uint8_t switches;
        int32_t colourOnly, withTarget3;
        // Index and value are different things: {0, 3, 2, 1} means that index 1 holds scene slot 3
        // and index 3 holds slot 1.
        int32_t bound[4];  // the scene slot bound at each index, -1 none
    };
    // The deferred layout is reached in two ways, by render mode 2 or by game state 2; the third
    // row has only the latter.
    const Case cases[] = {
        // Deferred: normals at 1 and target 3 at 3 with the depth texture,
        // the other way round without it.
        {true, 2, 0, 0, 0, 1, {0, 1, 2, 3}},
        {false, 2, 0, 0, 0, 1, {0, 3, 2, 1}},
        {false, 0, 2, 0, 0, 1, {0, 3, 2, 1}},
        // Colour only: no normals or albedo; no target 3 without withTarget3.
        {true, 2, 0, 0, 1, 1, {0, -1, -1, 3}},
        {true, 2, 0, 0, 0, 0, {0, 1, 2, -1}},
        // Not deferred: target 3 only with both post-effect switches on.
        {true, 0, 0, 1, 0, 1, {0, -1, -1, -1}},
        {true, 0, 0, 3, 0, 1, {0, -1, -1, 3}},
        {false, 0, 0, 3, 1, 1, {0, 3, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        QoSceneTargetsResetForTests();
        MakeTargets({0, 1, 3, 4}, c.depthTexture);
        QoD3DDeviceManager& d = QoDeviceRecord;
        QoRndrRenderMode = c.renderMode;
        QoRndrGameState = c.gameState;
        // The two switches are packed into one number: 1 turns on the first alone, 3 turns on
        // both.
        QoRndrTarget3Switches[0] = c.switches & 1;
        QoRndrTarget3Switches[1] = (c.switches >> 1) & 1;
        QoFrameCount = 77;
        // Start from everything bound the other way.
        QoRndrSetSceneTargets(0, 1);
        // The call before has filled other indices, so an index marked -1 must be unbound by this
        // one and not merely skipped.
        QoRndrSetSceneTargets(c.colourOnly, c.withTarget3);
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            gfx::Surface* want = c.bound[i] < 0 ? nullptr : d.sceneSurfaces[c.bound[i]];
            // The record and the device are compared separately, since a wrong record would make
            // later binding decisions differ from what the device really has.
            EXPECT_EQ(d.boundColour[i], want);
            gfx::Surface* actual = nullptr;
            Dev()->getRenderTarget(uint32_t(i), &actual);
            EXPECT_EQ(actual, want);
            // getRenderTarget hands out a reference of its own, which has to be given back or the
            // surface would outlive the reset at the end of the case.
            if (actual)
                actual->release();
            if (c.bound[i] >= 0) {
                // Binding stamps the target with the current frame, 77 here, so a target that was
                // not marked as used would show.
                EXPECT_EQ(d.sceneTargets[c.bound[i]]->lastUseFrame, 77u);
            }
        }
        EXPECT_EQ(d.colour0, d.sceneSurfaces[0]);
        EXPECT_EQ(d.boundDepth, c.depthTexture ? d.sceneDepth : d.mainDepth);
        // The next row makes a new device with other targets, so the pool and the device are reset
        // within the loop and not just in TearDown.
        QoRndrTargetResetForTests();
        QoDeviceResetForTests();
        QoFrameCount = 0;
    }
}

TEST_F(SceneTargetsTest, ClearingFillsEachTargetWithItsValueThenBindsTheSceneTargets) {
    MakeTargets({0, 1, 3, 4}, true);
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Render mode 2 with a depth texture gives the plain order 0, 1, 2, 3 once the clearing is
    // done.
    QoRndrRenderMode = 2;
    QoRndrClearSceneTargets(0xFF204060);
    // The colour passed in goes to the back buffer and to scene slot 0; the other three slots have
    // fixed clear values.
    EXPECT_EQ(Pixel0(d.backBuffer), 0xFF204060u);
    EXPECT_EQ(Pixel0(d.sceneSurfaces[0]), 0xFF204060u);
    EXPECT_EQ(Pixel0(d.sceneSurfaces[1]), kQoSceneClearNormals);
    EXPECT_EQ(Pixel0(d.sceneSurfaces[2]), kQoSceneClearAlbedo);
    EXPECT_EQ(Pixel0(d.sceneSurfaces[3]), kQoSceneClearTarget3);
    const gfx::Surface* bound[4] = {d.sceneSurfaces[0], d.sceneSurfaces[1], d.sceneSurfaces[2],
                                    d.sceneSurfaces[3]};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(d.boundColour[i], bound[i]) << i;
    EXPECT_EQ(d.boundDepth, d.sceneDepth);
    // The clearing rebinds targets as it goes, and the device must not have refused one of those
    // changes.
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::SetRenderTarget)], 0u);
}

TEST_F(SceneTargetsTest, WithTheSceneTargetsOffOnlyTheBackBufferAndMainDepthAreUsed) {
    MakeTargets({0, 1, 3, 4}, true);
    QoD3DDeviceManager& d = QoDeviceRecord;
    // The scene targets still exist and are only switched off, so the test can show that they are
    // left alone.
    d.sceneTargetsOff = 1;
    QoRndrRenderMode = 2;
    QoRndrClearSceneTargets(0xFF0000FF);
    EXPECT_EQ(Pixel0(d.backBuffer), 0xFF0000FFu);
    // The normals surface must not hold its clear value, which shows that the clearing did not
    // reach it.
    EXPECT_NE(Pixel0(d.sceneSurfaces[1]), kQoSceneClearNormals);
    QoRndrSetSceneTargetsDefault();
    EXPECT_EQ(d.boundColour[0], d.backBuffer);
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(d.boundColour[i], nullptr) << i;
    // The back-buffer targets take the main depth while the scene draws
    // into the back buffer with anti-aliasing.
    d.antiAlias = 1;
    QoRndrSetSceneTargets(0, 1);
    // A depth texture was made as well, so this shows that the main depth is chosen over it and
    // not for want of another.
    EXPECT_EQ(d.boundDepth, d.mainDepth);
}

TEST_F(SceneTargetsTest, BeginSceneForgetsTheCachesAndOpensOneDeviceScene) {
    MakeDevice();
    // Puts a known value into the state cache, so there is something for the begin to forget.
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    QoRndrSceneCache.keys[0] = 5;
    QoRndrSceneCache.value = 2.0f;
    QoRndrBeginScene();
    EXPECT_EQ(QoD3DStateCache.renderState[QoD3DRenderStateSlot(gfx::rs::kZEnable)], kQoCacheNone);
    EXPECT_EQ(QoRndrSceneCache.keys[0], 0xABCDEF12u);
    EXPECT_EQ(QoRndrSceneCache.keys[1], 0xABCDEF12u);
    uint32_t bits = 0;
    // The float is compared by its bits, so the check is for the exact pattern and not for a value
    // that is merely equal or close.
    std::memcpy(&bits, &QoRndrSceneCache.value, sizeof bits);
    EXPECT_EQ(bits, 0xBF8FBE77u);
    for (uint8_t b : QoRndrSceneCache.block)
        ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(QoRndrSceneOpen, 1);
    // A second begin (the filters' end) forgets again without nesting scenes.
    QoRndrBeginScene();
    // Two begins reach the device as one call. The failure count below also rules out a second
    // call that the device refused.
    EXPECT_EQ(Calls(gfx::Op::BeginScene), 1u);
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::BeginScene)], 0u);
}

TEST_F(SceneTargetsTest, ShutdownClosesTheCaptureFileAndReleasesTheDevice) {
    MakeTargets({0}, false);
    QoRndrCaptureFile = 7;
    QoRndrShutdown();
    EXPECT_EQ(QoRndrCaptureFile, 0);
    EXPECT_EQ(QoDeviceRecord.device, nullptr);
    EXPECT_EQ(QoDeviceRecord.sceneTargets[0], nullptr);
    // The trace must have an entry before the first one is read. That entry is the release by the
    // device's owner.
    ASSERT_GE(QoRenderTrace.count, 1);
    EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopDeviceOwner);
    EXPECT_EQ(QoRenderTrace.entries[0].arg, kQoOwnerControllerRelease);
}

}  // namespace
