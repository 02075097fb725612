// The shut-down's order on the device: what holds the device (the textures
// the loaders made, the default texture, the textures made outside the
// loaders that the table lists, the pool's render textures, the
// post-processing meshes, their buffers and declaration and the working
// targets) goes before the device does.
#include "davade/pc/qoshutdown.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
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
// the table before the device is, and so are the textures made outside the
// loaders that the table lists, the post-processing's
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
    // Made outside the loaders and listed in the table: a load detached into
    // a record of its own (as the permanent data keeps one), a texture made
    // on a record (as an image-file font makes its own), and a render
    // texture of the target pool (as a split view shows its target).
    QoTexture detached{};
    at = dds;
    const int32_t moved = QoTexLoadDDS(nullptr, &at, dds + sizeof dds, 0);
    ASSERT_TRUE(QoTexDetachDDS(moved, &detached));
    ASSERT_NE(QoTexTableAdd(&detached, nullptr, 0), 0);
    QoTexture made{};
    made.width = made.height = 4;
    made.format = kQoTexFormatArgb;
    made.levelCount = 1;
    ASSERT_TRUE(QoTexCreateD3D(&made));
    ASSERT_NE(QoTexTableAdd(&made, nullptr, 0), 0);
    QoTexture* target = QoRndrCreateRenderTexture(4, 4, 1, kQoTexUsageRenderTarget,
                                                  kQoTexFormatArgbTarget, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(QoTexTableAdd(target, nullptr, 0), 0);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 8, 8));
    QoRndrWorkingTargetsResize(8, 8);
    ASSERT_NE(QoRndrWorkingTargets.targets[1], nullptr);
    gfx::Device* device = Dev();
    device->addRef();
    ASSERT_EQ(devlayer_test::TexturesHeldBy(device), 7);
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
    EXPECT_EQ(detached.d3dTexture, nullptr);
    EXPECT_EQ(made.d3dTexture, nullptr);
    QoRndrTargetFree(target);
    QoTexTableResetForTests();
    device->release();
}

// The post filters' device objects go before the device too: the main
// filter's occlusion query (the metering's) is released by the shut-down.
TEST_F(ShutdownTest, ThePostFiltersQueriesGoBeforeTheDevice) {
    MakeMtlDevice(8, 8, 6);
    QoMainFilter main;
    QoPostFilters.main = &main;
    gfx::Device* device = Dev();
    ASSERT_EQ(device->createQuery(gfx::kQueryTypeOcclusion, &main.queries[0]), plat::kOk);
    device->addRef();
    ASSERT_EQ(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeQuery), 1);

    QoShutdown();
    EXPECT_EQ(main.queries[0], nullptr);
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeQuery), 0);
    QoPostFxResetForTests();
    device->release();
}

}  // namespace
