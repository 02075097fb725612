// Mesh maths of the renderer: software skinning of a vertex stream and the
// depth keys and sorted index write of a blended mesh, beside a plain
// std::sort of the same keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "davade/qo3d/qovtxdecl.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoskin.h"

namespace {

constexpr int kVertices = 10000;
constexpr int kTriangles = 10000;
constexpr int kBones = 32;

// Advances the caller's state and returns it. The arithmetic wraps modulo 2^32, and each data set
// starts from a fixed seed, so its values come out the same in each run.
uint32_t Next(uint32_t* s) { return *s = *s * 1664525u + 1013904223u; }

// Maps the upper 24 bits to the range from -1 up to but not including 1: 8388608 / 16777216 = 0.5,
// which becomes 0. A float holds 24 bits exactly, so the quotient can't round up to 1.
float Unit(uint32_t* s) { return static_cast<float>(Next(s) >> 8) / 16777216.0f * 2.0f - 1.0f; }

// A skinned stream: half position at 0, normal at 8, bone indices at 20,
// weights at 24; 28-byte vertices.
struct SkinData {
    QoVtxDecl decl = {};
    // Only the bone indices and weights are filled in. The position and normal bytes stay zero,
    // since the positions are passed in arrays of their own.
    std::vector<unsigned char> vertices;
    std::vector<QoVec> positions;
    std::vector<uint16_t> halves;
    std::vector<QoMtx> bones;
    std::vector<QoVec> out;

