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
//   assembly triangles, lines and their clipping in clip space, kept with
//            the rows they may cover;
//   pixels   triangle and line set-up in fixed point, 2 x 2 quads, the pixel
//            program over up to four quads at a time (its texture reads
//            through the draw's samplers), the alpha, stencil and depth
//            tests, blending and the targets.
// The vertices run a chunk of primitives at a time, chunks spread over the
// workers; then each worker draws every primitive of a window of chunks, in
// the draw's order, over its own band of rows (strips of rows dealt out in
// turn). Every pixel belongs to one band and sees the primitives in order,
// so the image does not depend on the number of workers.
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
// Sampling

// One level (of one cube face) of a bound texture as the sampler reads it.
struct SampleLevel {
    const uint8_t* bits = nullptr;
    uint32_t pitch = 0;       // bytes from one row to the next
    uint32_t slicePitch = 0;  // and from one slice of a volume to the next
    int32_t width = 1, height = 1, depth = 1;
};

// How texels are read: 32-bit ARGB words (with or without alpha), the
// decoded copy of a block format (bytes R, G, B, A), L8 as (L, L, L, 1), or
// any other stored format through unpackColour.
enum class SampleFetch : uint8_t { Argb8, Xrgb8, Rgba8, L8, Other };
enum class SampleAddress : uint8_t { Wrap, Mirror, Clamp, Border, MirrorOnce };
enum class SampleMip : uint8_t { None, Point, Linear };

// Texel number i of a level n texels across through the address mode; -1
// for the border.
inline int32_t placeTexel(int32_t i, int32_t n, SampleAddress mode) {
    if (uint32_t(i) < uint32_t(n))
        return i;  // within the level, whatever the mode
    switch (mode) {
        case SampleAddress::Wrap: {
            const int32_t m = i % n;
            return m < 0 ? m + n : m;
        }
        case SampleAddress::Mirror: {
            const int32_t period = 2 * n;
            int32_t m = i % period;
            if (m < 0)
                m += period;
            return m >= n ? period - 1 - m : m;
        }
        case SampleAddress::Clamp:
            return i < 0 ? 0 : i >= n ? n - 1 : i;
        case SampleAddress::Border:
            return i < 0 || i >= n ? -1 : i;
        case SampleAddress::MirrorOnce:
            if (i < 0)
                i = -1 - i;
            return i >= n ? n - 1 : i;
    }
    return 0;
}

// A sampler with its texture and states, decoded for one draw. Every state
// value decodes to one of the modes above: addressing values other than
// 1-5 act as wrap; filters other than point act as linear (anisotropic
// included), and a mip filter of 0 reads no smaller levels.
struct SamplerUnit {
    enum class Kind : uint8_t { None, Flat, Cube, Volume };
    Kind kind = Kind::None;
    SampleFetch fetch = SampleFetch::Other;
    Format format = kFormatUnknown;
    uint32_t texelBytes = 0;
    uint32_t levelCount = 0;  // per cube face
    uint32_t firstLevel = 0;  // in the draw's levels: face f, level l at first + f * count + l
    uint32_t baseLevel = 0;   // MAXMIPLEVEL within the levels
    SampleAddress address[3] = {};
    bool magLinear = true;
    bool minLinear = true;
    SampleMip mip = SampleMip::None;
    bool needsLod = false;  // the level of detail can change what is read
    float bias = 0.0f;      // MIPMAPLODBIAS
    float border[4] = {};   // BORDERCOLOR
};

// Reads the units of one stage (the pixel samplers 0-15, or the vertex
// samplers 257-260 as s0-s3). Holds no state of its own, so the machines of
// every worker may share it.
class TextureSampler : public vm::Sampler {
public:
    const SamplerUnit* units = nullptr;
    uint32_t unitCount = 0;
    const SampleLevel* levels = nullptr;
    void sample(const vm::SampleRequest& request, float out[4][vm::kLanes]) override;
    // Reads of units whose level of detail changes nothing (and of units
    // without a texture) need no derivatives.
    bool needsGradients(uint32_t unit) const override {
        return unit < unitCount && units[unit].kind != SamplerUnit::Kind::None &&
               units[unit].needsLod;
    }
};

// The reads of flat textures stored as 32-bit words (Argb8, Xrgb8, Rgba8),
// several lanes at a time in the processor's vector registers (AVX2 or
// SSE4.1, picked once), with the very results of the lane-by-lane reads.
// Writes the lanes of request.mask it takes and answers those it leaves to
// the lane-by-lane reads (all of them on a processor without SSE4.1).
uint32_t sampleFlatLanes(const SamplerUnit& u, const SampleLevel* levels,
                         const vm::SampleRequest& request, float out[4][vm::kLanes]);

// The draw's samplers: every bound texture with its sampler states.
struct SamplerSet {
    SamplerUnit units[kSamplerSlots];
    std::vector<SampleLevel> levels;
    TextureSampler pixel;
    TextureSampler vertex;
};
void prepareSamplers(const PipelineState& state, SamplerSet* set);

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
    uint32_t writeMask = 0;  // bit 0 red, 1 green, 2 blue, 3 alpha
    bool unorm = true;       // channels 0..1 (else floats, kept as they are)
    // A8R8G8B8 or X8R8G8B8, written a quad of words at a time (else, and
    // with the reference path forced, pixel by pixel through packColour).
    bool words = false;
    const float* output[4] = {};  // the pixel program's colour output, by component
};

