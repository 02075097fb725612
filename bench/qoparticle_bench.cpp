// One emitter of 10,000 live particles in a chain of 313 chunks drawn with
// QoParticleRenderChunks (quads, and trails of four samples), beside a plain
// C++ loop that computes the same positions and corners and pushes the same
// vertices into a std::vector. The walk stops after 257 chunks, so both
// write the particles of the first 257 (8,224). Time per emitter and, at the
// end, the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoparticle.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

namespace {

// At 32 particles a chunk the chain has 10,016 slots, 16 more than are live; those 16 sit in the
// last chunk.
constexpr int32_t kPtlBenchChunks = 313;
constexpr int32_t kPtlBenchLive = 10000;
constexpr uint32_t kPtlBenchHalf = 1u << 20;

// Mirrors the seven 4-byte fields written per quad vertex; l carries the squared length of one
// quad edge.
struct PtlBenchQuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, l;
};
struct PtlBenchTrailVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, w;
    float ox, oy, oz;
};

// Sets up the engine's global camera, shader level, materials and buffers as well as its own data,
// and the destructor resets part of that state. Two instances alive together would therefore
// disturb each other.
struct PtlBenchEmitter {
    std::vector<QoParticleChunk> chunks;
    std::unique_ptr<QoParticleDrawDesc> desc;
    std::vector<uint8_t> bufferMemory;
    QoMaterial* quads = nullptr;
    QoMaterial* trails = nullptr;
    QoMtx identity{};

    PtlBenchEmitter() {
        QoMtxSetIdentity(&identity);
        QoMtxSetIdentity(&QoCameraMain.mtx);
        // Runs after the camera matrix is replaced, so that the derived matrices follow from the
        // identity.
        QoCameraUpdateMatrices(&QoCameraMain);
        QoShaderLevel = 6;
        desc = std::make_unique<QoParticleDrawDesc>();
        // Zeroed first, so fields not set below are 0.
        std::memset(desc.get(), 0, sizeof *desc);
        desc->rect[1] = desc->rect[3] = 1.0f;
        desc->frameCount = 1.0f;
        desc->gravity = -1.0f;
        // A length of 1 at intervals of 0.25 gives the four trail samples.
        desc->trailLength = 1.0f;
        desc->trailInterval = 0.25f;
        for (int i = 0; i < kQoParticleKeys; ++i) {
            // The size grows from key to key, 0.6 at key 10 for instance, so interpolating between
            // keys changes the corners.
            const float s = 0.5f + 0.01f * float(i);
            desc->keys[i] = {{-s, -s, 0, 0}, {s, -s, 0, 0}, {s, s, 0, 0}, {1, 0.5f, 0.25f, 1}};
        }
        // Sized once before the links are made, since next points into this vector and a
        // reallocation would break the chain.
        chunks.resize(kPtlBenchChunks);
        int32_t live = 0;
        for (int32_t c = 0; c < kPtlBenchChunks; ++c) {
            QoParticleChunk& ch = chunks[size_t(c)];
            std::memset(&ch, 0, sizeof ch);
            ch.tag = c + 1 < kPtlBenchChunks ? kQoParticleChunkMore : kQoParticleChunkLast;
            ch.next = c + 1 < kPtlBenchChunks ? &chunks[size_t(c) + 1] : nullptr;
            for (QoParticle& p : ch.particles) {
                // The 97-step pattern does not line up with the 32 particles of a chunk, so the
                // chunks differ from one another.
                const float f = float(live % 97);
                // Live particles were born between -1 and -1.96, so at time 1 their age is 2 to
                // 2.96 and, at 4 keys per unit of time, they sit on keys 8 to 11. A birth of 1e9
                // gives unused slots a negative age, which the key range test rejects.
                p = QoParticle{{f * 0.1f - 5.0f, f * 0.05f, 20.0f + f * 0.1f},
                               live < kPtlBenchLive ? -1.0f - 0.01f * f : 1e9f,
                               {0.1f, 1.0f, -0.1f},
                               4.0f};
                ++live;
            }
        }
        bufferMemory.assign(size_t(kPtlBenchHalf) * 2 + 16, 0);
        QoMtlInitEx(4);
        quads = QoMtlCreate(0, 0);
        trails = QoMtlCreate(0, 0);
        // The kind is what differs between the two materials; the trails benchmark passes this one
        // to draw trails.
        if (trails)
            trails->kind = kQoParticleKindTrail;
    }
    ~PtlBenchEmitter() {
        QoMtlShutdown();
        QoRenderBufferResetForTests();
        QoBuffersResetForTests();
    }
    // Rewinds the materials, render buffer and shared vertices, so each iteration writes from the
    // start and used ends up covering a single draw.
    void NewFrame() {
        QoMtlFrameReset();
        QoRenderBufferResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        QoRenderBufferInit(&cursor, &end, kPtlBenchHalf);
        QoRndrSharedVertices.used = 0;
    }
};

