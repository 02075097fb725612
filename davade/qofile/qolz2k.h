// LZ2K: the engine's general-purpose lossless compressor. An LZ77 coder over
// an 8 KB window (matches of 3 to 256 bytes) whose output is Huffman coded
// with static codes chosen per block; the bit stream is the classic "lh5"
// stream (13 window bits, 510 literal/length symbols, 14 distance classes,
// 19 code-length symbols, codes of at most 16 bits).
//
// Decoding needs no set-up: every call builds its own state on the stack, so
// decodes on different threads run side by side. Compression works in one
// set of encoder buffers that QoLz2kStart allocates; calls are serialised by
// a lock, so the encoder may be called from any thread, one call at a time.
//
// Compressed input is outside data: a corrupt or truncated stream makes the
// decode fail (0 bytes, with a warning) instead of ending the process or
// reading outside the given buffers.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdint>

constexpr int32_t kQoLz2kHeaderSize = 12;

// Allocates the encoder buffers from the default allocator and sets the
// started flag; does nothing when already started. 0 when the buffers cannot
// be had, else 1.
int32_t QoLz2kStart();
// The same with the given allocator (an arena or a pair of callbacks).
int32_t QoLz2kStartWith(const QoAllocator* allocator);
// When started: gives the encoder buffers back (to callbacks; an arena's
// block is forgotten) and clears the started flag.
void QoLz2kRelease();
bool QoLz2kIsStarted();

// Compresses size bytes of source into destination as one raw stream and
// returns its size. The stream is never longer than the input: destination
// must hold size bytes, and data that does not get smaller within that room
// is unpackable and gives 0. 0 also while the codec is not started.
int32_t QoLz2kCompress(uint8_t* destination, const uint8_t* source, int32_t size);
// The same with an explicit room for the stream (capacity bytes).
int32_t QoLz2kCompressBounded(uint8_t* destination, int32_t capacity, const uint8_t* source,
                              int32_t size);
// A 12-byte header ("LZ2K", the decompressed size and the stream size, both
// 32-bit little-endian) followed by the raw stream; returns the stream's size
// plus 12. destination must hold size + 12 bytes; 0 when unpackable or not
// started.
int32_t QoLz2kCompressWithHeader(uint8_t* destination, const uint8_t* source, int32_t size);

// Decodes one raw stream of sourceSize bytes into exactly destinationSize
// bytes. Returns destinationSize, or 0 for a destination size of 0 or less and
// for a stream that is corrupt or ends before that many bytes are decoded.
int32_t QoLz2kDecompress(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
                         int32_t destinationSize);
// Decodes a stream written by QoLz2kCompressWithHeader. Returns the
// decompressed size; 0 when the header is missing or inconsistent with
// sourceSize, when the decompressed size passes capacity, or when the stream
// is corrupt.
int32_t QoLz2kDecompressWithHeader(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
                                   int32_t capacity);
// The decompressed size a header announces, or -1 when source does not start
// with a valid header.
int32_t QoLz2kSizeFromHeader(const uint8_t* source, int32_t sourceSize);

// Releases the encoder (as QoLz2kRelease) for tests.
void QoLz2kResetForTests();
