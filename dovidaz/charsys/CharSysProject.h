// The character-system project and its file records: the object files
// (character definitions and anim sets) the project lists, loaded as
// resources of kind 7 through the character resource cache.
#pragma once

#include <cstdint>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

class CharAnimSet;
class CharDef;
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
    // The loaded file's resource; released with the record (not while
    // shutting down).
    ResourceEntryPtr resource;

    // Loads the record's object through the cache (definitions with
    // CharSys_FindCharDef, anim sets with CharSys_FindAnimSet) and keeps the
    // handle, after releasing the one held. Other types load nothing.
    void Load(ResourceCache* cache);

    // Loads the record's object file ("%s%s" of the project's folder and the
    // file, from disk with the pool of cache; or from the given bytes of a
    // pak member) with a load context for this record and cache.
    CharSysLoadResult LoadObjects(ResourceCache* cache);
    CharSysLoadResult LoadObjectsFromMemory(const void* data, int32_t size, ResourceCache* cache);

    // "%s%s" of the project's folder (the folder part of its name) and the
    // file into out; false when it does not fit in capacity bytes.
    bool FullPath(char* out, int32_t capacity) const;

private:
    CharSysLoadResult LoadWith(const void* data, int32_t size, ResourceCache* cache);
};

// The project: the object files of the character system, listed in the
// project file. There is one at most (CharSysProject::Instance), made in a
// pool by Create (or by the project file's stream, through the project's
// class interface); deleting it deletes its file records and frees its name.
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
    // Unlinks the record and deletes it (nothing for one not listed).
    void RemoveFile(CharSysProjectFile* record);
    // The first record whose "%s%s" of the project's folder (the folder part
    // of its name) and its file, with every '/' turned into '\', equals
    // path without regard to case; null when none does. A joined path over
    // 255 characters matches nothing.
    CharSysProjectFile* FindFileByPath(const char* path) const;
    // The first record of the type whose object name equals name without
    // regard to case; null when none does.
    CharSysProjectFile* FindFileByName(const char* objectName, int32_t type) const;
    // Loads every anim-set file, then every definition file, into cache,
    // holding the project pak (when one is named) open meanwhile.
    void LoadAll(ResourceCache* cache);
    // Sets the modified bit and broadcasts the project-modified event: when
    // the bit was clear, or every time when always is set.
    void MarkModified(bool always);
};

// Framework events of the project (a CharSysProjectEventData record for
// the first, none for the second).
enum : int32_t {
    kCharSysEventProjectModified = 0x800A,
    kCharSysEventProjectFileAdded = 0x8006,
};

// The project-modified record: the project in the payload, then the
// "CharSys Project" class record.
struct CharSysProjectEventData : FrameworkEventData {
    EdClassInfo* classInfo;
};

// Loads the project file at path (CharSys_LoadProjectFile), then, with a
// project and a character resource cache, every object file of it
// (LoadAll); last, sets the root folder from path and returns its length.
int32_t CharSys_LoadProject(const char* path);
// Deletes the current project and reads the project file at path (at most
// 512 KiB, through the load-buffer pool). When the file made no project, a
// new empty one is made; it is not marked modified, so that nothing saves it
// over the file that failed to load. The project is named by a copy of path;
// null only when no project can be had.
CharSysProject* CharSys_LoadProjectFile(const char* path);
// Adds an object file (extension "cd": a definition, "as": an anim set) to
// the project from the editor, making the project first when there is none;
// the new record, or null for another extension or a file whose load
// creates nothing (the record is removed again).
CharSysProjectFile* CharSys_AddProjectFile(const char* path);
// The same two functions under their project-file names: one function each,
// two names.
inline constexpr auto& CharSysProject_LoadFile = CharSys_LoadProject;
inline constexpr auto& CharSysProject_AddFile = CharSys_AddProjectFile;
// Whether adding the file to the project gave a record (it stays added).
bool CharSysProject_IsCharFile(const char* path);
// A handle on the resource of the named anim-set file in cache (loaded on
// the first reference), the set bound once loaded; empty without a project
// or such a record.
ResourceEntryPtr CharSys_FindAnimSet(const char* name, ResourceCache* cache);
// The same for a definition file; the key names the project pak only when
// usePak is set. A loaded definition not yet bound is bound.
ResourceEntryPtr CharSys_FindCharDef(const char* name, ResourceCache* cache, bool usePak);
// The loaded anim set or definition a handle holds; null for an empty
// handle, one not loaded, or an object of another class.
CharAnimSet* CharSys_LoadedAnimSet(const ResourceEntryPtr& handle);
CharDef* CharSys_LoadedCharDef(const ResourceEntryPtr& handle);
// Binds every definition of the global list not yet bound.
void CharSys_BindAll();
// Resolves every anim-set reference of every definition again, by name.
void CharSys_ResolveAllAnimSetRefs();

// Deletes the project (tests).
void CharSysProjectResetForTests();
