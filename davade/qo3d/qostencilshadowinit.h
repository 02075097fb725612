// The device objects of the stencil shadows, made by the start-up step
// QoStencilShadowsInit (qosceneinit.h): the volume program (positions through
// world and view-projection), the full-screen program (the darkening quad),
// both with the one uniform-colour pixel shader, the position declaration
// the volume vertices are drawn with, and the volume buffer
// (QoShadowVolumeBuffer).
#pragma once

#include <cstdint>

namespace plat::gfx {
class VertexShader;
class PixelShader;
class VertexDeclaration;
}  // namespace plat::gfx

// Vertex registers of the programs' constants.
constexpr uint32_t kQoStencilShadowViewProjReg = 0;  // c0-c3
constexpr uint32_t kQoStencilShadowWorldReg = 39;    // c39-c42
constexpr uint32_t kQoStencilShadowScaleBiasReg = 57;
// Pixel register of the shadow colour.
constexpr uint32_t kQoStencilShadowColourReg = 0;

struct QoStencilShadowProgram {
    plat::gfx::VertexShader* vertex;
    plat::gfx::PixelShader* pixel;
};

extern QoStencilShadowProgram QoStencilShadowVolumeProgram;
extern QoStencilShadowProgram QoStencilShadowFullScreenProgram;
// One element: stream 0, offset 0, three floats, position 0.
extern plat::gfx::VertexDeclaration* QoStencilShadowPositionDecl;

// Releases the programs and the declaration (the volume buffer is released
// with the device's buffers).
void QoStencilShadowsRelease();
