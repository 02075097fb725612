// Binding and loading of definitions, anim sets and animation entries: the
// definitions' tables of entries by game action, the use counts of
// definitions and sets, the animation files of entries (loose or from the
// sets' archives) and the character system's lock.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopak.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysSettings.h"

namespace {

// The pak kinds this platform reads: animations from "PS3 AN3" archives,
// blend-shape animations from "CBS" ones.
constexpr int32_t kCharSysAnimPakKind = 1;
constexpr int32_t kCharSysBlendShapePakKind = 5;
constexpr uint8_t kCharSysAnimPakBit = 1u << kCharSysAnimPakKind;
constexpr uint8_t kCharSysBlendShapePakBit = 1u << kCharSysBlendShapePakKind;

constexpr int32_t kCharSysPathMax = 256;
constexpr int32_t kCharSysExtensionMax = 16;
// The largest frame a half holds.
constexpr float kCharSysHalfMax = 131008.0f;

int32_t CharSysLoad_lock() {
    static const int32_t lock = QoCritSectCreate("CharSys");
    return lock;
}

bool CharSysLoad_packedMode() { return QoFileGetPackedNames() != 0; }

// The archive suffix of a pak kind: ".pak" for every kind in packed-archive
// mode.
const char* CharSysLoad_pakSuffix(int32_t kind) {
    return CharSysLoad_packedMode() ? ".pak" : kCharAnimPakKinds[kind].suffix;
}

// Formats into out; false (reported) when the text does not fit.
template <class... Args>
bool CharSysLoad_format(char* out, const char* format, Args... args) {
    const int written = std::snprintf(out, kCharSysPathMax, format, args...);
    if (written < 0 || written >= kCharSysPathMax) {
        QO_WARNING("character system: a path is too long (%d characters)", written);
        out[0] = '\0';
        return false;
    }
    return true;
}

// "%s%s\%s%s" of the root folder, the set's folder, its pak name and the
// kind's suffix; false without folder or pak name, or when too long.
bool CharSysLoad_archivePath(const CharAnimSet& set, int32_t kind, char* out) {
    if (!set.folder || !set.pakName)
        return false;
    return CharSysLoad_format(out, "%s%s\\%s%s", CharSys_GetRootFolder(), set.folder, set.pakName,
                              CharSysLoad_pakSuffix(kind));
}

// A pooled block of count elements, at least 8 bytes.
int32_t CharSysLoad_blockSize(int32_t count, int32_t elementSize) {
    const int32_t size = count * elementSize;
    return size < 8 ? 8 : size;
}

template <class T>
T* CharSysLoad_alloc(MemoryManager* pool, int32_t count) {
    return static_cast<T*>(pool->AllocMem(CharSysLoad_blockSize(count, int32_t(sizeof(T))),
                                          int32_t(alignof(T) < 4 ? 4 : alignof(T))));
}

template <class T>
void CharSysLoad_free(T** block, int32_t count) {
    MemoryManager* pool = CharSys_GetDataPool();
    if (*block && pool)
        pool->FreeMem(*block, CharSysLoad_blockSize(count, int32_t(sizeof(T))));
    *block = nullptr;
}

// Whether the entry has a place in a table of actionCount actions: no action
// (-1) or one of them.
bool CharSysLoad_placeable(const CharAnimEntry* entry, int32_t actionCount) {
    return entry->actionId >= -1 && entry->actionId < actionCount;
}

// A frame span as the half stored in an exit frame. A span that is not a
// finite number gives the entry's start frame (its length becomes 0 and it
// plays its first frame); a finite one is held to the halves' range.
uint16_t CharSysLoad_exitFrame(float span, float startFrame) {
    if (!std::isfinite(span))
        return QoFloatToHalf(startFrame);
    return QoFloatToHalf(std::clamp(span, -kCharSysHalfMax, kCharSysHalfMax));
}

// The folder of an anim set's files, "<root><folder>\"; false when the set
// has no folder or the path does not fit.
bool CharSysLoad_setBase(const CharAnimSet* set, char (&base)[kCharSysPathMax]) {
    return set && set->folder &&
           CharSysLoad_format(base, "%s%s\\", CharSys_GetRootFolder(), set->folder);
}

// Acquires one animation file of an entry of set into handle: when the
// packed or the loose mask has the kind's bit, "%s%s%s" of base (the set's
// folder), file and the file type's extension, from the set's pak of that
// kind beside it (flags 0) unless the loose mask has the bit (no folder,
// flags 1). Nothing when the pak's path does not fit.
void CharSysLoad_acquireAnim(ResourceEntryPtr& handle, const CharAnimSet* set, const char* base,
                             const char* file, uint8_t packedMask, uint8_t looseMask, int32_t kind,
                             int32_t fileType) {
    const uint8_t bit = uint8_t(1u << kind);
    if (!file || !((packedMask | looseMask) & bit))
        return;
    char archive[kCharSysPathMax];
    if (!CharSysLoad_format(archive, "%s%s%s", base, set->pakName ? set->pakName : "",
                            CharSysLoad_pakSuffix(kind)))
        return;
    const bool packed = !(looseMask & bit);
    char extension[kCharSysExtensionMax];
    QoFileTypeExtension(extension, kCharSysExtensionMax, fileType, -1);
    char path[kCharSysPathMax];
    if (!CharSysLoad_format(path, "%s%s%s", base, file, extension))
        return;
    ResourceKey key;
    key.Init(path, packed ? archive : nullptr, kResourceAnim, set->cache, packed ? 0 : 1);
    ResourceEntryPtr acquired;
    ResourceCache::Acquire(acquired, key, true);
    handle.Assign(acquired);
}

}  // namespace

