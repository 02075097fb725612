// The resource loader's entries, caches, keys and handles.
//
// A ResourceEntry holds one Resource and counts the handles (ResourceEntryPtr)
// that refer to it: the first handle loads the resource, the last release
// unloads and deletes it and gives the entry back to the loader's free list.
// A cache keeps its entries in one list per resource kind; caches form a tree
// under the root cache "Global", and a lookup that misses may go on in the
// parent caches. Entries come from one fixed table made at start-up.
//
// The background loads use the caches beside the frames: lookups, creating
// and acquiring entries, references and releases take one engine lock (the
// caches' lock, recursive), and a first reference loads its resource under
// it. A last release unlinks its entry under the lock and unloads the
// resource outside it. Nothing done under the lock takes a render lock, so a
// background job that holds render lock 0 may take it while frames do too.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Resource/Resource.h"

#include <cstdint>

class EdClassInfo;
class MemoryManager;
class ResourceCache;
class ResourceEntryPtr;
class ResourceLoader;
struct ResourceKey;

// Holds the caches' lock for its scope (callers that walk a cache's lists).
struct ResourceCacheLockScope {
    ResourceCacheLockScope();
    ~ResourceCacheLockScope();
    ResourceCacheLockScope(const ResourceCacheLockScope&) = delete;
    ResourceCacheLockScope& operator=(const ResourceCacheLockScope&) = delete;
};

class ResourceEntry : public CSListLink<ResourceEntry> {
public:
    // Drops one reference, if any. The last one unloads the resource (not
    // while the framework or the engine is shutting down), deletes it and
    // frees the entry. The references left.
    int32_t Release();
    // Takes the key's cache and kind and the next serial number, and creates
    // the resource of that kind (none for a kind outside 0 to 7).
    void CreateResource(const ResourceKey& key);
    // Loads the resource when the count is 0 and there is one, then counts
    // one more reference; the new count.
    uint16_t AddRef();
    // Load of the resource; false without one.
    bool LoadResource();
    // Unload of the resource; false without one or while shutting down.
    bool UnloadResource();
    // A free entry: no resource, no cache, kind -1, both counts 0.
    void Reset();

    int32_t kind = -1;  // the cache list holding the entry; -1 when free
    ResourceCache* cache = nullptr;
    Resource* resource = nullptr;
    uint16_t refCount = 0;
    uint16_t serial = 0;
};

class ResourceCache {
public:
    FRAMEWORK_CLASS_ALLOCATION(ResourceCache, g_frameworkPool)

    // A cache from the framework pool named by a copy of the name (a block of
    // its string allocator). Allocators not given are the loader's default;
    // a cache without parent takes the root cache's parent. The parent counts
    // one more child; the cache joins the loader's list. Null (with a
    // warning) when there is no memory.
    static ResourceCache* Create(ResourceLoader* loader, const char* cacheName,
                                 ResourceCache* parentCache, MemoryManager* strings,
                                 MemoryManager* entryAllocator);
    // Unlinks the cache, gives its parent one child less, frees its name and
    // record and clears the pointer. A cache that still has children or
    // entries is refused (false, with a warning, nothing changed).
    static bool DestroyEntry(ResourceLoader* loader, ResourceCache** cache);
    // A handle on the first entry of the key's kind whose resource has the
    // key's name hash (and folder hash when matchFolder is set), searching
    // the cache and then, while the key's flag allows, its parents; empty
    // when none matches.
    static ResourceEntryPtr Find(ResourceCache* cache, const ResourceKey& key, bool matchFolder);
    // Find in the key's cache; the caller creates the entry when the handle
    // comes back empty.
    static ResourceEntryPtr FindOrCreate(const ResourceKey& key, bool matchFolder);
    // Takes the first free entry, creates its resource from the key and links
    // it at the tail of its list in the key's cache. Null (with a warning)
    // when the table is exhausted, or for a key without cache or with a kind
    // outside 0 to 7.
    static ResourceEntry* CreateEntry(const ResourceKey& key);
    // Fills the handle with a counted reference to the key's entry, made
    // from a free entry when the key has none (the first reference loads the
    // resource). Empty when the name's extension demands another kind than
    // the key's (a texture name may be asked for as a material), or when no
    // entry is free. Returns the handle.
    static ResourceEntryPtr& Acquire(ResourceEntryPtr& handle, const ResourceKey& key,
                                     bool matchFolder);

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
    // The loader, made once: the first call gives g_resourceLoader two empty
    // lists (caches, free entries) and a clear shut-down word, and keeps the
    // pool as its default allocator; every call returns it. Init uses it.
    static ResourceLoader* GetSingleton(MemoryManager* pool);

