// View installation (command 154) with its constants and the jitter path,
// and the depth-only pass's material handler (command 128 of the depth
// table), on the software device's counters and registers.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qopostaccum.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostjitter.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cstring>

namespace {

namespace gfx = plat::gfx;

// Installs view records through QoRndrCmdSetView and reads back what reached the device: upload
// counts, constant registers and the projection kept in QoRndrView. Upload costs are measured, not
// hard-coded: CallsFor sends one constant, takes the difference of Uploads, and an install is
// compared with sums of such costs. The later tests run QoRndrDepthPassMaterial on a material and
// read back render states and the stage 0 texture. The motion filter is global state, so SetUp and
// TearDown reset it around each test.
class ViewInstall : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        QoMotionAccumResetForTests();
        StartShaders(64, 32, 6);
    }
    void TearDown() override {
        // The jitter test stores the address of a local filter here; left in place, it would
        // dangle once the test body returns.
        QoPostFilters.motionAccum = nullptr;
        QoMotionAccumResetForTests();
        QoSceneTargetsResetForTests();
        MtlShaderTest::TearDown();
    }
    static uint64_t Uploads() {
        return Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF);
    }
    // The device calls one upload of the constant makes.
    static uint64_t CallsFor(int32_t id) {
        // Sixteen floats cover a constant as large as a 4 x 4 matrix, whichever id is measured.
        const float zero[16] = {};
        const uint64_t before = Uploads();
        QoShaderSetConstant(id, zero);
        return Uploads() - before;
    }
    // Row-vector matrices: the view moves z by 5, so the camera at z = -5 lands on 0. Clip w is
    // the view z, and depth is (z - 0.1) / z: 0 at distance 0.1, nearing 1 far away. The y scale
    // is twice the x scale, matching the 64 x 32 screen.
    static QoDrawViewRecord Record(float fov) {
        QoMtx view, proj;
        QoMtxSetIdentity(&view);
        view.m[3][2] = 5.0f;
        QoMtxSetIdentity(&proj);
        proj.m[0][0] = 1.0f / fov;
        proj.m[1][1] = 2.0f / fov;
        proj.m[2][2] = 1.0f;
        proj.m[2][3] = 1.0f;
        proj.m[3][2] = -0.1f;
        proj.m[3][3] = 0.0f;
        QoDrawViewRecord r{};
        QoRndrViewRecordFill(&r, &view, &proj);
        r.viewport[2] = r.viewport[3] = 1.0f;
        r.cameraPos = QoVec4{0.0f, 0.0f, -5.0f, 1.0f};
        return r;
    }
    // Compares one register of four floats bit for bit, so a recomputed value has to match
    // exactly. A failed ASSERT leaves this helper but not the calling test.
    static void ExpectVertexConstant(int32_t id, const float* values) {
        const QoShaderConstRecord* rec = QoShaderConstGet(id);
        ASSERT_NE(rec, nullptr);
        ASSERT_GE(rec->vertexRegister, 0);
        float got[4] = {};
        Dev()->getVertexShaderConstantF(uint32_t(rec->vertexRegister), got, 1);
        EXPECT_EQ(std::memcmp(got, values, sizeof got), 0) << id;
    }
};

