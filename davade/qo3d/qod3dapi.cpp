/*
 * Forwards rendering calls to the one graphics device held by the device manager, skipping state
 * changes that would repeat what is already set. Calls fetch the current device, answer
 * kInvalidCall or a zero value when there is none, and usually record the result where
 * QoD3DLastResult can read it. The setters for render states, samplers, textures, streams, indices
 * and vertex declarations first consult a shared cache block, which must be forgotten whenever the
 * device state changes by another route. Draws from user memory, setFVF and the two forget
 * functions at the end do that for the parts they affect. The cache and current shader pointers
 * are plain globals with no locking here, while the last result and the texture forget request are
 * atomic.
 */
#include "davade/qo3d/qod3dapi.h"

#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"
#include "platform/gfx/x.h"

#include <atomic>
#include <cstring>

namespace {

// Every entry marked as holding no value.
constexpr QoD3DStateCacheBlock D3DApiEmptyCache() {
    // The zero fill is only a starting point. Zero can be a real value, such as a disabled state
    // or a null pointer, so the entries are then overwritten with the marker for no value.
    QoD3DStateCacheBlock c{};
    c.vertexDeclaration = c.indexBuffer = kQoCacheNone;
    // The three stream arrays are parallel: index i in each of them describes the same stream.
    for (int32_t i = 0; i < kQoCachedStreams; ++i)
        c.streamBuffer[i] = c.streamStride[i] = c.streamOffset[i] = kQoCacheNone;
    for (QoCacheWord& t : c.texture)
        t = kQoCacheNone;
    for (auto& sampler : c.samplerState)
        for (QoCacheWord& w : sampler)
            w = kQoCacheNone;
    // blendMode has its own marker, -1, because it is not compared through D3DApiCached like the
    // neighbouring words.
    c.blendMode = -1;
    for (QoCacheWord& r : c.renderState)
        r = kQoCacheNone;
    return c;
}

}  // namespace

// Built at compile time, so the cache is already empty when constructors of other globals run. A
// cache starting at zero could wrongly skip a first call that sets a state to 0.
constinit QoD3DStateCacheBlock QoD3DStateCache = D3DApiEmptyCache();
// One record per sampler, starting at zero. A direct sampler write or an invalidation replaces a
// record with all ones in both fields.
constinit QoSamplerDesc QoRndrSamplerDescs[kQoSamplerDescRecords] = {};
// Nonzero lets the cached setters skip repeated calls. Change it through QoRndrSetStateCaching,
// which also empties the cache; flipping it alone would bring old entries back into use.
constinit uint8_t QoRndrStateCachingOn = 1;
// Last pixel shader passed to QoD3DSetPixelShader, null included. It is a bare pointer and does
// not keep the shader alive; the same goes for the vertex shader below.
constinit plat::gfx::PixelShader* QoRndrCurrentPixelShader = nullptr;
constinit plat::gfx::VertexShader* QoRndrCurrentVertexShader = nullptr;

namespace {

namespace gfx = plat::gfx;

// Buffers, textures and declarations are cached by address. A narrower word would cut addresses
// short, and two different objects could then compare equal.
static_assert(sizeof(uintptr_t) <= sizeof(QoCacheWord), "pointers fit a cache entry");

// Shared by all threads, so it holds whichever result was stored last, not a result per thread.
// Paths that skip the device call or reject a null object early may leave it unchanged.
constinit std::atomic<plat::Result> g_d3dApiLastResult{plat::kOk};

// Render state number -> cache slot, -1 when not cached.
struct D3DApiSlotTable {
    // Indexed directly by render state number, so numbers from gfx::rs::kCount upwards must be
    // turned away before the lookup. Eight signed bits are enough for the slot numbers and for -1.
    int8_t slot[gfx::rs::kCount];
};

// Inverts the list of cached states into a table, so finding a slot at run time is one array read
// instead of a search.
constexpr D3DApiSlotTable D3DApiMakeSlotTable() {
    // Value initialisation gives 0, which is a valid slot, the one of kColourWriteEnable. The loop
    // below must therefore set -1 first, or every state left out of the list would share that
    // slot.
    D3DApiSlotTable t{};
    for (int8_t& s : t.slot)
        s = -1;
    // The position in this list is the slot number in the cache's renderState array. kZEnable is
    // fifth, so its slot is 4. Keep the number of names equal to kQoRenderStateSlots: too many do
    // not compile, while too few leave trailing zeros that would map state number 0 to a slot.
    constexpr uint32_t kStates[kQoRenderStateSlots] = {gfx::rs::kColourWriteEnable,
                                                       gfx::rs::kColourWriteEnable1,
                                                       gfx::rs::kColourWriteEnable2,
                                                       gfx::rs::kColourWriteEnable3,
                                                       gfx::rs::kZEnable,
                                                       gfx::rs::kZWriteEnable,
                                                       gfx::rs::kZFunc,
                                                       gfx::rs::kCullMode,
                                                       gfx::rs::kAlphaTestEnable,
                                                       gfx::rs::kAlphaBlendEnable,
                                                       gfx::rs::kSrcBlend,
                                                       gfx::rs::kDestBlend,
                                                       gfx::rs::kBlendOp,
                                                       gfx::rs::kSeparateAlphaBlendEnable,
                                                       gfx::rs::kStencilEnable,
                                                       gfx::rs::kTwoSidedStencilMode,
                                                       gfx::rs::kStencilFunc,
                                                       gfx::rs::kStencilPass,
                                                       gfx::rs::kStencilFail,
                                                       gfx::rs::kStencilZFail,
                                                       gfx::rs::kStencilRef,
                                                       gfx::rs::kStencilMask,
                                                       gfx::rs::kStencilWriteMask,
                                                       gfx::rs::kCcwStencilFunc,
                                                       gfx::rs::kCcwStencilFail,
                                                       gfx::rs::kCcwStencilZFail,
                                                       gfx::rs::kCcwStencilPass};
    // Each state must appear once. With a duplicate the later position would win and the earlier
    // slot would never be used.
    for (int8_t i = 0; i < kQoRenderStateSlots; ++i)
        t.slot[kStates[i]] = i;
    return t;
}

// Evaluated by the compiler, so the lookup needs no setup call, and a state number outside the
// table would be a compile error.
constexpr D3DApiSlotTable kD3DApiSlots = D3DApiMakeSlotTable();

// Reads the device pointer afresh on each use. Callers take it once into a local, so that the null
// test and the call use the same pointer.
inline gfx::Device* D3DApiDevice() { return QoDeviceRecord.device; }

// Records a result and passes it through, which lets it wrap a return expression. Relaxed order is
// enough because the value stands alone and publishes no other data.
inline plat::Result D3DApiKeep(plat::Result r) {
    g_d3dApiLastResult.store(r, std::memory_order_relaxed);
    return r;
}

// Turns an address into a comparable word. The cache thereby holds no reference to the object and
// does not extend its life.
inline QoCacheWord D3DApiWord(const void* p) { return QoCacheWord(reinterpret_cast<uintptr_t>(p)); }

// Marks the description of one sampler as unknown by setting both fields to all ones. Sampler
// numbers beyond the table are ignored, so callers may pass any number.
inline void D3DApiForgetDesc(uint32_t sampler) {
    if (sampler < uint32_t(kQoSamplerDescRecords))
        QoRndrSamplerDescs[sampler] = QoSamplerDesc{0xFFFFFFFFu, 0xFFFFFFFFu};
}

// Compares and stores one cache entry: true when the value is already in
// force (the call is skipped).
inline bool D3DApiCached(QoCacheWord& entry, QoCacheWord value) {
    // The order matters for callers that combine this with other tests: it must come last in an &&
    // chain, since reaching it changes the entry. With an entry of 1, a request for 1 returns
    // true; a request for 0 stores 0 and returns false, so the device is called.
    if (entry == value)
        return true;
    entry = value;
    return false;
}

}  // namespace

