// The device layer proper: one engine function per device call the engine
// makes, named QoD3D and the call's name, each calling the device of the
// device manager (QoDeviceRecord) and answering the device's result, which it
// also keeps as the last device result. Without a device they answer
// kInvalidCall and call nothing.
//
// The state cache QoD3DStateCache holds the last values sent for the vertex
// declaration, the index buffer, streams 0 to 3, textures 0 to 4, samplers 0
// to 7 (states 1 to 13 but 4) and 27 render states. A cached setter compares
// the new value with the cache entry while caching is on: equal values return
// kOk without a device call, others are stored and sent. Entries are 64-bit,
// so the "no value" mark (all bits set) never equals a 32-bit state value.
//
// Used by whichever thread renders: the render thread while it replays a
// frame, the main thread (under the device lock) during start-up, loading and
// resets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/types.h"

namespace plat::gfx {
class Resource;
class Surface;
class BaseTexture;
class Texture;
class CubeTexture;
class VolumeTexture;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
class VertexShader;
class PixelShader;
class SwapChain;
class Query;
class StateBlock;
namespace x {
class Font;
class Effect;
class RenderToSurface;
struct TextureOptions;
struct ImageInfo;
}  // namespace x
}  // namespace plat::gfx

constexpr int32_t kQoCachedStreams = 4;
constexpr int32_t kQoCachedTextures = 5;
constexpr int32_t kQoCachedSamplers = 8;
constexpr int32_t kQoSamplerStateSlots = 14;
constexpr int32_t kQoRenderStateSlots = 27;
constexpr int32_t kQoSamplerDescRecords = 16;

// An entry of the state cache; kQoCacheNone marks "no value in force".
using QoCacheWord = uint64_t;
constexpr QoCacheWord kQoCacheNone = ~QoCacheWord(0);

struct QoD3DStateCacheBlock {
    QoCacheWord vertexDeclaration;
    QoCacheWord indexBuffer;
    QoCacheWord streamBuffer[kQoCachedStreams];
    QoCacheWord streamStride[kQoCachedStreams];
    QoCacheWord streamOffset[kQoCachedStreams];
    QoCacheWord texture[kQoCachedTextures];
    QoCacheWord samplerState[kQoCachedSamplers][kQoSamplerStateSlots];
    int32_t blendMode;  // the blend mode in force (QoRndrSetBlendMode), -1 none
    QoCacheWord renderState[kQoRenderStateSlots];
};

extern QoD3DStateCacheBlock QoD3DStateCache;

// Marks every entry of the cache as holding no value; returns -1.
int32_t QoRndrStateCacheReset(QoD3DStateCacheBlock* cache = &QoD3DStateCache);

// The cache belongs to the render thread. Another thread that has changed a
// texture's contents (a movie frame) asks for the cached textures to be
// forgotten; the render thread forgets them at the start of its next frame.
void QoD3DForgetTexturesLater();
// On the render thread: forgets the cached textures when that was asked.
void QoD3DForgetAskedTextures();

// The cache slot of a render state (COLORWRITEENABLE 0 ... STENCILWRITEMASK
// 22, then the four counter-clockwise stencil states 23 to 26), -1 for a
// state the cache does not keep (the alpha reference and function among them:
// blend mode 10 sends them every time).
int32_t QoD3DRenderStateSlot(uint32_t state);

// A packed sampler descriptor and its border colour: bits 0-3 MAXMIPLEVEL,
// 4-7 the pinned level (MIPMAPLODBIAS -10 when it equals bits 0-3), 8-10
// ADDRESSU, 11-13 ADDRESSV, 14-16 ADDRESSW, 17-19 MAGFILTER, 20-22 MINFILTER,
// 23-25 MIPFILTER.
struct QoSamplerDesc {
    uint32_t packed;
    uint32_t border;
};
// The descriptor last applied to samplers 0 to 15 by QoRndrSetSamplerStates;
// {-1, -1} once a sampler state changed behind it.
extern QoSamplerDesc QoRndrSamplerDescs[kQoSamplerDescRecords];

