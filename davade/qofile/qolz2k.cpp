#include "davade/qofile/qolz2k.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qolzstream.h"
#include "platform/os.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// ---------------------------------------------------------------------------
// Format constants

constexpr int32_t kMaxMatch = 256;
constexpr int32_t kThreshold = 3;              // shortest match
constexpr int32_t kNC = kQoLzLiteralCount;     // 510 literal/length symbols
constexpr int32_t kNP = kQoLzPositionCount;    // 14 distance classes
constexpr int32_t kNT = kQoLzLengthCodeCount;  // 19 code-length symbols
constexpr int32_t kCBit = 9;                   // width of the literal/length count
constexpr int32_t kTBit = 5;                   // width of the code-length count
constexpr int32_t kPBit = 4;                   // width of the distance-class count
constexpr int32_t kMaxCodeBits = 16;
constexpr int32_t kLiteralTableBits = 12;
constexpr int32_t kSmallTableBits = 8;
constexpr int32_t kWindowMask = kQoLzWindowSize - 1;

constexpr uint8_t kHeaderMagic[4] = {'L', 'Z', '2', 'K'};

// ---------------------------------------------------------------------------
// The decoder: one per call, on the caller's stack. It decodes straight into
// the destination: a match reaches back at most one window (8191 + 1 bytes),
// so the bytes already produced serve as the window.

// A decoding-table entry: the symbol in the low bits and the length of its
// code above them; for a code longer than the table, the root of its tree
// (a value of at least the symbol count) and length 0.
constexpr uint32_t kEntryValueMask = 0x3FF;
constexpr int32_t kEntryLengthShift = 10;

struct Decoder {
    const uint8_t* input;  // next byte to load
    const uint8_t* inputEnd;
    uint64_t bits;      // the next bits of the stream, most significant first
    int32_t bitCount;   // valid bits at the top of bits
    int64_t padBytes;   // zero bytes fed after the input ran out
    int32_t blockLeft;  // symbols left in the current block
    uint8_t literalLengths[kNC];
    uint8_t smallLengths[kNT];  // the code-length code's, then the distance code's
    uint16_t literalTable[kQoLzLiteralTableSize];
    uint16_t smallTable[kQoLzPositionTableSize];
    uint16_t left[kQoLzTreeLinks];
    uint16_t right[kQoLzTreeLinks];
};

bool Lz2kFault(const char* what) {
    QO_WARNING("LZ2K: %s", what);
    return false;
}

// --- bit input ---

// Tops bits up to at least 57 valid bits. Past the end of the input zero
// bytes are fed and counted.
void Lz2kRefillTail(Decoder* d) {
    while (d->bitCount <= 56) {
        uint64_t byte = 0;
        if (d->input < d->inputEnd)
            byte = *d->input++;
        else
            ++d->padBytes;
        d->bits |= byte << (56 - d->bitCount);
        d->bitCount += 8;
    }
}

// With eight input bytes at hand, one load tops bits up: the whole bytes that
// fit are taken; the bits of a partly taken byte below them are loaded again,
// with the same values, next time.
inline void Lz2kRefill(Decoder* d) {
    if (d->inputEnd - d->input >= 8) {
        uint64_t word;
        std::memcpy(&word, d->input, 8);
        d->bits |= __builtin_bswap64(word) >> d->bitCount;
        d->input += (63 - d->bitCount) >> 3;
        d->bitCount |= 56;
        return;
    }
    Lz2kRefillTail(d);
}

inline void Lz2kConsume(Decoder* d, int32_t n) {
    d->bits <<= n;
    d->bitCount -= n;
}

// The next n (0..16) bits.
inline uint32_t Lz2kGetBits(Decoder* d, int32_t n) {
    if (n == 0)
        return 0;
    Lz2kRefill(d);
    const uint32_t value = uint32_t(d->bits >> (64 - n));
    Lz2kConsume(d, n);
    return value;
}

// True once the bits taken reach past the end of the input: the stream was
// cut short and what was decoded from the zero padding is not real data.
bool Lz2kReadPastEnd(const Decoder* d) { return d->padBytes * 8 > d->bitCount; }

// --- decoding tables ---

