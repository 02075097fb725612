// Resources: their storage, creation with every size, level and format
// checked, locks, descriptions and the decoded copies of block formats.
#include <cstdlib>
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"
#include "platform/gfx/shader/blob.h"
#include "platform/gfx/vm/vm.h"

namespace plat::gfx {
namespace {

// Usage bits an image resource may carry. resourcesCheckImage refuses a request with a bit outside
// this mask, so a new usage has to be added here before a create method can accept it.
constexpr uint32_t kResourcesImageUsages = kUsageRenderTarget | kUsageDepthStencil | kUsageDynamic;
// The same kind of mask for vertex and index buffers, tested in resourcesCheckBuffer. Render
// target and depth usages are absent, so a buffer that asks for one is refused.
constexpr uint32_t kResourcesBufferUsages =
    kUsageWriteOnly | kUsageSoftwareProcessing | kUsageDynamic;
// 1 << 20 is 1048576 bytes. Both shader create methods hold code to this limit, which also lets
// Shader::getFunction report the size in 32 bits without loss.
constexpr size_t kResourcesMaxShaderCode = size_t(1) << 20;

// Resource storage (zeroed) starts 16 bytes past a 32-byte boundary. The
// rasteriser's workers draw a target or sample a texture whose storage
// starts on a 32-byte boundary about a quarter slower than one 16 bytes off
// it (measured by bench_raster_sampling_bench), and the heap hands out
// either, depending on what it held before: so the place is fixed, not left
// to chance. The block's own start is kept just before the storage.
constexpr size_t kResourcesBlockAlign = 32;
// The gap in front of the storage also holds the saved block pointer, hence the assertion below
// that it is at least as wide as a pointer.
constexpr size_t kResourcesStorageOffset = 16;
static_assert(kResourcesStorageOffset >= sizeof(void*));

// Storage from here must go back through resourcesFree, not std::free, because the pointer
// returned lies inside the block. Zero bytes, a size over kMaxAllocation and a failed allocation
// all give null, which callers turn into kOutOfVideoMemory.
uint8_t* resourcesAllocate(uint64_t bytes) {
    // The limit is tested on the 64-bit count, before it is narrowed to size_t, so an oversized
    // product of pitch and rows is seen at its full value.
    if (bytes == 0 || bytes > kMaxAllocation)
        return nullptr;
    // Adds the offset and rounds up to a multiple of 32, as aligned_alloc expects of its size. For
    // 100 bytes: 100 + 16 + 31 = 147, rounded down to 128, which covers the 116 needed. For 16
    // bytes: 63 becomes 32, an exact fit.
    const size_t size = (size_t(bytes) + kResourcesStorageOffset + kResourcesBlockAlign - 1) &
                        ~(kResourcesBlockAlign - 1);
    auto* block = static_cast<uint8_t*>(std::aligned_alloc(kResourcesBlockAlign, size));
    if (!block)
        return nullptr;
    std::memset(block, 0, size);
    uint8_t* storage = block + kResourcesStorageOffset;
    // Saves the block's start in the bytes just below the storage, where resourcesFree looks for
    // it. A write below the start of the storage would destroy it.
    std::memcpy(storage - sizeof(void*), &block, sizeof(void*));
    return storage;
}

// Accepts null, so a destructor may call it for an object that never received storage.
void resourcesFree(uint8_t* storage) {
    if (!storage)
        return;
    void* block = nullptr;
    // Reads back the pointer that resourcesAllocate stored. Both sides must use the same place,
    // sizeof(void*) bytes below the storage.
    std::memcpy(&block, storage - sizeof(void*), sizeof(void*));
    std::free(block);
}

// Pool, usage and format of an image resource (surface, texture, cube,
// volume) as the device can make it.
Result resourcesCheckImage(ResourceType type, uint32_t usage, Format format, Pool pool) {
    // The pool is tested by its order in the enum: values past kPoolScratch are refused. Usage
    // bits outside the mask are refused rather than ignored.
    if (pool > kPoolScratch || (usage & ~kResourcesImageUsages))
        return kInvalidCall;
    bool target = (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0;
    // Render targets and depth surfaces exist in the default pool only.
    if (target && pool != kPoolDefault)
        return kInvalidCall;
    // Dynamic excludes both kinds of target and the managed pool. With a target already tied to
    // the default pool, dynamic images remain possible in the default, system memory and scratch
    // pools.
    if ((usage & kUsageDynamic) && (target || pool == kPoolManaged))
        return kInvalidCall;
    // Whatever code the adapter answers with, the caller sees kInvalidCall.
    if (adapterFormatAnswer(usage, type, format) != kOk)
        return kInvalidCall;
    // Whatever a test's format answer says, targets are written pixel by
    // pixel: colour targets hold colours, depth targets depth words, and
    // volumes no blocks.
    const FormatInfo* info = formatInfo(format);
    if (!info || ((usage & kUsageRenderTarget) && !info->colourTarget) ||
        ((usage & kUsageDepthStencil) && !info->depth) ||
        (type == kRtypeVolumeTexture && info->block))
        return kInvalidCall;
    return kOk;
}

// Levels a texture may be locked at: not targets, not the default pool
// unless dynamic.
bool resourcesLockable(uint32_t usage, Pool pool) {
    // Targets are ruled out first, whatever their pool. This rule serves the three texture create
    // methods; createRenderTarget passes on its caller's choice, depth surfaces are made
    // unlockable and offscreen plain surfaces lockable.
    if (usage & (kUsageRenderTarget | kUsageDepthStencil))
        return false;
    return pool != kPoolDefault || (usage & kUsageDynamic);
}

// Shared by vertex and index buffers. Bad arguments give kInvalidCall, while a length that is well
// formed but over kMaxAllocation gives kOutOfVideoMemory, the code a failed allocation also gives.
Result resourcesCheckBuffer(uint32_t length, uint32_t usage, Pool pool) {
    if (length == 0 || (usage & ~kResourcesBufferUsages) || pool > kPoolSystemMem)
        return kInvalidCall;
    if ((usage & kUsageDynamic) && pool == kPoolManaged)
        return kInvalidCall;
    if (length > kMaxAllocation)
        return kOutOfVideoMemory;
    return kOk;
}

// Hands out a level of a texture: the level counts on its texture.
template <class T>
Result resourcesHandOutLevel(Resource* texture, T* level, T** out) {
    // The texture owns its levels and deletes them in its destructor, so the reference is taken on
    // the texture: while the caller holds it, the level stays alive. With a null level, *out
    // becomes null and no reference is taken.
    if (!out)
        return kInvalidCall;
    *out = level;
    if (!level)
        return kInvalidCall;
    texture->addRef();
    return kOk;
}

// Checks a byte range and resolves its size in place. Size 0 means the rest of the buffer: with
// total 100 and offset 40 it becomes 60, and with offset 100 it is refused because nothing is
// left.
Result resourcesLockRange(uint32_t total, uint32_t offset, uint32_t& size) {
    if (size == 0) {
        if (offset >= total)
            return kInvalidCall;
        size = total - offset;
        return kOk;
    }
    // The sum is made in 64 bits. In 32 bits an offset of 0xFFFFFFFF with size 2 would wrap to 1
    // and pass. A range that ends exactly at total is allowed.
    return uint64_t(offset) + size <= total ? kOk : kInvalidCall;
}

}  // namespace

// ---------------------------------------------------------------------------
// Storage

Result DeviceState::makeSurface(uint32_t width, uint32_t height, Format format, uint32_t usage,
                                Pool pool, bool lockable, Resource* container, Surface** out) {
    *out = nullptr;
    // Builds one surface that belongs to nobody yet: the caller must register it with addChild or
    // hand it to a texture, and must delete it if a later step fails. On failure *out stays null.
    const FormatInfo* info = formatInfo(format);
    if (!info || width == 0 || height == 0)
        return kInvalidCall;
    // Rounds the row up to a multiple of four bytes, then adds the padding: a row of 10 bytes
    // gives (10 + 3) & ~3 = 12, plus pitchPadding. Code that walks rows must step by the pitch,
    // not by the row's own bytes.
    uint32_t pitch = ((formatRowBytes(*info, width) + 3) & ~3u) + pitchPadding;
    // Widened to 64 bits before the multiplication, so the limit in resourcesAllocate sees the
    // true size. The storage comes before the object, so a failure here leaves nothing to delete.
    uint8_t* bits = resourcesAllocate(uint64_t(pitch) * formatRows(*info, height));
    if (!bits)
        return kOutOfVideoMemory;
    SurfaceDesc desc{format, kRtypeSurface, usage, pool, kMultisampleNone, 0, width, height};
    auto* surface = new Surface(device, desc, lockable);
    // From here the surface owns the storage, and its destructor frees it.
    surface->bits_ = bits;
    surface->bytes_ = size_t(pitch) * formatRows(*info, height);
    surface->pitch_ = pitch;
    // Null for a texture's levels at this point, since the texture is built after them; the create
    // methods fill in the link later.
    surface->container_ = container;
    // Block formats that samplers read keep a decoded copy: of zero blocks
    // here, every texel the one a zero block decodes to.
    if (info->block && (pool == kPoolDefault || pool == kPoolManaged)) {
        // One zero block is decoded and its first texel is repeated over the whole copy. The
        // source pitch can be 0 because a 4 by 4 area holds a single row of blocks.
        const uint8_t zeros[16] = {};
        uint8_t texel[4 * 4 * 4];
        decodeBlocks(format, zeros, 0, 4, 4, texel);
        // Four bytes a texel, packed without pitch or padding: a 64 by 64 level takes 16384 bytes.
        // In the other pools decoded_ stays empty, and decode() takes that as the sign to do
        // nothing.
        surface->decoded_.resize(size_t(width) * height * 4);
        for (size_t i = 0; i < surface->decoded_.size(); i += 4)
            std::memcpy(&surface->decoded_[i], texel, 4);
    }
    *out = surface;
    return kOk;
}

// The counterpart of makeSurface for one volume level, with the same ownership rules. Block
// formats are refused, so volumes need no decoded copy and address their storage pixel by pixel.
Result DeviceState::makeVolume(uint32_t width, uint32_t height, uint32_t depth, Format format,
                               uint32_t usage, Pool pool, bool lockable, Resource* container,
                               Volume** out) {
    *out = nullptr;
    const FormatInfo* info = formatInfo(format);
    if (!info || info->block || width == 0 || height == 0 || depth == 0)
        return kInvalidCall;
    uint32_t rowPitch = ((formatRowBytes(*info, width) + 3) & ~3u) + pitchPadding;
    // Kept in 64 bits until the total size has been accepted; the 32-bit field is filled only
    // after resourcesAllocate has succeeded.
    uint64_t slicePitch = uint64_t(rowPitch) * height;
    uint8_t* bits = resourcesAllocate(slicePitch * depth);
    if (!bits)
        return kOutOfVideoMemory;
    VolumeDesc desc{format, kRtypeVolume, usage, pool, width, height, depth};
    auto* volume = new Volume(device, desc, lockable);
    volume->bits_ = bits;
    volume->bytes_ = size_t(slicePitch * depth);
    volume->rowPitch_ = rowPitch;
    volume->slicePitch_ = uint32_t(slicePitch);
    volume->container_ = container;
    *out = volume;
    return kOk;
}

// ---------------------------------------------------------------------------
// Surfaces and volumes

Surface::Surface(Device* device, const SurfaceDesc& desc, bool lockable)
    : Resource(device, kRtypeSurface, desc.pool, desc.usage), desc_(desc), lockable_(lockable) {}

Surface::~Surface() { resourcesFree(bits_); }

// Decodes the whole surface again, not just the part that was locked. New blocks in bits_ do not
// reach decoded_ until this runs, which unlockRect sees to after a lock that could write.
void Surface::decode() {
    if (!decoded_.empty())
        decodeBlocks(desc_.format, bits_, pitch_, desc_.width, desc_.height, decoded_.data());
}

Result Surface::getDesc(SurfaceDesc* out) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *out = desc_;
    return kOk;
}

// One lock at a time for each surface: a second call is refused until unlockRect. The out
// structure is cleared before the checks that follow, so a refused lock leaves a null pointer
// rather than an old one.
Result Surface::lockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    out->bits = nullptr;
    out->pitch = 0;
    if (!lockable_ || locked_)
        return kInvalidCall;
    const FormatInfo* info = formatInfo(desc_.format);
    uint32_t left = 0;
    uint32_t top = 0;
    if (rect) {
        // Right and bottom are exclusive, and empty rectangles are refused. Left and top are
        // tested for negative values and right and bottom must exceed them, so the casts to
        // unsigned below get no negative number.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || uint32_t(rect->right) > desc_.width ||
            uint32_t(rect->bottom) > desc_.height)
            return kInvalidCall;
        left = uint32_t(rect->left);
        top = uint32_t(rect->top);
        if (info->block) {
            uint32_t right = uint32_t(rect->right);
            uint32_t bottom = uint32_t(rect->bottom);
            // Blocks cover 4 by 4 texels, so a rectangle must start on a block and end on one, or
            // at the surface's own edge. On a surface 10 wide, left 4 and right 10 pass, because
            // 10 is the width; right 6 is refused.
            if ((left | top) & 3 || ((right & 3) && right != desc_.width) ||
                ((bottom & 3) && bottom != desc_.height))
                return kInvalidCall;
        }
    }
    // For blocks, one pitch spans four texel rows: left 8, top 4, pitch 32 and 8 bytes a block
    // give 1 * 32 + 2 * 8 = 48. For plain formats, left 3, top 2, pitch 64 and 4 bytes a pixel
    // give 128 + 12 = 140.
    size_t offset = info->block ? size_t(top / 4) * pitch_ + size_t(left / 4) * info->bytes
                                : size_t(top) * pitch_ + size_t(left) * info->bytes;
    out->bits = bits_ + offset;
    out->pitch = int32_t(pitch_);
    locked_ = true;
    // Kept for unlockRect, which receives no flags of its own but must know whether the caller
    // could have written.
    lockFlags_ = flags;
    // The region is marked when the lock is taken, not when it ends. Either flag suppresses the
    // mark. A null rect is passed on as it is.
    if (!(flags & (kLockReadOnly | kLockNoDirtyUpdate)))
        deviceState().markDirty(this, rect);
    return kOk;
}

