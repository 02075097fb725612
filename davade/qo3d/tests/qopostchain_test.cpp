// The chain run over the registry, the reset fan-out, the start of a draw
// phase and the target choice of a view's draw phase.
#include "davade/qo3d/qopostchain.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// What the filters saw: "<name> render <target state>", "<name> disable",
// "<name> reset <w>x<h>".
std::vector<std::string> g_postChainLog;

template <class Base>
struct PostChainFilter : Base {
    const char* name = "";
    void Render() override {
        g_postChainLog.push_back(std::string(name) + " render " + std::to_string(QoRndrPassKind));
    }
    void Disable() override {
        Base::Disable();
        g_postChainLog.push_back(std::string(name) + " disable");
    }
    void Reset(uint32_t w, uint32_t h) override {
        g_postChainLog.push_back(std::string(name) + " reset " + std::to_string(w) + "x" +
                                 std::to_string(h));
    }
};

class PostChain : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
        speed.name = "speed";
        ssao.name = "ssao";
        deferred.name = "deferred";
        main.name = "main";
        motion.name = "motion";
        ring.name = "ring";
        blur.name = "blur";
        lens.name = "lens";
        accum.name = "accum";
        edge.name = "edge";
        QoPostFilters = QoPostFilterRegistry{&main, &deferred, &motion, &accum, &speed,
                                             &blur, &ssao,     &edge,   &ring,  &lens};
    }
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostDrawResetForTests();
        QoPostFxResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        g_postChainLog.clear();
    }
    void EnableAll() {
        for (QoPostFilterGen* f : std::initializer_list<QoPostFilterGen*>{
                 &speed, &ssao, &deferred, &main, &motion, &ring, &blur, &lens, &accum, &edge})
            f->enabled = 1;
        main.SetFeature(kQoMainBloom, true);  // the main filter runs while a sub-effect is on
        static QoRndrLight* const s_light[1] = {nullptr};
        deferred.lights = s_light;  // the deferred filter runs while it has lights
        deferred.lightCount = 1;
    }
    PostChainFilter<QoSpeedBlurFilter> speed;
    PostChainFilter<QoSSAOFilter> ssao;
    PostChainFilter<QoDeferredFilter> deferred;
    PostChainFilter<QoMainFilter> main;
    PostChainFilter<QoMotionFilter> motion;
    PostChainFilter<QoRingEffectFilter> ring;
    PostChainFilter<QoPostMotionBlurFilter> blur;
    PostChainFilter<QoLensFilter> lens;
    PostChainFilter<QoMotionAccumFilter> accum;
    PostChainFilter<QoEdgeAAFilter> edge;
};

// The active filters run in the chain's order, each rendered then disabled;
// only the last one with toBackBuffer draws into the back buffer.
TEST_F(PostChain, ActiveFiltersRunInOrderTheLastIntoTheBackBuffer) {
    MakeDevice(16, 16);
    EnableAll();
    QoPostFilterChainRun(1);
    const std::vector<std::string> expected = {
        "speed render 3",    "speed disable",    "ssao render 3", "ssao disable",
        "deferred render 3", "deferred disable", "main render 3", "main disable",
        "motion render 3",   "motion disable",   "ring render 3", "ring disable",
        "blur render 3",     "blur disable",     "lens render 3", "lens disable",
        "accum render 3",    "accum disable",    "edge render 4", "edge disable"};
    EXPECT_EQ(g_postChainLog, expected);
    EXPECT_EQ(main.enabled, 0);
    EXPECT_EQ(QoPostChainRunCounter, 1);

    // Two active, one of them gone from the registry: speed blur in state 3,
    // the main filter into the back buffer; then without toBackBuffer both 3.
    for (uint8_t toBack : {1, 0}) {
        g_postChainLog.clear();
        speed.enabled = main.enabled = lens.enabled = 1;
        main.SetFeature(kQoMainBloom, true);
        QoPostFilters.lens = nullptr;
        QoPostFilterChainRun(toBack);
        EXPECT_EQ(g_postChainLog, (std::vector<std::string>{
                                      "speed render 3", "speed disable",
                                      toBack ? "main render 4" : "main render 3", "main disable"}));
    }
    EXPECT_EQ(QoPostChainRunCounter, 3);
}

