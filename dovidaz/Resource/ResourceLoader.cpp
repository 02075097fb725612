/*
 * Keeps reference-counted resources in a fixed table of entries and finds them again by name hash,
 * in per-kind lists of a tree of caches. Init must run first: it makes the root cache and puts the
 * table's entries on the free list. After that a caller fills a ResourceKey and passes it to
 * Acquire, which searches the caches, takes a free entry on a miss and fills a handle; the first
 * reference loads the resource. The last release takes the entry out of its list, unloads and
 * deletes the resource and puts the entry back on the free list. The global loader, the serial
 * counter and the caches' lock are shared by these steps.
 */
#include "dovidaz/Resource/ResourceLoader.h"

#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qoext.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstring>
#include <new>

constinit ResourceLoader g_resourceLoader;

namespace {

// The serial number of the next resource created; 0 is never given.
constinit uint16_t g_resourceLoaderSerial = 1;

// The loader once it has been made (GetSingleton).
constinit ResourceLoader* g_resourceLoaderSingleton = nullptr;

// Used both to allocate and to free a cache's name, because FreeMem is told the block size.
// "Global" needs 7 bytes with its terminator and so gets the minimum block of 8. A name whose
// length changed in between would be freed with the wrong size.
int32_t ResourceLoader_nameBlock(const char* text) {
    const int32_t size = int32_t(std::strlen(text)) + 1;
    return size < 8 ? 8 : size;
}

// The engine lock that the caches' lookups, acquisitions and releases take:
// the background loads share the caches with the frames. It is made on first
// use and kept for the program's life.
int32_t ResourceLoader_lock() {
    // The language runs a function-local static's initialiser once, even when two threads arrive
    // here together, so they cannot end up with different locks.
    static const int32_t lock = QoCritSectCreate("Resource caches");
    return lock;
}

}  // namespace

// These scopes nest: Acquire holds one while Find, CreateEntry and AddRef open their own, so the
// lock has to be recursive.
ResourceCacheLockScope::ResourceCacheLockScope() { QoCritSectEnter(ResourceLoader_lock()); }
ResourceCacheLockScope::~ResourceCacheLockScope() { QoCritSectLeave(ResourceLoader_lock()); }

namespace {

// Can still return null when neither pool is set; Create tests for that before it allocates the
// name.
MemoryManager* ResourceLoader_defaultAllocator(const ResourceLoader* loader) {
    return loader && loader->allocator ? loader->allocator : g_frameworkPool;
}

}  // namespace

// Handles that are still alive keep pointing into the old table. Because serials start again at 1,
// a handle word kept from before the reset can match an entry of the next table.
void ResourceLoaderResetForTests() {
    g_resourceLoader.caches = CSListHeaderBase{};
    g_resourceLoader.rootCache = nullptr;
    g_resourceLoader.freeList = CSListHeader<ResourceEntry>{};
    g_resourceLoader.shuttingDown = 0;
    g_resourceLoader.allocator = nullptr;
    g_resourceLoader.entries = nullptr;
    g_resourceLoader.entryCount = 0;
    g_resourceLoaderSerial = 1;
    g_resourceLoaderSingleton = nullptr;
    for (ResourceCallCounts& counts : g_resourceCallCounts)
        counts = {};
}

bool ResourceLoaderIsQuitting() {
    // One of the three signals is enough. The framework's quit word counts only when it is exactly
    // 1; other values of it do not stop unloading.
    return g_resourceLoader.shuttingDown || g_qoQuitting ||
           (g_gameFramework && g_gameFramework->quit == 1);
}

// The result is a demand and not a guess: Acquire turns down a key of another kind, while -1 means
// that the name demands nothing and the key's own kind stands.
int32_t ResourceKindForFileName(const ResourceKey& key) {
    switch (QoExtKind(key.name, kQoExtPlatformPc)) {
        case kQoExtAnimation:
        case kQoExtCbs:
            return kResourceAnim;
        case kQoExtModel:
            return kResourceCharacter;
        case kQoExtScene:
            return kResourceScene;
        case kQoExtTexture:
            return kResourceTexture;
        case kQoExtArchive:
            return kResourcePakFile;
        default:
            return -1;
    }
}

