// The software render device: the graphics object with its one adapter, the
// device, and the resources a device makes (surfaces, textures, cube and
// volume textures, vertex and index buffers, vertex declarations, shaders,
// the swap chain).
//
// Objects are reference counted: every create and get that hands one out adds
// a reference the caller gives back with release(). A surface of a texture
// counts on its texture. The device also keeps its own hold on what is bound
// to it (textures, streams, indices, targets, declaration, shaders), so a
// resource released while bound lives until it is unbound.
//
// Every call takes the device's lock, so objects can be made, filled and
// released on the main and loading threads while the render thread draws.
//
// Copies between surfaces (colorFill, stretchRect, updateSurface,
// updateTexture, getRenderTargetData, getFrontBufferData) follow the pools
// of a display adapter: the system-memory pool is where the program writes
// and reads back, the default pool is what draws and targets use.
//
// Memory pools: kPoolDefault resources are lost when the device is reset (the
// device refuses to reset while any of them is still held), kPoolManaged and
// kPoolSystemMem ones are kept. Draws are checked and counted, then handed to
// the rasteriser through the draw seam (platform/gfx/draw.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

namespace plat::gfx {

class Device;
class Object;
class Texture;
class CubeTexture;
class VolumeTexture;
class StateBlock;    // never made: createStateBlock is not offered
struct DeviceState;  // platform/gfx/device_state.h

// ---------------------------------------------------------------------------
// Device children

class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    uint32_t addRef();
    uint32_t release();  // answers the references left
    Result getDevice(Device** out);
    ResourceType getType() const { return type_; }
    Pool pool() const { return pool_; }
    uint32_t usage() const { return usage_; }

protected:
    Resource(Device* device, ResourceType type, Pool pool, uint32_t usage);
    virtual ~Resource();
    Device* device() const { return device_; }
    DeviceState& deviceState() const;

private:
    friend class Device;
    friend struct DeviceState;
    Device* device_;
    ResourceType type_;
    Pool pool_;
    uint32_t usage_;
    uint32_t refs_ = 1;              // the callers' references
    uint32_t bindings_ = 0;          // the device's holds while bound
    Resource* container_ = nullptr;  // a texture's level counts on the texture
    bool ownedByDevice_ = false;     // back buffer, automatic depth surface, swap chain
    size_t childIndex_ = 0;          // place in the device's list
};

// A two-dimensional image: a texture level, a cube face level, a render
// target, a depth-stencil surface or an offscreen plain surface.
class Surface : public Resource {
public:
    Result getDesc(SurfaceDesc* out);
    // Whole surface with a null rect. Rectangles of block formats fall on
    // block edges (or the surface's edge).
    Result lockRect(LockedRect* out, const Rect* rect, uint32_t flags);
    Result unlockRect();

    // For the rasteriser and the device's own copies (callers hold the
    // device lock): the stored pixels, and for DXT formats the decoded copy
    // (bytes R, G, B, A, width x 4 a row) that samplers read.
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    Format format() const { return desc_.format; }
    uint32_t pitch() const { return pitch_; }
    uint8_t* bits() const { return bits_; }
    const uint8_t* decoded() const { return decoded_.empty() ? nullptr : decoded_.data(); }
    bool locked() const { return locked_; }

private:
    friend class Device;
    friend struct DeviceState;
    friend class Texture;
    friend class CubeTexture;
    Surface(Device* device, const SurfaceDesc& desc, bool lockable);
    ~Surface() override;
    void decode();

    SurfaceDesc desc_;
    uint32_t level_ = 0;  // place in its texture: level and cube face
    uint32_t face_ = 0;
    uint32_t pitch_ = 0;
    uint8_t* bits_ = nullptr;
    size_t bytes_ = 0;
    std::vector<uint8_t> decoded_;
    bool lockable_ = false;
    bool locked_ = false;
    uint32_t lockFlags_ = 0;
};

// A three-dimensional image: a level of a volume texture.
class Volume : public Resource {
public:
    Result getDesc(VolumeDesc* out);
    Result lockBox(LockedBox* out, const Box* box, uint32_t flags);
    Result unlockBox();

    uint32_t rowPitch() const { return rowPitch_; }
    uint32_t slicePitch() const { return slicePitch_; }
    uint8_t* bits() const { return bits_; }
    const VolumeDesc& desc() const { return desc_; }

private:
    friend class Device;
    friend struct DeviceState;
    friend class VolumeTexture;
    Volume(Device* device, const VolumeDesc& desc, bool lockable);
    ~Volume() override;