// Builds the decoding table of a canonical code from its lengths: codes of at
// most tableBits fill every entry they begin; longer codes hang below their
// entry in a tree of left/right links numbered from nchar. The lengths must
// form a complete code (a Kraft sum of exactly 2^16); anything else is
// corrupt data.
bool Lz2kMakeTable(Decoder* d, int32_t nchar, const uint8_t* bitLength, int32_t tableBits,
                   uint16_t* table) {
    uint32_t count[kMaxCodeBits + 1] = {};
    uint32_t weight[kMaxCodeBits + 1];
    uint32_t start[kMaxCodeBits + 2];
    for (int32_t i = 0; i < nchar; ++i)
        ++count[bitLength[i]];
    start[1] = 0;
    for (int32_t i = 1; i <= kMaxCodeBits; ++i)
        start[i + 1] = start[i] + (count[i] << (kMaxCodeBits - i));
    if (start[kMaxCodeBits + 1] != (1u << kMaxCodeBits))
        return Lz2kFault("Bad table");

    const int32_t jutBits = kMaxCodeBits - tableBits;
    int32_t i = 1;
    for (; i <= tableBits; ++i) {
        start[i] >>= jutBits;
        weight[i] = 1u << (tableBits - i);
    }
    for (; i <= kMaxCodeBits; ++i)
        weight[i] = 1u << (kMaxCodeBits - i);

    // The entries that lead into trees start empty.
    const uint32_t tableSize = 1u << tableBits;
    for (uint32_t k = start[tableBits + 1] >> jutBits; k < tableSize; ++k)
        table[k] = 0;

    uint32_t avail = uint32_t(nchar);
    const uint32_t mask = 1u << (15 - tableBits);
    for (int32_t ch = 0; ch < nchar; ++ch) {
        const int32_t len = bitLength[ch];
        if (len == 0)
            continue;
        const uint32_t nextCode = start[len] + weight[len];
        if (len <= tableBits) {
            const auto entry = uint16_t(uint32_t(ch) | uint32_t(len) << kEntryLengthShift);
            for (uint32_t k = start[len]; k < nextCode; ++k)
                table[k] = entry;
        } else {
            uint32_t k = start[len];
            uint16_t* p = &table[k >> jutBits];
            for (int32_t n = len - tableBits; n > 0; --n) {
                if (*p == 0) {
                    if (avail >= uint32_t(kQoLzTreeLinks))
                        return Lz2kFault("Bad table");
                    d->left[avail] = d->right[avail] = 0;
                    *p = uint16_t(avail++);
                } else if (*p < nchar || (p >= table && p < table + tableSize &&
                                          (*p >> kEntryLengthShift) != 0)) {
                    return Lz2kFault("Bad table");  // a code that passes through a leaf
                }
                p = (k & mask) ? &d->right[*p & kEntryValueMask] : &d->left[*p & kEntryValueMask];
                k <<= 1;
            }
            *p = uint16_t(ch);
        }
        start[len] = nextCode;
    }
    return true;
}

// The next symbol of a code of nchar symbols through its table (indexed by
// the top tableBits bits) and tree; its bits are consumed. The caller has
// topped the bits up. -1 on a tree that leads nowhere.
inline int32_t Lz2kDecodeSymbol(Decoder* d, const uint16_t* table, const uint8_t* lengths,
                                int32_t nchar, int32_t tableBits) {
    const uint32_t entry = table[d->bits >> (64 - tableBits)];
    uint32_t j = entry & kEntryValueMask;
    if (j < uint32_t(nchar)) {
        Lz2kConsume(d, int32_t(entry >> kEntryLengthShift));
        return int32_t(j);
    }
    // A code longer than the table: at most 16 - tableBits more bits.
    uint64_t mask = uint64_t(1) << (63 - tableBits);
    const uint64_t last = uint64_t(1) << (63 - kMaxCodeBits);
    do {
        if (j >= uint32_t(kQoLzTreeLinks) || mask < last) {
            Lz2kFault("bad code");
            return -1;
        }
        j = (d->bits & mask) ? d->right[j] : d->left[j];
        mask >>= 1;
    } while (j >= uint32_t(nchar));
    Lz2kConsume(d, lengths[j]);
    return int32_t(j);
}

// The count (nbit bits) that starts the lengths of a code of nsym symbols.
// A count of 0 is followed by the single value every code decodes to: the
// lengths are cleared, the table filled with it (taking no bits), and 0
// returned. -1 for a count or a value past the alphabet.
int32_t Lz2kReadLengthCount(Decoder* d, int32_t nbit, int32_t nsym, uint8_t* lengths,
                            uint16_t* table, int32_t tableSize) {
    const int32_t n = int32_t(Lz2kGetBits(d, nbit));
    if (n > nsym) {
        Lz2kFault("Bad table");
        return -1;
    }
    if (n > 0)
        return n;
    const uint32_t value = Lz2kGetBits(d, nbit);
    if (value >= uint32_t(nsym)) {
        Lz2kFault("Bad table");
        return -1;
    }
    std::memset(lengths, 0, size_t(nsym));
    for (int32_t i = 0; i < tableSize; ++i)
        table[i] = uint16_t(value);
    return 0;
}

// Lengths of the code-length code (nn = 19, a 2-bit zero run after the third
// length) or of the distance code (nn = 14, zeroRunAfter -1: none), and their
// 8-bit table.
bool Lz2kReadSmallLengths(Decoder* d, int32_t nn, int32_t nbit, int32_t zeroRunAfter) {
    uint8_t* lengths = d->smallLengths;
    const int32_t n =
        Lz2kReadLengthCount(d, nbit, nn, lengths, d->smallTable, kQoLzPositionTableSize);
    if (n <= 0)
        return n == 0;
    int32_t i = 0;
    while (i < n) {
        Lz2kRefill(d);
        int32_t c = int32_t(d->bits >> 61);
        if (c == 7) {
            for (uint64_t mask = uint64_t(1) << 60; d->bits & mask; mask >>= 1) {
                if (++c > kMaxCodeBits)
                    return Lz2kFault("Bad table");
            }
        }
        Lz2kConsume(d, c < 7 ? 3 : c - 3);
        lengths[i++] = uint8_t(c);
        if (i == zeroRunAfter) {
            for (int32_t zeros = int32_t(Lz2kGetBits(d, 2)); zeros > 0 && i < nn; --zeros)
                lengths[i++] = 0;
        }
    }
    while (i < nn)
        lengths[i++] = 0;
    return Lz2kMakeTable(d, nn, lengths, kSmallTableBits, d->smallTable);
}

