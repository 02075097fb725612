/*
 * Manages the character project: its file records, the loading of their objects, and the lookups
 * that turn an object name into a cached resource. A lookup goes from name and type to a record,
 * from the record to its full path, and from that path to a resource key, after which the loaded
 * object is bound. While a record's file is read, a load context on the stack is published through
 * one global pointer, and it gathers the first object created. Changes to the project are
 * announced as framework events.
 */
#include "dovidaz/charsys/CharSysProject.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstdio>
#include <initializer_list>

#include "davade/qofile/qopath.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysStrings.h"

namespace {

// Points at a local of the LoadWith call now running, and is null when none is.
constinit CharSysLoadContext* g_charSysCurrentLoad = nullptr;

void CharSysProject_broadcast(int32_t eventId, FrameworkEventData* data) {
    if (g_gameFramework)
        FrameworkBroadcastEvent(&g_gameFramework->listeners, eventId, data);
}

}  // namespace

// Only the first non-null object is kept; later ones in the same file are ignored, so the file's
// main object has to be noted before the others.
void CharSysLoadContext::Note(EdClassInfo* classInfo, void* object, void* parent) {
    if (!first.object && object)
        first = {classInfo, object, parent};
}

// Tells by address whether args is the load context now running, so no other kind of create
// arguments is taken for one. During a nested load the outer context gives null here.
CharSysLoadContext* CharSys_GetLoadContext(ObjectCreateArgs* args) {
    return args && args == g_charSysCurrentLoad ? g_charSysCurrentLoad : nullptr;
}

CharSysLoadResult CharSysProjectFile::LoadObjects(ResourceCache* cache) {
    return LoadWith(nullptr, 0, cache);
}

CharSysLoadResult CharSysProjectFile::LoadObjectsFromMemory(const void* data, int32_t size,
                                                            ResourceCache* cache) {
    // Null data has to be refused here, because LoadWith takes it to mean that the record's file
    // should be read from disk.
    if (!data || size < 1)
        return {};
    return LoadWith(data, size, cache);
}

// Reads the record's objects from data, or from its own file when data is null, and returns the
// first object noted on the way. A path that does not fit counts as a failed load.
CharSysLoadResult CharSysProjectFile::LoadWith(const void* data, int32_t size,
                                               ResourceCache* cache) {
    CharSysLoadContext context;
    context.word = 1;
    context.sceneSlot = -1;
    context.file = this;
    context.cache = cache;
    // Creating objects may start another load, so the outer context is saved here and put back
    // afterwards. Without that the pointer would be left on a dead stack object.
    CharSysLoadContext* outer = g_charSysCurrentLoad;
    g_charSysCurrentLoad = &context;
    bool loaded = false;
    if (data) {
        loaded = CharSys_LoadObjectFile(data, size, &context, nullptr);
    } else {
        char path[256];
        if (FullPath(path, int32_t(sizeof path)))
            loaded =
                CharSys_LoadObjectFileFromDisk(path, &context, cache ? cache->dataPool : nullptr);
    }
    g_charSysCurrentLoad = outer;
    // A load that ran but noted no object, or noted one without a class, gives the same empty
    // result as a failed load, so callers need only test the object.
    return loaded && context.first.classInfo && context.first.object ? context.first
                                                                     : CharSysLoadResult{};
}

void CharSysProjectResetForTests() {
    g_charSysCurrentLoad = nullptr;
    delete CharSysProject::Instance();
}

CharSysProjectFile::CharSysProjectFile(CharSysProject* owner, int32_t fileType,
                                       const char* objectNameText, const char* fileName)
    : project(owner),
      type(fileType),
      objectName(CharSysStrDup(objectNameText)),
      file(CharSysStrDup(fileName)) {}

CharSysProjectFile::~CharSysProjectFile() {
    // Definitions and sets that outlive their record (held elsewhere, or made
    // by code) no longer name it.
    for (CSListLinkBase* l = g_charDefList.head; l; l = l->next)
        if (CharDef* def = CMList<CharDef*>::NodeOf(l)->value; def && def->projectFile == this)
            def->projectFile = nullptr;
    for (CSListLinkBase* l = g_charAnimSetList.head; l; l = l->next)
        if (CharAnimSet* set = CMList<CharAnimSet*>::NodeOf(l)->value;
            set && set->projectFile == this)
            set->projectFile = nullptr;
    CharSysStrFree(objectName);
    CharSysStrFree(file);
}

