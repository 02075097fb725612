// Scene files: reading a 2 MB scene body (mostly vertex data, with 2,000
// instances, 4,000 draw commands and 500 materials) from a file and building
// it into one arena, beside fread of the same bytes alone. Bytes per second
// for both, and at the end the ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qo3d/tests/scene_fixture.h"
#include "davade/qofile/qobufreader.h"

namespace {

using scene_test::AddName;
using scene_test::Push;

// Generates a scene description, serialises it and writes it to a temporary file, which is removed
// when the object is destroyed. SceneFile makes the one instance on first use, and both benchmarks
// read that file through BenchReadFile. BM_Fread stops there, while BM_SceneReadAndBuild goes on
// to hand the bytes to QoSceneLoad with an arena. The gap between the two is therefore the cost of
// building the scene.
struct BenchSceneFile {
    std::string path;
    size_t size = 0;
    BenchSceneFile() {
        QoSceneDesc d;
        d.version = 7;
        Push(d.parts, QoScenePartDesc{});
        for (int32_t i = 0; i < 500; ++i) {
            std::string name = "material_" + std::to_string(i);
            Push(d.materialDescs, QoSceneMtlDesc{AddName(d, name.c_str()), 0, {1, 0, 1, 0, 1},
                                                 {i, -1, -1, -1}, {1, 1, 1, 1}});
            Push(d.materials, QoSceneMtlRefDesc{uint32_t(i), kQoSceneNone});
        }
        for (int32_t i = 0; i < 1000; ++i)
            Push(d.matrices, QoMtx{});
        for (int32_t i = 0; i < 2000; ++i) {
            QoSceneInstanceDesc inst{};
            std::string name = "instance_" + std::to_string(i);
            inst.name = AddName(d, name.c_str());
            inst.track = kQoSceneNone;
            Push(d.instances, inst);
        }
        // Even steps emit a material command and odd ones a world command, each kind running
        // through its own table. Step 1000 gives material 0, as 500 % 500 is 0, and step 1001
        // gives matrix 500. The end command after the loop brings the list to 4,000.
        for (int32_t i = 0; i < 3999; ++i) {
            bool material = i % 2 == 0;
            Push(d.commands, QoSceneCmdDesc{uint8_t(material ? kQoCmdMaterial : kQoCmdWorld),
                                            kQoCmdKindCall, uint32_t(i / 2 % (material ? 500 : 1000))});
        }
        Push(d.commands, QoSceneCmdDesc{kQoCmdListEnd, kQoCmdKindEnd, 0});
        // 50,000 vertices of 32 bytes, 1,600,000 bytes in all; the loop below must push exactly
        // that many.
        Push(d.meshes, QoSceneMeshDesc{0, 1, 32, 50000, 0, 0, 0, 0});
        for (int32_t i = 0; i < 32 * 50000; ++i)
            Push(d.vertexData, uint8_t(i));
        std::vector<uint8_t> bytes = scene_test::WriteScene(d);
        QoSceneDescFree(&d);
        size = bytes.size();
        // The low 24 bits of the object's address go into the name, which makes a clash between
        // processes running at once less likely.
        path = "/tmp/qoscene_bench_" + std::to_string(uintptr_t(this) & 0xFFFFFF) + ".bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~BenchSceneFile() { std::remove(path.c_str()); }
};

BenchSceneFile& SceneFile() {
    static BenchSceneFile file;
    return file;
}

// Reads at most into.size() bytes, so callers size the buffer to the file first. Opening and
// closing are part of the cost, equally for both benchmarks.
size_t BenchReadFile(std::vector<uint8_t>& into) {
    FILE* f = std::fopen(SceneFile().path.c_str(), "rb");
    size_t got = std::fread(into.data(), 1, into.size(), f);
    std::fclose(f);
    return got;
}

void BM_Fread(benchmark::State& state) {
    std::vector<uint8_t> buffer(SceneFile().size);
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchReadFile(buffer));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneFile().size));
}
BENCHMARK(BM_Fread)->Unit(benchmark::kMicrosecond);

void BM_SceneReadAndBuild(benchmark::State& state) {
    std::vector<uint8_t> buffer(SceneFile().size);
    // Twice the file size plus 1 MB, allocated once outside the timed loop.
    std::vector<uint8_t> arena(SceneFile().size * 2 + (1 << 20));
    static QoBufReader reader;
    for (auto _ : state) {
        size_t got = BenchReadFile(buffer);
        QoBufReaderInit(&reader, 0, nullptr);
        // The reader is pointed at bytes already in memory: cursor at the start of the buffer,
        // unread at the count that fread returned.
        reader.cursor = buffer.data();
        reader.unread = uint32_t(got);
        // Goes back to the start of the arena on every pass, so each scene overwrites the one
        // before and the arena never has to hold two.
        uintptr_t cursor = uintptr_t(arena.data());
        QoScene* s = QoSceneLoad(&reader, &cursor, uintptr_t(arena.data() + arena.size()));
        if (!s)
            state.SkipWithError("the scene did not load");
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SceneFile().size));
}
BENCHMARK(BM_SceneReadAndBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Fread", "BM_SceneReadAndBuild", "scene read and build / fread");
    benchmark::Shutdown();
    return 0;
}