    VolumeDesc desc_;
    uint32_t rowPitch_ = 0;
    uint32_t slicePitch_ = 0;
    uint8_t* bits_ = nullptr;
    size_t bytes_ = 0;
    bool lockable_ = false;
    bool locked_ = false;
};

// The part of a texture (or of one cube face) changed since the last
// updateTexture from it, in level-0 pixels. A new texture is dirty as a whole.
struct DirtyRegion {
    bool whole = true;
    std::vector<Rect> rects;
};

class BaseTexture : public Resource {
public:
    uint32_t getLevelCount() const { return levelCount_; }

protected:
    friend class Device;
    friend struct DeviceState;
    BaseTexture(Device* device, ResourceType type, Pool pool, uint32_t usage, uint32_t levels,
                uint32_t faces)
        : Resource(device, type, pool, usage), levelCount_(levels), dirty_(faces) {}

    uint32_t levelCount_;
    std::vector<DirtyRegion> dirty_;  // one per face; none for volumes
};

class Texture : public BaseTexture {
public:
    Result getLevelDesc(uint32_t level, SurfaceDesc* out);
    Result getSurfaceLevel(uint32_t level, Surface** out);  // the same surface every time
    Result lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags);
    Result unlockRect(uint32_t level);
    // Adds a rectangle of level 0 (null: the whole texture) to the region the
    // next updateTexture from this texture copies.
    Result addDirtyRect(const Rect* rect);

    Surface* level(uint32_t i) const { return i < levels_.size() ? levels_[i] : nullptr; }

private:
    friend class Device;
    Texture(Device* device, Pool pool, uint32_t usage, std::vector<Surface*> levels);
    ~Texture() override;

    std::vector<Surface*> levels_;
};

class CubeTexture : public BaseTexture {
public:
    Result getLevelDesc(uint32_t level, SurfaceDesc* out);
    Result getCubeMapSurface(uint32_t face, uint32_t level, Surface** out);
    Result lockRect(uint32_t face, uint32_t level, LockedRect* out, const Rect* rect,
                    uint32_t flags);
    Result unlockRect(uint32_t face, uint32_t level);
    Result addDirtyRect(uint32_t face, const Rect* rect);

    Surface* face(uint32_t face, uint32_t level) const {
        return face < 6 && level < levelCount_ ? faces_[face * levelCount_ + level] : nullptr;
    }

private:
    friend class Device;
    CubeTexture(Device* device, Pool pool, uint32_t usage, uint32_t levels,
                std::vector<Surface*> faces);
    ~CubeTexture() override;

    std::vector<Surface*> faces_;  // face-major: face * levels + level
};

class VolumeTexture : public BaseTexture {
public:
    Result getLevelDesc(uint32_t level, VolumeDesc* out);
    Result getVolumeLevel(uint32_t level, Volume** out);
    Result lockBox(uint32_t level, LockedBox* out, const Box* box, uint32_t flags);
    Result unlockBox(uint32_t level);

    Volume* level(uint32_t i) const { return i < levels_.size() ? levels_[i] : nullptr; }

private:
    friend class Device;
    VolumeTexture(Device* device, Pool pool, uint32_t usage, std::vector<Volume*> levels);
    ~VolumeTexture() override;

    std::vector<Volume*> levels_;
};

// Vertex and index buffers share their storage and locks. lock(0, 0) locks
// the whole buffer; a size of 0 with an offset locks the rest.
class Buffer : public Resource {
public:
    Result lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    Result unlock();

    const uint8_t* data() const { return bits_; }
    uint32_t size() const { return size_; }

protected:
    Buffer(Device* device, ResourceType type, uint32_t size, uint32_t usage, Pool pool,
           uint8_t* bits);
    ~Buffer() override;

    uint32_t size_;
    uint8_t* bits_;
    bool locked_ = false;
};

class VertexBuffer : public Buffer {
public:
    Result getDesc(VertexBufferDesc* out);

private:
    friend class Device;
    VertexBuffer(Device* device, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool,
                 uint8_t* bits);

    uint32_t fvf_;
};

class IndexBuffer : public Buffer {
public:
    Result getDesc(IndexBufferDesc* out);
    Format format() const { return format_; }

private:
    friend class Device;
    IndexBuffer(Device* device, uint32_t size, uint32_t usage, Format format, Pool pool,
                uint8_t* bits);

