// The particle system's pools and module state: start-up carves every pool
// once from a load cursor (the expiry records and their stack, the block
// stacks, the draw nodes, the emitters and their free stack, the type store
// and its pointer table, the baked-table stack, the two hit-test lists and
// the variant cache), then the blocks and the baked tables themselves.
// Nothing in the particle system allocates afterwards.
//
// Blocks, draw nodes and expiry lists: an emitter holds up to 32 blocks of
// particle slots; blocks it gives up keep their particles drawn through a
// free-running draw node until an expiry record hands them back. Draw nodes
// are listed per draw layer (0 to 5) in priority order; expiry records are
// listed by end time, list 0 on the world clock and list 1 on the screen
// clock.
//
// Everything runs on the main thread. The busy flags of types and emitters
// and the expiry-list flag are taken in the order type, emitter, expiry
// lists.
#pragma once

#include "davade/qo3d/qoparticle.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Maths/vumtx.h"

#include <cstddef>
#include <cstdint>

struct ParticleType;
struct ParticleEmitter;
struct QoMaterial;

constexpr int32_t kParticleTypeCount = 400;
constexpr int32_t kParticleEmitterCount = 256;
constexpr int32_t kParticleBlocks = 512;
constexpr int32_t kParticleBlocksAlt = 192;  // under the alternative-platform switch
constexpr int32_t kParticleLargeBlocks = 32;
constexpr int32_t kParticleBlockSlots = 32;
constexpr int32_t kParticleLargeBlockSlots = 12;  // blocks of kind-7 types
constexpr int32_t kParticleBlockHeader = 32;
constexpr int32_t kParticleSlotBytes = 32;
constexpr int32_t kParticleEmitterBlocks = 32;  // blocks one emitter holds at most
constexpr int32_t kParticleBakedTables = 64;
constexpr int32_t kParticleBakedTableBytes = 4272;
constexpr int32_t kParticleDrawLayers = 6;
constexpr int32_t kParticleTextureSets = 5;
constexpr int32_t kParticleSetMaterials = 18;
constexpr int32_t kParticleGroups = 32;
constexpr int32_t kParticleLevelGroup = 32;  // the group of types from a level library
constexpr int32_t kParticleVariantCache = 20;
constexpr float kParticleTextureBias = 524288.0f;
constexpr int32_t kParticleLargeKind = 7;

// The alternative-platform switch of the boot wrapper: fewer blocks and a
// particle rate scale of 4. Off on this platform.
constexpr bool kParticlesAltPlatform = false;

// One particle: its state at birth, written once by a spawner (only a
// bounce rewrites it). The engine's particle draw reads the records of a
// block as they are. An empty slot holds birth 0 and key rate 32768; a slot
// of a block back in its pool birth 1.0e10 and key rate 128.
using Particle = QoParticle;
static_assert(sizeof(Particle) == kParticleSlotBytes);
static_assert(offsetof(Particle, start) == 0);
static_assert(offsetof(Particle, birth) == 12);
static_assert(offsetof(Particle, velocity) == 16);
static_assert(offsetof(Particle, keyRate) == 28);

// The header of a block, which is the engine's particle chunk header: the
// tag ('N' more blocks follow, 'R' the last), the slot count, the link to the
// emitter's next block (written by the block-list update) and the bytes the
// block takes.
struct alignas(16) ParticleBlockHeader {
    uint8_t tag;
    uint8_t spare0[3];
    int32_t slots;              // 32, or 12 for a large block
    ParticleBlockHeader* next;  // the emitter's next block, null after the last
    int32_t bytes;              // header and slots
    uint8_t last;               // 1 for the last block of its list
    uint8_t spare[11];
};
static_assert(sizeof(ParticleBlockHeader) == kParticleBlockHeader);
static_assert(offsetof(ParticleBlockHeader, tag) == offsetof(QoParticleChunk, tag));
static_assert(offsetof(ParticleBlockHeader, slots) == offsetof(QoParticleChunk, count));
static_assert(offsetof(ParticleBlockHeader, next) == offsetof(QoParticleChunk, next));
static_assert(kParticleBlockHeader == offsetof(QoParticleChunk, particles));

// The slots of a block.
inline Particle* Particles_BlockSlots(void* block) {
    return reinterpret_cast<Particle*>(static_cast<ParticleBlockHeader*>(block) + 1);
}

struct ParticleDrawNode {
    void* block;  // first block of the batch; null: a free node
    ParticleType* type;
    ParticleEmitter* emitter;  // null for a free-running batch
    VuMtx matrix;              // placement of a free-running batch
    QoVec position;
    ParticleDrawNode* prev;
    ParticleDrawNode* next;
    uint16_t priority;  // higher first
};

