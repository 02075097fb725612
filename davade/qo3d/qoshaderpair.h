// Shader pairs made from compiled shader code held in the program (the
// post-processing filters and the stencil shadows make theirs this way). A
// device shader is made once per code pointer: two caches, one per shader
// kind, map the code to the device shader made from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::gfx {
class VertexShader;
class PixelShader;
}  // namespace plat::gfx

struct QoShaderPair {
    plat::gfx::VertexShader* vertexShader;
    plat::gfx::PixelShader* pixelShader;
};

// Pair records in the pool.
constexpr int32_t kQoShaderPairPool = 256;

// A pair record with the device shaders of the two codes, made from the code
// unless a shader made from the same code pointer is cached. Null (the device
// result in QoD3DLastResult) when either shader cannot be made, or, reported,
// when the pool is used up or a code is null.
QoShaderPair* QoShaderPairFromCode(const void* vertexCode, size_t vertexSize, const void* pixelCode,
                                   size_t pixelSize);

// The cached shader bind. The shader manager's current generated shader is
// forgotten first. With a pair: its vertex shader is set unless it is the
// one bound last (QoRndrCurrentVertexShader, qod3dapi.h, which every shader
// set through the device layer records), and so is its pixel shader; a null
// shader of a pair is always sent. With null: both are unbound on the
// device and the cache holds none. Forgetting the cache (both words null)
// makes the next bind send both shaders.
void QoShaderBind(const QoShaderPair* pair);
void QoShaderBind(std::nullptr_t);
// The same bind under its second name.
void QoShaderPairBind(const QoShaderPair* pair);
// Both cache words null.
void QoShaderBindForget();

// Cached device shaders of each kind.
int32_t QoShaderPairCachedVertexShaders();
int32_t QoShaderPairCachedPixelShaders();

// Releases every cached shader and empties the caches and the pool.
void QoShaderPairsRelease();
void QoShaderPairResetForTests();
