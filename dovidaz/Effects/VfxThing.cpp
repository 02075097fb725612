#include "dovidaz/Effects/VfxThing.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopath.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/VfxServices.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kVfxThingPlacedFile[] = "\\VFX_Placed.cfg";

// The length of a matrix row as a vector.
float VfxThing_rowLength(const VuMtx& m, int row) {
    const float x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
    const float sq = x * x + y * y + z * z;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

// Links a live item holding the emitter or data to the slot; false (nothing
// linked) when the pool has no room.
bool VfxThing_link(VfxInstanceSlot* slot, uint8_t kind, void* held) {
    VfxLiveItem* live = new VfxLiveItem;
    if (!live)
        return false;
    live->kind = kind;
    live->instance = slot->serial;
    live->item = held;
    slot->liveItems.InsertAfter(live, nullptr);
    return true;
}

// Releases and frees every live item of the slot.
void VfxThing_clearLive(VfxInstanceSlot* slot) {
    VFXServices* services = VfxServicesGet();
    while (VfxLiveItem* live = slot->liveItems.Head()) {
        slot->liveItems.Remove(live);
        services->ReleaseLiveItem(live);
        delete live;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Node builders and effect sets

VfxNamedNode* VfxNamedNode_Append(CSListHeader<VfxNamedNode>* list, const VfxNamedNode* source) {
    if (!list || !source)
        return nullptr;
    VfxNamedNode* node = new VfxNamedNode;
    if (!node)
        return nullptr;
    std::memcpy(node->name, source->name, kVfxNodeNameSize - 1);
    node->name[kVfxNodeNameSize - 1] = '\0';
    node->flag = source->flag;
    node->words[0] = source->words[0];
    node->words[1] = source->words[1];
    list->InsertAfter(node, nullptr);
    return node;
}

VfxRecordNode* VfxRecordNode_Append(CSListHeader<VfxRecordNode>* list,
                                    const VfxStartRecord* source) {
    if (!list || !source)
        return nullptr;
    VfxRecordNode* node = new VfxRecordNode;
    if (!node)
        return nullptr;
    node->record = *source;
    list->InsertAfter(node, nullptr);
    return node;
}

VfxEffectSet::~VfxEffectSet() {
    names.DeleteAll();
    starts.DeleteAll();
}

// ---------------------------------------------------------------------------
// VfxThing

VfxThing::VfxThing() : BaseThing(0x20, 0x41) {
    for (int32_t i = 0; i < kVfxInstanceSlots; ++i)
        ResetSlot(i);
}

VfxThing::~VfxThing() {
    for (VfxInstanceSlot& slot : slots)
        VfxThing_clearLive(&slot);
    beams.FreeAll();
    sets.DeleteAll();
    // The pooled command nodes belong to the instances that were made with
    // this owner; they are only forgotten here.
    freeCommands.UnlinkAll();
}

bool VfxThing_PlacedConfigName(const char* levelFolder, char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return false;
    out[0] = '\0';
    if (!levelFolder)
        return false;
    const int n = std::snprintf(out, size_t(capacity), "%s%s", levelFolder, kVfxThingPlacedFile);
    if (n < 0 || n >= capacity || !QoPathIsUserSafe(out)) {
        QoWarning("VfxThing: level folder \"%.64s\" gives no placed-effect file name", levelFolder);
        out[0] = '\0';
        return false;
    }
    return true;
}

int VfxThing::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (!data || !owner || data->payload != reinterpret_cast<uintptr_t>(owner))
        return 1;
    VFXServices* services = VfxServicesGet();
    switch (eventId) {
        case kFrameworkEventLevelLoaded: {
            if (placedSetId == -1) {
                const auto* level = static_cast<const FrameworkLevelEventData*>(data);
                char name[kQoFParNameSize];
                if (VfxThing_PlacedConfigName(level->levelFolder, name, kQoFParNameSize))
                    placedSetId = services->LoadPlacedConfig(this, name);
            }
            if (placedSetId != -1)
                services->CreatePlacedEffects(this, placedSetId);
            break;
        }
        case kFrameworkEventEnterLevel:
            if (placedSetId != -1)
                StartEffectSet(placedSetId);
            break;
        case kFrameworkEventExitLevel:
            if (placedSetId != -1) {
                if (VfxEffectSet* set = FindSet(placedSetId)) {
                    services->StopSet(this, set);
                    set->started = 0;
                }
                if (currentSetKey == placedSetId)
                    currentSetKey = -1;
            }
            break;
        case kFrameworkEventLevelFreed:
            if (placedSetId != -1) {
                services->FreePlacedEffects(this, placedSetId);
                if (currentSetKey == placedSetId)
                    currentSetKey = -1;
                placedSetId = -1;
            }
            break;
        default:
            break;
    }
    return 1;
}

int32_t VfxThing::StartEffectSet(int32_t key) {
    VfxEffectSet* set = FindSet(key);
    if (!set)
        return 0;
    VfxServicesGet()->StartSet(this, set);
    set->started = 1;
    currentSetKey = key;
    return 1;
}

void VfxThing::FireTriggers(const VfxEffectDef* def, const VuMtx* transform, int32_t slotIndex,
                            float frameTime) {
    if (!def || !def->triggers || !transform || slotIndex < 0 || slotIndex >= kVfxInstanceSlots)
        return;
    VfxInstanceSlot& slot = slots[slotIndex];
    VFXServices* services = VfxServicesGet();
    const float from = slot.time;
    const float to = slot.time + frameTime;
    const int32_t count = def->triggerCount < def->tableSize ? def->triggerCount : def->tableSize;
    for (int32_t i = 0; i < count; ++i) {
        const VfxTrigger& t = def->triggers[i];
        if ((t.flags & kVfxTriggerSkippable) && g_vfxSwitches.skipTriggers)
            continue;
        if (!(from <= t.time && t.time < to))
            continue;
        VuMtx world;
        VuMtxMul(&t.local, transform, &world);
        const VuVec position(QoVec{world.m[3][0], world.m[3][1], world.m[3][2]});
        switch (t.kind) {
            case kVfxTriggerParticles:
            case kVfxTriggerEffectRow: {
                if (t.value < 0)
                    break;
                VfxEmitterStart start;
                start.source = t.value;
                start.colour = t.colour;
                start.drawOrder = slot.drawOrder;
                start.matrix = world;
                start.velocity = nullptr;
                if (t.kind == kVfxTriggerParticles) {
                    start.scale = VfxThing_rowLength(world, 1);
                    start.reverse = t.scale < 0.0f ? 1 : 0;
                    start.worldOrientation = (t.flags & kVfxTriggerWorldOrientation) ? 1 : 0;
                } else {
                    start.scale = 1.0f;
                    start.reverse = 0;
                    start.worldOrientation = 0;
                    if (t.flags & kVfxTriggerStoredVelocity)
                        start.velocity = &t.velocity;
                }
                const bool particles = t.kind == kVfxTriggerParticles;
                void* emitter = particles ? services->StartParticleEmitter(start)
                                          : services->StartRowEmitter(start);
                const uint8_t kind = particles ? kVfxLiveParticles : kVfxLiveEffectRow;
                if (emitter && !VfxThing_link(&slot, kind, emitter)) {
                    // Nothing would ever give it back.
                    VfxLiveItem lost;
                    lost.kind = kind;
                    lost.item = emitter;
                    services->ReleaseLiveItem(&lost);
                }
                break;
            }
            case kVfxTriggerSound:
                if (t.value >= 0)
                    services->PlaySample(t.value, &position);
                break;
            case kVfxTriggerEffect:
                if (t.value < 0)
                    break;
                if (t.value == slot.effect) {
                    // Its own effect: the instance starts again rather than
                    // nesting a copy of itself.
                    slot.time = -frameTime;
                    VfxThing_clearLive(&slot);
                } else {
                    services->StartEffect(this, t.value, &world, slot.serial);
                }
                break;
            case kVfxTriggerDataItem:
                if (t.item)
                    VfxThing_link(&slot, kVfxLiveData, t.item);
                break;
            case kVfxTriggerCallback:
                if (t.callback)
                    t.callback(&world);
                break;
            default:
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// The effect player's recorded calls

constinit VfxPlayerCallRecord VfxThing_LastCall = {};

namespace {
constinit bool s_vfxPlayerExists = false;

void VfxThing_noteMatrix(const VuMtx* matrix) {
    for (int32_t i = 0; i < 3; ++i)
        VfxThing_LastCall.position[i] = matrix ? matrix->m[3][i] : 0.0f;
}
}  // namespace

bool VfxThing_PlayerExists() { return s_vfxPlayerExists; }

void VfxThing_SetPlayerExistsForTests(bool on) { s_vfxPlayerExists = on; }

void VfxPlayerCallsResetForTests() {
    VfxThing_LastCall = {};
    s_vfxPlayerExists = false;
}

int32_t VfxThing::Start(int32_t effect, const VuMtx* matrix, int32_t parent, int32_t flags) {
    QoSeamCall("VfxThing::Start");
    VfxPlayerCallRecord& r = VfxThing_LastCall;
    ++r.starts;
    r.effect = effect;
    r.parent = parent;
    r.flags = flags;
    r.serial = r.nextSerial++;
    VfxThing_noteMatrix(matrix);
    return r.serial;
}

void VfxThing::Stop(int32_t serial) {
    QoSeamCall("VfxThing::Stop");
    ++VfxThing_LastCall.stops;
    VfxThing_LastCall.serial = serial;
}

void VfxThing::SetEffectMatrix(int32_t serial, const VuMtx* matrix) {
    QoSeamCall("VfxThing::SetEffectMatrix");
    ++VfxThing_LastCall.moves;
    VfxThing_LastCall.serial = serial;
    VfxThing_noteMatrix(matrix);
}

void VfxThing::StartOrUpdate(int32_t* handle, int32_t effect, const VuMtx* matrix) {
    if (!handle)
        return;
    if (*handle < 0)
        *handle = Start(effect, matrix, -1, 0);
    else
        SetEffectMatrix(*handle, matrix);
}

void VfxThing::StopAllInstances() {
    for (int32_t i = 0; i < kVfxInstanceSlots; ++i)
        ResetSlot(i);
    beams.FreeAll();
    if (currentSetKey != -1)
        StartEffectSet(currentSetKey);
}

void VfxThing::ResetSlot(int32_t index) {
    if (index < 0 || index >= kVfxInstanceSlots)
        return;
    VfxInstanceSlot& slot = slots[index];
    VfxThing_clearLive(&slot);
    slot.flags = uint16_t(slot.flags & ~kVfxInstanceRunFlags);
    slot.time = 0.0f;
    slot.effect = slot.serial = slot.parent = -1;
    QoMtxSetIdentity(&slot.matrix);
}

int32_t VfxThing::FindSlot(int32_t serial) const {
    if (serial < 0)
        return -1;
    for (int32_t i = 0; i < kVfxInstanceSlots; ++i)
        if (slots[i].effect != -1 && slots[i].serial == serial)
            return i;
    return -1;
}

VfxEffectSet* VfxThing::FindSet(int32_t key) {
    for (VfxEffectSet* set = sets.Head(); set; set = set->Next())
        if (set->key == key)
            return set;
    return nullptr;
}

void VfxThing::PurgeFinished(CSListHeader<VfxInstance>* list) {
    if (!list)
        return;
    for (VfxInstance* node = list->Head(); node;) {
        VfxInstance* next = node->Next();
        if (node->id == -1) {
            list->Remove(node);
            EffectInstanceResetAndRelease(node);
            delete node;
        }
        node = next;
    }
}

// ---------------------------------------------------------------------------
// Effect-script records

VfxInstance::VfxInstance(VfxThing* instanceOwner) : owner(instanceOwner), run{} {
    next = prev = nullptr;
    EffectInstanceResetAndRelease(this);
}

void VfxInstance::ClearCommands() {
    EffectList_Clear(&commands, owner ? &owner->freeCommands : nullptr);
}

void EffectInstanceResetAndRelease(VfxInstance* instance) {
    if (!instance)
        return;
    instance->ClearCommands();
    instance->run = VfxRunState{0.0f, 0, 0};
}

void VfxEntry::FreeNames() {
    MemoryManager* pool = GetStringMemoryManager();
    if (name) {
        ShortString_Free(pool, name);
        name = nullptr;
    }
    if (pendingName) {
        ShortString_Free(pool, pendingName);
        pendingName = nullptr;
    }
}