Result Surface::unlockRect() {
    DeviceLock lock(deviceState());
    if (!locked_)
        return kInvalidCall;
    locked_ = false;
    // Only a read-only lock skips the decoding. A lock with kLockNoDirtyUpdate may still have
    // changed blocks, so the decoded copy is rebuilt for it too.
    if (!(lockFlags_ & kLockReadOnly))
        decode();
    return kOk;
}

Volume::Volume(Device* device, const VolumeDesc& desc, bool lockable)
    : Resource(device, kRtypeVolume, desc.pool, desc.usage), desc_(desc), lockable_(lockable) {}

Volume::~Volume() { resourcesFree(bits_); }

Result Volume::getDesc(VolumeDesc* out) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *out = desc_;
    return kOk;
}

// Follows Surface::lockRect: one lock at a time, and out is cleared before a refusal.
Result Volume::lockBox(LockedBox* out, const Box* box, uint32_t /*flags*/) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *out = LockedBox{0, 0, nullptr};
    if (!lockable_ || locked_)
        return kInvalidCall;
    // Without a box the whole volume is locked. The members run left, top, right, bottom, front,
    // back, so the depth range comes last.
    Box b{0, 0, desc_.width, desc_.height, 0, desc_.depth};
    if (box) {
        b = *box;
        // Each start must lie below its end and each end within the volume, which bounds the
        // starts as well. Right, bottom and back are exclusive.
        if (b.left >= b.right || b.top >= b.bottom || b.front >= b.back || b.right > desc_.width ||
            b.bottom > desc_.height || b.back > desc_.depth)
            return kInvalidCall;
    }
    const FormatInfo* info = formatInfo(desc_.format);
    // Whole slices, then rows, then pixels: front 2, top 3, left 5 with a slice pitch of 1024, a
    // row pitch of 64 and 4 bytes a pixel give 2048 + 192 + 20 = 2260.
    out->bits = bits_ + size_t(b.front) * slicePitch_ + size_t(b.top) * rowPitch_ +
                size_t(b.left) * info->bytes;
    out->rowPitch = int32_t(rowPitch_);
    out->slicePitch = int32_t(slicePitch_);
    locked_ = true;
    return kOk;
}

