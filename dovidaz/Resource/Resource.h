// Loadable shared data: the Resource base class and its eight kinds.
//
// A resource is held by exactly one ResourceEntry (ResourceLoader.h) and is
// loaded while the entry has handles. Resource objects come from the
// framework pool with their exact size. The names a resource keeps are
// copies in its cache's data pool; region-loaded kinds place their data at
// the top of that pool's region, pak archives take a block of the cache's
// pak pool.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class MemoryManager;
class ResourceEntry;
class ThingManager;
struct PholmDataHeader;
struct QoMaterial;
struct QoScene;
struct ResourceKey;

enum : int32_t {
    kResourceScene = 0,
    kResourceCharacter = 1,
    kResourceAnim = 2,
    kResourceSfx = 3,
    kResourcePakFile = 4,
    kResourceTexture = 5,
    kResourceMaterial = 6,
    kResourceCharSysProject = 7,
    kResourceKindCount = 8,
};

enum : int32_t {
    kResourceConstructing = 0,
    kResourceUnloaded = 1,
    kResourceLoaded = 3,
};

class Resource {
public:
    FRAMEWORK_CLASS_ALLOCATION(Resource, g_frameworkPool)

    // Unloaded once constructed; no names.
    Resource(ResourceEntry* owner, int32_t resourceKind);
    // Of the key's kind, with copies of the key's name (and, when the key has
    // a folder, of the folder and the name relative to it) in the data pool
    // and the two hashes. A copy that cannot be had stays null.
    Resource(ResourceEntry* owner, const ResourceKey& key);
    // Frees the name copies to the data pool.
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // True when the resource's data is present afterwards.
    virtual bool Load() = 0;
    // Gives the data back; true.
    virtual bool Unload() = 0;
    // Unload, then Load; false when Unload refuses.
    virtual bool Reload();

    // The pools of the owning entry's cache (null without one).
    MemoryManager* DataPool() const;
    MemoryManager* PakPool() const;

    ResourceEntry* entry;
    int32_t state = kResourceConstructing;
    int32_t kind;
    char* fileName = nullptr;
    int32_t fileNameHash = 0;    // the key's name hash
    char* pakName = nullptr;     // the pak archive holding the file, or null
    int32_t pakNameHash = 0;     // the key's folder hash
    char* memberName = nullptr;  // the path inside that pak, or null
};

// Calls of Load and Unload per kind, counted by every kind.
struct ResourceCallCounts {
    int32_t loads;
    int32_t unloads;
};
extern ResourceCallCounts g_resourceCallCounts[kResourceKindCount];

// Set while a resource has a character-system object deleted.
extern int32_t g_resourceDeletingObject;

// A scene loaded into the data pool's region with its physics data,
// registered in a level-editor scene slot. Never read from a pak.
class SceneResource : public Resource {
public:
    SceneResource(ResourceEntry* owner, const ResourceKey& key);
    bool Load() override;
    bool Unload() override;

    QoScene* scene = nullptr;
    int32_t editorSlot = -1;
    const char* slotKey;  // the slot name the key asked for
    ThingManager* owner;
    int32_t flags;
    PholmDataHeader* physicsData = nullptr;  // prepared beside the scene, or null
};

// A character model (a scene) in the data pool's region.
class CharacterResource : public Resource {
public:
    CharacterResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}
    bool Load() override;
    bool Unload() override;

    QoScene* model = nullptr;
    uintptr_t regionStart = 0;
    int32_t regionSize = 0;
    PholmDataHeader* physicsData = nullptr;
};

// Animation data in the data pool's region.
class AnimResource : public Resource {
public:
    AnimResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}
    bool Load() override;
    bool Unload() override;

    void* anim = nullptr;
    uintptr_t regionStart = 0;
    int32_t regionSize = 0;
};

// A sample of the sound interface's table.
class SFXResource : public Resource {
public:
    SFXResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}
    bool Load() override;
    bool Unload() override;

    int32_t sampleId = -1;
};

// A whole pak archive held in one block of its cache's pak pool, with its
// in-memory directory.
class PakFileResource : public Resource {
public:
    explicit PakFileResource(ResourceEntry* owner) : Resource(owner, kResourcePakFile) {}
    PakFileResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}

    // Reads the file into a block of its size + 16 at 16; whether the
    // directory is present.
    bool Load() override;
    // When loaded: forgets the directory, frees the block to the pak pool of
    // the entry's cache with exactly bufferSize bytes, and is unloaded.
    bool Unload() override;

    void* directory = nullptr;
    void* buffer = nullptr;
    int32_t bufferSize = 0;
};

// A texture of the engine's texture table (its handle; -1 none).
class TextureResource : public Resource {
public:
    TextureResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}
    bool Load() override;
    bool Unload() override;

    int32_t texture = -1;
};

// A material for the texture of the same name, made from a template or not.
class MaterialResource : public Resource {
public:
    MaterialResource(ResourceEntry* owner, const ResourceKey& key);
    // Releases the texture entry (not while shutting down).
    ~MaterialResource() override;
    bool Load() override;
    bool Unload() override;

    QoMaterial* materialTemplate;  // the key's owner word
    ResourceEntry* textureEntry = nullptr;
    QoMaterial* material = nullptr;
};

class EdClassInfo;

// A character-system object file: the loaded top-level object and its class
// record.
class CharSysProjectFileResource : public Resource {
public:
    explicit CharSysProjectFileResource(ResourceEntry* owner)
        : Resource(owner, kResourceCharSysProject) {}
    CharSysProjectFileResource(ResourceEntry* owner, const ResourceKey& key)
        : Resource(owner, key) {}

    // Loads the object file of the project's file record whose full path is
    // the file name: from the key's pak member, or from disk without a pak.
    // Whether an object is held.
    bool Load() override;
    // Announces and deletes the object through its class interface, then
    // forgets it and its class record.
    bool Unload() override;

    EdClassInfo* classInfo = nullptr;
    void* object = nullptr;
};

// A material for the texture (-1: none): without a template a new material
// of default settings under the material-creation lock; with one, a material
// of the template's class with its shader attributes and appearance, and the
// template's texture when -1 is given. Null when none can be made.
QoMaterial* CreateMaterialForTexture(QoMaterial* materialTemplate, int32_t texture);

// The engine lock index that material creation takes (-1: none).
extern int32_t g_resourceMaterialLock;
