// The binary stream: one buffered reader and writer of binary data for the
// whole program, over a member of a loaded pak directory, a file or a block
// of memory, always through one 4096-byte buffer.
//
// Callers choose the source before opening (g_binFileSource below, which
// the serialiser's setters fill: BinFileSetNextSource, BinFileSetMemory,
// BinFileSetPakDir) and the swap switch g_binFileSwap, then read or write
// values in order and close. With the switch set every 2- and 4-byte value is read and written
// with its bytes reversed; bytes, strings and raw blocks never are.
//
// A file source ends where its file ends and a memory source where its size
// ends: reading past either end gives zeros, and a memory stream never writes
// past its end (what does not fit is reported and the close fails). One
// stream exists at a time, used on one thread.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kBinFileBufferSize = 4096;
constexpr int32_t kBinFilePrintfMax = 1024;  // BinFileWritePrintf's buffer, terminator included

enum : int32_t {
    kBinFileRead = 0,
    kBinFileWrite = 1,
};

// Where the next open takes its bytes from: the kind of source, the memory
// of a memory stream and the loaded pak directory searched before the disk.
// The stream moves the memory pointer along as it reads or writes, and clears
// the kind (after a file stream) and the pak directory when it closes.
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

// Non-zero: 2- and 4-byte values are swapped. Callers set it and restore it
// around their use.
extern int32_t g_binFileSwap;

// 1 on success; 0 when a stream is open, the kind or mode is not one the
// stream knows, a memory stream has no memory or the file does not open.
int32_t BinFileOpen(const char* name, int32_t mode);
// Flushes a writing stream, closes the file of a file stream (and sets the
// kind of source to 0) and clears the pak directory. 1, or 0 when no stream
// was open or written bytes could not all be stored.
int32_t BinFileClose();
// Hands the buffered bytes of a writing stream to the file or the memory and
// empties the buffer: the bytes stored, 0 when there were none (or no stream
// is open for writing).
int32_t BinFileFlush();
// Clears the buffer and its position.
void BinFileReset();

// Bytes the reads since the open took past the end of the source (they read
// as zeros): readers of outside data compare it before and after a record to
// tell a truncated record from one of zeros.
int64_t BinFileBytesPastEnd();

// Where the stream is: the bytes read (or skipped) or written since the open;
// 0 when no stream is open.
int64_t BinFileTell();
// The bytes the source of a reading stream held when it was opened (a file's
// length, a memory stream's size); -1 without a reading stream. A file whose
// length the file layer cannot tell counts as 0 bytes.
int64_t BinFileSize();
// The bytes of the reading stream's source after the position; 0 at or past
// its end and without a reading stream.
int64_t BinFileBytesLeft();

// Reading. Each leaves the stream just after what it read.
int32_t BinFileRead(void* destination, int32_t n);  // n, or 0 for n of 0 or less
int32_t BinFileSkip(int32_t n);
int32_t BinFileReadInt();
uint32_t BinFileReadUInt();
float BinFileReadFloat();
int16_t BinFileReadShort();
uint16_t BinFileReadUShort();
uint8_t BinFileReadByte();
int8_t BinFileReadChar();
void BinFileReadVec(QoVec* destination);     // three 32-bit values
void BinFileReadMatrix(QoMtx* destination);  // sixteen 32-bit values

// Writing: the bytes taken, 0 when no stream is open for writing.
int32_t BinFileWrite(const void* source, int32_t n);
int32_t BinFileWriteInt(int32_t value);
int32_t BinFileWriteUInt(uint32_t value);
int32_t BinFileWriteFloat(float value);
int32_t BinFileWriteShort(int16_t value);
int32_t BinFileWriteByte(uint8_t value);
int32_t BinFileWriteChar(int8_t value);
int32_t BinFileWriteVec(const QoVec* source);
int32_t BinFileWriteMatrix(const QoMtx* source);
// The characters without the terminator.
int32_t BinFileWriteString(const char* text);
// Formatted into kBinFilePrintfMax bytes (longer text is cut), without the
// terminator.
int32_t BinFileWritePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies a whole file in 4096-byte pieces through the file layer; 1 when every
// byte was copied, 0 otherwise. It has a buffer of its own, so an open
// stream is left alone.
int32_t BinFileCopyFile(const char* source, const char* destination);

// Closes nothing: forgets the stream and the swap switch, and clears the
// source slots.
void BinFileResetForTests();
