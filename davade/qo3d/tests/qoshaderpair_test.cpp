// Shader pairs made from compiled code, each code's device shader made once.
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "shaders/rndrbuiltin.h"

#include <gtest/gtest.h>

namespace {

namespace gfx = plat::gfx;

using devlayer_test::DevLayerTest;

class ShaderPairTest : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoShaderPairResetForTests();
    }
    void TearDown() override {
        QoShaderPairResetForTests();
        DevLayerTest::TearDown();
    }
};

TEST_F(ShaderPairTest, SameCodeMakesTheDeviceShadersOnce) {
    MakeDevice(16, 16);
    gfx::Device* device = QoDeviceRecord.device;
    device->resetStats();
    using namespace qo_builtin;
    QoShaderPair* a =
        QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23, sizeof builtinP23);
    QoShaderPair* b =
        QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23, sizeof builtinP23);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "one pair record per call";
    EXPECT_EQ(a->vertexShader, b->vertexShader);
    EXPECT_EQ(a->pixelShader, b->pixelShader);
    EXPECT_EQ(device->stats()[gfx::Op::CreateVertexShader], 1u);
    EXPECT_EQ(device->stats()[gfx::Op::CreatePixelShader], 1u);

    // Another pixel code shares the vertex shader.
    QoShaderPair* c =
        QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP38Low, sizeof builtinP38Low);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->vertexShader, a->vertexShader);
    EXPECT_NE(c->pixelShader, a->pixelShader);
    EXPECT_EQ(QoShaderPairCachedVertexShaders(), 1);
    EXPECT_EQ(QoShaderPairCachedPixelShaders(), 2);
}

TEST_F(ShaderPairTest, CodeTheDeviceRefusesGivesNoPair) {
    MakeDevice(16, 16);
    gfx::Device* device = QoDeviceRecord.device;
    static const unsigned char garbage[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    using namespace qo_builtin;
    device->resetStats();
    EXPECT_EQ(QoShaderPairFromCode(builtinV38, sizeof builtinV38, garbage, sizeof garbage),
              nullptr);
    EXPECT_NE(QoD3DLastResult(), plat::kOk);
    // The good vertex shader stays cached; the refused code is tried again.
    EXPECT_EQ(QoShaderPairFromCode(builtinV38, sizeof builtinV38, garbage, sizeof garbage),
              nullptr);
    EXPECT_EQ(device->stats()[gfx::Op::CreateVertexShader], 1u);
    EXPECT_EQ(device->stats()[gfx::Op::CreatePixelShader], 2u);
    EXPECT_EQ(QoShaderPairFromCode(nullptr, 0, builtinP23, sizeof builtinP23), nullptr);
}

TEST_F(ShaderPairTest, FullPoolRefusesWithAReport) {
    MakeDevice(16, 16);
    using namespace qo_builtin;
    for (int i = 0; i < kQoShaderPairPool; ++i)
        ASSERT_NE(
            QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23, sizeof builtinP23),
            nullptr);
    EXPECT_EQ(QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23, sizeof builtinP23),
              nullptr);
}

// One bind cache for the pair binds and the generated shaders' bind: a pair
// bound again costs no device call; after null, or once the cache is
// forgotten, both shaders go to the device again.
TEST_F(ShaderPairTest, TheBindCacheSendsOnlyShadersNotBound) {
    MakeDevice(16, 16);
    using namespace qo_builtin;
    const QoShaderPair* a =
        QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23, sizeof builtinP23);
    const QoShaderPair* b =
        QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP38Low, sizeof builtinP38Low);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    gfx::Device* device = QoDeviceRecord.device;
    auto calls = [device] {
        return std::pair<uint64_t, uint64_t>{device->stats()[gfx::Op::SetVertexShader],
                                             device->stats()[gfx::Op::SetPixelShader]};
    };
    using Calls = std::pair<uint64_t, uint64_t>;
    device->resetStats();
    QoShaderBind(a);
    EXPECT_EQ(calls(), (Calls{1, 1}));
    QoShaderPairBind(a);
    EXPECT_EQ(calls(), (Calls{1, 1})) << "the same pair again";
    QoShaderBind(b);  // the vertex shader is the one bound
    EXPECT_EQ(calls(), (Calls{1, 2}));
    QoShaderBind(nullptr);
    EXPECT_EQ(calls(), (Calls{2, 3}));
    QoShaderBind(b);
    EXPECT_EQ(calls(), (Calls{3, 4})) << "both again after null";
    QoShaderBindForget();
    QoShaderBind(b);
    EXPECT_EQ(calls(), (Calls{4, 5})) << "both again once forgotten";
    // A shader set behind the bind (straight through the device layer) is
    // what the cache holds next.
    QoD3DSetPixelShader(a->pixelShader);
    device->resetStats();
    QoShaderBind(b);
    EXPECT_EQ(calls(), (Calls{0, 1}));
}

}  // namespace
