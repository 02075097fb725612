// Inside the rasteriser: what its files share.
//
// A draw goes through these stages, all with the device lock held:
//   fetch    the vertex numbers of the draw's references (a sequence or the
//            indices, plus the base vertex) and the elements of the
//            declaration, every read checked against its buffer first;
//   vertex   the vertex program (or the fixed-function one) over batches of
//            vertices, or the pre-transformed positions as they are; each
//            vertex becomes a record of floats: the clip position, then the
//            values the pixel stage interpolates (varyings);
//   assembly triangles, lines and their clipping in clip space;
//   pixels   triangle and line set-up in fixed point, 2 x 2 quads, the pixel
//            program over up to four quads at a time, depth, and the targets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/vm/vm.h"

namespace plat::gfx::raster {

// Values a pixel program can interpolate: COLOR0-3, TEXCOORD0-15, FOG and a
// few more a hand-made program may name.
constexpr uint32_t kMaxVaryings = 24;
// Floats of a vertex record: the clip position and four per varying.
constexpr uint32_t kMaxRecordFloats = 4 + 4 * kMaxVaryings;

// ---------------------------------------------------------------------------
// Vertex fetch

// Bytes of one element of `type` (0 for types that are not element types).
uint32_t elementBytes(uint8_t type);
// An element as four floats; components the type does not carry read 0, and
// w reads 1.
void decodeElement(uint8_t type, const uint8_t* bytes, float out[4]);

// A stream as a draw reads it: element e of vertex (or instance) n lies at
// data + n * stride + e's offset.
struct FetchStream {
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    bool perInstance = false;
    uint32_t divider = 1;
};

// One value read from the streams, or a fallback when the layout has none.
struct FetchValue {
    int stream = -1;  // -1: the fallback
    uint32_t offset = 0;
    uint8_t type = 0;
    float fallback[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    void read(const FetchStream* streams, uint32_t vertex, uint32_t instance, float out[4]) const;
};

// Where the references of a draw find their vertices.
struct FetchSource {
    FetchStream streams[kMaxStreams];
    const uint8_t* indices = nullptr;  // null: the sequence first, first + 1, ...
    bool index32 = false;
    int64_t base = 0;  // the base vertex, or the first vertex of the sequence
    uint32_t count = 0;
    uint32_t instances = 1;

    // The vertex number of reference `ref` (checked when the draw began).
    uint32_t vertex(uint32_t ref) const {
        if (!indices)
            return uint32_t(base + ref);
        uint32_t index;
        if (index32) {
            const uint8_t* p = indices + size_t(ref) * 4;
            index = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                    (uint32_t(p[3]) << 24);
        } else {
            const uint8_t* p = indices + size_t(ref) * 2;
            index = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        }
        return uint32_t(base + index);
    }
};

// Sets up `source` for the draw and checks every read the draw will make:
// each reference's vertex (with the base vertex) against the streams of the
// elements in `used` (a bit per declaration element), every stream read
// against its buffer, and the indices against theirs. kInvalidCall when any
// would fall outside.
Result prepareFetch(const DeviceState& state, const DrawCall& call,
                    const std::vector<VertexElement>& elements, uint64_t used, FetchSource* source);

// ---------------------------------------------------------------------------
// Vertex stage

struct VertexStage {
    // The program, or null when the positions are pre-transformed (POSITIONT):
    // then `position` is the position element and the varyings are elements.
    vm::Machine* machine = nullptr;
    struct Input {
        uint32_t reg = 0;
        FetchValue value;
    };
    Input inputs[shader::kBlobMaxSignature];  // the program's inputs
    uint32_t inputCount = 0;
    uint32_t positionReg = 0;  // the program's POSITION0 output
    FetchValue position;       // POSITIONT: the element
    // Where each varying comes from: a program output (reg, its mask) or,
    // with POSITIONT, an element.
    struct Source {
        int reg = -1;  // -1: no such output: (0, 0, 0, 1)
        uint8_t mask = 0;
        FetchValue value;
    };
    Source varyings[kMaxVaryings];
    uint32_t varyingCount = 0;
    uint32_t recordFloats = 4;
};

// Makes the records of `count` vertices (vertex numbers in `vertices`) of
// instance `instance`, `stage.recordFloats` floats each, into `records`.
void runVertexStage(const VertexStage& stage, const FetchSource& source, const uint32_t* vertices,
                    uint32_t count, uint32_t instance, float* records);

// ---------------------------------------------------------------------------
// Pixel stage

// A vertex after the perspective divide and the viewport: the pixel position
// (pixel (i, j) is sampled at (i, j)), the depth, 1 / w and the varyings.
struct ScreenVertex {
    float x, y, z, rhw;
    const float* varyings;  // 4 floats per varying
};

struct PixelTarget {
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    Format format = kFormatUnknown;
    uint32_t bytes = 0;
    uint32_t writeMask = 0;       // bit 0 red, 1 green, 2 blue, 3 alpha
    const float* output[4] = {};  // the pixel program's colour output, by component
};

struct PixelStage {
    vm::Machine* machine = nullptr;
    // Pixels that may be written: the viewport within every bound surface and
    // the scissor rectangle.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t cullMode = kCullNone;
    bool lastPixel = true;

    // Pixel program inputs: the varyings' components (null when not read),
    // VPOS and VFACE.
    struct Varying {
        float* input[4] = {};
        bool clamp = false;  // a colour below profile 3.0: 0..1
    };
    Varying varyings[kMaxVaryings];
    uint32_t varyingCount = 0;
    float* vpos[2] = {};
    float* vface = nullptr;

    // Depth (24 bits in bits 8-31 of 32-bit words).
    uint8_t* depthBits = nullptr;
    uint32_t depthPitch = 0;
    bool depthTest = false;
    bool depthWrite = false;
    uint32_t depthFunc = kCmpAlways;
    const float* depthOutput = nullptr;  // the program's DEPTH: tested after the program

    PixelTarget targets[kMaxRenderTargets];
    uint32_t targetCount = 0;
};

// Draws one triangle (counter-clockwise ones are culled or turned by the
// cull mode) and one line.
void drawTriangle(PixelStage& stage, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c);
void drawLine(PixelStage& stage, const ScreenVertex& a, const ScreenVertex& b);

}  // namespace plat::gfx::raster
