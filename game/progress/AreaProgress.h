// What a level remembers of the player's doings while the player stays in
// its area: one LevelProgress per level, held by the AreaProgress of the
// level's area (or by one global slot for levels outside areas, or by the
// world info's local slot). The level load makes the record
// (ZuboProgressAllocateProgress), the level start restores it, leaving the
// level stores into it, and the records go when the area changes or the
// saved game is cleared. Everything runs on the main thread.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/Serialisable.h"
#include "game/progress/LevelProgressRecords.h"

#include <cstddef>
#include <cstdint>

class SpecialSystemProgress;
struct AreaData;
struct LevelData;

// A named value of the level kept in its block.
struct LevelProgressNamed {
    char name[16];  // zero-terminated; empty: a free entry
    uint32_t values[4];
};
static_assert(sizeof(LevelProgressNamed) == 32);

constexpr int32_t kLevelProgressNamedCount = 32;
constexpr int32_t kLevelProgressParticleNames = 12;
constexpr int32_t kLevelProgressSockBits = 128;
// The grabber's home height of a level without one (and after a reset).
constexpr float kLevelProgressNoGrabber = 2000000.0f;

// Bits of LevelProgressBlock::flags.
enum : uint32_t {
    kLevelProgressStarted = 0x1,   // set at every level start
    kLevelProgressStored = 0x2,    // left through the normal store
    kLevelProgressWorldBit = 0x4,  // bit 0 of the world's flag byte at the last store
};

// The level's own values, stored as raw little-endian bytes.
struct LevelProgressBlock {
    uint32_t flags;
    uint32_t clearedA;  // cleared at each store
    uint32_t clearedB;  // cleared at each store
    float grabberX;
    float grabberHome;
    float grabberZ;
    uint8_t grabberActive;
    uint8_t grabberVisible;
    uint8_t unused[2];
    uint32_t playedCutscenes;  // bit n: the n-th cutscene of the level's list has played
    LevelProgressNamed named[kLevelProgressNamedCount];
    char particleTypes[kLevelProgressParticleNames][16];
    uint32_t values[4];
    uint32_t sockFlags[kLevelProgressSockBits / 32];  // flag 0x100 of camera sock k
};
static_assert(sizeof(LevelProgressBlock) == 1280);
static_assert(offsetof(LevelProgressBlock, grabberHome) == 16);
static_assert(offsetof(LevelProgressBlock, grabberActive) == 24);
static_assert(offsetof(LevelProgressBlock, playedCutscenes) == 28);
static_assert(offsetof(LevelProgressBlock, named) == 32);
static_assert(offsetof(LevelProgressBlock, particleTypes) == 1056);
static_assert(offsetof(LevelProgressBlock, values) == 1248);
static_assert(offsetof(LevelProgressBlock, sockFlags) == 1264);

// The bytes of an empty record's stream form: four presence words and the
// block.
constexpr int32_t kLevelProgressEmptyBytes = 16 + int32_t(sizeof(LevelProgressBlock));

class LevelProgress : public Serialisable {
public:
    FRAMEWORK_CLASS_ALLOCATION(LevelProgress, g_frameworkPool)

    LevelProgress();
    // Deletes the specials' record, the gizmo records (with their blocks,
    // the flow graph's and the animation sets' records).
    ~LevelProgress() override;
    LevelProgress(const LevelProgress&) = delete;
    LevelProgress& operator=(const LevelProgress&) = delete;

    // Four presence words (specials, gizmos, flow, animation sets), the
    // present parts, then the block's 1280 bytes. A read refuses a part the
    // record lacks or a stored count above the record's own: the stream
    // fails and the record's block goes back to its reset form.
    void Serialise(EdStream* stream) override;

    // Zeroes the block and sets the grabber's home height to "none".
    void ResetBlock();

    SpecialSystemProgress* specials = nullptr;
    // The gizmo kinds' records and blocks, the flow graph's record
    // (gizmos.flowProgress) and the animation sets' (gizmos.animSetProgress):
    // the level-index lookup (LevelProgress_Get) answers this member for
    // the level the record belongs to.
    LevelProgressRecord gizmos = {};
    LevelProgressBlock block = {};
};

class AreaProgress : public Serialisable {
public:
    FRAMEWORK_CLASS_ALLOCATION(AreaProgress, g_frameworkPool)

    // Room for `count` level records (none for a count of 0 or below).
    explicit AreaProgress(int32_t count);
    ~AreaProgress() override;
    AreaProgress(const AreaProgress&) = delete;
    AreaProgress& operator=(const AreaProgress&) = delete;

    // Each present level record's Serialise, in order.
    void Serialise(EdStream* stream) override;

    LevelProgress** levels = nullptr;
    int32_t count = 0;
};

// The record of levels outside areas.
extern LevelProgress* Progress_GlobalSlot;

// Makes sure the current level has a record (see the .cpp); the level load
// calls it with (world, 0, 0).
void ZuboProgressAllocateProgress(WorldInfo* world, int32_t reset, int32_t useLocal);

LevelProgress** Progress_GetLevelSlot(WorldInfo* world, int32_t local);
LevelProgress* Progress_GetLevel(WorldInfo* world, int32_t local);
SpecialSystemProgress* Progress_GetSpecials(WorldInfo* world, int32_t local);
GizmoProgress** Progress_GetGizmos(WorldInfo* world, int32_t local);
GizmoProgress* Progress_GetFlow(WorldInfo* world, int32_t local);
GizmoProgressItem* Progress_GetAnimSets(WorldInfo* world, int32_t local);
GizmoProgress* Progress_GetGizmoKind(WorldInfo* world, int32_t local, int32_t kindIndex);
// The record of any level of the level list; null when none.
LevelProgress* Progress_GetLevelOf(const LevelData* level);

void Progress_StoreLevel(WorldInfo* world, int32_t local);
void Progress_RestoreLevel(WorldInfo* world, int32_t local);
void Progress_RestoreFlow(WorldInfo* world);
void Progress_ResetLevel(WorldInfo* world, int32_t local);
void Progress_StoreSockFlags(uint32_t* bits, WorldInfo* world);
void Progress_RestoreSockFlags(WorldInfo* world);
// The level start's step: the specials take their records (each goes back
// to its start state without one) and the level is marked started.
void SpecialsList_GiveProgress(WorldInfo* world);

// Noted in the seam log; deletes the current level's record (area or
// global slot) and the local slot's, and clears the block pointer.
void Progress_ReleaseLevel(WorldInfo* world);
void Progress_ReleaseArea(AreaData* area);
void Progress_ReleaseAll();

void AreaProgressResetForTests();
