#include "dovidaz/Effects/VfxServices.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cstring>

constinit VfxSwitches g_vfxSwitches = {0, 0, 1.0f, 1.0f, 1.0f};

namespace {

struct VfxServicesEffectTable {
    const VfxEffectDef* entries[kVfxEffectMax];
    int32_t count;
};
constinit VfxServicesEffectTable g_vfxServicesEffects = {};

constinit VFXServices g_vfxServicesBuiltIn;
constinit VFXServices* g_vfxServicesInstalled = nullptr;

// Serial ids of started instances: 1 up, back to 1 past the largest.
constinit int32_t g_vfxServicesNextSerial = 1;

int32_t VfxServices_nextSerial() {
    const int32_t serial = g_vfxServicesNextSerial;
    g_vfxServicesNextSerial = serial == INT32_MAX ? 1 : serial + 1;
    return serial;
}

void* VfxServices_makeEmitter(const VfxEmitterStart& start) {
    ParticleEmitter* e = new ParticleEmitter;
    if (!e)
        return nullptr;
    e->type = int16_t(start.source < INT16_MAX ? start.source : INT16_MAX);
    e->position = QoVec{start.matrix.m[3][0], start.matrix.m[3][1], start.matrix.m[3][2]};
    VuMtx rotation = start.matrix;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    if (start.worldOrientation)
        e->placementMatrix = rotation;
    else
        e->emissionFrame = rotation;
    if (start.velocity)
        e->baseVelocity = *start.velocity;
    e->priority = uint16_t(start.drawOrder < 0        ? 0
                           : start.drawOrder > 0xFFFF ? 0xFFFF
                                                      : start.drawOrder);
    e->colour = start.colour;
    e->scale = start.scale;
    e->reverse = start.reverse;
    return e;
}

// The placed-effect file's keywords: "VFX" name adds the name to the set
// being read. The other keywords of the file are left to the unknown-word
// hook.
void VfxServices_readVfx(QoFPar* reader, void* argument) {
    auto* set = static_cast<VfxEffectSet*>(argument);
    if (!set || QoFParGetWord(reader) == 0 || reader->utf16)
        return;
    VfxNamedNode source;
    QoStrNCpy(source.name, reader->word, kVfxNodeNameSize);
    source.words[0] = VfxServicesGet()->FindEffect(source.name);
    source.words[1] = -1;
    VfxNamedNode_Append(&set->names, &source);
}

constexpr QoFParCommandArg kVfxServicesPlacedKeywords[] = {
    {"VFX", VfxServices_readVfx},
    {nullptr, nullptr},
};

}  // namespace

int32_t VfxEffects_Add(const VfxEffectDef* def) {
    VfxServicesEffectTable& t = g_vfxServicesEffects;
    if (!def || t.count >= kVfxEffectMax)
        return -1;
    t.entries[t.count] = def;
    return t.count++;
}

void VfxEffectsResetForTests() { g_vfxServicesEffects = VfxServicesEffectTable{}; }

const VfxEffectDef* VFXServices::GetEffect(int32_t id) {
    const VfxServicesEffectTable& t = g_vfxServicesEffects;
    return id >= 0 && id < t.count ? t.entries[id] : nullptr;
}

int32_t VFXServices::FindEffect(const char* name) {
    if (!name || !name[0])
        return -1;
    const VfxServicesEffectTable& t = g_vfxServicesEffects;
    for (int32_t i = 0; i < t.count; ++i) {
        char text[kVfxEffectNameSize + 1];
        std::memcpy(text, t.entries[i]->name, kVfxEffectNameSize);
        text[kVfxEffectNameSize] = '\0';
        if (QoStrICmp(text, name) == 0)
            return i;
    }
    return -1;
}

void* VFXServices::StartParticleEmitter(const VfxEmitterStart& start) {
    return VfxServices_makeEmitter(start);
}

void* VFXServices::StartRowEmitter(const VfxEmitterStart& start) {
    return VfxServices_makeEmitter(start);
}

void VFXServices::ReleaseLiveItem(VfxLiveItem* item) {
    if (!item)
        return;
    if (item->kind == kVfxLiveParticles || item->kind == kVfxLiveEffectRow)
        delete static_cast<ParticleEmitter*>(item->item);
    item->item = nullptr;
}