// ---------------------------------------------------------------------------
// The loader and its caches

ResourceLoader* ResourceLoader::GetSingleton(MemoryManager* pool) {
    // Only the first call's pool is kept here; later calls ignore their argument. The root cache
    // and entry table are left alone, since Init sets them.
    if (!g_resourceLoaderSingleton) {
        ResourceLoader& loader = g_resourceLoader;
        loader.caches = CSListHeaderBase{};
        loader.freeList = CSListHeader<ResourceEntry>{};
        loader.shuttingDown = 0;
        loader.allocator = pool;
        g_resourceLoaderSingleton = &loader;
    }
    return g_resourceLoaderSingleton;
}

bool ResourceLoader::Init(MemoryManager* defaultAllocator, int32_t n) {
    // Called on another ResourceLoader object, this compares unequal, because the singleton is
    // always the global one.
    if (GetSingleton(defaultAllocator) != this) {
        QO_WARNING("ResourceLoader::Init: only the one loader is set up");
        return false;
    }
    // Stored again because GetSingleton ignores its pool when the loader had already been made by
    // an earlier call.
    allocator = defaultAllocator;
    // The size is worked out in 64 bits, so a large n is caught here before the 32-bit
    // multiplication below could overflow. An n of 0 passes and gives a loader with no entries to
    // hand out.
    if (!g_frameworkPool || n < 0 || int64_t(n) * int64_t(sizeof(ResourceEntry)) > INT32_MAX) {
        QO_WARNING("ResourceLoader::Init: no framework pool, or %d entries are too many", n);
        return false;
    }
    // Create takes the root cache's parent for a cache without one. Clearing the pointer first
    // makes that fallback yield null, so "Global" becomes the top of the tree.
    rootCache = nullptr;
    rootCache = ResourceCache::Create(this, "Global", nullptr, nullptr, nullptr);
    const int32_t bytes = n * int32_t(sizeof(ResourceEntry));
    void* table = g_frameworkPool->AllocMem(bytes < 8 ? 8 : bytes, int32_t(alignof(ResourceEntry)));
    if (!rootCache || !table) {
        QO_WARNING("ResourceLoader::Init: no memory for the root cache or %d entries", n);
        return false;
    }
    entries = static_cast<ResourceEntry*>(table);
    entryCount = n;
    // Each entry is constructed in place and linked at the tail. As CreateEntry takes the head, a
    // fresh table is used in index order, and freed entries wait behind those not yet used.
    for (int32_t i = 0; i < n; ++i)
        freeList.InsertAfter(new (&entries[i]) ResourceEntry(), nullptr);
    return true;
}

ResourceCache* ResourceCache::Create(ResourceLoader* loader, const char* cacheName,
                                     ResourceCache* parentCache, MemoryManager* strings,
                                     MemoryManager* entryAllocator) {
    ResourceCacheLockScope lock;
    MemoryManager* fallback = ResourceLoader_defaultAllocator(loader);
    MemoryManager* namePool = strings ? strings : fallback;
    const char* text = cacheName ? cacheName : "";
    auto* cache = new ResourceCache;
    char* copy = cache && namePool
                     ? static_cast<char*>(namePool->AllocMem(ResourceLoader_nameBlock(text), 4))
                     : nullptr;
    // The copy is null when the cache record, the name pool or the name's block is missing, so
    // this one test covers all three. Deleting a null cache does nothing.
    if (!copy) {
        delete cache;
        QO_WARNING("ResourceCache::Create: no memory for cache \"%s\"", text);
        return nullptr;
    }
    std::strcpy(copy, text);
    cache->name = copy;
    cache->dataPool = namePool;
    cache->pakPool = entryAllocator ? entryAllocator : fallback;
    // The fallback is the root's parent, not the root itself. Since Init gives the root no parent,
    // a cache made this way stands beside "Global", and a lookup that climbs from it does not
    // reach "Global".
    cache->parent = parentCache
                        ? parentCache
                        : (loader && loader->rootCache ? loader->rootCache->parent : nullptr);
    // This count is what makes DestroyEntry refuse to free a parent that children still point to.
    if (cache->parent)
        ++cache->parent->childCount;
    if (loader)
        loader->caches.InsertAfter(&cache->link, nullptr);
    return cache;
}