void BM_ParticleEmitterQuads(benchmark::State& state) {
    PtlBenchEmitter e;
    for (auto _ : state) {
        e.NewFrame();
        QoParticleRenderChunks(e.chunks.data(), e.desc.get(), e.quads, 1.0f, &e.identity, 0, 0, 0,
                               0, 1.0f);
        benchmark::DoNotOptimize(QoRndrSharedVertices.used);
    }
    // Read while e still exists, because its destructor resets the buffers. Dividing the bytes
    // used by the stride gives the vertex count.
    state.counters["vertices"] = double(QoRndrSharedVertices.used) / kQoParticleQuadStride;
}

void BM_ParticleEmitterTrails(benchmark::State& state) {
    PtlBenchEmitter e;
    for (auto _ : state) {
        e.NewFrame();
        QoParticleRenderChunks(e.chunks.data(), e.desc.get(), e.trails, 1.5f, &e.identity, 0, 0, 0,
                               0, 1.0f);
        benchmark::DoNotOptimize(QoRndrSharedVertices.used);
    }
    state.counters["vertices"] = double(QoRndrSharedVertices.used) / kQoParticleTrailStride;
}

// The plain loop: the same law, billboard (the identity camera's) and key
// reads, written by push_back.
struct PtlBenchPlain {
    float x, y, z;
};
// Gravity acts on y alone. With start y 0, velocity 1, g = -1 and t = 2, y is 2 - 3.78 = -1.78.
PtlBenchPlain PtlBenchPos(const QoParticle& p, float t, float g) {
    return {p.start[0] + p.velocity[0] * t, p.start[1] + p.velocity[1] * t + 0.945f * g * t * t,
            p.start[2] + p.velocity[2] * t};
}
uint32_t PtlBenchPack(const QoVec4& c) {
    // Clamps to 0..1 and truncates, with w in the top byte, then x, y, z: {1, 0.5, 0.25, 1} packs
    // to 0xFFFF7F3F.
    auto b = [](float v) { return uint32_t((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f); };
    return b(c.w) << 24 | b(c.x) << 16 | b(c.y) << 8 | b(c.z);
}

void BM_PlainLoopQuads(benchmark::State& state) {
    PtlBenchEmitter e;
    std::vector<PtlBenchQuadVertex> out;
    const QoParticleDrawDesc& d = *e.desc;
    for (auto _ : state) {
        out.clear();
        // clear() keeps the capacity, so only the first iteration allocates, and 60,000 vertices
        // exceed the 49,344 written.
        out.reserve(6 * kPtlBenchLive);
        // Indexes the vector directly instead of following next; the step limit must not exceed
        // the number of chunks.
        for (int32_t c = 0; c < kQoParticleChainSteps; ++c)
            for (const QoParticle& p : e.chunks[size_t(c)].particles) {
                // Age, position on the key track and its whole part: birth -1.3 gives t = 2.3 and
                // q = 9.2, so key 9 with a fraction of 0.2.
                const float t = 1.0f - p.birth, q = t * p.keyRate, kf = std::floor(q);
                // The upper limit keeps k + 1 at 63 or less. The negated form also rejects NaN,
                // for which both comparisons are false.
                if (!(kf >= 0 && kf < 63))
                    continue;
                const int k = int(kf);
                const float f = q - kf;
                const PtlBenchPlain s = PtlBenchPos(p, t, d.gravity);
                if (s.z < 1.0f)
                    continue;
                // Interpolates the offset between two keys, then adds the particle's position. The
                // x offset is negated for the billboard, and z stays the particle's own, so the
                // quad is parallel to the screen.
                auto corner = [&](const QoVec4& o0, const QoVec4& o1) {
                    return PtlBenchPlain{-(o0.x + (o1.x - o0.x) * f) + s.x,
                                         o0.y + (o1.y - o0.y) * f + s.y, s.z};
                };
                const PtlBenchPlain c0 = corner(d.keys[k].a, d.keys[k + 1].a);
                const PtlBenchPlain c1 = corner(d.keys[k].b, d.keys[k + 1].b);
                const PtlBenchPlain c2 = corner(d.keys[k].c, d.keys[k + 1].c);
                // Only three corners are keyed. The fourth is c0 + c1 - c2, the point opposite c2
                // across the shared edge c0-c1.
                const PtlBenchPlain c3 = {c1.x - c2.x + c0.x, c1.y - c2.y + c0.y, s.z};
                QoVec4 col = d.keys[k].colour;
                // Alpha fades with nearness: none at z = 1, a quarter at 1.25, full from 2. The
                // colour is taken from key k without interpolation.
                col.w *= std::fmin(1.0f, std::fmax(0.0f, s.z - 1.0f));
                const uint32_t pc = PtlBenchPack(col);
                const float l = (c2.x - c1.x) * (c2.x - c1.x) + (c2.y - c1.y) * (c2.y - c1.y);
                // Two triangles, c2 c0 c1 and c0 c3 c1, with the shared corners repeated because
                // there is no index buffer.
                out.push_back({c2.x, c2.y, c2.z, pc, 1, 0, l});
                out.push_back({c0.x, c0.y, c0.z, pc, 1, 1, l});
                out.push_back({c1.x, c1.y, c1.z, pc, 0, 0, l});
                out.push_back({c0.x, c0.y, c0.z, pc, 1, 1, l});
                out.push_back({c3.x, c3.y, c3.z, pc, 0, 1, l});
                out.push_back({c1.x, c1.y, c1.z, pc, 0, 0, l});
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(out.size());
}

void BM_PlainLoopTrails(benchmark::State& state) {
    PtlBenchEmitter e;
    std::vector<PtlBenchTrailVertex> out;
    const QoParticleDrawDesc& d = *e.desc;
    // One cross-section of the trail: the centre c, one edge point o, the half width w and the
    // position u along the trail.
    struct Sample {
        PtlBenchPlain c, o;
        float w, u;
        uint32_t colour;
    };
    for (auto _ : state) {
        out.clear();
        out.reserve(24 * kPtlBenchLive);
        for (int32_t c = 0; c < kQoParticleChainSteps; ++c)
            for (const QoParticle& p : e.chunks[size_t(c)].particles) {
                const float t = 1.5f - p.birth, q = t * p.keyRate, kf = std::floor(q);
                if (!(kf >= 0 && kf < 63))
                    continue;
                // Limited by both the trail length and the age, so a trail does not reach back
                // before birth: age 0.6 allows two samples. Here the ages start at 2.5, so n is 4.
                const int n = int(std::fmin(std::floor(d.trailLength / d.trailInterval),
                                            std::floor(t / d.trailInterval)));
                if (n <= 0)
                    continue;
                Sample sm[66];
                for (int i = 0; i < n; ++i) {
                    // Sample 0 is the present and later ones go back in time. As i stays below n,
                    // a remains positive and the key index cannot fall below 0.
                    const float a = t - float(i) * d.trailInterval, sq = a * p.keyRate;
                    const int k = int(std::floor(sq));
                    const float f = sq - float(k);
                    const PtlBenchPlain s = PtlBenchPos(p, a, d.gravity);
                    const QoVec4 &a0 = d.keys[k].a, &a1 = d.keys[k + 1].a;
                    const QoVec4 &b0 = d.keys[k].b, &b1 = d.keys[k + 1].b;
                    const PtlBenchPlain pa{-(a0.x + (a1.x - a0.x) * f) + s.x,
                                           a0.y + (a1.y - a0.y) * f + s.y, s.z};
                    const PtlBenchPlain pb{-(b0.x + (b1.x - b0.x) * f) + s.x,
                                           b0.y + (b1.y - b0.y) * f + s.y, s.z};
                    const float dx = pb.x - pa.x, dy = pb.y - pa.y;
                    // The colour comes from the particle's current key for all samples; just the
                    // alpha fade depends on the sample's own depth.
                    QoVec4 col = d.keys[int(kf)].colour;
                    col.w *= std::fmin(1.0f, std::fmax(0.0f, s.z - 1.0f));
                    sm[i] = {{pa.x + 0.5f * dx, pa.y + 0.5f * dy, s.z},
                             pb,
                             0.5f * std::sqrt(dx * dx + dy * dy),
                             float(i) / float(n),
                             PtlBenchPack(col)};
                }
                // An extra end section lets n samples form n segments. It copies the last one and
                // repeats the last centre step: x going from 3 to 2 continues to 1.
                sm[n] = sm[n - 1];
                sm[n].c.x += sm[n - 1].c.x - sm[n - 2].c.x;
                sm[n].c.y += sm[n - 1].c.y - sm[n - 2].c.y;
                sm[n].u = 1.0f;
                for (int i = 0; i < n; ++i) {
                    const Sample &a = sm[i], &b = sm[i + 1];
                    auto v = [&](const Sample& s, float vv, float w) {
                        out.push_back(
                            {s.c.x, s.c.y, s.c.z, s.colour, s.u, vv, w, s.o.x, s.o.y, s.o.z});
                    };
                    // The sign of w tells the two sides of the ribbon apart. Commas evaluate left
                    // to right, so the vertex order is fixed: six per segment, 24 for a
                    // four-sample trail.
                    v(a, 0, -a.w), v(a, 1, a.w), v(b, 0, -b.w);
                    v(a, 1, a.w), v(b, 1, b.w), v(b, 0, -b.w);
                }
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(out.size());
}

BENCHMARK(BM_ParticleEmitterQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleEmitterTrails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopTrails)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after the run, once the reporter has received the timings; the plain loop is the
    // base of both ratios.
    reporter.PrintRatio("BM_PlainLoopQuads", "BM_ParticleEmitterQuads",
                        "emitter quads against the plain loop");
    reporter.PrintRatio("BM_PlainLoopTrails", "BM_ParticleEmitterTrails",
                        "emitter trails against the plain loop");
    benchmark::Shutdown();
    return 0;
}