Result Volume::unlockBox() {
    DeviceLock lock(deviceState());
    if (!locked_)
        return kInvalidCall;
    // Nothing is decoded here, unlike in Surface::unlockRect, because no volume has a block
    // format.
    locked_ = false;
    return kOk;
}

// ---------------------------------------------------------------------------
// Textures

Texture::Texture(Device* device, Pool pool, uint32_t usage, std::vector<Surface*> levels)
    : BaseTexture(device, kRtypeTexture, pool, usage, uint32_t(levels.size()), 1),
      levels_(std::move(levels)) {}

// Levels are deleted outright, not released: references handed out by getSurfaceLevel are counted
// on the texture, so none can be outstanding on a level by itself.
Texture::~Texture() {
    for (Surface* s : levels_)
        delete s;
}

Result Texture::getLevelDesc(uint32_t i, SurfaceDesc* out) {
    Surface* s = level(i);
    return s ? s->getDesc(out) : kInvalidCall;
}

Result Texture::getSurfaceLevel(uint32_t i, Surface** out) {
    return resourcesHandOutLevel(this, level(i), out);
}

// The locked state lives in the level's surface, so different levels can be locked at the same
// time, while the same level cannot be locked twice.
Result Texture::lockRect(uint32_t i, LockedRect* out, const Rect* rect, uint32_t flags) {
    Surface* s = level(i);
    return s ? s->lockRect(out, rect, flags) : kInvalidCall;
}