// Being noexcept, a null return makes the new expression give null without running the
// constructor. That is why AddFile tests the record before using it.
void* CharSysProjectFile::operator new(size_t size) noexcept {
    MemoryManager* pool = CharSys_GetDataPool();
    return pool ? pool->AllocMem(int32_t(size), int32_t(alignof(CharSysProjectFile))) : nullptr;
}

void CharSysProjectFile::operator delete(void* block, size_t size) {
    if (block && CharSys_GetDataPool())
        CharSys_GetDataPool()->FreeMem(block, int32_t(size));
}

CharSysProject::~CharSysProject() { Clear(); }

void CharSysProject::Clear() {
    files.DeleteAll();
    CharSysStrFree(name);
    name = nullptr;
    attributes = 0;
}

// The old name is freed before the copy is made, so path must not point into the project's present
// name.
void CharSysProject::SetName(const char* path) {
    CharSysStrFree(name);
    name = CharSysStrDup(path);
}

CharSysProjectFile* CharSysProject::AddFile(int32_t type, const char* objectName,
                                            const char* fileName) {
    auto* record = new CharSysProjectFile(this, type, objectName, fileName);
    // A record the list cannot take is deleted at once, so a non-null result is always in the
    // list.
    if (record && !files.AddTail(record)) {
        delete record;
        return nullptr;
    }
    return record;
}

CharSysProjectFile* CharSysProject::FindFileByPath(const char* path) const {
    if (!path)
        return nullptr;
    for (CSListLinkBase* l = files.head; l; l = l->next) {
        const CharSysProjectFile* record = CMList<CharSysProjectFile*>::NodeOf(l)->value;
        char joined[256];
        if (!record->FullPath(joined, int32_t(sizeof joined)))
            continue;
        for (char* p = joined; *p; ++p)
            if (*p == '/')
                *p = '\\';
        if (QoStrICmp(joined, path) == 0)
            return CMList<CharSysProjectFile*>::NodeOf(l)->value;
    }
    return nullptr;
}

// The list is searched for the pointer's value; a record that is not in it changes nothing.
void CharSysProject::RemoveFile(CharSysProjectFile* record) {
    if (auto* node = files.Find(&record))
        files.DeleteElement(node);
}

// The type has to match as well as the name, so a definition and an anim set may share a name.
// Records without a name are never found.
CharSysProjectFile* CharSysProject::FindFileByName(const char* objectName, int32_t type) const {
    if (!objectName)
        return nullptr;
    for (CSListLinkBase* l = files.head; l; l = l->next) {
        CharSysProjectFile* record = CMList<CharSysProjectFile*>::NodeOf(l)->value;
        if (record->type == type && record->objectName &&
            QoStrICmp(record->objectName, objectName) == 0)
            return record;
    }
    return nullptr;
}

// Puts the folder of the project's path before the record's file name. A null file counts as empty
// and gives the folder alone. On false, out may hold a shortened path and must not be used.
bool CharSysProjectFile::FullPath(char* out, int32_t capacity) const {
    char folder[256];
    const char* projectName = project && project->name ? project->name : "";
    if (!QoPathGetFolder(folder, projectName, int32_t(sizeof folder)))
        return false;
    const int n = std::snprintf(out, size_t(capacity), "%s%s", folder, file ? file : "");
    return n >= 0 && n < capacity;
}

void CharSysProjectFile::Load(ResourceCache* cache) {
    // The old resource is let go first, so a record of any other type ends up holding nothing.
    resource.Reset();
    if (type != kTypeCharDef && type != kTypeAnimSet)
        return;
    // The temporary handle goes with the scope (not while shutting down).
    const ResourceEntryPtr loaded = type == kTypeCharDef
                                        ? CharSys_FindCharDef(objectName, cache, true)
                                        : CharSys_FindAnimSet(objectName, cache);
    resource.Assign(loaded);
}

void CharSysProject::MarkModified(bool always) {
    // Taken before the bit is set, because the event goes out only on the change from unmodified
    // to modified. A second call in a row is silent unless always is true.
    const bool wasSet = (attributes & kAttrModified) != 0;
    attributes |= kAttrModified;
    if (wasSet && !always)
        return;
    CharSysProjectEventData data{};
    data.channelMask = 0xFFFFFFFFu;
    data.managerId = -1;
    data.payload = reinterpret_cast<uintptr_t>(this);
    data.classInfo = g_edClassRegistry.FindClass("CharSys Project");
    CharSysProject_broadcast(kCharSysEventProjectModified, &data);
}

