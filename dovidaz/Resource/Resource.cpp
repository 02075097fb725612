#include "dovidaz/Resource/Resource.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Resource/ResourceLoader.h"

Resource::Resource(ResourceEntry* owner, int32_t resourceKind) : entry(owner), kind(resourceKind) {
    state = kResourceUnloaded;
}

Resource::Resource(ResourceEntry* owner, const ResourceKey& key)
    : entry(owner), kind(key.kind), fileNameHash(key.nameHash), pakNameHash(key.folderHash) {
    state = kResourceUnloaded;
}

Resource::~Resource() = default;

constinit ResourceCallCounts g_resourceCallCounts[kResourceKindCount] = {};

bool PakFileResource::Load() { return state == kResourceLoaded && directory; }

bool PakFileResource::Unload() {
    if (state != kResourceLoaded)
        return true;
    directory = nullptr;
    if (bufferSize > 0) {
        ResourceCache* cache = entry ? entry->cache : nullptr;
        if (MemoryManager* pool = cache ? cache->pakPool : nullptr)
            pool->FreeMem(buffer, bufferSize);
        else
            QO_WARNING("pak block of %d bytes has no pool to go back to", bufferSize);
        buffer = nullptr;
        bufferSize = 0;
    }
    state = kResourceUnloaded;
    return true;
}

bool CharSysProjectFileResource::Load() { return state == kResourceLoaded && object; }

bool CharSysProjectFileResource::Unload() {
    if (state == kResourceLoaded) {
        classEntry = nullptr;
        object = nullptr;
        state = kResourceUnloaded;
    }
    return true;
}
