#include "dovidaz/Resource/ResourceLoader.h"

#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"

#include <cstring>

constinit ResourceLoader g_resourceLoader;

void ResourceLoaderResetForTests() {
    g_resourceLoader.caches = CSListHeaderBase{};
    g_resourceLoader.rootCache = nullptr;
    g_resourceLoader.freeList = CSListHeader<ResourceEntry>{};
    g_resourceLoader.shuttingDown = 0;
}

// ---------------------------------------------------------------------------
// Entries

int32_t ResourceEntry::Release() {
    if (refCount == 0)
        return 0;
    if (--refCount > 0)
        return refCount;
    if (resource) {
        if (!g_resourceLoader.shuttingDown && !g_qoQuitting)
            resource->Unload();
        delete resource;
        resource = nullptr;
    }
    g_resourceLoader.FreeEntry(this);
    return 0;
}

void ResourceLoader::FreeEntry(ResourceEntry* entry) {
    if (!entry)
        return;
    if (entry->cache) {
        if (entry->kind >= 0 && entry->kind < kResourceKindCount)
            entry->cache->lists[entry->kind].Remove(entry);
    } else if (freeList.Contains(entry)) {
        return;  // linking it twice would break the list
    }
    entry->kind = -1;
    entry->cache = nullptr;
    entry->resource = nullptr;
    entry->refCount = 0;
    entry->serial = 0;
    freeList.InsertAfter(entry, nullptr);
}

// ---------------------------------------------------------------------------
// Keys

int ResourceKey::NormaliseName(char* out, const char* text) {
    out[0] = '\0';
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length >= size_t(kTextCapacity)) {
        QO_WARNING("resource name of %zu characters refused (at most %d): %.40s...", length,
                   kTextCapacity - 1, text);
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        out[i] = text[i] == '/' ? '\\' : char(QoToLower(static_cast<unsigned char>(text[i])));
    out[length] = '\0';
    return int(length);
}

ResourceKey& ResourceKey::Init(const char* fileName, const char* folderPath, int32_t resourceKind,
                               ResourceCache* keyCache, uint8_t loadFlags) {
    kind = resourceKind;
    cache = keyCache;
    flags = loadFlags;
    nameHash = 0;
    folderHash = 0;
    if (NormaliseName(name, fileName))
        nameHash = QoStrHash(name);
    const int folderLength = NormaliseName(folder, folderPath);
    if (folderLength)
        folderHash = QoStrHash(folder);

    // The folder's own folder part: up to and including its last separator.
    int partLength = 0;
    for (int i = 0; i < folderLength; ++i)
        if (folder[i] == '\\' || folder[i] == '/')
            partLength = i + 1;
    char part[kTextCapacity];
    std::memcpy(part, folder, size_t(partLength));
    part[partLength] = '\0';

    relativeName[0] = '\0';
    if (folderLength && QoStrIStr(name, part) == name)
        std::strcpy(relativeName, name + partLength);

    if (!cache)
        cache = g_resourceLoader.rootCache;
    return *this;
}

// ---------------------------------------------------------------------------
// Handles

namespace {

void addReference(ResourceEntry* entry) {
    if (!entry)
        return;
    if (entry->refCount == 0 && entry->resource)
        entry->resource->Load();
    ++entry->refCount;
}

}  // namespace

ResourceEntryPtr::ResourceEntryPtr(ResourceEntry* held) : entry(held) { addReference(entry); }

ResourceEntryPtr::ResourceEntryPtr(const ResourceEntryPtr& other) : entry(other.entry) {
    addReference(entry);
}

void* ResourceEntryPtr::GetCharSysProject() const {
    Resource* r = entry ? entry->resource : nullptr;
    if (!r || r->kind != kResourceCharSysProject)
        return nullptr;
    return static_cast<CharSysProjectFileResource*>(r)->object;
}
