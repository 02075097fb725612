// Vertex fetch: element types, the streams and indices of a draw, and the
// checks that keep every read inside its buffer.
#include <algorithm>
#include <cstring>

#include "platform/gfx/format.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::gfx::raster {
namespace {

// Turns vertex data in memory into four-float values and settles, before a draw, where those
// values lie. prepareFetch resolves indices, instances and streams into a FetchSource and refuses
// a draw that would read past the end of a bound buffer. FetchValue::read then picks a row of a
// stream and passes its bytes to decodeElement, with no bounds check of its own. The checks rest
// on elementBytes, so its sizes must match what decodeElement reads for each type.
float fetchFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Built from bytes, low byte first, so p needs no alignment. The step through uint16_t gives the
// sign: bytes FE FF make 0xFFFE, which is -2.
int16_t fetchShort(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
uint16_t fetchUshort(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; p[3] << 24 as a plain int could run into the
// sign bit.
uint32_t fetchWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A signed normalised value: -max .. max to -1 .. 1 (the most negative
// value clamped to -1).
float fetchSnorm(int32_t v, float max) { return std::max(float(v) / max, -1.0f); }

}  // namespace

// Answers 0 for a type it does not know, which prepareFetch turns into kInvalidCall. A new type
// has to be added both here and in decodeElement.
uint32_t elementBytes(uint8_t type) {
    switch (type) {
        case kDeclFloat1:
        case kDeclColour:
        case kDeclUbyte4:
        case kDeclShort2:
        case kDeclUbyte4N:
        case kDeclShort2N:
        case kDeclUshort2N:
        case kDeclUdec3:
        case kDeclDec3N:
        case kDeclFloat16x2:
            return 4;
        case kDeclFloat2:
        case kDeclShort4:
        case kDeclShort4N:
        case kDeclUshort4N:
        case kDeclFloat16x4:
            return 8;
        case kDeclFloat3:
            return 12;
        case kDeclFloat4:
            return 16;
        default:
            return 0;
    }
}

// Components the type does not hold keep the defaults 0, 0, 0, 1, so a kDeclFloat2 of (5, 6) comes
// out as (5, 6, 0, 1). Wider types set their upper components and fall through to the narrower
// case for the rest, so the order of the cases matters.
void decodeElement(uint8_t type, const uint8_t* p, float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (type) {
        case kDeclFloat4:
            out[3] = fetchFloat(p + 12);
            [[fallthrough]];
        case kDeclFloat3:
            out[2] = fetchFloat(p + 8);
            [[fallthrough]];
        case kDeclFloat2:
            out[1] = fetchFloat(p + 4);
            [[fallthrough]];
        case kDeclFloat1:
            out[0] = fetchFloat(p);
            break;
        case kDeclColour:  // an ARGB word: bytes B, G, R, A
            out[0] = float(p[2]) / 255.0f;
            out[1] = float(p[1]) / 255.0f;
            out[2] = float(p[0]) / 255.0f;
            out[3] = float(p[3]) / 255.0f;
            break;
        case kDeclUbyte4:
            for (int i = 0; i < 4; ++i)
                out[i] = float(p[i]);
            break;
        case kDeclUbyte4N:
            for (int i = 0; i < 4; ++i)
                out[i] = float(p[i]) / 255.0f;
            break;
        case kDeclShort4:
            out[2] = float(fetchShort(p + 4));
            out[3] = float(fetchShort(p + 6));
            [[fallthrough]];
        case kDeclShort2:
            out[0] = float(fetchShort(p));
            out[1] = float(fetchShort(p + 2));
            break;
        case kDeclShort4N:
            out[2] = fetchSnorm(fetchShort(p + 4), 32767.0f);
            out[3] = fetchSnorm(fetchShort(p + 6), 32767.0f);
            [[fallthrough]];
        case kDeclShort2N:
            out[0] = fetchSnorm(fetchShort(p), 32767.0f);
            out[1] = fetchSnorm(fetchShort(p + 2), 32767.0f);
            break;
        case kDeclUshort4N:
            out[2] = float(fetchUshort(p + 4)) / 65535.0f;
            out[3] = float(fetchUshort(p + 6)) / 65535.0f;
            [[fallthrough]];
        case kDeclUshort2N:
            out[0] = float(fetchUshort(p)) / 65535.0f;
            out[1] = float(fetchUshort(p + 2)) / 65535.0f;
            break;
        // Three unsigned 10-bit fields from the low end, not normalised: 0x00300801 gives 1, 2, 3.
        // The top two bits are ignored and out[3] stays 1.
        case kDeclUdec3: {
            const uint32_t w = fetchWord(p);
            for (int i = 0; i < 3; ++i)
                out[i] = float((w >> (10 * i)) & 0x3FF);
            break;
        }
        case kDeclDec3N: {
            const uint32_t w = fetchWord(p);
            for (int i = 0; i < 3; ++i) {
                int32_t v = int32_t((w >> (10 * i)) & 0x3FF);
                // Bit 9 is the sign of the 10-bit field: 0x3FF becomes 1023 - 1024 = -1, and 0x200
                // becomes -512, which fetchSnorm clamps to -1.
                if (v & 0x200)
                    v -= 0x400;
                out[i] = fetchSnorm(v, 511.0f);
            }
            break;
        }
        case kDeclFloat16x4:
            out[2] = halfToFloat(fetchUshort(p + 4));
            out[3] = halfToFloat(fetchUshort(p + 6));
            [[fallthrough]];
        case kDeclFloat16x2:
            out[0] = halfToFloat(fetchUshort(p));
            out[1] = halfToFloat(fetchUshort(p + 2));
            break;
        default:
            break;
    }
}

void FetchValue::read(const FetchStream* streams, uint32_t vertex, uint32_t instance,
                      float out[4]) const {
    // A negative stream means no element feeds this value, as pipelineValue leaves it when the
    // declaration has no match.
    if (stream < 0) {
        std::memcpy(out, fallback, 4 * sizeof(float));
        return;
    }
    const FetchStream& s = streams[stream];
    // Instance data advances one row every `divider` instances: with 2, instances 0 to 3 read rows
    // 0, 0, 1, 1.
    const uint32_t n = s.perInstance ? instance / s.divider : vertex;
    decodeElement(type, s.data + size_t(n) * s.stride + offset, out);
}

// Bit i of `used` stands for elements[i], as pipelineLink sets it. The source is reset and filled
// as the checks go, so after a failure it may be half set and must not be drawn from.
Result prepareFetch(const DeviceState& state, const DrawCall& call,
                    const std::vector<VertexElement>& elements, uint64_t used,
                    FetchSource* source) {
    const PipelineState& p = state.pipeline;
    const bool user =
        call.kind == DrawKind::PrimitiveUP || call.kind == DrawKind::IndexedPrimitiveUP;
    FetchSource& s = *source;
    s = FetchSource();
    s.count = call.vertexCount;

    // The bytes each stream's elements reach past a vertex's start.
    uint64_t reach[kMaxStreams] = {};
    bool streamUsed[kMaxStreams] = {};
    for (size_t i = 0; i < elements.size(); ++i) {
        // Elements the programs do not read are skipped, so their streams need not be bound.
        if (!(used >> i & 1))
            continue;
        const VertexElement& e = elements[i];
        const uint32_t bytes = elementBytes(e.type);
        // The stream number is checked before it indexes the arrays below.
        if (e.stream >= kMaxStreams || bytes == 0)
            return kInvalidCall;
        streamUsed[e.stream] = true;
        // The furthest end counts, not the sum: 12 bytes at offset 0 and 4 bytes at offset 12 give
        // a reach of 16.
        reach[e.stream] = std::max<uint64_t>(reach[e.stream], uint64_t(e.offset) + bytes);
    }

    // Instances: an indexed draw whose stream 0 says how many, with streams
    // of instance data.
    const bool instancing =
        call.kind == DrawKind::IndexedPrimitive && (p.streams[0].frequency & kStreamIndexedData);
    // The frequency word holds flags and a number together; with the flags masked off, stream 0's
    // number is the instance count.
    if (instancing)
        s.instances = p.streams[0].frequency & ~(kStreamIndexedData | kStreamInstanceData);

    // Indices and the range of vertices they reach.
    uint64_t last = 0;
    if (call.kind == DrawKind::IndexedPrimitive || call.kind == DrawKind::IndexedPrimitiveUP) {
        uint32_t indexBytes;
        if (call.kind == DrawKind::IndexedPrimitive) {
            const IndexBuffer* ib = p.indices;
            if (!ib)
                return kInvalidCall;
            indexBytes = ib->format() == kFormatIndex32 ? 4 : 2;
            // Computed in 64 bits so that a huge start cannot wrap past the test. Start 6 with 3
            // indices of 2 bytes needs (6 + 3) * 2 = 18 bytes.
            if ((uint64_t(call.startIndex) + s.count) * indexBytes > ib->size())
                return kInvalidCall;
            s.indices = ib->data() + size_t(call.startIndex) * indexBytes;
        } else {
            indexBytes = call.indexFormat == kFormatIndex32 ? 4 : 2;
            s.indices = static_cast<const uint8_t*>(call.indexData);
        }
        s.index32 = indexBytes == 4;
        // The smallest and largest index, read without the base.
        uint32_t low = UINT32_MAX, high = 0;
        // Every index is scanned, as a single large one is enough to reach past a buffer. This has
        // to come before s.base is set below.
        for (uint32_t r = 0; r < s.count; ++r) {
            const uint32_t v = s.vertex(r);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (call.kind == DrawKind::IndexedPrimitiveUP) {
            // The caller's vertices are those it named.
            if (low < call.minIndex || uint64_t(high) >= uint64_t(call.minIndex) + call.numVertices)
                return kInvalidCall;
        } else {
            s.base = call.baseVertexIndex;
        }
        // Signed 64-bit sums let a negative base through as long as no vertex falls below 0: base
        // -10 with lowest index 12 starts at vertex 2, while lowest index 4 gives -6 and is
        // refused.
        const int64_t lowVertex = s.base + int64_t(low);
        const int64_t highVertex = s.base + int64_t(high);
        if (lowVertex < 0 || highVertex > int64_t(UINT32_MAX))
            return kInvalidCall;
        last = uint64_t(highVertex);
    } else {
        s.base = call.kind == DrawKind::Primitive ? call.startVertex : 0;
        // The last vertex is inclusive: start 10 with 3 vertices ends at 12.
        last = uint64_t(s.base) + s.count - 1;
        if (last > UINT32_MAX)
            return kInvalidCall;
    }

    // Streams, and every read of them against their buffers.
    for (uint32_t i = 0; i < kMaxStreams; ++i) {
        if (!streamUsed[i])
            continue;
        FetchStream& fs = s.streams[i];
        const StreamBinding& b = p.streams[i];
        if (user) {
            // The caller's memory is stream 0 alone; its vertices hold their
            // elements.
            if (i != 0 || reach[i] > call.vertexStride)
                return kInvalidCall;
            fs.data = static_cast<const uint8_t*>(call.vertexData);
            fs.stride = call.vertexStride;
            continue;
        }
        if (!b.buffer)
            return kInvalidCall;
        fs.stride = b.stride;
        if (instancing && (b.frequency & kStreamInstanceData)) {
            fs.perInstance = true;
            fs.divider = b.frequency & ~(kStreamIndexedData | kStreamInstanceData);
        }
        // The last row read, not the number of rows: 5 instances with a divider of 2 end at row (5
        // - 1) / 2 = 2.
        const uint64_t lastRead = fs.perInstance ? (s.instances - 1) / fs.divider : last;
        // The last row counts only up to its reach, not a whole stride: last row 9, stride 16 and
        // reach 12 need 9 * 16 + 12 = 156 bytes from the binding's offset.
        const uint64_t end = uint64_t(b.offset) + lastRead * fs.stride + reach[i];
        if (end > b.buffer->size())
            return kInvalidCall;
        // The binding's offset is folded into the pointer here, so FetchValue::read adds only the
        // row and the element's own offset.
        fs.data = b.buffer->data() + b.offset;
    }
    return kOk;
}

}  // namespace plat::gfx::raster
