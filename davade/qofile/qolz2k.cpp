#include "davade/qofile/qolz2k.h"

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
// Decoding tables

// Builds the decoding table of a canonical code from its lengths: codes of at
// most tableBits hold their symbol in every entry they begin; longer codes
// hang below their entry in a tree of left/right links numbered from nchar.
// The lengths must form a complete code (a Kraft sum of exactly 2^16);
// anything else is corrupt data.
bool MakeTable(QoLzStream* s, int32_t nchar, const uint8_t* bitLength, int32_t tableBits,
               uint16_t* table) {
    uint32_t count[kMaxCodeBits + 1] = {};
    uint32_t weight[kMaxCodeBits + 1];
    uint32_t start[kMaxCodeBits + 2];
    for (int32_t i = 0; i < nchar; ++i)
        ++count[bitLength[i]];
    start[1] = 0;
    for (int32_t i = 1; i <= kMaxCodeBits; ++i)
        start[i + 1] = start[i] + (count[i] << (kMaxCodeBits - i));
    if (start[kMaxCodeBits + 1] != (1u << kMaxCodeBits)) {
        QoLzFatal(s, "Bad table");
        return false;
    }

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
            for (uint32_t k = start[len]; k < nextCode; ++k)
                table[k] = uint16_t(ch);
        } else {
            uint32_t k = start[len];
            uint16_t* p = &table[k >> jutBits];
            for (int32_t n = len - tableBits; n > 0; --n) {
                if (*p == 0) {
                    if (avail >= uint32_t(kQoLzTreeLinks)) {
                        QoLzFatal(s, "Bad table");
                        return false;
                    }
                    s->left[avail] = s->right[avail] = 0;
                    *p = uint16_t(avail++);
                } else if (*p < nchar) {
                    QoLzFatal(s, "Bad table");  // a code that passes through a leaf
                    return false;
                }
                p = (k & mask) ? &s->right[*p] : &s->left[*p];
                k <<= 1;
            }
            *p = uint16_t(ch);
        }
        start[len] = nextCode;
    }
    return true;
}

// The next symbol of a code of nchar symbols through its table (indexed by
// the top tableBits bits) and tree; its bits are consumed. -1 on a tree that
// leads nowhere.
inline int32_t DecodeSymbol(QoLzStream* s, const uint16_t* table, const uint8_t* lengths,
                            int32_t nchar, int32_t tableBits) {
    uint32_t j = table[s->bitBuffer >> (32 - tableBits)];
    if (j >= uint32_t(nchar)) {
        uint32_t mask = 1u << (31 - tableBits);
        do {
            if (j >= uint32_t(kQoLzTreeLinks) || mask == 0) {
                QoLzFatal(s, "bad code");
                return -1;
            }
            j = (s->bitBuffer & mask) ? s->right[j] : s->left[j];
            mask >>= 1;
        } while (j >= uint32_t(nchar));
    }
    QoLzFillBits(s, lengths[j]);
    return int32_t(j);
}

