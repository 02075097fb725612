/*
 * Gives the class registry its access to character system objects: helpers count, step through,
 * make and delete them, and registrations describe their editable properties by field offset or
 * code. Definitions and anim sets go on global lists and are tied to project file records, while
 * child objects join lists inside their parent. A stream load takes the file record and cache from
 * its load context; other creation adds a record to the current project. Constructors and
 * destructors here also manage the strings and children the records own. The data pool must be set
 * first, because pooled allocation gives null without it.
 */
#include "dovidaz/charsys/CharSysClasses.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>

#include "davade/qocore/qostr.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysRefs.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/RagDollClasses.h"

// The registrations take field offsets of classes with virtual functions;
// each has a single base, so the offsets are those of the object's address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int32_t kCharSysClassesPathSize = 256;

// Indexed directly by file type in CharSysFileTypeLabel, so the order has to follow the type
// numbers.
constexpr const char* kCharSysClassesFileLabels[kCharSysFileTypeCount] = {
    "Anim File", "Blend Shape Anim File", "Model File", "Scene File", "Texture File",
};

// Finds the object's node in a pooled list and deletes both; 1 when found.
// The node goes first: what the object lets go of while it is deleted may
// try to delete it again, and then finds it no longer listed.
template <class T>
int32_t CharSysClasses_deleteListed(CMList<T*>* list, T* object) {
    // A null list or object leaves the node null, so callers may pass either unchecked. An object
    // that is not listed is left alive and reported as 0.
    auto* node = list && object ? list->Find(&object) : nullptr;
    if (!node)
        return 0;
    list->Remove(node);
    delete object;
    return 1;
}

// The object after previous in a list of linked objects: the first for
// none, none after the last or for an object not in the list.
template <class T>
T* CharSysClasses_nextLinked(const CSListHeader<T>& list, void* previous) {
    if (!previous)
        return list.Head();
    T* object = static_cast<T*>(previous);
    // Next() is read only after the list has confirmed that it holds the object, so a stale
    // previous pointer ends the walk.
    return list.Contains(object) ? object->Next() : nullptr;
}

}  // namespace

const char* CharSysFileTypeLabel(int32_t fileType) {
    return fileType >= 0 && fileType < kCharSysFileTypeCount ? kCharSysClassesFileLabels[fileType]
                                                             : nullptr;
}

void CharSys_BuildResourceFilter(char* out, int32_t capacity, int32_t fileType) {
    const char* label = CharSysFileTypeLabel(fileType);
    if (!label) {
        // An unknown type still leaves a valid empty string, provided there is room for its
        // terminator.
        if (out && capacity > 0)
            out[0] = '\0';
        return;
    }
    // File types are the file layer's kinds of the same numbers.
    CharSysBuildFileFilter(out, capacity, fileType, label);
}

// Splits the table of pak kinds into two parallel arrays, the form the shared filter formatter
// takes; index k means the same kind in both.
void CharSys_BuildPakFilter(char* out, int32_t capacity) {
    const char* names[kCharAnimPakKindCount];
    const char* suffixes[kCharAnimPakKindCount];
    for (int32_t k = 0; k < kCharAnimPakKindCount; ++k) {
        names[k] = kCharAnimPakKinds[k].name;
        suffixes[k] = kCharAnimPakKinds[k].suffix;
    }
    CharSysFormatFileFilter(out, capacity, "Pak File", names, suffixes, kCharAnimPakKindCount);
}

// ---------------------------------------------------------------------------
// "CharSys Project"

int32_t CharSysProjectHelper::CountObjects(void*) { return CharSysProject::Instance() ? 1 : 0; }

// There is at most one project, so the walk has one step: null gives the project and anything else
// ends it.
void* CharSysProjectHelper::NextObject(void* previous, void*) {
    return previous ? nullptr : CharSysProject::Instance();
}

void* CharSysProjectHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    // Definition and anim-set files hold no project: one found there would
    // add its records to the project being loaded.
    if (CharSys_GetLoadContext(args))
        return nullptr;
    return CharSysProject::Create(CharSys_GetDataPool());
}

int32_t CharSysProjectHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    // The pointer is compared with the current project before anything is deleted, so a stale or
    // foreign pointer gives 0 and is never dereferenced.
    CharSysProject* project = CharSysProject::Instance();
    if (!object || object != project)
        return 0;
    delete project;
    return 1;
}

EdClassInfo* CharSysProjectHelper::Register(EdClassRegistry* registry) {
    // A helper that already exists means the class was handled before. Its class information is
    // returned and no property is added twice, so several registration paths may call this.
    if (CharSysProjectHelper* known = Instance())
        return known->classInfo;
    CharSysProjectHelper* helper = Create(CharSys_GetDataPool());
    if (!helper || !registry)
        return nullptr;
    // The child class is registered first because its class information is needed below to hang it
    // under the project as "Files".
    EdClassInfo* files = CharSysProjectFileHelper::Register(registry);
    EdClassInfo* info = registry->RegisterClass(
        "CharSys Project", helper, kCharSysProjectClassFlags, nullptr, kCharSysClassCategory);
    if (!info)
        return nullptr;
    info->AddRef(new EdRef("Int", "Object Attributes", offsetof(CharSysProject, attributes), 0,
                           0x20000001u));
    // Without the file class the project class is still usable; it just has no "Files" children.
    if (files)
        info->AddObject(files, "Files");
    return info;
}

// ---------------------------------------------------------------------------
// "CharSys Project File"

int32_t CharSysProjectFileHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharSysProject*>(parent)->files.GetCount() : 0;
}

void* CharSysProjectFileHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return static_cast<CharSysProject*>(parent)->files.GetNextValue(
        static_cast<CharSysProjectFile*>(previous));
}

void* CharSysProjectFileHelper::CreateObject(void* templ, int32_t, uint32_t, void* parent,
                                             ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    // The template is optional: without one the new record gets type 0 and neither an object name
    // nor a file.
    const auto* params = static_cast<const CharSysProjectFileParams*>(templ);
    return static_cast<CharSysProject*>(parent)->AddFile(params ? params->type : 0,
                                                         params ? params->objectName : nullptr,
                                                         params ? params->file : nullptr);
}

int32_t CharSysProjectFileHelper::DeleteObject(void* object, uint32_t, void* parent,
                                               ObjectCreateArgs*) {
    auto* record = static_cast<CharSysProjectFile*>(object);
    if (!record)
        return 0;
    // A parent that is given wins over the record's own project. If the record is not in the
    // chosen project's list, nothing is deleted and the result is 0.
    auto* project = parent ? static_cast<CharSysProject*>(parent) : record->project;
    return CharSysClasses_deleteListed(project ? &project->files : nullptr, record);
}

// The kind is the owner's address, so records of the same project compare equal and an object
// without an owner gives 0. The child helpers further down use the same scheme with their own
// owners.
intptr_t CharSysProjectFileHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharSysProjectFile*>(object)->project)
                  : 0;
}

