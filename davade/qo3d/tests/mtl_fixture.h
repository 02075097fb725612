// The device fixture with the material system, the draw lists, the render
// buffer (memory of its own) and the render thread's material state reset
// around each test.
#pragma once

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qorand.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/tests/scoped_env.h"

#include <vector>

namespace mtl_test {

class MtlTest : public devlayer_test::DevLayerTest {
protected:
    std::vector<uint8_t> bufferMemory;

    void SetUp() override {
        DevLayerTest::SetUp();
        MtlResetAll();
    }
    void TearDown() override {
        MtlResetAll();
        DevLayerTest::TearDown();
    }

    static void MtlResetAll() {
        QoMtlResetForTests();
        QoMtlSetupResetForTests();
        QoMtlStateResetForTests();
        QoRndrDrawStateReset();
        QoDrawListResetForTests();
        QoRenderBufferResetForTests();
        QoShaderManagerResetForTests();
        QoRandResetForTests();
        QoReportResetForTests();
    }

    // Two halves of `half` bytes for the render buffer.
    void GiveBuffer(uint32_t half) {
        bufferMemory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, half), 1);
    }

    // A device of the size at the level, with the constant registry built.
    static void MakeMtlDevice(uint32_t width, uint32_t height, int32_t level) {
        MakeDevice(width, height, level);
        QoShaderConstBuildRegistry(level);
    }
};

// A material showing its texture lit by white (both sides drawn), updated.
inline QoMaterial* LitTexturedMaterial(int32_t textureHandle) {
    QoMaterial* m = QoMtlCreate(-1, 0);
    m->opacityBits = 1;
    m->shaderAttr.layerTexture[0] = textureHandle;
    m->textureHandle = textureHandle;
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    m->constValues.ambientColor = 0xFFFFFFFFu;
    m->setup.extraColours[0] = 0xFFFFFFFFu;
    m->setup.extraColourStamps[0] = 1;
    QoMtlSetCullMode(m, 2);
    QoMtlUpdate(m);
    return m;
}

// A 1 x 1 white texture in the texture table over `record`, so that a
// material's vertex colour shows; its handle (0 when it cannot be made).
// The caller releases record->d3dTexture (QoD3DReleaseResource).
inline int32_t WhiteTexture(QoTexture* record) {
    namespace gfx = plat::gfx;
    *record = QoTexture{};
    gfx::Texture* white = nullptr;
    if (QoD3DCreateTexture(1, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &white) !=
        plat::kOk)
        return 0;
    gfx::LockedRect locked{};
    if (white->lockRect(0, &locked, nullptr, 0) == plat::kOk) {
        *static_cast<uint32_t*>(locked.bits) = 0xFFFFFFFFu;
        white->unlockRect(0);
    }
    record->width = record->height = 1;
    record->d3dTexture = white;
    return QoTexTableAdd(record, nullptr, 0);
}

// With generated shaders: the shader cache in a scratch folder, and Start
// bringing up the device, the shader manager, the built-in pairs, the
// materials and the render buffer.
class MtlShaderTest : public MtlTest {
protected:
    ScratchFolder scratch;
    ScopedEnv env;
    std::vector<uint8_t> arena = std::vector<uint8_t>(sizeof(HLSLShaderBuilder) + 64);

    void SetUp() override {
        MtlTest::SetUp();
        env.set("QO_USER_ROOT", scratch.path().c_str());
        QoShaderBuilderResetForTests();
    }
    void TearDown() override {
        QoShaderManagerShutdown();
        MtlTest::TearDown();
    }

    void StartShaders(uint32_t width, uint32_t height, int32_t level) {
        MakeMtlDevice(width, height, level);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        ASSERT_NE(QoShaderManagerStartUp(&cursor, &end), nullptr);
        ASSERT_TRUE(QoBuiltinShadersCreate());
        ASSERT_EQ(QoMtlInitEx(16), 1);
        GiveBuffer(1 << 16);
    }
};

}  // namespace mtl_test