// The caching switch (on at start).
extern uint8_t QoRndrStateCachingOn;
// Flips the caching switch and returns its new value. The cache is marked -1
// as it flips, so values sent while it was off are never trusted.
int32_t QoRndrSetStateCaching();

// The shaders last set (recorded, never used to skip a call).
extern plat::gfx::PixelShader* QoRndrCurrentPixelShader;
extern plat::gfx::VertexShader* QoRndrCurrentVertexShader;

// The result of the last device call made through the layer.
plat::Result QoD3DLastResult();

// Marks samplers 0 to 7 of the cache and all 16 descriptor records -1.
void QoRndrSamplerCacheInvalidate();

// ---------------------------------------------------------------------------
// The device-method family

plat::Result QoD3DClear(uint32_t count, const plat::gfx::Rect* rects, uint32_t flags,
                        uint32_t colour, float z, uint32_t stencil);
plat::Result QoD3DColorFill(plat::gfx::Surface* surface, const plat::gfx::Rect* rect,
                            uint32_t colour);
plat::Result QoD3DCreateAdditionalSwapChain(plat::gfx::PresentParameters* params,
                                            plat::gfx::SwapChain** out);
plat::Result QoD3DCreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                    plat::gfx::Format format, plat::gfx::Pool pool,
                                    plat::gfx::CubeTexture** out);
plat::Result QoD3DCreateDepthStencilSurface(uint32_t width, uint32_t height,
                                            plat::gfx::Format format, uint32_t multiSample,
                                            uint32_t multiSampleQuality, bool discard,
                                            plat::gfx::Surface** out);
// Adds software-processing usage (0x10) at shader level 0.
plat::Result QoD3DCreateIndexBuffer(uint32_t length, uint32_t usage, plat::gfx::Format format,
                                    plat::gfx::Pool pool, plat::gfx::IndexBuffer** out);
plat::Result QoD3DCreateOffscreenPlainSurface(uint32_t width, uint32_t height,
                                              plat::gfx::Format format, plat::gfx::Pool pool,
                                              plat::gfx::Surface** out);
plat::Result QoD3DCreateRenderTarget(uint32_t width, uint32_t height, plat::gfx::Format format,
                                     uint32_t multiSample, uint32_t multiSampleQuality,
                                     bool lockable, plat::gfx::Surface** out);
plat::Result QoD3DCreatePixelShader(const void* code, size_t size, plat::gfx::PixelShader** out);
plat::Result QoD3DCreateQuery(uint32_t type, plat::gfx::Query** out);
plat::Result QoD3DCreateStateBlock(uint32_t type, plat::gfx::StateBlock** out);
plat::Result QoD3DCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                plat::gfx::Format format, plat::gfx::Pool pool,
                                plat::gfx::Texture** out);
// Adds software-processing usage (0x10) at shader level 0.
plat::Result QoD3DCreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                     plat::gfx::Pool pool, plat::gfx::VertexBuffer** out);
plat::Result QoD3DCreateVertexDeclaration(const plat::gfx::VertexElement* elements,
                                          plat::gfx::VertexDeclaration** out);
plat::Result QoD3DCreateVertexShader(const void* code, size_t size, plat::gfx::VertexShader** out);
plat::Result QoD3DCreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t levels, uint32_t usage, plat::gfx::Format format,
                                      plat::gfx::Pool pool, plat::gfx::VolumeTexture** out);
plat::Result QoD3DDrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                       uint32_t numVertices, uint32_t startIndex,
                                       uint32_t primitiveCount);
// The UP draws forget the cached index buffer and streams 0-3 first (the
// device unbinds them).
plat::Result QoD3DDrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t primitiveCount, const void* indexData,
                                         plat::gfx::Format indexFormat, const void* vertexData,
                                         uint32_t vertexStride);
plat::Result QoD3DDrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
plat::Result QoD3DDrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertexData,
                                  uint32_t vertexStride);