// A call of the device of the device manager; kInvalidCall without one.
#define D3DAPI_CALL(call)                                                          \
    do {                                                                           \
        gfx::Device* d3dapiDevice = D3DApiDevice();                                \
        return D3DApiKeep(d3dapiDevice ? d3dapiDevice->call : plat::kInvalidCall); \
    } while (0)

// Fills the whole block with one bits, which also gives blendMode its -1. Null is accepted and
// ignored, and the return value is -1 in either case. Only the given block is touched: the sampler
// descriptions and current shader pointers stay as they are.
int32_t QoRndrStateCacheReset(QoD3DStateCacheBlock* cache) {
    if (cache)
        std::memset(static_cast<void*>(cache), 0xFF, sizeof *cache);
    // A constant, not an error sign; it carries no information about whether a block was given.
    return -1;
}

// Bounds check and table read in one. Because the state is unsigned, a single comparison covers
// every bad number. Both an uncached state and a number out of range give -1, so a caller can't
// tell them apart and need not: neither may use a slot.
int32_t QoD3DRenderStateSlot(uint32_t state) {
    return state < gfx::rs::kCount ? kD3DApiSlots.slot[state] : -1;
}

// Toggles rather than sets, and returns the new setting: with caching on, the first call returns 0
// and the second returns 1.
int32_t QoRndrSetStateCaching() {
    QoRndrStateCachingOn = QoRndrStateCachingOn ? 0 : 1;
    // While caching is off the setters bypass most entries, so those go stale. Suppose a state was
    // cached as 1 and then set to 0 with caching off: without this reset, asking for 1 after
    // switching back on would be skipped and the device would stay at 0.
    QoRndrStateCacheReset(&QoD3DStateCache);
    return QoRndrStateCachingOn;
}

// Gives the most recently recorded result. A setter that skips a repeated value returns kOk
// without recording it, so an earlier failure can still be reported here afterwards.
plat::Result QoD3DLastResult() { return g_d3dApiLastResult.load(std::memory_order_relaxed); }

// Forgets sampler states and sampler descriptions together, since both describe the same device
// state. Clearing only one would leave the other claiming to know what is set. Bound textures are
// cached separately and are kept.
void QoRndrSamplerCacheInvalidate() {
    std::memset(QoD3DStateCache.samplerState, 0xFF, sizeof QoD3DStateCache.samplerState);
    for (QoSamplerDesc& d : QoRndrSamplerDescs)
        d = QoSamplerDesc{0xFFFFFFFFu, 0xFFFFFFFFu};
}

// ---------------------------------------------------------------------------
// Cached setters and the members with their own rule

plat::Result QoD3DSetRenderState(uint32_t state, uint32_t value) {
    // The device test comes before the cache test, so a value requested without a device is not
    // remembered as set.
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    const int32_t slot = QoD3DRenderStateSlot(state);
    // The order of the tests matters: slot -1 must be refused before it is used as an index, and
    // the cache entry may only be written when caching is on. An uncached state goes straight on
    // to the device.
    if (QoRndrStateCachingOn && slot >= 0 && D3DApiCached(QoD3DStateCache.renderState[slot], value))
        return plat::kOk;
    // blendMode stands for render states set as a group, so it is dropped whenever an individual
    // state goes to the device, whichever state it is. A skipped repeat changes nothing and keeps
    // it.
    QoD3DStateCache.blendMode = -1;
    return D3DApiKeep(device->setRenderState(state, value));
}

