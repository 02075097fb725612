// The resource loader's entries, caches, keys and handles.
//
// A ResourceEntry holds one Resource and counts the handles (ResourceEntryPtr)
// that refer to it: the first handle loads the resource, the last release
// unloads and deletes it and gives the entry back to the loader's free list.
// A cache keeps its entries in one list per resource kind. Everything here
// runs on the main thread; nothing locks.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Resource/Resource.h"

#include <cstdint>

class MemoryManager;
class ResourceCache;

class ResourceEntry : public CSListLink<ResourceEntry> {
public:
    // Drops one reference, if any. The last one unloads the resource (not
    // while the framework or the engine is shutting down), deletes it and
    // frees the entry. The references left.
    int32_t Release();

    int32_t kind = -1;  // the cache list holding the entry; -1 when free
    ResourceCache* cache = nullptr;
    Resource* resource = nullptr;
    uint16_t refCount = 0;
    uint16_t serial = 0;
};

class ResourceCache {
public:
    CSListLinkBase link;  // in the loader's list of caches
    const char* name = nullptr;
    ResourceCache* parent = nullptr;
    MemoryManager* dataPool = nullptr;  // names and region-loaded data
    MemoryManager* pakPool = nullptr;   // whole pak archives
    CSListHeader<ResourceEntry> lists[kResourceKindCount];
    int32_t childCount = 0;
};

class ResourceLoader {
public:
    // Unlinks the entry from its cache's list, clears it (kind -1, no cache,
    // no resource, both counts 0) and links it at the tail of the free list.
    // Null and entries already free are ignored.
    void FreeEntry(ResourceEntry* entry);

    CSListHeaderBase caches;
    ResourceCache* rootCache = nullptr;  // the default cache of keys
    CSListHeader<ResourceEntry> freeList;
    int32_t shuttingDown = 0;  // the framework's shut-down state
};

extern ResourceLoader g_resourceLoader;

// Forgets the caches, free list and shut-down state (nothing is freed).
void ResourceLoaderResetForTests();

// The lookup key of a file: canonical name and folder with their hashes, the
// name relative to the folder, the kind, the cache and the load flags.
struct ResourceKey {
    static constexpr int kTextCapacity = 128;  // at most 127 characters

    // Fills the key from a name and folder (null or empty: none). A text too
    // long for the key is refused with a warning and reads as empty.
    ResourceKey& Init(const char* fileName, const char* folderPath, int32_t resourceKind,
                      ResourceCache* keyCache, uint8_t loadFlags);
    // Copies text into out (kTextCapacity bytes) with '/' turned into '\' and
    // letters lower-cased; the characters written. Null, empty and too-long
    // texts give an empty output and 0.
    static int NormaliseName(char* out, const char* text);

    char name[kTextCapacity];
    int32_t nameHash;  // QoStrHash of name, 0 when empty
    char folder[kTextCapacity];
    int32_t folderHash;  // QoStrHash of folder, 0 when empty
    char relativeName[kTextCapacity];
    int32_t kind;
    ResourceCache* cache;
    uint8_t flags;
};

// A handle: one pointer to an entry, holding a reference.
class ResourceEntryPtr {
public:
    ResourceEntryPtr() = default;
    // Takes a reference; the first reference of an entry with a resource
    // loads it.
    explicit ResourceEntryPtr(ResourceEntry* held);
    ResourceEntryPtr(const ResourceEntryPtr& other);
    ResourceEntryPtr& operator=(const ResourceEntryPtr&) = delete;

    // The loaded object of a character-system project file resource; null
    // for an empty handle or another kind.
    void* GetCharSysProject() const;

    ResourceEntry* entry = nullptr;
};