EdClassInfo* CharSysProjectFileHelper::Register(EdClassRegistry* registry) {
    CharSysProjectFileHelper* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, "CharSys Project File", kCharSysProjectFileClassFlags,
                           kCharSysClassCategory, &helper);
    // A helper still null after CharSys_BeginClass means there are no properties to add, and the
    // class information goes back as it came. Every registration built on that call follows this
    // pattern.
    if (!helper)
        return info;
    info->AddRef(new CharSysEdStringRef(
        "String", "Object Name", offsetof(CharSysProjectFile, objectName), 128, 0x60800000u));
    info->AddRef(new CharSysEdStringRef("String", "File", offsetof(CharSysProjectFile, file), 128,
                                        0x40800000u));
    // Plain numbers use the base EdRef, while owned strings in this class use CharSysEdStringRef
    // with a length of 128.
    info->AddRef(new EdRef("Int", "Type", offsetof(CharSysProjectFile, type), 0, 0x20000000u));
    return info;
}

// ---------------------------------------------------------------------------

void CharSys_RegisterClasses(EdClassRegistry* registry) {
    if (!registry)
        return;
    // The order is not critical: the definition registers the anim set class again through its
    // references, and a repeated registration is meant to return the known class.
    CharSysProjectHelper::Register(registry);
    CharAnimSetHelper::Register(registry);
    CharDefHelper::Register(registry);
    CharAnimTrigger_RegisterPayloadClasses(registry);
}

EdClassInfo* CharDef_RegisterClass(EdClassRegistry* registry) {
    return CharDefHelper::Register(registry);
}

// Differs from CharSys_RegisterClasses in the trigger payloads: just the layers, SFX, VFX and PTL
// data classes are named here, instead of the call that registers the payload classes as a group.
void CharSys_RegisterAnimEditorClasses(EdClassRegistry* registry) {
    if (!registry)
        return;
    CharSysProjectHelper::Register(registry);
    CharAnimSetHelper::Register(registry);
    CharDef_RegisterClass(registry);
    CharAnimTriggerLayersDataHelper::Register(registry);
    CharAnimTriggerSFXDataHelper::Register(registry);
    CharAnimTriggerVFXDataHelper::Register(registry);
    CharAnimTriggerPTLDataHelper::Register(registry);
}

void CharSys_SetUpAnimEditorClasses(EdClassRegistry* registry, MemoryManager* pool) {
    // The memory comes first because registering already asks for the data pool, both for the
    // project helper and for the material slot choices. In the other order those requests would
    // see whatever pool was set before.
    CharSys_SetMemory(pool);
    CharSys_RegisterAnimEditorClasses(registry);
}

void CharSysClassesResetForTests() {
    // Definitions and sets are deleted while the helpers still exist, because an anim entry's
    // destructor drops its application data through the class interface. Taking the head each time
    // keeps the loop valid even when a deletion changes the list.
    while (g_charDefList.head)
        CharSysClasses_deleteListed(&g_charDefList, g_charDefList.Head()->value);
    while (g_charAnimSetList.head)
        CharSysClasses_deleteListed(&g_charAnimSetList, g_charAnimSetList.Head()->value);
    // Deleting a null pointer does nothing, so helpers that were never registered need no check.
    delete CharSysProjectHelper::Instance();
    delete CharSysProjectFileHelper::Instance();
    delete CharDefHelper::Instance();
    delete CharAnimSetRefParamsHelper::Instance();
    delete CharAnimSetRefHelper::Instance();
    delete CharAnimSetHelper::Instance();
    delete CharAnimEntryHelper::Instance();
    delete CharAttachmentAnimHelper::Instance();
    delete CharAttachmentHelper::Instance();
    delete CharMaterialMappingHelper::Instance();
    delete CharDefAppDataHelper::Instance();
    delete CharAnimAppDataHelper::Instance();
    RagDollClassesResetForTests();
    CharAnimTriggerClassesResetForTests();
    CharAnimTriggerDataClassesResetForTests();
    CharAnimTriggerTypesResetForTests();
    CharAnimTriggerBuiltInsResetForTests();
}

// ---------------------------------------------------------------------------
// Pooled records and parameters

void* CharSysPooled::operator new(std::size_t size) noexcept {
    // Because this operator is noexcept, a null result makes the new expression yield null and
    // skip the constructor. That is why the creation code tests the pointer after new, and why
    // running without a pool fails quietly instead of throwing.
    MemoryManager* pool = CharSys_GetDataPool();
    return pool ? pool->AllocMem(int32_t(size), 8) : nullptr;
}

void CharSysPooled::operator delete(void* block, std::size_t size) {
    // The pool is told the block's size again, so it must match what was allocated. It must also
    // still be set at this point: without a pool the block is not given back.
    if (block && CharSys_GetDataPool())
        CharSys_GetDataPool()->FreeMem(block, int32_t(size));
}

// Parameter records own their strings, so whoever fills one in must pass copies made with
// CharSysStrDup, as CharSys_NewAnimSet does.
CharDefParams::~CharDefParams() { CharSysStrFree(modelFile); }

// Fresh parameters start with the new-set label as their set, which is the text SelectView looks
// for when it picks the "New Anim Set" view.
CharAnimSetRefParams::CharAnimSetRefParams() : animSet(CharSysStrDup(kCharAnimSetRefNewSet)) {}

CharAnimSetRefParams::~CharAnimSetRefParams() {
    CharSysStrFree(animSet);
    CharSysStrFree(newSetName);
    CharSysStrFree(newSetFolder);
}

CharAnimSetParams::~CharAnimSetParams() {
    CharSysStrFree(name);
    CharSysStrFree(folder);
}

CharAnimEntryParams::~CharAnimEntryParams() {
    CharSysStrFree(action);
    CharSysStrFree(animFile);
}

// Constant initialisation makes the list usable before any dynamic initialiser in the program
// runs.
constinit CMList<CharAnimSet*> g_charAnimSetList;

// The pak name starts as a copy of the member name, not of the parameter, so name must stay
// declared before pakName: members are initialised in declaration order.
CharAnimSet::CharAnimSet(const CharAnimSetParams* params, CharSysProjectFile* file,
                         ResourceCache* resourceCache)
    : name(CharSysStrDup(params ? params->name : nullptr)),
      projectFile(file),
      cache(resourceCache),
      folder(CharSysStrDup(params ? params->folder : nullptr)),
      pakName(CharSysStrDup(name)) {
    // A stream load passes no parameters, so the name is still null here and the file record keeps
    // the path and object name it already has.
    if (!name || !file)
        return;
    // Sized for a folder and a name of one path length each; anything longer is cut by the bounded
    // print.
    char text[2 * kCharSysClassesPathSize];
    // Folder "chars\hero" and name "run fast" give "chars\hero\run_fast" plus the extension.
    // Without a folder the path is just the name and extension.
    if (folder && folder[0])
        QoSNPrintf(text, sizeof text, "%s\\%s.%s", folder, name, kCharAnimSetFileExtension);
    else
        QoSNPrintf(text, sizeof text, "%s.%s", name, kCharAnimSetFileExtension);
    // The replacement runs over the whole path, so spaces in the folder become underscores too.
    for (char* c = text; *c; ++c)
        if (*c == ' ')
            *c = '_';
    // The record owns both strings, so each old one is freed before its replacement goes in. The
    // object name takes the set's name unchanged, spaces included; just the file path has
    // underscores.
    CharSysStrFree(file->file);
    file->file = CharSysStrDup(text);
    CharSysStrFree(file->objectName);
    file->objectName = CharSysStrDup(name);
}