TEST_F(ViewInstall, ARecordIsInstalledOnceAndUnchangedVectorsAreNotSentAgain) {
    // What one upload of each constant costs, measured before any install.
    const uint64_t always = CallsFor(19) + CallsFor(20) + CallsFor(90) + CallsFor(121);
    const uint64_t c69 = CallsFor(69), c143 = CallsFor(143), c70 = CallsFor(70);
    const QoDrawViewRecord a = Record(1.0f);
    // An equal copy at another address separates the two checks: the record is recognised by its
    // pointer, the vectors by their values.
    QoDrawViewRecord same = a;  // another record, equal vectors
    QoDrawViewRecord wider = a;
    wider.frustumParams[1] += 1.0f;

    uint64_t before = Uploads();
    QoRndrCmdSetView(&a);
    const uint64_t first = Uploads() - before;
    // The draw state holds the caller's pointer, not a copy, so an installed record has to outlive
    // its use.
    EXPECT_EQ(QoRndrDrawState.view, &a);
    ExpectVertexConstant(69, a.depthParams);
    ExpectVertexConstant(143, a.projParams);
    ExpectVertexConstant(70, a.frustumParams);
    EXPECT_EQ(std::memcmp(&QoRndrView.viewProjInverse, &a.inverseViewProj, sizeof(QoMtx)), 0);

    before = Uploads();
    QoRndrCmdSetView(&a);  // the record installed last: nothing
    EXPECT_EQ(Uploads(), before);

    before = Uploads();
    QoRndrCmdSetView(&same);
    // The new address gets past the pointer check, so the four unconditional constants go out
    // again, while 69, 143 and 70 are held back as equal.
    EXPECT_EQ(Uploads() - before, always);
    EXPECT_EQ(first, always + c69 + c143 + c70);

    before = Uploads();
    QoRndrCmdSetView(&wider);
    EXPECT_EQ(Uploads() - before, always + c70)
        << always << " " << c69 << " " << c143 << " " << c70;
    ExpectVertexConstant(70, wider.frustumParams);

    // The scene start forgets the vectors: the next install sends all three.
    QoRndrBeginScene();
    before = Uploads();
    // The record installed last was wider, so the pointer check lets a through in any case.
    // Without the scene start's reset just constant 70 would differ and the count would be always
    // + c70.
    QoRndrCmdSetView(&a);
    EXPECT_EQ(Uploads() - before, first);
}

TEST_F(ViewInstall, WithJitterTheConstantsComeFromTheJitteredProjection) {
    QoDrawViewRecord r = Record(1.0f);
    // Marker values: a register holding nines was copied from the record, any other content was
    // recomputed.
    const float stale[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    std::memcpy(r.depthParams, stale, sizeof stale);

    // Four jitter samples at sub-frame 6: (-0.5, -0.5) pixels of the 64 x 32
    // screen.
    QoMotionAccumFilter filter;
    filter.enabled = 1;
    filter.jitterSamples = 4;
    filter.subFrameCounter = 6;
    QoPostFilters.motionAccum = &filter;
    QoRndrCmdSetView(&r);
    // The offset is scaled by m[2][3] because it multiplies z and is later divided by w = z,
    // giving the same shift at all depths. Here m[2][0] goes from 0 to -0.0078125 and m[2][1] to
    // -0.015625.
    EXPECT_FLOAT_EQ(QoRndrView.projection.m[2][0],
                    r.projection.m[2][0] - 0.5f / 64.0f * r.projection.m[2][3]);
    EXPECT_FLOAT_EQ(QoRndrView.projection.m[2][1],
                    r.projection.m[2][1] - 0.5f / 32.0f * r.projection.m[2][3]);
    float depth[4], proj[4], frustum[4];
    QoRndrViewParams(&QoRndrView.projection, depth, proj, frustum);
    ExpectVertexConstant(69, depth);
    ExpectVertexConstant(143, proj);

    // One jitter sample, or the filter off: the record as it is.
    const QoDrawViewRecord again[2] = {r, r};
    for (int32_t off = 0; off < 2; ++off) {
        // First pass: enabled with one sample. Second pass: four samples but disabled. Either
        // condition alone has to switch the jitter off.
        filter.jitterSamples = off ? 4 : 1;
        filter.enabled = off ? 0 : 1;
        QoRndrCmdSetView(&again[off]);
        ExpectVertexConstant(69, stale);
        EXPECT_EQ(std::memcmp(&QoRndrView.projection, &r.projection, sizeof(QoMtx)), 0);
    }
}

TEST_F(ViewInstall, LightCountsFollowTheListsEnableByte) {
    QoView v{};
    QoViewInit(&v);
    v.listCounts[0] = 3;
    // The enable byte was not set here, so this also requires QoViewInit to leave it on.
    EXPECT_EQ(QoViewLightCount(&v), 3);
    v.lightListEnable = 0;
    EXPECT_EQ(QoViewLightCount(&v), 0);
}

TEST_F(ViewInstall, DepthMaterialSetsThePassStatesAndTheCullOfItsBits) {
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_NE(m, nullptr);
    QoMtlUpdate(m);
    m->inputs.textured = 0;
    QoRndrPassState = 3;  // colour goes out
    const struct {
        int32_t bits;
        uint32_t cull;
    } cases[] = {{0, gfx::kCullCw}, {1, gfx::kCullCcw}, {2, gfx::kCullNone}, {3, 777u}};
    for (const auto& c : cases) {
        // 777 is a marker written before each case: it clears the previous case's result, and for
        // bits 3 its survival shows that the handler leaves the cull mode alone.
        QoD3DSetRenderState(gfx::rs::kCullMode, 777u);
        QoMtlSetCullMode(m, c.bits);
        QoRndrDepthPassMaterial(m);
        EXPECT_EQ(RenderState(gfx::rs::kCullMode), c.cull) << c.bits;
    }
    EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kSeparateAlphaBlendEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kStencilEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kTwoSidedStencilMode), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
    EXPECT_EQ(QoRndrDrawState.material, m);
    EXPECT_EQ(QoRndrDrawState.stageMode, 1);  // the plain untextured shader
    QoRndrPassState = 0;
    // With pass state 0 and this switch on, the mask drops from 15, all four channels, to 0. The
    // switch is global and is put back below for the tests that follow.
    QoRndrColourWriteOff = 1;
    QoRndrDepthPassMaterial(m);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 0u);
    QoRndrColourWriteOff = 0;
}