// ---------------------------------------------------------------------------
// The lock

void CharSys_LockEnter() { QoCritSectEnter(CharSysLoad_lock()); }
void CharSys_LockLeave() { QoCritSectLeave(CharSysLoad_lock()); }

// ---------------------------------------------------------------------------
// Definitions

void CharDef::AddHold(bool loadSets) {
    CharSysLockScope lock;
    if (useCount == 0) {
        if (loadSets) {
            for (CharAnimSetRef* ref = animSetRefs.Head(); ref; ref = ref->Next())
                if (CharAnimSet* set = CharSys_LoadedAnimSet(ref->set))
                    set->Load();
            animSetsLoaded = 1;
        }
        LoadModel();
        RequestAttachments();
        if (CharDefAppData* data = AppData())
            data->Apply();
    }
    ++useCount;
}

void CharDef::ReleaseHold(bool force) {
    CharSysLockScope lock;
    if (useCount <= 0)
        return;
    if (--useCount != 0 && !force)
        return;
    if (animSetsLoaded) {
        for (CharAnimSetRef* ref = animSetRefs.Head(); ref; ref = ref->Next())
            if (CharAnimSet* set = CharSys_LoadedAnimSet(ref->set))
                set->Unload(false);
        animSetsLoaded = 0;
    }
    UnloadModel();
    ReleaseAttachments();
    if (CharDefAppData* data = AppData())
        data->Release();
    // A forced release unloads once, whatever the count was.
    useCount = 0;
}

void CharDef::LoadModel() {
    if (!modelFile)
        return;
    char path[kCharSysResourcePathMax];
    if (!CharSys_ResourcePath(path, modelFile, kQoFileTypeModel, "character system"))
        return;
    ResourceKey key;
    key.Init(path, nullptr, kResourceCharacter, cache, 0);
    ResourceEntryPtr acquired;
    ResourceCache::Acquire(acquired, key, false);
    model.Assign(acquired);  // the previous model goes after the new one is held
    LoadMaterialMappings();
}

void CharDef::UnloadModel() {
    ReleaseMaterials();
    model.Reset();
}

void CharDef::ReloadModel() {
    UnloadModel();
    LoadModel();
}

void CharDef::ReleaseAnimTable() {
    CharSysLoad_free(&animTable, animTableCount);
    CharSysLoad_free(&nextOfAction, animTableCount);
    CharSysLoad_free(&firstPerAction, actionCount);
    CharSysLoad_free(&countPerAction, actionCount);
    animTableCount = 0;
    actionCount = 0;
}