Result Texture::unlockRect(uint32_t i) {
    Surface* s = level(i);
    return s ? s->unlockRect() : kInvalidCall;
}

// The level count is passed separately because faces holds the surfaces of all six faces: six
// times as many entries as there are levels.
CubeTexture::CubeTexture(Device* device, Pool pool, uint32_t usage, uint32_t levels,
                         std::vector<Surface*> faces)
    : BaseTexture(device, kRtypeCubeTexture, pool, usage, levels, 6), faces_(std::move(faces)) {}

CubeTexture::~CubeTexture() {
    for (Surface* s : faces_)
        delete s;
}

// Face 0 answers for all six, since createCubeTexture makes each level with the same size, format,
// usage and pool on every face.
Result CubeTexture::getLevelDesc(uint32_t level, SurfaceDesc* out) {
    Surface* s = face(0, level);
    return s ? s->getDesc(out) : kInvalidCall;
}

Result CubeTexture::getCubeMapSurface(uint32_t faceIndex, uint32_t level, Surface** out) {
    return resourcesHandOutLevel(this, face(faceIndex, level), out);
}

// Each face and level is a surface with its own lock, so locking one leaves the others free.
Result CubeTexture::lockRect(uint32_t faceIndex, uint32_t level, LockedRect* out, const Rect* rect,
                             uint32_t flags) {
    Surface* s = face(faceIndex, level);
    return s ? s->lockRect(out, rect, flags) : kInvalidCall;
}