plat::Result QoD3DEndScene();
// The device records no state blocks: kNotAvailable and a null block.
plat::Result QoD3DEndStateBlock(plat::gfx::StateBlock** out);
plat::Result QoD3DEvictManagedResources();
// The value itself (0 without a device).
uint32_t QoD3DGetAvailableTextureMem();
plat::Result QoD3DGetClipPlane(uint32_t index, float* out);
plat::Result QoD3DGetClipStatus(plat::gfx::ClipStatus* out);
plat::Result QoD3DGetCreationParameters(plat::gfx::CreationParameters* out);
plat::Result QoD3DGetCurrentTexturePalette(uint32_t* out);
plat::Result QoD3DGetDepthStencilSurface(plat::gfx::Surface** out);
plat::Result QoD3DGetDisplayMode(uint32_t swapChain, plat::gfx::DisplayMode* out);
plat::Result QoD3DGetFrontBufferData(uint32_t swapChain, plat::gfx::Surface* dest);
plat::Result QoD3DGetFVF(uint32_t* out);
plat::Result QoD3DGetIndices(plat::gfx::IndexBuffer** out);
plat::Result QoD3DGetLight(uint32_t index, plat::gfx::Light* out);
plat::Result QoD3DGetLightEnable(uint32_t index, bool* out);
plat::Result QoD3DGetMaterial(plat::gfx::Material* out);
// 0.0 without a device call.
float QoD3DGetNPatchMode();
// The value itself (0 without a device).
uint32_t QoD3DGetNumberOfSwapChains();
plat::Result QoD3DGetPaletteEntries(uint32_t palette, plat::gfx::PaletteEntry* out);
plat::Result QoD3DGetPixelShader(plat::gfx::PixelShader** out);
plat::Result QoD3DGetPixelShaderConstantB(uint32_t start, int32_t* out, uint32_t count);
plat::Result QoD3DGetPixelShaderConstantF(uint32_t start, float* out, uint32_t count);
plat::Result QoD3DGetPixelShaderConstantI(uint32_t start, int32_t* out, uint32_t count);
plat::Result QoD3DGetRasterStatus(uint32_t swapChain, plat::gfx::RasterStatus* out);
plat::Result QoD3DGetRenderState(uint32_t state, uint32_t* out);
plat::Result QoD3DGetRenderTarget(uint32_t index, plat::gfx::Surface** out);
plat::Result QoD3DGetRenderTargetData(plat::gfx::Surface* renderTarget, plat::gfx::Surface* dest);
plat::Result QoD3DGetSamplerState(uint32_t sampler, uint32_t type, uint32_t* out);
plat::Result QoD3DGetScissorRect(plat::gfx::Rect* out);
// The value itself (0 without a device).
int32_t QoD3DGetSoftwareVertexProcessing();
plat::Result QoD3DGetStreamSource(uint32_t stream, plat::gfx::VertexBuffer** out, uint32_t* offset,
                                  uint32_t* stride);
plat::Result QoD3DGetStreamSourceFreq(uint32_t stream, uint32_t* out);
plat::Result QoD3DGetSwapChain(uint32_t index, plat::gfx::SwapChain** out);
plat::Result QoD3DGetTexture(uint32_t sampler, plat::gfx::BaseTexture** out);
plat::Result QoD3DGetTextureStageState(uint32_t stage, uint32_t type, uint32_t* out);
plat::Result QoD3DGetTransform(uint32_t state, plat::gfx::Matrix* out);
plat::Result QoD3DGetVertexDeclaration(plat::gfx::VertexDeclaration** out);
plat::Result QoD3DGetVertexShader(plat::gfx::VertexShader** out);
plat::Result QoD3DGetVertexShaderConstantB(uint32_t start, int32_t* out, uint32_t count);
plat::Result QoD3DGetVertexShaderConstantF(uint32_t start, float* out, uint32_t count);
plat::Result QoD3DGetVertexShaderConstantI(uint32_t start, int32_t* out, uint32_t count);
plat::Result QoD3DLightEnable(uint32_t index, bool enable);
plat::Result QoD3DMultiplyTransform(uint32_t state, const plat::gfx::Matrix* matrix);
plat::Result QoD3DProcessVertices(uint32_t sourceStart, uint32_t destIndex, uint32_t vertexCount,
                                  plat::gfx::VertexBuffer* dest,
                                  plat::gfx::VertexDeclaration* declaration, uint32_t flags);
