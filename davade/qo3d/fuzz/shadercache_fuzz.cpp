// libFuzzer target: any bytes as a shader cache file, read by the cache's
// parser. The first byte picks the shader level (2 to 6) the file is read
// for; a hit must give codes of the sizes it reports and constant records
// that name their own ids.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoshadercache.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/shaderBuilder/qoshaderconst.h"

namespace {

void ShaderCacheFuzzQuiet(const char*) {}

void ShaderCacheFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24))
        return 0;
    QoSetWarningsOff(1);
    QoSetDebugMsgsOff(1);
    QoSetWarningHook(ShaderCacheFuzzQuiet);
    const int32_t level = 2 + data[0] % 5;
    QoShaderConstBuildRegistry(level);
    auto object = std::make_unique<QoShaderObjectPC>();
    uint8_t* vertex = nullptr;
    uint8_t* pixel = nullptr;
    int32_t vertexSize = 0;
    int32_t pixelSize = 0;
    const bool hit = QoShaderCacheParse(object.get(), level, data + 1, int32_t(size - 1), &vertex,
                                        &vertexSize, &pixel, &pixelSize);
    if (hit) {
        ShaderCacheFuzzCheck(object->level == level);
        ShaderCacheFuzzCheck((vertex != nullptr) == (vertexSize > 0));
        ShaderCacheFuzzCheck((pixel != nullptr) == (pixelSize > 0));
        int32_t count = 0;
        for (const QoShaderConstSlot* c = object->constantList; c; c = c->next) {
            const int32_t id = int32_t(c - object->constants);
            ShaderCacheFuzzCheck(id >= 0 && id < kQoShaderConstCount);
            ShaderCacheFuzzCheck(QoShaderDescId(c->descriptor) == id);
            ShaderCacheFuzzCheck(++count <= kQoShaderConstCount);
        }
    } else {
        ShaderCacheFuzzCheck(!vertex && !pixel && object->constantList == nullptr);
    }
    std::free(vertex);
    std::free(pixel);
    return 0;
}