plat::Result QoD3DSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    // Done before the device and cache tests, so the description is dropped on every direct write,
    // even one that is then skipped. It can't go on describing a sampler that was changed one
    // state at a time.
    D3DApiForgetDesc(sampler);
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // Type 0, types beyond the slot count and the border colour are never cached and reach the
    // device every time. The range tests must precede D3DApiCached, which indexes both dimensions
    // of the array.
    if (QoRndrStateCachingOn && sampler < uint32_t(kQoCachedSamplers) && type >= 1 &&
        type < uint32_t(kQoSamplerStateSlots) && type != gfx::ss::kBorderColour &&
        D3DApiCached(QoD3DStateCache.samplerState[sampler][type], value))
        return plat::kOk;
    return D3DApiKeep(device->setSamplerState(sampler, type, value));
}

plat::Result QoD3DSetTexture(uint32_t sampler, gfx::BaseTexture* texture) {
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // Samplers outside the cached range are still valid to ask for; they are simply forwarded each
    // time. A null texture is compared like any other address, so repeated unbinding can be
    // skipped too.
    if (QoRndrStateCachingOn && sampler < uint32_t(kQoCachedTextures) &&
        D3DApiCached(QoD3DStateCache.texture[sampler], D3DApiWord(texture)))
        return plat::kOk;
    return D3DApiKeep(device->setTexture(sampler, texture));
}

plat::Result QoD3DSetStreamSource(uint32_t stream, gfx::VertexBuffer* buffer, uint32_t offset,
                                  uint32_t stride) {
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // A stream is described by buffer, offset and stride together, so D3DApiCached, which handles
    // one word, is not used. The call is skipped only if all three match: the same buffer at
    // offset 64 instead of 0 must reach the device.
    if (QoRndrStateCachingOn && stream < uint32_t(kQoCachedStreams)) {
        QoD3DStateCacheBlock& c = QoD3DStateCache;
        const QoCacheWord b = D3DApiWord(buffer);
        if (c.streamBuffer[stream] == b && c.streamOffset[stream] == offset &&
            c.streamStride[stream] == stride)
            return plat::kOk;
        // All three are replaced even if only one differs, so the entry always describes one
        // complete request.
        c.streamBuffer[stream] = b;
        c.streamOffset[stream] = offset;
        c.streamStride[stream] = stride;
    }
    return D3DApiKeep(device->setStreamSource(stream, buffer, offset, stride));
}

plat::Result QoD3DSetIndices(gfx::IndexBuffer* buffer) {
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // One entry is enough, as there is a single index buffer binding.
    if (QoRndrStateCachingOn && D3DApiCached(QoD3DStateCache.indexBuffer, D3DApiWord(buffer)))
        return plat::kOk;
    return D3DApiKeep(device->setIndices(buffer));
}

plat::Result QoD3DSetVertexDeclaration(gfx::VertexDeclaration* declaration) {
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // The entry is shared with QoD3DSetFVF, which clears it. Setting a declaration, then an FVF,
    // then the same declaration again therefore sends the last call instead of skipping it.
    if (QoRndrStateCachingOn &&
        D3DApiCached(QoD3DStateCache.vertexDeclaration, D3DApiWord(declaration)))
        return plat::kOk;
    return D3DApiKeep(device->setVertexDeclaration(declaration));
}

plat::Result QoD3DSetFVF(uint32_t fvf) {
    // An FVF and a declaration are two ways of setting the same vertex layout. The cached
    // declaration must be forgotten here whether or not caching is on.
    QoD3DStateCache.vertexDeclaration = kQoCacheNone;
    D3DAPI_CALL(setFVF(fvf));
}

plat::Result QoD3DSetPixelShader(gfx::PixelShader* shader) {
    // Recorded before the device is looked up, so the pointer follows the request even when there
    // is no device. Shaders are not compared with the previous one: each call is forwarded.
    QoRndrCurrentPixelShader = shader;
    D3DAPI_CALL(setPixelShader(shader));
}

plat::Result QoD3DSetVertexShader(gfx::VertexShader* shader) {
    // Same rule as for pixel shaders: the request is recorded first and always forwarded when a
    // device exists.
    QoRndrCurrentVertexShader = shader;
    D3DAPI_CALL(setVertexShader(shader));
}

namespace {

// Clearing the buffer words is enough for streams. QoD3DSetStreamSource needs buffer, offset and
// stride all to match, so a forgotten buffer forces the next call through whatever offset and
// stride still hold.
void D3DApiForgetUnbound() {
    QoD3DStateCacheBlock& c = QoD3DStateCache;
    c.indexBuffer = kQoCacheNone;
    for (QoCacheWord& b : c.streamBuffer)
        b = kQoCacheNone;
}

// At shader level 0 the software processing flag is added to the caller's usage bits; at other
// levels they pass unchanged. Vertex and index buffers both go through here so that they agree.
uint32_t D3DApiBufferUsage(uint32_t usage) {
    return QoShaderLevel == 0 ? usage | gfx::kUsageSoftwareProcessing : usage;
}

}  // namespace

