// Module state of the character system: its pools, the load-buffer pool,
// the editor pool that freezes them once set, and the root folder of the
// loaded project.
#pragma once

#include <cstdint>

class MemoryManager;
class ResourceCache;

// Points the data pool, the instance pool, the load-buffer pool and the
// project-file list nodes at `pool`, then records it as the editor pool and
// makes the character resource cache "CharSys Editor resource context" over
// it (in place of any previous one); nothing changes once an editor pool is
// set.
void CharSys_SetMemory(MemoryManager* pool);
// Sets the load-buffer pool unless the editor pool is set.
void CharSys_SetLoadBufferPool(MemoryManager* pool);
MemoryManager* CharSys_GetDataPool();
MemoryManager* CharSys_GetAllocator();  // the instance pool
MemoryManager* CharSys_GetLoadBufferPool();
MemoryManager* CharSys_GetEditorPool();
// The cache definitions, anim sets and what they use load into; null before
// CharSys_SetMemory or when it could not be made.
ResourceCache* CharSys_GetResourceCache();

// The root folder: the folder part of the project file's path with its
// trailing separator (empty before a project load). Setting it from a path
// returns its length; a folder that does not fit leaves it empty (0).
int32_t CharSys_SetRootFolderFromPath(const char* path);
const char* CharSys_GetRootFolder();
// The path of a resource file under the root folder: root folder, file and
// the file type's extension, into out (kCharSysResourcePathMax bytes);
// false, with a warning naming what, when it does not fit.
constexpr int32_t kCharSysResourcePathMax = 256;
bool CharSys_ResourcePath(char (&out)[kCharSysResourcePathMax], const char* file, int32_t fileType,
                          const char* what);

// Pooled copies in the data pool: length + 1 bytes, at least 8; null for a
// null source (or no memory). Freed with the same size.
char* CharSysStrDup(const char* text);
void CharSysStrFree(char* text);

// The character system's lock: one recursive lock of the engine's lock
// table, made on first use, taken by the loads and unloads of definitions,
// anim sets and character models (which may run on a background job).
void CharSys_LockEnter();
void CharSys_LockLeave();
struct CharSysLockScope {
    CharSysLockScope() { CharSys_LockEnter(); }
    ~CharSysLockScope() { CharSys_LockLeave(); }
    CharSysLockScope(const CharSysLockScope&) = delete;
    CharSysLockScope& operator=(const CharSysLockScope&) = delete;
};

void CharSysModuleResetForTests();