// Whatever ran, the states the filters may change go back; with no active
// filter too, and the counter still rises.
TEST_F(PostChain, TheStatesGoBackAfterEveryRun) {
    MakeDevice(16, 16);
    for (bool active : {true, false}) {
        main.enabled = active ? 1 : 0;
        QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullCw);
        QoD3DSetRenderState(gfx::rs::kAlphaTestEnable, 0);
        QoD3DSetRenderState(gfx::rs::kZFunc, gfx::kCmpAlways);
        const int32_t before = QoPostChainRunCounter;
        QoPostFilterChainRun(0);
        EXPECT_EQ(RenderState(gfx::rs::kCullMode), gfx::kCullNone);
        EXPECT_EQ(RenderState(gfx::rs::kAlphaTestEnable), 1u);
        EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 1u);
        EXPECT_EQ(RenderState(gfx::rs::kZEnable), 1u);
        EXPECT_EQ(RenderState(gfx::rs::kZFunc), gfx::kCmpLessEqual);
        EXPECT_EQ(QoPostChainRunCounter, before + 1);
        EXPECT_EQ(QoRndrCurrentVertexShader, nullptr);  // the bind cache forgotten
    }
}

// After a reset every filter but the motion and motion-accumulation ones
// gets the back buffer's size, in the fan-out's order; the working targets
// follow the new size.
TEST_F(PostChain, TheResetReachesEveryFilterButTheMotionPair) {
    MakeDevice(300, 200);
    QoPostFilterResetAll();
    const std::vector<std::string> expected = {"main reset 300x200",  "deferred reset 300x200",
                                               "speed reset 300x200", "blur reset 300x200",
                                               "ssao reset 300x200",  "edge reset 300x200",
                                               "ring reset 300x200",  "lens reset 300x200"};
    EXPECT_EQ(g_postChainLog, expected);
    EXPECT_EQ(QoRndrWorkingTargets.width, 300);
    EXPECT_EQ(QoRndrWorkingTargets.height, 200);
    ASSERT_NE(QoRndrWorkingTargets.targets[1], nullptr);
    EXPECT_EQ(QoRndrWorkingTargets.targets[1]->width, 300);
}

TEST_F(PostChain, APassBeginLoadsTheScreenSizeOfTheBoundTarget) {
    MakeDevice(1280, 720);
    QoShaderConstBuildRegistry(6);
    QoPostPassBegin(kQoTargetBackBuffer);
    EXPECT_EQ(QoRndrPassKind, kQoTargetBackBuffer);
    const QoShaderConstRecord* r = QoShaderConstGet(63);
    ASSERT_GE(r->vertexRegister, 0);
    float v[4] = {};
    Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), v, 1);
    EXPECT_EQ(v[0], 1280.0f);
    EXPECT_EQ(v[1], 720.0f);
    EXPECT_FLOAT_EQ(v[2], 0.00078125f);
    EXPECT_FLOAT_EQ(v[3], 0.0013888889f);
    // The size is the bound target's, not the screen's.
    gfx::Surface* small = nullptr;
    ASSERT_EQ(Dev()->createRenderTarget(64, 32, gfx::kFormatA8R8G8B8, 0, 0, false, &small),
              plat::kOk);
    QoD3DSetRenderTarget(0, small);
    QoPostPassBegin(7);  // binds nothing
    Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), v, 1);
    EXPECT_EQ(v[0], 64.0f);
    EXPECT_EQ(v[1], 32.0f);
    QoRndrSetBackBufferTargets();
    small->release();
}

TEST_F(PostChain, AViewsDrawPhaseChoosesItsTargetState) {
    MakeDevice(16, 16);
    const struct {
        uint8_t sceneTargetsOff;
        int32_t sceneTargetsWord, extra, finalKind, keepOff, kind;
        int32_t state;
    } cases[] = {
        {1, 1, 1, 0, 1, 0, kQoTargetBackBuffer},  // the scene targets are off
        {0, 1, 1, 0, 0, 0, kQoTargetSceneAll},    // extra targets asked for
        {0, 1, 0, 0, 0, -1, kQoTargetSceneDepth},
        {0, 0, 0, 2, 0, 0, kQoTargetSceneColour},  // kind 0 is not the final kind 2
        {0, 1, 1, 2, 0, 2, kQoTargetBackBuffer},   // the final pass
        {0, 1, 1, 2, 1, 2, kQoTargetSceneColour},  // kept off the back buffer
        {0, 1, 1, 2, 1, 4, kQoTargetBackBuffer},   // kind 4
    };
    for (const auto& c : cases) {
        QoDeviceRecord.sceneTargetsOff = c.sceneTargetsOff;
        QoEngineView& v = QoEngineViews[1];
        v.sceneTargetsWord = c.sceneTargetsWord;
        v.extraTargets[2] = uint8_t(c.extra);
        v.finalPassKind = c.finalKind;
        v.keepOffBackBuffer = c.keepOff;
        QoRndrPassKind = 0;
        QoPostSelectViewTargets(1, c.kind);
        EXPECT_EQ(QoRndrPassKind, c.state) << int(c.sceneTargetsOff) << " kind " << c.kind;
    }
    QoRndrPassKind = 0;
    QoPostSelectViewTargets(kQoEngineViews, 0);
    EXPECT_EQ(QoRndrPassKind, 0);
}

}  // namespace
