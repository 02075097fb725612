#include "dovidaz/charsys/CharSysStrings.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharSysMemory.h"

namespace {

constinit char* s_charSysAnimProjectPak = nullptr;
constinit char* s_charSysTexturePak = nullptr;

int32_t charSysStringsBlockSize(const char* text) {
    const int32_t size = QoStrLen(text) + 1;
    return size < 8 ? 8 : size;
}

int32_t charSysStringsSetPath(char** slot, const char* path) {
    CharSysStrFree(*slot);
    *slot = CharSysStrDup(path);
    return *slot ? QoStrLen(*slot) : 0;
}

}  // namespace

char* CharSysStrDup(const char* text) {
    if (!text || !g_charSysMemoryManager)
        return nullptr;
    char* copy =
        static_cast<char*>(g_charSysMemoryManager->AllocMem(charSysStringsBlockSize(text), 4));
    if (!copy)
        return nullptr;
    QoStrCpy(copy, text);
    return copy;
}

void CharSysStrFree(const char* text) {
    if (!text || !g_charSysMemoryManager)
        return;
    g_charSysMemoryManager->FreeMem(const_cast<char*>(text), charSysStringsBlockSize(text));
}

int32_t CharSysSetAnimProjectPak(const char* path) {
    return charSysStringsSetPath(&s_charSysAnimProjectPak, path);
}

int32_t CharSysSetTexturePak(const char* path) {
    return charSysStringsSetPath(&s_charSysTexturePak, path);
}

const char* CharSysGetAnimProjectPak() { return s_charSysAnimProjectPak; }
const char* CharSysGetTexturePak() { return s_charSysTexturePak; }

void CharSysStringsResetForTests() {
    s_charSysAnimProjectPak = nullptr;
    s_charSysTexturePak = nullptr;
}