void VFXServices::PlaySample(int32_t id, const VuVec* position) {
    if (g_soundInterface)
        g_soundInterface->PlaySample(id, position ? &position->x : nullptr, &g_soundNullHandle,
                                     1.0f, 1.0f, -1, 0);
}

int32_t VFXServices::StartEffect(VfxThing* thing, int32_t effect, const VuMtx* matrix,
                                 int32_t parent) {
    if (!thing || !GetEffect(effect))
        return -1;
    for (VfxInstanceSlot& slot : thing->slots) {
        if (slot.effect != -1)
            continue;
        if (matrix)
            slot.matrix = *matrix;
        else
            QoMtxSetIdentity(&slot.matrix);
        slot.effect = effect;
        slot.serial = VfxServices_nextSerial();
        slot.parent = parent;
        slot.time = 0.0f;
        slot.flags = uint16_t((slot.flags & ~kVfxInstanceRunFlags) | kVfxInstanceActive);
        return slot.serial;
    }
    return -1;
}

int32_t VFXServices::LoadPlacedConfig(VfxThing* thing, const char* fileName) {
    if (!thing)
        return -1;
    int32_t key = 0;
    while (thing->FindSet(key))
        ++key;
    VfxEffectSet* set = new VfxEffectSet;
    if (!set)
        return -1;
    set->key = key;
    thing->sets.InsertAfter(set, nullptr);
    if (QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr) {
        QoFParPushCommands(reader, kVfxServicesPlacedKeywords);
        while (QoFParGetLine(reader))
            if (QoFParGetWord(reader))
                QoFParInterpretWordArg(reader, set);
        QoFParClose(reader);
    }
    return key;
}

void VFXServices::CreatePlacedEffects(VfxThing* thing, int32_t key) {
    VfxEffectSet* set = thing ? thing->FindSet(key) : nullptr;
    if (!set || set->starts.GetCount() != 0)
        return;
    for (VfxNamedNode* n = set->names.Head(); n; n = n->Next()) {
        VfxStartRecord record;
        record.effect = n->words[0] >= 0 ? n->words[0] : FindEffect(n->name);
        record.instance = -1;
        QoMtxSetIdentity(&record.matrix);
        VfxRecordNode_Append(&set->starts, &record);
    }
}

void VFXServices::StartSet(VfxThing* thing, VfxEffectSet* set) {
    if (!thing || !set)
        return;
    StopSet(thing, set);
    for (VfxRecordNode* n = set->starts.Head(); n; n = n->Next())
        n->record.instance = StartEffect(thing, n->record.effect, &n->record.matrix, -1);
}

void VFXServices::StopSet(VfxThing* thing, VfxEffectSet* set) {
    if (!thing || !set)
        return;
    for (VfxRecordNode* n = set->starts.Head(); n; n = n->Next()) {
        thing->ResetSlot(thing->FindSlot(n->record.instance));
        n->record.instance = -1;
    }
}

void VFXServices::FreePlacedEffects(VfxThing* thing, int32_t key) {
    VfxEffectSet* set = thing ? thing->FindSet(key) : nullptr;
    if (!set)
        return;
    StopSet(thing, set);
    thing->sets.Remove(set);
    delete set;
}

VFXServices* VfxServicesGet() {
    return g_vfxServicesInstalled ? g_vfxServicesInstalled : &g_vfxServicesBuiltIn;
}

void VfxServicesInstall(VFXServices* services) { g_vfxServicesInstalled = services; }

void EffectList_Clear(CSListHeaderBase* list, CSListHeaderBase* freePool) {
    if (!list)
        return;
    while (CSListLinkBase* node = list->head) {
        list->Remove(node);
        if (freePool)
            freePool->InsertAfter(node, nullptr);
    }
    list->head = list->tail = nullptr;
    list->count = 0;
}

void VfxServicesResetForTests() {
    g_vfxServicesInstalled = nullptr;
    g_vfxSwitches = VfxSwitches{0, 0, 1.0f, 1.0f, 1.0f};
    g_vfxServicesNextSerial = 1;
}
