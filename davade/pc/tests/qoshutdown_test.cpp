// The shut-down's order on the device: what holds the device (the textures
// the loaders made, the default texture, the post-processing meshes, their
// buffers and declaration and the working targets) goes before the device
// does.
#include "davade/pc/qoshutdown.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/tests/mtl_fixture.h"

#include <gtest/gtest.h>

namespace {

void ShutdownTest_nothing() {}

class ShutdownTest : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        const QoShutdownSteps steps = {ShutdownTest_nothing, ShutdownTest_nothing,
                                       ShutdownTest_nothing, nullptr};
        QoSetShutdownSteps(&steps);
    }
    void TearDown() override {
        QoSetShutdownSteps(nullptr);
        QoPostDrawResetForTests();
        QoTexDDSResetForTests();
        QoShutdownResetForTests();
        MtlTest::TearDown();
    }
};

// A loaded texture and the default material's: both are released and leave
// the table before the device is, and so are the post-processing's
// full-screen and unit meshes with their buffers and declaration and its
// working targets: the device the shut-down lets go of holds none of them.
TEST_F(ShutdownTest, TheTexturesGoBeforeTheDevice) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    ASSERT_NE(QoMtlCreateDefault(), nullptr);
    const int32_t builtIn = QoMtlDefaultTexture;
    ASSERT_NE(builtIn, 0);
    uint8_t dds[kQoMtlDefaultDdsSize];
    QoMtlDefaultDds(dds);
    const uint8_t* at = dds;
    const int32_t loaded = QoTexLoadDDS(nullptr, &at, dds + sizeof dds, 0);
    ASSERT_NE(loaded, 0);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 8, 8));
    QoRndrWorkingTargetsResize(8, 8);
    ASSERT_NE(QoRndrWorkingTargets.targets[1], nullptr);
    gfx::Device* device = Dev();
    device->addRef();
    ASSERT_EQ(devlayer_test::TexturesHeldBy(device), 4);
    ASSERT_GE(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeVertexBuffer), 5);
    ASSERT_GE(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeIndexBuffer), 3);

    QoShutdown();
    EXPECT_EQ(QoDevice, nullptr);
    EXPECT_EQ(devlayer_test::TexturesHeldBy(device), 0);
    for (gfx::ResourceType type :
         {gfx::kRtypeVertexBuffer, gfx::kRtypeIndexBuffer, gfx::kRtypeVertexDeclaration})
        EXPECT_EQ(devlayer_test::ChildrenHeldBy(device, type), 0) << type;
    EXPECT_EQ(QoRndrUnitMeshes.fullScreen, nullptr);
    EXPECT_EQ(QoRndrUnitMeshes.cone, nullptr);
    EXPECT_EQ(QoRndrWorkingTargets.targets[0], nullptr);
    EXPECT_EQ(QoTexTableEntryOf(loaded), nullptr);
    EXPECT_EQ(QoTexTableEntryOf(builtIn), nullptr);
    EXPECT_EQ(QoMtlDefaultTexture, 0);
    device->release();
}

}  // namespace
