// The engine's device record with a software render device of the size, at
// shader level 6, as the benchmarks of the render device layer use it.
#pragma once

#include <cstdint>

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "platform/gfx/device.h"

inline void QoBenchMakeDevice(uint32_t width, uint32_t height) {
    namespace gfx = plat::gfx;
    QoShaderLevel = 6;
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    d.d3d = gfx::createObject(gfx::kSdkVersion);
    gfx::PresentParameters& p = d.presentation;
    p = gfx::PresentParameters{};
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = gfx::kFormatA8R8G8B8;
    p.windowed = false;
    d.d3d->createDevice(0, gfx::kDeviceTypeHardware, nullptr, gfx::kCreateHardwareVertexProcessing,
                        &p, &d.device);
    QoDevice = &d;
}
