// The block codec: an LZ77 coder with a 32 KB reach over a 64 KB input ring,
// whose blocks are Huffman coded as in DEFLATE with a header of its own: a
// last-block bit, then a 2-bit type (0 dynamic codes, 1 fixed codes, 2
// stored; DEFLATE numbers them 2, 1, 0), and stored blocks carry their 16-bit
// length without the complemented copy.
//
// The compressor reads from a read operation and writes to a write
// operation, so memory, files or any other source and sink can be used.
// Its state is large (about 300 KB): callers allocate it, one per stream.
//
// Compressed input is outside data: a bad code, a distance before the start
// of the output, output beyond the destination or input that ends early
// make the decoder fail; it never reads or writes outside its buffers.
#pragma once

#include <cstdint>

// Reads up to count bytes into buffer: the bytes read, 0 at the end of the
// input, negative on an error.
using QoBlockReadFn = int32_t (*)(void* user, void* buffer, int32_t count);
// Writes count bytes: the bytes taken (fewer than count is an error).
using QoBlockWriteFn = int32_t (*)(void* user, const void* buffer, int32_t count);

constexpr int32_t kQoBlockRingSize = 65536;
constexpr int32_t kQoBlockRingSpare = 512;
constexpr int32_t kQoBlockHashSize = 8192;
constexpr int32_t kQoBlockChainSize = 32768;
constexpr int32_t kQoBlockMaxTokens = 65536;  // 16-bit words: 128 KB
constexpr int32_t kQoBlockOutBufferSize = 8192;
constexpr int32_t kQoBlockBlockInput = 0xE000;  // input taken into one block

// Error codes of the compression.
enum : int32_t {
    kQoBlockFailed = -1,       // a block could not be coded (input or token overflow)
    kQoBlockWriteFailed = -2,  // the write operation took fewer bytes than offered
    kQoBlockReadFailed = -3,   // the read operation reported an error
};

// What the compressor keeps between blocks.
struct QoBlockStream {
    // The input ring; its first 512 bytes are mirrored behind it so that a
    // match may run over the ring's end.
    uint8_t ring[kQoBlockRingSize + kQoBlockRingSpare];
    uint32_t head[kQoBlockHashSize];    // latest position of each hash, low 32 bits
    uint16_t chain[kQoBlockChainSize];  // distance to the previous position of the hash
    int32_t search;                     // the search parameter: chain depth
    int32_t lazyLimit;                  // a quarter of it
    // Lazy matching: the pending match (length 2 means none) and positions.
    int32_t prevLength;
    int32_t prevDistance;
    uint64_t position;      // the next position to tokenise
    uint64_t readPosition;  // bytes taken into the ring
    // Output.
    uint64_t bits;
    int32_t bitCount;
    int32_t outCount;
    uint8_t out[kQoBlockOutBufferSize];
    QoBlockWriteFn write;
    void* writeUser;
    int64_t written;
    uint8_t writeError;
    // Input.
    uint8_t endOfInput;
    uint8_t inputError;
    uint8_t lastWritten;  // the last block went out
};

// What one block gathers.
struct QoBlockBlock {
    uint16_t tokens[kQoBlockMaxTokens];
    int32_t tokenCount;
    uint32_t litFreq[288];
    uint32_t distFreq[30];
    uint64_t extraBits;
};

// Prepares a stream writing to `write` with the search parameter (chain
// depth; at least 1) before its first block.
void QoBlockStreamInit(QoBlockStream* stream, int32_t search, QoBlockWriteFn write, void* user);

// Reads input into the ring, codes one block and writes it; after the last
// block the output is padded to a byte and flushed. 0, or -1 on failure.
int32_t QoBlockCompressBlock(QoBlockStream* stream, QoBlockBlock* block, void* user,
                             QoBlockReadFn read);

// Compresses from `read` to the stream's write operation until the last
// block: the bytes written, or one of the negative error codes.
int64_t QoBlockCompress(QoBlockStream* stream, QoBlockBlock* block, void* user, QoBlockReadFn read);

// Memory to memory: the bytes written, or a negative error code (a
// destination too small gives kQoBlockWriteFailed; the state cannot be
// allocated: kQoBlockFailed).
int32_t QoBlockCompressMemory(void* destination, int32_t capacity, const void* source, int32_t size,
                              int32_t search);

// The memory read and write operations: user is a QoBlockMemory; each
// copies min(asked, room) bytes at the cursor and moves it.
struct QoBlockMemory {
    uint8_t* cursor;
    uint8_t* end;
};
int32_t QoBlockMemoryRead(void* user, void* buffer, int32_t count);
int32_t QoBlockMemoryWrite(void* user, const void* buffer, int32_t count);

// Decodes a whole stream into destination: the bytes decoded, or -1 when the
// stream is bad, ends early or does not fit.
int32_t QoBlockDecompressMemory(void* destination, int32_t capacity, const void* source,
                                int32_t size);