Result CubeTexture::unlockRect(uint32_t faceIndex, uint32_t level) {
    Surface* s = face(faceIndex, level);
    return s ? s->unlockRect() : kInvalidCall;
}

VolumeTexture::VolumeTexture(Device* device, Pool pool, uint32_t usage, std::vector<Volume*> levels)
    : BaseTexture(device, kRtypeVolumeTexture, pool, usage, uint32_t(levels.size()), 0),
      levels_(std::move(levels)) {}

VolumeTexture::~VolumeTexture() {
    for (Volume* v : levels_)
        delete v;
}

Result VolumeTexture::getLevelDesc(uint32_t i, VolumeDesc* out) {
    Volume* v = level(i);
    return v ? v->getDesc(out) : kInvalidCall;
}

Result VolumeTexture::getVolumeLevel(uint32_t i, Volume** out) {
    return resourcesHandOutLevel(this, level(i), out);
}

Result VolumeTexture::lockBox(uint32_t i, LockedBox* out, const Box* box, uint32_t flags) {
    Volume* v = level(i);
    return v ? v->lockBox(out, box, flags) : kInvalidCall;
}

Result VolumeTexture::unlockBox(uint32_t i) {
    Volume* v = level(i);
    return v ? v->unlockBox() : kInvalidCall;
}

// ---------------------------------------------------------------------------
// Buffers, declarations, shaders

Buffer::Buffer(Device* device, ResourceType type, uint32_t size, uint32_t usage, Pool pool,
               uint8_t* bits)
    : Resource(device, type, pool, usage), size_(size), bits_(bits) {}

Buffer::~Buffer() { resourcesFree(bits_); }

// Size 0 locks from offset to the end. The buffer keeps one lock flag for its whole length, so a
// second lock is refused even when the two ranges do not overlap.
Result Buffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
    if (!data)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *data = nullptr;
    if (locked_ || failed(resourcesLockRange(size_, offset, size)))
        return kInvalidCall;
    *data = bits_ + offset;
    locked_ = true;
    return kOk;
}

Result Buffer::unlock() {
    DeviceLock lock(deviceState());
    if (!locked_)
        return kInvalidCall;
    locked_ = false;
    return kOk;
}

VertexBuffer::VertexBuffer(Device* device, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool,
                           uint8_t* bits)
    : Buffer(device, kRtypeVertexBuffer, size, usage, pool, bits), fvf_(fvf) {}

Result VertexBuffer::getDesc(VertexBufferDesc* out) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *out = VertexBufferDesc{kFormatVertexData, kRtypeVertexBuffer, usage(), pool(), size_, fvf_};
    return kOk;
}

IndexBuffer::IndexBuffer(Device* device, uint32_t size, uint32_t usage, Format format, Pool pool,
                         uint8_t* bits)
    : Buffer(device, kRtypeIndexBuffer, size, usage, pool, bits), format_(format) {}

Result IndexBuffer::getDesc(IndexBufferDesc* out) {
    if (!out)
        return kInvalidCall;
    DeviceLock lock(deviceState());
    *out = IndexBufferDesc{format_, kRtypeIndexBuffer, usage(), pool(), size_};
    return kOk;
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<VertexElement> elements)
    : Resource(device, kRtypeVertexDeclaration, kPoolNone, 0), elements_(std::move(elements)) {}

// Meant to be called twice: with a null out it reports the number of entries to make room for,
// then it fills them in. The end marker counts, so three elements need room for four.
Result VertexDeclaration::getDeclaration(VertexElement* out, uint32_t* count) {
    if (!count)
        return kInvalidCall;
    auto needed = uint32_t(elements_.size() + 1);
    if (!out) {
        *count = needed;
        return kOk;
    }
    // Too small a count is refused before an entry is written, and *count keeps the caller's
    // value.
    if (*count < needed)
        return kInvalidCall;
    for (size_t i = 0; i < elements_.size(); ++i)
        out[i] = elements_[i];
    // The marker is added here because createVertexDeclaration stops at it and does not store it.
    out[elements_.size()] = kDeclEnd;
    *count = needed;
    return kOk;
}

