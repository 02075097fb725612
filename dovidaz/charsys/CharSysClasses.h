// The character system's editor classes: one singleton class interface per
// class, registered once in the category "Animation Editor" by its Register
// function (which registers the classes it refers to on demand and returns
// the class record; a second call returns the first record). Through them
// the class registry counts, walks, creates and deletes the objects and
// reads their properties from object files.
#pragma once

#include <cstdint>

#include "dovidaz/Serialise/EdClassInterface.h"

class CharSysProject;
class CharSysProjectFile;

inline constexpr const char kCharSysClassCategory[] = "Animation Editor";

// Class flags as the classes register them.
enum : uint32_t {
    kCharSysProjectClassFlags = 0x40000020u,
    kCharSysProjectFileClassFlags = 0x40020020u,
    kCharSysParamsClassFlags = 0x50020020u,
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

// The character system's registrations at start-up, in their order: the
// project (with its file records), the anim sets, the definitions.
void CharSys_RegisterClasses(EdClassRegistry* registry);

// Deletes the class interfaces (their class records stay in the registry,
// which tests reset on their own).
void CharSysClassesResetForTests();
