// A draw handler in place of the rasteriser that keeps what each draw saw:
// the call, the bound declaration, streams and indices, and a copy of the
// vertices of the UP forms.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace devlayer_test {

struct DrawSeen {
    plat::gfx::DrawCall call;
    plat::gfx::VertexDeclaration* declaration;
    plat::gfx::StreamBinding streams[plat::gfx::kMaxStreams];
    plat::gfx::IndexBuffer* indices;
    std::vector<uint8_t> vertices;
};

inline std::vector<DrawSeen> g_drawsSeen;

inline plat::Result CaptureDraw(plat::gfx::Device& device, const plat::gfx::DrawCall& call) {
    const plat::gfx::PipelineState& p = device.state().pipeline;
    DrawSeen seen{call, p.declaration, {}, p.indices, {}};
    for (uint32_t s = 0; s < plat::gfx::kMaxStreams; ++s)
        seen.streams[s] = p.streams[s];
    if (call.vertexData) {
        const auto* v = static_cast<const uint8_t*>(call.vertexData);
        seen.vertices.assign(v, v + size_t(call.vertexCount) * call.vertexStride);
    }
    g_drawsSeen.push_back(seen);
    return plat::kOk;
}

// Draws are captured from here on (the fixture's reset puts the rasteriser
// back).
inline void CaptureDraws() {
    g_drawsSeen.clear();
    plat::gfx::setDrawHandler(CaptureDraw);
}

}  // namespace devlayer_test