plat::Result QoD3DDrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertexData,
                                  uint32_t vertexStride) {
    // Drawing from user memory disturbs the device's own buffer bindings. Without forgetting them,
    // setting the same vertex buffer again afterwards would be skipped and the next ordinary draw
    // would lack its source.
    D3DApiForgetUnbound();
    // Counted before the device is looked up, so the counter shows draws requested, including
    // those answered with kInvalidCall.
    QoRndrCount(kQoCountDraws);
    D3DAPI_CALL(drawPrimitiveUP(type, primitiveCount, vertexData, vertexStride));
}

plat::Result QoD3DDrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t primitiveCount, const void* indexData,
                                         gfx::Format indexFormat, const void* vertexData,
                                         uint32_t vertexStride) {
    // Here the index binding matters as well as the streams, since the indices also come from user
    // memory. The same helper clears both.
    D3DApiForgetUnbound();
    QoRndrCount(kQoCountIndexedDraws);
    D3DAPI_CALL(drawIndexedPrimitiveUP(type, minIndex, numVertices, primitiveCount, indexData,
                                       indexFormat, vertexData, vertexStride));
}

plat::Result QoD3DCreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, gfx::Pool pool,
                                     gfx::VertexBuffer** out) {
    D3DAPI_CALL(createVertexBuffer(length, D3DApiBufferUsage(usage), fvf, pool, out));
}

plat::Result QoD3DCreateIndexBuffer(uint32_t length, uint32_t usage, gfx::Format format,
                                    gfx::Pool pool, gfx::IndexBuffer** out) {
    D3DAPI_CALL(createIndexBuffer(length, D3DApiBufferUsage(usage), format, pool, out));
}

plat::Result QoD3DEndScene() { D3DAPI_CALL(endScene()); }

// State block recording is not offered: the output is cleared so that the caller holds no stray
// pointer, and the answer is kInvalidCall without a device or kNotAvailable with one.
plat::Result QoD3DEndStateBlock(gfx::StateBlock** out) {
    if (out)
        *out = nullptr;
    if (!D3DApiDevice())
        return D3DApiKeep(plat::kInvalidCall);
    return D3DApiKeep(plat::kNotAvailable);
}

// Returns 0 without a device and leaves the last result alone, so 0 may mean either no device or
// no memory reported.
uint32_t QoD3DGetAvailableTextureMem() {
    gfx::Device* device = D3DApiDevice();
    return device ? device->getAvailableTextureMem() : 0;
}

uint32_t QoD3DGetNumberOfSwapChains() {
    gfx::Device* device = D3DApiDevice();
    return device ? device->getNumberOfSwapChains() : 0;
}

int32_t QoD3DGetSoftwareVertexProcessing() {
    gfx::Device* device = D3DApiDevice();
    return device && device->getSoftwareVertexProcessing() ? 1 : 0;
}

float QoD3DGetNPatchMode() { return 0.0f; }

int32_t QoD3DShowCursor(int32_t show) {
    // A quick exit without taking the lock. It is only a hint, since the device can change before
    // the lock is entered.
    if (!D3DApiDevice())
        return 0;
    QoCritSectEnter(QoDeviceLock);
    // Fetched again under the lock, because the pointer seen above may be out of date. The null
    // test is repeated for the same reason, and the lock is left on every path after it was
    // entered.
    gfx::Device* device = D3DApiDevice();
    const int32_t was = device && device->showCursor(show != 0) ? 1 : 0;
    QoCritSectLeave(QoDeviceLock);
    return was;
}

plat::Result QoD3DSetViewport(const gfx::Viewport* viewport) {
    return QoDeviceRecord.SetViewport(viewport);
}

plat::Result QoD3DDeviceManager::SetViewport(const gfx::Viewport* v) {
    // A null viewport is refused before anything is recorded, so the last result keeps its earlier
    // value. A missing device, by contrast, is recorded.
    if (!v)
        return plat::kInvalidCall;
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    const plat::Result r = D3DApiKeep(device->setViewport(v));
    // The values are copied into the manager's record, so the caller's structure need not outlive
    // the call.
    viewport = *v;
    return r;
}

// Sends four registers of four floats, so matrix must point to 16 floats and registers reg to reg
// + 3 are overwritten.
plat::Result QoD3DSetVSMatrix(uint32_t reg, const float* matrix) {
    D3DAPI_CALL(setVertexShaderConstantF(reg, matrix, 4));
}

// Uploads nine tightly packed floats as three registers, reg to reg + 2, one call per row because
// a register takes four floats while a row has three.
plat::Result QoD3DSetVSMatrix3(uint32_t reg, const float* rows) {
    gfx::Device* device = D3DApiDevice();
    if (!device || !rows)
        return D3DApiKeep(plat::kInvalidCall);
    plat::Result r = plat::kOk;
    for (uint32_t i = 0; i < 3; ++i) {
        // The fourth component is filler: the first float of the next row, or 0 for the last. Row
        // 0 sends floats 0, 1, 2, 3; row 1 sends 3, 4, 5, 6; row 2 sends 6, 7, 8 and 0. The test
        // on i keeps the last row from reading float 9, past the end of the input.
        const float v[4] = {rows[3 * i], rows[3 * i + 1], rows[3 * i + 2],
                            i < 2 ? rows[3 * i + 3] : 0.0f};
        r = device->setVertexShaderConstantF(reg + i, v, 1);
    }
    return D3DApiKeep(r);
}

// Passes on the count returned by release. Null gives 0 and is no error, so callers need not test
// first.
uint32_t QoD3DReleaseResource(gfx::Resource* resource) {
    return resource ? resource->release() : 0;
}