    SkinData() {
        decl.elements[kQoVtxElemPosition] = {0, kQoVtxTypeHalf4};
        decl.elements[1] = {8, 3};
        decl.elements[kQoVtxElemBoneIndices] = {20, 9};
        decl.elements[kQoVtxElemBoneWeights] = {24, 9};
        // The size follows from the declaration, while the offsets 20 and 24 used in the copies
        // below are written out, so they must change together with the elements above.
        const int stride = QoVtxDeclSize(&decl);
        vertices.resize(static_cast<size_t>(kVertices) * stride);
        out.resize(kVertices);
        uint32_t s = 2024;
        for (int v = 0; v < kVertices; ++v) {
            const QoVec p = {Unit(&s) * 50.0f, Unit(&s) * 50.0f, Unit(&s) * 50.0f};
            positions.push_back(p);
            // Four halves per vertex, with w = 1, packed without gaps.
            for (float f : {p.x, p.y, p.z, 1.0f}) {
                halves.push_back(QoFloatToHalf(f));
            }
            // The three weights add up to 255, with the first at least 128: w0 = 200 leaves w1
            // between 0 and 55, and w1 = 30 makes the third 25. The lowest byte, the fourth
            // weight, stays zero.
            const uint32_t w0 = 128 + Next(&s) % 128;
            const uint32_t w1 = Next(&s) % (256 - w0);
            const uint32_t weights = w0 << 24 | w1 << 16 | (255 - w0 - w1) << 8;
            // Packed from the top byte down like the weights, so each index lines up with its
            // weight. The remainder keeps it below kBones, inside the bone array.
            const uint32_t indices =
                (Next(&s) % kBones) << 24 | (Next(&s) % kBones) << 16 | (Next(&s) % kBones) << 8;
            std::memcpy(&vertices[static_cast<size_t>(v) * stride + 20], &indices, 4);
            std::memcpy(&vertices[static_cast<size_t>(v) * stride + 24], &weights, 4);
        }
        bones.resize(kBones);
        for (QoMtx& m : bones) {
            const int angles[3] = {static_cast<int>(Next(&s) & 0xFFFF),
                                   static_cast<int>(Next(&s) & 0xFFFF),
                                   static_cast<int>(Next(&s) & 0xFFFF)};
            QoMtxSetRotXYZ(&m, angles);
            const QoVec t = {Unit(&s), Unit(&s), Unit(&s)};
            QoMtxAddTrans(&m, &t);
        }
    }
};

void BM_QoSkinVertices(benchmark::State& state) {
    SkinData d;
    for (auto _ : state) {
        QoSkinVertices(kVertices, &d.decl, d.positions.data(), d.vertices.data(), d.bones.data(),
                       kBones, d.out.data());
        // Makes the compiler treat the output as read, so the writes of each pass can't be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_QoSkinVertices);

void BM_QoSkinVerticesHalf(benchmark::State& state) {
    // The same seed gives the same vertices and bones as in the float run, so the two differ in
    // the form of the positions.
    SkinData d;
    for (auto _ : state) {
        QoSkinVerticesHalf(kVertices, d.bones.data(), kBones, d.halves.data(), d.vertices.data(),
                           &d.decl, d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_QoSkinVerticesHalf);

// A mesh of kTriangles triangles over random positions.
struct TriData {
    std::vector<QoVec> positions;
    std::vector<uint16_t> halves;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> outIndices;
    // Keeps the keys in their unsorted order, while the benchmarks write to and sort work.
    std::vector<QoTriKey> keys;
    std::vector<QoTriKey> work;
    QoVec view = {0.3f, -0.2f, 0.93f};

    TriData() {
        // 5002 vertices, which fits 16-bit indices; raising kTriangles past about 131,000 would
        // not.
        const int verts = kTriangles / 2 + 2;
        uint32_t s = 77;
        for (int v = 0; v < verts; ++v) {
            const QoVec p = {Unit(&s) * 100.0f, Unit(&s) * 100.0f, Unit(&s) * 100.0f};
            positions.push_back(p);
            for (float f : {p.x, p.y, p.z, 1.0f}) {
                halves.push_back(QoFloatToHalf(f));
            }
        }
        // The corners are picked independently, so a triangle may name the same vertex twice.
        for (int i = 0; i < 3 * kTriangles; ++i) {
            indices.push_back(static_cast<uint16_t>(Next(&s) % verts));
        }
        outIndices.resize(indices.size());
        keys.resize(kTriangles);
        // The index, position and key arrays must be filled or sized before this call, which
        // writes kTriangles keys.
        QoTriDepthKeys(&view, kTriangles, indices.data(), positions.data(), keys.data());
        work = keys;
    }
};

// Compares the raw 32 bits as unsigned numbers, so a key with the top bit set sorts after one
// without it: 0xBF800000 comes after 0x3F800000, though read as floats these are -1.0 and 1.0.
bool KeyLess(const QoTriKey& a, const QoTriKey& b) {
    return std::bit_cast<uint32_t>(a.key) < std::bit_cast<uint32_t>(b.key);
}

void BM_QoTriDepthKeys(benchmark::State& state) {
    TriData d;
    for (auto _ : state) {
        QoTriDepthKeys(&d.view, kTriangles, d.indices.data(), d.positions.data(), d.work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_QoTriDepthKeys);

void BM_QoTriDepthKeysHalf(benchmark::State& state) {
    TriData d;
    for (auto _ : state) {
        QoTriDepthKeysHalf(&d.view, kTriangles, d.indices.data(), d.halves.data(), d.work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_QoTriDepthKeysHalf);

void BM_QoTriWriteSorted(benchmark::State& state) {
    TriData d;
    // Sorted once ahead of the loop, so that the figure covers the index write and not the sort.
    std::sort(d.work.begin(), d.work.end(), KeyLess);
    for (auto _ : state) {
        QoTriWriteSorted(kTriangles, d.indices.data(), d.outIndices.data(), d.work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_QoTriWriteSorted);

// The sort the mesh code runs between the two: std::sort of the same keys
// by their bit pattern, from the unsorted order each time.
void BM_StdSortKeys(benchmark::State& state) {
    TriData d;
    for (auto _ : state) {
        // Without this copy, each pass after the first would sort keys already in order. Both
        // vectors have the same size, so the copy reuses the memory and allocates nothing.
        d.work = d.keys;
        std::sort(d.work.begin(), d.work.end(), KeyLess);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_StdSortKeys);

// The copy that BM_StdSortKeys makes before each sort, on its own.
void BM_CopyKeys(benchmark::State& state) {
    TriData d;
    for (auto _ : state) {
        d.work = d.keys;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_CopyKeys);

}  // namespace

BENCHMARK_MAIN();
