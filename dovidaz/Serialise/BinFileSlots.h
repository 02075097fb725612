// The setters of the binary stream's source (davade/qofile/qobinfile.h):
// callers set them before BinFileOpen; the stream reads them, moves the
// memory pointer along as it reads or writes, and clears the kind (after a
// file stream) and the pak directory when it closes.
#pragma once

#include "davade/qofile/qobinfile.h"

#include <cstdint>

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
