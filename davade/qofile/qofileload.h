// Whole-file reads into a caller's buffer or at an address of a caller's
// region.
#pragma once

#include <cstdint>

// Reads the file into destination, at most capacity bytes, and returns the
// number of bytes read; 0 when the file cannot be opened or read, also when
// a read fails part of the way (a damaged archive member), or when the
// destination is null or the capacity not above 0.
int32_t QoFileLoad(const char* name, void* destination, int32_t capacity);

// The status of the last QoFileLoad or QoFileReadToBuffer: -1 when the file
// held more bytes than the buffer had room for (the read was cut), else 0.
int32_t QoFileGetLastLoadStatus();
// Back to 0 (for the file layer's test reset).
void QoFileLoadResetForTests();

// Reads the file as text into buffer, which holds maximum bytes: at most
// maximum - 1 bytes of the file, then always a terminating zero. Returns the
// bytes read; below 1 when the file is missing, empty or unreadable, or the
// buffer null or smaller than 2 bytes (the buffer then holds "" when there
// is one). A longer file is cut; QoFileGetLastLoadStatus tells.
int32_t QoFileReadToBuffer(const char* name, char* buffer, int32_t maximum);

// Loads the whole file at *address rounded up to alignment (a power of two),
// keeping the image below limit. On success *address is the image's address
// and the result its size in bytes (0 for an empty file); -1 when the file is
// missing or unreadable, does not fit before limit, or the arguments are
// unusable (*address is left unchanged then).
int64_t QoFileLoadAt(const char* name, uintptr_t* address, uintptr_t limit, int32_t alignment);

// Loads the whole file high in a region without taking it: at the highest
// address aligned to alignment (a power of two) that leaves room below end
// for the size rounded up to alignment plus alignment bytes, never below low.
// The caller's cursor and end stay as they are; the image is only good until
// the region below end is used. Returns the image and its size in *size
// (when size is not null); null (*size 0) when the file is missing, empty or
// unreadable, does not fit between low and end, or the arguments are
// unusable.
void* QoFileLoadHigh(const char* name, uintptr_t low, uintptr_t end, int32_t alignment,
                     int64_t* size);
