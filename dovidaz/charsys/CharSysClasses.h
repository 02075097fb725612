// The character system's editor classes: one singleton class interface per
// class, registered once in the category "Animation Editor" by its Register
// function (which registers the classes it refers to on demand and returns
// the class record; a second call returns the first record). Through them
// the class registry counts, walks, creates and deletes the objects and
// reads their properties from object files.
#pragma once

#include <cstdint>
#include <new>

#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimSet;
class CharSysProject;
class CharSysProjectFile;
class EdClassView;
class ResourceCache;
class ResourceEntryPtr;
struct EdClassObjectValue;

inline constexpr const char kCharSysClassCategory[] = "Animation Editor";

// Class flags as the classes register them.
enum : uint32_t {
    kCharSysProjectClassFlags = 0x40000020u,
    kCharSysProjectFileClassFlags = 0x40020020u,
    kCharSysParamsClassFlags = 0x50020020u,
    kCharAnimSetClassFlags = 0x20u,
    kCharDefClassFlags = 0x20u,
    kCharAnimSetRefClassFlags = 0x20120u,
    kCharSysChildClassFlags = 0x20020u,  // entries and attachment animations
    kCharTerrainParamsClassFlags = 0x40000000u,
    kCharSysAppDataClassFlags = 0x20020u,
};

// Creation flags of the class interfaces' creation calls.
enum : uint32_t {
    kCharSysCreateByStream = 0x1000u,  // with none of kCharSysCreateOtherMask
    kCharSysCreateOtherMask = 0xF00u,
    kCharSysCreateByCode = 32u,
};

// The file-dialog filters of object files ("%s" twice: the extension).
inline constexpr const char kCharDefFileFilter[] = "Character Definition files (*.%s)|*.%s";
inline constexpr const char kCharAnimSetFileFilter[] = "Character Animation Set files (*.%s)|*.%s";
inline constexpr const char kCharDefFileExtension[] = "cd";
inline constexpr const char kCharAnimSetFileExtension[] = "as";

// Resource-file types of the character system's file properties.
enum : int32_t {
    kCharSysFileAnim = 0,
    kCharSysFileBlendShapeAnim = 1,
    kCharSysFileModel = 2,
    kCharSysFileScene = 3,
    kCharSysFileTexture = 4,
    kCharSysFileTypeCount = 5,
};

// "Anim File", "Blend Shape Anim File", "Model File", "Scene File",
// "Texture File"; null outside the types.
const char* CharSysFileTypeLabel(int32_t fileType);
// The file-dialog filter of a resource-file type across the six target
// platforms, labelled with the type's label; empty for a type outside them.
void CharSys_BuildResourceFilter(char* out, int32_t capacity, int32_t fileType);
// The same for the seven pak kinds of an anim set ("Pak File").
void CharSys_BuildPakFilter(char* out, int32_t capacity);

// The parameters a project-file record is created from (null strings: none).
struct CharSysProjectFileParams {
    int32_t type;
    const char* objectName;
    const char* file;
};

// The first step of a Register function: the class record of a class
// interface already made (helper left null), or a new interface from the
// data pool registered under the name (helper set; null with a null record
// when that fails).
template <class Helper>
EdClassInfo* CharSys_BeginClass(EdClassRegistry* registry, const char* name, uint32_t flags,
                                const char* category, Helper** helper) {
    *helper = nullptr;
    if (Helper* known = Helper::Instance())
        return known->classInfo;
    Helper* made = registry ? Helper::Create(CharSys_GetDataPool()) : nullptr;
    EdClassInfo* info =
        made ? registry->RegisterClass(name, made, flags, nullptr, category) : nullptr;
    *helper = info ? made : nullptr;
    return info;
}

// True for an object a stream load makes (its values come from the file).
inline bool CharSys_IsStreamLoad(uint32_t createFlags) {
    return (createFlags & kCharSysCreateByStream) && !(createFlags & kCharSysCreateOtherMask);
}

// A parameter record back to a new record's state: its strings are freed
// and its defaults restored.
template <class Params>
void CharSys_ResetParams(void* record, int32_t size) {
    if (!record || size < int32_t(sizeof(Params)))
        return;
    auto* params = static_cast<Params*>(record);
    params->~Params();
    new (params) Params();
}

// Links the class to the interface's parameter record and its params class.
template <class Params>
void CharSys_LinkParams(EdClassInfo* owner, EdClassInfo* params, Params* record) {
    owner->paramsClass = params;
    owner->paramsRecord = record;
    owner->paramsRecordSize = int32_t(sizeof(Params));
    owner->paramsReset = CharSys_ResetParams<Params>;
}

