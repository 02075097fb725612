// A software render device installed in the engine's device manager, as the
// device creation leaves it, for the benchmarks of the device layer and the
// renderer.
#pragma once

#include <cstdint>

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "platform/gfx/device.h"

// A width x height device with an A8R8G8B8 back buffer at the shader level,
// in QoDeviceRecord and QoDevice, with the state cache marked empty.
inline void BenchMakeEngineDevice(uint32_t width, uint32_t height, int32_t level) {
    namespace gfx = plat::gfx;
    QoShaderLevel = level;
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
    QoRndrStateCacheReset();
}

// Every call the engine's device has answered so far.
inline uint64_t BenchAllDeviceCalls() {
    const plat::gfx::Stats s = QoDeviceRecord.device->stats();
    uint64_t n = 0;
    for (uint64_t c : s.calls)
        n += c;
    return n;
}