bool ResourceCache::DestroyEntry(ResourceLoader* loader, ResourceCache** cache) {
    ResourceCacheLockScope lock;
    ResourceCache* c = cache ? *cache : nullptr;
    if (!c)
        return false;
    // Children and entries hold plain pointers to the cache, so freeing it while either remains
    // would leave them dangling.
    bool empty = c->childCount == 0;
    for (const auto& list : c->lists)
        empty = empty && list.GetCount() == 0;
    if (!empty) {
        QO_WARNING("ResourceCache::DestroyEntry: cache \"%s\" still has children or entries",
                   c->name ? c->name : "");
        return false;
    }
    if (loader) {
        // A cache created with a null loader was never linked into a list, so membership is
        // checked before removal.
        if (loader->caches.Contains(&c->link))
            loader->caches.Remove(&c->link);
        // Otherwise keys without a cache would go on taking the freed one as their default.
        if (loader->rootCache == c)
            loader->rootCache = nullptr;
    }
    if (c->parent)
        --c->parent->childCount;
    // The block size is measured from the name itself, so this must come before the record that
    // holds the pointer is deleted.
    if (c->name && c->dataPool)
        c->dataPool->FreeMem(const_cast<char*>(c->name), ResourceLoader_nameBlock(c->name));
    delete c;
    *cache = nullptr;
    return true;
}

ResourceEntryPtr ResourceCache::Find(ResourceCache* cache, const ResourceKey& key,
                                     bool matchFolder) {
    // The kind indexes the cache's array of lists below, so it has to be checked first.
    if (key.kind < 0 || key.kind >= kResourceKindCount)
        return ResourceEntryPtr();
    ResourceCacheLockScope lock;
    // Without the parent flag the loop ends after one cache. With it, the nearest cache that has a
    // match wins over its ancestors. A null cache gives an empty handle.
    for (ResourceCache* c = cache; c;
         c = (key.flags & kResourceKeySearchParents) ? c->parent : nullptr) {
        for (ResourceEntry* e = c->lists[key.kind].Head(); e; e = e->Next()) {
            // Names are compared by hash alone, never by text. With matchFolder clear, the first
            // entry in the list with that name is taken whatever its folder.
            const Resource* r = e->resource;
            // The returned handle takes its reference while the lock is still held, so another
            // thread cannot drop the entry's last reference between the match and the count.
            if (r && r->fileNameHash == key.nameHash &&
                (!matchFolder || r->pakNameHash == key.folderHash))
                return ResourceEntryPtr(e);
        }
    }
    return ResourceEntryPtr();
}

// Creates nothing itself. A key without a cache is searched for in the root cache here, whereas
// CreateEntry refuses such a key.
ResourceEntryPtr ResourceCache::FindOrCreate(const ResourceKey& key, bool matchFolder) {
    return Find(key.cache ? key.cache : g_resourceLoader.rootCache, key, matchFolder);
}

// The new entry comes back linked but with a count of 0 and its resource not loaded. The caller
// must take a reference, as Acquire does, or no release will ever bring it back to the free list.
ResourceEntry* ResourceCache::CreateEntry(const ResourceKey& key) {
    ResourceCacheLockScope lock;
    if (!key.cache || key.kind < 0 || key.kind >= kResourceKindCount) {
        QO_WARNING("ResourceCache::CreateEntry: \"%s\" has no cache or kind %d is unknown",
                   key.name, key.kind);
        return nullptr;
    }
    ResourceEntry* entry = g_resourceLoader.freeList.Head();
    if (!entry) {
        QO_WARNING("ResourceCache::CreateEntry: all %d resource entries are in use (\"%s\")",
                   g_resourceLoader.entryCount, key.name);
        return nullptr;
    }
    g_resourceLoader.freeList.Remove(entry);
    entry->CreateResource(key);
    if (!entry->resource) {
        QO_WARNING("ResourceCache::CreateEntry: no memory for resource \"%s\"", key.name);
        // FreeEntry takes a set cache to mean that the entry is linked in that cache's list. This
        // one is not linked yet, so the cache is cleared to keep FreeEntry from removing it from a
        // list it is not in.
        entry->cache = nullptr;
        g_resourceLoader.FreeEntry(entry);
        return nullptr;
    }
    key.cache->lists[key.kind].InsertAfter(entry, nullptr);
    return entry;
}