struct ParticleExpiry {
    void* block;
    float endTime;
    int32_t kind;  // 2 (9 large) end at once, 0 (7 large) after the particles' life
    ParticleEmitter* emitter;
    ParticleExpiry* next;
    int16_t slot;
    float relTime;
    int16_t typeIndex;
    int16_t reserved;
    int16_t angle;
    float plane;
    float restitution;
};

enum : int32_t {
    kParticleExpiryEndNow = 2,
    kParticleExpiryEndNowLarge = 9,
    kParticleExpiryEndLife = 0,
    kParticleExpiryEndLifeLarge = 7,
};

struct ParticleHitEntry {
    int16_t emitter;
    uint8_t mask;
};

// A cached type variant (scaled or tinted copies, made at run time).
struct ParticleVariantEntry {
    int32_t base;
    float scale;
    int32_t colour;
    int32_t index;
};

struct ParticleTextureSet {
    QoMaterial* materials[kParticleSetMaterials];
    QoMaterial* extra;
    int32_t texture;  // texture handle, 0 none
    uint8_t loaded;
};

struct ParticleSystemState {
    uint8_t initialised;
    uint8_t suspended;    // no blocks carved, no effect starts
    uint8_t switchedOff;  // effect starts refused
    // Expiry records and their free stack (count in use).
    ParticleExpiry* expiries;
    ParticleExpiry** expiryStack;
    int32_t expiryTotal;
    int32_t expiryUsed;
    ParticleExpiry* expiryLists[2];
    uint32_t expiryLock;
    // Block stacks: ordinary (32 slots) and large (12 slots).
    void** blockStack;
    int32_t blockTotal;
    int32_t blocksUsed;
    void** largeStack;
    int32_t largeTotal;
    int32_t largeUsed;
    uint32_t blockBytes;  // bytes of one block, as formatted
    uint32_t largeBytes;
    ParticleDrawNode* nodes;
    int32_t nodeTotal;
    ParticleDrawNode* layers[kParticleDrawLayers];
    // Emitters, their free stack and the active-emitter list.
    ParticleEmitter* emitters;
    int16_t* emitterStack;
    int32_t emitterTotal;
    int32_t emittersUsed;
    ParticleEmitter* active;
    // Hit-test lists and the variant cache.
    ParticleHitEntry* hitLists[2];
    int32_t hitLengths[2];
    ParticleVariantEntry* variants;
    // The block range reserved ahead of time (Particles_ReserveBlocks).
    uint8_t reserved;
    uintptr_t reservedStart;
    uintptr_t reservedEnd;
    // Module values the runtime reads.
    float rateScale;
    uint8_t rateScaleSwitch;
    float timeStep;
    int32_t visibilityMask;
    int32_t areaId;
    uint8_t byteASwitch;
    // Drawing: set, emitters are not tested against their scene's zones;
    // set, emitter bounds are worked out again at every draw.
    uint8_t zoneTestOff;
    uint8_t boundsEveryDraw;
    uint32_t seed;
    int32_t levelTypeCount;
    char groupNames[kParticleGroups][16];
    ParticleTextureSet sets[kParticleTextureSets];
    int32_t setsLoaded;
    QoMaterial* screenMaterial;
    VuMtx fixedOrient;
    // Incremental sorting.
    int32_t resortCountdown;
    int32_t refreshCountdown;
    int32_t resortLayer;
    // Clocks of the previous frame and the particle event count.
    float previousWorld;
    float previousScreen;
    int32_t eventCount;
    // The editor's current selection of placed emitters (a type index, -1).
    int32_t editorSelection;
};

extern ParticleSystemState g_particleSystem;

// ---- Start-up

// Carves every pool from [*cursor, end), advancing the cursor, and resets the
// system. False, reported, when the window is too small (nothing is kept).
bool Particles_Init(uintptr_t* cursor, uintptr_t* end, const char* textureName, int32_t blocks,
                    int32_t largeBlocks, int32_t emitterCount, int32_t typeCount);
// The boot's form: "stuff\particle", 512 blocks (192 and a rate scale of 4
// under the alternative-platform switch), 32 large blocks, 256 emitters and
// 400 types.
bool Particles_InitForBoot(uintptr_t* cursor, uintptr_t* end);
// Carves the blocks and the baked tables from the cursor (or the reserved
// range) and fills their stacks; the expiry and draw-node pools are reset.
bool Particles_AllocBlocks(uintptr_t* cursor, uintptr_t* end);
// Reserves, 128-byte aligned, the range the blocks and baked tables take;
// start-up then keeps these block counts.
bool Particles_ReserveBlocks(uintptr_t* cursor, uintptr_t* end, int32_t blocks,
                             int32_t largeBlocks);
