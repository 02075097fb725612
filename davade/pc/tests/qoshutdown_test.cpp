// The shut-down's order on the device: what holds the device (the textures
// the loaders made, the default texture) goes before the device does.
#include "davade/pc/qoshutdown.h"

#include "davade/qo3d/qomtl.h"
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
        QoTexDDSResetForTests();
        QoShutdownResetForTests();
        MtlTest::TearDown();
    }
};

// A loaded texture and the default material's: both are released and leave
// the table before the device is, so the device the shut-down lets go of
// holds no texture.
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
    gfx::Device* device = Dev();
    device->addRef();
    ASSERT_EQ(devlayer_test::TexturesHeldBy(device), 2);

    QoShutdown();
    EXPECT_EQ(QoDevice, nullptr);
    EXPECT_EQ(devlayer_test::TexturesHeldBy(device), 0);
    EXPECT_EQ(QoTexTableEntryOf(loaded), nullptr);
    EXPECT_EQ(QoTexTableEntryOf(builtIn), nullptr);
    EXPECT_EQ(QoMtlDefaultTexture, 0);
    device->release();
}

}  // namespace
