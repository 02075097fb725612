#include "davade/qo3d/qodevicelayer.h"

#include "davade/qo3d/qodevice.h"
#include "platform/gfx/device.h"

constinit QoDeviceLayerTraceRecord QoDeviceLayerTrace = {};

namespace {

void DeviceLayerRecord(QoDeviceLayerOp op) {
    QoDeviceLayerTraceRecord& t = QoDeviceLayerTrace;
    if (t.count < kQoDeviceLayerTraceMax)
        t.ops[t.count] = op;
    ++t.count;
}

plat::gfx::Device* DeviceLayerDevice() { return QoDevice ? QoDevice->device : nullptr; }

}  // namespace

void QoProbeDepthFormats(QoRenderDevice*) { DeviceLayerRecord(kQoDevOpProbeDepthFormats); }

void QoDeviceCreated(QoRenderDevice*) { DeviceLayerRecord(kQoDevOpDeviceCreated); }

void QoRndrReleaseDefaultPool() { DeviceLayerRecord(kQoDevOpReleaseDefaultPool); }

void QoRndrRebuildDefaultPool() { DeviceLayerRecord(kQoDevOpRebuildDefaultPool); }

void QoDeviceVertexDecls() { DeviceLayerRecord(kQoDevOpVertexDecls); }

void QoRndrSetBackBufferTargets() { DeviceLayerRecord(kQoDevOpBackBufferTargets); }

void QoRndrClearAllTargets() { DeviceLayerRecord(kQoDevOpClearAllTargets); }

void QoRndrStateCacheReset() { DeviceLayerRecord(kQoDevOpStateCacheReset); }

void QoRndrSamplerCacheInvalidate() { DeviceLayerRecord(kQoDevOpSamplerCacheInvalidate); }

void QoD3DSetRenderState(uint32_t state, uint32_t value) {
    if (plat::gfx::Device* device = DeviceLayerDevice())
        device->setRenderState(state, value);
}

void QoRndrSetSamplerState(uint32_t stage, uint32_t state, uint32_t value) {
    if (plat::gfx::Device* device = DeviceLayerDevice())
        device->setSamplerState(stage, state, value);
}

int32_t QoNvGpuCount(QoRenderDevice*) { return 1; }

void QoDeviceLayerResetForTests() { QoDeviceLayerTrace = QoDeviceLayerTraceRecord{}; }