// The bytes Particles_Init takes for the boot's counts (with alignment).
uint64_t Particles_InitBytes(int32_t blocks, int32_t largeBlocks, int32_t emitterCount,
                             int32_t typeCount);

// ---- Texture sets

// Loads set `set` (0 to 4) from a texture file and builds its materials;
// false for a set above 4 or a texture that does not load.
bool Particles_LoadTextureSet(int32_t set, uintptr_t* cursor, uintptr_t* end, const char* name);
// The base material of a texture file (blend mode 2 with the texture).
QoMaterial* Particles_MakeTextureMaterial(const char* name, int32_t* textureOut);
// A material derived from a source: the source's texture and colour, alpha
// reference 0.999, the given settings, finalised.
QoMaterial* Particles_DeriveMaterial(const QoMaterial* source, int32_t flag, int32_t blendMode,
                                     int32_t depthMode, int32_t optionC);
// The material of a type's kind in its texture set (set 0 when its set is
// not loaded); null when none.
QoMaterial* Particles_TypeMaterial(const ParticleType* type);
void Particles_InitScreenMaterial(int32_t screenW, int32_t screenH, int32_t targetW,
                                  int32_t targetH);
void Particles_FreeScreenMaterial();

// ---- Module values

void Particles_SetSeed(uint32_t seed);
uint32_t Particles_GetSeed();
void Particles_SetRateScale(float scale);  // values up to 1 are stored as 1
void Particles_SetRateScaleSwitch(uint8_t on);
void Particles_SetTimeStep(float step);
void Particles_SetVisibilityMask(int32_t mask);
void Particles_SetAreaId(int32_t area);
void Particles_SetByteASwitch(uint8_t on);

// ---- Locks (main thread; the flags hold while a holder runs)

void Particles_LockFlag(uint8_t* flag);
void Particles_UnlockFlag(uint8_t* flag);
void Particles_LockExpiry();
void Particles_UnlockExpiry();

// ---- Blocks, draw nodes and expiry lists

void Particles_SetCapacity(ParticleEmitter* emitter, int32_t slots);
void Particles_ApplyCapacity(ParticleEmitter* emitter);
void Particles_ApplyAllCapacities();
void Particles_KillBlocks(int32_t handle);
void Particles_KillAllBlocks();
void Particles_DetachType(ParticleType* type);
void Particles_DetachAllTypes();
// A free expiry record while fewer than `limit` are in use (and the pool has
// one); null otherwise. Given back with Particles_GiveExpiry.
ParticleExpiry* Particles_TakeExpiry(int32_t limit);
void Particles_GiveExpiry(ParticleExpiry* record);
// The block-list update of an emitter's blocks: linked in order, the last
// one marked.
void Particles_LinkBlocks(void* const* blocks, int32_t count);
void Particles_InsertExpiry(ParticleExpiry* record, int32_t list);
void Particles_RemoveExpiry(ParticleExpiry* record, int32_t list);
void Particles_CancelExpiries(void* block);
void Particles_InsertNode(ParticleDrawNode* node, int32_t layer);
void Particles_RemoveNode(ParticleDrawNode* node, int32_t layer);
void Particles_RemoveNodeAnywhere(ParticleDrawNode* node);
void Particles_ResortStep();
void Particles_RefreshPriorities();
void Particles_TransformAll(const VuMtx* matrix);
bool Particles_AnyLargeBlockInUse();
// Gives every block of the emitter an expiry record after its particles'
// life and turns its draw node free-running (the release of an emitter).
void Particles_ReleaseBlocks(ParticleEmitter* emitter);
// The expiry list of a type's clock (1 for draw layers 4 and 5).
int32_t Particles_TypeClockList(const ParticleType* type);
// The draw node that holds a block, or null.
ParticleDrawNode* Particles_NodeOfBlock(const void* block);

// Forgets every pool and value (the carved memory is the caller's, except
// that of ParticlesStartForTests, which is given back).
void ParticleSystemResetForTests();
// For the tests of the system's users: the system started in memory of its
// own (64 blocks, 8 large blocks, 64 emitters, 64 types) with `types` plain
// types in entries 1 up, named "test01", "test02" and so on.
void ParticlesStartForTests(int32_t types);
