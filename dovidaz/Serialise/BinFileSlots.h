// Where the next binary-stream open (davade/qofile/qobinfile.h) takes its
// bytes from: the kind of source, the memory of a memory stream and the
// loaded pak directory searched before the disk. Callers set them before
// BinFileOpen; the stream reads them, moves the memory pointer along as it
// reads or writes, and clears the kind (after a file stream) and the pak
// directory when it closes.
#pragma once

#include <cstdint>

enum : int32_t {
    kBinFileSourceNone = 0,  // no open is admitted
    kBinFileSourceFile = 1,  // a member of the pak directory, else a file on disk
    kBinFileSourceMemory = 3,
};

struct BinFileSource {
    int32_t kind;
    uint8_t* memory;     // the running pointer of a memory stream
    int64_t memoryLeft;  // bytes from the running pointer to the memory's end
    const void* pakDir;  // a loaded pak directory (davade/qofile/qopakdir.h), or null
};

extern BinFileSource g_binFileSource;

// Sets the kind of source of the next open and returns it.
int32_t BinFileSetNextSource(int32_t kind);
// The memory of the next memory stream: size bytes at memory (a negative size
// counts as 0). A memory stream never reads or writes beyond them.
void BinFileSetMemory(void* memory, int64_t size);
// The running pointer: where the next bytes are taken from or put.
void* BinFileGetMemory();
// The directory the next file open for reading searches first, or null.
void BinFileSetPakDir(const void* directory);

void BinFileSourceResetForTests();