CharAnimSet::~CharAnimSet() {
    // References holding the set let go of it and keep its name pending.
    while (CMList<CharDef*>::Node* user = users.Head()) {
        // The definition is read before its node is removed, and the node goes before any other
        // work, so each pass shortens the list and the loop ends.
        CharDef* def = user->value;
        users.Remove(user);
        // A definition may refer to several sets, or to this one more than once, so the whole list
        // is searched and every reference that has this set loaded is detached.
        for (CharAnimSetRef* ref = def->animSetRefs.Head(); ref; ref = ref->Next())
            if (ref->LoadedSet() == this)
                ref->Detach();
        // Its table must not keep the entries about to go.
        if (def->animTable)
            def->BuildAnimTable();
    }
    // The file record drops its pointer to this set before the contents go, so a later unload does
    // not come back to a dead object.
    CharSys_ForgetFileObject(projectFile, this);
    while (CharAnimEntry* entry = entries.Head()) {
        // Entries carry their own link to the next one, so each is unlinked before it is deleted;
        // otherwise the list head would point into freed memory.
        entries.Remove(entry);
        delete entry;
    }
    CharSysStrFree(name);
    CharSysStrFree(folder);
    CharSysStrFree(pakName);
}

// One parameter seeds three fields: an anim file of "walk" makes the sub action, the anim file and
// the blend shape file all "walk". They are separate copies because the destructor frees each one.
CharAnimEntry::CharAnimEntry(const CharAnimEntryParams* params, CharAnimSet* set)
    : action(CharSysStrDup(params ? params->action : nullptr)),
      subAction(CharSysStrDup(params ? params->animFile : nullptr)),
      owner(set),
      animFile(CharSysStrDup(params ? params->animFile : nullptr)),
      blendShapeFile(CharSysStrDup(params ? params->animFile : nullptr)) {
    const CharSysSettings& settings = g_charSysSettings;
    // Zero or negative settings count as not set and leave the field's own default in place. The
    // same holds for the two blend times, and all three are stored as half floats.
    if (settings.frameRate > 0.0f)
        frameRate = QoFloatToHalf(settings.frameRate);
    if (settings.blendIn > 0.0f)
        blendIn = QoFloatToHalf(settings.blendIn);
    if (settings.blendOut > 0.0f)
        blendOut = QoFloatToHalf(settings.blendOut);
}

CharAnimEntry::~CharAnimEntry() {
    attachmentAnims.DeleteAll();
    ragDollStates.DeleteAll();  // with their tuners and target poses
    triggers.DeleteAll();       // with their ranges, payloads and conditions
    // The application data goes while the entry's strings are still intact, and the entry is
    // passed as its parent, so the data's deletion can still look at its owner.
    CharSys_DropAppData(&gameData, this);
    CharSysStrFree(action);
    CharSysStrFree(subAction);
    CharSysStrFree(animFile);
    CharSysStrFree(blendShapeFile);
}

// Without parameters the type is -1. The owner pointer is what DeleteObject later uses to find the
// list holding this attachment.
CharAttachment::CharAttachment(const CharAttachmentParams* params, CharDef* def)
    : owner(def), attachmentType(params ? params->attachmentType : -1) {}

// Frees just the strings; taking the attachment off its definition's list is the caller's job and
// has to happen first.
CharAttachment::~CharAttachment() {
    CharSysStrFree(name);
    CharSysStrFree(resourceFile);
    CharSysStrFree(objectName);
}

CharAttachmentAnim::~CharAttachmentAnim() {
    CharSysStrFree(attachmentName);
    CharSysStrFree(animFile);
    CharSysStrFree(blendShapeFile);
}

namespace {

// Where a new top-level object (definition or anim set) lives: a stream
// load gives its file record and cache (none without a load context);
// otherwise a new record of the type joins the project (marking it
// modified) and the cache is the character resource cache.
struct CharSysClasses_Home {
    // Null on the ordinary path. CharSysClasses_placeTopLevel uses this to tell whether the file
    // record was newly added, and so has to be undone on failure.
    CharSysLoadContext* load;
    CharSysProjectFile* file;
    ResourceCache* cache;
};

CharSysClasses_Home CharSysClasses_home(int32_t type, uint32_t createFlags,
                                        ObjectCreateArgs* args) {
    // In a stream load the project is not touched: the record is already there, and adding another
    // would list the same object twice.
    if (CharSys_IsStreamLoad(createFlags)) {
        CharSysLoadContext* load = CharSys_GetLoadContext(args);
        return {load, load ? load->file : nullptr, load ? load->cache : nullptr};
    }
    CharSysProject* project = CharSysProject::Instance();
    // The record is added without names; a named anim set fills them in from its constructor. With
    // no project the object is still made, but without a file record.
    CharSysProjectFile* file = project ? project->AddFile(type, nullptr, nullptr) : nullptr;
    if (file)
        project->MarkModified(false);
    return {nullptr, file, CharSys_GetResourceCache()};
}

// A new top-level object made: appended to its global list and, in a
// stream load, noted as the file's object. When it could not be made (or
// listed) its new file record goes again; null then.
template <class T>
T* CharSysClasses_placeTopLevel(CMList<T*>* list, EdClassInfo* info, T* object,
                                const CharSysClasses_Home& home) {
    // When the list cannot take the object nothing would own it, so it is deleted and handled
    // below like a failed allocation.
    if (object && !list->AddTail(object)) {
        delete object;
        object = nullptr;
    }
    if (!object) {
        // Only a record added for this object is taken out again; one that came from a load
        // context stays. This follows the deletion above, because an anim set's destructor still
        // looks at its record.
        if (!home.load && home.file && home.file->project)
            home.file->project->RemoveFile(home.file);
        return nullptr;
    }
    // Noted only once the object is safely listed, so the load context never keeps a pointer to
    // one that was deleted on failure.
    if (home.load)
        home.load->Note(info, object, nullptr);  // the file's object
    return object;
}

// The application-data object of a class installed for definitions or
// entries, made through the class registry under the parent; empty without
// a class or for a stream load (the file holds its own).
EdClassObjectValue CharSysClasses_newAppData(EdClassInfo* appClass, uint32_t createFlags,
                                             void* parent, ObjectCreateArgs* args) {
    if (!appClass || !appClass->classInterface || (createFlags & kCharSysCreateByStream))
        return {};
    // A class without a registry of its own falls back to the global one.
    EdClassRegistry* registry = appClass->registry ? appClass->registry : &g_edClassRegistry;
    void* object = registry->CreateObject(appClass->classInterface, appClass->paramsRecord, 4, 0,
                                          createFlags, parent, args);
    // A failed creation gives an empty value, not a class paired with a null object, so callers
    // can store the result as it is.
    return object ? EdClassObjectValue{appClass, object, 0} : EdClassObjectValue{};
}

// "Name" changed on a top-level object: its project file record follows;
// false for another property.
template <class T>
bool CharSysClasses_onTopLevelChanged(void* object, EdRef* property) {
    // The comparison ignores case. The result matters to the definition helper, which treats false
    // as a reason to reload its model.
    if (!object || !property || !property->name || QoStrICmp(property->name, "Name") != 0)
        return false;
    // The object already carries its new name when this is called, so the name is read from the
    // object and not from the property.
    CharSys_OnObjectRenamed(static_cast<T*>(object)->projectFile, static_cast<T*>(object)->name);
    return true;
}

// A view listing the named properties of the class, in the order given.
EdClassView* CharSysClasses_view(EdClassInfo* info, const char* name,
                                 std::initializer_list<const char*> properties) {
    EdClassView* view = info->AddView(name);
    if (!view)
        return nullptr;
    // Properties are looked up by name, so they must be added to the class before its view is
    // built. A name that is not found is left out without an error.
    for (const char* property : properties)
        if (EdRef* ref = info->FindRef(property, 0))
            view->AddRef(ref);
    return view;
}

// One label for each pak kind, in the order of the checksum array: the anim set registration pairs
// label k with element k.
constexpr const char* kCharSysClassesChecksumNames[kCharAnimPakKindCount] = {
    "PC AN3 Pak File Checksum",  "PS3 AN3 Pak File Checksum", "360 AN3 Pak File Checksum",
    "WII AN3 Pak File Checksum", "BSA Pak File Checksum",     "CBS Pak File Checksum",
    "RAN Pak File Checksum",
};

// The index is the packed variant, and it must match the order of the codes and mask bytes
// registered with these names. Entries and attachment anims share both tables.
constexpr const char* kCharSysClassesPackedNames[kCharAnimPackedVariants] = {
    "Anim File Packed", "BSA File Packed", "Anim Ran File Packed", "BSA Ran File Packed"};
constexpr const char* kCharSysClassesPacked2Names[kCharAnimPackedVariants] = {
    "Anim File Packed2", "BSA File Packed2", "Anim Ran File Packed2", "BSA Ran File Packed2"};

}  // namespace

