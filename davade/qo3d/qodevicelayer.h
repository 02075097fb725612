// The device layer's operations that the device creation and reset call:
// the depth-format probe, the device-created set-up, the default-pool release
// and rebuild, the vertex declarations, the back-buffer targets, the clearing
// of every render target, the state caches and the GPU count.
//
// The device layer itself is not here yet: each operation records its call
// in QoDeviceLayerTrace, and the render and sampler state setters pass their
// values straight to the device when one exists.
#pragma once

#include <cstdint>

struct QoRenderDevice;

enum QoDeviceLayerOp : uint8_t {
    kQoDevOpProbeDepthFormats = 1,
    kQoDevOpDeviceCreated,
    kQoDevOpReleaseDefaultPool,
    kQoDevOpRebuildDefaultPool,
    kQoDevOpVertexDecls,
    kQoDevOpBackBufferTargets,
    kQoDevOpClearAllTargets,
    kQoDevOpStateCacheReset,
    kQoDevOpSamplerCacheInvalidate,
};

constexpr int32_t kQoDeviceLayerTraceMax = 64;

// The calls in order; the first kQoDeviceLayerTraceMax are kept, the count
// goes on.
struct QoDeviceLayerTraceRecord {
    uint8_t ops[kQoDeviceLayerTraceMax];
    int32_t count;
};
extern QoDeviceLayerTraceRecord QoDeviceLayerTrace;

// Finds the readable depth-texture formats of the device.
void QoProbeDepthFormats(QoRenderDevice* device);
// Makes what a new (or reset) device needs.
void QoDeviceCreated(QoRenderDevice* device);
// Releases the default-pool resources before a reset.
void QoRndrReleaseDefaultPool();
// Makes the default-pool resources again after a reset.
void QoRndrRebuildDefaultPool();
// Creates the device layer's two vertex declarations.
void QoDeviceVertexDecls();
// Binds the back buffer and the main depth surface as the targets.
void QoRndrSetBackBufferTargets();
// Clears every render-target texture.
void QoRndrClearAllTargets();
// Forgets every state the cache holds.
void QoRndrStateCacheReset();
// Forgets the sampler states the cache holds.
void QoRndrSamplerCacheInvalidate();
// A render state and a sampler state through the state cache.
void QoD3DSetRenderState(uint32_t state, uint32_t value);
void QoRndrSetSamplerState(uint32_t stage, uint32_t state, uint32_t value);
// The number of GPUs the NVIDIA driver reports: 1.
int32_t QoNvGpuCount(QoRenderDevice* device);

void QoDeviceLayerResetForTests();
