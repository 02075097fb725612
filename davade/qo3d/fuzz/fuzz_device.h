// Fuzz-target support: a software render device installed in the device
// manager once, so that loaders can make and fill textures.
#pragma once

#include "davade/qo3d/qodevice.h"
#include "davade/qofile/qofile.h"
#include "platform/gfx/device.h"
#include "platform/ui_window.h"

#include <cstdlib>

namespace qo3d_fuzz {

inline void InstallDevice() {
    static bool done = false;
    if (done)
        return;
    done = true;
    namespace gfx = plat::gfx;
    plat::ui::resetWindowingForTests("headless");
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    d.d3d = gfx::createObject(gfx::kSdkVersion);
    gfx::PresentParameters& pp = d.presentation;
    pp = gfx::PresentParameters{};
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 16;
    pp.backBufferFormat = gfx::kFormatA8R8G8B8;
    pp.windowed = false;
    if (!d.d3d ||
        d.d3d->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                            gfx::kCreateHardwareVertexProcessing, &pp, &d.device) != plat::kOk)
        std::abort();
    QoDevice = &d;
}

}  // namespace qo3d_fuzz
