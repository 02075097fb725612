// The vertex stage: vertex records from the program's outputs, or straight
// from pre-transformed elements.
#include <algorithm>

#include "platform/gfx/raster/raster_internal.h"

namespace plat::gfx::raster {

void runVertexStage(const VertexStage& stage, const FetchSource& source, const uint32_t* vertices,
                    uint32_t count, uint32_t instance, float* records) {
    const uint32_t stride = stage.recordFloats;
    if (!stage.machine) {
        // Pre-transformed: x and y in pixels, z the depth, w holding 1 / w.
        // The record holds them as a clip position whose divide gives them
        // back: (x, y, z, 1) * w.
        for (uint32_t v = 0; v < count; ++v) {
            float* r = records + size_t(v) * stride;
            float p[4];
            stage.position.read(source.streams, vertices[v], instance, p);
            const float w = 1.0f / p[3];
            r[0] = p[0] * w;
            r[1] = p[1] * w;
            r[2] = p[2] * w;
            r[3] = w;
            for (uint32_t k = 0; k < stage.varyingCount; ++k)
                stage.varyings[k].value.read(source.streams, vertices[v], instance, r + 4 + 4 * k);
        }
        return;
    }

    vm::Machine& m = *stage.machine;
    const float* position[4];
    for (uint32_t c = 0; c < 4; ++c)
        position[c] = m.output(stage.positionReg, c);
    // Each varying's output components; null for those it has not.
    const float* outputs[kMaxVaryings][4] = {};
    for (uint32_t k = 0; k < stage.varyingCount; ++k) {
        const VertexStage::Source& s = stage.varyings[k];
        for (uint32_t c = 0; c < 4; ++c)
            if (s.reg >= 0 && (s.mask >> c & 1))
                outputs[k][c] = m.output(uint32_t(s.reg), c);
    }
    for (uint32_t first = 0; first < count; first += vm::kLanes) {
        const uint32_t n = std::min(vm::kLanes, count - first);
        for (uint32_t i = 0; i < stage.inputCount; ++i) {
            const VertexStage::Input& in = stage.inputs[i];
            float* dst[4];
            for (uint32_t c = 0; c < 4; ++c)
                dst[c] = m.input(in.reg, c);
            for (uint32_t lane = 0; lane < n; ++lane) {
                float v[4];
                in.value.read(source.streams, vertices[first + lane], instance, v);
                for (uint32_t c = 0; c < 4; ++c)
                    dst[c][lane] = v[c];
            }
        }
        m.runVertices(n);
        for (uint32_t lane = 0; lane < n; ++lane) {
            float* r = records + size_t(first + lane) * stride;
            for (uint32_t c = 0; c < 4; ++c)
                r[c] = position[c][lane];
            for (uint32_t k = 0; k < stage.varyingCount; ++k) {
                float* to = r + 4 + 4 * k;
                for (uint32_t c = 0; c < 4; ++c)
                    to[c] = outputs[k][c] ? outputs[k][c][lane] : (c == 3 ? 1.0f : 0.0f);
            }
        }
    }
}

}  // namespace plat::gfx::raster