ResourceEntryPtr& ResourceCache::Acquire(ResourceEntryPtr& handle, const ResourceKey& key,
                                         bool matchFolder) {
    const int32_t demanded = ResourceKindForFileName(key);
    // A texture name with the material kind passes, but the same name with the animation kind
    // empties the handle, which also releases what it held before.
    if (demanded != -1 && demanded != key.kind &&
        !(demanded == kResourceTexture && key.kind == kResourceMaterial)) {
        handle.Reset();
        return handle;
    }
    // Held from the lookup to the creation, so two threads asking for the same new key cannot both
    // miss and create it twice.
    ResourceCacheLockScope lock;
    ResourceEntryPtr local;
    {
        // The inner block ends this handle's reference early. For an entry already counted once:
        // found makes 2, local 3, the block's end 2, the caller's handle 3, and local's
        // destruction leaves 2.
        ResourceEntryPtr found = FindOrCreate(key, matchFolder);
        local.Assign(found);
    }
    if (!local.entry) {
        // Linked into its list before its first reference loads it.
        if (ResourceEntry* created = CreateEntry(key)) {
            // This is the reference that loads the resource. A failed load still leaves an entry
            // in the handle, so callers that need the data have to ask IsLoaded.
            ResourceEntryPtr fresh(created);
            local.Assign(fresh);
        }
    }
    handle.Assign(local);
    return handle;
}

// ---------------------------------------------------------------------------
// Entries

uint16_t ResourceEntry::AddRef() {
    ResourceCacheLockScope lock;
    // The load's result is not looked at, and the reference is counted either way. While the count
    // stays above 0, further references do not try the load again.
    if (refCount == 0 && resource)
        resource->Load();
    return ++refCount;
}

// Leaves the reference count alone, unlike AddRef, which loads as part of counting.
bool ResourceEntry::LoadResource() { return resource ? resource->Load() : false; }

bool ResourceEntry::UnloadResource() {
    return resource && !ResourceLoaderIsQuitting() ? resource->Unload() : false;
}

// Only clears fields: it neither deletes the resource nor touches the list links. Callers delete
// the resource beforehand and link the entry into the free list afterwards.
void ResourceEntry::Reset() {
    resource = nullptr;
    cache = nullptr;
    kind = -1;
    refCount = 0;
    serial = 0;
}

ResourceEntry* ResourceLoader::EntryFromHandle(uint32_t handle) const {
    // The word 0x00030005 asks for the entry at index 5 with serial 3. Once that entry has been
    // reused under serial 4, the old word gives null instead of the new resource.
    const uint32_t sequence = handle >> 16;
    const uint32_t index = handle & 0xFFFF;
    // Free entries carry serial 0, so a word with serial 0 would match them if it were not refused
    // here.
    if (sequence == 0 || !entries || index >= uint32_t(entryCount))
        return nullptr;
    ResourceEntry* e = &entries[index];
    return e->serial == sequence ? e : nullptr;
}