bool Lz2kReadLiteralLengths(Decoder* d) {
    uint8_t* lengths = d->literalLengths;
    const int32_t n =
        Lz2kReadLengthCount(d, kCBit, kNC, lengths, d->literalTable, kQoLzLiteralTableSize);
    if (n <= 0)
        return n == 0;
    int32_t i = 0;
    while (i < n) {
        Lz2kRefill(d);
        const int32_t c = Lz2kDecodeSymbol(d, d->smallTable, d->smallLengths, kNT, kSmallTableBits);
        if (c < 0)
            return false;
        if (c <= 2) {
            const int32_t zeros = c == 0   ? 1
                                  : c == 1 ? int32_t(Lz2kGetBits(d, 4)) + 3
                                           : int32_t(Lz2kGetBits(d, kCBit)) + 20;
            if (zeros > kNC - i)
                return Lz2kFault("Bad table");
            std::memset(lengths + i, 0, size_t(zeros));
            i += zeros;
        } else {
            lengths[i++] = uint8_t(c - 2);
        }
    }
    std::memset(lengths + i, 0, size_t(kNC - i));
    return Lz2kMakeTable(d, kNC, lengths, kLiteralTableBits, d->literalTable);
}

bool Lz2kReadBlockHeader(Decoder* d) {
    d->blockLeft = int32_t(Lz2kGetBits(d, 16));
    if (d->blockLeft == 0)
        return Lz2kFault("empty block");
    return Lz2kReadSmallLengths(d, kNT, kTBit, 3) && Lz2kReadLiteralLengths(d) &&
           Lz2kReadSmallLengths(d, kNP, kPBit, -1);
}

// Copies a match of length bytes from `from`, which lies before out and may
// overlap what the copy produces. `room` is how far the destination goes on
// past out.
inline void Lz2kCopyMatch(uint8_t* out, const uint8_t* from, int32_t length, ptrdiff_t room) {
    const ptrdiff_t gap = out - from;
    if (gap >= 8 && room >= length + 8) {
        // Eight bytes at a time: each load lies wholly before its store.
        uint8_t* const stop = out + length;
        do {
            uint64_t word;
            std::memcpy(&word, from, 8);
            std::memcpy(out, &word, 8);
            out += 8;
            from += 8;
        } while (out < stop);
        return;
    }
    if (gap == 1) {
        std::memset(out, from[0], size_t(length));
        return;
    }
    for (int32_t i = 0; i < length; ++i)
        out[i] = from[i];
}

// Decodes exactly destinationSize bytes. The stream is read in pieces of
// 8192 decoded bytes; after each piece it must not have run past its end.
int32_t Decode(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
               int32_t destinationSize) {
    if (destinationSize <= 0 || !destination || !QoLzGetEnabled())
        return 0;
    Decoder d;
    d.input = source;
    d.inputEnd = source && sourceSize > 0 ? source + sourceSize : source;
    d.bits = 0;
    d.bitCount = 0;
    d.padBytes = 0;
    d.blockLeft = 0;
    Lz2kRefill(&d);

    uint8_t* out = destination;
    uint8_t* const end = destination + destinationSize;
    const uint8_t* pendingFrom = nullptr;  // a match copy running on into the next piece
    int32_t pendingLeft = 0;
    while (out < end) {
        uint8_t* const pieceEnd = end - out > kQoLzPieceSize ? out + kQoLzPieceSize : end;
        while (pendingLeft > 0 && out < pieceEnd) {
            *out++ = *pendingFrom++;
            --pendingLeft;
        }
        while (out < pieceEnd) {
            if (d.blockLeft == 0 && !Lz2kReadBlockHeader(&d))
                return 0;
            --d.blockLeft;
            Lz2kRefill(&d);
            const int32_t c =
                Lz2kDecodeSymbol(&d, d.literalTable, d.literalLengths, kNC, kLiteralTableBits);
            if (c < 256) {
                if (c < 0)
                    return 0;
                *out++ = uint8_t(c);
                continue;
            }
            const int32_t length = c - (256 - kThreshold);
            // The distance class and its extra bits take at most 28 of the
            // 41 or more bits still at hand.
            const int32_t j =
                Lz2kDecodeSymbol(&d, d.smallTable, d.smallLengths, kNP, kSmallTableBits);
            if (j < 0)
                return 0;
            uint32_t distance = uint32_t(j);  // minus one
            if (j > 1) {
                distance = (1u << (j - 1)) + uint32_t(d.bits >> (64 - (j - 1)));
                Lz2kConsume(&d, j - 1);
            }
            if (distance >= uint32_t(out - destination)) {
                Lz2kFault("match reaches before the start of the data");
                return 0;
            }
            const uint8_t* from = out - distance - 1;
            const ptrdiff_t room = pieceEnd - out;
            if (length <= room) {
                Lz2kCopyMatch(out, from, length, end - out);
                out += length;
                continue;
            }
            for (ptrdiff_t k = 0; k < room; ++k)
                out[k] = from[k];
            out = pieceEnd;
            pendingFrom = from + room;
            pendingLeft = length - int32_t(room);
        }
        if (Lz2kReadPastEnd(&d)) {
            Lz2kFault("stream ends early");
            return 0;
        }
    }
    return destinationSize;
}

