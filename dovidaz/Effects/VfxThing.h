// The VFX thing: the player of effect scripts in a thing manager. This file
// holds what the framework sees of it: its answer to the level events, the
// firing of an effect instance's triggers as time passes, the stopping of
// every instance, the level's effect sets, and the small records of the
// effect-script runtime.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Effects/VfxBeam.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Maths/vumtx.h"

#include <cstdint>

class VfxInstance;
struct VfxEffectDef;

// ---------------------------------------------------------------------------
// Live items: what the triggers of an instance started and the instance
// keeps.

enum : uint8_t {
    kVfxLiveParticles = 0,  // a particle emitter
    kVfxLiveEffectRow = 1,  // an effect-row emitter
    kVfxLiveData = 2,       // a data item of the code
};

struct VfxLiveItem : public CSListLink<VfxLiveItem> {
    FRAMEWORK_CLASS_ALLOCATION(VfxLiveItem, g_frameworkPool)

    uint8_t kind = kVfxLiveData;
    int32_t instance = -1;  // the serial id of the instance
    void* item = nullptr;
};

// ---------------------------------------------------------------------------
// Effect sets: the placed effects of a level, as effect names (named nodes)
// and start records (record nodes) made from them.

constexpr int32_t kVfxNodeNameSize = 32;

struct VfxNamedNode : public CSListLink<VfxNamedNode> {
    FRAMEWORK_CLASS_ALLOCATION(VfxNamedNode, g_frameworkPool)

    char name[kVfxNodeNameSize] = {};
    uint8_t flag = 0;
    int32_t words[2] = {-1, -1};
};

struct VfxStartRecord {
    int32_t effect;    // effect id, -1 none
    int32_t instance;  // serial id of the instance it started, -1 none
    VuMtx matrix;
};

struct VfxRecordNode : public CSListLink<VfxRecordNode> {
    FRAMEWORK_CLASS_ALLOCATION(VfxRecordNode, g_frameworkPool)

    VfxStartRecord record;
};

// A node from the framework pool holding the source's name (cut to 31
// characters), byte and two words, appended to the list; null when the pool
// has no room.
VfxNamedNode* VfxNamedNode_Append(CSListHeader<VfxNamedNode>* list, const VfxNamedNode* source);
// A node from the framework pool holding a copy of the record, appended to
// the list; null when the pool has no room.
VfxRecordNode* VfxRecordNode_Append(CSListHeader<VfxRecordNode>* list,
                                    const VfxStartRecord* source);

struct VfxEffectSet : public CSListLink<VfxEffectSet> {
    FRAMEWORK_CLASS_ALLOCATION(VfxEffectSet, g_frameworkPool)

    VfxEffectSet() = default;
    VfxEffectSet(const VfxEffectSet&) = delete;
    VfxEffectSet& operator=(const VfxEffectSet&) = delete;
    // Frees both node lists.
    ~VfxEffectSet();

    int32_t key = -1;
    CSListHeader<VfxNamedNode> names;
    CSListHeader<VfxRecordNode> starts;  // the start data
    int32_t started = 0;
};

// ---------------------------------------------------------------------------
// The VFX thing

constexpr int32_t kVfxInstanceSlots = 128;

// Instance flags (the low five bits are the run flags).
enum : uint16_t {
    kVfxInstanceActive = 0x0001,
    kVfxInstanceRunFlags = 0x001F,
};

struct VfxInstanceSlot {
    VuMtx matrix;
    int32_t effect = -1;  // -1: the slot is free
    int32_t serial = -1;
    int32_t parent = -1;
    float time = 0.0f;
    uint16_t flags = 0;
    uint8_t drawOrder = 0;
    CSListHeader<VfxLiveItem> liveItems;
};

class VfxThing : public BaseThing, public IFrameworkEventListener {
public:
    // Update phase 5, render phases 0 and 6; every slot free.
    VfxThing();
    // Releases the live items, the beams, the effect sets and the pooled
    // commands.
    ~VfxThing() override;
    const char* GetName() const override { return "VfxThing"; }

    // The level events, when the payload is this thing's own manager:
    // 0x4001 loads the level folder's "\VFX_Placed.cfg" into an effect set
    // when none is held and makes its placed effects; 0x4002 and 0x4003
    // start and stop the held set; 0x4004 frees it. Always 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

    // Starts the effect set of that key and makes it the current one: 1, or
    // 0 when no set has the key.
    int32_t StartEffectSet(int32_t key);
    // Fires, in order, the triggers of the definition whose time falls in
    // [slot time, slot time + frameTime), at their local transform times the
    // instance transform. The window is the one the call began with.
    void FireTriggers(const VfxEffectDef* def, const VuMtx* transform, int32_t slot,
                      float frameTime);
    // Every slot reset, every beam removed; then the current effect set, if
    // any, starts again.
    void StopAllInstances();

