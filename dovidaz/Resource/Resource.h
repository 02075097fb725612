// Loadable shared data: the Resource base class and its eight kinds. The
// scene, character, animation, sound, texture and material kinds are least
// records so far: their Load and Unload only count calls and switch the state.
//
// A resource is held by exactly one ResourceEntry (ResourceLoader.h) and is
// loaded while the entry has handles. Resource objects come from the
// framework pool with their exact size.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class ResourceEntry;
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

    // Unloaded once constructed.
    Resource(ResourceEntry* owner, int32_t resourceKind);
    // Of the key's kind, with the key's name and folder hashes.
    Resource(ResourceEntry* owner, const ResourceKey& key);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // True when the resource's data is present afterwards.
    virtual bool Load() = 0;
    // Gives the data back; true.
    virtual bool Unload() = 0;

    ResourceEntry* entry;
    int32_t state = kResourceConstructing;
    int32_t kind;
    const char* fileName = nullptr;  // the file's name; null when not kept
    int32_t fileNameHash = 0;        // the key's name hash
    int32_t pakNameHash = 0;         // the key's folder hash
};

// Calls of Load and Unload per kind, counted by the least kinds.
struct ResourceCallCounts {
    int32_t loads;
    int32_t unloads;
};
extern ResourceCallCounts g_resourceCallCounts[kResourceKindCount];

// A kind whose Load and Unload count their calls and switch the state.
template <int32_t Kind>
class CallCountingResource : public Resource {
public:
    CallCountingResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}
    bool Load() override {
        ++g_resourceCallCounts[Kind].loads;
        state = kResourceLoaded;
        return true;
    }
    bool Unload() override {
        ++g_resourceCallCounts[Kind].unloads;
        state = kResourceUnloaded;
        return true;
    }
};

struct QoScene;

class SceneResource : public CallCountingResource<kResourceScene> {
public:
    using CallCountingResource::CallCountingResource;

    QoScene* scene = nullptr;  // the loaded scene; null when none
};
class CharacterResource : public CallCountingResource<kResourceCharacter> {
    using CallCountingResource::CallCountingResource;
};
class AnimResource : public CallCountingResource<kResourceAnim> {
    using CallCountingResource::CallCountingResource;
};
class SFXResource : public CallCountingResource<kResourceSfx> {
    using CallCountingResource::CallCountingResource;
};
class TextureResource : public CallCountingResource<kResourceTexture> {
    using CallCountingResource::CallCountingResource;
};
class MaterialResource : public CallCountingResource<kResourceMaterial> {
    using CallCountingResource::CallCountingResource;
};

// A whole pak archive held in one block of its cache's pak pool, with its
// in-memory directory.
class PakFileResource : public Resource {
public:
    explicit PakFileResource(ResourceEntry* owner) : Resource(owner, kResourcePakFile) {}
    PakFileResource(ResourceEntry* owner, const ResourceKey& key) : Resource(owner, key) {}

    // Whether the directory is present. Reading an archive in is the pak
    // reader's work; without it nothing is loaded here.
    bool Load() override;
    // When loaded: forgets the directory, frees the block to the pak pool of
    // the entry's cache with exactly bufferSize bytes, and is unloaded.
    bool Unload() override;

    void* directory = nullptr;
    void* buffer = nullptr;
    int32_t bufferSize = 0;
};

// A character-system object file: the loaded object and its class entry.
class CharSysProjectFileResource : public Resource {
public:
    explicit CharSysProjectFileResource(ResourceEntry* owner)
        : Resource(owner, kResourceCharSysProject) {}
    CharSysProjectFileResource(ResourceEntry* owner, const ResourceKey& key)
        : Resource(owner, key) {}

    // Whether the object is present.
    bool Load() override;
    // Forgets the object and its class entry.
    bool Unload() override;

    void* classEntry = nullptr;
    void* object = nullptr;
};
