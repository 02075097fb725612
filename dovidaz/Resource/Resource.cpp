/*
 * Keeps what the resource kinds share: name copies, hashes, a load state and the route through the
 * owning entry to its cache's pools. The constructors read no file; that is left to each kind's
 * Load.
 */
#include "dovidaz/Resource/Resource.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"

#include <cstring>

constinit ResourceCallCounts g_resourceCallCounts[kResourceKindCount] = {};
constinit int32_t g_resourceDeletingObject = 0;

namespace {

// The block size of a name copy: its characters and terminator, at least 8.
int32_t Resource_nameSize(const char* text) {
    const size_t size = std::strlen(text) + 1;
    // "abc" needs 4 bytes and gets 8; a name of 8 characters gets 9.
    return size < 8 ? 8 : int32_t(size);
}

// A copy of text in the pool (size max(length + 1, 8), alignment 4); null
// when there is no pool or no room.
char* Resource_copyName(MemoryManager* pool, const char* text) {
    if (!pool)
        return nullptr;
    auto* copy = static_cast<char*>(pool->AllocMem(Resource_nameSize(text), 4));
    if (copy)
        std::strcpy(copy, text);
    return copy;
}

void Resource_freeName(MemoryManager* pool, char** text) {
    // The size is worked out again from the text, so a copy must keep its length until freed.
    if (*text && pool)
        pool->FreeMem(*text, Resource_nameSize(*text));
    *text = nullptr;
}

}  // namespace

Resource::Resource(ResourceEntry* owner, int32_t resourceKind) : entry(owner), kind(resourceKind) {
    state = kResourceUnloaded;
}

Resource::Resource(ResourceEntry* owner, const ResourceKey& key)
    : entry(owner), kind(key.kind), fileNameHash(key.nameHash), pakNameHash(key.folderHash) {
    MemoryManager* pool = DataPool();
    fileName = Resource_copyName(pool, key.name);
    // Without a folder pakName stays null, which sends the kinds' Load to the plain file.
    if (key.folder[0]) {
        pakName = Resource_copyName(pool, key.folder);
        memberName = Resource_copyName(pool, key.relativeName);
    }
    state = kResourceUnloaded;
}

Resource::~Resource() {
    // Reached through entry and its cache, so both must outlive the resource.
    MemoryManager* pool = DataPool();
    Resource_freeName(pool, &fileName);
    Resource_freeName(pool, &pakName);
    Resource_freeName(pool, &memberName);
}

// Unload must come first, since Load returns early while the state is loaded.
bool Resource::Reload() { return Unload() ? Load() : false; }

MemoryManager* Resource::DataPool() const {
    return entry && entry->cache ? entry->cache->dataPool : nullptr;
}

MemoryManager* Resource::PakPool() const {
    return entry && entry->cache ? entry->cache->pakPool : nullptr;
}
