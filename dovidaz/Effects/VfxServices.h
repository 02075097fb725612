// The effect-script services the VFX thing runs on: effect definitions and
// their triggers, the emitters, sounds and effects that triggers start, the
// placed-effect sets of a level, the command lists of effect instances, and
// the global switches of triggers and beams.
//
// The operations sit behind VFXServices so that the particle and effect code
// can replace the plain forms given here (and tests can record what is asked
// of them): VfxServicesGet() answers the installed services, else the
// built-in ones.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vumtx.h"

#include <cstdint>

class VfxThing;
struct VfxEffectSet;
struct VfxLiveItem;

// Trigger kinds.
enum : uint8_t {
    kVfxTriggerParticles = 0,  // value: particle type
    kVfxTriggerEffectRow = 1,  // value: effect row
    kVfxTriggerSound = 2,      // value: sound id
    kVfxTriggerEffect = 3,     // value: effect id
    kVfxTriggerDataItem = 4,   // item
    kVfxTriggerParam = 5,      // nothing happens
    kVfxTriggerCallback = 6,   // callback
};

// Trigger flags.
enum : uint16_t {
    kVfxTriggerSkippable = 0x0001,         // skipped while the skip switch is on
    kVfxTriggerStoredVelocity = 0x0080,    // an effect-row emitter takes `velocity`
    kVfxTriggerWorldOrientation = 0x0100,  // a particle emitter keeps the world's axes
};

using VfxTriggerCallback = void (*)(const VuMtx* transform);

// One timed step of an effect. The item and the callback are set by code,
// never read from a file.
struct VfxTrigger {
    float time = 0.0f;  // seconds from the instance's start
    uint8_t kind = kVfxTriggerParam;
    int32_t value = -1;  // kinds 0 to 3; negative: nothing
    void* item = nullptr;
    VfxTriggerCallback callback = nullptr;
    float scale = 1.0f;   // negative: the emitter runs in reverse
    int32_t colour = -1;  // colour index, -1 none
    uint16_t flags = 0;
    VuMtx local;  // the trigger's transform within the instance
    VuVec velocity = {};
};

constexpr int32_t kVfxEffectNameSize = 32;

// An effect: its triggers in time order. The count is a byte; only the
// first min(triggerCount, tableSize) entries of the table are read.
struct VfxEffectDef {
    char name[kVfxEffectNameSize];
    const VfxTrigger* triggers;
    int32_t tableSize;
    uint8_t triggerCount;
};

// The table of effect definitions; an effect id is its index.
constexpr int32_t kVfxEffectMax = 150;
// Appends the definition (kept by pointer); its id, or -1 when the table is
// full or the definition is null.
int32_t VfxEffects_Add(const VfxEffectDef* def);
void VfxEffectsResetForTests();

// What a trigger asks of a new emitter.
struct VfxEmitterStart {
    int32_t source;  // particle type or effect row
    float scale;
    uint8_t reverse;
    uint8_t worldOrientation;
    int32_t colour;
    int32_t drawOrder;
    VuMtx matrix;           // the trigger's world transform
    const VuVec* velocity;  // the trigger's stored velocity; null: from the view
};

// The global switches of triggers and beams.
struct VfxSwitches {
    uint8_t skipTriggers;       // skip the triggers flagged kVfxTriggerSkippable
    uint8_t amplitudeOverride;  // beams take fixedAmplitude
    float fixedAmplitude;
    float beamScale;
    float jitterScale;
};
extern VfxSwitches g_vfxSwitches;  // {0, 0, 1, 1, 1}

class VFXServices {
public:
    constexpr VFXServices() = default;
    virtual ~VFXServices() = default;

    // ---- Effect definitions
    // The definition of an id; null outside the table.
    virtual const VfxEffectDef* GetEffect(int32_t id);
    // The first id whose name equals the name without regard to case; -1 for
    // none or a null or empty name.
    virtual int32_t FindEffect(const char* name);

    // ---- What triggers start
    // A particle emitter of a type, or an emitter of an effect row; null when
    // none can be made. The built-in forms make a ParticleEmitter record of
    // the framework pool: matrix, position, velocity, colour, draw order,
    // scale and the reverse flag (a world-oriented emitter takes the matrix
    // as its placement and keeps an identity emission frame; any other the
    // matrix as its emission frame). An effect row without a stored velocity
    // gets none.
    virtual void* StartParticleEmitter(const VfxEmitterStart& start);
    virtual void* StartRowEmitter(const VfxEmitterStart& start);
    // Gives back what a live item holds (its emitter); data items belong to
    // the code that made them and are left alone.
    virtual void ReleaseLiveItem(VfxLiveItem* item);
    // SoundInterface::PlaySample with the default parameters.
    virtual void PlaySample(int32_t id, const VuVec* position);
    // Starts an effect at the matrix in the first free instance slot of the
    // thing, with the parent's serial id; the new serial id, or -1 when the
    // effect does not exist or every slot is in use.
    virtual int32_t StartEffect(VfxThing* thing, int32_t effect, const VuMtx* matrix,
                                int32_t parent);

    // ---- Placed effects: each level file of placed effects becomes an
    // effect set of the thing.
    // Reads the file's effect names into a new set of the thing; its key
    // (the smallest not in use), or -1 when the set cannot be made. A file
    // that does not open gives an empty set.
    virtual int32_t LoadPlacedConfig(VfxThing* thing, const char* fileName);
    // Makes the start records of the set from its names, once.
    virtual void CreatePlacedEffects(VfxThing* thing, int32_t key);
    // Starts every start record of the set (stopping what it started
    // before), and stops them.
    virtual void StartSet(VfxThing* thing, VfxEffectSet* set);
    virtual void StopSet(VfxThing* thing, VfxEffectSet* set);
    // Stops the set of that key and frees it.
    virtual void FreePlacedEffects(VfxThing* thing, int32_t key);
};

// The installed services, else the built-in ones.
VFXServices* VfxServicesGet();
// Installs services (kept by pointer); null restores the built-in ones.
void VfxServicesInstall(VFXServices* services);

// Unlinks every node of the list and appends it to the free pool (with a null
// pool the nodes are only unlinked).
void EffectList_Clear(CSListHeaderBase* list, CSListHeaderBase* freePool);

// The built-in services, the switches at their start values, the serial
// counter at 1.
void VfxServicesResetForTests();