// ---------------------------------------------------------------------------
// The encoder

constexpr int32_t kTextSize = 2 * kQoLzWindowSize + kMaxMatch;  // 16,640
constexpr int32_t kTextSlack = 8;  // room for a word compare at the end
constexpr int32_t kBlockBufferSize = 16384;
constexpr int32_t kPercolate = 0x8000;  // position still to be passed to the parent
constexpr int32_t kNil = 0;

struct Encoder {
    QoLzDictionary dict;
    QoLzStream io;  // input (QoLzReadBlock) and output (bytes and held bits)
    uint8_t text[kTextSize + kTextSlack];
    uint8_t buffer[kBlockBufferSize];
    uint32_t cFreq[2 * kNC - 1];
    uint32_t pFreq[2 * kNP - 1];
    uint32_t tFreq[2 * kNT - 1];
    uint8_t cLen[kNC];
    uint8_t ptLen[kNT];
    uint16_t cCode[kNC];
    uint16_t ptCode[kNT];
    uint16_t left[2 * kNC - 1];
    uint16_t right[2 * kNC - 1];
    // Tree builder
    int16_t heap[kNC + 1];
    int32_t heapSize;
    int32_t treeSymbols;
    const uint32_t* treeFreq;
    uint16_t lenCount[kMaxCodeBits + 1];
    // Block state
    int32_t outputPos;
    int32_t outputMask;
    int32_t flagPos;
    int32_t unpackable;
};

// --- bit output ---

void EmitByte(Encoder* e, uint32_t byte) {
    if (e->io.output < e->io.outputEnd)
        QoLzWriteByte(&e->io, uint8_t(byte));
    else
        e->unpackable = 1;
}

// Writes the low n (0..16) bits of x, most significant first.
void PutBits(Encoder* e, int32_t n, uint32_t x) {
    x &= (1u << n) - 1;
    QoLzStream* s = &e->io;
    if (n < s->heldBits) {
        s->heldBits -= n;
        s->heldByte |= x << s->heldBits;
        return;
    }
    n -= s->heldBits;
    EmitByte(e, s->heldByte | (x >> n));
    if (n < 8) {
        s->heldBits = 8 - n;
        s->heldByte = (x << s->heldBits) & 0xFF;
    } else {
        EmitByte(e, x >> (n - 8));
        s->heldBits = 16 - n;
        s->heldByte = (x << s->heldBits) & 0xFF;
    }
}

// --- Huffman codes ---

void CountLengths(Encoder* e, int32_t node, int32_t depth) {
    if (node < e->treeSymbols) {
        ++e->lenCount[depth < kMaxCodeBits ? depth : kMaxCodeBits];
        return;
    }
    CountLengths(e, e->left[node], depth + 1);
    CountLengths(e, e->right[node], depth + 1);
}

// Depths from the tree, limited to 16 bits, handed out longest first to the
// leaves in the order the builder took them (sortOrder).
void MakeLengths(Encoder* e, int32_t root, uint8_t* len, const uint16_t* sortOrder) {
    std::memset(e->lenCount, 0, sizeof e->lenCount);
    CountLengths(e, root, 0);
    uint32_t cum = 0;
    for (int32_t i = kMaxCodeBits; i > 0; --i)
        cum += uint32_t(e->lenCount[i]) << (kMaxCodeBits - i);
    while (cum != (1u << kMaxCodeBits)) {
        --e->lenCount[kMaxCodeBits];
        for (int32_t i = kMaxCodeBits - 1; i > 0; --i) {
            if (e->lenCount[i] != 0) {
                --e->lenCount[i];
                e->lenCount[i + 1] += 2;
                break;
            }
        }
        --cum;
    }
    for (int32_t i = kMaxCodeBits; i > 0; --i)
        for (int32_t k = e->lenCount[i]; k > 0; --k)
            len[*sortOrder++] = uint8_t(i);
}

void DownHeap(Encoder* e, int32_t i) {
    const uint32_t* freq = e->treeFreq;
    const int16_t k = e->heap[i];
    int32_t j;
    while ((j = 2 * i) <= e->heapSize) {
        if (j < e->heapSize && freq[e->heap[j]] > freq[e->heap[j + 1]])
            ++j;
        if (freq[k] <= freq[e->heap[j]])
            break;
        e->heap[i] = e->heap[j];
        i = j;
    }
    e->heap[i] = k;
}

void MakeCodes(Encoder* e, int32_t n, const uint8_t* len, uint16_t* code) {
    uint16_t start[kMaxCodeBits + 2];
    start[1] = 0;
    for (int32_t i = 1; i <= kMaxCodeBits; ++i)
        start[i + 1] = uint16_t((start[i] + e->lenCount[i]) << 1);
    for (int32_t i = 0; i < n; ++i)
        code[i] = start[len[i]]++;
}