Shader::Shader(Device* device, ResourceType type, std::vector<uint8_t> code,
               std::shared_ptr<const vm::Program> program)
    : Resource(device, type, kPoolNone, 0), code_(std::move(code)), program_(std::move(program)) {}

// The same two-step protocol as getDeclaration, counted in bytes and with no marker added. What
// comes back is the byte copy taken at creation, not something rebuilt from program_.
Result Shader::getFunction(void* data, uint32_t* size) {
    if (!size)
        return kInvalidCall;
    auto needed = uint32_t(code_.size());
    if (!data) {
        *size = needed;
        return kOk;
    }
    if (*size < needed)
        return kInvalidCall;
    std::memcpy(data, code_.data(), needed);
    *size = needed;
    return kOk;
}

// ---------------------------------------------------------------------------
// Creation

Result Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             Format format, Pool pool, Texture** out) {
    // Opens the call and gives access to the device's state. In the create methods below, each
    // refusal returns through call.done, while success returns kOk directly.
    DeviceCall call(this, Op::CreateTexture);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    Result r = resourcesCheckImage(kRtypeTexture, usage, format, pool);
    if (failed(r))
        return call.done(r);
    if (width == 0 || height == 0 || width > s.caps.maxTextureWidth ||
        height > s.caps.maxTextureHeight)
        return call.done(kInvalidCall);
    // Zero levels asks for the full chain down from this size. More levels than the chain has are
    // refused, not cut down.
    uint32_t full = fullLevelCount(width, height);
    if (levels == 0)
        levels = full;
    if (levels > full)
        return call.done(kInvalidCall);
    bool lockable = resourcesLockable(usage, pool);
    std::vector<Surface*> surfaces;
    for (uint32_t l = 0; l < levels; ++l) {
        Surface* level = nullptr;
        r = s.makeSurface(levelExtent(width, l), levelExtent(height, l), format, usage, pool,
                          lockable, nullptr, &level);
        // The vector holds plain pointers and no texture owns them yet, so the levels already made
        // must be deleted by hand before returning.
        if (failed(r)) {
            for (Surface* made : surfaces)
                delete made;
            return call.done(r);
        }
        surfaces.push_back(level);
    }
    // Ownership of the surfaces passes to the texture here; after the move the local vector must
    // not be used to reach them.
    auto* texture = new Texture(this, pool, usage, std::move(surfaces));
    for (uint32_t l = 0; l < levels; ++l) {
        // Done only now because the levels had to exist before the texture. Each level learns its
        // owner and its index.
        texture->levels_[l]->container_ = texture;
        texture->levels_[l]->level_ = l;
    }
    // Only the texture is registered with the device; its levels are reached and destroyed through
    // it. It is registered once its levels are linked.
    s.addChild(texture);
    *out = texture;
    return kOk;
}

Result Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, CubeTexture** out) {
    DeviceCall call(this, Op::CreateCubeTexture);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    Result r = resourcesCheckImage(kRtypeCubeTexture, usage, format, pool);
    if (failed(r))
        return call.done(r);
    if (edge == 0 || edge > s.caps.maxTextureWidth)
        return call.done(kInvalidCall);
    uint32_t full = fullLevelCount(edge, edge);
    if (levels == 0)
        levels = full;
    if (levels > full)
        return call.done(kInvalidCall);
    bool lockable = resourcesLockable(usage, pool);
    std::vector<Surface*> faces;
    // The order matters: all levels of face 0, then all of face 1, and so on. The loop after
    // construction relies on it.
    for (uint32_t f = 0; f < 6; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            Surface* level = nullptr;
            uint32_t e = levelExtent(edge, l);
            r = s.makeSurface(e, e, format, usage, pool, lockable, nullptr, &level);
            if (failed(r)) {
                // The list spans faces, so a failure on a later face also removes the complete
                // faces before it.
                for (Surface* made : faces)
                    delete made;
                return call.done(r);
            }
            faces.push_back(level);
        }
    }
    auto* cube = new CubeTexture(this, pool, usage, levels, std::move(faces));
    for (uint32_t i = 0; i < cube->faces_.size(); ++i) {
        cube->faces_[i]->container_ = cube;
        // Undoes the face-by-face order. With three levels, index 7 gives level 7 % 3 = 1 and face
        // 7 / 3 = 2.
        cube->faces_[i]->level_ = i % levels;
        cube->faces_[i]->face_ = i / levels;
    }
    s.addChild(cube);
    *out = cube;
    return kOk;
}

