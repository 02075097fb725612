// 100,000 sphere tests against an eight-plane clip volume: through
// QoVolumeSphereTest (the first eight planes tested four at a time from
// their grouped copies) beside a plain scalar loop over the same planes and
// the view plane. The spheres are fixed and mixed (inside, crossing and
// outside). Reported per 100,000 tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qozone.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"

namespace {

constexpr int32_t kZoneBenchSpheres = 100000;

struct ZoneBenchData {
    QoVolume* volume;
    std::vector<QoVec4> spheres;
};

ZoneBenchData& ZoneBenchSetUp() {
    static ZoneBenchData* d = [] {
        auto* data = new ZoneBenchData;
        QoCamera camera = QoCameraMain;  // at the origin looking along +z
        QoMtxSetIdentity(&camera.mtx);
        QoVolumeSetView(&camera);
        QoVolumeArenaReset();
        data->volume = QoVolumeNew(8);
        for (int32_t i = 0; i < 8; ++i) {
            const float a = float(i) * 6.2831853f / 8.0f;
            data->volume->planes[i] = {-std::cos(a), -std::sin(a), 0.8f, 0.0f};
        }
        QoVolumeSetSoA(data->volume);
        QoRandSetSeed(1234);
        data->spheres.resize(kZoneBenchSpheres);
        for (QoVec4& s : data->spheres)
            s = {QoRandFloat() * 40.0f - 20.0f, QoRandFloat() * 40.0f - 20.0f,
                 QoRandFloat() * 40.0f - 10.0f, QoRandFloat() * 4.0f};
        return data;
    }();
    return *d;
}

// The same answer as QoVolumeSphereTest, one plane at a time.
int32_t ZoneBenchPlain(const QoVec4& s, const QoVec4* planes, int32_t count, const QoVec4& view) {
    bool inside = true;
    for (int32_t i = 0; i <= count; ++i) {
        const QoVec4& p = i < count ? planes[i] : view;
        const float e = p.x * s.x + p.y * s.y + p.z * s.z + p.w;
        if (e < -s.w)
            return 0;
        if (!(e > s.w))
            inside = false;
    }
    return inside ? 1 : 2;
}

void BM_ZoneSphereTestGrouped(benchmark::State& state) {
    ZoneBenchData& d = ZoneBenchSetUp();
    for (auto _ : state) {
        int32_t sum = 0;
        for (const QoVec4& s : d.spheres)
            sum += QoVolumeSphereTest(&s, d.volume);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ZoneSphereTestGrouped)->Unit(benchmark::kMicrosecond);

void BM_ZoneSphereTestPlain(benchmark::State& state) {
    ZoneBenchData& d = ZoneBenchSetUp();
    const QoVec4 view = {0.0f, 0.0f, 1.0f, 0.0f};
    for (auto _ : state) {
        int32_t sum = 0;
        for (const QoVec4& s : d.spheres)
            sum += ZoneBenchPlain(s, d.volume->planes, d.volume->planeCount, view);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ZoneSphereTestPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
