/*
 * Keeps the character system's pools, root folder and resource cache in file-level globals behind
 * free functions. CharSys_SetMemory points them all at one pool and fills the editor pool last,
 * after which neither pool setter changes anything. The string helpers allocate from and free to
 * whatever data pool is current, so that pool has to stay the same for as long as a copy lives.
 * Resource paths are built from the root folder, which is empty until a project path sets it.
 */
#include "dovidaz/charsys/CharSysModule.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qopath.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/RagDoll.h"

namespace {

constinit MemoryManager* g_charSysInstancePool = nullptr;
constinit MemoryManager* g_charSysLoadBufferPool = nullptr;
// Doubles as the flag that the pools are fixed: once it is non-null both setters return without
// effect.
constinit MemoryManager* g_charSysEditorPool = nullptr;
constinit char g_charSysRootFolder[256] = {};
constinit ResourceCache* g_charSysResourceCache = nullptr;

// The allocation and the free both take their size from here, which keeps the two equal. A length
// of 3 needs 4 bytes and is raised to 8, 7 gives exactly 8, and 8 gives 9.
int32_t CharSysModule_copySize(size_t length) { return length + 1 < 8 ? 8 : int32_t(length + 1); }

}  // namespace

void CharSys_SetMemory(MemoryManager* pool) {
    if (g_charSysEditorPool)
        return;
    g_charSysMemoryManager = pool;
    g_charSysInstancePool = pool;
    g_charSysLoadBufferPool = pool;
    // The node pool is set per list type, so a list of a new element type needs its own line here
    // and another in CharSysModuleResetForTests.
    CMList<CharSysProjectFile*>::SetNodePool(pool);
    CMList<CharAnimSet*>::SetNodePool(pool);
    CMList<CharDef*>::SetNodePool(pool);
    CMList<CharAttachmentAnim*>::SetNodePool(pool);
    CMList<CharAttachment*>::SetNodePool(pool);
    CMList<CharMaterialMapping*>::SetNodePool(pool);
    CMList<RagDollState*>::SetNodePool(pool);
    CMList<EntityTuner*>::SetNodePool(pool);
    CMList<TargetPose*>::SetNodePool(pool);
    CMList<CharAnimTrigger*>::SetNodePool(pool);
    CMList<CharInstTrackingSFX*>::SetNodePool(pool);
    CMList<CharInstTrackingVFX*>::SetNodePool(pool);
    CMList<CharInstTrackingPTL*>::SetNodePool(pool);
    // From here on a second call returns at the top. A null pool would leave that check open.
    g_charSysEditorPool = pool;
    if (g_charSysResourceCache)
        ResourceCache::DestroyEntry(&g_resourceLoader, &g_charSysResourceCache);
    g_charSysResourceCache = ResourceCache::Create(
        &g_resourceLoader, "CharSys Editor resource context", nullptr, pool, pool);
}

void CharSys_SetLoadBufferPool(MemoryManager* pool) {
    if (!g_charSysEditorPool)
        g_charSysLoadBufferPool = pool;
}

MemoryManager* CharSys_GetDataPool() { return g_charSysMemoryManager; }
MemoryManager* CharSys_GetAllocator() { return g_charSysInstancePool; }
MemoryManager* CharSys_GetLoadBufferPool() { return g_charSysLoadBufferPool; }
MemoryManager* CharSys_GetEditorPool() { return g_charSysEditorPool; }
ResourceCache* CharSys_GetResourceCache() { return g_charSysResourceCache; }

// A null path, or a folder that cannot be taken from it, clears the previous folder too, so a
// stale root is never kept.
int32_t CharSys_SetRootFolderFromPath(const char* path) {
    if (!path || !QoPathGetFolder(g_charSysRootFolder, path, int32_t(sizeof g_charSysRootFolder))) {
        g_charSysRootFolder[0] = '\0';
        return 0;
    }
    return int32_t(std::strlen(g_charSysRootFolder));
}

const char* CharSys_GetRootFolder() { return g_charSysRootFolder; }

bool CharSys_ResourcePath(char (&out)[kCharSysResourcePathMax], const char* file, int32_t fileType,
                          const char* what) {
    char extension[16];
    QoFileTypeExtension(extension, int32_t(sizeof extension), fileType, -1);
    const int written =
        std::snprintf(out, sizeof out, "%s%s%s", g_charSysRootFolder, file, extension);
    // snprintf returns the length the whole path would have, without the terminator. With 256
    // bytes, 255 characters fit, while 256 or more mean the text in out was cut short.
    if (written < 0 || written >= int(sizeof out)) {
        QO_WARNING("%s: a path of %d characters is too long", what, written);
        return false;
    }
    return true;
}

char* CharSysStrDup(const char* text) {
    MemoryManager* pool = g_charSysMemoryManager;
    if (!text || !pool)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(pool->AllocMem(CharSysModule_copySize(length), 4));
    if (!copy) {
        QO_WARNING("character system: no memory for a copy of \"%.64s\"", text);
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The block size is worked out again from the text, so a copy must not change length in place. A
// 20-character copy takes 21 bytes; cut to 10 characters it would be given back as 11.
void CharSysStrFree(char* text) {
    if (text && g_charSysMemoryManager)
        g_charSysMemoryManager->FreeMem(text, CharSysModule_copySize(std::strlen(text)));
}

// Drops the pointers without giving any memory back to the pools; strings and records still held
// must not be freed through this module afterwards.
void CharSysModuleResetForTests() {
    g_charSysMemoryManager = nullptr;
    g_charSysInstancePool = nullptr;
    g_charSysLoadBufferPool = nullptr;
    g_charSysEditorPool = nullptr;
    g_charSysRootFolder[0] = '\0';
    CMList<CharSysProjectFile*>::SetNodePool(nullptr);
    CMList<CharAnimSet*>::SetNodePool(nullptr);
    CMList<CharDef*>::SetNodePool(nullptr);
    CMList<CharAttachmentAnim*>::SetNodePool(nullptr);
    CMList<CharAttachment*>::SetNodePool(nullptr);
    CMList<CharMaterialMapping*>::SetNodePool(nullptr);
    CMList<RagDollState*>::SetNodePool(nullptr);
    CMList<EntityTuner*>::SetNodePool(nullptr);
    CMList<TargetPose*>::SetNodePool(nullptr);
    CMList<CharAnimTrigger*>::SetNodePool(nullptr);
    CMList<CharInstTrackingSFX*>::SetNodePool(nullptr);
    CMList<CharInstTrackingVFX*>::SetNodePool(nullptr);
    CMList<CharInstTrackingPTL*>::SetNodePool(nullptr);
    // The trigger types lived in the pool: forgotten with it.
    g_charAnimTriggerTypes = CSListHeader<CharAnimTriggerType>();
    // The cache goes while the loader still lists it; a reset loader has
    // forgotten it already.
    if (g_charSysResourceCache && g_resourceLoader.caches.Contains(&g_charSysResourceCache->link))
        ResourceCache::DestroyEntry(&g_resourceLoader, &g_charSysResourceCache);
    g_charSysResourceCache = nullptr;
}
