// Render textures and the targets bound from them: texture records made
// from a format and a size (from the spare-record list or a record given),
// render textures over the render-target pool and re-made at a new size, a
// colour and depth texture bound as the current targets, the multi-GPU clear
// of the pool's targets used since their last clear, and the objects of the
// depth-texture pass.
//
// Render thread (and start-up) only.
#pragma once

#include <cstdint>

namespace plat::gfx {
class PixelShader;
class VertexDeclaration;
class VertexShader;
}  // namespace plat::gfx

struct QoSurfaceRef;
struct QoTexture;

// Target modes: 1 to 4 belong to the back-buffer and scene target setters, 5
// to an explicit pair of render textures bound by QoRndrSetTargets.
constexpr int32_t kQoRndrTargetModeBackBuffer = 1;
constexpr int32_t kQoRndrTargetModeScene = 2;
constexpr int32_t kQoRndrTargetModeTextures = 5;

struct QoRndrTargetState {
    int32_t mode;
    QoTexture* colour;
    QoTexture* depth;
    int32_t faceOrLevel;
};
extern QoRndrTargetState QoRndrTargets;
// The references the binds of QoRndrSetTargets reuse.
extern QoSurfaceRef QoRndrColourRef;
extern QoSurfaceRef QoRndrDepthRef;
// The two references let the record go when they hold it: its device objects
// are about to go or be re-made, and a reference kept would bind the old
// surface the next time the record (re-made, or given to a new target) is
// bound at the same level.
void QoRndrTargetRefsForget(const QoTexture* record);

// A texture record of the format, size, slice count (volumes), level count,
// kind (bit 0 of the cube and volume bytes) and usage, its frame stamps 0,
// with its device objects made. Without a record the first of the
// spare-record list is taken and cleared: null when the list is empty. Null
// as well when the device objects cannot be made (a record taken here goes
// back to the list).
QoTexture* QoTexCreate(int32_t format, int32_t width, int32_t height, int32_t depth, int32_t levels,
                       uint8_t cube, uint8_t volume, uint32_t usage, QoTexture* record);

// A render texture of the size, levels, usage and format: without a record a
// free record of the render-target pool (null when all are in use), else
// the record given, re-made in place. Null when the size is not positive or
// the device refuses the texture (a pool record taken here is freed).
QoTexture* QoRndrCreateRenderTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage,
                                     int32_t format, QoTexture* record);

// Re-makes the record's device objects at the new size and level count (0 or
// less: the record's own), keeping its usage, format and sampler descriptor
// pair. Nothing for null.
void QoRndrTexResize(QoTexture* record, int32_t width, int32_t height, int32_t levels);

// Binds the colour texture as target 0 (null: the back buffer) and the depth
// texture as depth-stencil (format 102: the device's own depth-stencil; null:
// none), at level-or-face a (a cube's face, with cube level b). Targets 1 to 3
// are unbound unless the mode already was 5. Then the mode and the target
// state (QoRndrPassKind) are 5 and the viewport the whole target.
void QoRndrSetTargets(QoTexture* colour, QoTexture* depth, int32_t a, int32_t b);

// Clears, level by level, every in-use pool record with a texture and levels
// whose cleared stamp is not later than its rendered stamp: colour only, to
// transparent black. Targets 1 to 3 and the depth-stencil are unbound first.
// The scene start calls it on NVIDIA adapters with more than one GPU.
void QoRndrClearUsedTargets();

// The depth-texture pass's objects.
struct QoRndrDepthTexturePass {
    int32_t enabled;
    uint32_t state[6];
    plat::gfx::VertexShader* vertexShader;
    plat::gfx::PixelShader* pixelShaders[4];
    plat::gfx::VertexDeclaration* declaration;
    QoTexture* targets[2];  // the colour (format 110) and depth (104) textures
};
extern QoRndrDepthTexturePass QoRndrDepthPass;

// Enables the pass and makes its objects: two screen-size render textures
// (formats 110 and 104, one level, clamped addressing, size divisor 1), its
// built-in vertex and pixel programs and the instanced declaration (stream
// 0: a four-float position; stream 1: five four-float positions of 80 bytes
// per instance). Device results go to the last-result word. Returns 1.
int32_t QoRndrDepthTexturePassInit();

// The mode, the current textures and the pass back at their start (nothing
// released).
void QoRndrTexResetForTests();