    Format format_;
};

class VertexDeclaration : public Resource {
public:
    // With a null `out`, *count receives the element count (end marker
    // included); otherwise *count is the room in `out` and must suffice.
    Result getDeclaration(VertexElement* out, uint32_t* count);

    const std::vector<VertexElement>& elements() const { return elements_; }  // without the end

private:
    friend class Device;
    VertexDeclaration(Device* device, std::vector<VertexElement> elements);

    std::vector<VertexElement> elements_;
};

namespace vm {
class Program;
}

// Shader programs keep the code they were made from and the interpreter's
// program checked from it once, when the shader is made.
class Shader : public Resource {
public:
    // With null `data`, *size receives the code size; otherwise *size is the
    // room in `data` and must suffice.
    Result getFunction(void* data, uint32_t* size);

    const std::vector<uint8_t>& code() const { return code_; }
    const std::shared_ptr<const vm::Program>& program() const { return program_; }

protected:
    Shader(Device* device, ResourceType type, std::vector<uint8_t> code,
           std::shared_ptr<const vm::Program> program);

private:
    std::vector<uint8_t> code_;
    std::shared_ptr<const vm::Program> program_;
};

class VertexShader : public Shader {
private:
    friend class Device;
    using Shader::Shader;
};

class PixelShader : public Shader {
private:
    friend class Device;
    using Shader::Shader;
};

// The device's one swap chain: its back buffer and presentation.
class SwapChain : public Resource {
public:
    Result present(const Rect* source, const Rect* dest, ui::Window* window, const void* region);
    Result getBackBuffer(uint32_t index, uint32_t type, Surface** out);
    Result getRasterStatus(RasterStatus* out);
    Result getDisplayMode(DisplayMode* out);
    Result getPresentParameters(PresentParameters* out);

private:
    friend class Device;
    friend struct DeviceState;
    explicit SwapChain(Device* device);
};

// An occlusion query counts the samples that pass between issue(kIssueBegin)
// and issue(kIssueEnd); an event query is done once issued with kIssueEnd.
// getData answers kNotReady while the result is not there yet, then kOk with
// the count (a 32-bit word) or TRUE (a 32-bit 1).
class Query : public Resource {
public:
    uint32_t getQueryType() const { return queryType_; }
    uint32_t getDataSize() const { return 4; }
    Result issue(uint32_t flags);
    // A size of 0 only asks whether the result is there; otherwise the size
    // must be at least getDataSize().
    Result getData(void* data, uint32_t size, uint32_t flags);

private:
    friend class Device;
    friend struct DeviceState;
    friend void addOcclusionSamples(Device& device, uint64_t samples);
    Query(Device* device, uint32_t type);
    ~Query() override;

    enum class Phase : uint8_t { Fresh, Building, Issued };
    uint32_t queryType_;
    Phase phase_ = Phase::Fresh;
    uint32_t count_ = 0;
    int notReadyLeft_ = 0;
};

// ---------------------------------------------------------------------------
// Call counts