// Builds the Huffman code of n symbols from freq (which needs 2n-1 entries);
// fills len and code and returns the root: a symbol below n when at most one
// symbol occurs (its length and code are then 0).
int32_t MakeTree(Encoder* e, int32_t n, uint32_t* freq, uint8_t* len, uint16_t* code) {
    e->treeSymbols = n;
    e->treeFreq = freq;
    e->heapSize = 0;
    e->heap[1] = 0;
    for (int32_t i = 0; i < n; ++i) {
        len[i] = 0;
        if (freq[i])
            e->heap[++e->heapSize] = int16_t(i);
    }
    if (e->heapSize < 2) {
        code[e->heap[1]] = 0;
        return e->heap[1];
    }
    for (int32_t i = e->heapSize / 2; i >= 1; --i)
        DownHeap(e, i);
    uint16_t* sortPtr = code;  // leaf order, until the codes replace it
    int32_t avail = n;
    int32_t k = 0;
    do {
        const int32_t i = e->heap[1];
        if (i < n)
            *sortPtr++ = uint16_t(i);
        e->heap[1] = e->heap[e->heapSize--];
        DownHeap(e, 1);
        const int32_t j = e->heap[1];
        if (j < n)
            *sortPtr++ = uint16_t(j);
        k = avail++;
        freq[k] = freq[i] + freq[j];
        e->heap[1] = int16_t(k);
        DownHeap(e, 1);
        e->left[k] = uint16_t(i);
        e->right[k] = uint16_t(j);
    } while (e->heapSize > 1);
    MakeLengths(e, k, len, code);
    MakeCodes(e, n, len, code);
    return k;
}

// --- block output ---

void WriteSmallLengths(Encoder* e, int32_t n, int32_t nbit, int32_t zeroRunAfter) {
    while (n > 0 && e->ptLen[n - 1] == 0)
        --n;
    PutBits(e, nbit, uint32_t(n));
    int32_t i = 0;
    while (i < n) {
        const int32_t k = e->ptLen[i++];
        if (k <= 6)
            PutBits(e, 3, uint32_t(k));
        else
            PutBits(e, k - 3, (1u << (k - 3)) - 2);
        if (i == zeroRunAfter) {
            while (i < 6 && e->ptLen[i] == 0)
                ++i;
            PutBits(e, 2, uint32_t(i - 3) & 3);
        }
    }
}

// Walks the literal lengths as the code-length code carries them: a length k
// as symbol k + 2, runs of zeros as symbol 0 (one zero), 1 (3 to 18, with 4
// more bits) or 2 (20 and more, with 9 more bits). Either counts the symbols
// into tFreq or writes the count and the codes.
void SendLiteralLengths(Encoder* e, bool write) {
    int32_t n = kNC;
    while (n > 0 && e->cLen[n - 1] == 0)
        --n;
    if (write)
        PutBits(e, kCBit, uint32_t(n));
    else
        std::memset(e->tFreq, 0, sizeof e->tFreq);
    auto symbol = [&](int32_t t) {
        if (write)
            PutBits(e, e->ptLen[t], e->ptCode[t]);
        else
            ++e->tFreq[t];
    };
    auto bits = [&](int32_t width, uint32_t value) {
        if (write)
            PutBits(e, width, value);
    };
    int32_t i = 0;
    while (i < n) {
        const int32_t k = e->cLen[i++];
        if (k != 0) {
            symbol(k + 2);
            continue;
        }
        int32_t count = 1;
        while (i < n && e->cLen[i] == 0) {
            ++i;
            ++count;
        }
        if (count <= 2) {
            for (int32_t z = 0; z < count; ++z)
                symbol(0);
        } else if (count <= 18) {
            symbol(1);
            bits(4, uint32_t(count - 3));
        } else if (count == 19) {
            symbol(0);
            symbol(1);
            bits(4, 15);
        } else {
            symbol(2);
            bits(kCBit, uint32_t(count - 20));
        }
    }
}

int32_t BitCount(uint32_t p) { return p ? 32 - __builtin_clz(p) : 0; }

void EncodeDistance(Encoder* e, uint32_t p) {
    const int32_t c = BitCount(p);
    PutBits(e, e->ptLen[c], e->ptCode[c]);
    if (c > 1)
        PutBits(e, c - 1, p & (0xFFFFu >> (17 - c)));
}

