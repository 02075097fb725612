// libFuzzer target: any bytes as a whole scene file (length, body, trailing
// word, texture data) loaded by QoSceneLoadFile from a memory file through a
// counting heap descriptor, then freed. Every block the load takes must be
// given back and the descriptor pool left empty.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/fuzz/fuzz_device.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qofile/qomemfile.h"

namespace {

int64_t g_sceneLoadFuzzLive = 0;

void* SceneLoadFuzzAlloc(uint32_t size, uint32_t alignment) {
    void* p = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~15u);
    if (p)
        ++g_sceneLoadFuzzLive;
    return p;
}
void SceneLoadFuzzFree(void* p) {
    --g_sceneLoadFuzzLive;
    std::free(p);
}

void SceneLoadFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    QoSetWarningsOff(1);
    qo3d_fuzz::InstallDevice();
    std::vector<uint8_t> copy(data, data + size);
    const QoAllocDesc heap = QoAllocatorCallbacks(SceneLoadFuzzAlloc, SceneLoadFuzzFree);
    const int32_t file = QoMemFileOpen(copy.data(), int32_t(copy.size()), 0);
    if (QoScene* scene = QoSceneLoadFile(&heap, nullptr, file)) {
        QoSceneUpdateAnims(scene, 0.5f);
        QoSceneFree(scene);
    }
    SceneLoadFuzzCheck(g_sceneLoadFuzzLive == 0);
    SceneLoadFuzzCheck(QoSceneDescPoolUsed() == 0);
    SceneLoadFuzzCheck(QoSceneExtraTables == nullptr);
    for (int32_t h = 1; h <= 8; ++h)
        SceneLoadFuzzCheck(QoTexTableEntryOf(h) == nullptr);
    QoSceneServicesResetForTests();
    return 0;
}
