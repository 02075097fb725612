#include "dovidaz/charsys/CharSysProject.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <initializer_list>

constinit CharSysProject g_charSysProject;

namespace {

constinit CharSysClassEntry g_charSysAnimSetClass = {nullptr};

}  // namespace

CharSysClassEntry* CharSys_AnimSetClassEntry() {
    const EdClassInfo* animSet = g_edClassRegistry.FindClass("Character Anim Set");
    g_charSysAnimSetClass.classInterface = animSet ? animSet->classInterface : nullptr;
    return &g_charSysAnimSetClass;
}

void CharSysProjectResetForTests() { g_charSysProject = CharSysProject{}; }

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