// ---------------------------------------------------------------------------
// "Character Definition"

int32_t CharDefHelper::CountObjects(void*) { return g_charDefList.GetCount(); }

void* CharDefHelper::NextObject(void* previous, void*) {
    return g_charDefList.GetNextValue(static_cast<CharDef*>(previous));
}

void* CharDefHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void*,
                                  ObjectCreateArgs* args) {
    const CharSysClasses_Home home =
        CharSysClasses_home(CharSysProjectFile::kTypeCharDef, createFlags, args);
    // Made before the definition because the constructor takes it, so there is no parent to pass
    // yet.
    EdClassObjectValue appData =
        CharSysClasses_newAppData(CharSys_GetDefAppDataClass(), createFlags, nullptr, args);
    // A stream load's objects take everything from the file: the parameters
    // it carries make no sets.
    const auto* params =
        CharSys_IsStreamLoad(createFlags) ? nullptr : static_cast<const CharDefParams*>(templ);
    // The definition receives its application data in the constructor; there is no later step that
    // attaches it.
    auto* def = new CharDef(params, home.file, home.cache, appData);
    // If the allocation failed, no definition exists to own the application data, so it is dropped
    // here before the file record is undone.
    if (!def)
        CharSys_DropAppData(&appData, nullptr);
    return CharSysClasses_placeTopLevel(&g_charDefList, classInfo, def, home);
}

int32_t CharDefHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    return CharSysClasses_deleteListed(&g_charDefList, static_cast<CharDef*>(object));
}

void CharDefHelper::OnPropertyChanged(void* object, EdRef* property) {
    // A rename only updates the file record, while any other change reloads the model. A null
    // property counts as another change, so it reloads too.
    if (!CharSysClasses_onTopLevelChanged<CharDef>(object, property) && object)
        static_cast<CharDef*>(object)->ReloadModel();
}

EdClassInfo* CharDefHelper::Register(EdClassRegistry* registry) {
    CharDefHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Definition", kCharDefClassFlags,
                                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // The child classes come first because their class information is attached below. Registering
    // the references also brings in the anim set class, and through it the entries.
    EdClassInfo* refs = CharAnimSetRefHelper::Register(registry);
    EdClassInfo* attachments = CharAttachmentHelper::Register(registry);
    EdClassInfo* mappings = CharMaterialMappingHelper::Register(registry);
    // These two results are not used; the calls make sure the type names "CharSys Project File"
    // and "Terrain Params", used by properties below, are known to the registry.
    CharSysProjectFileHelper::Register(registry);
    CharSys_RegisterTerrainParams(registry);
    info->AddRef(
        new EdRef("Int", "Object Attributes", offsetof(CharDef, attributes), 0, 0x20000001u));
    info->AddRef(
        new CharSysEdStringRef("String", "Name", offsetof(CharDef, name), 64, 0x40010002u));
    info->AddRef(new EdRef("CharSys Project File", "Project File", offsetof(CharDef, projectFile),
                           0, 0x50000000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Model File",
                                                offsetof(CharDef, modelFile), 64, 0x40010000u));
    info->AddRef(new EdRef("QoVec", "TBR Scale", offsetof(CharDef, tbrScale), 0, 0x20000000u));
    info->AddRef(
        new EdRef("Terrain Params", "Terrain Params", offsetof(CharDef, terrain), 0, 0x20000000u));
    info->AddRef(new EdRef("Int", "Default Layers", offsetof(CharDef, defaultLayers), 0, 0));
    info->AddRef(new EdRef("ClassObject", "App Data", offsetof(CharDef, appData), 0, 0));
    // Each child class is optional: one that failed to register leaves its group out and does not
    // spoil the definition class.
    if (refs)
        info->AddObject(refs, "Animation Sets");
    if (mappings)
        info->AddObject(mappings, "Material Mapping");
    if (attachments)
        info->AddObject(attachments, "Attachment");
    // The creation parameters are a class of their own, with offsets into CharDefParams and not
    // into CharDef, so their properties go on params and never on info.
    if (EdClassInfo* params = CharSys_RegisterParams(registry, info, "Character Definition Params",
                                                     &helper->params)) {
        params->AddRef(new CharSysResourceFileNameRef(
            "String", "Model File", offsetof(CharDefParams, modelFile), 64, 0x40000000u));
        params->AddRef(
            new EdRef("Char", "Auto Add Anims?", offsetof(CharDefParams, autoAddAnims), 0, 0));
    }
    return info;
}

// ---------------------------------------------------------------------------
// "Character Anim Set Reference Params"

void* CharAnimSetRefParamsHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) {
    // Reference parameters are a record filled in before a creation, not listed objects, so there
    // is nothing to make here and nothing to delete below.
    return nullptr;
}

int32_t CharAnimSetRefParamsHelper::DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) {
    return 0;
}

EdClassView* CharAnimSetRefParamsHelper::SelectView(const CharAnimSetRefParams* params) {
    if (!classInfo)
        return nullptr;
    // Null parameters, or a set name other than the new-set label, choose the existing-set view.
    // The comparison ignores case.
    const bool fresh =
        params && params->animSet && QoStrICmp(params->animSet, kCharAnimSetRefNewSet) == 0;
    // The two names must match the views built in Register exactly as the registry looks them up.
    return classInfo->FindView(fresh ? "New Anim Set" : "Existing Anim Set");
}

EdClassInfo* CharAnimSetRefParamsHelper::Register(EdClassRegistry* registry) {
    CharAnimSetRefParamsHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Anim Set Reference Params",
                                           kCharSysParamsClassFlags, nullptr, &helper);
    if (!helper)
        return info;
    info->AddRef(new CharSysEdStringRef("String", "Anim Set",
                                        offsetof(CharAnimSetRefParams, animSet), 64, 0x40000000u));
    info->AddRef(new CharSysEdStringRef(
        "String", "Anim Set Name", offsetof(CharAnimSetRefParams, newSetName), 64, 0x40000000u));
    info->AddRef(new CharSysEdStringRef(
        "String", "Anim File Path", offsetof(CharAnimSetRefParams, newSetFolder), 64, 0x40000000u));
    info->AddRef(
        new EdRef("Char", "Auto Add Anims?", offsetof(CharAnimSetRefParams, autoAddAnims), 0, 0));
    // Built after the properties above because views find them by name. An existing set needs just
    // its name, while a new one also asks for a name, a path and whether to add anims.
    CharSysClasses_view(info, "Existing Anim Set", {"Anim Set"});
    CharSysClasses_view(info, "New Anim Set",
                        {"Anim Set", "Anim Set Name", "Anim File Path", "Auto Add Anims?"});
    return info;
}

