// The .giz stream helpers the gizmo kinds write their data with, and the
// name readers.
//
// The writers go to one of three places: while a buffer pass runs
// (GizWrite_Begin) they store into its buffer (a null buffer counts); else,
// while a measuring pass runs (GizWrite_BeginMeasure), they only count their
// bytes; otherwise they write to the open binary stream
// (davade/qofile/qobinfile.h). Every size in a .giz file comes from running
// the same writer once measuring and once for real.
//
// Values are little-endian; with the big-endian switch of GizWrite_Begin
// every 2- and 4-byte value is swapped, and in the binary stream its swap switch
// swaps 2- and 4-byte values. Names are one length byte (characters + 1, 0
// for none) followed by the characters and their terminating zero. Reading
// goes through the binary stream. Main thread only.
#pragma once

#include <cstdint>

struct QoVec;

// Longest name a length byte can carry (the terminator excluded).
constexpr int32_t kGizNameMax = 126;

// Starts a pass: a null buffer measures, otherwise up to capacity bytes are
// stored into it; bigEndian selects swapped 4-byte values.
void GizWrite_Begin(uint8_t* buffer, int32_t capacity, int32_t bigEndian);
// Ends the pass: the bytes counted (measure) or stored (write); -1 when a
// write pass ran past its capacity (nothing is stored past it).
int32_t GizWrite_End();
// The bytes counted so far in the pass.
int32_t GizWrite_Size();

// Starts counting: the writers add their sizes (1 for bytes, 2 for 16-bit
// values, 4 for int and float, 12 for a vector, n for raw bytes, 1 + n for a
// string) and write nothing. Ends it: the bytes counted.
void GizWrite_BeginMeasure();
int32_t GizWrite_EndMeasure();

void GizWrite_Char(int8_t value);
void GizWrite_UChar(uint8_t value);
void GizWrite_Short(int16_t value);
void GizWrite_UShort(uint16_t value);
void GizWrite_Int(int32_t value);
void GizWrite_UInt(uint32_t value);
void GizWrite_Float(float value);
void GizWrite_Vec3(const QoVec* value);  // x, y, z; null writes zeros
void GizWrite_Bytes(const void* source, int32_t n);
// Length byte, characters and terminator; a null or empty name writes a
// single 0; a name longer than kGizNameMax is cut there.
void GizWrite_String(const char* text);

// Reads a name from the binary stream into a buffer of `capacity` bytes
// (always terminated; a longer name is cut, the stream left after it all).
// The length byte read (characters + 1, 0 for none), or -1 for a negative
// length byte, after which nothing more is read and the buffer is empty.
int32_t GizRead_String(char* buffer, int32_t capacity);
// GizRead_String(buffer, kGizNameField) for a buffer of kGizNameField bytes,
// which it zeroes first: 1 for a name, 0 for none, -1 for a damaged length
// byte (128 or above; nothing more is read). A longer name keeps its first
// kGizNameField - 1 characters and the stream is left after it all.
constexpr int32_t kGizNameField = 32;
int32_t GizRead_String(char* buffer);

// Ends any buffer or measuring pass left running.
void GizStreamResetForTests();
