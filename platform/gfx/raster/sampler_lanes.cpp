// Flat textures of 32-bit texels read several lanes at a time: the kernel
// of sampler_lanes.inl compiled for SSE4.1 (four lanes) and for AVX2 with
// FMA (eight lanes), the widest the processor has taken at start-up. The
// build keeps floating-point contraction off, so FMA instructions appear
// only where the code asks for them.
// Lanes whose reads mix point and linear filtering are left to the
// lane-by-lane reads.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QO_SAMPLER_LANES_X86 1
#endif

#include "platform/gfx/raster/raster_internal.h"
#include "platform/gfx/testing.h"

namespace plat::gfx {
namespace raster {
namespace {

#if defined(QO_SAMPLER_LANES_X86)

// Each width's functions carry their instruction set as a target
// attribute, which GCC and clang both honour; the rest of the file, and
// every header function it calls, stays compiled for the baseline processor.
namespace sse41 {
constexpr int kWidth = 4;
#define QO_SAMPLER_LANES_WIDE 0
#define QO_SAMPLER_LANES_TARGET __attribute__((target("sse4.1")))
#include "platform/gfx/raster/sampler_lanes.inl"
#undef QO_SAMPLER_LANES_TARGET
#undef QO_SAMPLER_LANES_WIDE
}  // namespace sse41

namespace avx2 {
constexpr int kWidth = 8;
#define QO_SAMPLER_LANES_WIDE 1
#define QO_SAMPLER_LANES_TARGET __attribute__((target("avx2,fma")))
#include "platform/gfx/raster/sampler_lanes.inl"
#undef QO_SAMPLER_LANES_TARGET
#undef QO_SAMPLER_LANES_WIDE
}  // namespace avx2

#endif

using LanesFn = uint32_t (*)(const SamplerUnit&, const SampleLevel*, const vm::SampleRequest&,
                             float (*)[vm::kLanes]);

bool lanesSupported(test::SamplerPath path) {
#if defined(QO_SAMPLER_LANES_X86)
    __builtin_cpu_init();
    switch (path) {
        case test::SamplerPath::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case test::SamplerPath::Sse41:
            return __builtin_cpu_supports("sse4.1");
        default:
            return true;
    }
#else
    return path == test::SamplerPath::Auto || path == test::SamplerPath::Scalar;
#endif
}

LanesFn lanesFunction(test::SamplerPath path) {
#if defined(QO_SAMPLER_LANES_X86)
    if (path == test::SamplerPath::Auto)
        path = lanesSupported(test::SamplerPath::Avx2)    ? test::SamplerPath::Avx2
               : lanesSupported(test::SamplerPath::Sse41) ? test::SamplerPath::Sse41
                                                          : test::SamplerPath::Scalar;
    if (path == test::SamplerPath::Avx2)
        return avx2::lanesSample;
    if (path == test::SamplerPath::Sse41)
        return sse41::lanesSample;
#endif
    (void)path;
    return nullptr;
}

std::atomic<LanesFn> g_lanes{lanesFunction(test::SamplerPath::Auto)};

}  // namespace

uint32_t sampleFlatLanes(const SamplerUnit& u, const SampleLevel* levels,
                         const vm::SampleRequest& request, float out[4][vm::kLanes]) {
    const LanesFn fn = g_lanes.load(std::memory_order_relaxed);
    return fn ? fn(u, levels, request, out) : request.mask;
}

}  // namespace raster

namespace test {

bool setSamplerPath(SamplerPath path) {
    if (!raster::lanesSupported(path))
        return false;
    raster::g_lanes.store(raster::lanesFunction(path), std::memory_order_relaxed);
    return true;
}

}  // namespace test
}  // namespace plat::gfx