// ---------------------------------------------------------------------------
// "Character Anim Set Reference"

int32_t CharAnimSetRefHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharDef*>(parent)->animSetRefs.GetCount() : 0;
}

void* CharAnimSetRefHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    // References are linked directly to each other, unlike attachments or mappings, so the walk
    // uses the linked-list helper instead of GetNextValue.
    return CharSysClasses_nextLinked(static_cast<CharDef*>(parent)->animSetRefs, previous);
}

void* CharAnimSetRefHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void* parent,
                                         ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* def = static_cast<CharDef*>(parent);
    // A stream load names the set through the reference's "Name".
    const auto* params = CharSys_IsStreamLoad(createFlags)
                             ? nullptr
                             : static_cast<const CharAnimSetRefParams*>(templ);
    auto* ref = new CharAnimSetRef(params, def);
    // Inserting a linked object needs no extra node, so unlike AddTail in the other helpers there
    // is no failure to undo after the allocation has succeeded.
    if (ref)
        def->animSetRefs.InsertAfter(ref, nullptr);
    return ref;
}

int32_t CharAnimSetRefHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* ref = static_cast<CharAnimSetRef*>(object);
    if (!ref)
        return 0;
    // The reference is unlinked only when its owner really lists it, but it is deleted either way.
    // This differs from CharSysClasses_deleteListed, which refuses an unlisted object.
    if (ref->owner && ref->owner->animSetRefs.Contains(ref))
        ref->owner->animSetRefs.Remove(ref);
    delete ref;
    return 1;
}

intptr_t CharAnimSetRefHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAnimSetRef*>(object)->owner) : 0;
}

EdClassInfo* CharAnimSetRefHelper::Register(EdClassRegistry* registry) {
    CharAnimSetRefHelper* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, "Character Anim Set Reference", kCharAnimSetRefClassFlags,
                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // The "Animation Set" property below names this class as its type, so it is registered before
    // the property is added.
    CharAnimSetHelper::Register(registry);
    EdClassInfo* params = CharAnimSetRefParamsHelper::Register(registry);
    // These properties pass a code where a plain EdRef has a field offset. CharAnimSetRefEdRef
    // handles the code, so such a value must not be mixed with offsetof.
    info->AddRef(new CharAnimSetRefEdRef("String", "Name", int32_t(kCharAnimSetRefEdRefName), 64,
                                         0x60800002u));
    info->AddRef(new CharAnimSetRefEdRef("Character Anim Set", "Animation Set",
                                         int32_t(kCharAnimSetRefEdRefSet), 0, 0x50000000u));
    // The parameter class was registered separately, so it is linked to this class here instead of
    // being created by CharSys_RegisterParams.
    if (params)
        CharSys_LinkParams(info, params, &helper->params);
    return info;
}

// ---------------------------------------------------------------------------
// "Character Anim Set"

int32_t CharAnimSetHelper::CountObjects(void*) { return g_charAnimSetList.GetCount(); }

void* CharAnimSetHelper::NextObject(void* previous, void*) {
    return g_charAnimSetList.GetNextValue(static_cast<CharAnimSet*>(previous));
}

void* CharAnimSetHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void*,
                                      ObjectCreateArgs* args) {
    const CharSysClasses_Home home =
        CharSysClasses_home(CharSysProjectFile::kTypeAnimSet, createFlags, args);
    // Dropping the parameters in a stream load keeps the constructor from giving the file record a
    // new path.
    const auto* params =
        CharSys_IsStreamLoad(createFlags) ? nullptr : static_cast<const CharAnimSetParams*>(templ);
    auto* set = new CharAnimSet(params, home.file, home.cache);
    // Appends the set to the global list, or takes back its new file record if the allocation
    // failed.
    return CharSysClasses_placeTopLevel(&g_charAnimSetList, classInfo, set, home);
}

int32_t CharAnimSetHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    return CharSysClasses_deleteListed(&g_charAnimSetList, static_cast<CharAnimSet*>(object));
}

void CharAnimSetHelper::OnPropertyChanged(void* object, EdRef* property) {
    // The result is ignored: a rename is the one change a set reacts to here, and other properties
    // need no follow-up.
    CharSysClasses_onTopLevelChanged<CharAnimSet>(object, property);
}

EdClassInfo* CharAnimSetHelper::Register(EdClassRegistry* registry) {
    CharAnimSetHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Anim Set", kCharAnimSetClassFlags,
                                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // Entries come before the set's own properties because their class information is attached as
    // "Animations" below.
    EdClassInfo* entries = CharAnimEntryHelper::Register(registry);
    CharSysProjectFileHelper::Register(registry);
    info->AddRef(
        new EdRef("Int", "Object Attributes", offsetof(CharAnimSet, attributes), 0, 0x20000001u));
    info->AddRef(
        new CharSysEdStringRef("String", "Name", offsetof(CharAnimSet, name), 64, 0x40000002u));
    info->AddRef(new EdRef("CharSys Project File", "Project File",
                           offsetof(CharAnimSet, projectFile), 0, 0x50000000u));
    info->AddRef(new CharSysEdStringRef("String", "Anim File Path", offsetof(CharAnimSet, folder),
                                        64, 0x40010000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Pak File",
                                                offsetof(CharAnimSet, pakName), 64, 0x40810000u));
    // Checksums are 4 bytes apart, so kind 2, labelled "360 AN3 Pak File Checksum", sits 8 bytes
    // past the start of the array. A change of element type would have to change the 4 too.
    for (int32_t k = 0; k < kCharAnimPakKindCount; ++k)
        info->AddRef(new EdRef("Int", kCharSysClassesChecksumNames[k],
                               int32_t(offsetof(CharAnimSet, pakChecksums) + 4 * size_t(k)), 0,
                               0x20000000u));
    if (entries)
        info->AddObject(entries, "Animations");
    if (EdClassInfo* params =
            CharSys_RegisterParams(registry, info, "Character Anim Set Params", &helper->params)) {
        params->AddRef(new CharSysEdStringRef("String", "Anim Set Name",
                                              offsetof(CharAnimSetParams, name), 64, 0x40000000u));
        params->AddRef(new CharSysEdStringRef(
            "String", "Anim File Path", offsetof(CharAnimSetParams, folder), 64, 0x40010000u));
        params->AddRef(
            new EdRef("Char", "Auto Add Anims?", offsetof(CharAnimSetParams, autoAddAnims), 0, 0));
    }
    return info;
}

// ---------------------------------------------------------------------------
// "Character Anim Entry"

int32_t CharAnimEntryHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharAnimSet*>(parent)->entries.GetCount() : 0;
}

void* CharAnimEntryHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return CharSysClasses_nextLinked(static_cast<CharAnimSet*>(parent)->entries, previous);
}

void* CharAnimEntryHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void* parent,
                                        ObjectCreateArgs* args) {
    if (!parent)
        return nullptr;
    auto* set = static_cast<CharAnimSet*>(parent);
    auto* entry = new CharAnimEntry(static_cast<const CharAnimEntryParams*>(templ), set);
    if (!entry)
        return nullptr;
    // The entry is already in the set's list when its application data is made, so the data's
    // creation sees a parent that has its place.
    set->entries.InsertAfter(entry, nullptr);
    // Application data is optional: if none is installed or it cannot be made, gameData is empty
    // and the entry is still returned.
    entry->gameData =
        CharSysClasses_newAppData(CharSys_GetAnimAppDataClass(), createFlags, entry, args);
    return entry;
}

int32_t CharAnimEntryHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* entry = static_cast<CharAnimEntry*>(object);
    if (!entry)
        return 0;
    // Unlinking comes before the deletion because the link lives inside the entry. An entry
    // without an owner, or no longer listed, is simply deleted.
    if (entry->owner && entry->owner->entries.Contains(entry))
        entry->owner->entries.Remove(entry);
    delete entry;
    return 1;
}

intptr_t CharAnimEntryHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAnimEntry*>(object)->owner) : 0;
}

EdClassInfo* CharAnimEntryHelper::Register(EdClassRegistry* registry) {
    CharAnimEntryHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Anim Entry",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // Registers the type used by the "Terrain Params" property below; the call returns the known
    // class if the definition registered it earlier.
    CharSys_RegisterTerrainParams(registry);
    EdClassInfo* triggers = CharAnimTriggerHelper::Register(registry);
    EdClassInfo* anims = CharAttachmentAnimHelper::Register(registry);
    EdClassInfo* ragDolls = RagDollStateHelper::Register(registry);

    using E = CharAnimEntry;
    // For properties that are real fields: the value passed on is the field's byte offset in the
    // entry.
    auto plain = [info](const char* type, const char* name, size_t offset, uint32_t flags) {
        info->AddRef(new EdRef(type, name, int32_t(offset), 0, flags));
    };
    // For properties that CharAnimEntryRef works out itself: the value is one of its codes, passed
    // in the place of an offset. Using plain for one of these would read memory at a meaningless
    // position.
    auto code = [info](const char* type, const char* name, uint32_t value, uint32_t flags) {
        info->AddRef(new CharAnimEntryRef(type, name, int32_t(value), 0, flags));
    };
    // Offset 0 is not the position of a name field; this reference class supplies the entry's name
    // itself.
    info->AddRef(new CharAnimEntryNameRef("String", "AnimEntry Name", 0, 64, 0x30800002u));
    info->AddRef(new CharSysEdStringRef("String", "Action", offsetof(E, action), 64, 0x40000080u));
    info->AddRef(
        new CharSysEdStringRef("String", "Sub Action", offsetof(E, subAction), 64, 0x40000080u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Anim File", offsetof(E, animFile), 64,
                                                0x40010000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Blend Shape Anim File",
                                                offsetof(E, blendShapeFile), 64, 0x40010000u));
    plain("Half", "Frame Rate (FPS)", offsetof(E, frameRate), 0);
    plain("Half", "Blend In Time (Secs)", offsetof(E, blendIn), 0);
    plain("Half", "Blend Out Time (Secs)", offsetof(E, blendOut), 0);
    // Switches such as this one, cycling and playing backwards go through codes, while their
    // neighbours are plain fields. The lines are interleaved to keep related properties together.
    code("Char", "Disable Blend Shape Blending", kCharAnimEntryRefNoBlendShapeBlend, 0x20000000u);
    plain("Half", "Lock Frame", offsetof(E, lockFrame), 0x20000000u);
    plain("Half", "Entry Frame", offsetof(E, entryFrame), 0x20000000u);
    plain("Half", "Exit Frame", offsetof(E, exitFrame), 0x20000000u);
    plain("Half", "Loop Frame", offsetof(E, loopFrame), 0x20000000u);
    code("Char", "Cycle", kCharAnimEntryRefCycle, 0);
    code("Char", "Play Backwards", kCharAnimEntryRefPlayBackwards, 0x20000000u);
    code("Char", "Reset Layers on Exit", kCharAnimEntryRefResetLayers, 0);
    plain("QoVec", "Run Velocity", offsetof(E, runVelocity), 0x20000000u);
    plain("Float", "Speed Frame Rate", offsetof(E, speedFrameRate), 0x30000000u);
    code("Char", "Speed Multiply", kCharAnimEntryRefSpeedMultiply, 0);
    plain("Terrain Params", "Terrain Params", offsetof(E, terrain), 0x20000000u);
    plain("Char", "Cycle Count", offsetof(E, cycleCount), 0);
    code("Char", "Match Cycles", kCharAnimEntryRefMatchCycles, 0);
    plain("Char", "Track root", offsetof(E, trackRoot), 0x20000000u);
    plain("Char", "Track root rot", offsetof(E, trackRootRot), 0x20000000u);
    plain("ClassObject", "Game Data", offsetof(E, gameData), 0);
    // Codes for the variants are consecutive: variant 2, "Anim Ran File Packed", uses the base
    // code plus 2. The enumeration must keep that many codes free after the base.
    for (int32_t v = 0; v < kCharAnimPackedVariants; ++v)
        code("Short", kCharSysClassesPackedNames[v], kCharAnimEntryRefAnimPacked + uint32_t(v),
             0x30800000u);
    // The second set of names maps straight to bytes, one mask byte per variant, so variant 2 lies
    // 2 bytes past the start of packedMasks.
    for (int32_t v = 0; v < kCharAnimPackedVariants; ++v)
        plain("Char", kCharSysClassesPacked2Names[v], offsetof(E, packedMasks) + size_t(v),
              0x20800000u);
    code("Short", "Anim Files Packed", kCharAnimEntryRefFilesPacked, 0x30800000u);
    plain("Char", "Anim Files Packed2", offsetof(E, packedMask), 0x20800000u);
    plain("Char", "Anim Files Unpacked", offsetof(E, looseMask), 0x30800000u);
    if (triggers)
        info->AddObject(triggers, "Triggers");
    if (anims)
        info->AddObject(anims, "Attachment Anims");
    if (ragDolls)
        info->AddObject(ragDolls, "Rag Doll");
    // Both names have to be registered above this line, or the view would come out without them.
    CharSysClasses_view(info, "Pak Files", {"Anim Files Packed", "Anim Files Unpacked"});
    // Creation parameters offer only an action and an anim file; the constructor derives the sub
    // action and the blend shape file from the latter.
    if (EdClassInfo* params = CharSys_RegisterParams(registry, info, "Character Anim Entry Params",
                                                     &helper->params)) {
        params->AddRef(new CharSysEdStringRef(
            "String", "Action", offsetof(CharAnimEntryParams, action), 64, 0x40000080u));
        params->AddRef(new CharSysResourceFileNameRef(
            "String", "Anim File", offsetof(CharAnimEntryParams, animFile), 64, 0x40000000u));
    }
    return info;
}

// ---------------------------------------------------------------------------
// "Character Attachment Anim"

int32_t CharAttachmentAnimHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharAnimEntry*>(parent)->attachmentAnims.GetCount() : 0;
}

void* CharAttachmentAnimHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return static_cast<CharAnimEntry*>(parent)->attachmentAnims.GetNextValue(
        static_cast<CharAttachmentAnim*>(previous));
}

