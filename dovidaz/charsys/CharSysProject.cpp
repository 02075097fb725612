#include "dovidaz/charsys/CharSysProject.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstdio>
#include <initializer_list>

#include "davade/qofile/qopath.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharSysMemory.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"

constinit CharSysProject g_charSysProject;

namespace {

constinit CharSysClassEntry g_charSysAnimSetClass = {nullptr};
constinit CharSysLoadContext* g_charSysCurrentLoad = nullptr;

}  // namespace

CharSysClassEntry* CharSys_AnimSetClassEntry() {
    const EdClassInfo* animSet = g_edClassRegistry.FindClass("Character Anim Set");
    g_charSysAnimSetClass.classInterface = animSet ? animSet->classInterface : nullptr;
    return &g_charSysAnimSetClass;
}

void CharSysLoadContext::Note(EdClassInfo* classInfo, void* object, void* parent) {
    if (!first.object && object)
        first = {classInfo, object, parent};
}

CharSysLoadContext* CharSys_GetLoadContext(ObjectCreateArgs* args) {
    return args && args == g_charSysCurrentLoad ? g_charSysCurrentLoad : nullptr;
}

CharSysLoadResult CharSysProjectFile::LoadObjects(ResourceCache* cache) {
    return LoadWith(nullptr, 0, cache);
}

CharSysLoadResult CharSysProjectFile::LoadObjectsFromMemory(const void* data, int32_t size,
                                                            ResourceCache* cache) {
    if (!data || size < 1)
        return {};
    return LoadWith(data, size, cache);
}

CharSysLoadResult CharSysProjectFile::LoadWith(const void* data, int32_t size,
                                               ResourceCache* cache) {
    CharSysLoadContext context;
    context.word = 1;
    context.sceneSlot = -1;
    context.file = this;
    context.cache = cache;
    CharSysLoadContext* outer = g_charSysCurrentLoad;
    g_charSysCurrentLoad = &context;
    bool loaded = false;
    if (data) {
        loaded = CharSys_LoadObjectFile(data, size, &context, nullptr);
    } else {
        char folder[256];
        char path[256];
        const char* projectName = project && project->name ? project->name : "";
        const int n = QoPathGetFolder(folder, projectName, int32_t(sizeof folder))
                          ? std::snprintf(path, sizeof path, "%s%s", folder, file ? file : "")
                          : -1;
        if (n > 0 && n < int(sizeof path))
            loaded =
                CharSys_LoadObjectFileFromDisk(path, &context, cache ? cache->dataPool : nullptr);
    }
    g_charSysCurrentLoad = outer;
    return loaded && context.first.classInfo && context.first.object ? context.first
                                                                     : CharSysLoadResult{};
}

void CharSysProjectResetForTests() {
    g_charSysCurrentLoad = nullptr;
    delete CharSysProject::Instance();
    g_charSysProject.Clear();
    g_charSysProject.objectFiles = nullptr;
    g_charSysProject.objectFileCount = 0;
}

CharSysProjectFile::CharSysProjectFile(CharSysProject* owner, int32_t fileType,
                                       const char* objectNameText, const char* fileName)
    : project(owner),
      type(fileType),
      objectName(CharSysStrDup(objectNameText)),
      file(CharSysStrDup(fileName)) {}

CharSysProjectFile::~CharSysProjectFile() {
    CharSysStrFree(objectName);
    CharSysStrFree(file);
}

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

void CharSysProject::SetName(const char* path) {
    CharSysStrFree(name);
    name = CharSysStrDup(path);
}

CharSysProjectFile* CharSysProject::AddFile(int32_t type, const char* objectName,
                                            const char* fileName) {
    auto* record = new CharSysProjectFile(this, type, objectName, fileName);
    if (record && !files.AddTail(record)) {
        delete record;
        return nullptr;
    }
    return record;
}

CharSysProjectFile* CharSysProject::FindFileByPath(const char* path) const {
    if (!path)
        return nullptr;
    char folder[256];
    if (!QoPathGetFolder(folder, name ? name : "", int32_t(sizeof folder)))
        return nullptr;
    for (CSListLinkBase* l = files.head; l; l = l->next) {
        const CharSysProjectFile* record = CMList<CharSysProjectFile*>::NodeOf(l)->value;
        char joined[256];
        const int n =
            std::snprintf(joined, sizeof joined, "%s%s", folder, record->file ? record->file : "");
        if (n < 0 || n > 255)
            continue;
        for (char* p = joined; *p; ++p)
            if (*p == '/')
                *p = '\\';
        if (QoStrICmp(joined, path) == 0)
            return CMList<CharSysProjectFile*>::NodeOf(l)->value;
    }
    return nullptr;
}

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

void CharSysProject::SetObjectFiles(const CharSysObjectFile* table, int32_t count) {
    objectFiles = count > 0 ? table : nullptr;
    objectFileCount = table && count > 0 ? count : 0;
}

namespace {

int CharSysProject_fold(unsigned char c) { return c == '/' ? '\\' : QoToLower(c); }

// Whether a followed by b equals path, folding case and separators.
bool CharSysProject_joinedEquals(const char* a, const char* b, const char* path) {
    for (const char* part : {a, b})
        for (const char* p = part ? part : ""; *p; ++p, ++path)
            if (!*path || CharSysProject_fold(static_cast<unsigned char>(*p)) !=
                              CharSysProject_fold(static_cast<unsigned char>(*path)))
                return false;
    return *path == '\0';
}

}  // namespace

const CharSysObjectFile* CharSysProject::FindObjectFile(const char* path) const {
    if (!path)
        return nullptr;
    for (int32_t i = 0; i < objectFileCount; ++i)
        if (CharSysProject_joinedEquals(objectFiles[i].folder, objectFiles[i].fileName, path))
            return &objectFiles[i];
    return nullptr;
}
