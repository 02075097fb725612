// Load and Unload of the eight resource kinds.
#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotex.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopakdir.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "physics/data/pholmdata.h"

#include <cstring>
#include <utility>

constinit int32_t g_resourceMaterialLock = -1;

namespace {

// The pak archive that holds a resource: a handle on its kind-4 entry
// (acquired with flags 1; the first reference loads it) and its directory,
// null when the resource names no pak or the pak did not load.
const void* ResourceKinds_acquirePak(const Resource& r, ResourceEntryPtr& pak) {
    if (!r.pakName)
        return nullptr;
    ResourceKey key;
    key.Init(r.pakName, nullptr, kResourcePakFile, r.entry ? r.entry->cache : nullptr, 1);
    ResourceCache::Acquire(pak, key, false);
    return pak.GetPakDirectory();
}

// The bytes and size of the resource's member in the pak directory; null
// when it has none.
const uint8_t* ResourceKinds_member(const Resource& r, const void* directory, int32_t* size) {
    *size = 0;
    if (!directory || !r.memberName)
        return nullptr;
    const int32_t at = QoPakDirFind(directory, r.memberName);
    return at ? QoPakDirGetMember(directory, at, size) : nullptr;
}

uintptr_t ResourceKinds_align(uintptr_t at, uintptr_t alignment) {
    return (at + alignment - 1) & ~(alignment - 1);
}

// Copies size bytes to *cursor (at 16) when they fit before end; the copy,
// cursor moved past it, or null with the cursor unchanged.
uint8_t* ResourceKinds_place(const uint8_t* bytes, int64_t size, uintptr_t* cursor, uintptr_t end) {
    const uintptr_t at = ResourceKinds_align(*cursor, 16);
    if (size <= 0 || at < *cursor || at > end || uint64_t(size) > end - at)
        return nullptr;
    std::memcpy(reinterpret_cast<void*>(at), bytes, size_t(size));
    *cursor = at + uintptr_t(size);
    return reinterpret_cast<uint8_t*>(at);
}

// Reads the whole file to *cursor (at 16) when it fits before end; its
// bytes and size, or null with the cursor unchanged.
uint8_t* ResourceKinds_readFile(const char* name, uintptr_t* cursor, uintptr_t end, int32_t* size) {
    *size = 0;
    const int64_t length = QoFileSize(name);
    const uintptr_t at = ResourceKinds_align(*cursor, 16);
    if (length <= 0 || length > INT32_MAX || at < *cursor || at > end ||
        uint64_t(length) > end - at)
        return nullptr;
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return nullptr;
    auto* data = reinterpret_cast<uint8_t*>(at);
    const int32_t read = QoFileRead(handle, data, int32_t(length));
    QoFileClose(handle);
    if (read != int32_t(length))
        return nullptr;
    *cursor = at + uintptr_t(length);
    *size = read;
    return data;
}

// A scene file read into [*cursor, end): the scene, and its physics data
// (also in its physics-data word) when a ".phm" file lies beside the scene.
QoScene* ResourceKinds_loadScene(const char* name, uintptr_t* cursor, uintptr_t end,
                                 PholmDataHeader** physics) {
    *physics = nullptr;
    if (!name)
        return nullptr;
    const QoAllocDesc desc = QoAllocatorArena(cursor, end);
    QoScene* scene = QoSceneLoadNamed(name, &desc);
    if (scene)
        *physics = static_cast<PholmDataHeader*>(
            Scene_LoadPhysicsData(cursor, end, name, scene)->physicsData);
    return scene;
}

// ---- Animations

void ResourceKinds_swap16(uint8_t* p) { std::swap(p[0], p[1]); }
void ResourceKinds_swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// Turns the fixed header of a sampled animation of the other byte order
// into this one's.
void ResourceKinds_swapAnimHeader(uint8_t* anim) {
    ResourceKinds_swap32(anim);
    for (int at = 4; at < 16; at += 2)
        ResourceKinds_swap16(anim + at);
    ResourceKinds_swap16(anim + 20);
    ResourceKinds_swap16(anim + 22);
    for (int at = 24; at < int(kQoAnimHeaderSize); at += 4)
        ResourceKinds_swap32(anim + at);
}

// Makes the animation in place usable: a sampled one is checked, whatever
// its version, then relocated; a keyed one is checked by its own fix-up.
// False when refused.
bool ResourceKinds_fixAnim(uint8_t* anim, int32_t length) {
    if (QoAnimIsVersioned(anim))
        return QoAnimCheck(anim, size_t(length)) && QoAnimRelocate(anim, anim, 0, size_t(length));
    return QoAnimRelocateOld(anim, size_t(length)) != 0;
}

// An animation from a pak member's bytes, fixed up into [*cursor, end).
// The byte order is read from the tag in the member's second word ('A', 'N',
// 'I' in memory order: the other byte order), the length from its first
// word; a member without the tag is one animation of the member's size. A
// member shorter than 8 bytes or a length past the member is refused.
void* ResourceKinds_animFromBytes(const uint8_t* bytes, int32_t size, uintptr_t* cursor,
                                  uintptr_t end) {
    if (!bytes || size < 8)
        return nullptr;
    uint32_t first;
    std::memcpy(&first, bytes, 4);
    const uint8_t* tag = bytes + 4;
    const bool otherOrder = tag[0] == 'A' && tag[1] == 'N' && tag[2] == 'I';
    const bool thisOrder = tag[1] == 'I' && tag[2] == 'N' && tag[3] == 'A';
    const uint8_t* data = bytes;
    int64_t length = size;
    if (otherOrder || thisOrder) {
        data = bytes + 4;
        length = int64_t(otherOrder ? __builtin_bswap32(first) : first) - 4;
        if (length <= 0 || length > int64_t(size) - 4)
            return nullptr;
    }
    if (length < 4)
        return nullptr;
    const uintptr_t start = *cursor;
    uint8_t* anim = ResourceKinds_place(data, length, cursor, end);
    if (!anim)
        return nullptr;
    if (otherOrder) {
        if (length < int64_t(kQoAnimHeaderSize)) {
            *cursor = start;
            return nullptr;
        }
        ResourceKinds_swapAnimHeader(anim);
    }
    if (!ResourceKinds_fixAnim(anim, int32_t(length))) {
        *cursor = start;
        return nullptr;
    }
    return anim;
}

// An animation file read whole into [*cursor, end) and fixed up there.
void* ResourceKinds_animFromFile(const char* name, uintptr_t* cursor, uintptr_t end) {
    if (!name)
        return nullptr;
    const uintptr_t start = *cursor;
    int32_t size = 0;
    uint8_t* anim = ResourceKinds_readFile(name, cursor, end, &size);
    if (!anim || size < 4 || !ResourceKinds_fixAnim(anim, size)) {
        *cursor = start;
        return nullptr;
    }
    return anim;
}

bool ResourceKinds_quitting() { return ResourceLoaderIsQuitting(); }

// Runs load (cursor, end) at the top of the data pool's region under its
// lock and records where the region grew; the top stays where it was when
// nothing was loaded. Whether load gave its object.
template <class Load>
bool ResourceKinds_inRegion(const Resource& r, uintptr_t* regionStart, int32_t* regionSize,
                            Load load) {
    MemoryManager* pool = r.DataPool();
    if (!pool)
        return false;
    uintptr_t top = 0, end = 0;
    pool->LockGetTop(&top, &end);
    uintptr_t cursor = top;
    const bool present = load(&cursor, end);
    if (!present)
        cursor = top;
    *regionStart = top;
    *regionSize = int32_t(cursor - top);
    pool->UnlockSetTop(cursor);
    return present;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scenes

SceneResource::SceneResource(ResourceEntry* holder, const ResourceKey& key)
    : Resource(holder, key),
      slotKey(key.slotName),
      owner(static_cast<ThingManager*>(key.owner)),
      flags(key.sceneFlags) {}

bool SceneResource::Load() {
    ++g_resourceCallCounts[kResourceScene].loads;
    if (state == kResourceLoaded)
        return scene != nullptr;
    MemoryManager* pool = DataPool();
    if (!pool || !fileName)
        return false;
    uintptr_t top = 0, end = 0;
    pool->LockGetTop(&top, &end);
    uintptr_t cursor = top;
    scene = ResourceKinds_loadScene(fileName, &cursor, end, &physicsData);
    pool->UnlockSetTop(scene ? cursor : top);
    if (!scene)
        return false;
    SceneAddRequest request{slotKey, fileName, scene,   nullptr, flags,
                            nullptr, owner,    nullptr, 0.0f};
    editorSlot = g_levelEditor.AddScene(request);
    state = kResourceLoaded;
    return true;
}

bool SceneResource::Unload() {
    ++g_resourceCallCounts[kResourceScene].unloads;
    if (state != kResourceLoaded)
        return true;
    if (editorSlot != -1)
        g_levelEditor.RemoveScene(editorSlot, nullptr);
    if (physicsData)
        PholmData_Release(physicsData);
    physicsData = nullptr;
    QoSceneFree(scene);
    scene = nullptr;
    state = kResourceUnloaded;
    return true;
}

// ---------------------------------------------------------------------------
// Character models

bool CharacterResource::Load() {
    ++g_resourceCallCounts[kResourceCharacter].loads;
    if (state == kResourceLoaded)
        return model != nullptr;
    if (!fileName)
        return false;  // its name could not be copied
    ResourceEntryPtr pak;
    ResourceKinds_acquirePak(*this, pak);
    ResourceKinds_inRegion(*this, &regionStart, &regionSize, [&](uintptr_t* cursor, uintptr_t end) {
        // A model inside a pak has no loader from bytes: it stays unloaded.
        if (!pakName)
            model = ResourceKinds_loadScene(fileName, cursor, end, &physicsData);
        return model != nullptr;
    });
    if (model)
        state = kResourceLoaded;
    return model != nullptr;
}

bool CharacterResource::Unload() {
    ++g_resourceCallCounts[kResourceCharacter].unloads;
    if (state != kResourceLoaded)
        return true;
    if (physicsData)
        PholmData_Release(physicsData);
    physicsData = nullptr;
    QoSceneFree(model);
    model = nullptr;
    if (regionSize > 0) {
        regionStart = 0;
        regionSize = 0;
    }
    state = kResourceUnloaded;
    return true;
}

// ---------------------------------------------------------------------------
// Animations

bool AnimResource::Load() {
    ++g_resourceCallCounts[kResourceAnim].loads;
    if (state == kResourceLoaded)
        return anim != nullptr;
    if (!fileName)
        return false;  // its name could not be copied
    ResourceEntryPtr pak;
    const void* directory = ResourceKinds_acquirePak(*this, pak);
    ResourceKinds_inRegion(*this, &regionStart, &regionSize, [&](uintptr_t* cursor, uintptr_t end) {
        if (pakName) {
            int32_t size = 0;
            if (const uint8_t* bytes = ResourceKinds_member(*this, directory, &size))
                anim = ResourceKinds_animFromBytes(bytes, size, cursor, end);
        } else {
            anim = ResourceKinds_animFromFile(fileName, cursor, end);
        }
        return anim != nullptr;
    });
    if (anim)
        state = kResourceLoaded;
    return anim != nullptr;
}

bool AnimResource::Unload() {
    ++g_resourceCallCounts[kResourceAnim].unloads;
    if (state != kResourceLoaded)
        return true;
    anim = nullptr;
    if (regionSize > 0) {
        regionStart = 0;
        regionSize = 0;
    }
    state = kResourceUnloaded;
    return true;
}

// ---------------------------------------------------------------------------
// Sound samples

bool SFXResource::Load() {
    ++g_resourceCallCounts[kResourceSfx].loads;
    if (state != kResourceLoaded) {
        sampleId = g_soundInterface && fileName ? g_soundInterface->FindSample(fileName) : -1;
        if (sampleId != -1)
            state = kResourceLoaded;
    }
    return sampleId != -1;
}

bool SFXResource::Unload() {
    ++g_resourceCallCounts[kResourceSfx].unloads;
    if (state == kResourceLoaded) {
        sampleId = -1;
        state = kResourceUnloaded;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pak archives

bool PakFileResource::Load() {
    ++g_resourceCallCounts[kResourcePakFile].loads;
    if (state == kResourceLoaded)
        return directory != nullptr;
    MemoryManager* pool = PakPool();
    const int64_t size = fileName ? QoFileSize(fileName) : 0;
    if (!pool || size <= 0 || size > INT32_MAX - 16)
        return false;
    bufferSize = int32_t(size) + 16;
    buffer = pool->AllocMem(bufferSize, 16);
    if (buffer) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer);
        directory = QoPakDirLoad(fileName, &cursor, cursor + uintptr_t(bufferSize), 16);
    }
    if (!directory) {
        // Nothing read: the block goes back at once.
        if (buffer)
            pool->FreeMem(buffer, bufferSize);
        buffer = nullptr;
        bufferSize = 0;
        return false;
    }
    state = kResourceLoaded;
    return true;
}

bool PakFileResource::Unload() {
    ++g_resourceCallCounts[kResourcePakFile].unloads;
    if (state != kResourceLoaded)
        return true;
    directory = nullptr;
    if (bufferSize > 0) {
        if (MemoryManager* pool = PakPool())
            pool->FreeMem(buffer, bufferSize);
        else
            QO_WARNING("pak block of %d bytes has no pool to go back to", bufferSize);
        buffer = nullptr;
        bufferSize = 0;
    }
    state = kResourceUnloaded;
    return true;
}

// ---------------------------------------------------------------------------
// Textures

bool TextureResource::Load() {
    ++g_resourceCallCounts[kResourceTexture].loads;
    if (state == kResourceLoaded)
        return texture != -1;
    if (!fileName)
        return false;  // its name could not be copied
    ResourceEntryPtr pak;
    const void* directory = ResourceKinds_acquirePak(*this, pak);
    int32_t handle = 0;
    if (pakName) {
        int32_t size = 0;
        if (const uint8_t* bytes = ResourceKinds_member(*this, directory, &size))
            handle = QoTexLoadDDS(memberName, &bytes, bytes + size);
    } else if (fileName) {
        handle = QoTexLoadDDS(fileName, nullptr, nullptr, -1);
    }
    texture = handle ? handle : -1;
    if (texture != -1)
        state = kResourceLoaded;
    return texture != -1;
}

bool TextureResource::Unload() {
    ++g_resourceCallCounts[kResourceTexture].unloads;
    if (state == kResourceLoaded) {
        QoTexReleaseDDS(texture);
        texture = -1;
        state = kResourceUnloaded;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Materials

QoMaterial* CreateMaterialForTexture(QoMaterial* materialTemplate, int32_t texture) {
    if (!materialTemplate) {
        const bool locked = g_resourceMaterialLock >= 0;
        if (locked)
            QoCritSectEnter(g_resourceMaterialLock);
        QoMaterial* material = QoMtlCreate(-1, 0);
        if (material && texture != -1) {
            material->textureHandle = texture;
            QoMtlUpdate(material);
        }
        if (locked)
            QoCritSectLeave(g_resourceMaterialLock);
        return material;
    }
    const QoMaterial& t = *materialTemplate;
    QoMaterial* material = QoMtlCreate(-1, (t.flagsByte & 0x2) ? uint32_t(kQoMtlCreateUnlit) : 0u);
    if (!material)
        return nullptr;
    QoMtlShaderAttrCopy(material, &t);
    material->blendByte = t.blendByte;
    material->depthByte = t.depthByte;
    material->alphaByte = t.alphaByte;
    material->alphaRef = t.alphaRef;
    material->passByte = t.passByte;
    material->r = t.r;
    material->g = t.g;
    material->b = t.b;
    material->alpha = t.alpha;
    material->colourWrite = t.colourWrite;
    material->textureHandle = texture != -1 ? texture : t.textureHandle;
    return QoMtlUpdate(material);
}

MaterialResource::MaterialResource(ResourceEntry* holder, const ResourceKey& key)
    : Resource(holder, key), materialTemplate(static_cast<QoMaterial*>(key.owner)) {}

MaterialResource::~MaterialResource() {
    if (textureEntry && !ResourceKinds_quitting())
        textureEntry->Release();
    textureEntry = nullptr;
}

bool MaterialResource::Load() {
    ++g_resourceCallCounts[kResourceMaterial].loads;
    if (state == kResourceLoaded)
        return material != nullptr;
    if (!fileName)
        return false;  // its name could not be copied
    ResourceKey key;
    key.Init(fileName, pakName, kResourceTexture, entry ? entry->cache : nullptr, 1);
    ResourceEntryPtr found;
    ResourceCache::Acquire(found, key, false);
    // The resource keeps the texture entry's reference of its own.
    ResourceEntry* previous = textureEntry;
    textureEntry = found.entry;
    if (textureEntry)
        textureEntry->AddRef();
    if (previous && !ResourceKinds_quitting())
        previous->Release();
    if (found.IsLoaded())
        material = CreateMaterialForTexture(
            materialTemplate, found.GetKind() == kResourceTexture ? found.GetTexture() : -1);
    if (material)
        state = kResourceLoaded;
    return material != nullptr;
}

bool MaterialResource::Unload() {
    ++g_resourceCallCounts[kResourceMaterial].unloads;
    if (state != kResourceLoaded)
        return true;
    // The material goes back to the material system for reuse.
    QoMtlRelease(material);
    material = nullptr;
    if (textureEntry && !ResourceKinds_quitting())
        textureEntry->Release();
    textureEntry = nullptr;
    state = kResourceUnloaded;
    return true;
}

// ---------------------------------------------------------------------------
// Character-system object files

bool CharSysProjectFileResource::Load() {
    ++g_resourceCallCounts[kResourceCharSysProject].loads;
    if (state == kResourceLoaded)
        return object != nullptr;
    CharSysProject* project = CharSysProject::Instance();
    CharSysProjectFile* record = project && fileName ? project->FindFileByPath(fileName) : nullptr;
    if (!record)
        return object != nullptr;
    ResourceCache* cache = entry ? entry->cache : nullptr;
    CharSysLoadResult loaded;
    ResourceEntryPtr pak;  // released on return (not while shutting down)
    if (pakName) {
        const void* directory = ResourceKinds_acquirePak(*this, pak);
        int32_t size = 0;
        if (const uint8_t* bytes = ResourceKinds_member(*this, directory, &size))
            loaded = record->LoadObjectsFromMemory(bytes, size, cache);
    } else {
        loaded = record->LoadObjects(cache);
    }
    if (loaded.classInfo && loaded.object) {
        classInfo = loaded.classInfo;
        object = loaded.object;
        state = kResourceLoaded;
    }
    return object != nullptr;
}

bool CharSysProjectFileResource::Unload() {
    ++g_resourceCallCounts[kResourceCharSysProject].unloads;
    if (state != kResourceLoaded)
        return true;
    EdClassInterface* helper = classInfo ? classInfo->classInterface : nullptr;
    if (object && helper) {
        FrameworkSendObjectDeleted(object, classInfo, nullptr, 0, 0, nullptr);
        g_resourceDeletingObject = 1;
        helper->DeleteObject(object, 0, nullptr, nullptr);
        g_resourceDeletingObject = 0;
    }
    classInfo = nullptr;
    object = nullptr;
    state = kResourceUnloaded;
    return true;
}
