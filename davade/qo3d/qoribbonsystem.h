// The ribbon system: what instanced ribbon objects draw with on shader level
// 6. Two render targets of the screen's size from the render-target pool (a
// 32-bit float colour target, engine format 110, and a depth-stencil target,
// engine format 104, both addressed with clamp in u and v) and the vertex
// declaration of the instanced strips: stream 0 the strip mesh's 16-byte
// vertices, stream 1 the 80-byte instance records as five float4 texture
// coordinates 1 to 5. The instancing vertex shader and its four pixel
// shaders stay null until a ribbon draw uses them.
#pragma once

#include <cstdint>

struct QoTexture;
namespace plat::gfx {
class VertexDeclaration;
class VertexShader;
class PixelShader;
}  // namespace plat::gfx

struct QoRibbonSystem {
    QoTexture* targets[2];  // R32F colour, D24S8 depth
    plat::gfx::VertexDeclaration* instanceDecl;
    plat::gfx::VertexShader* vertexShader;
    plat::gfx::PixelShader* pixelShaders[4];
};
extern QoRibbonSystem QoRibbonSystemRecord;

// Makes what is missing of the system; 1 when both targets exist afterwards
// (the declaration is made when the device allows), else 0 with nothing kept.
int32_t QoRibbonSystemStart();
// Releases everything QoRibbonSystemStart made; nothing when nothing is held.
void QoRibbonSystemRelease();

void QoRibbonSystemResetForTests();