enum class Op : uint16_t {
    TestCooperativeLevel,
    GetAvailableTextureMem,
    EvictManagedResources,
    GetObject,
    GetDeviceCaps,
    GetDisplayMode,
    GetCreationParameters,
    SetCursorProperties,
    SetCursorPosition,
    ShowCursor,
    GetSwapChain,
    GetNumberOfSwapChains,
    Reset,
    Present,
    GetBackBuffer,
    GetRasterStatus,
    SetDialogBoxMode,
    SetGammaRamp,
    GetGammaRamp,
    CreateTexture,
    CreateVolumeTexture,
    CreateCubeTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateRenderTarget,
    CreateDepthStencilSurface,
    CreateOffscreenPlainSurface,
    SetRenderTarget,
    GetRenderTarget,
    SetDepthStencilSurface,
    GetDepthStencilSurface,
    BeginScene,
    EndScene,
    Clear,
    SetTransform,
    GetTransform,
    MultiplyTransform,
    SetViewport,
    GetViewport,
    SetMaterial,
    GetMaterial,
    SetLight,
    GetLight,
    LightEnable,
    GetLightEnable,
    SetClipPlane,
    GetClipPlane,
    SetRenderState,
    GetRenderState,
    ValidateDevice,
    SetPaletteEntries,
    GetPaletteEntries,
    SetCurrentTexturePalette,
    GetCurrentTexturePalette,
    SetScissorRect,
    GetScissorRect,
    SetSoftwareVertexProcessing,
    GetSoftwareVertexProcessing,
    SetNPatchMode,
    GetNPatchMode,
    SetClipStatus,
    GetClipStatus,
    GetTexture,
    SetTexture,
    GetTextureStageState,
    SetTextureStageState,
    GetSamplerState,
    SetSamplerState,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    CreateVertexDeclaration,
    SetVertexDeclaration,
    GetVertexDeclaration,
    SetFVF,
    GetFVF,
    CreateVertexShader,
    SetVertexShader,
    GetVertexShader,
    SetVertexShaderConstantF,
    GetVertexShaderConstantF,
    SetVertexShaderConstantI,
    GetVertexShaderConstantI,
    SetVertexShaderConstantB,
    GetVertexShaderConstantB,
    SetStreamSource,
    GetStreamSource,
    SetStreamSourceFreq,
    GetStreamSourceFreq,
    SetIndices,
    GetIndices,
    CreatePixelShader,
    SetPixelShader,
    GetPixelShader,
    SetPixelShaderConstantF,
    GetPixelShaderConstantF,
    SetPixelShaderConstantI,
    GetPixelShaderConstantI,
    SetPixelShaderConstantB,
    GetPixelShaderConstantB,
    ColorFill,
    StretchRect,
    UpdateSurface,
    UpdateTexture,
    GetRenderTargetData,
    GetFrontBufferData,
    CreateQuery,
    CreateStateBlock,
    CreateAdditionalSwapChain,
    ProcessVertices,
    Count
};

// Calls made to a device and, of those, calls that did not succeed.
struct Stats {
    uint64_t calls[size_t(Op::Count)] = {};
    uint64_t failed[size_t(Op::Count)] = {};
    uint64_t operator[](Op op) const { return calls[size_t(op)]; }
};

// ---------------------------------------------------------------------------
// The device

class Device {
public:
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    uint32_t addRef();
    uint32_t release();

    // Lost and reset: kOk, kDeviceLost while lost, kDeviceNotReset once it can be reset.
    Result testCooperativeLevel();
    uint32_t getAvailableTextureMem();  // 512 MiB
    Result evictManagedResources();
    Result getObject(Object** out);  // the graphics object that made the device
    Result getDeviceCaps(Caps* out);
    Result getDisplayMode(uint32_t swapChain, DisplayMode* out);
    Result getCreationParameters(CreationParameters* out);

