// Render textures and targets: records made and re-made, the pair bound as
// targets, the multi-GPU clear of used targets and the depth-texture pass's
// objects, on the software device's counters.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/shader_words.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "platform/gfx/shader/compiler.h"

#include <set>
#include <string>

namespace {

namespace gfx = plat::gfx;

class RndrTex : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoRndrTexResetForTests();
        MakeDevice(64, 32);
        frameCount = QoFrameCount;
    }
    void TearDown() override {
        QoRndrColourRef.Release();
        QoRndrDepthRef.Release();
        QoRndrDepthTexturePass& p = QoRndrDepthPass;
        for (QoTexture* t : p.targets)
            QoRndrTargetFree(t);
        for (gfx::Resource* r : {static_cast<gfx::Resource*>(p.vertexShader),
                                 static_cast<gfx::Resource*>(p.declaration)})
            if (r)
                r->release();
        for (gfx::PixelShader* s : p.pixelShaders)
            if (s)
                s->release();
        QoRndrTexResetForTests();
        QoSceneTargetsResetForTests();
        QoFrameCount = frameCount;
        DevLayerTest::TearDown();
    }
    uint32_t frameCount = 0;
    static QoTexture* Target(int32_t format, int32_t levels = 1) {
        return QoRndrCreateRenderTexture(16, 8, levels, kQoTexUsageRenderTarget, format, nullptr);
    }
};

