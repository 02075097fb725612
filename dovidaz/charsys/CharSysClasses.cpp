#include "dovidaz/charsys/CharSysClasses.h"

#include <cstddef>

#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"

// The registrations take field offsets of classes with virtual functions;
// each has a single base, so the offsets are those of the object's address.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char* kCharSysClassesFileLabels[kCharSysFileTypeCount] = {
    "Anim File", "Blend Shape Anim File", "Model File", "Scene File", "Texture File",
};

// Registers a class the character system does not describe further yet;
// the record already registered under the name when there is one.
EdClassInfo* CharSysClasses_registerPlain(EdClassRegistry* registry, const char* name) {
    if (EdClassInfo* known = registry->FindClass(name))
        return known;
    return registry->RegisterClass(name, nullptr, 0, nullptr, kCharSysClassCategory);
}

}  // namespace

const char* CharSysFileTypeLabel(int32_t fileType) {
    return fileType >= 0 && fileType < kCharSysFileTypeCount ? kCharSysClassesFileLabels[fileType]
                                                             : nullptr;
}

void CharSys_BuildResourceFilter(char* out, int32_t capacity, int32_t fileType) {
    const char* label = CharSysFileTypeLabel(fileType);
    if (!label) {
        if (out && capacity > 0)
            out[0] = '\0';
        return;
    }
    // File types are the file layer's kinds of the same numbers.
    CharSysBuildFileFilter(out, capacity, fileType, label);
}

void CharSys_BuildPakFilter(char* out, int32_t capacity) {
    const char* names[kCharAnimPakKindCount];
    const char* suffixes[kCharAnimPakKindCount];
    for (int32_t k = 0; k < kCharAnimPakKindCount; ++k) {
        names[k] = kCharAnimPakKinds[k].name;
        suffixes[k] = kCharAnimPakKinds[k].suffix;
    }
    CharSysBuildFilter(out, capacity, "Pak File", names, suffixes, kCharAnimPakKindCount);
}

// ---------------------------------------------------------------------------
// "CharSys Project"

int32_t CharSysProjectHelper::CountObjects(void*) { return CharSysProject::Instance() ? 1 : 0; }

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
    CharSysProject* project = CharSysProject::Instance();
    if (!object || object != project)
        return 0;
    delete project;
    return 1;
}

EdClassInfo* CharSysProjectHelper::Register(EdClassRegistry* registry) {
    if (CharSysProjectHelper* known = Instance())
        return known->classInfo;
    CharSysProjectHelper* helper = Create(CharSys_GetDataPool());
    if (!helper || !registry)
        return nullptr;
    EdClassInfo* files = CharSysProjectFileHelper::Register(registry);
    EdClassInfo* info = registry->RegisterClass(
        "CharSys Project", helper, kCharSysProjectClassFlags, nullptr, kCharSysClassCategory);
    if (!info)
        return nullptr;
    info->AddRef(new EdRef("Int", "Object Attributes", offsetof(CharSysProject, attributes), 0,
                           0x20000001u));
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
    auto* project = parent ? static_cast<CharSysProject*>(parent) : record->project;
    auto* node = project ? project->files.Find(&record) : nullptr;
    if (!node)
        return 0;
    project->files.DeleteElement(node);
    return 1;
}

intptr_t CharSysProjectFileHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharSysProjectFile*>(object)->project)
                  : 0;
}

EdClassInfo* CharSysProjectFileHelper::Register(EdClassRegistry* registry) {
    if (CharSysProjectFileHelper* known = Instance())
        return known->classInfo;
    CharSysProjectFileHelper* helper = Create(CharSys_GetDataPool());
    if (!helper || !registry)
        return nullptr;
    EdClassInfo* info =
        registry->RegisterClass("CharSys Project File", helper, kCharSysProjectFileClassFlags,
                                nullptr, kCharSysClassCategory);
    if (!info)
        return nullptr;
    info->AddRef(new CharSysEdStringRef(
        "String", "Object Name", offsetof(CharSysProjectFile, objectName), 128, 0x60800000u));
    info->AddRef(new CharSysEdStringRef("String", "File", offsetof(CharSysProjectFile, file), 128,
                                        0x40800000u));
    info->AddRef(new EdRef("Int", "Type", offsetof(CharSysProjectFile, type), 0, 0x20000000u));
    return info;
}

// ---------------------------------------------------------------------------

void CharSys_RegisterClasses(EdClassRegistry* registry) {
    if (!registry)
        return;
    CharSysProjectHelper::Register(registry);
    CharSysClasses_registerPlain(registry, "Character Anim Set");
    CharSysClasses_registerPlain(registry, "Character Definition");
}

void CharSysClassesResetForTests() {
    delete CharSysProjectHelper::Instance();
    delete CharSysProjectFileHelper::Instance();
}
