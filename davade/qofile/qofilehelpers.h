// Small helpers of the file layer: a length-prefixed byte buffer write, key
// curve files, and the dump of the characters the current text table uses.
#pragma once

#include <cstdint>

struct QoKeyCurve;

// ---------------------------------------------------------------------------
// Byte buffers

struct QoByteBuffer {
    const uint8_t* start;
    const uint8_t* end;
};

// Writes the buffer's length (end - start) as a 4-byte big-endian word, then
// its bytes, to the handle. Returns the bytes written (length word
// included); 0 for a null buffer, one whose end lies before its start (or
// without a start), and one of 4 GiB or more (nothing is written then).
int64_t QoByteBufferWrite(const QoByteBuffer* buffer, int32_t handle);

// ---------------------------------------------------------------------------
// Curve files
//
//   offset  size  field
//   0       4     version, little-endian: 1 or 2
//   4       92    the curve record (QoKeyCurve)
//   96      400   version 1 only: 100 floats sampled along the curve
//
// The older layout, read for any version below 2, holds 340 bytes (85
// words) after the version: the first two bytes of its word 16 are the
// record's type and count, words 17 to 24 its keys, words 49 to 56 its
// values and words 81 to 84 its time scale, value scale, time range and
// value range. Its time offset and reserved word are not in the block and
// come out 0.

constexpr int32_t kQoCurveFileSamples = 100;
constexpr int32_t kQoCurveFileOldBlockBytes = 340;

// Creates the file (mode 1, the global pak list) and writes version 1, the
// record and 100 samples (QoKeyCurveResample). 1 when every byte was
// written; 0 for a null curve or name, or a file that cannot be created.
int32_t QoCurveFileWrite(const QoKeyCurve* curve, const char* name);
// The same with version 2 and no samples.
int32_t QoCurveFileWrite2(const QoKeyCurve* curve, const char* name);
// Reads a curve file from the handle's current place: 1 with the curve
// filled in; 0, the curve unchanged, for a handle of 0, a null curve, a file
// cut short, or a record whose count is outside 2..8 or whose keys do not
// strictly increase.
int32_t QoCurveFileRead(QoKeyCurve* curve, int32_t handle);

// ---------------------------------------------------------------------------
// Character dump

constexpr int32_t kQoCharDumpBitmapBytes = 8191;
constexpr int32_t kQoCharDumpMaxCodes = 512;

// Marks in `bitmap` (kQoCharDumpBitmapBytes bytes, cleared first; bit c is
// bit c % 8 of byte c / 8) every character of every row's text in the
// current text table (16-bit texts unit by unit, 8-bit ones decoded from
// UTF-8), then creates the file (mode 1, the global pak list) and writes in
// UTF-16: the byte-order mark, the marked codes in ascending order (at most
// 512), then " [over 512 unique chars - too many!]" when more were marked,
// else " [%d unique chars] " with the count, and " [no missing chars]" when
// the report flag is set. Codes past the bitmap's last bit (65528 and up)
// are not marked. 1 when written; 0 for a null name or bitmap or a file that
// cannot be created.
int32_t QoTextTableCharDump(const char* name, uint8_t* bitmap, int32_t report);