TEST_F(RndrTex, CreateFillsTheRecordFromTheSpareListOrTheOneGiven) {
    // No record and an empty spare list: nothing.
    EXPECT_EQ(QoTexCreate(kQoTexFormatArgb, 8, 8, 0, 1, 0, 0, 0, nullptr), nullptr);

    QoTexture spare{};
    spare.lastUseFrame = spare.clearedFrame = 9;
    QoTexRecordGive(&spare);
    QoTexture* t = QoTexCreate(kQoTexFormatArgb, 8, 4, 0, 2, 0, 2, 0, nullptr);
    ASSERT_EQ(t, &spare);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(t->requestedLevels, 2);
    EXPECT_EQ(t->kindFlags & 0x88u, 0u);  // bit 0 of the volume byte is clear
    EXPECT_EQ(t->lastUseFrame, 0u);
    EXPECT_EQ(t->clearedFrame, 0u);
    EXPECT_NE(t->d3dTexture, nullptr);
    EXPECT_EQ(t->handle, -1);
    QoTexReleaseD3D(t);

    // A cube from bit 0 of the cube byte, into the record given.
    QoTexture given{};
    given.kindFlags = 0x80;  // a volume before: cleared
    ASSERT_EQ(QoTexCreate(kQoTexFormatArgb, 8, 8, 0, 1, 3, 0, 0, &given), &given);
    EXPECT_EQ(given.kindFlags & 0x88u, 0x08u);
    QoTexReleaseD3D(&given);

    // A format the device layer does not know makes nothing: null, and a
    // record taken from the list goes back to it.
    QoTexRecordGive(&spare);
    EXPECT_EQ(QoTexCreate(12345, 8, 8, 0, 1, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(QoTexRecordTake(), &spare);
    EXPECT_EQ(QoTexRecordTake(), nullptr);
}

TEST_F(RndrTex, ResizeWithZeroSizesKeepsTheSizeAndTheSamplerWords) {
    EXPECT_EQ(QoRndrCreateRenderTexture(0, 8, 1, 1, kQoTexFormatArgb, nullptr), nullptr);
    QoTexture* t = Target(kQoTexFormatArgb, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->samplerDesc[0], kQoTexDefaultSamplerDesc);
    t->samplerDesc[0] = 0x1234u;
    t->samplerDesc[1] = 0xFF00FF00u;
    const int64_t memory = QoRndrMemoryTotal.load();

    QoRndrTexResize(t, 0, 0, 0);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->height, 8);
    EXPECT_EQ(t->levelCount, 2);
    EXPECT_EQ(t->samplerDesc[0], 0x1234u);
    EXPECT_EQ(t->samplerDesc[1], 0xFF00FF00u);
    EXPECT_NE(t->d3dTexture, nullptr);
    EXPECT_EQ(QoRndrMemoryTotal.load(), memory);  // given back, then counted again

    QoRndrTexResize(t, 32, 16, 1);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(t->levelCount, 1);
    EXPECT_EQ(t->samplerDesc[0], 0x1234u);
    EXPECT_GT(QoRndrMemoryTotal.load(), memory);
    QoRndrTexResize(nullptr, 1, 1, 1);  // nothing
    QoRndrTargetFree(t);
}

// A target freed while the bind reference holds it, and its record taken
// again for a new target: binding the new one binds its own surface, not the
// freed target's.
TEST_F(RndrTex, ARecordFreedAndTakenAgainBindsTheNewSurface) {
    QoTexture* first = Target(kQoTexFormatArgb);
    ASSERT_NE(first, nullptr);
    QoRndrSetTargets(first, nullptr, 0, 0);
    ASSERT_EQ(QoRndrColourRef.texture, first);
    QoRndrTargetFree(first);
    EXPECT_EQ(QoRndrColourRef.texture, nullptr);

    QoTexture* second = Target(kQoTexFormatArgb);
    ASSERT_EQ(second, first) << "the pool gives the same record";
    QoRndrSetTargets(second, nullptr, 0, 0);
    gfx::Surface* now = nullptr;
    ASSERT_EQ(static_cast<gfx::Texture*>(second->d3dTexture)->getSurfaceLevel(0, &now), plat::kOk);
    // (A reference kept would also keep the old surface alive: the two
    // cannot share an address.)
    EXPECT_EQ(QoDeviceRecord.boundColour[0], now);
    now->release();
    QoRndrTargetFree(second);
}

TEST_F(RndrTex, TargetsBindThePairAndUnbindTheExtraTargetsOnce) {
    QoTexture* colour = Target(kQoTexFormatArgb);
    QoTexture* depth = Target(kQoTexFormatDepth);
    QoTexture* argbDepth = Target(kQoTexFormatArgbTarget);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(argbDepth, nullptr);
    QoD3DDeviceManager& d = QoDeviceRecord;
    gfx::Surface* extra = d.boundColour[0];  // any surface stands for a bound target 1
    ASSERT_EQ(QoD3DSetRenderTarget(1, extra), plat::kOk);
    QoFrameCount = 77;

    QoRndrSetTargets(colour, argbDepth, 0, 0);
    EXPECT_EQ(d.boundColour[0], QoRndrColourRef.surface);
    EXPECT_EQ(colour->lastUseFrame, 77u);
    EXPECT_EQ(d.boundDepth, d.mainDepth);  // format 102: the device's own depth-stencil
    EXPECT_EQ(d.boundColour[1], nullptr);  // unbound: the mode was not 5
    EXPECT_EQ(QoRndrTargets.mode, kQoRndrTargetModeTextures);
    EXPECT_EQ(QoRndrTargets.colour, colour);
    EXPECT_EQ(QoRndrViewportFraction.width, 1.0f);
    EXPECT_EQ(QoRndrViewport.width, 16u);

    ASSERT_EQ(QoD3DSetRenderTarget(1, extra), plat::kOk);
    QoRndrSetTargets(colour, depth, 0, 0);
    EXPECT_EQ(d.boundColour[1], extra);  // mode already 5: left alone
    EXPECT_EQ(d.boundDepth, QoRndrDepthRef.surface);
    EXPECT_NE(d.boundDepth, d.mainDepth);

    const uint64_t depthSets = Calls(gfx::Op::SetDepthStencilSurface);
    QoRndrSetTargets(nullptr, nullptr, 0, 0);
    EXPECT_EQ(d.boundColour[0], d.backBuffer);
    EXPECT_EQ(d.boundDepth, nullptr);
    EXPECT_EQ(Calls(gfx::Op::SetDepthStencilSurface), depthSets + 1);

    // Another setter takes the mode back: the extra targets go again.
    QoRndrSetBackBufferTargets();
    ASSERT_EQ(QoD3DSetRenderTarget(1, extra), plat::kOk);
    QoRndrSetTargets(colour, nullptr, 0, 0);
    EXPECT_EQ(d.boundColour[1], nullptr);
}

TEST_F(RndrTex, TheMultiGpuClearSkipsTargetsClearedSinceTheyWereLastDrawn) {
    QoTexture* drawn = Target(kQoTexFormatArgb, 2);
    QoTexture* cleared = Target(kQoTexFormatArgb, 1);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(cleared, nullptr);
    drawn->lastUseFrame = 5;
    drawn->clearedFrame = 5;  // not later: cleared again
    cleared->lastUseFrame = 5;
    cleared->clearedFrame = 6;
    const uint64_t clears = Calls(gfx::Op::Clear);
    QoRndrClearUsedTargets();
    EXPECT_EQ(Calls(gfx::Op::Clear), clears + 2);  // each level of the drawn one
    EXPECT_EQ(QoDeviceRecord.boundDepth, nullptr);

    // The scene start runs it only for NVIDIA with more than one GPU.
    drawn->clearedFrame = 0;
    const struct {
        uint32_t vendor;
        int32_t gpus;
        uint64_t added;
    } cases[] = {{0x10DE, 2, 2}, {0x10DE, 1, 0}, {0x1002, 2, 0}};
    for (const auto& c : cases) {
        QoDeviceRecord.vendorId = c.vendor;
        g_pcSettings.gpuCount = c.gpus;
        const uint64_t before = Calls(gfx::Op::Clear);
        QoRndrBeginScene();
        EXPECT_EQ(Calls(gfx::Op::Clear) - before, c.added) << c.vendor << " " << c.gpus;
    }
}

std::string RndrTexConstants(const gfx::Shader* shader) {
    gfx::shader::ConstantTable table;
    EXPECT_EQ(gfx::shader::getConstantTable(shader->code().data(), shader->code().size(), &table),
              plat::kOk);
    std::set<std::string> words;
    for (const gfx::shader::ConstantDesc& c : table.entries())
        words.insert(c.name);
    return shader_words::Join(words);
}

TEST_F(RndrTex, DepthTexturePassMakesItsTargetsProgramsAndDeclaration) {
    EXPECT_EQ(QoRndrDepthTexturePassInit(), 1);
    const QoRndrDepthTexturePass& p = QoRndrDepthPass;
    EXPECT_EQ(p.enabled, 1);
    ASSERT_NE(p.targets[0], nullptr);
    ASSERT_NE(p.targets[1], nullptr);
    EXPECT_EQ(p.targets[0]->format, kQoTexFormatR32F);
    EXPECT_EQ(p.targets[1]->format, kQoTexFormatDepth);
    for (const QoTexture* t : p.targets) {
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(t->height, 32);
        EXPECT_EQ(t->levelCount, 1);
        EXPECT_EQ(t->sizeDivisor, 1);
        EXPECT_EQ(t->samplerDesc[0], (kQoTexDefaultSamplerDesc & ~0x2400u) | 0x1B00u);
    }
    ASSERT_NE(p.vertexShader, nullptr);
    ASSERT_NE(p.declaration, nullptr);
    EXPECT_EQ(RndrTexConstants(p.vertexShader),
              shader_words::Sorted("VSParams VSParams2 viewProj vs_screenSize vs_view world "
                                   "worldCamPos"));
    const std::string full =
        "PSParams PSParams2 PSParams3 PSReflectParams depth_buffer diffenv_tex envMtx "
        "fs_lightingAdjust fs_projection_params fs_screenSize kBaseAmbientColour kBaseColour ";
    const std::string expected[4] = {
        full + "base_diff_tex",
        full + "diffuse_tex",
        "fs_lightingAdjust fs_projection_params",
        "fs_lightingAdjust fs_projection_params diffuse_tex",
    };
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(p.pixelShaders[k], nullptr) << k;
        EXPECT_EQ(RndrTexConstants(p.pixelShaders[k]), shader_words::Sorted(expected[k])) << k;
    }
}

}  // namespace