void CharDef::BuildAnimTable() {
    ReleaseAnimTable();
    const int32_t actions = g_charSysSettings.animIdCount > 0 ? g_charSysSettings.animIdCount : 0;
    int32_t total = 0;
    for (CharAnimSetRef* ref = animSetRefs.Head(); ref; ref = ref->Next())
        if (const CharAnimSet* set = CharSys_LoadedAnimSet(ref->set))
            for (const CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
                total += CharSysLoad_placeable(e, actions) ? 1 : 0;
    if (total <= 0)
        return;
    if (total > INT16_MAX) {
        // Slots are 16-bit numbers.
        QO_WARNING("character definition \"%.64s\": %d animations, only %d are listed",
                   name ? name : "", total, int32_t(INT16_MAX));
        total = INT16_MAX;
    }
    MemoryManager* pool = CharSys_GetDataPool();
    if (!pool)
        return;
    animTable = CharSysLoad_alloc<CharAnimEntry*>(pool, total);
    nextOfAction = CharSysLoad_alloc<int16_t>(pool, total);
    firstPerAction = actions ? CharSysLoad_alloc<int16_t>(pool, actions) : nullptr;
    countPerAction = actions ? CharSysLoad_alloc<int16_t>(pool, actions) : nullptr;
    animTableCount = total;
    actionCount = actions;
    if (!animTable || !nextOfAction || (actions && (!firstPerAction || !countPerAction))) {
        QO_WARNING("character definition \"%.64s\": no memory for its animation table",
                   name ? name : "");
        ReleaseAnimTable();
        return;
    }

    // Set by set: the entries without an action, then those of action 0, 1,
    // ... each action's in the set's list order.
    int32_t filled = 0;
    for (CharAnimSetRef* ref = animSetRefs.Head(); ref && filled < total; ref = ref->Next()) {
        const CharAnimSet* set = CharSys_LoadedAnimSet(ref->set);
        if (!set)
            continue;
        const int32_t start = filled;
        for (CharAnimEntry* e = set->entries.Head(); e && filled < total; e = e->Next())
            if (CharSysLoad_placeable(e, actions))
                animTable[filled++] = e;
        std::stable_sort(animTable + start, animTable + filled,
                         [](const CharAnimEntry* a, const CharAnimEntry* b) {
                             return a->actionId < b->actionId;
                         });
    }

    // Each action's slots, first to last, chained through nextOfAction.
    for (int32_t a = 0; a < actions; ++a) {
        firstPerAction[a] = -1;
        countPerAction[a] = 0;
    }
    for (int32_t slot = total - 1; slot >= 0; --slot) {
        const int32_t a = animTable[slot]->actionId;
        nextOfAction[slot] = -1;
        if (a < 0)
            continue;
        nextOfAction[slot] = firstPerAction[a];
        firstPerAction[a] = int16_t(slot);
        ++countPerAction[a];
    }
}

CharAnimEntry* CharDef::FindAnim(int32_t action, const char* subAction, int32_t* position) const {
    if (position)
        *position = -1;
    if (action < 0 || action >= actionCount || !animTable)
        return nullptr;
    int32_t matching = 0;
    for (int32_t slot = firstPerAction[action]; slot >= 0 && slot < animTableCount;
         slot = nextOfAction[slot]) {
        CharAnimEntry* entry = animTable[slot];
        if (entry->actionId != action)
            continue;  // re-bound since the table was built
        if (!subAction || (entry->subAction && QoStrICmp(entry->subAction, subAction) == 0)) {
            if (position)
                *position = matching;
            return entry;
        }
        ++matching;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Anim sets

void CharAnimSet::Bind() {
    if (bound)
        return;
    bound = 1;
    needsAnimPak = 0;
    needsBlendShapePak = 0;
    for (CharAnimEntry* entry = entries.Head(); entry; entry = entry->Next())
        entry->Bind();
    pakLocator = -1;
    char path[kCharSysPathMax];
    if ((needsAnimPak || (needsBlendShapePak && CharSysLoad_packedMode())) &&
        CharSysLoad_archivePath(*this, kCharSysAnimPakKind, path))
        pakLocator = QoPakLocate(path);
}

void CharAnimSet::LoadEntries() {
    // The set's archives stay held while its entries load, so that each is
    // read once; the animations keep their own references.
    ResourceEntryPtr animPak;
    ResourceEntryPtr blendShapePak;
    const bool packedMode = CharSysLoad_packedMode();
    char path[kCharSysPathMax];
    ResourceKey key;
    if ((needsAnimPak || (needsBlendShapePak && packedMode)) &&
        CharSysLoad_archivePath(*this, kCharSysAnimPakKind, path))
        ResourceCache::Acquire(animPak, key.Init(path, nullptr, kResourcePakFile, cache, 1), false);
    if (needsBlendShapePak && !packedMode &&
        CharSysLoad_archivePath(*this, kCharSysBlendShapePakKind, path))
        ResourceCache::Acquire(blendShapePak, key.Init(path, nullptr, kResourcePakFile, cache, 1),
                               false);
    for (CharAnimEntry* entry = entries.Head(); entry; entry = entry->Next())
        entry->Load();
}

void CharAnimSet::Load() {
    CharSysLockScope lock;
    if (useCount == 0)
        LoadEntries();
    ++useCount;
}

void CharAnimSet::Unload(bool force) {
    CharSysLockScope lock;
    if (useCount <= 0)
        return;
    if (--useCount != 0 && !force)
        return;
    for (CharAnimEntry* entry = entries.Head(); entry; entry = entry->Next())
        entry->Unload();
    useCount = 0;
}

void CharAnimSet::Reload() {
    CharSysLockScope lock;
    if (useCount <= 0)
        return;
    for (CharAnimEntry* entry = entries.Head(); entry; entry = entry->Next())
        entry->Unload();
    LoadEntries();
}

// ---------------------------------------------------------------------------
// Animation entries

void CharAnimEntry::Bind() {
    const int32_t id = action ? CharSys_AnimIdForName(action) : -1;
    actionId = int16_t(id >= 0 && id <= INT16_MAX ? id : -1);
    if (owner) {
        if (packedMask & kCharSysAnimPakBit)
            owner->needsAnimPak = 1;
        if (packedMask & kCharSysBlendShapePakBit)
            owner->needsBlendShapePak = 1;
    }
    BindTriggers();
    for (CSListLinkBase* l = attachmentAnims.head; l; l = l->next)
        CMList<CharAttachmentAnim*>::NodeOf(l)->value->Bind();
    if (CharAnimAppData* data = GameData()) {
        // Data read from a file was made without its entry.
        data->owner = this;
        data->Bind();
    }
    ragDollStates.Pack();
}

void CharAnimEntry::Load() {
    if (flags & kCharAnimEntryLoaded)
        return;
    LoadAnims();
    LoadTriggerResources();
    LoadAttachmentAnims();
    if (CharAnimAppData* data = GameData())
        data->Load();
    flags |= kCharAnimEntryLoaded;
}

void CharAnimEntry::LoadAnims() {
    char base[kCharSysPathMax];
    if (!CharSysLoad_setBase(owner, base))
        return;
    CharSysLoad_acquireAnim(anim, owner, base, animFile, packedMasks[0], looseMasks[0],
                            kCharSysAnimPakKind, kQoFileTypeAnimation);
    if (const void* data = GetAnim()) {
        exitFrame = CharSysLoad_exitFrame(QoAnimGetFrameSpan(data), GetStartFrame());
        ConvertLegacyTriggerRanges(QoAnimGetFrameSpan(data));
    }
    CharSysLoad_acquireAnim(blendShapeAnim, owner, base, blendShapeFile, packedMasks[1],
                            looseMasks[1], kCharSysBlendShapePakKind, kQoFileTypeBlendShape);
}

void CharAnimEntry::Unload() {
    if (!(flags & kCharAnimEntryLoaded))
        return;
    anim.Reset();
    blendShapeAnim.Reset();
    ReleaseTriggerResources();
    ReleaseAttachmentAnims();
    if (CharAnimAppData* data = GameData())
        data->Unload();
    flags &= uint8_t(~kCharAnimEntryLoaded);
}

float CharAnimEntry::GetStartFrame() const {
    return std::min(QoHalfToFloat(loopFrame), QoHalfToFloat(entryFrame));
}

float CharAnimEntry::GetLength() const { return QoHalfToFloat(exitFrame) - GetStartFrame(); }

float CharAnimEntry::GetProgress(float frame) const {
    const float length = GetLength();
    return length > 0.0f ? (frame - GetStartFrame()) / length : 1.0f;
}

void* CharAnimEntry::GetAnim() const { return anim.GetAnim(); }

void* CharAnimEntry::GetBlendShapeAnim() const { return blendShapeAnim.GetAnim(); }

float CharAnimEntry::GetAnimData(void** animOut, void** blendShapeAnimOut, float time) const {
    if (animOut)
        *animOut = GetAnim();
    if (blendShapeAnimOut)
        *blendShapeAnimOut = GetBlendShapeAnim();
    if (!std::isfinite(time))
        return GetStartFrame();  // a frame that is no number plays the first frame
    return flags & kCharAnimEntryPlayBackwards ? GetLength() - time : time;
}

// ---------------------------------------------------------------------------
// Attachment animations

void CharAttachmentAnim::Bind() {
    if (owner && owner->owner) {
        if (packedMask & kCharSysAnimPakBit)
            owner->owner->needsAnimPak = 1;
        if (packedMask & kCharSysBlendShapePakBit)
            owner->owner->needsBlendShapePak = 1;
    }
    nameHash = uint32_t(QoStrHash(attachmentName));
}

void CharAttachmentAnim::LoadAnims() {
    const CharAnimSet* set = owner ? owner->owner : nullptr;
    char base[kCharSysPathMax];
    if (!CharSysLoad_setBase(set, base))
        return;
    CharSysLoad_acquireAnim(anim, set, base, animFile, packedMasks[0], looseMasks[0],
                            kCharSysAnimPakKind, kQoFileTypeAnimation);
    CharSysLoad_acquireAnim(blendShapeAnim, set, base, blendShapeFile, packedMasks[1],
                            looseMasks[1], kCharSysBlendShapePakKind, kQoFileTypeBlendShape);
}

void CharAttachmentAnim::ReleaseAnims() {
    anim.Reset();
    blendShapeAnim.Reset();
}

CharAttachmentAnim* CharAnimEntry::FindAttachmentAnim(uint32_t hash) const {
    for (CSListLinkBase* l = attachmentAnims.head; l; l = l->next) {
        CharAttachmentAnim* a = CMList<CharAttachmentAnim*>::NodeOf(l)->value;
        if (a && a->nameHash == hash)
            return a;
    }
    return nullptr;
}

void CharAnimEntry::LoadAttachmentAnims() {
    for (CSListLinkBase* l = attachmentAnims.head; l; l = l->next)
        CMList<CharAttachmentAnim*>::NodeOf(l)->value->LoadAnims();
}

void CharAnimEntry::ReleaseAttachmentAnims() {
    for (CSListLinkBase* l = attachmentAnims.head; l; l = l->next)
        CMList<CharAttachmentAnim*>::NodeOf(l)->value->ReleaseAnims();
}

// ---------------------------------------------------------------------------
// Application-data classes

namespace {
EdClassInfo* g_charSysDefAppDataClass = nullptr;
EdClassInfo* g_charSysAnimAppDataClass = nullptr;
}  // namespace

void CharSys_SetDefAppDataClass(EdClassInfo* classInfo) { g_charSysDefAppDataClass = classInfo; }
void CharSys_SetAnimAppDataClass(EdClassInfo* classInfo) { g_charSysAnimAppDataClass = classInfo; }
EdClassInfo* CharSys_GetDefAppDataClass() { return g_charSysDefAppDataClass; }

CharDefAppData* CharDef::AppData() const {
    return appData.object && appData.classInfo && appData.classInfo == g_charSysDefAppDataClass
               ? static_cast<CharDefAppData*>(appData.object)
               : nullptr;
}

CharAnimAppData* CharAnimEntry::GameData() const {
    return gameData.object && gameData.classInfo && gameData.classInfo == g_charSysAnimAppDataClass
               ? static_cast<CharAnimAppData*>(gameData.object)
               : nullptr;
}
EdClassInfo* CharSys_GetAnimAppDataClass() { return g_charSysAnimAppDataClass; }
