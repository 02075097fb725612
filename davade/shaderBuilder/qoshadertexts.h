// The shader texts the program carries: the uber-shader's main source and the
// texts it includes (shaders/*.hlsl), made into a table while the build runs
// (tools/shadertexts), and the shader build stamp computed at the same time
// from those texts, the shader builder's sources and the shader compiler's
// own stamp (plat::gfx::shader::buildStamp).
#pragma once

#include <cstdint>

struct QoShaderPPEmbedded;

// The name of the uber-shader's main source among the texts.
constexpr const char kQoUberShaderName[] = "uberShader.hlsl";
constexpr int32_t kQoShaderStampBytes = 16;

// The table of texts and its count.
const QoShaderPPEmbedded* QoShaderTexts(int32_t* count);
// The 16 bytes of the shader build stamp.
const uint8_t* QoShaderBuildStamp();