// A parameter class (no interface, no category) linked to its class with
// the address of the interface's parameter record.
template <class Params>
EdClassInfo* CharSys_RegisterParams(EdClassRegistry* registry, EdClassInfo* owner, const char* name,
                                    Params* record, EdClassInterface* helper = nullptr) {
    EdClassInfo* params =
        registry->RegisterClass(name, helper, kCharSysParamsClassFlags, nullptr, nullptr);
    if (params && owner)
        CharSys_LinkParams(owner, params, record);
    return params;
}

// "CharSys Project": the single project.
class CharSysProjectHelper : public EdClassInterface, public Singleton<CharSysProjectHelper> {
public:
    // 1 while the project exists, else 0.
    int32_t CountObjects(void* filter) override;
    // The project for no previous object, then none.
    void* NextObject(void* previous, void* filter) override;
    // The project, made in the data pool on first use; none while a
    // definition or anim-set file loads (CharSys_GetLoadContext).
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Deletes the project (and with it its file records); 1 when one went.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "CharSys Project File": the file records of the parent project.
class CharSysProjectFileHelper : public EdClassInterface,
                                 public Singleton<CharSysProjectFileHelper> {
public:
    int32_t CountObjects(void* parent) override;
    // The first record for no previous one, else the one after it; none
    // after the last or for a record not in the list.
    void* NextObject(void* previous, void* parent) override;
    // A record {type, object name, file} from the parameters (CharSysProjectFileParams,
    // or an empty record without) appended to the parent project; null
    // without a parent or memory.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Removes the record from its project and deletes it; 1 when found.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The record's project.
    intptr_t GetObjectKind(void* object) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "Character Definition": the global definition list.
class CharDefHelper : public EdClassInterface, public Singleton<CharDefHelper> {
public:
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    // A definition appended to the global list. A stream load (0x1000
    // without 0xF00) gives it the load's file record and cache and takes
    // nothing from the parameters; otherwise it gets a new file record of
    // type 1 in the project (none without a project), the character
    // resource cache, an object of the installed application-data class, and
    // is made from the parameters (its model, name and default set).
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Removes the definition from the global list and deletes it.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // "Name": renames the definition (CharSys_OnObjectRenamed).
    void OnPropertyChanged(void* object, EdRef* property) override;

    static EdClassInfo* Register(EdClassRegistry* registry);

    CharDefParams params;
};

// "Character Definition" built once and returned from then on (the
// definition interface's own registration under its framework name).
EdClassInfo* CharDef_RegisterClass(EdClassRegistry* registry);

// The animation editor's classes in its order: "CharSys Project",
// "Character Anim Set", "Character Definition", then the trigger data of
// layers, sounds, effects and particles (each with the classes it builds
// on). The set-up form first gives the character system its memory (the
// framework's pool).
void CharSys_RegisterAnimEditorClasses(EdClassRegistry* registry);
void CharSys_SetUpAnimEditorClasses(EdClassRegistry* registry, MemoryManager* pool);

// "Character Anim Set Reference Params": its views choose between naming an
// existing set and making a new one.
class CharAnimSetRefParamsHelper : public EdClassInterface,
                                   public Singleton<CharAnimSetRefParamsHelper> {
public:
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The view "New Anim Set" when the parameters' "Anim Set" is "New..."
    // (without regard to case), else "Existing Anim Set".
    virtual EdClassView* SelectView(const CharAnimSetRefParams* params);

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "Character Anim Set Reference": the references of the parent definition.
class CharAnimSetRefHelper : public EdClassInterface, public Singleton<CharAnimSetRefHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // A reference made from the parameters (CharAnimSetRef; a stream load
    // takes none: its "Name" names the set) appended to the parent
    // definition; null without a parent.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks the reference from its definition and deletes it.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the definition

    static EdClassInfo* Register(EdClassRegistry* registry);

    CharAnimSetRefParams params;
};

// "Character Anim Set": the global set list.
class CharAnimSetHelper : public EdClassInterface, public Singleton<CharAnimSetHelper> {
public:
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    // A set appended to the global list, with its file record and cache
    // chosen as for definitions (a record of type 2); made from the
    // parameters unless a stream load makes it.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Removes the set from the global list and deletes it.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // "Name": renames the set (CharSys_OnObjectRenamed).
    void OnPropertyChanged(void* object, EdRef* property) override;

    static EdClassInfo* Register(EdClassRegistry* registry);

    CharAnimSetParams params;
};

// "Character Anim Entry": the entries of the parent set.
class CharAnimEntryHelper : public EdClassInterface, public Singleton<CharAnimEntryHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // An entry of the parameters appended to the parent set, with an object
    // of the installed application-data class under it unless a stream load
    // makes it; null without a set.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the set

    static EdClassInfo* Register(EdClassRegistry* registry);

    CharAnimEntryParams params;
};

// "Character Attachment Anim": the attachment animations of the parent entry.
class CharAttachmentAnimHelper : public EdClassInterface,
                                 public Singleton<CharAttachmentAnimHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the entry
    // "Attachment Name" binds the animation again.
    void OnPropertyChanged(void* object, EdRef* property) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "Character Attachment": the attachments of the parent definition.
class CharAttachmentHelper : public EdClassInterface, public Singleton<CharAttachmentHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // An attachment of the parameters' type appended to the parent
    // definition; null without one.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the definition
    // CharAttachment_OnPropertyChanged.
    void OnPropertyChanged(void* object, EdRef* property) override;

