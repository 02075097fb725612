/*
 * Sets up and holds the memory, materials, settings and locks that the particle code shares
 * through g_particleSystem. Start-up carves the pools from a caller's memory window, moves the
 * cursor past what it took, loads texture set 0 and then lays out the particle blocks, either in
 * the same window or in a range reserved beforehand. A reservation therefore has to come before
 * Particles_Init, and settings such as the rate scale after it, since it resets them. Each texture
 * set is one base material with variants derived from it, picked by a type's kind when drawing.
 */
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleVariants.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderattr.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "platform/os.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

// Constant initialisation means the state is ready before any constructor runs at program start,
// so early callers such as Particles_ReserveBlocks find it zeroed.
constinit ParticleSystemState g_particleSystem = {};

namespace {

// One derived material of a texture set: source slot (-1: the base from
// the texture), blend mode, depth mode, option c, flag, sort layer (0: the
// one the material system derives).
struct ParticleSystemDerived {
    int8_t source;
    int8_t blend;
    int8_t depth;
    int8_t optionC;
    int8_t flag;
    int16_t sortLayer;
};

// Slots 6 and 9 stay empty; slot 7 is made apart (no texture).
constexpr int8_t kParticleSystemNone = -2;
// A source has to be a slot with a lower number, since the set is built in rising order: slot 10
// derives from slot 2 and slot 11 from slot 3. Entry 0 only describes the base, which the building
// loop does not read.
constexpr ParticleSystemDerived kParticleSystemSlots[kParticleSetMaterials] = {
    {-1, 2, 1, 0, 1, 0},
    {0, 0, 3, 0, 1, 0},
    {0, 1, 1, 1, 1, 0},
    {0, 3, 1, 1, 1, 0},
    {0, 1, 1, 1, 0, 0},
    {0, 2, 1, 1, 0, 0},
    {kParticleSystemNone, 0, 0, 0, 0, 0},
    {kParticleSystemNone, 0, 0, 0, 0, 0},
    {0, 6, 0, 1, 0, 0},
    {kParticleSystemNone, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 0, 0},
    {3, 3, 1, 1, 0, 0},
    {0, 2, 1, 1, 1, 0},
    {0, 1, 1, 1, 1, 0},
    {0, 3, 1, 1, 1, 0},
    {0, 2, 1, 1, 1, 176},
    {0, 1, 1, 1, 1, 176},
    {0, 3, 1, 1, 1, 176},
};

// What a particle material's generated shader draws: its texture as layer
// 0 times the vertex colour (the particle's colour, lit already where the
// type is lit) and a white diffuse, unlit, both faces (an orientation
// matrix may turn a quad away from the camera).
void ParticleSystem_drawTexture(QoMaterial* m, int32_t texture) {
    m->textureHandle = texture;
    m->shaderAttr.layerTexture[0] = texture;
    QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
    QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    QoMtlSetCullMode(m, 2);
}

// Rounds up to a multiple of `to`, which must be a power of two for the mask to work: 130 aligned
// to 16 gives 145 with the low four bits cleared, so 144.
uintptr_t ParticleSystem_align(uintptr_t at, uintptr_t to) { return (at + to - 1) & ~(to - 1); }

// Takes `bytes` from the window, aligned; null when it does not fit.
void* ParticleSystem_take(uintptr_t* at, uintptr_t end, uint64_t bytes, uintptr_t align) {
    const uintptr_t start = ParticleSystem_align(*at, align);
    // The first test catches an alignment that wrapped past the top of the address range. The size
    // is compared with the room left, not added to the start, so a huge size cannot overflow. On
    // failure the cursor has not moved.
    if (start < *at || start > end || bytes > uint64_t(end - start))
        return nullptr;
    *at = start + uintptr_t(bytes);
    return reinterpret_cast<void*>(start);
}

// Rounds the size up to 16 so that blocks laid end to end all keep the alignment of the first: 100
// bytes would become 112.
uint32_t ParticleSystem_blockBytes(int32_t slots) {
    const uint32_t bytes = uint32_t(kParticleBlockHeader + slots * kParticleSlotBytes);
    return (bytes + 15u) & ~15u;
}

// The block builder: the header and every slot filled with the empty
// pattern.
void ParticleSystem_formatBlock(void* block, int32_t slots, uint32_t bytes) {
    auto* header = static_cast<ParticleBlockHeader*>(block);
    // Clearing first gives the header fields not set below a known value. The slots are then given
    // the key rate of 32768 that the spawners also use for a type without a life, so an unused
    // slot counts as dead.
    std::memset(header, 0, sizeof *header);
    header->slots = slots;
    header->bytes = int32_t(bytes);
    header->last = 1;
    header->tag = kQoParticleChunkLast;
    Particle* slot = Particles_BlockSlots(block);
    for (int32_t i = 0; i < slots; ++i)
        slot[i] = Particle{{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, 32768.0f};
}

// The 128 bytes at each end cover what alignment may use up: Particles_ReserveBlocks aligns the
// start to 128 and Particles_AllocBlocks each part to 16. The products are formed in 64 bits so
// that large counts do not overflow.
uint64_t ParticleSystem_blockRangeBytes(int32_t blocks, int32_t large) {
    return 128u + uint64_t(kParticleBakedTables) * kParticleBakedTableBytes +
           uint64_t(blocks) * ParticleSystem_blockBytes(kParticleBlockSlots) +
           uint64_t(large) * ParticleSystem_blockBytes(kParticleLargeBlockSlots) + 128u;
}

// The carved pools: what Particles_Init takes from the window, in order.
struct ParticleSystemCarve {
    ParticleExpiry* expiries;
    ParticleExpiry** expiryStack;
    void** blockStack;
    void** largeStack;
    ParticleDrawNode* nodes;
    ParticleEmitter* emitters;
    int16_t* emitterStack;
    ParticleType* store;
    ParticleType** table;
    ParticleHitEntry* hits[2];
    ParticleVariantEntry* variants;
};

// Works on the caller's own copy of the cursor, so a failure halfway leaves the real window
// untouched.
bool ParticleSystem_carve(uintptr_t* at, uintptr_t end, int32_t blocks, int32_t large,
                          int32_t emitters, int32_t types, ParticleSystemCarve* out) {
    const int32_t all = blocks + large;
    const auto take = [&](uint64_t bytes, uintptr_t align) {
        return ParticleSystem_take(at, end, bytes, align);
    };
    // Two expiry records are made for each block, small or large.
    out->expiries = static_cast<ParticleExpiry*>(take(sizeof(ParticleExpiry) * 2u * all, 16));
    out->expiryStack = static_cast<ParticleExpiry**>(take(sizeof(void*) * 2u * all, 8));
    out->blockStack = static_cast<void**>(take(sizeof(void*) * uint64_t(blocks), 8));
    out->largeStack = static_cast<void**>(take(sizeof(void*) * uint64_t(large), 8));
    out->nodes = static_cast<ParticleDrawNode*>(take(sizeof(ParticleDrawNode) * uint64_t(all), 8));
    out->emitters =
        static_cast<ParticleEmitter*>(take(sizeof(ParticleEmitter) * uint64_t(emitters), 16));
    out->emitterStack = static_cast<int16_t*>(take(sizeof(int16_t) * uint64_t(emitters), 2));
    out->store = static_cast<ParticleType*>(take(sizeof(ParticleType) * uint64_t(types), 8));
    out->table = static_cast<ParticleType**>(take(sizeof(void*) * uint64_t(types), 8));
    void** baked = static_cast<void**>(take(sizeof(void*) * kParticleBakedTables, 8));
    out->hits[0] =
        static_cast<ParticleHitEntry*>(take(sizeof(ParticleHitEntry) * uint64_t(emitters), 2));
    out->hits[1] =
        static_cast<ParticleHitEntry*>(take(sizeof(ParticleHitEntry) * uint64_t(emitters), 2));
    out->variants = static_cast<ParticleVariantEntry*>(
        take(sizeof(ParticleVariantEntry) * kParticleVariantCache, 8));
    // The results are tested together at the end, because a small pool may still fit after a
    // larger one has failed. The block stacks may be null when their count is zero.
    return out->expiries && out->expiryStack && (out->blockStack || !blocks) &&
           (out->largeStack || !large) && out->nodes && out->emitters && out->emitterStack &&
           out->store && out->table && baked && out->hits[0] && out->hits[1] && out->variants;
}

// Used by Particles_Init and by the test reset, so both start from the same defaults. Values set
// by the module's setters before Particles_Init are overwritten here, apart from the seed.
void ParticleSystem_resetValues(ParticleSystemState& s) {
    s.rateScale = 1.0f;
    s.rateScaleSwitch = 0;
    s.timeStep = 1.0f / 60.0f;
    s.visibilityMask = 4;
    s.areaId = 0;
    s.byteASwitch = 0;
    s.resortCountdown = 6;
    s.refreshCountdown = 3;
    s.resortLayer = 0;
    s.editorSelection = -1;
}

}  // namespace

// Has to cover everything ParticleSystem_carve takes plus the block range; a pool added there
// needs its size added here, or a window of this size will be too small. The constants added are
// slack for alignment. The block range is counted even if the blocks were reserved elsewhere.
uint64_t Particles_InitBytes(int32_t blocks, int32_t large, int32_t emitters, int32_t types) {
    const uint64_t all = uint64_t(blocks) + uint64_t(large);
    return 256u + sizeof(ParticleExpiry) * 2u * all + sizeof(void*) * 2u * all +
           sizeof(void*) * all + sizeof(ParticleDrawNode) * all +
           sizeof(ParticleEmitter) * uint64_t(emitters) + sizeof(int16_t) * uint64_t(emitters) +
           (sizeof(ParticleType) + sizeof(void*)) * uint64_t(types) +
           sizeof(void*) * kParticleBakedTables + 2u * sizeof(ParticleHitEntry) * emitters +
           sizeof(ParticleVariantEntry) * kParticleVariantCache + 64u +
           ParticleSystem_blockRangeBytes(blocks, large);
}

bool Particles_ReserveBlocks(uintptr_t* cursor, uintptr_t* end, int32_t blocks,
                             int32_t largeBlocks) {
    ParticleSystemState& s = g_particleSystem;
    if (!cursor || !end || blocks < 0 || largeBlocks < 0)
        return false;
    // The cursor and the state change only after the room has been checked, so a refused
    // reservation leaves both as they were.
    uintptr_t at = ParticleSystem_align(*cursor, 128);
    const uint64_t bytes = ParticleSystem_blockRangeBytes(blocks, largeBlocks);
    if (at < *cursor || at > *end || bytes > uint64_t(*end - at)) {
        QoError("Particles: no room to reserve %d blocks", blocks + largeBlocks);
        return false;
    }
    s.reserved = 1;
    s.reservedStart = at;
    s.reservedEnd = at + uintptr_t(bytes);
    // These counts win over the ones later passed to Particles_Init, which reads them back while
    // the reserved flag is set.
    s.blockTotal = blocks;
    s.largeTotal = largeBlocks;
    *cursor = s.reservedEnd;
    return true;
}

// Fills stacks and pools that Particles_Init has carved, so it must not run before that. Init
// skips it while the system is suspended, and the blocks then have to be laid out by a later call.
// With a reservation the two arguments are not used and may be null.
bool Particles_AllocBlocks(uintptr_t* cursor, uintptr_t* end) {
    ParticleSystemState& s = g_particleSystem;
    uintptr_t at = 0;
    uintptr_t limit = 0;
    if (s.reserved) {
        at = s.reservedStart;
        limit = s.reservedEnd;
    } else {
        if (!cursor || !end)
            return false;
        at = *cursor;
        limit = *end;
    }
    s.blockBytes = ParticleSystem_blockBytes(kParticleBlockSlots);
    s.largeBytes = ParticleSystem_blockBytes(kParticleLargeBlockSlots);
    const uintptr_t start = at;
    void* baked = ParticleSystem_take(
        &at, limit, uint64_t(kParticleBakedTables) * kParticleBakedTableBytes, 16);
    void* blocks = ParticleSystem_take(&at, limit, uint64_t(s.blockTotal) * s.blockBytes, 16);
    void* large = ParticleSystem_take(&at, limit, uint64_t(s.largeTotal) * s.largeBytes, 16);
    // A null range is accepted when its count is zero.
    if (!baked || (!blocks && s.blockTotal) || (!large && s.largeTotal)) {
        QoError("Particles: no room for the particle blocks");
        return false;
    }
    // Reserved memory was already taken off the window when it was set aside, so the cursor moves
    // only in the other case.
    if (!s.reserved)
        *cursor = at;
    (void)start;
    ParticlesBufferStack& stack = g_particlesBuffers;
    for (int32_t i = 0; i < kParticleBakedTables; ++i)
        stack.buffers[i] = static_cast<uint8_t*>(baked) + size_t(i) * kParticleBakedTableBytes;
    // A count of zero means no buffer is handed out yet; the pointers above stay in place.
    stack.count = 0;
    for (int32_t i = 0; i < s.blockTotal; ++i) {
        void* b = static_cast<uint8_t*>(blocks) + size_t(i) * s.blockBytes;
        ParticleSystem_formatBlock(b, kParticleBlockSlots, s.blockBytes);
        // Every block is put on its stack, and with the used counts set to zero below the whole
        // stack is free.
        s.blockStack[i] = b;
    }
    for (int32_t i = 0; i < s.largeTotal; ++i) {
        void* b = static_cast<uint8_t*>(large) + size_t(i) * s.largeBytes;
        ParticleSystem_formatBlock(b, kParticleLargeBlockSlots, s.largeBytes);
        s.largeStack[i] = b;
    }
    s.blocksUsed = 0;
    s.largeUsed = 0;
    // Records and their pointers are reset together, so expiries or draw lists from an earlier
    // layout cannot refer to blocks that have just been formatted again.
    for (int32_t i = 0; i < s.expiryTotal; ++i) {
        s.expiries[i] = ParticleExpiry{};
        s.expiryStack[i] = &s.expiries[i];
    }
    s.expiryUsed = 0;
    s.expiryLists[0] = s.expiryLists[1] = nullptr;
    for (int32_t i = 0; i < s.nodeTotal; ++i)
        s.nodes[i] = ParticleDrawNode{};
    // The reference to the pointer is needed, since a copy would leave the array of layers
    // unchanged.
    for (ParticleDrawNode*& layer : s.layers)
        layer = nullptr;
    return true;
}

bool Particles_Init(uintptr_t* cursor, uintptr_t* end, const char* textureName, int32_t blocks,
                    int32_t largeBlocks, int32_t emitterCount, int32_t typeCount) {
    ParticleSystemState& s = g_particleSystem;
    // The limit of 32767 comes from the indices: emitter numbers are stored as int16_t in the free
    // stack and the hit lists, and type numbers in the expiry records.
    if (!cursor || !end || blocks < 0 || largeBlocks < 0 || emitterCount < 1 ||
        emitterCount > 32767 || typeCount < 1 || typeCount > 32767) {
        QoError("Particles_Init: bad arguments");
        return false;
    }
    // Kept so that a failure after the pools were taken can give the whole window back to the
    // caller.
    const uintptr_t cursorBefore = *cursor;
    // 1. Block counts from the arguments unless reserved ahead of time.
    if (s.reserved) {
        blocks = s.blockTotal;
        largeBlocks = s.largeTotal;
    }
    // 2. The pools, in order.
    uintptr_t at = ParticleSystem_align(*cursor, 16);
    // Nothing in the shared state changes before the carving has succeeded, so a window that is
    // too small leaves the old state in place.
    ParticleSystemCarve c = {};
    if (!ParticleSystem_carve(&at, *end, blocks, largeBlocks, emitterCount, typeCount, &c)) {
        QoError("Particles_Init: the window is too small for the particle pools");
        return false;
    }
    // The state is wiped in one assignment, so whatever must outlive a restart is saved first: the
    // reservation, the suspended flag and the seed.
    const uint8_t reserved = s.reserved;
    const uintptr_t reservedStart = s.reservedStart, reservedEnd = s.reservedEnd;
    const uint8_t suspended = s.suspended;
    const uint32_t seed = s.seed;
    s = ParticleSystemState{};
    s.reserved = reserved;
    s.reservedStart = reservedStart;
    s.reservedEnd = reservedEnd;
    s.suspended = suspended;
    s.seed = seed;
    s.expiries = c.expiries;
    s.expiryStack = c.expiryStack;
    // Must agree with the number of records in ParticleSystem_carve, or the loops over the pool
    // would run past its end.
    s.expiryTotal = 2 * (blocks + largeBlocks);
    s.blockStack = c.blockStack;
    s.blockTotal = blocks;
    s.largeStack = c.largeStack;
    s.largeTotal = largeBlocks;
    s.nodes = c.nodes;
    s.nodeTotal = blocks + largeBlocks;
    s.emitters = c.emitters;
    s.emitterStack = c.emitterStack;
    s.emitterTotal = emitterCount;
    s.hitLists[0] = c.hits[0];
    s.hitLists[1] = c.hits[1];
    s.variants = c.variants;
    ParticleSystem_resetValues(s);
    // 3. Cleared pools; hit lists {i, 3}.
    for (int32_t i = 0; i < emitterCount; ++i) {
        ::new (static_cast<void*>(&s.emitters[i])) ParticleEmitter();
        s.emitterStack[i] = 0;
        for (ParticleHitEntry* list : s.hitLists)
            list[i] = ParticleHitEntry{int16_t(i), 3};
    }
    s.hitLengths[0] = s.hitLengths[1] = emitterCount;
    std::memset(static_cast<void*>(c.store), 0, sizeof(ParticleType) * size_t(typeCount));
    for (int32_t i = 0; i < typeCount; ++i)
        c.table[i] = nullptr;
    for (int32_t i = 0; i < kParticleVariantCache; ++i)
        s.variants[i] = ParticleVariantEntry{0, 0.0f, -1, -1};
    // 4. The built-in type in entry 0; texture set 0.
    Particles_FillNullType(&c.store[0]);
    // The store holds the types and the table points to them by index. One entry is in use at this
    // point, the built-in type.
    g_particleTypeTable = ParticleTypeTable{c.table, typeCount, c.store, 1};
    c.table[0] = &c.store[0];
    *cursor = at;
    // The result is not checked: start-up goes on without a texture, and Particles_TypeMaterial
    // then returns null until set 0 is loaded.
    Particles_LoadTextureSet(0, cursor, end, textureName);
    // 5. Entry 0's texture values biased; no baked tables.
    for (float& v : c.store[0].textureRect)
        v += kParticleTextureBias;
    for (int32_t i = 0; i < typeCount; ++i)
        c.store[i].bakedTable = nullptr;
    // 6. The blocks, baked tables and the expiry and node pools.
    g_particlesBuffers.count = 0;
    // While suspended no blocks are laid out, and start-up still succeeds with the pools alone.
    if (!s.suspended && !Particles_AllocBlocks(cursor, end)) {
        // Nothing of a start-up that failed stays in use.
        s.initialised = 0;
        s.emitters = nullptr;
        s.emitterTotal = 0;
        s.nodes = nullptr;
        s.nodeTotal = 0;
        s.blockTotal = s.largeTotal = s.expiryTotal = 0;
        g_particleTypeTable = ParticleTypeTable{nullptr, 0};
        *cursor = cursorBefore;
        return false;
    }
    // 7. Every emitter free.
    for (int32_t i = 0; i < emitterCount; ++i) {
        // The free stack holds each emitter number once, and with emittersUsed at zero all of them
        // are free. An ownIndex of -1 marks an emitter that is not in use.
        s.emitterStack[i] = int16_t(i);
        s.emitters[i].type = 0;
        s.emitters[i].ownIndex = -1;
    }
    s.emittersUsed = 0;
    // 8. The fixed particle orientation.
    QoMtxSetIdentity(&s.fixedOrient);
    // Angles have 65536 units to a turn, so 0xC000 is 49152, three quarters of a turn or -90
    // degrees.
    VuMtxRotateX(&s.fixedOrient, 0xC000);
    // 9. Ready; no camera points.
    s.initialised = 1;
    Particles_ClearCameraPoints();
    // The frame end rebases the particle clocks.
    QoSetFrameEndCallback(Particles_CheckClockRebase);
    return true;
}

bool Particles_InitForBoot(uintptr_t* cursor, uintptr_t* end) {
    const int32_t blocks = kParticlesAltPlatform ? kParticleBlocksAlt : kParticleBlocks;
    if (!Particles_Init(cursor, end, "stuff\\particle", blocks, kParticleLargeBlocks,
                        kParticleEmitterCount, kParticleTypeCount))
        return false;
    // Has to follow Particles_Init, which sets the rate scale back to 1.
    if (kParticlesAltPlatform)
        Particles_SetRateScale(4.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Texture sets

QoMaterial* Particles_MakeTextureMaterial(const char* name, int32_t* textureOut) {
    // Cleared before anything can fail, so a caller that gets null back also reads a texture of 0.
    if (textureOut)
        *textureOut = 0;
    if (!name || !name[0])
        return nullptr;
    int32_t texture = QoTexLoadDDSFile(name);
    // A name without a dot is tried again with the extension added, so "stuff\\particle" becomes
    // "stuff\\particle.dds". A name with a dot is tried once, as given.
    if (!texture && !std::strchr(name, '.')) {
        char path[128];
        const int n = std::snprintf(path, sizeof path, "%s.dds", name);
        // snprintf returns the length it wanted to write, so a value of 128 or more means the path
        // was cut short and is not tried.
        if (n > 0 && n < int(sizeof path))
            texture = QoTexLoadDDSFile(path);
    }
    if (!texture)
        return nullptr;
    QoMaterial* m = QoMtlCreate(-1, 0);
    if (!m) {
        // The texture was loaded for this material alone and is handed to nobody when the material
        // cannot be made, so it is released here.
        QoTexReleaseDDS(texture);
        return nullptr;
    }
    ParticleSystem_drawTexture(m, texture);
    QoMtlSetBlendMode(m, 2);
    QoMtlSetDepthMode(m, 1);
    m->inputs.furtherFlags = uint8_t(m->inputs.furtherFlags | 0x10);
    QoMtlUpdate(m);
    if (textureOut)
        *textureOut = texture;
    return m;
}

QoMaterial* Particles_DeriveMaterial(const QoMaterial* source, int32_t flag, int32_t blendMode,
                                     int32_t depthMode, int32_t optionC) {
    if (!source)
        return nullptr;
    // Builds a new material and takes over just the texture and the r, g and b values; the other
    // settings of the source are not inherited. A null source gives null, so a failed slot leaves
    // the slots derived from it empty too.
    QoMaterial* m = QoMtlCreate(-1, 0);
    if (!m)
        return nullptr;
    ParticleSystem_drawTexture(m, source->textureHandle);
    m->r = source->r;
    m->g = source->g;
    m->b = source->b;
    // 0.999 * 255 is 254.7 and the cast cuts it to 254, so with the alpha test on, the reference
    // lies just below full opacity.
    m->alphaRef = uint8_t(0.999f * 255.0f);
    QoMtlSetBlendMode(m, blendMode);
    QoMtlSetDepthMode(m, depthMode);
    // Option c: the alpha test against the reference; the flag: fog.
    QoMtlSetAlphaTestMode(m, optionC ? 1 : 0);
    if (flag)
        m->inputs.furtherFlags = uint8_t(m->inputs.furtherFlags | 0x10);
    return QoMtlUpdate(m);
}

// The two window arguments are ignored: nothing here takes memory from the window.
bool Particles_LoadTextureSet(int32_t set, uintptr_t*, uintptr_t*, const char* name) {
    ParticleSystemState& s = g_particleSystem;
    if (set < 0 || set >= kParticleTextureSets) {
        QoWarning("Particles: texture set %d refused (0 to 4)", set);
        return false;
    }
    ParticleTextureSet& ts = s.sets[set];
    int32_t texture = 0;
    QoMaterial* base = Particles_MakeTextureMaterial(name, &texture);
    if (!base) {
        // Set 0 draws every type; a further set that is missing falls back to it.
        if (set == 0)
            QoWarning("Particles: texture \"%s\" of set 0 did not load", name ? name : "");
        return false;
    }
    // The old set is cleared only once the new base material exists, so a failed load leaves the
    // set as it was.
    ts = ParticleTextureSet{};
    ts.texture = texture;
    ts.materials[0] = base;
    for (int32_t i = 1; i < kParticleSetMaterials; ++i) {
        const ParticleSystemDerived& d = kParticleSystemSlots[i];
        // This slot has its own blend mode, a lower alpha reference (0.25 * 255 cut to 63) and no
        // texture. Its sort layer is written after QoMtlUpdate, so that the layer the material
        // system derives does not replace it.
        if (i == 7) {
            QoMaterial* plain = QoMtlCreate(-1, 0);
            if (plain) {
                QoMtlSetBlendMode(plain, 1);
                plain->alphaRef = uint8_t(0.25f * 255.0f);
                QoMtlUpdate(plain);
                plain->sortLayer = 151;
            }
            ts.materials[i] = plain;
            continue;
        }
        // Skipped slots keep the null from the clearing above, so a type of such a kind gets no
        // material.
        if (d.source == kParticleSystemNone)
            continue;
        QoMaterial* m =
            Particles_DeriveMaterial(ts.materials[d.source], d.flag, d.blend, d.depth, d.optionC);
        if (m && d.sortLayer)
            m->sortLayer = d.sortLayer;
        ts.materials[i] = m;
    }
    ts.extra = Particles_DeriveMaterial(base, 0, 0, 0, 1);
    ts.loaded = 1;
    // Counted afresh instead of raised by one, so loading the same set twice does not count it
    // twice.
    s.setsLoaded = 0;
    for (const ParticleTextureSet& other : s.sets)
        s.setsLoaded += other.loaded;
    return true;
}

// Falls back step by step: a set number out of range or a set not loaded becomes set 0, and a kind
// beyond the table becomes kind 0. The result can still be null, for kinds 6 and 9 or when set 0
// has not loaded, so callers have to check.
QoMaterial* Particles_TypeMaterial(const ParticleType* type) {
    if (!type)
        return nullptr;
    const ParticleSystemState& s = g_particleSystem;
    int32_t set = type->textureSet < kParticleTextureSets ? type->textureSet : 0;
    if (!s.sets[set].loaded)
        set = 0;
    const int32_t kind = type->kind < kParticleSetMaterials ? type->kind : 0;
    return s.sets[set].materials[kind];
}

void Particles_InitScreenMaterial(int32_t screenW, int32_t screenH, int32_t targetW,
                                  int32_t targetH) {
    ParticleSystemState& s = g_particleSystem;
    // Made once: later calls with other sizes change nothing until Particles_FreeScreenMaterial
    // has run. The size test also keeps the divisions below away from zero.
    if (s.screenMaterial || targetW <= 0 || targetH <= 0)
        return;
    QoMaterial* m = QoMtlCreate(-1, 0);
    if (!m)
        return;
    m->kind = 151;
    // The offsets give the last screen pixel as a share of the target: a screen 640 wide in a
    // target 1024 wide gives 639 / 1024, about 0.624.
    m->layerUvOffset[0][0] = float(screenW - 1) / float(targetW);
    m->layerUvOffset[0][1] = float(screenH - 1) / float(targetH);
    s.screenMaterial = QoMtlUpdate(m);
}

void Particles_FreeScreenMaterial() {
    ParticleSystemState& s = g_particleSystem;
    if (s.screenMaterial)
        QoMtlRelease(s.screenMaterial);
    // Setting it to null lets Particles_InitScreenMaterial make a new one, for instance after a
    // change of size.
    s.screenMaterial = nullptr;
    // No material goes on drawing from the released copy.
    for (ParticleTextureSet& set : s.sets)
        if (QoMaterial* m = set.materials[kParticleLargeKind])
            m->linkedMaterial = nullptr;
}

// ---------------------------------------------------------------------------
// Module values

void Particles_SetSeed(uint32_t seed) { g_particleSystem.seed = seed; }
uint32_t Particles_GetSeed() { return g_particleSystem.seed; }
// Scales below 1 are raised to 1, so 0.5 is stored as 1. A NaN also ends up as 1, because the
// comparison fails.
void Particles_SetRateScale(float scale) {
    g_particleSystem.rateScale = scale > 1.0f ? scale : 1.0f;
}
void Particles_SetRateScaleSwitch(uint8_t on) { g_particleSystem.rateScaleSwitch = on; }
void Particles_SetTimeStep(float step) { g_particleSystem.timeStep = step; }
void Particles_SetVisibilityMask(int32_t mask) { g_particleSystem.visibilityMask = mask; }
void Particles_SetAreaId(int32_t area) { g_particleSystem.areaId = area; }
void Particles_SetByteASwitch(uint8_t on) { g_particleSystem.byteASwitch = on; }

// ---------------------------------------------------------------------------
// Locks: the flags are tested and set atomically and waited on with a 1 ms
// sleep; every caller runs on the main thread, so a flag found set can only
// have been left set: after a second of waiting it is reported and taken.

namespace {
template <typename T>
void ParticleSystem_spin(T* flag) {
    // The exchange sets the flag and returns its old value in one step: 0 means it was free and is
    // now held. The flag may be a plain integer of either width, which is why this is a template.
    std::atomic_ref<T> word(*flag);
    for (int32_t tries = 0; word.exchange(1, std::memory_order_acquire) != 0; ++tries) {
        // A thousand tries of at least 1 ms each make up the second of waiting. The failed
        // exchange has already left the flag at 1, so returning here counts as holding it. The
        // lock does not nest: taking it twice without a release runs into this wait.
        if (tries == 1000) {
            QoError("Particles: a busy flag was left set; taken over");
            return;
        }
        plat::os::sleepMs(1);
    }
}
}  // namespace

// A null flag is ignored here and in the matching unlock, so callers without one need no test of
// their own.
void Particles_LockFlag(uint8_t* flag) {
    if (flag)
        ParticleSystem_spin(flag);
}

void Particles_UnlockFlag(uint8_t* flag) {
    if (flag)
        std::atomic_ref<uint8_t>(*flag).store(0, std::memory_order_release);
}

void Particles_LockExpiry() { ParticleSystem_spin(&g_particleSystem.expiryLock); }

// The release store pairs with the acquire in ParticleSystem_spin, so changes made to the expiry
// lists under the lock are visible to whoever takes it next.
void Particles_UnlockExpiry() {
    std::atomic_ref<uint32_t>(g_particleSystem.expiryLock).store(0, std::memory_order_release);
}

namespace {
constinit uint8_t* g_particleSystemTestArena = nullptr;
}

void ParticleSystemResetForTests() {
    g_particleSystem = ParticleSystemState{};
    ParticleRuntimeResetForTests();
    ParticleVariantsResetForTests();
    g_particlesClocks = ParticlesClocks{};
    ParticleSystem_resetValues(g_particleSystem);
    // The type table and the baked buffers point into the arena, so they are cleared before it is
    // deleted. Without an arena the two are left alone.
    if (g_particleSystemTestArena) {
        g_particleTypeTable = ParticleTypeTable{nullptr, 0};
        g_particlesBuffers = ParticlesBufferStack{};
        delete[] g_particleSystemTestArena;
        g_particleSystemTestArena = nullptr;
    }
}

void ParticlesStartForTests(int32_t types) {
    // Resetting first frees the arena of an earlier start, so tests can call this repeatedly
    // without leaking.
    ParticleSystemResetForTests();
    constexpr int32_t kBlocks = 64, kLarge = 8, kEmitters = 64, kTypes = 64;
    // The size is worked out from the same counts that go to Particles_Init, so the pools and the
    // blocks fit in the arena.
    const uint64_t bytes = Particles_InitBytes(kBlocks, kLarge, kEmitters, kTypes);
    g_particleSystemTestArena = new uint8_t[bytes];
    uintptr_t at = reinterpret_cast<uintptr_t>(g_particleSystemTestArena);
    uintptr_t end = at + uintptr_t(bytes);
    if (!Particles_Init(&at, &end, "", kBlocks, kLarge, kEmitters, kTypes))
        return;
    ParticleTypeTable& table = g_particleTypeTable;
    // Entry 0 is the built-in type, so test types begin at 1: asking for 2 gives "test01" and
    // "test02" and a count of 3. Requests beyond the table stop at its last entry, 63.
    for (int32_t i = 1; i <= types && i < table.size; ++i) {
        ParticleType* t = &table.store[i];
        Particles_FillNullType(t);
        std::snprintf(t->name, sizeof t->name, "test%02d", i);
        table.entries[i] = t;
        ++table.count;
        Particles_FixUpType(t);
    }
}
