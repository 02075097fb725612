/*
 * Makes device shaders from compiled vertex and pixel code, keeps them in two caches keyed by the
 * code's address, and hands out pairs from a fixed pool. A pair only borrows its shaders: the
 * caches hold them until QoShaderPairsRelease, which also empties the pool. Binding compares a
 * pair with the renderer's current shaders to skip repeated device calls, and drops the shader
 * manager's record of its own current object.
 */
#include "davade/qo3d/qoshaderpair.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoshadermgr.h"
#include "platform/gfx/device.h"

#include <vector>

namespace {
template <class Shader>
struct ShaderPairCacheEntry {
    Shader* shader;
    // Compared as an address, never by content, so a code block must keep its place and its bytes
    // while the entry lives.
    const void* code;
};

// Function-local so that nothing depends on the order of start-up.
std::vector<ShaderPairCacheEntry<plat::gfx::VertexShader>>& ShaderPairVertexCache() {
    static std::vector<ShaderPairCacheEntry<plat::gfx::VertexShader>> cache;
    return cache;
}
std::vector<ShaderPairCacheEntry<plat::gfx::PixelShader>>& ShaderPairPixelCache() {
    static std::vector<ShaderPairCacheEntry<plat::gfx::PixelShader>> cache;
    return cache;
}

constinit QoShaderPair g_shaderPairPool[kQoShaderPairPool] = {};
constinit int32_t g_shaderPairUsed = 0;

// The cached shader of the code, made (and cached) when there is none or the
// code's entry holds a null shader.
template <class Shader, class Create>
Shader* ShaderPairLookUp(std::vector<ShaderPairCacheEntry<Shader>>& cache, const void* code,
                         size_t size, Create create) {
    ShaderPairCacheEntry<Shader>* entry = nullptr;
    for (auto& e : cache) {
        if (e.code == code) {
            entry = &e;
            break;
        }
    }
    // A hit ignores `size`. An entry with a null shader falls through, so code that failed once is
    // tried again at the next request.
    if (entry && entry->shader)
        return entry->shader;
    Shader* shader = nullptr;
    QoRndrDeviceLock();
    create(code, size, &shader);
    QoRndrDeviceUnlock();
    if (entry)
        entry->shader = shader;  // a failed code keeps one entry
    else
        cache.push_back({shader, code});
    return shader;
}
}  // namespace

QoShaderPair* QoShaderPairFromCode(const void* vertexCode, size_t vertexSize, const void* pixelCode,
                                   size_t pixelSize) {
    if (!vertexCode || !pixelCode) {
        QO_WARNING("QoShaderPairFromCode: no code");
        return nullptr;
    }
    plat::gfx::VertexShader* vs =
        ShaderPairLookUp(ShaderPairVertexCache(), vertexCode, vertexSize, QoD3DCreateVertexShader);
    plat::gfx::PixelShader* ps =
        ShaderPairLookUp(ShaderPairPixelCache(), pixelCode, pixelSize, QoD3DCreatePixelShader);
    // Both look-ups have run by now, so when one stage fails the other's shader stays cached for a
    // later call.
    if (!vs || !ps)
        return nullptr;
    if (g_shaderPairUsed >= kQoShaderPairPool) {
        QO_WARNING("QoShaderPairFromCode: all %d pair records are used", kQoShaderPairPool);
        return nullptr;
    }
    // Records are not shared: asking twice with the same two codes uses two records that point to
    // the same shaders.
    QoShaderPair* pair = &g_shaderPairPool[g_shaderPairUsed++];
    pair->vertexShader = vs;
    pair->pixelShader = ps;
    return pair;
}

void QoShaderBind(const QoShaderPair* pair) {
    if (QoShaderManagerPC* m = QoShaderMgr) {
        // The manager's object is no longer what the device has bound, whichever pair follows.
        m->current = nullptr;
        m->currentIndex = -1;
    }
    if (!pair) {
        QoD3DSetVertexShader(nullptr);
        QoD3DSetPixelShader(nullptr);
        return;
    }
    // A null shader is passed on even when the current one is null too; only a non-null match
    // skips the call.
    if (!pair->vertexShader || pair->vertexShader != QoRndrCurrentVertexShader)
        QoD3DSetVertexShader(pair->vertexShader);
    if (!pair->pixelShader || pair->pixelShader != QoRndrCurrentPixelShader)
        QoD3DSetPixelShader(pair->pixelShader);
}

// A bare nullptr would fit both the pair and the shader object overloads; this one settles the
// call.
void QoShaderBind(std::nullptr_t) { QoShaderBind(static_cast<const QoShaderPair*>(nullptr)); }

void QoShaderPairBind(const QoShaderPair* pair) { QoShaderBind(pair); }

// After this no non-null shader matches, so the next bind of a pair reaches the device for both
// stages.
void QoShaderBindForget() {
    QoRndrCurrentVertexShader = nullptr;
    QoRndrCurrentPixelShader = nullptr;
}

int32_t QoShaderPairCachedVertexShaders() {
    int32_t n = 0;
    for (const auto& e : ShaderPairVertexCache())
        n += e.shader != nullptr;
    return n;
}

int32_t QoShaderPairCachedPixelShaders() {
    int32_t n = 0;
    for (const auto& e : ShaderPairPixelCache())
        n += e.shader != nullptr;
    return n;
}

void QoShaderPairsRelease() {
    for (auto& e : ShaderPairVertexCache())
        if (e.shader)
            QoD3DReleaseResource(e.shader);
    for (auto& e : ShaderPairPixelCache())
        if (e.shader)
            QoD3DReleaseResource(e.shader);
    ShaderPairVertexCache().clear();
    ShaderPairPixelCache().clear();
    // Pairs handed out earlier still point into this pool; they now read as empty, and later
    // requests refill them from the first record.
    for (QoShaderPair& p : g_shaderPairPool)
        p = QoShaderPair{};
    g_shaderPairUsed = 0;
}

void QoShaderPairResetForTests() { QoShaderPairsRelease(); }