int32_t ResourceEntry::Release() {
    Resource* dropped = nullptr;
    bool listed = false;
    {
        ResourceCacheLockScope lock;
        // An entry without references is left as it is; counting down from 0 would wrap the
        // unsigned count to 65535.
        if (refCount == 0)
            return 0;
        if (--refCount > 0)
            return refCount;
        // Out of its list (lookups no longer find it) and of the handle
        // words, but still with its cache, whose pools the unload uses.
        if (!resource) {
            g_resourceLoader.FreeEntry(this);
            return 0;
        }
        if (cache && kind >= 0 && kind < kResourceKindCount) {
            cache->lists[kind].Remove(this);
            listed = true;
        }
        // From here EntryFromHandle refuses old words for this entry, even while the unload is
        // still running.
        serial = 0;
        dropped = resource;
    }
    // The unload may take locks of its own (the character system's deletes
    // objects): it runs outside the caches' lock, so that no thread holds
    // that lock while waiting for another.
    if (!ResourceLoaderIsQuitting())
        dropped->Unload();
    delete dropped;
    ResourceCacheLockScope lock;
    // FreeEntry is not used here: the cache pointer is still set, so it would try to unlink the
    // entry from its list a second time.
    Reset();
    // An entry just taken from a cache list cannot be on the free list, so the search is spared.
    // For others it prevents linking the entry twice.
    if (listed || !g_resourceLoader.freeList.Contains(this))
        g_resourceLoader.freeList.InsertAfter(this, nullptr);
    return 0;
}

// Looks neither at the reference count nor at the resource, whose pointer is dropped without a
// delete. A caller with a live resource has to delete it first.
void ResourceLoader::FreeEntry(ResourceEntry* entry) {
    if (!entry)
        return;
    ResourceCacheLockScope lock;
    // The cache pointer tells the two states apart: when set, the entry is linked in the list of
    // its kind; when null, it is either free already or linked nowhere.
    if (entry->cache) {
        if (entry->kind >= 0 && entry->kind < kResourceKindCount)
            entry->cache->lists[entry->kind].Remove(entry);
    } else if (freeList.Contains(entry)) {
        return;  // linking it twice would break the list
    }
    entry->Reset();
    freeList.InsertAfter(entry, nullptr);
}

