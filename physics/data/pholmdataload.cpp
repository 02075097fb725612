/*
 * Swaps the scene name's extension for ".phm", loads that file at the aligned cursor and has
 * PholmData_Prepare put the records behind it, moving the caller's cursor only once all of that
 * has succeeded.
 */
#include "physics/data/pholmdata.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"

#include <cstring>

PholmDataHeader* PholmData_LoadBesideScene(const char* sceneName, uint8_t** cursor, uint8_t* limit) {
    if (!sceneName || !cursor || !*cursor || !limit || *cursor > limit)
        return nullptr;
    char name[260];
    const size_t length = std::strlen(sceneName);
    // Room for ".phm" and its terminator when there is no extension to replace: a name of 255
    // characters just fits.
    if (length + 5 > sizeof name)
        return nullptr;
    std::memcpy(name, sceneName, length + 1);
    // The extension of the last path part gives way to ".phm".
    char* dot = std::strrchr(name, '.');
    const char* separator = std::strrchr(name, '\\');
    if (const char* slash = std::strrchr(name, '/'); slash > separator)
        separator = slash;
    // A dot before the last separator belongs to a folder: "a.b/scene" becomes "a.b/scene.phm".
    if (!dot || (separator && dot < separator))
        dot = name + length;
    std::memcpy(dot, ".phm", 5);

    const int64_t size = QoFileSize(name);
    auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15));
    if (size <= 0 || block > limit || size > limit - block || size > 0x7FFFFFFF)
        return nullptr;
    if (QoFileLoad(name, block, int32_t(size)) != int32_t(size))
        return nullptr;
    uint8_t* after = block + ((size_t(size) + 15) & ~size_t(15));
    if (after > limit)
        return nullptr;
    PholmDataHeader* header = PholmData_Prepare(block, size_t(size), &after, limit);
    if (header)
        *cursor = after;
    return header;
}