Result Device::createVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                   uint32_t usage, Format format, Pool pool, VolumeTexture** out) {
    DeviceCall call(this, Op::CreateVolumeTexture);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    Result r = resourcesCheckImage(kRtypeVolumeTexture, usage, format, pool);
    if (failed(r))
        return call.done(r);
    // One limit applies to all three dimensions.
    uint32_t limit = s.caps.maxVolumeExtent;
    if (width == 0 || height == 0 || depth == 0 || width > limit || height > limit || depth > limit)
        return call.done(kInvalidCall);
    uint32_t full = fullLevelCount(width, height, depth);
    if (levels == 0)
        levels = full;
    if (levels > full)
        return call.done(kInvalidCall);
    bool lockable = resourcesLockable(usage, pool);
    std::vector<Volume*> volumes;
    for (uint32_t l = 0; l < levels; ++l) {
        Volume* level = nullptr;
        // Depth shrinks from level to level along with width and height.
        r = s.makeVolume(levelExtent(width, l), levelExtent(height, l), levelExtent(depth, l),
                         format, usage, pool, lockable, nullptr, &level);
        if (failed(r)) {
            for (Volume* made : volumes)
                delete made;
            return call.done(r);
        }
        volumes.push_back(level);
    }
    auto* texture = new VolumeTexture(this, pool, usage, std::move(volumes));
    // The container link is what ties a level to its texture; as with surfaces, it can be set only
    // once the texture exists.
    for (Volume* level : texture->levels_)
        level->container_ = texture;
    s.addChild(texture);
    *out = texture;
    return kOk;
}

Result Device::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                  VertexBuffer** out) {
    DeviceCall call(this, Op::CreateVertexBuffer);
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    Result r = resourcesCheckBuffer(length, usage, pool);
    if (failed(r))
        return call.done(r);
    // The length has already passed resourcesCheckBuffer, so null here means that the allocation
    // itself failed.
    uint8_t* bits = resourcesAllocate(length);
    if (!bits)
        return call.done(kOutOfVideoMemory);
    // The buffer takes over the storage, and Buffer's destructor frees it. The fvf value is stored
    // as given and comes back through getDesc.
    auto* buffer = new VertexBuffer(this, length, usage, fvf, pool, bits);
    call.state().addChild(buffer);
    *out = buffer;
    return kOk;
}

Result Device::createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                 IndexBuffer** out) {
    DeviceCall call(this, Op::CreateIndexBuffer);
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    // Indices are 16 or 32 bits wide; other formats are refused before the common buffer checks.
    if (format != kFormatIndex16 && format != kFormatIndex32)
        return call.done(kInvalidCall);
    Result r = resourcesCheckBuffer(length, usage, pool);
    if (failed(r))
        return call.done(r);
    uint8_t* bits = resourcesAllocate(length);
    if (!bits)
        return call.done(kOutOfVideoMemory);
    auto* buffer = new IndexBuffer(this, length, usage, format, pool, bits);
    call.state().addChild(buffer);
    *out = buffer;
    return kOk;
}

Result Device::createRenderTarget(uint32_t width, uint32_t height, Format format,
                                  uint32_t multiSample, uint32_t multiSampleQuality, bool lockable,
                                  Surface** out) {
    DeviceCall call(this, Op::CreateRenderTarget);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    // Multisampling is refused outright: only kMultisampleNone with quality 0 passes.
    if (multiSample != kMultisampleNone || multiSampleQuality != 0 || width == 0 || height == 0 ||
        width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight)
        return call.done(kInvalidCall);
    Result r = resourcesCheckImage(kRtypeSurface, kUsageRenderTarget, format, kPoolDefault);
    // The surface is made only if the format check passed, and both failures leave through the
    // same test below. makeSurface can write straight to out because it leaves null there when it
    // fails.
    if (succeeded(r))
        r = s.makeSurface(width, height, format, kUsageRenderTarget, kPoolDefault, lockable,
                          nullptr, out);
    if (failed(r))
        return call.done(r);
    // A surface that stands alone is registered itself and keeps a null container, unlike a
    // texture's level.
    s.addChild(*out);
    return kOk;
}

Result Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                         uint32_t multiSample, uint32_t multiSampleQuality,
                                         bool /*discard*/, Surface** out) {
    DeviceCall call(this, Op::CreateDepthStencilSurface);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    if (multiSample != kMultisampleNone || multiSampleQuality != 0 || width == 0 || height == 0 ||
        width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight)
        return call.done(kInvalidCall);
    Result r = resourcesCheckImage(kRtypeSurface, kUsageDepthStencil, format, kPoolDefault);
    // The false makes the surface unlockable, so lockRect on it is refused.
    if (succeeded(r))
        r = s.makeSurface(width, height, format, kUsageDepthStencil, kPoolDefault, false, nullptr,
                          out);
    if (failed(r))
        return call.done(r);
    s.addChild(*out);
    return kOk;
}