// Blending, the same for every target: the factors (kBlend* numbers) and
// operations (kBlendOp* numbers) of the colour channels and of alpha.
// Values that are no factor or operation act as the states' defaults (ONE
// for a source factor, ZERO for a destination factor, ADD).
struct PixelBlend {
    bool enabled = false;
    uint32_t src = kBlendOne, dst = kBlendZero, op = kBlendOpAdd;
    uint32_t srcAlpha = kBlendOne, dstAlpha = kBlendZero, opAlpha = kBlendOpAdd;
};

// The stencil test and operations (kStencilOp* numbers; other values act
// as KEEP) of one side.
struct StencilSide {
    uint32_t func = kCmpAlways;
    uint32_t fail = kStencilOpKeep, zfail = kStencilOpKeep, pass = kStencilOpKeep;
};

// Rows of the target are dealt out to bands in strips of 1 << kBandStripShift
// rows, strip s to band s % bands. A draw's pixels and a clear share the
// bands alike, so that a worker, taking the same bands from one run to the
// next, finds its rows in its caches.
constexpr uint32_t kBandStripShift = 3;
// The bands with `threads` workers: several a thread (the threads take them
// in turn as they come free, so one that starts late or runs slow holds the
// others up less), at most 64; 1 with one thread.
inline uint32_t bandCount(uint32_t threads) {
    return threads > 1 ? (threads * 4 < 64 ? threads * 4 : 64) : 1;
}

struct PixelStage {
    vm::Machine* machine = nullptr;
    // The program only copies (vm::Program::copies): it is not run, and the
    // outputs below point where the values it copies lie (but with the
    // reference paths forced).
    bool copies = false;
    // The program reads a texture then copies (vm::Program::readsThenCopies):
    // only its read is run, and the outputs below point where the values lie
    // (but with the reference paths forced).
    bool readsThenCopies = false;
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

    // Depth (24 bits in bits 8-31 of 32-bit words) and stencil (bits 0-7).
    uint8_t* depthBits = nullptr;
    uint32_t depthPitch = 0;
    bool depthTest = false;
    bool depthWrite = false;
    uint32_t depthFunc = kCmpAlways;
    const float* depthOutput = nullptr;  // the program's DEPTH: tested after the program
    bool stencil = false;
    uint32_t stencilRef = 0, stencilMask = 0xFF, stencilWriteMask = 0xFF;  // 8 bits each
    StencilSide stencilSides[2];  // clockwise, counter-clockwise triangles
    // Per side: whether the depth and stencil tests may run before the
    // program (what fails them would be dropped, or left unchanged, whatever
    // the program does).
    bool earlyTests[2] = {true, true};
    // Per side: whether the stencil and depth writes may be made with the
    // early tests too (nothing after them can drop a pixel).
    bool commitEarly[2] = {false, false};

    // The alpha test of COLOR0's alpha (as a byte) against the reference.
    bool alphaTest = false;
    uint32_t alphaFunc = kCmpAlways;
    uint32_t alphaRef = 0;
    const float* alphaOutput = nullptr;

    PixelTarget targets[kMaxRenderTargets];
    uint32_t targetCount = 0;
    PixelBlend blend;
    // Nothing the program does counts (no target, discard, alpha test or
    // depth output): the tests and their writes alone.
    bool skipProgram = false;

    // Bands: the rows are dealt out in strips of 1 << stripShift rows (at
    // least 8); this stage draws the strips s with s % bandCount == band.
    uint32_t stripShift = kBandStripShift;
    uint32_t bandCount = 1;
    uint32_t band = 0;

    // Pixels that passed the depth and stencil tests and were written (not
    // discarded), for the occlusion queries.
    uint64_t samples = 0;
};

// Whether the pixel stage takes its reference paths alone (a test switch:
// targets of 32-bit words pixel by pixel, the blend through the general
// choices of factors and operations).
bool pixelsReferenceOnly();

// Whether any row of top .. bottom belongs to the stage's band.
inline bool bandHasRows(const PixelStage& st, int32_t top, int32_t bottom) {
    if (st.bandCount == 1)
        return top <= bottom;
    if (top > bottom)
        return false;
    const uint32_t first = uint32_t(top) >> st.stripShift, last = uint32_t(bottom) >> st.stripShift;
    if (last - first + 1 >= st.bandCount)
        return true;
    for (uint32_t s = first; s <= last; ++s)
        if (s % st.bandCount == st.band)
            return true;
    return false;
}

// The rows of the stage a triangle may cover (false when it covers none,
// has no area or is culled) and of a line.
bool triangleRows(const PixelStage& st, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, int32_t* top, int32_t* bottom);
bool lineRows(const PixelStage& st, const ScreenVertex& a, const ScreenVertex& b, int32_t* top,
              int32_t* bottom);

// Draws one triangle (counter-clockwise ones are culled or turned by the
// cull mode) and one line.
void drawTriangle(PixelStage& stage, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c);
void drawLine(PixelStage& stage, const ScreenVertex& a, const ScreenVertex& b);

// ---------------------------------------------------------------------------
// Workers

// Threads that work on a draw (QO_RASTER_THREADS, by default the allowed
// processors less one, at least 1): with one, the drawing thread does the
// work itself; with more, that many helpers do it while the drawing thread
// hands it out and waits.
uint32_t workerCount();
// Runs fn(argument, i) for i from 0 to count - 1, spread over the workers
// (the calling thread takes calls only when there are no helpers for them);
// returns when every call has returned.
void runOnWorkers(uint32_t count, void (*fn)(void*, uint32_t), void* argument);

}  // namespace plat::gfx::raster
