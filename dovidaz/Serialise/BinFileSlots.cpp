/*
 * Keeps the source settings of the next binary stream in the single global g_binFileSource.
 */
#include "dovidaz/Serialise/BinFileSlots.h"

int32_t BinFileSetNextSource(int32_t kind) {
    g_binFileSource.kind = kind;
    return kind;
}

void BinFileSetMemory(void* memory, int64_t size) {
    g_binFileSource.memory = static_cast<uint8_t*>(memory);
    // A null pointer also leaves 0 bytes, whatever the size says.
    g_binFileSource.memoryLeft = memory && size > 0 ? size : 0;
}

void* BinFileGetMemory() { return g_binFileSource.memory; }

void BinFileSetPakDir(const void* directory) { g_binFileSource.pakDir = directory; }

void BinFileSourceResetForTests() { g_binFileSource = {kBinFileSourceNone, nullptr, 0, nullptr}; }
