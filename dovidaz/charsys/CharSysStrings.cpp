/*
 * Keeps two independent pack paths, both replaced through one helper that owns the freeing and
 * copying.
 */
#include "dovidaz/charsys/CharSysStrings.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/charsys/CharSysModule.h"

namespace {

constinit char* s_charSysAnimProjectPak = nullptr;
constinit char* s_charSysTexturePak = nullptr;

int32_t charSysStringsSetPath(char** slot, const char* path) {
    // The old copy goes first, so path must not point into it, and a pointer obtained from a
    // getter is valid only until the next set.
    CharSysStrFree(*slot);
    *slot = CharSysStrDup(path);
    return *slot ? QoStrLen(*slot) : 0;
}

}  // namespace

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