void* CharAttachmentAnimHelper::CreateObject(void*, int32_t, uint32_t, void* parent,
                                             ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* entry = static_cast<CharAnimEntry*>(parent);
    auto* anim = new CharAttachmentAnim(entry);
    // Joining this list can fail even though the anim exists, so it is deleted again and the
    // caller sees null, never an anim that its entry does not know.
    if (anim && !entry->attachmentAnims.AddTail(anim)) {
        delete anim;
        return nullptr;
    }
    return anim;
}

int32_t CharAttachmentAnimHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* anim = static_cast<CharAttachmentAnim*>(object);
    // The owner is read first to find the list; a null anim or one without an owner passes a null
    // list, which gives 0.
    return CharSysClasses_deleteListed(
        anim && anim->owner ? &anim->owner->attachmentAnims : nullptr, anim);
}

intptr_t CharAttachmentAnimHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAttachmentAnim*>(object)->owner) : 0;
}

EdClassInfo* CharAttachmentAnimHelper::Register(EdClassRegistry* registry) {
    CharAttachmentAnimHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Attachment Anim",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    using A = CharAttachmentAnim;
    info->AddRef(new CharSysEdStringRef("String", "Attachment Name", offsetof(A, attachmentName),
                                        64, 0x40010002u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Anim File", offsetof(A, animFile), 64,
                                                0x40010000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Blend Shape Anim File",
                                                offsetof(A, blendShapeFile), 64, 0x40010000u));
    // The same labels as on the anim entry, but with this class's own codes, registered as "Int"
    // where the entry uses "Short".
    for (int32_t v = 0; v < kCharAnimPackedVariants; ++v)
        info->AddRef(new CharAttachmentAnimRef("Int", kCharSysClassesPackedNames[v],
                                               int32_t(kCharAttachmentAnimRefAnimPacked + v), 0,
                                               0x30800000u));
    // As on the entry, the byte for variant v is v bytes past the start of packedMasks.
    for (int32_t v = 0; v < kCharAnimPackedVariants; ++v)
        info->AddRef(new EdRef("Char", kCharSysClassesPacked2Names[v],
                               int32_t(offsetof(A, packedMasks) + size_t(v)), 0, 0x20800000u));
    info->AddRef(new CharAttachmentAnimRef(
        "Int", "Anim Files Packed", int32_t(kCharAttachmentAnimRefFilesPacked), 0, 0x30800000u));
    info->AddRef(new EdRef("Char", "Anim Files Packed2", offsetof(A, packedMask), 0, 0x20800000u));
    info->AddRef(new EdRef("Char", "Anim Files Unpacked", offsetof(A, looseMask), 0, 0x30800000u));
    CharSysClasses_view(info, "Pak Files", {"Anim Files Packed", "Anim Files Unpacked"});
    return info;
}

// ---------------------------------------------------------------------------
// "Character Attachment"

int32_t CharAttachmentHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharDef*>(parent)->attachments.GetCount() : 0;
}

void* CharAttachmentHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return static_cast<CharDef*>(parent)->attachments.GetNextValue(
        static_cast<CharAttachment*>(previous));
}

void* CharAttachmentHelper::CreateObject(void* templ, int32_t, uint32_t, void* parent,
                                         ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* def = static_cast<CharDef*>(parent);
    auto* attachment = new CharAttachment(static_cast<const CharAttachmentParams*>(templ), def);
    // An attachment that the definition cannot list is deleted at once, since only the list would
    // lead to it later.
    if (attachment && !def->attachments.AddTail(attachment)) {
        delete attachment;
        return nullptr;
    }
    return attachment;
}

int32_t CharAttachmentHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* attachment = static_cast<CharAttachment*>(object);
    return CharSysClasses_deleteListed(
        attachment && attachment->owner ? &attachment->owner->attachments : nullptr, attachment);
}

intptr_t CharAttachmentHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAttachment*>(object)->owner) : 0;
}

EdClassInfo* CharAttachmentHelper::Register(EdClassRegistry* registry) {
    CharAttachmentHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Attachment",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    using A = CharAttachment;
    info->AddRef(new CharAttachmentNameRef("String", "Attachment Name", 0, 64, 0x30800002u));
    info->AddRef(new CharSysEdStringRef("String", "Name", offsetof(A, name), 64, 0x40010080u));
    info->AddRef(new EdRef("Int", "Attachment Type", offsetof(A, attachmentType), 0, 0x800000u));
    info->AddRef(new EdRef("Int", "Locator", offsetof(A, locator), 0, 0x80u));
    info->AddRef(new EdRef("Int", "Layer", offsetof(A, layer), 0, 0));
    // "Resource File", "Scene File" and "Model File" all point at the one resourceFile field.
    // Setting any of them changes the same string, and the views below decide which label is
    // shown.
    info->AddRef(new CharSysResourceFileNameRef("String", "Resource File",
                                                offsetof(A, resourceFile), 64, 0x60000000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Scene File", offsetof(A, resourceFile),
                                                64, 0x50010000u));
    info->AddRef(
        new CharSysEdStringRef("String", "Object Name", offsetof(A, objectName), 64, 0x40000000u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Model File", offsetof(A, resourceFile),
                                                64, 0x40010000u));
    // A scene object needs both a scene file and the name of an object in it, while an animated
    // attachment needs just a model file.
    CharSysClasses_view(
        info, "Scene Object Attachment",
        {"Name", "Attachment Type", "Locator", "Layer", "Scene File", "Object Name"});
    CharSysClasses_view(info, "Animated Attachment",
                        {"Name", "Attachment Type", "Locator", "Layer", "Model File"});
    if (EdClassInfo* params =
            CharSys_RegisterParams(registry, info, "Character Attachment Params", &helper->params))
        params->AddRef(new EdRef("Int", "Attachment Type",
                                 offsetof(CharAttachmentParams, attachmentType), 0, 0));
    return info;
}

void CharAttachmentHelper::OnPropertyChanged(void* object, EdRef* property) {
    // A null property is passed on as a null name, so the handler is called for every change and
    // has to cope with a missing name.
    CharAttachment_OnPropertyChanged(static_cast<CharAttachment*>(object),
                                     property ? property->name : nullptr);
}

void CharAttachmentAnimHelper::OnPropertyChanged(void* object, EdRef* property) {
    // Only a changed attachment name calls for binding again. This comparison is case sensitive,
    // unlike the "Name" check for top-level objects.
    if (object && property && property->name && std::strcmp(property->name, "Attachment Name") == 0)
        static_cast<CharAttachmentAnim*>(object)->Bind();
}

// ---------------------------------------------------------------------------
// "Character Material Mapping"

int32_t CharMaterialMappingHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharDef*>(parent)->materialMappings.GetCount() : 0;
}

void* CharMaterialMappingHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return static_cast<CharDef*>(parent)->materialMappings.GetNextValue(
        static_cast<CharMaterialMapping*>(previous));
}

void* CharMaterialMappingHelper::CreateObject(void*, int32_t, uint32_t, void* parent,
                                              ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* def = static_cast<CharDef*>(parent);
    auto* mapping = new CharMaterialMapping(def);
    // Like attachments, a mapping is either listed in its definition or not returned at all.
    if (mapping && !def->materialMappings.AddTail(mapping)) {
        delete mapping;
        return nullptr;
    }
    return mapping;
}

int32_t CharMaterialMappingHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    auto* mapping = static_cast<CharMaterialMapping*>(object);
    // The mapping's own definition supplies the list, so the parent argument is not needed here.
    return CharSysClasses_deleteListed(
        mapping && mapping->owner ? &mapping->owner->materialMappings : nullptr, mapping);
}