plat::Result QoD3DSetClipPlane(uint32_t index, const float* plane);
plat::Result QoD3DSetClipStatus(const plat::gfx::ClipStatus* status);
plat::Result QoD3DSetCurrentTexturePalette(uint32_t palette);
plat::Result QoD3DSetCursorPosition(int32_t x, int32_t y, uint32_t flags);
plat::Result QoD3DSetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY,
                                      plat::gfx::Surface* image);
plat::Result QoD3DSetDialogBoxMode(bool enable);
// Forgets the cached vertex declaration.
plat::Result QoD3DSetFVF(uint32_t fvf);
plat::Result QoD3DSetGammaRamp(uint32_t swapChain, uint32_t flags,
                               const plat::gfx::GammaRamp* ramp);
plat::Result QoD3DGetGammaRamp(uint32_t swapChain, plat::gfx::GammaRamp* out);
// Cached.
plat::Result QoD3DSetIndices(plat::gfx::IndexBuffer* buffer);
plat::Result QoD3DSetLight(uint32_t index, const plat::gfx::Light* light);
plat::Result QoD3DSetMaterial(const plat::gfx::Material* material);
plat::Result QoD3DSetNPatchMode(float segments);
plat::Result QoD3DSetPaletteEntries(uint32_t palette, const plat::gfx::PaletteEntry* entries);
// Records the shader as current; never skipped.
plat::Result QoD3DSetPixelShader(plat::gfx::PixelShader* shader);
plat::Result QoD3DSetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
plat::Result QoD3DSetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
plat::Result QoD3DSetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
// Cached for the 27 slot states; a call that reaches the device sets the
// blend mode in force to -1.
plat::Result QoD3DSetRenderState(uint32_t state, uint32_t value);
// Marks the sampler's descriptor record -1 first; cached for samplers 0-7,
// states 1-13 but 4.
plat::Result QoD3DSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
plat::Result QoD3DSetScissorRect(const plat::gfx::Rect* rect);
plat::Result QoD3DSetSoftwareVertexProcessing(bool software);
// Cached for streams 0-3 on buffer, offset and stride together.
plat::Result QoD3DSetStreamSource(uint32_t stream, plat::gfx::VertexBuffer* buffer, uint32_t offset,
                                  uint32_t stride);
plat::Result QoD3DSetStreamSourceFreq(uint32_t stream, uint32_t setting);
// Cached for stages 0-4.
plat::Result QoD3DSetTexture(uint32_t sampler, plat::gfx::BaseTexture* texture);
plat::Result QoD3DSetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
plat::Result QoD3DSetTransform(uint32_t state, const plat::gfx::Matrix* matrix);
// Cached.
plat::Result QoD3DSetVertexDeclaration(plat::gfx::VertexDeclaration* declaration);
// Records the shader as current; never skipped.
plat::Result QoD3DSetVertexShader(plat::gfx::VertexShader* shader);
plat::Result QoD3DSetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
plat::Result QoD3DSetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
plat::Result QoD3DSetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
// Ignores a null viewport (kInvalidCall); otherwise sets it and keeps a copy
// as the device manager's viewport.
plat::Result QoD3DSetViewport(const plat::gfx::Viewport* viewport);
// The previous visibility; 0 without a device (and no call). Under the
// device lock.
int32_t QoD3DShowCursor(int32_t show);
plat::Result QoD3DStretchRect(plat::gfx::Surface* source, const plat::gfx::Rect* sourceRect,
                              plat::gfx::Surface* dest, const plat::gfx::Rect* destRect,
                              uint32_t filter);
