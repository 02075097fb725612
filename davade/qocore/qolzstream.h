// Bit, byte and dictionary helpers of the LZ2K codec (an LZ77 coder over an
// 8 KB window whose output is Huffman coded per block), and the driver that
// decodes a stream in 8 KB pieces.
//
// All state lives in the caller's records: a QoLzStream for one decode or
// encode and a QoLzDictionary for an encoder's match finder. Two streams never
// share anything, so streams on different threads run side by side.
//
// Input is outside data. Reads stop at inputLeft (past it the bit reader
// feeds zero bytes, so a truncated stream decodes as zeros), writes stop at
// outputEnd, and a fault found in the data is recorded in the stream
// (QoLzFatal) and makes QoLzDecode return -1 instead of ending the process.
#pragma once

#include <cstdint>

constexpr int32_t kQoLzWindowBits = 13;
constexpr int32_t kQoLzWindowSize = 1 << kQoLzWindowBits;      // 8192
constexpr int32_t kQoLzPieceSize = 8192;                       // bytes per decode step
constexpr int32_t kQoLzLiteralCount = 510;                     // literal/length symbols
constexpr int32_t kQoLzPositionCount = 14;                     // distance classes
constexpr int32_t kQoLzLengthCodeCount = 19;                   // code-length symbols
constexpr int32_t kQoLzTreeLinks = 2 * kQoLzLiteralCount - 1;  // 1019
constexpr int32_t kQoLzLiteralTableSize = 4096;                // 12-bit table
constexpr int32_t kQoLzPositionTableSize = 256;                // 8-bit table
constexpr int32_t kQoLzErrorMax = 128;

struct QoLzStream;

// Decodes `count` bytes (at most kQoLzPieceSize) of the stream into its
// window; false on corrupt data (after QoLzFatal).
using QoLzDecodeStep = bool (*)(QoLzStream* stream, int32_t count);

struct QoLzStream {
    const uint8_t* input;  // next compressed byte
    int32_t inputLeft;     // compressed bytes still available
    uint8_t* output;       // next byte to write
    uint8_t* outputEnd;    // writes stop here (null: nothing may be written)
    uint32_t bitBuffer;    // the next 32 bits of input, most significant first
    uint32_t heldByte;     // the byte being fed into bitBuffer
    int32_t heldBits;      // bits of heldByte not yet fed
    int32_t padBytes;      // zero bytes fed after the input ran out
    int32_t copyLeft;      // bytes still available to QoLzReadBlock
    int32_t copyTotal;     // bytes QoLzReadBlock delivered
    int32_t blockLeft;     // symbols left in the current Huffman block
    int32_t matchFrom;     // window index of a match copy in progress
    int32_t matchLeft;     // bytes of it still to copy (may run into the next piece)

    // The codec's eight tables, pointed at storage the codec owns with the
    // sizes given; QoLzResetTables clears them.
    uint8_t* literalLengths;   // kQoLzLiteralCount
    uint16_t* literalTable;    // kQoLzLiteralTableSize
    uint8_t* positionLengths;  // kQoLzLengthCodeCount (shared with the code-length code)
    uint16_t* positionTable;   // kQoLzPositionTableSize
    uint16_t* left;            // kQoLzTreeLinks
    uint16_t* right;           // kQoLzTreeLinks
    uint16_t* literalCodes;    // encoder: kQoLzLiteralCount
    uint16_t* positionCodes;   // encoder: kQoLzLengthCodeCount

    QoLzDecodeStep decodeStep;        // supplied by the codec
    uint8_t window[kQoLzWindowSize];  // each decoded piece lands here

    int32_t failed;  // set by QoLzFatal
    char error[kQoLzErrorMax];
};

// Clears every word, pointer and flag of the stream (the window is left).
void QoLzStreamInit(QoLzStream* stream);