    // The device cursor is kept by plat::ui (shown by nothing). showCursor
    // answers whether it was visible.
    Result setCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, Surface* image);
    void setCursorPosition(int x, int y, uint32_t flags);
    bool showCursor(bool show);

    Result getSwapChain(uint32_t index, SwapChain** out);
    uint32_t getNumberOfSwapChains();
    // Refused (kInvalidCall) while a default-pool resource, or a reference to
    // the back buffer or the automatic depth surface, is held. Every state
    // goes back to its default.
    Result reset(PresentParameters* params);
    // Converts the back buffer through the gamma ramp to opaque 32-bit BGRA
    // and publishes it to the window's frame slot, which the window shows at
    // its next pump; no window-system call is made here. The rectangles, the
    // window and the region are not used: the whole frame is shown.
    Result present(const Rect* source, const Rect* dest, ui::Window* window, const void* region);
    Result getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out);
    Result getRasterStatus(uint32_t swapChain, RasterStatus* out);  // a 60 Hz display
    Result setDialogBoxMode(bool enable);
    // Gamma changes only the game's image, never the display's.
    void setGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp* ramp);
    void getGammaRamp(uint32_t swapChain, GammaRamp* out);

    // Levels 0: the whole chain down to 1 x 1.
    Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         Format format, Pool pool, Texture** out);
    Result createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                               uint32_t usage, Format format, Pool pool, VolumeTexture** out);
    Result createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                             Pool pool, CubeTexture** out);
    Result createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              VertexBuffer** out);
    Result createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                             IndexBuffer** out);
    Result createRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                              uint32_t multiSampleQuality, bool lockable, Surface** out);
    Result createDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                     uint32_t multiSample, uint32_t multiSampleQuality,
                                     bool discard, Surface** out);
    Result createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                       Surface** out);

    // Targets 0 to 3; target 0 cannot be unbound, and binding it sets the
    // viewport and the scissor rectangle to the whole surface.
    Result setRenderTarget(uint32_t index, Surface* surface);
    Result getRenderTarget(uint32_t index, Surface** out);
    Result setDepthStencilSurface(Surface* surface);
    Result getDepthStencilSurface(Surface** out);

    Result beginScene();
    Result endScene();
    // Clears every bound target (kClearTarget), the depth (kClearZBuffer) and
    // the stencil (kClearStencil) within the viewport, the rectangles when
    // given, and the scissor rectangle while the scissor test is on.
    Result clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil);

    Result setTransform(uint32_t state, const Matrix* matrix);
    Result getTransform(uint32_t state, Matrix* out);
    Result multiplyTransform(uint32_t state, const Matrix* matrix);  // matrix x current
    Result setViewport(const Viewport* viewport);
    Result getViewport(Viewport* out);
    Result setMaterial(const Material* material);
    Result getMaterial(Material* out);
    Result setLight(uint32_t index, const Light* light);
    Result getLight(uint32_t index, Light* out);
    Result lightEnable(uint32_t index, bool enable);
    Result getLightEnable(uint32_t index, bool* out);
    Result setClipPlane(uint32_t index, const float* plane);
    Result getClipPlane(uint32_t index, float* out);
    Result setRenderState(uint32_t state, uint32_t value);
    Result getRenderState(uint32_t state, uint32_t* out);
    Result validateDevice(uint32_t* passes);
    Result setPaletteEntries(uint32_t palette, const PaletteEntry* entries);
    Result getPaletteEntries(uint32_t palette, PaletteEntry* out);
    Result setCurrentTexturePalette(uint32_t palette);
    Result getCurrentTexturePalette(uint32_t* out);
    Result setScissorRect(const Rect* rect);
    Result getScissorRect(Rect* out);
    Result setSoftwareVertexProcessing(bool software);
    bool getSoftwareVertexProcessing();
    Result setNPatchMode(float segments);
    float getNPatchMode();
    Result setClipStatus(const ClipStatus* status);
    Result getClipStatus(ClipStatus* out);

    // Samplers 0 to 15 and 257 to 260.
    Result getTexture(uint32_t sampler, BaseTexture** out);
    Result setTexture(uint32_t sampler, BaseTexture* texture);
    Result getTextureStageState(uint32_t stage, uint32_t type, uint32_t* out);
    Result setTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    Result getSamplerState(uint32_t sampler, uint32_t type, uint32_t* out);
    Result setSamplerState(uint32_t sampler, uint32_t type, uint32_t value);

    // Draws go to the rasteriser after their checks. The UP forms unbind
    // stream 0 and the indices.
    Result drawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    Result drawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount);
    Result drawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertexData,
                           uint32_t vertexStride);
    Result drawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                  uint32_t primitiveCount, const void* indexData,
                                  Format indexFormat, const void* vertexData,
                                  uint32_t vertexStride);

    // Elements up to and including the end marker (stream 255).
    Result createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out);
    Result setVertexDeclaration(VertexDeclaration* declaration);
    Result getVertexDeclaration(VertexDeclaration** out);
    Result setFVF(uint32_t fvf);  // forgets the declaration
    Result getFVF(uint32_t* out);

    // Shaders are made from program blobs of their stage (shader/compiler.h),
    // checked whole; any other code is refused (kInvalidCall). They keep the
    // code bytes.
    Result createVertexShader(const void* code, size_t size, VertexShader** out);
    Result setVertexShader(VertexShader* shader);
    Result getVertexShader(VertexShader** out);
    Result setVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
    Result getVertexShaderConstantF(uint32_t start, float* out, uint32_t count);
    Result setVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    Result getVertexShaderConstantI(uint32_t start, int32_t* out, uint32_t count);
    Result setVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    Result getVertexShaderConstantB(uint32_t start, int32_t* out, uint32_t count);

    // Streams 0 to 3.
    Result setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    Result getStreamSource(uint32_t stream, VertexBuffer** out, uint32_t* offset, uint32_t* stride);
    Result setStreamSourceFreq(uint32_t stream, uint32_t setting);
    Result getStreamSourceFreq(uint32_t stream, uint32_t* out);
    Result setIndices(IndexBuffer* buffer);
    Result getIndices(IndexBuffer** out);

    Result createPixelShader(const void* code, size_t size, PixelShader** out);
    Result setPixelShader(PixelShader* shader);
    Result getPixelShader(PixelShader** out);
    Result setPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
    Result getPixelShaderConstantF(uint32_t start, float* out, uint32_t count);
    Result setPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    Result getPixelShaderConstantI(uint32_t start, int32_t* out, uint32_t count);
    Result setPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    Result getPixelShaderConstantB(uint32_t start, int32_t* out, uint32_t count);

    // Copies. Rectangles are null for the whole surface and lie within it.
    // colorFill: a default-pool render target or offscreen plain surface of a
    // colour format.
    Result colorFill(Surface* surface, const Rect* rect, uint32_t colour);
    // From a default-pool render target or offscreen plain surface into a
    // render target, scaled with kFilterPoint (or kFilterNone) or
    // kFilterLinear and converted between colour formats; block formats are
    // refused, and depth surfaces are copied only whole, between two of the
    // same size and format.
    Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       uint32_t filter);
    // From system memory to a default-pool surface of the same format,
    // unscaled; null point: the top left corner.
    Result updateSurface(Surface* source, const Rect* sourceRect, Surface* dest,
                         const Point* destPoint);
    // From a system-memory texture (or cube) to a default-pool one of the
    // same kind and format: every level of the destination from the source
    // level of the same size, only within the source's dirty region, which
    // is then emptied.
    Result updateTexture(BaseTexture* source, BaseTexture* dest);
    // From a render target into a system-memory surface of the same size and
    // format.
    Result getRenderTargetData(Surface* renderTarget, Surface* dest);
    // The last presented frame (opaque black before the first) into a
    // system-memory A8R8G8B8 surface of its size.
    Result getFrontBufferData(uint32_t swapChain, Surface* dest);

    // kQueryTypeOcclusion and kQueryTypeEvent; other kinds answer
    // kNotAvailable. A null `out` asks whether the kind is offered.
    Result createQuery(uint32_t type, Query** out);

    // Not offered (kNotAvailable): nothing in the program uses them.
    Result createStateBlock(uint32_t type, StateBlock** out);
    Result createAdditionalSwapChain(PresentParameters* params, SwapChain** out);
    Result processVertices(uint32_t sourceStart, uint32_t destIndex, uint32_t vertexCount,
                           VertexBuffer* dest, VertexDeclaration* declaration, uint32_t flags);

    // Calls made to this device, by operation.
    Stats stats();
    void resetStats();

    // The whole state, for the rasteriser and the device's own code.
    DeviceState& state() { return *state_; }