plat::Result QoD3DTestCooperativeLevel();
plat::Result QoD3DUpdateSurface(plat::gfx::Surface* source, const plat::gfx::Rect* sourceRect,
                                plat::gfx::Surface* dest, const plat::gfx::Point* destPoint);
plat::Result QoD3DUpdateTexture(plat::gfx::BaseTexture* source, plat::gfx::BaseTexture* dest);
plat::Result QoD3DValidateDevice(uint32_t* passes);

// Four vertex registers from a 4 x 4 matrix (its rows, as given).
plat::Result QoD3DSetVSMatrix(uint32_t reg, const float* matrix);
// Registers reg, reg + 1 and reg + 2, one at a time, from three rows of three
// floats (nine floats): register i takes row i and, as its fourth value, the
// float after the row (0 for the last row, which has none).
plat::Result QoD3DSetVSMatrix3(uint32_t reg, const float* rows);

// Release of any device object; the references left (0 for null).
uint32_t QoD3DReleaseResource(plat::gfx::Resource* resource);
plat::Result QoD3DLockVertexBuffer(plat::gfx::VertexBuffer* buffer, uint32_t offset, uint32_t size,
                                   void** data, uint32_t flags);
plat::Result QoD3DLockIndexBuffer(plat::gfx::IndexBuffer* buffer, uint32_t offset, uint32_t size,
                                  void** data, uint32_t flags);

// Texture calls; a null texture does nothing (kInvalidCall, or 0 levels).
plat::Result QoD3DTexLockRect(plat::gfx::Texture* texture, uint32_t level,
                              plat::gfx::LockedRect* out, const plat::gfx::Rect* rect,
                              uint32_t flags);
plat::Result QoD3DTexUnlockRect(plat::gfx::Texture* texture, uint32_t level);
plat::Result QoD3DTexGetSurfaceLevel(plat::gfx::Texture* texture, uint32_t level,
                                     plat::gfx::Surface** out);
uint32_t QoD3DTexGetLevelCount(plat::gfx::BaseTexture* texture);
// Fills the caller's description record and returns it; null when the call
// fails (or the texture or record is null). Each caller owns its record, so
// threads that create textures at once never share one.
plat::gfx::SurfaceDesc* QoD3DTexGetLevelDesc(plat::gfx::Texture* texture, uint32_t level,
                                             plat::gfx::SurfaceDesc* out);

// The helpers' creators, given the device as their first argument. Fonts,
// effects and render-to-surface objects are not offered (kNotAvailable).
plat::Result QoD3DXCreateRenderToSurface(uint32_t width, uint32_t height, plat::gfx::Format format,
                                         bool depthStencil, plat::gfx::Format depthStencilFormat,
                                         plat::gfx::x::RenderToSurface** out);
plat::Result QoD3DXCreateFont(int32_t height, uint32_t width, uint32_t weight, uint32_t mipLevels,
                              bool italic, const char* faceName, plat::gfx::x::Font** out);
plat::Result QoD3DXCreateEffectFromFile(const char* path, plat::gfx::x::Effect** out);
plat::Result QoD3DXCreateEffect(const void* data, size_t size, plat::gfx::x::Effect** out);
plat::Result QoD3DXCreateTextureFromFileInMemory(const void* bytes, size_t size,
                                                 plat::gfx::Texture** out);
plat::Result QoD3DXCreateTextureFromFileInMemoryEx(const void* bytes, size_t size,
                                                   const plat::gfx::x::TextureOptions* options,
                                                   plat::gfx::Texture** out,
                                                   plat::gfx::x::ImageInfo* info);
plat::Result QoD3DXCreateCubeTextureFromFileInMemory(const void* bytes, size_t size,
                                                     plat::gfx::CubeTexture** out);

// The cache, the descriptor records, the switch, the current shaders and the
// last result as at start.
void QoD3DApiResetForTests();
