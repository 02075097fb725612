// Whole-file reads into a caller's buffer.
#pragma once

#include <cstdint>

// Reads the file into destination, at most capacity bytes, and returns the
// number of bytes read; 0 when the file cannot be opened or read, also when
// a read fails part of the way (a damaged archive member), or when the
// destination is null or the capacity not above 0.
int32_t QoFileLoad(const char* name, void* destination, int32_t capacity);

// The status of the last QoFileLoad: -1 when the file held more bytes than
// the buffer had room for (the buffer is then full), else 0.
int32_t QoFileGetLastLoadStatus();
// Back to 0 (for the file layer's test reset).
void QoFileLoadResetForTests();