plat::Result QoD3DLockVertexBuffer(gfx::VertexBuffer* buffer, uint32_t offset, uint32_t size,
                                   void** data, uint32_t flags) {
    // Works on the buffer itself, so no device is looked up. A null buffer is recorded as
    // kInvalidCall, unlike a null texture in the texture functions below.
    if (!buffer)
        return D3DApiKeep(plat::kInvalidCall);
    return D3DApiKeep(buffer->lock(offset, size, data, flags));
}

plat::Result QoD3DLockIndexBuffer(gfx::IndexBuffer* buffer, uint32_t offset, uint32_t size,
                                  void** data, uint32_t flags) {
    if (!buffer)
        return D3DApiKeep(plat::kInvalidCall);
    return D3DApiKeep(buffer->lock(offset, size, data, flags));
}

plat::Result QoD3DTexLockRect(gfx::Texture* texture, uint32_t level, gfx::LockedRect* out,
                              const gfx::Rect* rect, uint32_t flags) {
    // A null texture returns kInvalidCall directly without recording it, so check the return value
    // here rather than QoD3DLastResult.
    if (!texture)
        return plat::kInvalidCall;
    return D3DApiKeep(texture->lockRect(level, out, rect, flags));
}

plat::Result QoD3DTexUnlockRect(gfx::Texture* texture, uint32_t level) {
    if (!texture)
        return plat::kInvalidCall;
    return D3DApiKeep(texture->unlockRect(level));
}

plat::Result QoD3DTexGetSurfaceLevel(gfx::Texture* texture, uint32_t level, gfx::Surface** out) {
    if (!texture)
        return plat::kInvalidCall;
    return D3DApiKeep(texture->getSurfaceLevel(level, out));
}

uint32_t QoD3DTexGetLevelCount(gfx::BaseTexture* texture) {
    return texture ? texture->getLevelCount() : 0;
}

// Returns out itself on success, so the call can be used in an expression, and null on failure.
// After a failed device call the reason is in the last result; after a null argument the last
// result is unchanged.
gfx::SurfaceDesc* QoD3DTexGetLevelDesc(gfx::Texture* texture, uint32_t level,
                                       gfx::SurfaceDesc* out) {
    if (!texture || !out)
        return nullptr;
    return plat::succeeded(D3DApiKeep(texture->getLevelDesc(level, out))) ? out : nullptr;
}

// ---------------------------------------------------------------------------
// The plain members