// Records a fault of the data: the formatted message goes into the stream's
// error text and is reported as a warning; the stream is marked failed.
void QoLzFatal(QoLzStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Shifts n (1..32) new bits into bitBuffer, most significant first, taking
// input bytes while inputLeft lasts and zero bytes after (counted in padBytes).
// Inline: the decoder calls it for every symbol.
inline void QoLzFillBits(QoLzStream* s, int32_t n) {
    // Shifts by 32 go through 64 bits (a 32-bit shift by 32 is undefined).
    n = n < 0 ? 0 : n > 32 ? 32 : n;
    if (n == 0)
        return;
    s->bitBuffer = uint32_t(uint64_t(s->bitBuffer) << n);
    while (n > s->heldBits) {
        n -= s->heldBits;
        s->bitBuffer |= uint32_t(uint64_t(s->heldByte) << n);
        if (s->inputLeft > 0) {
            s->heldByte = *s->input++;
            --s->inputLeft;
        } else {
            s->heldByte = 0;
            ++s->padBytes;
        }
        s->heldBits = 8;
    }
    s->heldBits -= n;
    s->bitBuffer |= s->heldByte >> s->heldBits;
}

// The top n (0..32) bits of bitBuffer, which are then replaced; 0 for n = 0.
inline uint32_t QoLzGetBits(QoLzStream* s, int32_t n) {
    n = n < 0 ? 0 : n > 32 ? 32 : n;
    if (n == 0)
        return 0;
    const uint32_t bits = uint32_t(uint64_t(s->bitBuffer) >> (32 - n));
    QoLzFillBits(s, n);
    return bits;
}
void QoLzInitGetBits(QoLzStream* stream);
// True once the bits taken out of bitBuffer reach past the end of the input:
// the stream was cut short and what was decoded from the zero padding is not
// real data.
bool QoLzReadPastEnd(const QoLzStream* stream);
// QoLzInitGetBits and an empty block.
void QoLzDecodeStart(QoLzStream* stream);
void QoLzInitPutBits(QoLzStream* stream);
// The match distance-minus-one of the next distance class: 0, 1, or
// 2^(j-1) plus j-1 further bits. 0 and a fault when the tables are missing or
// lead nowhere.
uint32_t QoLzDecodePosition(QoLzStream* stream);

// The byte at input (0 once inputLeft is spent; the input stays put).
uint8_t QoLzReadByte(QoLzStream* stream);
// Stores the byte at output and advances; a byte beyond outputEnd is dropped
// and the stream marked failed.
void QoLzWriteByte(QoLzStream* stream, uint8_t byte);
// Copies min(n, copyLeft) bytes from input; the count.
int32_t QoLzReadBlock(QoLzStream* stream, uint8_t* destination, int32_t n);
// The low n (0..4) bytes at p read little-endian; only those n bytes are read.
uint32_t QoLzReadLE(const uint8_t* p, int32_t n);
// Writes the value as n (0..4) little-endian bytes; returns p.
uint8_t* QoLzWriteLE(uint8_t* p, uint32_t value, int32_t n);
// Clears the eight table pointers; returns 0.
int32_t QoLzResetTables(QoLzStream* stream);

// ---------------------------------------------------------------------------
// The encoder's match-finder dictionary: a trie over the window. Nodes below
// 8192 are window positions, 8192..8447 the roots (one per first byte); the
// child of node q through byte c hangs on the chain headed at
// next[q + 16c + 16384].

constexpr int32_t kQoLzRootBase = kQoLzWindowSize;                      // 8192
constexpr int32_t kQoLzNodeCount = kQoLzWindowSize + 256;               // 8448
constexpr int32_t kQoLzParentCount = 2 * kQoLzWindowSize;               // 16384
constexpr int32_t kQoLzHashBase = 2 * kQoLzWindowSize;                  // 16384
constexpr int32_t kQoLzNextCount = 3 * kQoLzWindowSize + 17 * 255 + 1;  // 28912

struct QoLzDictionary {
    uint8_t level[kQoLzNodeCount];
    uint8_t childCount[kQoLzNodeCount];
    uint16_t position[kQoLzNodeCount];
    uint16_t parent[kQoLzParentCount];
    uint16_t prev[kQoLzParentCount];
    uint16_t next[kQoLzNextCount];
    int32_t freeNode;  // next free internal node
};

// The initial state: roots of level 1 and position 0, no parents, a free
// chain through nodes 1..8191, empty hash chains, the free counter at 1.
void QoLzInitDictionary(QoLzDictionary* d);
// The child of q through byte c, or 0. 0 for a node out of range.
int32_t QoLzFindChild(QoLzDictionary* d, int32_t q, int32_t c);
// Links r as the child of q through byte c. Out-of-range nodes are ignored.
void QoLzMakeChild(QoLzDictionary* d, int32_t q, int32_t c, int32_t r);

// The same on a chain head the caller chose (16384..28911), for a caller
// that spreads the children over the heads otherwise and keeps each child of
// a node on a chain of its own byte. Nothing is checked. Inline: an encoder
// calls them once or twice per byte.
inline int32_t QoLzFindChildOn(QoLzDictionary* d, int32_t q, int32_t head) {
    d->parent[0] = uint16_t(q);  // the chain's end (node 0) stops the walk
    int32_t r = d->next[head];
    while (r < kQoLzParentCount && d->parent[r] != q)
        r = d->next[r];
    return r < kQoLzParentCount ? r : 0;
}

inline void QoLzMakeChildOn(QoLzDictionary* d, int32_t q, int32_t head, int32_t r) {
    const int32_t t = d->next[head];
    d->next[head] = uint16_t(r);
    d->next[r] = uint16_t(t);
    if (t < kQoLzParentCount)
        d->prev[t] = uint16_t(r);
    d->prev[r] = uint16_t(head);
    d->parent[r] = uint16_t(q);
    ++d->childCount[q];
}

// ---------------------------------------------------------------------------
// The decode driver

// Decodes outputSize bytes of the stream at input (inputSize bytes) to
// output, piece by piece through the stream's window with its decode step.
// The bytes produced; 0 at once while the codec is switched off or for an
// output size of 0 or less; -1 when the data is corrupt or the stream has no
// decode step (nothing is claimed as produced then).
int32_t QoLzDecode(QoLzStream* stream, const uint8_t* input, uint8_t* output, int32_t inputSize,
                   int32_t outputSize);

// The codec-enabled word (1 at start); returns the previous value.
int32_t QoLzSetEnabled(int32_t enabled);
int32_t QoLzGetEnabled();