    static EdClassInfo* Register(EdClassRegistry* registry);

    CharAttachmentParams params;
};

// "Character Material Mapping": the material mappings of the parent
// definition.
class CharMaterialMappingHelper : public EdClassInterface,
                                  public Singleton<CharMaterialMappingHelper> {
public:
    int32_t CountObjects(void* parent) override;
    void* NextObject(void* previous, void* parent) override;
    // A mapping of slot 0 appended to the parent definition; null without.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the definition
    // Unload (not keeping the texture), load, the owner's tables again.
    void OnPropertyChanged(void* object, EdRef* property) override;
    // Gives the choice list back to the data pool.
    ~CharMaterialMappingHelper();

    // The class, and the editor's choice list of material slots built from
    // the game's slot names (CharSys_InstallSettings) in the data pool.
    static EdClassInfo* Register(EdClassRegistry* registry);

    // One record per slot name, then {null, 0}; null when the pool had no
    // room.
    struct SlotChoice {
        const char* name;
        int64_t value;
    };
    SlotChoice* slotChoices = nullptr;
    int32_t slotChoiceCount = 0;  // records, the terminating one included
};

// "Character Definition App Data" and "Character Anim App Data" (no
// category): the classes the game's application data of definitions and
// entries builds on (as its base-data property). They make and delete no
// objects of their own.
template <int Kind>
class CharSysAppDataHelper : public EdClassInterface, public Singleton<CharSysAppDataHelper<Kind>> {
public:
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }

    static EdClassInfo* Register(EdClassRegistry* registry);
};
using CharDefAppDataHelper = CharSysAppDataHelper<0>;
using CharAnimAppDataHelper = CharSysAppDataHelper<1>;

// A definition or set deleted while its file's resource holds it (outside
// that resource's own unload): the resource lets go of it, holding nothing.
// The object must no longer be in its global list.
void CharSys_ForgetFileObject(CharSysProjectFile* file, void* object);

// Deletes an application-data object through its class interface and
// empties the value.
void CharSys_DropAppData(EdClassObjectValue* value, void* parent);

// An anim set made by code on the user's behalf (announced): named, in the
// folder (none: null) and with the auto-add flag given. Its file record is
// named after it and loaded into cache; the record's resource, taken into
// handle (when given), then holds the new set as its loaded object, so that
// a set without a file on disk counts as loaded. Null without the set class
// or memory.
CharAnimSet* CharSys_NewAnimSet(const char* name, const char* folder, uint8_t autoAddAnims,
                                ResourceCache* cache, ResourceEntryPtr* handle);

// A definition or set renamed in the editor: its project file record takes
// a copy of the new name, and the project is marked modified with the event
// broadcast every time.
void CharSys_OnObjectRenamed(CharSysProjectFile* file, const char* newName);

// "Terrain Params" (no class interface), registered once.
EdClassInfo* CharSys_RegisterTerrainParams(EdClassRegistry* registry);

// The character system's registrations at start-up, in their order: the
// project (with its file records), the anim sets, the definitions.
void CharSys_RegisterClasses(EdClassRegistry* registry);

// Deletes every definition and anim set and the class interfaces (their class records stay
// in the registry, which tests reset on their own).
void CharSysClassesResetForTests();