    // Keeps the allocator as the default of caches, creates the root cache
    // "Global" (no parent, default allocators) and takes a table of n entries
    // from the framework pool, every one free. False (with a warning) when
    // this is not the loader GetSingleton gives, or there is no framework pool
    // or no memory.
    bool Init(MemoryManager* defaultAllocator, int32_t n);

    // Unlinks the entry from its cache's list, clears it (kind -1, no cache,
    // no resource, both counts 0) and links it at the tail of the free list.
    // Null and entries already free are ignored.
    void FreeEntry(ResourceEntry* entry);
    // The entry of a handle word: its serial number in the upper 16 bits,
    // its index in the entry table in the lower 16. Null for serial 0, an
    // index outside the table or another serial number.
    ResourceEntry* EntryFromHandle(uint32_t handle) const;

    CSListHeaderBase caches;
    ResourceCache* rootCache = nullptr;  // the default cache of keys
    CSListHeader<ResourceEntry> freeList;
    int32_t shuttingDown = 0;            // the framework's shut-down state
    MemoryManager* allocator = nullptr;  // the default allocator of caches
    ResourceEntry* entries = nullptr;
    int32_t entryCount = 0;
};

extern ResourceLoader g_resourceLoader;

// Forgets the caches, entry table, free list, shut-down state, the serial
// counter and the singleton (nothing is freed).
void ResourceLoaderResetForTests();

// True while the framework or the engine is shutting down: handles and
// resources then neither release nor unload anything.
bool ResourceLoaderIsQuitting();

// The kind the key's name demands by its extension: animations 2,
// character models 1, scenes 0, textures 5, pak archives 4; -1 for any
// other extension or a name the extension table does not know.
int32_t ResourceKindForFileName(const ResourceKey& key);

// The lookup may go on in the parent caches (a bit of ResourceKey::flags).
constexpr uint8_t kResourceKeySearchParents = 1;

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
    // Set by callers after Init, read by scenes (all three) and materials
    // (the owner word as the template material).
    void* owner = nullptr;
    const char* slotName = nullptr;
    int32_t sceneFlags = 0;
};

// A handle: one pointer to an entry, holding a reference. Copying a handle
// takes a reference, destroying one releases it.
class ResourceEntryPtr {
public:
    ResourceEntryPtr() = default;
    // Takes a reference; the first reference of an entry with a resource
    // loads it.
    explicit ResourceEntryPtr(ResourceEntry* held);
    ResourceEntryPtr(const ResourceEntryPtr& other);
    ResourceEntryPtr& operator=(const ResourceEntryPtr&) = delete;
    ~ResourceEntryPtr() { Release(); }

    // Takes a reference to the other's entry, then releases the one held
    // (so re-assigning the same entry never unloads it).
    void Assign(const ResourceEntryPtr& other);
    // Releases the entry, unless the framework or the engine is shutting
    // down; the pointer stays (this is the destructor's step: use Reset to
    // let go of an entry early).
    void Release();
    // Release, then forget the entry.
    void Reset();
    // For a resource of kind 7: unloads it when loaded, then, when an object
    // is given, keeps the object and its class record and marks the resource
    // loaded without reading a file.
    void SetProjectObject(void* object, EdClassInfo* classInfo);
    // The anim-set form of SetProjectObject, used when the editor makes an
    // anim set whose file does not exist yet: the set with the "Character
    // Anim Set" class record. Returns the set; null for an empty handle and
    // for a resource of another kind (which is left alone).
    void* SetAnimSet(void* set);

    // The loaded object of a character-system project file resource; null
    // for an empty handle or another kind.
    void* GetCharSysProject() const;

    // What the held entry and its resource say; for an empty handle, and
    // for the typed getters an entry of another kind, the "none" value in
    // the comment.
    bool IsLoaded() const;    // false
    int32_t GetKind() const;  // -1
    // The scene's editor slot, a region start, the pak buffer, the texture
    // entry or the project object.
    uintptr_t GetDataWord() const;        // 0
    int32_t GetRefCount() const;          // 0
    ResourceCache* GetCache() const;      // null
    const char* GetFileName() const;      // null
    bool Reload() const;                  // false
    QoScene* GetScene() const;            // null
    QoScene* GetCharacterModel() const;   // null
    void* GetAnim() const;                // null
    int32_t GetSampleId() const;          // -1
    const void* GetPakDirectory() const;  // null
    int32_t GetTexture() const;           // -1
    QoMaterial* GetMaterial() const;      // null

    ResourceEntry* entry = nullptr;
};