void SendBlock(Encoder* e) {
    int32_t root = MakeTree(e, kNC, e->cFreq, e->cLen, e->cCode);
    const uint32_t size = e->cFreq[root];
    PutBits(e, 16, size);
    if (root >= kNC) {
        SendLiteralLengths(e, false);
        root = MakeTree(e, kNT, e->tFreq, e->ptLen, e->ptCode);
        if (root >= kNT) {
            WriteSmallLengths(e, kNT, kTBit, 3);
        } else {
            PutBits(e, kTBit, 0);
            PutBits(e, kTBit, uint32_t(root));
        }
        SendLiteralLengths(e, true);
    } else {
        PutBits(e, kTBit, 0);
        PutBits(e, kTBit, 0);
        PutBits(e, kCBit, 0);
        PutBits(e, kCBit, uint32_t(root));
    }
    root = MakeTree(e, kNP, e->pFreq, e->ptLen, e->ptCode);
    if (root >= kNP) {
        WriteSmallLengths(e, kNP, kPBit, -1);
    } else {
        PutBits(e, kPBit, 0);
        PutBits(e, kPBit, uint32_t(root));
    }
    int32_t at = 0;
    uint32_t flags = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (i % 8 == 0)
            flags = e->buffer[at++];
        else
            flags <<= 1;
        if (flags & 0x80) {
            PutBits(e, e->cLen[e->buffer[at] + 256], e->cCode[e->buffer[at] + 256]);
            const uint32_t p = uint32_t(e->buffer[at + 1]) << 8 | e->buffer[at + 2];
            at += 3;
            EncodeDistance(e, p);
        } else {
            PutBits(e, e->cLen[e->buffer[at]], e->cCode[e->buffer[at]]);
            ++at;
        }
        if (e->unpackable)
            return;
    }
    std::memset(e->cFreq, 0, sizeof e->cFreq);
    std::memset(e->pFreq, 0, sizeof e->pFreq);
}

// Queues a literal (c < 256) or a match (symbol c, distance-minus-one p) in
// the block buffer; a full buffer is sent as a block first.
void Output(Encoder* e, uint32_t c, uint32_t p) {
    if ((e->outputMask >>= 1) == 0) {
        e->outputMask = 0x80;
        if (e->outputPos >= kBlockBufferSize - 3 * 8) {
            SendBlock(e);
            if (e->unpackable)
                return;
            e->outputPos = 0;
        }
        e->flagPos = e->outputPos++;
        e->buffer[e->flagPos] = 0;
    }
    e->buffer[e->outputPos++] = uint8_t(c);
    ++e->cFreq[c];
    if (c >= 256) {
        e->buffer[e->flagPos] |= uint8_t(e->outputMask);
        e->buffer[e->outputPos++] = uint8_t(p >> 8);
        e->buffer[e->outputPos++] = uint8_t(p);
        ++e->pFreq[BitCount(p)];
    }
}

// --- match finder (a PATRICIA trie over the window) ---
// Leaves are text positions 8192..16383, roots 8192 + first byte, internal
// nodes 1..8191 from the free chain. The finder's state lives in locals of
// the encoding loop, and its steps are inlined there.

#define LZ2K_INLINE [[gnu::always_inline]] inline

// The chain head of the children of q through byte c. The bytes of one node
// take consecutive heads, so a chain never holds two children of one node,
// from a start scattered by the node number: text uses few distinct bytes,
// and heads spaced by the byte alone would gather many children on a few
// chains.
LZ2K_INLINE int32_t Lz2kChildChain(int32_t q, int32_t c) {
    constexpr uint32_t kStarts = uint32_t(kQoLzNextCount - kQoLzHashBase - 255);  // 12,273
    const uint32_t start = uint32_t((uint64_t(uint32_t(q) * 2654435761u) * kStarts) >> 32);
    return kQoLzHashBase + int32_t(start) + c;
}

// Puts node, which is on no chain, in old's place on old's chain.
LZ2K_INLINE void Lz2kTakePlace(QoLzDictionary* d, int32_t old, int32_t node) {
    int32_t t = d->prev[old];
    d->prev[node] = uint16_t(t);
    d->next[t] = uint16_t(node);
    t = d->next[old];
    d->next[node] = uint16_t(t);
    d->prev[t] = uint16_t(node);
}

// r is left with one child: pass its latest position up and put the child
// in its place. Out of line, and apart from the matcher so that the
// matcher's state stays in registers.
void Lz2kDeleteInternal(QoLzDictionary* d, const uint8_t* text, int32_t pos, int32_t r) {
    int32_t t = d->position[r] & ~kPercolate;
    if (t >= pos)
        t -= kQoLzWindowSize;
    int32_t s = t;
    int32_t q = d->parent[r];
    int32_t u;
    while ((u = d->position[q]) & kPercolate) {
        u &= ~kPercolate;
        if (u >= pos)
            u -= kQoLzWindowSize;
        if (u > s)
            s = u;
        d->position[q] = uint16_t(s | kQoLzWindowSize);
        q = d->parent[q];
    }
    if (q < kQoLzWindowSize) {
        if (u >= pos)
            u -= kQoLzWindowSize;
        if (u > s)
            s = u;
        d->position[q] = uint16_t(s | kQoLzWindowSize | kPercolate);
    }
    s = QoLzFindChildOn(d, r, Lz2kChildChain(r, text[t + d->level[r]]));
    t = d->prev[s];
    u = d->next[s];
    d->next[t] = uint16_t(u);
    d->prev[u] = uint16_t(t);
    Lz2kTakePlace(d, r, s);
    d->parent[s] = d->parent[r];
    d->parent[r] = kNil;
    d->next[r] = uint16_t(d->freeNode);
    d->freeNode = r;
}

struct Lz2kMatcher {
    QoLzDictionary* d;
    uint8_t* text;
    int32_t pos;
    int32_t matchLen;
    int32_t matchPos;

    LZ2K_INLINE int32_t FindChild(int32_t q, int32_t c) const {
        return QoLzFindChildOn(d, q, Lz2kChildChain(q, c));
    }