    // The effect player as the game's characters reach it. Until effects
    // play there, each call is recorded (the seam log notes it by name and
    // the record below keeps its values): Start gives a fresh serial id
    // (0 and up), Stop and SetEffectMatrix act on a serial id.
    static int32_t Start(int32_t effect, const VuMtx* matrix, int32_t parent, int32_t flags);
    static void Stop(int32_t serial);
    static void SetEffectMatrix(int32_t serial, const VuMtx* matrix);
    // Keeps an effect running through a handle: a handle below 0 gets a
    // newly started effect (Start with no parent and no flags), else the
    // running one is moved to the matrix. Nothing for a null handle.
    static void StartOrUpdate(int32_t* handle, int32_t effect, const VuMtx* matrix);

    // A slot free again: its live items released, run flags cleared, time 0,
    // ids -1, identity matrix. Nothing for a slot outside the block.
    void ResetSlot(int32_t slot);
    // The slot of a serial id, -1 for none or a negative id.
    int32_t FindSlot(int32_t serial) const;
    // The set of that key, or null.
    VfxEffectSet* FindSet(int32_t key);

    // Unlinks every instance whose id is -1, releases it and frees it.
    static void PurgeFinished(CSListHeader<VfxInstance>* list);

    int32_t placedSetId = -1;    // the level's placed-effect set, -1 none
    int32_t currentSetKey = -1;  // the set StopAllInstances starts again
    VfxInstanceSlot slots[kVfxInstanceSlots];
    CSListHeader<VfxEffectSet> sets;
    VfxBeamList beams;              // the thing's live beams
    CSListHeaderBase freeCommands;  // pooled command nodes of its instances

    // ---- Beams: forwarders to the beam list (VfxBeam.h).
    // The beam of the handle kept alive with the current ends, or a new one
    // (its id written to the handle) when the handle names no live beam;
    // chained to the beam made before it when chain is set. Null without a
    // library, while disabled, or without a definition.
    VfxBeam* Beam(int32_t* handle, const QoVec* start, const QoVec* end, const VfxBeamDef* def,
                  bool chain);
    VfxBeam* FindBeam(int32_t id) const;
    void FreeBeam(VfxBeam* beam);
    // Refused without a library or while disabled.
    void FreeBeamById(int32_t id);
    void ClearBeamFreeList();
    void UpdateBeams(float dt);
    void DrawBeams(int32_t pass = 0);
};

// Whether the effect player exists: false until the effect library runs
// (tests may switch it on to reach the recorders).
bool VfxThing_PlayerExists();
void VfxThing_SetPlayerExistsForTests(bool on);
struct VfxPlayerCallRecord {
    int32_t starts, stops, moves;
    int32_t nextSerial;
    int32_t effect, serial, parent, flags;
    float position[3];
};
extern VfxPlayerCallRecord VfxThing_LastCall;
void VfxPlayerCallsResetForTests();

// The name of a level's placed-effect file: the folder followed by
// "\VFX_Placed.cfg". False (out empty) for a null folder, a name that does
// not fit in capacity bytes, or one that leaves the data folder.
bool VfxThing_PlacedConfigName(const char* levelFolder, char* out, int32_t capacity);

// ---------------------------------------------------------------------------
// The effect-script runtime's records

// The running state of an instance.
struct VfxRunState {
    float time;
    int32_t cursor;  // the next command
    uint32_t flags;
};

class VfxInstance : public CSListLink<VfxInstance> {
public:
    FRAMEWORK_CLASS_ALLOCATION(VfxInstance, g_frameworkPool)

    // Unlinked, with the owner, no commands, a reset run state and id -1.
    explicit VfxInstance(VfxThing* instanceOwner);
    VfxInstance(const VfxInstance&) = delete;
    VfxInstance& operator=(const VfxInstance&) = delete;

    // Gives every command back to the owner's free pool.
    void ClearCommands();

    VfxThing* owner;
    CSListHeaderBase commands;
    int32_t id = -1;  // -1: finished
    VfxRunState run;
};

// The run state reset, and the commands of a finished instance given back.
void EffectInstanceResetAndRelease(VfxInstance* instance);

// An effect entry's two pooled names (short strings of the string memory
// manager).
struct VfxEntry {
    char* name = nullptr;
    char* pendingName = nullptr;

    // Gives back both strings that are present.
    void FreeNames();
};