private:
    friend class Object;
    friend class Resource;
    friend struct DeviceState;
    Device(Object* object, const CreationParameters& creation);
    ~Device();

    DeviceState* state_;
};

// ---------------------------------------------------------------------------
// The graphics object: one adapter (0), a hardware device type (1).

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t addRef();
    uint32_t release();

    uint32_t getAdapterCount();
    Result getAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* out);
    // Modes of format 22 are the desktop's (plat::ui::displayModes); no other format has any.
    uint32_t getAdapterModeCount(uint32_t adapter, Format format);
    Result enumAdapterModes(uint32_t adapter, Format format, uint32_t mode, DisplayMode* out);
    Result getAdapterDisplayMode(uint32_t adapter, DisplayMode* out);
    Result checkDeviceType(uint32_t adapter, uint32_t deviceType, Format displayFormat,
                           Format backBufferFormat, bool windowed);
    Result checkDeviceFormat(uint32_t adapter, uint32_t deviceType, Format adapterFormat,
                             uint32_t usage, ResourceType type, Format checkFormat);
    // Only kMultisampleNone (one quality level) is offered.
    Result checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, Format surfaceFormat,
                                      bool windowed, uint32_t multiSampleType,
                                      uint32_t* qualityLevels);
    Result getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out);
    // Fails only when a test asks it to. `params` is completed (window size,
    // formats, back-buffer count) as the device was made.
    Result createDevice(uint32_t adapter, uint32_t deviceType, ui::Window* focusWindow,
                        uint32_t behaviorFlags, PresentParameters* params, Device** out);

private:
    friend Object* createObject(uint32_t sdkVersion);
    Object() = default;
    ~Object() = default;

    std::atomic<uint32_t> refs_{1};
};

// Null unless `sdkVersion` is kSdkVersion.
Object* createObject(uint32_t sdkVersion);

}  // namespace plat::gfx
