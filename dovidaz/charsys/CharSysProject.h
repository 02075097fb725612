// The character-system project as the resource cache uses it: a table of
// object files, each a project folder and a file name with the loader that
// turns the file (or a pak member's bytes) into an object and its class
// entry.
#pragma once

#include <cstdint>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

class EdClassInterface;
class ResourceCache;
class CharSysProject;

// The first top-level object a load created: its class record, the object
// and its parent (all null when the load failed or created nothing).
struct CharSysLoadResult {
    EdClassInfo* classInfo = nullptr;
    void* object = nullptr;
    void* parent = nullptr;
};

class CharSysProjectFile;

// The context of an object-file load (mode 1, the framework's scene): the
// file record and cache the objects load into, and the first top-level
// object. The class interfaces find it with CharSys_GetLoadContext.
struct CharSysLoadContext : ObjectCreateArgs {
    CharSysProjectFile* file = nullptr;
    ResourceCache* cache = nullptr;
    CharSysLoadResult first;

    // Keeps the first object noted.
    void Note(EdClassInfo* classInfo, void* object, void* parent);
};

// The load context when args is the one of the object-file load under way;
// null otherwise (also for a load without context).
CharSysLoadContext* CharSys_GetLoadContext(ObjectCreateArgs* args);

// One object file of the project: a character-definition file (type 1,
// "cd") or an anim-set file (type 2, "as"), relative to the project's
// folder. Records and their strings come from the character system's data
// pool and go back to it with their exact sizes.
class CharSysProjectFile {
public:
    enum : int32_t { kTypeCharDef = 1, kTypeAnimSet = 2 };

    // Copies of the strings are taken (null stays null).
    CharSysProjectFile(CharSysProject* owner, int32_t fileType, const char* objectName,
                       const char* fileName);
    virtual ~CharSysProjectFile();
    CharSysProjectFile(const CharSysProjectFile&) = delete;
    CharSysProjectFile& operator=(const CharSysProjectFile&) = delete;

    // From the data pool; null (no record) when it has no memory.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    CharSysProject* project = nullptr;
    int32_t type = 0;
    char* objectName = nullptr;
    char* file = nullptr;

    // Loads the record's object file ("%s%s" of the project's folder and the
    // file, from disk with the pool of cache; or from the given bytes of a
    // pak member) with a load context for this record and cache.
    CharSysLoadResult LoadObjects(ResourceCache* cache);
    CharSysLoadResult LoadObjectsFromMemory(const void* data, int32_t size, ResourceCache* cache);

private:
    CharSysLoadResult LoadWith(const void* data, int32_t size, ResourceCache* cache);
};

// The class of a loaded object: the interface that deletes it.
struct CharSysClassEntry {
    EdClassInterface* classInterface;
};

struct CharSysObjectFile {
    const char* folder;  // ends in '\' or '/' (or is empty)
    const char* fileName;
    // With bytes, builds the object from them; without, loads the object
    // file. Fills both outputs (null on failure).
    void (*load)(const CharSysObjectFile& file, const uint8_t* bytes, int32_t size,
                 ResourceCache* cache, CharSysClassEntry** classEntry, void** object);
};

class CharSysProject : public Singleton<CharSysProject> {
public:
    enum : int32_t { kAttrModified = 1 };

    CharSysProject() = default;
    virtual ~CharSysProject();
    CharSysProject(const CharSysProject&) = delete;
    CharSysProject& operator=(const CharSysProject&) = delete;

    // The object files, in file order.
    CMList<CharSysProjectFile*> files;
    char* name = nullptr;  // the project's path (pooled copy)
    int32_t attributes = 0;

    // Deletes every file record and frees the name.
    void Clear();
    // Replaces the name by a pooled copy.
    void SetName(const char* path);
    // Appends a record; null when the pool has no memory.
    CharSysProjectFile* AddFile(int32_t type, const char* objectName, const char* fileName);
    // The first record whose "%s%s" of the project's folder (the folder part
    // of its name) and its file, with every '/' turned into '\', equals
    // path without regard to case; null when none does. A joined path over
    // 255 characters matches nothing.
    CharSysProjectFile* FindFileByPath(const char* path) const;
    // The first record of the type whose object name equals name without
    // regard to case; null when none does.
    CharSysProjectFile* FindFileByName(const char* objectName, int32_t type) const;

    // The table is used in place; null or a count of 0 empties it.
    void SetObjectFiles(const CharSysObjectFile* table, int32_t count);
    // The entry whose folder joined with its file name equals path, without
    // regard to case and with '/' taken as '\'; null when none does.
    const CharSysObjectFile* FindObjectFile(const char* path) const;

    const CharSysObjectFile* objectFiles = nullptr;
    int32_t objectFileCount = 0;
};

extern CharSysProject g_charSysProject;

// The class entry of anim sets: the interface of the registered "Character
// Anim Set" class (none while the class is not registered or has none),
// looked up on each call.
CharSysClassEntry* CharSys_AnimSetClassEntry();

void CharSysProjectResetForTests();
