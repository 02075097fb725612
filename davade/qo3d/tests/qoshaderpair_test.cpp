// Shader pairs made from compiled code, each code's device shader made once.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/qoshaderpair.h"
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
    QoShaderPair* a = QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23,
                                           sizeof builtinP23);
    QoShaderPair* b = QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23,
                                           sizeof builtinP23);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "one pair record per call";
    EXPECT_EQ(a->vertexShader, b->vertexShader);
    EXPECT_EQ(a->pixelShader, b->pixelShader);
    EXPECT_EQ(device->stats()[gfx::Op::CreateVertexShader], 1u);
    EXPECT_EQ(device->stats()[gfx::Op::CreatePixelShader], 1u);

    // Another pixel code shares the vertex shader.
    QoShaderPair* c = QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP38Low,
                                           sizeof builtinP38Low);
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
        ASSERT_NE(QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23,
                                       sizeof builtinP23),
                  nullptr);
    EXPECT_EQ(QoShaderPairFromCode(builtinV38, sizeof builtinV38, builtinP23,
                                   sizeof builtinP23),
              nullptr);
}

}  // namespace
