// The .giz stream helpers the gizmo kinds write their data with, and the
// name reader.
//
// A record is written twice: a measure pass (no buffer) counts its bytes, and
// a write pass stores them into a buffer of that size. Values are
// little-endian; with the big-endian switch of GizWrite_Begin every 4-byte
// value is swapped. Names are one signed length byte (characters + 1, 0 for
// none) followed by the characters and their terminating zero. Reading goes
// through the binary stream (davade/qofile/qobinfile.h), whose swap switch
// sets the byte order. Main thread only.
#pragma once

#include <cstdint>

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

void GizWrite_Char(int8_t value);
void GizWrite_Int(int32_t value);
void GizWrite_Float(float value);
void GizWrite_Bytes(const void* source, int32_t n);
// Length byte, characters and terminator; a null or empty name writes a
// single 0; a name longer than kGizNameMax is cut there.
void GizWrite_String(const char* text);

// Reads a name from the binary stream into a buffer of `capacity` bytes
// (always terminated; a longer name is cut, the stream left after it all).
// The length byte read (characters + 1, 0 for none), or -1 for a negative
// length byte, after which nothing more is read and the buffer is empty.
int32_t GizRead_String(char* buffer, int32_t capacity);
