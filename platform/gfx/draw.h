// The seam between the device and the rasteriser. The device checks and
// counts every draw, then hands it to the rasteriser (or to the handler a
// test installed in its place) with the device lock held; it reads the bound
// state (platform/gfx/device_state.h) and writes the bound targets.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

namespace plat::gfx {

class Device;

enum class DrawKind : uint8_t { Primitive, IndexedPrimitive, PrimitiveUP, IndexedPrimitiveUP };

struct DrawCall {
    DrawKind kind = DrawKind::Primitive;
    uint32_t primitiveType = 0;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;             // vertices (or indices) the primitives use
    uint32_t startVertex = 0;             // Primitive
    int32_t baseVertexIndex = 0;          // IndexedPrimitive
    uint32_t minIndex = 0;                // indexed forms
    uint32_t numVertices = 0;             // indexed forms
    uint32_t startIndex = 0;              // IndexedPrimitive
    const void* vertexData = nullptr;     // UP forms
    uint32_t vertexStride = 0;            // UP forms
    const void* indexData = nullptr;      // IndexedPrimitiveUP
    Format indexFormat = kFormatUnknown;  // IndexedPrimitiveUP
};

using DrawHandler = Result (*)(Device& device, const DrawCall& call);

// Draws `call` with the device's bound state (platform/gfx/raster/): the
// handler of every draw while no other is installed. kInvalidCall, with
// nothing drawn, when the draw would read outside a vertex or index buffer
// or outside the streams it names.
Result rasterise(Device& device, const DrawCall& call);

// Installs a handler in place of the rasteriser (null: the rasteriser
// again). Any thread.
void setDrawHandler(DrawHandler handler);
DrawHandler drawHandler();

// Vertices (or indices) that `count` primitives of `type` use; 0 for an
// unknown type.
uint64_t primitiveVertexCount(uint32_t type, uint32_t count);

// The rasteriser reports samples that passed the depth and stencil tests
// (device lock held): every occlusion query between its begin and its end
// counts them.
void addOcclusionSamples(Device& device, uint64_t samples);

}  // namespace plat::gfx
