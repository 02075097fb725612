// libFuzzer target: any bytes as a scene file body, read and built into a
// bounded arena (QoSceneLoad), then animated once. The load must stay inside
// the arena and leave the guard after it untouched.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qofile/qobufreader.h"

namespace {

void QoSceneFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

// Every joint and locator of an accepted character model names what exists.
void QoSceneFuzzCharModel(QoScene* scene) {
    const int32_t joints = QoSceneJointCount(scene);
    static std::vector<QoMtx> matrices;
    matrices.assign(size_t(joints) + 1, QoMtx{});
    const QoCharModel* model = QoSceneCharModel(scene);
    for (int32_t j = 0; j < joints; ++j) {
        const int32_t m = QoSceneJointMatrixIndex(scene, j);
        QoSceneFuzzCheck(m == 255 || m < joints);
        // A joint's name lies in the scene's name table, ended there.
        if (model->jointNames && model->jointNames[j])
            QoSceneFuzzCheck(std::strlen(model->jointNames[j]) < (1u << 20));
    }
    QoMtx out;
    for (int32_t l = 0; l < scene->locatorCount; ++l)
        QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, l), matrices.data(), &out);
    for (int32_t v = 0; QoSceneCharModel(scene) && v < QoSceneCharModel(scene)->subModelCount; ++v)
        QoSceneFuzzCheck(QoSceneSelectVariant(scene, v, 0) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    QoSetWarningsOff(1);
    std::vector<uint8_t> copy(data, data + size);
    static std::vector<uint64_t> arena(1u << 17);
    constexpr size_t kGuard = 256;
    uint8_t* base = reinterpret_cast<uint8_t*>(arena.data());
    const size_t bytes = arena.size() * 8;
    // Two sizes: a roomy arena and one that runs out early.
    for (size_t limit : {bytes - kGuard, size_t(4096)}) {
        std::memset(base + limit, 0x5A, kGuard);
        static QoBufReader reader;
        QoBufReaderInit(&reader, 0, nullptr);
        reader.cursor = copy.data();
        reader.unread = uint32_t(size);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(base);
        const uintptr_t end = cursor + limit;
        QoScene* scene = QoSceneLoad(&reader, &cursor, end);
        QoSceneFuzzCheck(cursor <= end);
        for (size_t i = 0; i < kGuard; ++i)
            QoSceneFuzzCheck(base[limit + i] == 0x5A);
        if (scene) {
            QoSceneFuzzCheck(reinterpret_cast<uintptr_t>(scene) >=
                                 reinterpret_cast<uintptr_t>(base) &&
                             reinterpret_cast<uintptr_t>(scene) < end);
            QoSceneUpdateAnims(scene, 1.5f);
            QoSceneUpdateAnims(scene, -0.25f);
            QoSceneFuzzCharModel(scene);
        }
    }
    return 0;
}