plat::Result QoD3DClear(uint32_t count, const gfx::Rect* rects, uint32_t flags, uint32_t colour,
                        float z, uint32_t stencil) {
    D3DAPI_CALL(clear(count, rects, flags, colour, z, stencil));
}
plat::Result QoD3DColorFill(gfx::Surface* surface, const gfx::Rect* rect, uint32_t colour) {
    D3DAPI_CALL(colorFill(surface, rect, colour));
}
plat::Result QoD3DCreateAdditionalSwapChain(gfx::PresentParameters* params, gfx::SwapChain** out) {
    D3DAPI_CALL(createAdditionalSwapChain(params, out));
}
plat::Result QoD3DCreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                    gfx::Format format, gfx::Pool pool, gfx::CubeTexture** out) {
    D3DAPI_CALL(createCubeTexture(edge, levels, usage, format, pool, out));
}
plat::Result QoD3DCreateDepthStencilSurface(uint32_t width, uint32_t height, gfx::Format format,
                                            uint32_t multiSample, uint32_t multiSampleQuality,
                                            bool discard, gfx::Surface** out) {
    D3DAPI_CALL(createDepthStencilSurface(width, height, format, multiSample, multiSampleQuality,
                                          discard, out));
}
plat::Result QoD3DCreateOffscreenPlainSurface(uint32_t width, uint32_t height, gfx::Format format,
                                              gfx::Pool pool, gfx::Surface** out) {
    D3DAPI_CALL(createOffscreenPlainSurface(width, height, format, pool, out));
}
plat::Result QoD3DCreatePixelShader(const void* code, size_t size, gfx::PixelShader** out) {
    D3DAPI_CALL(createPixelShader(code, size, out));
}
plat::Result QoD3DCreateRenderTarget(uint32_t width, uint32_t height, gfx::Format format,
                                     uint32_t multiSample, uint32_t multiSampleQuality,
                                     bool lockable, gfx::Surface** out) {
    D3DAPI_CALL(
        createRenderTarget(width, height, format, multiSample, multiSampleQuality, lockable, out));
}
plat::Result QoD3DCreateQuery(uint32_t type, gfx::Query** out) {
    D3DAPI_CALL(createQuery(type, out));
}
plat::Result QoD3DCreateStateBlock(uint32_t type, gfx::StateBlock** out) {
    D3DAPI_CALL(createStateBlock(type, out));
}
plat::Result QoD3DCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                gfx::Format format, gfx::Pool pool, gfx::Texture** out) {
    D3DAPI_CALL(createTexture(width, height, levels, usage, format, pool, out));
}
plat::Result QoD3DCreateVertexDeclaration(const gfx::VertexElement* elements,
                                          gfx::VertexDeclaration** out) {
    D3DAPI_CALL(createVertexDeclaration(elements, out));
}
plat::Result QoD3DCreateVertexShader(const void* code, size_t size, gfx::VertexShader** out) {
    D3DAPI_CALL(createVertexShader(code, size, out));
}
plat::Result QoD3DCreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t levels, uint32_t usage, gfx::Format format,
                                      gfx::Pool pool, gfx::VolumeTexture** out) {
    D3DAPI_CALL(createVolumeTexture(width, height, depth, levels, usage, format, pool, out));
}
plat::Result QoD3DDrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                       uint32_t numVertices, uint32_t startIndex,
                                       uint32_t primitiveCount) {
    // Uses the bindings already on the device, so the cache stays valid and, unlike the draws from
    // user memory, nothing is forgotten.
    QoRndrCount(kQoCountIndexedDraws);
    D3DAPI_CALL(drawIndexedPrimitive(type, baseVertexIndex, minIndex, numVertices, startIndex,
                                     primitiveCount));
}
plat::Result QoD3DDrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    QoRndrCount(kQoCountDraws);
    D3DAPI_CALL(drawPrimitive(type, startVertex, primitiveCount));
}
plat::Result QoD3DEvictManagedResources() { D3DAPI_CALL(evictManagedResources()); }
plat::Result QoD3DGetClipPlane(uint32_t index, float* out) {
    D3DAPI_CALL(getClipPlane(index, out));
}
plat::Result QoD3DGetClipStatus(gfx::ClipStatus* out) { D3DAPI_CALL(getClipStatus(out)); }
plat::Result QoD3DGetCreationParameters(gfx::CreationParameters* out) {
    D3DAPI_CALL(getCreationParameters(out));
}
plat::Result QoD3DGetCurrentTexturePalette(uint32_t* out) {
    D3DAPI_CALL(getCurrentTexturePalette(out));
}
plat::Result QoD3DGetDepthStencilSurface(gfx::Surface** out) {
    D3DAPI_CALL(getDepthStencilSurface(out));
}
plat::Result QoD3DGetDisplayMode(uint32_t swapChain, gfx::DisplayMode* out) {
    D3DAPI_CALL(getDisplayMode(swapChain, out));
}
plat::Result QoD3DGetFrontBufferData(uint32_t swapChain, gfx::Surface* dest) {
    D3DAPI_CALL(getFrontBufferData(swapChain, dest));
}
plat::Result QoD3DGetFVF(uint32_t* out) { D3DAPI_CALL(getFVF(out)); }
plat::Result QoD3DGetIndices(gfx::IndexBuffer** out) { D3DAPI_CALL(getIndices(out)); }
plat::Result QoD3DGetLight(uint32_t index, gfx::Light* out) { D3DAPI_CALL(getLight(index, out)); }
plat::Result QoD3DGetLightEnable(uint32_t index, bool* out) {
    D3DAPI_CALL(getLightEnable(index, out));
}
plat::Result QoD3DGetMaterial(gfx::Material* out) { D3DAPI_CALL(getMaterial(out)); }
plat::Result QoD3DGetPaletteEntries(uint32_t palette, gfx::PaletteEntry* out) {
    D3DAPI_CALL(getPaletteEntries(palette, out));
}
plat::Result QoD3DGetPixelShader(gfx::PixelShader** out) { D3DAPI_CALL(getPixelShader(out)); }
plat::Result QoD3DGetPixelShaderConstantB(uint32_t start, int32_t* out, uint32_t count) {
    D3DAPI_CALL(getPixelShaderConstantB(start, out, count));
}
plat::Result QoD3DGetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) {
    D3DAPI_CALL(getPixelShaderConstantF(start, out, count));
}
plat::Result QoD3DGetPixelShaderConstantI(uint32_t start, int32_t* out, uint32_t count) {
    D3DAPI_CALL(getPixelShaderConstantI(start, out, count));
}
plat::Result QoD3DGetRasterStatus(uint32_t swapChain, gfx::RasterStatus* out) {
    D3DAPI_CALL(getRasterStatus(swapChain, out));
}
// Asks the device, not the cache, and leaves the cache entry unchanged. The other state getters
// work the same way.
plat::Result QoD3DGetRenderState(uint32_t state, uint32_t* out) {
    D3DAPI_CALL(getRenderState(state, out));
}
plat::Result QoD3DGetRenderTarget(uint32_t index, gfx::Surface** out) {
    D3DAPI_CALL(getRenderTarget(index, out));
}
plat::Result QoD3DGetRenderTargetData(gfx::Surface* renderTarget, gfx::Surface* dest) {
    D3DAPI_CALL(getRenderTargetData(renderTarget, dest));
}
plat::Result QoD3DGetSamplerState(uint32_t sampler, uint32_t type, uint32_t* out) {
    D3DAPI_CALL(getSamplerState(sampler, type, out));
}
plat::Result QoD3DGetScissorRect(gfx::Rect* out) { D3DAPI_CALL(getScissorRect(out)); }
plat::Result QoD3DGetStreamSource(uint32_t stream, gfx::VertexBuffer** out, uint32_t* offset,
                                  uint32_t* stride) {
    D3DAPI_CALL(getStreamSource(stream, out, offset, stride));
}
plat::Result QoD3DGetStreamSourceFreq(uint32_t stream, uint32_t* out) {
    D3DAPI_CALL(getStreamSourceFreq(stream, out));
}
plat::Result QoD3DGetSwapChain(uint32_t index, gfx::SwapChain** out) {
    D3DAPI_CALL(getSwapChain(index, out));
}
plat::Result QoD3DGetTexture(uint32_t sampler, gfx::BaseTexture** out) {
    D3DAPI_CALL(getTexture(sampler, out));
}
plat::Result QoD3DGetTextureStageState(uint32_t stage, uint32_t type, uint32_t* out) {
    D3DAPI_CALL(getTextureStageState(stage, type, out));
}
plat::Result QoD3DGetTransform(uint32_t state, gfx::Matrix* out) {
    D3DAPI_CALL(getTransform(state, out));
}
plat::Result QoD3DGetVertexDeclaration(gfx::VertexDeclaration** out) {
    D3DAPI_CALL(getVertexDeclaration(out));
}
plat::Result QoD3DGetVertexShader(gfx::VertexShader** out) { D3DAPI_CALL(getVertexShader(out)); }
plat::Result QoD3DGetVertexShaderConstantB(uint32_t start, int32_t* out, uint32_t count) {
    D3DAPI_CALL(getVertexShaderConstantB(start, out, count));
}
plat::Result QoD3DGetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) {
    D3DAPI_CALL(getVertexShaderConstantF(start, out, count));
}
plat::Result QoD3DGetVertexShaderConstantI(uint32_t start, int32_t* out, uint32_t count) {
    D3DAPI_CALL(getVertexShaderConstantI(start, out, count));
}
plat::Result QoD3DLightEnable(uint32_t index, bool enable) {
    D3DAPI_CALL(lightEnable(index, enable));
}
plat::Result QoD3DMultiplyTransform(uint32_t state, const gfx::Matrix* matrix) {
    D3DAPI_CALL(multiplyTransform(state, matrix));
}
plat::Result QoD3DProcessVertices(uint32_t sourceStart, uint32_t destIndex, uint32_t vertexCount,
                                  gfx::VertexBuffer* dest, gfx::VertexDeclaration* declaration,
                                  uint32_t flags) {
    D3DAPI_CALL(processVertices(sourceStart, destIndex, vertexCount, dest, declaration, flags));
}
plat::Result QoD3DSetClipPlane(uint32_t index, const float* plane) {
    D3DAPI_CALL(setClipPlane(index, plane));
}
plat::Result QoD3DSetClipStatus(const gfx::ClipStatus* status) {
    D3DAPI_CALL(setClipStatus(status));
}
plat::Result QoD3DSetCurrentTexturePalette(uint32_t palette) {
    D3DAPI_CALL(setCurrentTexturePalette(palette));
}
plat::Result QoD3DSetCursorPosition(int32_t x, int32_t y, uint32_t flags) {
    gfx::Device* device = D3DApiDevice();
    if (!device)
        return D3DApiKeep(plat::kInvalidCall);
    // The result of this call is not used, so kOk means only that a device was there to receive
    // it.
    device->setCursorPosition(x, y, flags);
    return D3DApiKeep(plat::kOk);
}
plat::Result QoD3DSetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, gfx::Surface* image) {
    D3DAPI_CALL(setCursorProperties(hotSpotX, hotSpotY, image));
}
plat::Result QoD3DSetDialogBoxMode(bool enable) { D3DAPI_CALL(setDialogBoxMode(enable)); }
plat::Result QoD3DSetGammaRamp(uint32_t swapChain, uint32_t flags, const gfx::GammaRamp* ramp) {
    gfx::Device* device = D3DApiDevice();
    // The ramp is checked here because the device call gives no result to pass on; a null ramp is
    // reported as kInvalidCall instead.
    if (!device || !ramp)
        return D3DApiKeep(plat::kInvalidCall);
    device->setGammaRamp(swapChain, flags, ramp);
    return D3DApiKeep(plat::kOk);
}
plat::Result QoD3DGetGammaRamp(uint32_t swapChain, gfx::GammaRamp* out) {
    gfx::Device* device = D3DApiDevice();
    if (!device || !out)
        return D3DApiKeep(plat::kInvalidCall);
    device->getGammaRamp(swapChain, out);
    return D3DApiKeep(plat::kOk);
}
plat::Result QoD3DSetLight(uint32_t index, const gfx::Light* light) {
    D3DAPI_CALL(setLight(index, light));
}
plat::Result QoD3DSetMaterial(const gfx::Material* material) { D3DAPI_CALL(setMaterial(material)); }
plat::Result QoD3DSetNPatchMode(float segments) { D3DAPI_CALL(setNPatchMode(segments)); }
plat::Result QoD3DSetPaletteEntries(uint32_t palette, const gfx::PaletteEntry* entries) {
    D3DAPI_CALL(setPaletteEntries(palette, entries));
}
plat::Result QoD3DSetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    D3DAPI_CALL(setPixelShaderConstantB(start, data, count));
}
plat::Result QoD3DSetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    D3DAPI_CALL(setPixelShaderConstantF(start, data, count));
}
plat::Result QoD3DSetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    D3DAPI_CALL(setPixelShaderConstantI(start, data, count));
}
plat::Result QoD3DSetScissorRect(const gfx::Rect* rect) { D3DAPI_CALL(setScissorRect(rect)); }
plat::Result QoD3DSetSoftwareVertexProcessing(bool software) {
    D3DAPI_CALL(setSoftwareVertexProcessing(software));
}
plat::Result QoD3DSetStreamSourceFreq(uint32_t stream, uint32_t setting) {
    D3DAPI_CALL(setStreamSourceFreq(stream, setting));
}
plat::Result QoD3DSetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    D3DAPI_CALL(setTextureStageState(stage, type, value));
}
plat::Result QoD3DSetTransform(uint32_t state, const gfx::Matrix* matrix) {
    D3DAPI_CALL(setTransform(state, matrix));
}
plat::Result QoD3DSetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    D3DAPI_CALL(setVertexShaderConstantB(start, data, count));
}
plat::Result QoD3DSetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    D3DAPI_CALL(setVertexShaderConstantF(start, data, count));
}
plat::Result QoD3DSetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    D3DAPI_CALL(setVertexShaderConstantI(start, data, count));
}
plat::Result QoD3DStretchRect(gfx::Surface* source, const gfx::Rect* sourceRect, gfx::Surface* dest,
                              const gfx::Rect* destRect, uint32_t filter) {
    D3DAPI_CALL(stretchRect(source, sourceRect, dest, destRect, filter));
}
plat::Result QoD3DTestCooperativeLevel() { D3DAPI_CALL(testCooperativeLevel()); }
plat::Result QoD3DUpdateSurface(gfx::Surface* source, const gfx::Rect* sourceRect,
                                gfx::Surface* dest, const gfx::Point* destPoint) {
    D3DAPI_CALL(updateSurface(source, sourceRect, dest, destPoint));
}
plat::Result QoD3DUpdateTexture(gfx::BaseTexture* source, gfx::BaseTexture* dest) {
    D3DAPI_CALL(updateTexture(source, dest));
}
plat::Result QoD3DValidateDevice(uint32_t* passes) { D3DAPI_CALL(validateDevice(passes)); }