Result Device::createOffscreenPlainSurface(uint32_t width, uint32_t height, Format format,
                                           Pool pool, Surface** out) {
    DeviceCall call(this, Op::CreateOffscreenPlainSurface);
    DeviceState& s = call.state();
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    // Managed is the one pool ruled out here; resourcesCheckImage then refuses values beyond the
    // scratch pool.
    if (pool == kPoolManaged || width == 0 || height == 0 || width > s.caps.maxTextureWidth ||
        height > s.caps.maxTextureHeight)
        return call.done(kInvalidCall);
    Result r = resourcesCheckImage(kRtypeSurface, 0, format, pool);
    // Lockable in each pool it accepts, including the default pool, where a texture would need the
    // dynamic usage.
    if (succeeded(r))
        r = s.makeSurface(width, height, format, 0, pool, true, nullptr, out);
    if (failed(r))
        return call.done(r);
    s.addChild(*out);
    return kOk;
}

// Copies the caller's elements up to the end marker, checking each one. A list that starts with
// the marker is accepted and gives an empty declaration, for which getDeclaration reports one
// entry.
Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
    DeviceCall call(this, Op::CreateVertexDeclaration);
    if (!elements || !out)
        return call.done(kInvalidCall);
    *out = nullptr;
    std::vector<VertexElement> list;
    for (uint32_t i = 0;; ++i) {
        // The entry at index kMaxDeclarationElements is the last one read, and it has to be the
        // marker. If it is not, the next round stops here before reading past it.
        if (i > kMaxDeclarationElements)  // no end marker where one must be
            return call.done(kInvalidCall);
        const VertexElement& e = elements[i];
        // Stream 0xFF ends the list, but only together with kDeclUnused; with another type the
        // whole declaration is refused.
        if (e.stream == 0xFF) {
            if (e.type != kDeclUnused)
                return call.done(kInvalidCall);
            break;
        }
        // kDeclUnused is kept for the marker, so an element's type must lie below it. Offsets must
        // be multiples of four: 12 passes, 14 is refused because 14 & 3 is 2.
        if (e.stream >= kMaxStreams || e.type >= kDeclUnused || e.method > kDeclMethodLast ||
            e.usage > kUsageSample || e.usageIndex > 15 || (e.offset & 3))
            return call.done(kInvalidCall);
        // A usage and index pair may appear once in the whole declaration, even across streams.
        // The list is short, so comparing with each earlier element is enough.
        for (const VertexElement& seen : list) {
            if (seen.usage == e.usage && seen.usageIndex == e.usageIndex)
                return call.done(kInvalidCall);
        }
        list.push_back(e);
    }
    auto* declaration = new VertexDeclaration(this, std::move(list));
    call.state().addChild(declaration);
    *out = declaration;
    return kOk;
}

Result Device::createVertexShader(const void* code, size_t size, VertexShader** out) {
    DeviceCall call(this, Op::CreateVertexShader);
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    if (!code || size == 0 || size > kResourcesMaxShaderCode)
        return call.done(kInvalidCall);
    // Loading gives the form the shader keeps for running. Code that does not load and code for
    // the wrong stage are both refused with kInvalidCall.
    std::shared_ptr<const vm::Program> program = vm::Program::load(code, size);
    if (!program || program->stage() != shader::Stage::Vertex)
        return call.done(kInvalidCall);
    const auto* bytes = static_cast<const uint8_t*>(code);
    // The shader gets its own copy of the bytes for getFunction, next to the loaded program.
    auto* shader = new VertexShader(this, kRtypeVertexShader,
                                    std::vector<uint8_t>(bytes, bytes + size), std::move(program));
    call.state().addChild(shader);
    *out = shader;
    return kOk;
}

// Takes the same steps as createVertexShader and differs in the stage it demands and the type it
// makes, so a change to the checks in one belongs in the other as well.
Result Device::createPixelShader(const void* code, size_t size, PixelShader** out) {
    DeviceCall call(this, Op::CreatePixelShader);
    if (!out)
        return call.done(kInvalidCall);
    *out = nullptr;
    if (!code || size == 0 || size > kResourcesMaxShaderCode)
        return call.done(kInvalidCall);
    std::shared_ptr<const vm::Program> program = vm::Program::load(code, size);
    if (!program || program->stage() != shader::Stage::Pixel)
        return call.done(kInvalidCall);
    const auto* bytes = static_cast<const uint8_t*>(code);
    auto* shader = new PixelShader(this, kRtypePixelShader,
                                   std::vector<uint8_t>(bytes, bytes + size), std::move(program));
    call.state().addChild(shader);
    *out = shader;
    return kOk;
}

}  // namespace plat::gfx