TEST_F(ViewInstall, DepthMaterialBindsTheOverrideOrBaseTextureAndNothingForIndexZero) {
    QoTexture base{}, over{};
    ASSERT_NE(QoTexCreate(kQoTexFormatArgb, 2, 1, 0, 1, 0, 0, 0, &base), nullptr);
    ASSERT_NE(QoTexCreate(kQoTexFormatArgb, 2, 1, 0, 1, 0, 0, 0, &over), nullptr);
    const int32_t baseHandle = QoTexTableAdd(&base, nullptr, 0);
    const int32_t overHandle = QoTexTableAdd(&over, nullptr, 0);
    ASSERT_GT(baseHandle, 0);
    ASSERT_GT(overHandle, 0);
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_NE(m, nullptr);
    QoMtlUpdate(m);
    m->inputs.textured = 1;
    m->constValues.uvOffset01[0] = 0.5f;
    // The rows depend on their order, since an unbound row shows the texture of the row before. A
    // non-zero override replaces the base even when it is unusable: -4 binds nothing and does not
    // fall back to baseHandle, which would have shown base.
    const struct {
        int32_t override, base;
        const gfx::BaseTexture* bound;
    } cases[] = {
        {0, baseHandle, base.d3dTexture},
        {overHandle, baseHandle, over.d3dTexture},
        {0, 0, over.d3dTexture},  // nothing bound: the stage keeps the last one
        {-4, baseHandle, over.d3dTexture},
    };
    for (const auto& c : cases) {
        m->overrideTexture = c.override;
        m->textureHandle = c.base;
        QoRndrDepthPassMaterial(m);
        gfx::BaseTexture* t = nullptr;
        Dev()->getTexture(0, &t);
        EXPECT_EQ(t, c.bound) << c.override << " " << c.base;
        // getTexture hands out a reference, which has to be given back or the texture would
        // outlive its release below.
        if (t)
            t->release();
    }
    ExpectVertexConstant(65, m->constValues.uvOffset01);
    // The handler forgets the cached binding: the same texture is sent again.
    m->overrideTexture = overHandle;
    // Stage 0 still holds over from the second row, so a binding cache left intact would skip this
    // set and the count would not move.
    const uint64_t sets = Calls(gfx::Op::SetTexture);
    QoRndrDepthPassMaterial(m);
    EXPECT_EQ(Calls(gfx::Op::SetTexture), sets + 1);
    QoTexReleaseD3D(&base);
    QoTexReleaseD3D(&over);
}

}  // namespace