intptr_t CharMaterialMappingHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharMaterialMapping*>(object)->owner)
                  : 0;
}

void CharMaterialMappingHelper::OnPropertyChanged(void* object, EdRef*) {
    // The property is ignored: a change to the slot and a change to the texture file are handled
    // alike.
    CharMaterialMapping_OnPropertyChanged(static_cast<CharMaterialMapping*>(object));
}

EdClassInfo* CharMaterialMappingHelper::Register(EdClassRegistry* registry) {
    CharMaterialMappingHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Character Material Mapping",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    using M = CharMaterialMapping;
    info->AddRef(
        new CharMaterialMappingNameRef("String", "Material Mapping Name", 0, 64, 0x30800002u));
    info->AddRef(new EdRef("Int", "Material", offsetof(M, materialSlot), 0, 0x80u));
    info->AddRef(new CharSysResourceFileNameRef("String", "Texture File", offsetof(M, textureFile),
                                                64, 0x40010000u));
    // A missing name table or a negative count is taken as no names, which still leaves one record
    // for the terminator.
    const int32_t names =
        g_charSysSettings.materialSlotNames ? std::max(g_charSysSettings.materialSlotCount, 0) : 0;
    MemoryManager* pool = CharSys_GetDataPool();
    // Three slot names make four records: values 0, 1 and 2 with their names, then a null name
    // that ends the list. The names must be in the settings before registration, because the
    // choices are built just once, here.
    const int32_t records = names + 1;
    helper->slotChoices = pool ? static_cast<SlotChoice*>(pool->AllocMem(
                                     records * int32_t(sizeof(SlotChoice)), alignof(SlotChoice)))
                               : nullptr;
    // Without memory for the choices the class is still registered, and the count keeps its
    // earlier value.
    if (helper->slotChoices) {
        for (int32_t i = 0; i < names; ++i)
            helper->slotChoices[i] = {g_charSysSettings.materialSlotNames[i], int64_t(i)};
        helper->slotChoices[names] = {nullptr, 0};
        // The count includes the terminator because the destructor computes the size to free from
        // it.
        helper->slotChoiceCount = records;
    }
    return info;
}

CharMaterialMappingHelper::~CharMaterialMappingHelper() {
    // The block goes back with the size it was allocated with, so slotChoiceCount must not change
    // in between. The pool also has to be still set when the helper is deleted.
    MemoryManager* pool = CharSys_GetDataPool();
    if (slotChoices && pool)
        pool->FreeMem(slotChoices, slotChoiceCount * int32_t(sizeof(SlotChoice)));
    slotChoices = nullptr;
    slotChoiceCount = 0;
}

void CharSys_ForgetFileObject(CharSysProjectFile* file, void* object) {
    // Only a record still listed in the project is looked at.
    CharSysProject* project = CharSysProject::Instance();
    // The order of the tests matters: the pointer is looked up in the project's list before the
    // record's resource is read, so a record that has gone is not dereferenced. Nothing is done
    // while g_resourceDeletingObject is set, or when the record holds a different object.
    if (!file || !object || g_resourceDeletingObject || !project || !project->files.Find(&file) ||
        file->resource.GetCharSysProject() != object)
        return;
    // The object is no longer listed: the unload finds nothing to delete.
    file->resource.SetProjectObject(nullptr, nullptr);
}

// The value itself must not be null, but it may be empty. It is cleared in every case, so a second
// call finds no object and does nothing.
void CharSys_DropAppData(EdClassObjectValue* value, void* parent) {
    if (value->object && value->classInfo && value->classInfo->classInterface)
        value->classInfo->classInterface->DeleteObject(value->object, 0, parent, nullptr);
    *value = {};
}

CharAnimSet* CharSys_NewAnimSet(const char* name, const char* folder, uint8_t autoAddAnims,
                                ResourceCache* cache, ResourceEntryPtr* handle) {
    // The anim set class must have been registered first, because the helper is what the registry
    // creates the set through.
    CharAnimSetHelper* helper = CharAnimSetHelper::Instance();
    if (!helper)
        return nullptr;
    // The parameters own copies of both strings and free them on return; the set's constructor
    // makes its own copies.
    CharAnimSetParams params;
    params.name = CharSysStrDup(name);
    params.folder = CharSysStrDup(folder);
    params.autoAddAnims = autoAddAnims;
    // Creation goes through the registry, so the set is listed and gets its project file record
    // like one made in the editor.
    auto* set = static_cast<CharAnimSet*>(g_edClassRegistry.CreateObject(
        helper, &params, 4, 0, kCharSysCreateByCode, nullptr, nullptr));
    CharSysProjectFile* file = set ? set->projectFile : nullptr;
    // Without an open project there is no file record. The set is still returned, but nothing is
    // loaded and the caller's handle is left as it was.
    if (!file)
        return set;
    // The record is loaded before its resource is handed to the caller's handle, and the handle is
    // tied to the set last.
    file->Load(cache);
    if (handle) {
        handle->Assign(file->resource);
        handle->SetAnimSet(set);
    }
    return set;
}

// ---------------------------------------------------------------------------
// "Character Definition App Data" and "Character Anim App Data"

template <int Kind>
EdClassInfo* CharSysAppDataHelper<Kind>::Register(EdClassRegistry* registry) {
    // Indexed by the template argument: 0 is the definition's application data and 1 the anim
    // entry's.
    static constexpr const char* kNames[] = {"Character Definition App Data",
                                             "Character Anim App Data"};
    CharSysAppDataHelper* helper = nullptr;
    return CharSys_BeginClass(registry, kNames[Kind], kCharSysAppDataClassFlags, nullptr, &helper);
}
// The template's body is in this source file, so both kinds are instantiated here for other
// sources to link against.
template class CharSysAppDataHelper<0>;
template class CharSysAppDataHelper<1>;

void CharSys_OnObjectRenamed(CharSysProjectFile* file, const char* newName) {
    if (!file)
        return;
    // The copy is made before the old name is freed, so newName may be the record's own current
    // name.
    char* copy = CharSysStrDup(newName);
    CharSysStrFree(file->objectName);
    file->objectName = copy;
    // A record outside any project still takes the new name, but then there is nothing to mark as
    // modified.
    if (file->project)
        file->project->MarkModified(true);
}

EdClassInfo* CharSys_RegisterTerrainParams(EdClassRegistry* registry) {
    if (!registry)
        return nullptr;
    // Both the definition and the anim entry registrations call this, so a class that is already
    // known is returned without adding its properties again.
    if (EdClassInfo* known = registry->FindClass("Terrain Params"))
        return known;
    // Registered without a helper: terrain parameters are values embedded in definitions and
    // entries, not objects to be counted or created. The offsets below are therefore relative to
    // the embedded record.
    EdClassInfo* info = registry->RegisterClass("Terrain Params", nullptr,
                                                kCharTerrainParamsClassFlags, nullptr, nullptr);
    if (!info)
        return nullptr;
    info->AddRef(new EdRef("Float", "Radius", offsetof(CharTerrainParams, radius), 0, 0));
    info->AddRef(new EdRef("Float", "Y Scale", offsetof(CharTerrainParams, yScale), 0, 0));
    info->AddRef(new EdRef("QoVec", "Offset", offsetof(CharTerrainParams, offset), 0, 0));
    return info;
}

#pragma GCC diagnostic pop
