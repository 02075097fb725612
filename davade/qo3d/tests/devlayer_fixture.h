// A software render device installed in the device manager, as the device
// creation leaves it, with every record of the device layer reset around
// each test.
#pragma once

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qoshadowvolume.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/testing.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace devlayer_test {

namespace gfx = plat::gfx;

class DevLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        QoRndrTargetResetForTests();
        QoShadowVolumeResetForTests();
        QoBuffersResetForTests();
        QoDeviceResetForTests();
        QoD3DApiResetForTests();
        QoDeviceLayerResetForTests();
        QoMeshResetForTests();
        QoTexTableResetForTests();
        QoShaderConstResetForTests();
        QoSettingsWordsResetForTests();
        gfx::test::resetForTests();
        plat::ui::resetWindowingForTests("headless");
        PCSettingsResetForTests();
        g_pcSettings = PCSettings();
        QoShaderLevel = 0;
    }

    // The device manager with a device of the size (and the adapter's
    // identity, capabilities and format answers the test set first), the
    // device-created set-up run and the back buffer bound, at a shader level.
    static void MakeDevice(uint32_t width = 320, uint32_t height = 240, int32_t level = 6) {
        QoShaderLevel = level;
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.Init();
        d.d3d = gfx::createObject(gfx::kSdkVersion);
        ASSERT_NE(d.d3d, nullptr);
        gfx::AdapterIdentifier id{};
        d.d3d->getAdapterIdentifier(0, 0, &id);
        d.identity = id;
        d.vendorId = id.vendorId;
        d.deviceId = id.deviceId;
        gfx::DisplayMode mode{};
        d.d3d->getAdapterDisplayMode(0, &mode);
        d.displayFormat = mode.format;
        gfx::PresentParameters& pp = d.presentation;
        pp = gfx::PresentParameters{};
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = gfx::kFormatA8R8G8B8;
        pp.windowed = false;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = gfx::kFormatD24S8;
        ASSERT_EQ(d.d3d->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                                      gfx::kCreateHardwareVertexProcessing, &pp, &d.device),
                  plat::kOk);
        d.device->getDeviceCaps(&d.caps);
        QoDevice = &d;
        QoScreenWidth = int32_t(width);
        QoScreenHeight = int32_t(height);
        QoDeviceCreated(&d);
        QoRndrSetBackBufferTargets();
        d.device->resetStats();
    }

    static gfx::Device* Dev() { return QoDeviceRecord.device; }
    static uint64_t Calls(gfx::Op op) { return Dev()->stats()[op]; }

    static uint32_t RenderState(uint32_t state) {
        uint32_t v = 0xDEADBEEF;
        Dev()->getRenderState(state, &v);
        return v;
    }
    // The back buffer's pixel at (x, y), read back through a system-memory
    // copy of it.
    static uint32_t BackBufferPixel(int x, int y) {
        const gfx::PresentParameters& pp = QoDeviceRecord.presentation;
        gfx::Surface* readback = nullptr;
        EXPECT_EQ(Dev()->createOffscreenPlainSurface(pp.backBufferWidth, pp.backBufferHeight,
                                                     gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                     &readback),
                  plat::kOk);
        if (!readback)
            return 0;
        EXPECT_EQ(Dev()->getRenderTargetData(QoDeviceRecord.backBuffer, readback), plat::kOk);
        gfx::LockedRect locked{};
        uint32_t p = 0;
        if (readback->lockRect(&locked, nullptr, gfx::kLockReadOnly) == plat::kOk) {
            std::memcpy(&p, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
            readback->unlockRect();
        }
        readback->release();
        return p;
    }
    static uint32_t SamplerState(uint32_t sampler, uint32_t type) {
        uint32_t v = 0xDEADBEEF;
        Dev()->getSamplerState(sampler, type, &v);
        return v;
    }
};

// The textures (plain and cube) a device still holds.
inline int32_t TexturesHeldBy(gfx::Device* device) {
    int32_t n = 0;
    for (const gfx::Resource* r : device->state().children)
        n += r->getType() == gfx::kRtypeTexture || r->getType() == gfx::kRtypeCubeTexture;
    return n;
}

// The children of one resource type a device still holds.
inline int32_t ChildrenHeldBy(gfx::Device* device, gfx::ResourceType type) {
    int32_t n = 0;
    for (const gfx::Resource* r : device->state().children)
        n += r->getType() == type;
    return n;
}

}  // namespace devlayer_test