// The count (nbit bits) that starts the lengths of a code of nsym symbols.
// A count of 0 is followed by the single value every code decodes to: the
// lengths are cleared, the table filled with it, and 0 returned. -1 for a
// count or a value past the alphabet.
int32_t ReadLengthCount(QoLzStream* s, int32_t nbit, int32_t nsym, uint8_t* lengths,
                        uint16_t* table, int32_t tableSize) {
    const int32_t n = int32_t(QoLzGetBits(s, nbit));
    if (n > nsym) {
        QoLzFatal(s, "Bad table");
        return -1;
    }
    if (n > 0)
        return n;
    const uint32_t value = QoLzGetBits(s, nbit);
    if (value >= uint32_t(nsym)) {
        QoLzFatal(s, "Bad table");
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
bool ReadSmallLengths(QoLzStream* s, int32_t nn, int32_t nbit, int32_t zeroRunAfter) {
    uint8_t* lengths = s->positionLengths;
    const int32_t n =
        ReadLengthCount(s, nbit, nn, lengths, s->positionTable, kQoLzPositionTableSize);
    if (n <= 0)
        return n == 0;
    int32_t i = 0;
    while (i < n) {
        int32_t c = int32_t(s->bitBuffer >> 29);
        if (c == 7) {
            for (uint32_t mask = 1u << 28; s->bitBuffer & mask; mask >>= 1) {
                if (++c > kMaxCodeBits) {
                    QoLzFatal(s, "Bad table");
                    return false;
                }
            }
        }
        QoLzFillBits(s, c < 7 ? 3 : c - 3);
        lengths[i++] = uint8_t(c);
        if (i == zeroRunAfter) {
            for (int32_t zeros = int32_t(QoLzGetBits(s, 2)); zeros > 0 && i < nn; --zeros)
                lengths[i++] = 0;
        }
    }
    while (i < nn)
        lengths[i++] = 0;
    return MakeTable(s, nn, lengths, kSmallTableBits, s->positionTable);
}

bool ReadLiteralLengths(QoLzStream* s) {
    uint8_t* lengths = s->literalLengths;
    const int32_t n =
        ReadLengthCount(s, kCBit, kNC, lengths, s->literalTable, kQoLzLiteralTableSize);
    if (n <= 0)
        return n == 0;
    int32_t i = 0;
    while (i < n) {
        int32_t c = DecodeSymbol(s, s->positionTable, s->positionLengths, kNT, kSmallTableBits);
        if (c < 0)
            return false;
        if (c <= 2) {
            const int32_t zeros = c == 0   ? 1
                                  : c == 1 ? int32_t(QoLzGetBits(s, 4)) + 3
                                           : int32_t(QoLzGetBits(s, kCBit)) + 20;
            if (zeros > kNC - i) {
                QoLzFatal(s, "Bad table");
                return false;
            }
            std::memset(lengths + i, 0, size_t(zeros));
            i += zeros;
        } else {
            lengths[i++] = uint8_t(c - 2);
        }
    }
    std::memset(lengths + i, 0, size_t(kNC - i));
    return MakeTable(s, kNC, lengths, kLiteralTableBits, s->literalTable);
}

// ---------------------------------------------------------------------------
// The decoder: one per call, on the caller's stack.

struct Decoder {
    QoLzStream stream;  // first: the decode step is handed the stream
    int64_t produced;   // bytes decoded before the current piece
    uint8_t literalLengths[kNC];
    uint8_t smallLengths[kNT];
    uint16_t literalTable[kQoLzLiteralTableSize];
    uint16_t smallTable[kQoLzPositionTableSize];
    uint16_t left[kQoLzTreeLinks];
    uint16_t right[kQoLzTreeLinks];
};
static_assert(std::is_standard_layout_v<Decoder> && offsetof(Decoder, stream) == 0);

bool ReadBlockHeader(QoLzStream* s) {
    s->blockLeft = int32_t(QoLzGetBits(s, 16));
    if (s->blockLeft == 0) {
        QoLzFatal(s, "empty block");
        return false;
    }
    return ReadSmallLengths(s, kNT, kTBit, 3) && ReadLiteralLengths(s) &&
           ReadSmallLengths(s, kNP, kPBit, -1);
}

// Decodes count bytes (a whole piece, or the last one) into the window. The
// window is a ring: every piece but the last is 8 KB, so the bytes of the
// previous piece stay where a match looks for them.
bool DecodeStep(QoLzStream* s, int32_t count) {
    Decoder* d = reinterpret_cast<Decoder*>(s);
    uint8_t* window = s->window;
    int32_t r = 0;
    while (s->matchLeft > 0 && r < count) {
        window[r++] = window[s->matchFrom];
        s->matchFrom = (s->matchFrom + 1) & kWindowMask;
        --s->matchLeft;
    }
    while (r < count) {
        if (s->blockLeft == 0 && !ReadBlockHeader(s))
            return false;
        --s->blockLeft;
        const int32_t c =
            DecodeSymbol(s, s->literalTable, s->literalLengths, kNC, kLiteralTableBits);
        if (c < 0)
            return false;
        if (c < 256) {
            window[r++] = uint8_t(c);
            continue;
        }
        int32_t length = c - (256 - kThreshold);
        const uint32_t distance = QoLzDecodePosition(s);  // minus one
        if (s->failed)
            return false;
        if (int64_t(distance) >= d->produced + r) {
            QoLzFatal(s, "match reaches before the start of the data");
            return false;
        }
        int32_t from = (r - int32_t(distance) - 1) & kWindowMask;
        if (r + length <= count &&
            (from + length <= r || (from >= r + length && from + length <= kQoLzWindowSize))) {
            // Source and destination apart and neither wraps: one copy.
            std::memcpy(window + r, window + from, size_t(length));
            r += length;
            continue;
        }
        while (length > 0 && r < count) {
            window[r++] = window[from];
            from = (from + 1) & kWindowMask;
            --length;
        }
        s->matchFrom = from;
        s->matchLeft = length;  // runs on into the next piece
    }
    d->produced += count;
    if (QoLzReadPastEnd(s)) {
        QoLzFatal(s, "stream ends early");
        return false;
    }
    return true;
}

int32_t Decode(const uint8_t* source, uint8_t* destination, int32_t sourceSize,
               int32_t destinationSize) {
    if (destinationSize <= 0 || !destination)
        return 0;
    Decoder d;
    QoLzStreamInit(&d.stream);
    d.produced = 0;
    d.stream.literalLengths = d.literalLengths;
    d.stream.literalTable = d.literalTable;
    d.stream.positionLengths = d.smallLengths;
    d.stream.positionTable = d.smallTable;
    d.stream.left = d.left;
    d.stream.right = d.right;
    d.stream.decodeStep = DecodeStep;
    const int32_t n =
        QoLzDecode(&d.stream, source, destination, source ? sourceSize : 0, destinationSize);
    return n == destinationSize ? n : 0;
}

// ---------------------------------------------------------------------------
// The encoder

constexpr int32_t kTextSize = 2 * kQoLzWindowSize + kMaxMatch;  // 16,640
constexpr int32_t kBlockBufferSize = 16384;
constexpr int32_t kPercolate = 0x8000;  // position still to be passed to the parent
constexpr int32_t kNil = 0;

struct Encoder {
    QoLzDictionary dict;
    QoLzStream io;  // input (QoLzReadBlock) and output (bytes and held bits)
    uint8_t text[kTextSize];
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
    // Match finder and block state
    int32_t remainder;  // input bytes not yet coded
    int32_t pos;
    int32_t matchLen;
    int32_t matchPos;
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

int32_t BitCount(uint32_t p) {
    int32_t c = 0;
    for (; p; p >>= 1)
        ++c;
    return c;
}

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
// Leaves are text positions 8192..16383, roots 8192 + first byte (in the
// node arrays), internal nodes 1..8191 from the free chain.

void Split(Encoder* e, int32_t old) {
    QoLzDictionary* d = &e->dict;
    const int32_t node = d->freeNode;
    d->freeNode = d->next[node];
    d->childCount[node] = 0;
    int32_t t = d->prev[old];
    d->prev[node] = uint16_t(t);
    d->next[t] = uint16_t(node);
    t = d->next[old];
    d->next[node] = uint16_t(t);
    d->prev[t] = uint16_t(node);
    d->parent[node] = d->parent[old];
    d->level[node] = uint8_t(e->matchLen);
    d->position[node] = uint16_t(e->pos);
    QoLzMakeChild(d, node, e->text[e->matchPos + e->matchLen], old);
    QoLzMakeChild(d, node, e->text[e->pos + e->matchLen], e->pos);
}

void InsertNode(Encoder* e) {
    QoLzDictionary* d = &e->dict;
    int32_t q;
    int32_t r;
    if (e->matchLen >= 4) {
        // Start from the node of the previous match, one byte shorter.
        --e->matchLen;
        r = (e->matchPos + 1) | kQoLzWindowSize;
        while ((q = d->parent[r]) == kNil)
            r = d->next[r];
        while (d->level[q] >= e->matchLen) {
            r = q;
            q = d->parent[q];
        }
        int32_t t = q;
        while (d->position[t] & kPercolate) {
            d->position[t] = uint16_t(e->pos);
            t = d->parent[t];
        }
        if (t < kQoLzWindowSize)
            d->position[t] = uint16_t(e->pos | kPercolate);
    } else {
        q = e->text[e->pos] + kQoLzRootBase;
        const int32_t c = e->text[e->pos + 1];
        if ((r = QoLzFindChild(d, q, c)) == kNil) {
            QoLzMakeChild(d, q, c, e->pos);
            e->matchLen = 1;
            return;
        }
        e->matchLen = 2;
    }
    for (;;) {
        int32_t j;
        if (r >= kQoLzWindowSize) {
            j = kMaxMatch;
            e->matchPos = r;
        } else {
            j = d->level[r];
            e->matchPos = d->position[r] & ~kPercolate;
        }
        if (e->matchPos >= e->pos)
            e->matchPos -= kQoLzWindowSize;
        const uint8_t* t1 = &e->text[e->pos + e->matchLen];
        const uint8_t* t2 = &e->text[e->matchPos + e->matchLen];
        while (e->matchLen < j) {
            if (*t1 != *t2) {
                Split(e, r);
                return;
            }
            ++e->matchLen;
            ++t1;
            ++t2;
        }
        if (e->matchLen >= kMaxMatch)
            break;
        d->position[r] = uint16_t(e->pos);
        q = r;
        if ((r = QoLzFindChild(d, q, *t1)) == kNil) {
            QoLzMakeChild(d, q, *t1, e->pos);
            return;
        }
        ++e->matchLen;
    }
    // A match of the longest length: the new leaf takes the old one's place,
    // and the old leaf points at its successor.
    int32_t t = d->prev[r];
    d->prev[e->pos] = uint16_t(t);
    d->next[t] = uint16_t(e->pos);
    t = d->next[r];
    d->next[e->pos] = uint16_t(t);
    d->prev[t] = uint16_t(e->pos);
    d->parent[e->pos] = uint16_t(q);
    d->parent[r] = kNil;
    d->next[r] = uint16_t(e->pos);
}

void DeleteNode(Encoder* e) {
    QoLzDictionary* d = &e->dict;
    const int32_t pos = e->pos;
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
    // r is left with one child: pass its latest position up and remove it.
    int32_t t = d->position[r] & ~kPercolate;
    if (t >= pos)
        t -= kQoLzWindowSize;
    s = t;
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
    s = QoLzFindChild(d, r, e->text[t + d->level[r]]);
    t = d->prev[s];
    u = d->next[s];
    d->next[t] = uint16_t(u);
    d->prev[u] = uint16_t(t);
    t = d->prev[r];
    d->next[t] = uint16_t(s);
    d->prev[s] = uint16_t(t);
    t = d->next[r];
    d->prev[t] = uint16_t(s);
    d->next[s] = uint16_t(t);
    d->parent[s] = d->parent[r];
    d->parent[r] = kNil;
    d->next[r] = uint16_t(d->freeNode);
    d->freeNode = r;
}

void NextMatch(Encoder* e) {
    --e->remainder;
    if (++e->pos == 2 * kQoLzWindowSize) {
        std::memmove(e->text, e->text + kQoLzWindowSize, kQoLzWindowSize + kMaxMatch);
        const int32_t n =
            QoLzReadBlock(&e->io, e->text + kQoLzWindowSize + kMaxMatch, kQoLzWindowSize);
        e->remainder += n;
        e->pos = kQoLzWindowSize;
    }
    DeleteNode(e);
    InsertNode(e);
}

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

    e->remainder = QoLzReadBlock(&e->io, e->text + kQoLzWindowSize, kQoLzWindowSize + kMaxMatch);
    e->matchLen = 0;
    e->matchPos = 0;
    e->pos = kQoLzWindowSize;
    InsertNode(e);
    if (e->matchLen > e->remainder)
        e->matchLen = e->remainder;
    while (e->remainder > 0 && !e->unpackable) {
        int32_t lastLen = e->matchLen;
        const int32_t lastPos = e->matchPos;
        NextMatch(e);
        if (e->matchLen > e->remainder)
            e->matchLen = e->remainder;
        if (e->matchLen > lastLen || lastLen < kThreshold) {
            Output(e, e->text[e->pos - 1], 0);
        } else {
            Output(e, uint32_t(lastLen + (256 - kThreshold)),
                   uint32_t(e->pos - lastPos - 2) & kWindowMask);
            while (--lastLen > 0)
                NextMatch(e);
            if (e->matchLen > e->remainder)
                e->matchLen = e->remainder;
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