    LZ2K_INLINE void MakeChild(int32_t q, int32_t c, int32_t r) const {
        QoLzMakeChildOn(d, q, Lz2kChildChain(q, c), r);
    }

    // A new internal node at the depth of the mismatch takes old's place;
    // old and the new leaf become its children.
    LZ2K_INLINE void Split(int32_t old) {
        const int32_t node = d->freeNode;
        d->freeNode = d->next[node];
        d->childCount[node] = 0;
        Lz2kTakePlace(d, old, node);
        d->parent[node] = d->parent[old];
        d->level[node] = uint8_t(matchLen);
        d->position[node] = uint16_t(pos);
        MakeChild(node, text[matchPos + matchLen], old);
        MakeChild(node, text[pos + matchLen], pos);
    }

    // Inserts the current position and finds its match: the longest, and
    // the most recent among equals, as the trie keeps them.
    LZ2K_INLINE void Insert() {
        int32_t q;
        int32_t r;
        if (matchLen >= 4) {
            // Start from the node of the previous match, one byte shorter.
            --matchLen;
            r = (matchPos + 1) | kQoLzWindowSize;
            while ((q = d->parent[r]) == kNil)
                r = d->next[r];
            while (d->level[q] >= matchLen) {
                r = q;
                q = d->parent[q];
            }
            int32_t t = q;
            while (d->position[t] & kPercolate) {
                d->position[t] = uint16_t(pos);
                t = d->parent[t];
            }
            if (t < kQoLzWindowSize)
                d->position[t] = uint16_t(pos | kPercolate);
        } else {
            q = text[pos] + kQoLzRootBase;
            const int32_t c = text[pos + 1];
            if ((r = FindChild(q, c)) == kNil) {
                MakeChild(q, c, pos);
                matchLen = 1;
                return;
            }
            matchLen = 2;
        }
        for (;;) {
            int32_t j;
            if (r >= kQoLzWindowSize) {
                j = kMaxMatch;
                matchPos = r;
            } else {
                j = d->level[r];
                matchPos = d->position[r] & ~kPercolate;
            }
            if (matchPos >= pos)
                matchPos -= kQoLzWindowSize;
            // Compare up to the node's depth eight bytes at a time; the text
            // buffer has room past the longest match for the last word.
            while (matchLen < j) {
                uint64_t a, b;
                std::memcpy(&a, text + pos + matchLen, 8);
                std::memcpy(&b, text + matchPos + matchLen, 8);
                const uint64_t diff = a ^ b;
                const int32_t same = diff ? __builtin_ctzll(diff) >> 3 : 8;
                if (same >= j - matchLen) {
                    matchLen = j;
                } else if (same < 8) {
                    matchLen += same;
                    Split(r);
                    return;
                } else {
                    matchLen += 8;
                }
            }
            if (matchLen >= kMaxMatch)
                break;
            d->position[r] = uint16_t(pos);
            q = r;
            const int32_t c = text[pos + matchLen];
            if ((r = FindChild(q, c)) == kNil) {
                MakeChild(q, c, pos);
                return;
            }
            ++matchLen;
        }
        // A match of the longest length: the new leaf takes the old one's
        // place, and the old leaf points at its successor.
        Lz2kTakePlace(d, r, pos);
        d->parent[pos] = uint16_t(q);
        d->parent[r] = kNil;
        d->next[r] = uint16_t(pos);
    }

    // Removes the leaf of the position one window back (the same number).
    LZ2K_INLINE void Delete() {
        if (d->parent[pos] == kNil)
            return;
        int32_t r = d->prev[pos];
        int32_t s = d->next[pos];
        d->next[r] = uint16_t(s);
        d->prev[s] = uint16_t(r);
        r = d->parent[pos];
        d->parent[pos] = kNil;
        if (r >= kQoLzWindowSize || --d->childCount[r] > 1)
            return;
        Lz2kDeleteInternal(d, text, pos, r);
    }
};

#undef LZ2K_INLINE