void ResourceEntry::CreateResource(const ResourceKey& key) {
    // Cache, serial and kind are set before the resource's constructor is handed this entry.
    cache = key.cache;
    // After 65535 the 16-bit counter wraps to 0, which marks a free entry, so it is moved on to 1.
    // Serials therefore repeat after 65535 creations.
    serial = g_resourceLoaderSerial++;
    if (g_resourceLoaderSerial == 0)
        g_resourceLoaderSerial = 1;
    kind = key.kind;
    switch (key.kind) {
        case kResourceScene:
            resource = new SceneResource(this, key);
            break;
        case kResourceCharacter:
            resource = new CharacterResource(this, key);
            break;
        case kResourceAnim:
            resource = new AnimResource(this, key);
            break;
        case kResourceSfx:
            resource = new SFXResource(this, key);
            break;
        case kResourcePakFile:
            resource = new PakFileResource(this, key);
            break;
        case kResourceTexture:
            resource = new TextureResource(this, key);
            break;
        case kResourceMaterial:
            resource = new MaterialResource(this, key);
            break;
        case kResourceCharSysProject:
            resource = new CharSysProjectFileResource(this, key);
            break;
        // The resource stays null, as it was in the free entry; CreateEntry treats a null resource
        // as a failed creation.
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Keys

int ResourceKey::NormaliseName(char* out, const char* text) {
    out[0] = '\0';
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    // 127 characters fit with the terminator; 128 are refused. Cutting the text instead would give
    // long names with the same beginning the same hash.
    if (length >= size_t(kTextCapacity)) {
        QO_WARNING("resource name of %zu characters refused (at most %d): %.40s...", length,
                   kTextCapacity - 1, text);
        return 0;
    }
    // The cast keeps bytes above 127 from reaching QoToLower as negative numbers. "Data/Hero"
    // becomes "data\hero".
    for (size_t i = 0; i < length; ++i)
        out[i] = text[i] == '/' ? '\\' : char(QoToLower(static_cast<unsigned char>(text[i])));
    out[length] = '\0';
    return int(length);
}

// The owner, slot name and scene flags are not touched, so a key that is filled again keeps the
// values set for its previous use.
ResourceKey& ResourceKey::Init(const char* fileName, const char* folderPath, int32_t resourceKind,
                               ResourceCache* keyCache, uint8_t loadFlags) {
    kind = resourceKind;
    cache = keyCache;
    flags = loadFlags;
    nameHash = 0;
    folderHash = 0;
    // The hash is taken from the normalised text, so spellings that differ only in case or slash
    // direction find the same resource.
    if (NormaliseName(name, fileName))
        nameHash = QoStrHash(name);
    const int folderLength = NormaliseName(folder, folderPath);
    if (folderLength)
        folderHash = QoStrHash(folder);

    // The folder's own folder part: up to and including its last separator.
    int partLength = 0;
    // For the folder "data\levels\one" the part is "data\levels\", 12 characters long. The name
    // "data\levels\one\x.tex" then gets the relative name "one\x.tex". A folder without a
    // separator gives a length of 0.
    for (int i = 0; i < folderLength; ++i)
        if (folder[i] == '\\' || folder[i] == '/')
            partLength = i + 1;
    char part[kTextCapacity];
    std::memcpy(part, folder, size_t(partLength));
    part[partLength] = '\0';

    relativeName[0] = '\0';
    // The match has to be at the very start of the name; a folder part found further in leaves the
    // relative name empty.
    if (folderLength && QoStrIStr(name, part) == name)
        std::strcpy(relativeName, name + partLength);

    // The root cache is read at this moment, so a key filled before the loader's Init still has no
    // cache, and CreateEntry will refuse it.
    if (!cache)
        cache = g_resourceLoader.rootCache;
    return *this;
}

// ---------------------------------------------------------------------------
// Handles

namespace {

// Accepting null lets empty handles be copied and assigned like full ones.
void ResourceLoader_addReference(ResourceEntry* entry) {
    if (entry)
        entry->AddRef();
}

// The held resource when it is of the kind; null otherwise.
template <class Kind>
Kind* ResourceLoader_held(const ResourceEntryPtr& handle, int32_t kind) {
    Resource* r = handle.entry ? handle.entry->resource : nullptr;
    // This comparison is all that makes the cast valid, so each caller must pass the kind constant
    // that belongs to its template type.
    return r && r->kind == kind ? static_cast<Kind*>(r) : nullptr;
}

}  // namespace

ResourceEntryPtr::ResourceEntryPtr(ResourceEntry* held) : entry(held) {
    ResourceLoader_addReference(entry);
}

ResourceEntryPtr::ResourceEntryPtr(const ResourceEntryPtr& other) : entry(other.entry) {
    ResourceLoader_addReference(entry);
}

// For a handle that is the sole holder and is assigned its own entry, the count goes 1, 2, 1.
// Releasing first would take it to 0 and free the entry about to be kept.
void ResourceEntryPtr::Assign(const ResourceEntryPtr& other) {
    ResourceEntry* taken = other.entry;
    ResourceLoader_addReference(taken);
    Release();
    entry = taken;
}

// Since the pointer stays set, calling this directly and then letting the destructor run gives
// back two references for one taken.
void ResourceEntryPtr::Release() {
    if (entry && !ResourceLoaderIsQuitting())
        entry->Release();
}

void ResourceEntryPtr::Reset() {
    Release();
    entry = nullptr;
}

void ResourceEntryPtr::SetProjectObject(void* object, EdClassInfo* classInfo) {
    Resource* r = entry ? entry->resource : nullptr;
    if (!r || r->kind != kResourceCharSysProject)
        return;
    auto* project = static_cast<CharSysProjectFileResource*>(r);
    // The old object is unloaded before its pointer is overwritten below. With a null object the
    // method stops after this step, leaving the resource unloaded.
    if (project->state == kResourceLoaded)
        project->Unload();
    if (!object)
        return;
    // These fields belong to the shared resource, so other handles on the same entry see the new
    // object too.
    project->object = object;
    project->classInfo = classInfo;
    project->state = kResourceLoaded;
}

void* ResourceEntryPtr::SetAnimSet(void* set) {
    Resource* r = entry ? entry->resource : nullptr;
    if (!r || r->kind != kResourceCharSysProject)
        return nullptr;
    // A null set skips the class lookup and only unloads what the resource held.
    SetProjectObject(set, set ? g_edClassRegistry.FindClass("Character Anim Set") : nullptr);
    return set;
}

void* ResourceEntryPtr::GetCharSysProject() const {
    Resource* r = entry ? entry->resource : nullptr;
    if (!r || r->kind != kResourceCharSysProject)
        return nullptr;
    return static_cast<CharSysProjectFileResource*>(r)->object;
}

// A handle can hold an entry whose load failed, so a non-empty handle alone does not prove that
// there is data.
bool ResourceEntryPtr::IsLoaded() const {
    return entry && entry->resource && entry->resource->state == kResourceLoaded;
}

int32_t ResourceEntryPtr::GetKind() const {
    return entry && entry->resource ? entry->resource->kind : -1;
}

uintptr_t ResourceEntryPtr::GetDataWord() const {
    Resource* r = entry ? entry->resource : nullptr;
    // Sound and texture resources fall to the default and give 0; their values come from
    // GetSampleId and GetTexture. A scene in slot 0 also gives 0, so the word alone does not tell
    // it from an empty handle.
    switch (r ? r->kind : -1) {
        case kResourceScene:
            return uintptr_t(intptr_t(static_cast<SceneResource*>(r)->editorSlot));
        case kResourceCharacter:
            return static_cast<CharacterResource*>(r)->regionStart;
        case kResourceAnim:
            return static_cast<AnimResource*>(r)->regionStart;
        case kResourcePakFile:
            return reinterpret_cast<uintptr_t>(static_cast<PakFileResource*>(r)->buffer);
        case kResourceMaterial:
            return reinterpret_cast<uintptr_t>(static_cast<MaterialResource*>(r)->textureEntry);
        case kResourceCharSysProject:
            return reinterpret_cast<uintptr_t>(static_cast<CharSysProjectFileResource*>(r)->object);
        default:
            return 0;
    }
}

int32_t ResourceEntryPtr::GetRefCount() const { return entry ? entry->refCount : 0; }

ResourceCache* ResourceEntryPtr::GetCache() const { return entry ? entry->cache : nullptr; }

const char* ResourceEntryPtr::GetFileName() const {
    return entry && entry->resource ? entry->resource->fileName : nullptr;
}

// Acts on the shared resource without changing the reference count, so other handles on the entry
// are affected as well.
bool ResourceEntryPtr::Reload() const {
    return entry && entry->resource ? entry->resource->Reload() : false;
}

QoScene* ResourceEntryPtr::GetScene() const {
    // This getter and the typed ones below check only the kind, not the loaded state; they pass on
    // whatever the resource's field holds at the time.
    auto* r = ResourceLoader_held<SceneResource>(*this, kResourceScene);
    return r ? r->scene : nullptr;
}

QoScene* ResourceEntryPtr::GetCharacterModel() const {
    auto* r = ResourceLoader_held<CharacterResource>(*this, kResourceCharacter);
    return r ? r->model : nullptr;
}

void* ResourceEntryPtr::GetAnim() const {
    auto* r = ResourceLoader_held<AnimResource>(*this, kResourceAnim);
    return r ? r->anim : nullptr;
}

int32_t ResourceEntryPtr::GetSampleId() const {
    auto* r = ResourceLoader_held<SFXResource>(*this, kResourceSfx);
    return r ? r->sampleId : -1;
}

const void* ResourceEntryPtr::GetPakDirectory() const {
    auto* r = ResourceLoader_held<PakFileResource>(*this, kResourcePakFile);
    return r ? r->directory : nullptr;
}

int32_t ResourceEntryPtr::GetTexture() const {
    // A texture file acquired with the material kind gives -1 here, because the resource's kind
    // decides and not the file's extension; GetMaterial answers for it.
    auto* r = ResourceLoader_held<TextureResource>(*this, kResourceTexture);
    return r ? r->texture : -1;
}

QoMaterial* ResourceEntryPtr::GetMaterial() const {
    auto* r = ResourceLoader_held<MaterialResource>(*this, kResourceMaterial);
    return r ? r->material : nullptr;
}