// ---------------------------------------------------------------------------
// The helpers' creators

plat::Result QoD3DXCreateRenderToSurface(uint32_t width, uint32_t height, gfx::Format format,
                                         bool depthStencil, gfx::Format depthStencilFormat,
                                         gfx::x::RenderToSurface** out) {
    // The device pointer goes to the helper without a null test here, as in the font and effect
    // creators below. Only the result is recorded.
    return D3DApiKeep(gfx::x::createRenderToSurface(D3DApiDevice(), width, height, format,
                                                    depthStencil, depthStencilFormat, out));
}
plat::Result QoD3DXCreateFont(int32_t height, uint32_t width, uint32_t weight, uint32_t mipLevels,
                              bool italic, const char* faceName, gfx::x::Font** out) {
    return D3DApiKeep(gfx::x::createFont(D3DApiDevice(), height, width, weight, mipLevels, italic,
                                         faceName, out));
}
plat::Result QoD3DXCreateEffectFromFile(const char* path, gfx::x::Effect** out) {
    return D3DApiKeep(gfx::x::createEffectFromFile(D3DApiDevice(), path, out));
}
plat::Result QoD3DXCreateEffect(const void* data, size_t size, gfx::x::Effect** out) {
    return D3DApiKeep(gfx::x::createEffect(D3DApiDevice(), data, size, out));
}
plat::Result QoD3DXCreateTextureFromFileInMemory(const void* bytes, size_t size,
                                                 gfx::Texture** out) {
    // The short form with default options and no image information; the device test and the
    // recording of the result happen in the longer form.
    return QoD3DXCreateTextureFromFileInMemoryEx(bytes, size, nullptr, out, nullptr);
}
plat::Result QoD3DXCreateTextureFromFileInMemoryEx(const void* bytes, size_t size,
                                                   const gfx::x::TextureOptions* options,
                                                   gfx::Texture** out, gfx::x::ImageInfo* info) {
    gfx::Device* device = D3DApiDevice();
    if (!device) {
        // Without a device the output is cleared when one was given, so a caller that looks only
        // at the pointer sees null instead of an old value.
        if (out)
            *out = nullptr;
        return D3DApiKeep(plat::kInvalidCall);
    }
    return D3DApiKeep(gfx::x::textureFromMemory(device, bytes, size, options, out, info));
}
plat::Result QoD3DXCreateCubeTextureFromFileInMemory(const void* bytes, size_t size,
                                                     gfx::CubeTexture** out) {
    gfx::Device* device = D3DApiDevice();
    if (!device) {
        if (out)
            *out = nullptr;
        return D3DApiKeep(plat::kInvalidCall);
    }
    // Calls the helper with null for options and image information, as there is no longer cube
    // variant to forward to.
    return D3DApiKeep(gfx::x::cubeTextureFromMemory(device, bytes, size, nullptr, out, nullptr));
}