// Codes the whole input of e->io into its output; the stream's size, or 0
// when it did not fit.
int32_t Encode(Encoder* e, uint8_t* destination, int32_t capacity, const uint8_t* source,
               int32_t size) {
    QoLzStreamInit(&e->io);
    e->io.input = source;
    e->io.copyLeft = size;
    e->io.output = destination;
    e->io.outputEnd = destination + capacity;
    e->io.literalCodes = e->cCode;
    e->io.positionCodes = e->ptCode;
    QoLzInitPutBits(&e->io);

    QoLzInitDictionary(&e->dict);
    std::memset(e->dict.childCount, 0, sizeof e->dict.childCount);
    std::memset(e->text, 0, sizeof e->text);
    std::memset(e->cFreq, 0, sizeof e->cFreq);
    std::memset(e->pFreq, 0, sizeof e->pFreq);
    e->outputPos = 0;
    e->outputMask = 0;
    e->flagPos = 0;
    e->buffer[0] = 0;
    e->unpackable = 0;

    Lz2kMatcher m{&e->dict, e->text, kQoLzWindowSize, 0, 0};
    int32_t remainder =
        QoLzReadBlock(&e->io, e->text + kQoLzWindowSize, kQoLzWindowSize + kMaxMatch);
    // Advances one position: the window slides when the position reaches its
    // end, the leaf one window back goes and the new position goes in.
    auto next = [&]() __attribute__((always_inline)) {
        --remainder;
        if (++m.pos == 2 * kQoLzWindowSize) {
            std::memmove(e->text, e->text + kQoLzWindowSize, kQoLzWindowSize + kMaxMatch);
            remainder +=
                QoLzReadBlock(&e->io, e->text + kQoLzWindowSize + kMaxMatch, kQoLzWindowSize);
            m.pos = kQoLzWindowSize;
        }
        m.Delete();
        m.Insert();
    };
    m.Insert();
    if (m.matchLen > remainder)
        m.matchLen = remainder;
    while (remainder > 0 && !e->unpackable) {
        int32_t lastLen = m.matchLen;
        const int32_t lastPos = m.matchPos;
        next();
        if (m.matchLen > remainder)
            m.matchLen = remainder;
        if (m.matchLen > lastLen || lastLen < kThreshold) {
            Output(e, e->text[m.pos - 1], 0);
        } else {
            Output(e, uint32_t(lastLen + (256 - kThreshold)),
                   uint32_t(m.pos - lastPos - 2) & kWindowMask);
            while (--lastLen > 0)
                next();
            if (m.matchLen > remainder)
                m.matchLen = remainder;
        }
    }
    if (!e->unpackable) {
        SendBlock(e);
        PutBits(e, 7, 0);  // completes the last byte
    }
    if (e->unpackable)
        return 0;
    return int32_t(e->io.output - destination);
}

// ---------------------------------------------------------------------------
// Encoder buffers, shared by all callers under one lock

constinit plat::os::RecursiveMutex g_lock;
Encoder* g_encoder = nullptr;
QoAllocator g_encoderAllocator = {};
bool g_lz2kStarted = false;

struct Locked {
    Locked() { g_lock.enter(); }
    ~Locked() { g_lock.leave(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void ReleaseLocked() {
    if (!g_lz2kStarted)
        return;
    QoMemArenaFree(g_encoder, &g_encoderAllocator);
    g_encoder = nullptr;
    g_encoderAllocator = {};
    g_lz2kStarted = false;
}

uint32_t Lz2kReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

int32_t QoLz2kStartWith(const QoAllocator* allocator) {
    Locked lock;
    if (g_lz2kStarted)
        return 1;
    if (!allocator)
        return 0;
    void* block = QoMemArenaAlloc(allocator, uint32_t(sizeof(Encoder)), alignof(Encoder));
    if (!block)
        return 0;
    g_encoder = new (block) Encoder{};
    g_encoderAllocator = *allocator;
    g_lz2kStarted = true;
    return 1;
}

int32_t QoLz2kStart() { return QoLz2kStartWith(&g_qoDefaultAllocator); }

void QoLz2kRelease() {
    Locked lock;
    ReleaseLocked();
}

bool QoLz2kIsStarted() {
    Locked lock;
    return g_lz2kStarted;
}

void QoLz2kResetForTests() { QoLz2kRelease(); }

int32_t QoLz2kCompressBounded(uint8_t* destination, int32_t capacity, const uint8_t* source,
                              int32_t size) {
    if (!destination || capacity <= 0 || size < 0 || (!source && size > 0))
        return 0;
    Locked lock;
    if (!g_lz2kStarted)
        return 0;
    return Encode(g_encoder, destination, capacity, source, size);
}

int32_t QoLz2kCompress(uint8_t* destination, const uint8_t* source, int32_t size) {
    return QoLz2kCompressBounded(destination, size, source, size);
}

int32_t QoLz2kCompressWithHeader(uint8_t* destination, const uint8_t* source, int32_t size) {
    if (!destination || size < 0 || size > INT32_MAX - kQoLz2kHeaderSize)
        return 0;
    const int32_t n = QoLz2kCompressBounded(destination + kQoLz2kHeaderSize, size, source, size);
    if (n <= 0)
        return 0;
    std::memcpy(destination, kHeaderMagic, 4);
    WriteLE32(destination + 4, uint32_t(size));
    WriteLE32(destination + 8, uint32_t(n));
    return n + kQoLz2kHeaderSize;
}

int32_t QoLz2kDecompress(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
                         int32_t destinationSize) {
    return Decode(source, destination, sourceSize, destinationSize);
}

int32_t QoLz2kSizeFromHeader(const uint8_t* source, int32_t sourceSize) {
    if (!source || sourceSize < kQoLz2kHeaderSize || std::memcmp(source, kHeaderMagic, 4) != 0)
        return -1;
    const uint32_t size = Lz2kReadLE32(source + 4);
    const uint32_t streamSize = Lz2kReadLE32(source + 8);
    if (size > uint32_t(INT32_MAX) || streamSize > uint32_t(sourceSize - kQoLz2kHeaderSize))
        return -1;
    return int32_t(size);
}

int32_t QoLz2kDecompressWithHeader(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
                                   int32_t capacity) {
    const int32_t size = QoLz2kSizeFromHeader(source, sourceSize);
    if (size <= 0 || size > capacity)
        return 0;
    const int32_t streamSize = int32_t(Lz2kReadLE32(source + 8));
    return Decode(source + kQoLz2kHeaderSize, destination, streamSize, size);
}