void CharSysProject::LoadAll(ResourceCache* cache) {
    // The pak stays open, with one use of its own, while the files load.
    ResourceEntryPtr pak;
    if (const char* pakName = CharSysGetAnimProjectPak()) {
        ResourceKey key;
        key.Init(pakName, nullptr, kResourcePakFile, cache, 1);
        ResourceCache::Acquire(pak, key, false);
        if (pak.entry)
            pak.entry->AddRef();
    }
    // Anim sets first: definitions find their sets by name.
    for (const int32_t type : {CharSysProjectFile::kTypeAnimSet, CharSysProjectFile::kTypeCharDef})
        for (CSListLinkBase* l = files.head; l; l = l->next) {
            // The list is walked once for each of the two types, so list order does not matter and
            // records of other types are not loaded.
            CharSysProjectFile* record = CMList<CharSysProjectFile*>::NodeOf(l)->value;
            if (record->type == type)
                record->Load(cache);
        }
    if (pak.entry && !ResourceLoaderIsQuitting())
        pak.entry->Release();
}

namespace {

// A handle on the resource of the project's file record of that name and
// type; the key's folder is the project pak when usePak is set. Empty
// without a project, a record or a path that fits.
ResourceEntryPtr CharSysProject_acquire(const char* objectName, int32_t type, ResourceCache* cache,
                                        bool usePak) {
    ResourceEntryPtr handle;
    CharSysProject* project = CharSysProject::Instance();
    const CharSysProjectFile* record =
        project ? project->FindFileByName(objectName, type) : nullptr;
    // A path the key cannot hold would read as an empty name, shared by
    // every such path: it finds nothing instead.
    char path[ResourceKey::kTextCapacity];
    if (!record || !record->FullPath(path, int32_t(sizeof path)))
        return handle;
    ResourceKey key;
    // The name only picks the record; the cache is keyed by the file's full path.
    key.Init(path, usePak ? CharSysGetAnimProjectPak() : nullptr, kResourceCharSysProject, cache,
             1);
    ResourceCache::Acquire(handle, key, false);
    return handle;
}

// The loaded object of the handle when its class is the one titled so.
void* CharSysProject_loadedOf(const ResourceEntryPtr& handle, const char* classTitle) {
    // The kind is checked before the cast below, since only resources of this kind are
    // CharSysProjectFileResource.
    if (!handle.IsLoaded() || handle.GetKind() != kResourceCharSysProject)
        return nullptr;
    const auto* r = static_cast<const CharSysProjectFileResource*>(handle.entry->resource);
    const EdClassInfo* c = g_edClassRegistry.FindClass(classTitle);
    // The class must be registered and equal to the resource's own. The callers cast the void
    // pointer straight to CharAnimSet or CharDef and rely on this test, so an anim set asked for
    // as a definition gives null.
    return c && r->classInfo == c ? r->object : nullptr;
}

}  // namespace

CharAnimSet* CharSys_LoadedAnimSet(const ResourceEntryPtr& handle) {
    return static_cast<CharAnimSet*>(CharSysProject_loadedOf(handle, "Character Anim Set"));
}

CharDef* CharSys_LoadedCharDef(const ResourceEntryPtr& handle) {
    return static_cast<CharDef*>(CharSysProject_loadedOf(handle, "Character Definition"));
}

// The handle is returned even when nothing usable was loaded, so callers check it through
// CharSys_LoadedAnimSet. Unlike the definition lookup, this calls Bind on every successful find.
ResourceEntryPtr CharSys_FindAnimSet(const char* name, ResourceCache* cache) {
    ResourceEntryPtr handle =
        CharSysProject_acquire(name, CharSysProjectFile::kTypeAnimSet, cache, true);
    if (CharAnimSet* set = CharSys_LoadedAnimSet(handle))
        set->Bind();
    return handle;
}

ResourceEntryPtr CharSys_FindCharDef(const char* name, ResourceCache* cache, bool usePak) {
    ResourceEntryPtr handle =
        CharSysProject_acquire(name, CharSysProjectFile::kTypeCharDef, cache, usePak);
    CharDef* def = CharSys_LoadedCharDef(handle);
    // A definition that is already bound is left as it is, so repeated lookups do not bind it
    // again.
    if (def && !def->bound)
        def->Bind(false);
    return handle;
}

void CharSys_BindAll() {
    for (CSListLinkBase* l = g_charDefList.head; l; l = l->next) {
        CharDef* def = CMList<CharDef*>::NodeOf(l)->value;
        if (!def->bound)
            def->Bind(false);
    }
}

// Goes through every reference of every listed definition, so that references made before their
// set was added get another chance to find it.
void CharSys_ResolveAllAnimSetRefs() {
    for (CSListLinkBase* l = g_charDefList.head; l; l = l->next)
        for (CharAnimSetRef* ref = CMList<CharDef*>::NodeOf(l)->value->animSetRefs.Head(); ref;
             ref = ref->Next())
            ref->Resolve();
}