// Puts the cache, sampler descriptions, caching switch, shader pointers and last result back to
// their starting values. The descriptions return to zero, not to the all ones of an invalidation.
// The device is not touched, so its real state may differ from what was set before.
void QoD3DApiResetForTests() {
    QoRndrStateCacheReset(&QoD3DStateCache);
    std::memset(QoRndrSamplerDescs, 0, sizeof QoRndrSamplerDescs);
    QoRndrStateCachingOn = 1;
    QoRndrCurrentPixelShader = nullptr;
    QoRndrCurrentVertexShader = nullptr;
    g_d3dApiLastResult.store(plat::kOk, std::memory_order_relaxed);
}

#undef D3DAPI_CALL

namespace {
// A request flag, not a lock: the asking side sets it and the side that uses the cache acts on it
// later.
std::atomic<bool> g_d3dForgetTextures{false};
}  // namespace

// Only raises the flag and leaves the cache alone, so it can be called from another thread without
// racing the setters on the plain cache words. Several requests before the next check merge into
// one.
void QoD3DForgetTexturesLater() { g_d3dForgetTextures.store(true, std::memory_order_release); }

void QoD3DForgetAskedTextures() {
    // Reads and clears the flag in one step, so a request made just after it stays set for the
    // next call instead of being lost. The acquire side pairs with the release store above, making
    // writes done before the request visible here.
    if (!g_d3dForgetTextures.exchange(false, std::memory_order_acq_rel))
        return;
    // Only texture entries are dropped, so the next QoD3DSetTexture for each cached sampler
    // reaches the device. This must run on the thread that uses the cache, since these writes are
    // not atomic.
    for (uint32_t i = 0; i < kQoCachedTextures; ++i)
        QoD3DStateCache.texture[i] = kQoCacheNone;
}
