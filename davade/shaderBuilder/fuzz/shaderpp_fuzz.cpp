// libFuzzer target: any bytes as a shader source, parsed by the shader
// preprocessor and, when the parse succeeds, generated as a program pair (a
// define set, three dry runs and two output runs). The first byte picks the
// shader level and the define set; the source can include itself (as
// "self.hlsl") and one small embedded text.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "davade/pc/qoreport.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace {

void Quiet(const char*) {}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    QoSetWarningsOff(1);
    QoSetDebugMsgsOff(1);
    QoSetWarningHook(Quiet);
    const uint8_t control = data[0];
    const int32_t level = 1 + control % 6;
    QoShaderConstBuildRegistry(level);

    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    static const char kCommon[] =
        "#pragma qor_declare(varying, float2, varying_uvSet0, semantic_default)\n"
        "#define COMMON 1\n";
    const QoShaderPPEmbedded embedded[] = {
        {"self.hlsl", text, length},
        {"common.hlsl", kCommon, int32_t(sizeof kCommon - 1)},
    };

    auto ctx = std::make_unique<QoShaderPPContext>();
    QoShaderPPInit(ctx.get());
    QoShaderPPSetEmbedded(ctx.get(), embedded, 2);
    QoShaderPPSetSearchPath(ctx.get(), "no-such-folder-for-fuzzing");
    ctx->level = level;
    QoShaderPPAddNamedSize(ctx.get(), "skinMatrix", 24);
    if (level >= 3)
        ctx->centroidSuffix[0] = '_';  // any suffix will do
    if (QoShaderPPParse(ctx.get(), text, length)) {
        QoShaderPPResetUses(ctx.get());
        QoShaderPPClearDefines(ctx.get());
        QoShaderPPDefineName(ctx.get(), "BUILD_VERTEX_SHADER", nullptr, 0);
        QoShaderPPDefineName(ctx.get(), "BUILD_PIXEL_SHADER", nullptr, 0);
        if (control & 0x40) {
            QoShaderPPDefineName(ctx.get(), "LAYER0_UVSET", "varying_uvSet0", 1);
            QoShaderPPDefineName(ctx.get(), "A", "B", 0);
            QoShaderPPDefineName(ctx.get(), "B", "A", 0);
        }
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
            ok = QoShaderPPRun(ctx.get(), nullptr, nullptr);
        for (int stage = 0; stage < 2 && ok; ++stage) {
            QoShaderText out{};
            ctx->stage = stage;
            ok = QoShaderPPRun(ctx.get(), nullptr, &out);
            Check(out.length >= 0 && out.length <= out.capacity);
            QoShaderTextFree(&out);
        }
        Check(ctx->defineCount <= kQoSppMaxDefines && ctx->declCount <= kQoSppMaxDecls);
    }
    QoShaderPPRelease(ctx.get());
    QoShaderConstResetForTests();
    return 0;
}