CharSysProject* CharSys_LoadProjectFile(const char* path) {
    // The old project goes before the read, so that the instance found afterwards can only come
    // from this file.
    delete CharSysProject::Instance();
    // The result is not needed: whether an instance exists afterwards decides what follows. With
    // null create arguments no load context applies to the objects made here.
    CharSys_LoadObjectFileFromDisk(path, nullptr, nullptr);
    CharSysProject* project = CharSysProject::Instance();
    if (project) {
        project->SetName(path);
        return project;
    }
    // A file that failed to load is not replaced by the empty project: it
    // is not marked modified until something is added to it.
    project = CharSysProject::Create(CharSys_GetDataPool());
    if (!project)
        return nullptr;
    project->SetName(path);
    return project;
}

// The return value is the length of the root folder, not a sign of success: a project that failed
// to load still gives its folder's length. Without a resource cache the records are read but their
// files are not loaded.
int32_t CharSys_LoadProject(const char* path) {
    CharSys_LoadProjectFile(path);
    CharSysProject* project = CharSysProject::Instance();
    if (project && CharSys_GetResourceCache())
        project->LoadAll(CharSys_GetResourceCache());
    return CharSys_SetRootFolderFromPath(path);
}

// Adds a definition (cd) or anim-set (as) file, told apart by extension without regard to case,
// and creates a project when there is none. The file is loaded at once, because the record's name
// comes from the object inside it. Null means no record was kept, though a project created on the
// way stays.
CharSysProjectFile* CharSys_AddProjectFile(const char* path) {
    char extension[16];
    if (!QoPathGetExtension(extension, path, int32_t(sizeof extension)))
        return nullptr;
    int32_t type = 0;
    if (QoStrICmp(extension, "cd") == 0)
        type = CharSysProjectFile::kTypeCharDef;
    else if (QoStrICmp(extension, "as") == 0)
        type = CharSysProjectFile::kTypeAnimSet;
    else
        return nullptr;
    CharSysProject* project = CharSysProject::Instance();
    if (!project) {
        project = CharSysProject::Create(CharSys_GetDataPool());
        if (!project)
            return nullptr;
        project->SetName("NewProject");
        project->MarkModified(false);
    }
    // The record is made and, when its file gives nothing, deleted through
    // the project-file class.
    CharSysProjectFileHelper* helper = CharSysProjectFileHelper::Instance();
    // The object name is still unknown and stays null until the file has been loaded.
    CharSysProjectFileParams params{type, nullptr, path};
    auto* record = static_cast<CharSysProjectFile*>(
        helper ? helper->CreateObject(&params, 4, kCharSysCreateByCode, project, nullptr)
               : project->AddFile(type, nullptr, path));
    if (!record)
        return nullptr;
    const CharSysLoadResult loaded = record->LoadObjects(CharSys_GetResourceCache());
    // The record is taken out by the same route that made it: through the helper when there is
    // one, otherwise straight from the project's list.
    if (!loaded.object) {
        if (helper)
            helper->DeleteObject(record, 0, project, nullptr);
        else
            project->RemoveFile(record);
        return nullptr;
    }
    // The object's "Name" (a definition's or a set's) names the record.
    EdRef* nameRef = loaded.classInfo ? loaded.classInfo->FindRef("Name", 0) : nullptr;
    CharSysStrFree(record->objectName);
    // A class without a "Name" property leaves the name null, since CharSysStrDup passes null
    // through. FindFileByName then never returns this record.
    record->objectName = CharSysStrDup(
        nameRef ? static_cast<const char*>(nameRef->GetFieldPtr(loaded.object)) : nullptr);
    // Definitions loaded earlier may already refer to this set by name.
    if (type == CharSysProjectFile::kTypeAnimSet)
        CharSys_ResolveAllAnimSetRefs();
    project->MarkModified(false);
    // Sent for each added file, even when the project was already marked modified and the call
    // above stayed silent. The payload stays zero, so listeners learn that a file was added but
    // not which one.
    CharSysProjectEventData data{};
    data.channelMask = 0xFFFFFFFFu;
    data.managerId = -1;
    CharSysProject_broadcast(kCharSysEventProjectFileAdded, &data);
    return record;
}

// Answers by adding the file, so this is more than a test: a true result leaves a new record in
// the project and its objects loaded.
bool CharSysProject_IsCharFile(const char* path) { return CharSys_AddProjectFile(path) != nullptr; }
