/*
 * Compresses and expands a variant of DEFLATE. QoBlockCompressBlock reads input into a ring, turns
 * it into literals and matches with BlockTokenise, and hands the tokens to BlockWrite, which picks
 * the cheapest of three block forms and sends it through BlockPutBits to the write callback. The
 * ring serves both as match window and as source of stored blocks, so the limits on each read
 * guard both. QoBlockStreamInit must come before the first block. Expanding shares the code tables
 * and the fixed code lengths; it goes from memory to memory through BlockReader and checks input
 * and output bounds on the way.
 */
#include "davade/qofile/qoblockcodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// ---------------------------------------------------------------------------
// DEFLATE's length and distance codes

constexpr uint16_t kBlockLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                           15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
// Extra bits sent after a length symbol. Length 20 falls in entry 12 (base 19, 2 extra bits), so
// it goes out as symbol 257 + 12 = 269 and the value 1 in 2 bits.
constexpr uint8_t kBlockLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kBlockDistBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kBlockDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the lengths of the code-length code are sent. The encoder drops zero lengths
// from its end, and the decoder fills the same order, so both depend on it.
constexpr uint8_t kBlockClOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int32_t kBlockMaxMatch = 258;
constexpr int32_t kBlockMaxDistance = 32768;
// Marks the first word of a match token, whose low 8 bits hold length - 3; the next word holds
// distance - 1. A literal is one word below 256.
constexpr uint32_t kBlockMatchFlag = 0x8000;

// Turns a length or distance into its code by lookup. Distances above 256 share one entry per 128:
// from there on each code covers a multiple of 128 distances that starts on such a step, so no
// entry holds two codes.
struct BlockCodeTables {
    uint8_t lengthCode[259];  // length 3..258 -> 0..28
    uint8_t distCode[512];    // see BlockDistCode
    constexpr BlockCodeTables() : lengthCode(), distCode() {
        for (int c = 0; c < 29; ++c) {
            const int top = c == 28 ? 258 : c == 27 ? 257 : kBlockLengthBase[c + 1] - 1;
            for (int l = kBlockLengthBase[c]; l <= top && l <= 258; ++l)
                lengthCode[l] = uint8_t(c);
        }
        lengthCode[258] = 28;
        for (int c = 0; c < 30; ++c) {
            const int last = (c == 29 ? 32768 : kBlockDistBase[c + 1] - 1);
            for (int d = kBlockDistBase[c]; d <= last; ++d) {
                // The same index as in BlockDistCode, and the two must stay alike. 256 gives 255,
                // 257 gives 256 + 2 = 258 and 32768 gives 511; entries 256 and 257 stay unused.
                const int i = d <= 256 ? d - 1 : 256 + ((d - 1) >> 7);
                distCode[i] = uint8_t(c);
            }
        }
    }
};
constexpr BlockCodeTables kBlockCodes;

inline int BlockDistCode(int32_t d) {
    return kBlockCodes.distCode[d <= 256 ? d - 1 : 256 + ((d - 1) >> 7)];
}

// Codes are sent from their highest bit while BlockPutBits sends from the lowest, so each code is
// turned round first: 110 in 3 bits becomes 011.
inline uint32_t BlockReverse(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Compressor output

void BlockFlushOut(QoBlockStream* s) {
    if (s->outCount == 0)
        return;
    if (s->write) {
        const int32_t taken = s->write(s->writeUser, s->out, s->outCount);
        // A short write ends the output: the callback is dropped and writeError set, so later
        // bytes are thrown away here while the compressor runs on to where it checks the error.
        if (taken != s->outCount) {
            s->write = nullptr;
            s->writeError = 1;
        }
        if (taken > 0)
            s->written += taken;
    }
    s->outCount = 0;
}

inline void BlockPutByte(QoBlockStream* s, uint8_t b) {
    s->out[s->outCount++] = b;
    if (s->outCount == kQoBlockOutBufferSize)
        BlockFlushOut(s);
}

// value must have no bits set above its n, or they would mix with the bits that follow. Fewer than
// 8 bits wait between calls, so bits has room to spare.
inline void BlockPutBits(QoBlockStream* s, uint32_t value, int n) {
    s->bits |= uint64_t(value) << s->bitCount;
    s->bitCount += n;
    while (s->bitCount >= 8) {
        BlockPutByte(s, uint8_t(s->bits));
        s->bits >>= 8;
        s->bitCount -= 8;
    }
}

void BlockPadToByte(QoBlockStream* s) {
    if (s->bitCount > 0)
        BlockPutBits(s, 0, 8 - s->bitCount);
}

// ---------------------------------------------------------------------------
// Length-limited codes by package-merge

// Lengths (at most maxLength) for the frequencies; unused symbols get 0.
void BlockBuildLengths(const uint32_t* freq, int n, int maxLength, uint8_t* lengths) {
    int order[288];
    int used = 0;
    for (int i = 0; i < n; ++i) {
        lengths[i] = 0;
        if (freq[i])
            order[used++] = i;
    }
    if (used == 0)
        return;
    // A lone symbol still needs a code of 1 bit; the general way below would ask for 2 * 1 - 2 = 0
    // items and give it length 0.
    if (used == 1) {
        lengths[order[0]] = 1;
        return;
    }
    // Ascending frequency, equal frequencies by descending symbol.
    std::sort(order, order + used,
              [freq](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a > b; });
    // Each level's merged list: weights and whether the item is a leaf.
    static_assert(288 * 2 < 600);
    // Weights are needed only for the level before, so two rows take turns; the leaf marks of all
    // levels are kept for the way back. A list holds fewer than 2 * 288 items, since a level adds
    // at most half of the one before to the leaves.
    uint64_t weight[2][600];
    uint8_t leaf[16][600];
    int size[16];
    for (int i = 0; i < used; ++i) {
        weight[0][i] = freq[order[i]];
        leaf[0][i] = 1;
    }
    size[0] = used;
    // Each level merges the leaves, in ascending weight, with packages made of neighbouring pairs
    // of the level before. For frequencies 1, 1, 2 level 0 is 1, 1, 2 and level 1 is 1, 1, 2 and
    // the package 2. An odd last item is left out.
    for (int level = 1; level < maxLength; ++level) {
        const uint64_t* prev = weight[(level - 1) & 1];
        uint64_t* cur = weight[level & 1];
        const int packages = size[level - 1] / 2;
        int li = 0, pi = 0, k = 0;
        while (li < used || pi < packages) {
            const uint64_t pw = pi < packages ? prev[2 * pi] + prev[2 * pi + 1] : UINT64_MAX;
            if (li < used && uint64_t(freq[order[li]]) <= pw) {
                cur[k] = freq[order[li++]];
                leaf[level][k++] = 1;
            } else {
                cur[k] = pw;
                leaf[level][k++] = 0;
                ++pi;
            }
        }
        size[level] = k;
    }
    // The 2n - 2 cheapest items of the last level are chosen, then each package among them stands
    // for two items one level down. Every time a symbol's leaf is chosen its length grows by 1.
    // With 1, 1, 2 and a limit of 2, four items hold three leaves (lengths 1, 1, 1) and one
    // package, whose two items are the leaves of the first two symbols: lengths 2, 2, 1.
    int take = 2 * used - 2;
    for (int level = maxLength - 1; level >= 0 && take > 0; --level) {
        int leaves = 0;
        for (int i = 0; i < take && i < size[level]; ++i)
            leaves += leaf[level][i];
        for (int i = 0; i < leaves; ++i)
            ++lengths[order[i]];
        take = 2 * (std::min(take, size[level]) - leaves);
    }
}

// Canonical codes, bit-reversed for sending from their first bit.
void BlockBuildCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[16] = {};
    for (int i = 0; i < n; ++i)
        ++count[lengths[i]];
    count[0] = 0;
    uint32_t next[16];
    uint32_t code = 0;
    // The first code of each length follows the last of the length before, with a 0 added. Lengths
    // 2, 2, 1 give next[1] = 0 and next[2] = 2, so the symbols get 10, 11 and 0 before the
    // reversal.
    for (int len = 1; len < 16; ++len) {
        code = (code + uint32_t(count[len - 1])) << 1;
        next[len] = code;
    }
    for (int i = 0; i < n; ++i)
        codes[i] = lengths[i] ? uint16_t(BlockReverse(next[lengths[i]]++, lengths[i])) : 0;
}

// ---------------------------------------------------------------------------
// Compressor input and tokens

inline uint32_t BlockHash(const uint8_t* p) {
    // Three bytes make 24 bits, and the shift leaves 13 bits of the product: 0 to 8191.
    const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return (v * 0x6B43A9B5u) >> 19;
}

// Positions with fewer than three bytes read from them on are left out, as they cannot be hashed.
// The chain keeps the distance back to the previous position with the same hash, not the position,
// and 0 ends it.
inline void BlockInsert(QoBlockStream* s, uint64_t pos) {
    if (s->readPosition - pos < 3)
        return;
    const uint32_t h = BlockHash(s->ring + (pos & 0xFFFF));
    // head holds the low 32 bits of a position; the unsigned subtraction still gives the right
    // distance after they wrap.
    const uint32_t distance = uint32_t(pos) - s->head[h];
    s->chain[pos & 0x7FFF] = distance <= uint32_t(kBlockMaxDistance) ? uint16_t(distance) : 0;
    s->head[h] = uint32_t(pos);
}

// Inserts pos, then finds its longest match: length (0 for none) and distance.
int32_t BlockFindMatch(QoBlockStream* s, uint64_t pos, int32_t* distanceOut) {
    const uint64_t available = s->readPosition - pos;
    if (available < 3) {
        return 0;
    }
    const int32_t maxLen =
        available < uint64_t(kBlockMaxMatch) ? int32_t(available) : kBlockMaxMatch;
    const uint32_t h = BlockHash(s->ring + (pos & 0xFFFF));
    uint32_t distance = uint32_t(pos) - s->head[h];
    s->chain[pos & 0x7FFF] = distance <= uint32_t(kBlockMaxDistance) ? uint16_t(distance) : 0;
    s->head[h] = uint32_t(pos);

    const uint8_t* here = s->ring + (pos & 0xFFFF);
    int32_t bestLen = 0;
    int32_t bestDist = 0;
    // A pending match of 8 or more already codes well: a quarter of the
    // walk; and a match of 128 or more ends it.
    const int32_t nice = maxLen < 128 ? maxLen : 128;
    int32_t depth = s->prevLength >= 8 ? (s->search + 3) / 4 : s->search;
    for (; depth > 0; --depth) {
        // A distance of 0 means no candidate and one above 32768 lies outside the window; the last
        // test keeps matches from reaching before the first byte of the input.
        if (distance == 0 || distance > uint32_t(kBlockMaxDistance) || distance > pos)
            break;
        const uint8_t* there = s->ring + ((pos - distance) & 0xFFFF);
        // To beat the best so far a candidate must also agree at index bestLen, so this one byte
        // can turn it down before the longer comparison.
        if (there[bestLen] == here[bestLen] && there[0] == here[0]) {
            int32_t len = 0;
            // Eight bytes at a time while both runs stay inside the ring and spare.
            while (len + 8 <= maxLen) {
                uint64_t a, b;
                std::memcpy(&a, here + len, 8);
                std::memcpy(&b, there + len, 8);
                if (a != b) {
                    // The lowest set bit of the difference lies in the first byte that differs, as
                    // the host is little-endian; divided by 8 it gives the count of equal bytes.
                    len += __builtin_ctzll(a ^ b) >> 3;
                    break;
                }
                len += 8;
            }
            if (len + 8 > maxLen)
                while (len < maxLen && there[len] == here[len])
                    ++len;
            if (len > bestLen) {
                bestLen = len;
                bestDist = int32_t(distance);
                if (len >= nice)
                    break;
            }
        }
        // At distance 32768 this slot is the one just written for pos itself; any link added to
        // the distance then passes the window, and the loop ends.
        const uint16_t link = s->chain[(pos - distance) & 0x7FFF];
        if (link == 0)
            break;
        distance += link;
    }
    // A match of 3 from more than 4095 bytes back needs at least 10 extra distance bits, and three
    // literals are often as short.
    if (bestLen < 3 || (bestLen == 3 && bestDist > 4095))
        return 0;
    *distanceOut = bestDist;
    return bestLen;
}

inline bool BlockLiteral(QoBlockBlock* b, uint8_t value) {
    if (b->tokenCount >= kQoBlockMaxTokens)
        return false;
    b->tokens[b->tokenCount++] = value;
    ++b->litFreq[value];
    return true;
}

inline bool BlockMatch(QoBlockBlock* b, int32_t length, int32_t distance) {
    if (b->tokenCount + 2 > kQoBlockMaxTokens)
        return false;
    b->tokens[b->tokenCount++] = uint16_t(kBlockMatchFlag | uint32_t(length - 3));
    b->tokens[b->tokenCount++] = uint16_t(distance - 1);
    const int lc = kBlockCodes.lengthCode[length];
    const int dc = BlockDistCode(distance);
    ++b->litFreq[257 + lc];
    ++b->distFreq[dc];
    b->extraBits += kBlockLengthExtra[lc] + kBlockDistExtra[dc];
    return true;
}

// Takes a match at pos: its other covered positions go into the chains.
inline void BlockTakeMatch(QoBlockStream* s, uint64_t pos, int32_t length) {
    for (uint64_t p = pos + 1; p < pos + uint64_t(length); ++p)
        BlockInsert(s, p);
    s->position = pos + uint64_t(length);
}

// Tokenises the waiting bytes, keeping the longest match's worth waiting
// unless the input has ended (or `flush` asks for all). False on token
// overflow.
bool BlockTokenise(QoBlockStream* s, QoBlockBlock* b, bool flush) {
    // 258 bytes stay back so that a match is not cut short by the end of what has been read; the
    // next read lets it grow to its full length.
    const uint64_t keep = flush ? 0 : uint64_t(kBlockMaxMatch);
    while (s->readPosition - s->position > keep) {
        const uint64_t pos = s->position;
        int32_t distance = 0;
        const int32_t length = BlockFindMatch(s, pos, &distance);
        // A prevLength above 2 is a match waiting at pos - 1. A longer one at pos turns the
        // waiting one's first byte into a literal; otherwise the waiting one is taken. With 4
        // waiting at 99 and 6 found at 100, byte 99 goes out as a literal; with 3 found, the match
        // covers 99 to 102 and the position moves to 100 + 3 = 103.
        if (s->prevLength > 2) {
            if (length > s->prevLength) {
                if (!BlockLiteral(b, s->ring[(pos - 1) & 0xFFFF]))
                    return false;
                if (length >= s->lazyLimit) {
                    if (!BlockMatch(b, length, distance))
                        return false;
                    s->prevLength = 2;
                    BlockTakeMatch(s, pos, length);
                } else {
                    s->prevLength = length;
                    s->prevDistance = distance;
                    s->position = pos + 1;
                }
            } else {
                if (!BlockMatch(b, s->prevLength, s->prevDistance))
                    return false;
                BlockTakeMatch(s, pos, s->prevLength - 1);
                s->prevLength = 2;
            }
        } else if (length == 0) {
            if (!BlockLiteral(b, s->ring[pos & 0xFFFF]))
                return false;
            s->position = pos + 1;
        } else if (length < s->lazyLimit) {
            s->prevLength = length;
            s->prevDistance = distance;
            s->position = pos + 1;
        } else {
            if (!BlockMatch(b, length, distance))
                return false;
            BlockTakeMatch(s, pos, length);
        }
    }
    return true;
}

// Ends a pending match in this block.
bool BlockEndPending(QoBlockStream* s, QoBlockBlock* b) {
    if (s->prevLength <= 2)
        return true;
    const int32_t length = s->prevLength;
    s->prevLength = 2;
    if (!BlockMatch(b, length, s->prevDistance))
        return false;
    // The pending match starts one before the position, which has not been
    // looked at yet.
    BlockInsert(s, s->position);
    BlockTakeMatch(s, s->position, length - 1);
    return true;
}

// Reads into the ring at the read position: the bytes read, or 0 / -1.
int32_t BlockReadInput(QoBlockStream* s, void* user, QoBlockReadFn read, int32_t request) {
    const uint32_t w = uint32_t(s->readPosition & 0xFFFF);
    const int32_t n = read(user, s->ring + w, request);
    if (n <= 0) {
        s->endOfInput = 1;
        if (n < 0)
            s->inputError = 1;
        return n;
    }
    const int32_t got = n < request ? n : request;
    const uint32_t end = w + uint32_t(got);
    // The first bytes of the ring are repeated in the spare behind its end, and bytes that landed
    // in the spare are copied to the front. With both in step, hashing and matching can read on
    // past index 0xFFFF without wrapping.
    if (w < uint32_t(kQoBlockRingSpare)) {
        const uint32_t to = std::min(end, uint32_t(kQoBlockRingSpare));
        std::memcpy(s->ring + kQoBlockRingSize + w, s->ring + w, to - w);
    }
    if (end > uint32_t(kQoBlockRingSize)) {
        const uint32_t from = std::max(w, uint32_t(kQoBlockRingSize));
        std::memcpy(s->ring + (from - kQoBlockRingSize), s->ring + from, end - from);
    }
    s->readPosition += uint64_t(got);
    return got;
}

// ---------------------------------------------------------------------------
// Writing a block

struct BlockCodes {
    uint8_t litLen[288];
    uint8_t distLen[30];
    uint16_t litCode[288];
    uint16_t distCode[30];
    int32_t hlit;
    int32_t hdist;
    int32_t hclen;
    uint8_t clLen[19];
    uint16_t clCode[19];
    uint8_t cl[288 + 30];  // run-length coded code lengths: symbol
    uint8_t clExtra[288 + 30];
    int32_t clCount;
};

void BlockRunLengths(BlockCodes* c, uint32_t* clFreq) {
    uint8_t all[288 + 30];
    // Literal and distance lengths form one sequence, so a run may cross from one to the other;
    // the decoder reads them the same way.
    std::memcpy(all, c->litLen, size_t(c->hlit));
    std::memcpy(all + c->hlit, c->distLen, size_t(c->hdist));
    const int n = c->hlit + c->hdist;
    c->clCount = 0;
    auto put = [c, clFreq](int symbol, int extra) {
        c->cl[c->clCount] = uint8_t(symbol);
        c->clExtra[c->clCount++] = uint8_t(extra);
        ++clFreq[symbol];
    };
    for (int i = 0; i < n;) {
        const uint8_t v = all[i];
        int run = 1;
        while (i + run < n && all[i + run] == v)
            ++run;
        i += run;
        if (v == 0) {
            while (run > 10) {
                const int r = std::min(run, 138);
                put(18, r - 11);
                run -= r;
            }
            if (run >= 3) {
                put(17, run - 3);
                run = 0;
            }
            while (run-- > 0)
                put(0, 0);
        } else {
            // The length is sent once before symbol 16 can repeat it. A run of 8 fives becomes 5,
            // then 16 with 6 - 3 = 3, then 5 again.
            put(v, 0);
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                put(16, r - 3);
                run -= r;
            }
            while (run-- > 0)
                put(v, 0);
        }
    }
}

void BlockWriteTokens(QoBlockStream* s, const QoBlockBlock* b, const uint16_t* litCode,
                      const uint8_t* litLen, const uint16_t* distCode, const uint8_t* distLen) {
    for (int32_t i = 0; i < b->tokenCount; ++i) {
        const uint16_t t = b->tokens[i];
        if (!(t & kBlockMatchFlag)) {
            BlockPutBits(s, litCode[t], litLen[t]);
            continue;
        }
        const int32_t length = int32_t(t & 0xFF) + 3;
        const int32_t distance = int32_t(b->tokens[++i]) + 1;
        const int lc = kBlockCodes.lengthCode[length];
        BlockPutBits(s, litCode[257 + lc], litLen[257 + lc]);
        if (kBlockLengthExtra[lc])
            BlockPutBits(s, uint32_t(length - kBlockLengthBase[lc]), kBlockLengthExtra[lc]);
        const int dc = BlockDistCode(distance);
        BlockPutBits(s, distCode[dc], distLen[dc]);
        if (kBlockDistExtra[dc])
            BlockPutBits(s, uint32_t(distance - kBlockDistBase[dc]), kBlockDistExtra[dc]);
    }
    BlockPutBits(s, litCode[256], litLen[256]);
}

struct BlockFixedCodes {
    uint8_t litLen[288];
    uint16_t litCode[288];
    uint8_t distLen[30];
    uint16_t distCode[30];
};

const BlockFixedCodes& BlockFixed() {
    static const BlockFixedCodes codes = [] {
        BlockFixedCodes c{};
        for (int i = 0; i < 288; ++i)
            c.litLen[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        for (int i = 0; i < 30; ++i)
            c.distLen[i] = 5;
        BlockBuildCodes(c.litLen, 288, c.litCode);
        BlockBuildCodes(c.distLen, 30, c.distCode);
        return c;
    }();
    return codes;
}

void BlockWrite(QoBlockStream* s, const QoBlockBlock* b, uint64_t blockStart, uint32_t blockBytes,
                bool last) {
    BlockCodes c;
    BlockBuildLengths(b->litFreq, 288, 15, c.litLen);
    BlockBuildLengths(b->distFreq, 30, 15, c.distLen);
    c.hlit = 288;
    // Never below 257, since symbol 256 is always used; hdist likewise stays at 1 even for a block
    // without matches, as its field holds the count less 1.
    while (c.hlit > 257 && c.litLen[c.hlit - 1] == 0)
        --c.hlit;
    c.hdist = 30;
    while (c.hdist > 1 && c.distLen[c.hdist - 1] == 0)
        --c.hdist;
    uint32_t clFreq[19] = {};
    BlockRunLengths(&c, clFreq);
    BlockBuildLengths(clFreq, 19, 7, c.clLen);
    c.hclen = 19;
    while (c.hclen > 4 && c.clLen[kBlockClOrder[c.hclen - 1]] == 0)
        --c.hclen;

    const BlockFixedCodes& fixed = BlockFixed();
    // Costs in bits; 14 is the 5 + 5 + 4 bits of the three counts, followed by 3 bits per
    // code-length length. The block's 3 header bits are the same for each form and left out.
    uint64_t dynamicCost = 14 + 3 * uint64_t(c.hclen) + b->extraBits;
    uint64_t fixedCost = b->extraBits;
    for (int i = 0; i < 19; ++i)
        dynamicCost += uint64_t(c.clLen[i]) * clFreq[i];
    dynamicCost += 2 * uint64_t(clFreq[16]) + 3 * uint64_t(clFreq[17]) + 7 * uint64_t(clFreq[18]);
    for (int i = 0; i < 288; ++i) {
        dynamicCost += uint64_t(c.litLen[i]) * b->litFreq[i];
        fixedCost += uint64_t(fixed.litLen[i]) * b->litFreq[i];
    }
    for (int i = 0; i < 30; ++i) {
        dynamicCost += uint64_t(c.distLen[i]) * b->distFreq[i];
        fixedCost += 5 * uint64_t(b->distFreq[i]);
    }
    const uint64_t storedCost = 8 * uint64_t(blockBytes) + 16;

    BlockPutBits(s, last ? 1 : 0, 1);
    if (storedCost < dynamicCost && storedCost < fixedCost) {
        // The form is 2 for stored, 0 for dynamic and 1 for fixed. DEFLATE has 0 and 2 the other
        // way round and adds a complement to the stored length, so this output is for
        // QoBlockDecompressMemory and not for a plain DEFLATE reader.
        BlockPutBits(s, 2, 2);
        BlockPadToByte(s);
        BlockPutByte(s, uint8_t(blockBytes));
        BlockPutByte(s, uint8_t(blockBytes >> 8));
        // From the ring, in up to two pieces.
        uint32_t at = uint32_t(blockStart & 0xFFFF);
        uint32_t left = blockBytes;
        while (left > 0) {
            const uint32_t piece = std::min(left, uint32_t(kQoBlockRingSize) - at);
            for (uint32_t i = 0; i < piece; ++i)
                BlockPutByte(s, s->ring[at + i]);
            left -= piece;
            at = 0;
        }
    } else if (dynamicCost < fixedCost) {
        BlockBuildCodes(c.litLen, 288, c.litCode);
        BlockBuildCodes(c.distLen, 30, c.distCode);
        BlockBuildCodes(c.clLen, 19, c.clCode);
        BlockPutBits(s, 0, 2);
        BlockPutBits(s, uint32_t(c.hlit - 257), 5);
        BlockPutBits(s, uint32_t(c.hdist - 1), 5);
        BlockPutBits(s, uint32_t(c.hclen - 4), 4);
        for (int i = 0; i < c.hclen; ++i)
            BlockPutBits(s, c.clLen[kBlockClOrder[i]], 3);
        static constexpr uint8_t extraBits[3] = {2, 3, 7};
        for (int i = 0; i < c.clCount; ++i) {
            const int sym = c.cl[i];
            BlockPutBits(s, c.clCode[sym], c.clLen[sym]);
            if (sym >= 16)
                BlockPutBits(s, c.clExtra[i], extraBits[sym - 16]);
        }
        BlockWriteTokens(s, b, c.litCode, c.litLen, c.distCode, c.distLen);
    } else {
        BlockPutBits(s, 1, 2);
        BlockWriteTokens(s, b, fixed.litCode, fixed.litLen, fixed.distCode, fixed.distLen);
    }
}

// ---------------------------------------------------------------------------
// Decoder

struct BlockHuffTable {
    // Codes of up to 9 bits are found in one lookup in fast, indexed by the next 9 input bits.
    // Longer ones are compared with maxCode, which holds the first code beyond each length, moved
    // up to 16 bits; firstCode and firstSymbol then lead into symbols, sorted by length and then
    // by symbol.
    uint16_t fast[512];  // (length << 9) | symbol, 0xFFFF none
    uint32_t firstCode[17];
    uint16_t firstSymbol[17];
    uint32_t maxCode[18];  // [16] = 0x10000
    uint16_t symbols[288];
    uint8_t lengths[288];
};

// False for an over-subscribed set of lengths.
bool BlockBuildTable(BlockHuffTable* t, const uint8_t* lengths, int n) {
    int count[17] = {};
    for (int i = 0; i < n; ++i)
        ++count[lengths[i]];
    count[0] = 0;
    std::memset(t->fast, 0xFF, sizeof(t->fast));
    uint32_t code = 0;
    int symbolIndex = 0;
    uint32_t next[17];
    for (int len = 1; len <= 15; ++len) {
        t->firstCode[len] = code;
        t->firstSymbol[len] = uint16_t(symbolIndex);
        next[len] = code;
        code += uint32_t(count[len]);
        // Also keeps the writes into symbols within the table. An incomplete set is let through;
        // codes it does not use come back as -1 from BlockReadSymbol.
        if (code > (1u << len))
            return false;
        t->maxCode[len] = code << (16 - len);
        symbolIndex += count[len];
        code <<= 1;
    }
    t->maxCode[16] = 0x10000;
    for (int i = 0; i < n; ++i) {
        t->lengths[i] = lengths[i];
        const int len = lengths[i];
        if (!len)
            continue;
        const uint32_t c = next[len]++;
        t->symbols[c - t->firstCode[len] + t->firstSymbol[len]] = uint16_t(i);
        if (len <= 9) {
            const uint32_t r = BlockReverse(c, len);
            // The remaining high bits of the index belong to what follows the code, so each of
            // their values gets the entry: a 2-bit code fills 128.
            for (uint32_t j = r; j < 512; j += 1u << len)
                t->fast[j] = uint16_t(len << 9 | i);
        }
    }
    return true;
}

struct BlockFixedTables {
    BlockHuffTable lit;
    BlockHuffTable dist;
};

const BlockFixedTables& BlockFixedDecode() {
    static const BlockFixedTables tables = [] {
        BlockFixedTables t{};
        BlockBuildTable(&t.lit, BlockFixed().litLen, 288);
        BlockBuildTable(&t.dist, BlockFixed().distLen, 30);
        return t;
    }();
    return tables;
}

struct BlockReader {
    const uint8_t* in;
    size_t size;
    size_t pos;  // bytes loaded into the bit buffer (past the end: zeros)
    uint64_t bits;
    int count;
    uint8_t* out;
    size_t capacity;
    size_t done;
};

// With 8 bytes left they are read as one word and as many whole bytes as fit are counted: from a
// count of 10 pos moves by 53 >> 3 = 6 and the count becomes 58. Bits of the next byte may lie
// above the count already; the next refill puts the same values over them, so the OR does no harm.
inline void BlockRefill(BlockReader* r) {
    if (r->pos + 8 <= r->size) {
        uint64_t word;
        std::memcpy(&word, r->in + r->pos, 8);  // little-endian host
        r->bits |= word << r->count;
        r->pos += size_t(63 - r->count) >> 3;
        r->count |= 56;
        return;
    }
    while (r->count <= 56) {
        const uint64_t byte = r->pos < r->size ? r->in[r->pos] : 0;
        ++r->pos;
        r->bits |= byte << r->count;
        r->count += 8;
    }
}

// True while no bit beyond the input has been consumed.
inline bool BlockInBounds(const BlockReader* r) {
    return r->pos * 8 - size_t(r->count) <= r->size * 8;
}

inline uint32_t BlockGetBits(BlockReader* r, int n) {
    if (r->count < n)
        BlockRefill(r);
    const uint32_t v = uint32_t(r->bits & ((uint64_t(1) << n) - 1));
    r->bits >>= n;
    r->count -= n;
    return v;
}

// The next symbol, or -1 for a code that matches none.
inline int BlockReadSymbol(BlockReader* r, const BlockHuffTable* t) {
    if (r->count < 16)
        BlockRefill(r);
    const uint16_t e = t->fast[r->bits & 511];
    if (e != 0xFFFF) {
        const int len = e >> 9;
        r->bits >>= len;
        r->count -= len;
        return e & 511;
    }
    // Codes compare in order only from their highest bit, so the next 16 bits are reversed. The
    // search starts at 10 because shorter codes are all in fast.
    const uint32_t rev = BlockReverse(uint32_t(r->bits & 0xFFFF), 16);
    int len = 10;
    while (len <= 16 && rev >= t->maxCode[len])
        ++len;
    if (len > 15)
        return -1;
    r->bits >>= len;
    r->count -= len;
    return t->symbols[(rev >> (16 - len)) - t->firstCode[len] + t->firstSymbol[len]];
}

// Decodes one block's symbols: 1 at its end, 0 on failure.
int BlockDecodeSymbols(BlockReader* r, const BlockHuffTable* lit, const BlockHuffTable* dist) {
    for (;;) {
        const int value = BlockReadSymbol(r, lit);
        if (value < 0 || !BlockInBounds(r))
            return 0;
        if (value < 256) {
            if (r->done >= r->capacity)
                return 0;
            r->out[r->done++] = uint8_t(value);
            continue;
        }
        if (value == 256)
            return 1;
        const int lc = value - 257;
        if (lc >= 29)
            return 0;
        const size_t length = kBlockLengthBase[lc] + BlockGetBits(r, kBlockLengthExtra[lc]);
        const int dc = BlockReadSymbol(r, dist);
        if (dc < 0 || dc >= 30)
            return 0;
        const size_t distance = kBlockDistBase[dc] + BlockGetBits(r, kBlockDistExtra[dc]);
        // One check after both extra-bit reads covers them all. The copy may not start before the
        // output's first byte nor run past its capacity.
        if (!BlockInBounds(r) || distance > r->done || length > r->capacity - r->done)
            return 0;
        uint8_t* to = r->out + r->done;
        const uint8_t* from = to - distance;
        // A distance below 8 makes source and target overlap within a word, so it goes byte by
        // byte: distance 1 and length 5 repeat the last byte five times. From 8 on each word read
        // is already written: length 20 copies three words, of which the last 4 bytes lie past the
        // new done.
        if (distance >= 8 && r->capacity - r->done >= length + 8) {
            // Whole words: they may run up to 7 bytes past the copy, within the room.
            for (size_t i = 0; i < length; i += 8) {
                uint64_t word;
                std::memcpy(&word, from + i, 8);
                std::memcpy(to + i, &word, 8);
            }
        } else {
            for (size_t i = 0; i < length; ++i)
                to[i] = from[i];
        }
        r->done += length;
    }
}

bool BlockDecodeDynamic(BlockReader* r, BlockHuffTable* lit, BlockHuffTable* dist) {
    const int hlit = int(BlockGetBits(r, 5)) + 257;
    const int hdist = int(BlockGetBits(r, 5)) + 1;
    const int hclen = int(BlockGetBits(r, 4)) + 4;
    if (hlit > 288 || hdist > 32)
        return false;
    uint8_t clLengths[19] = {};
    for (int i = 0; i < hclen; ++i)
        clLengths[kBlockClOrder[i]] = uint8_t(BlockGetBits(r, 3));
    BlockHuffTable cl;
    if (!BlockBuildTable(&cl, clLengths, 19))
        return false;
    uint8_t lengths[288 + 32] = {};
    const int total = hlit + hdist;
    for (int i = 0; i < total;) {
        const int value = BlockReadSymbol(r, &cl);
        if (value < 0 || !BlockInBounds(r))
            return false;
        int repeat = 0;
        uint8_t what = 0;
        if (value < 16) {
            lengths[i++] = uint8_t(value);
            continue;
        } else if (value == 16) {
            if (i == 0)
                return false;
            what = lengths[i - 1];
            repeat = 3 + int(BlockGetBits(r, 2));
        } else if (value == 17) {
            repeat = 3 + int(BlockGetBits(r, 3));
        } else {
            repeat = 11 + int(BlockGetBits(r, 7));
        }
        if (i + repeat > total)
            return false;
        while (repeat-- > 0)
            lengths[i++] = what;
    }
    if (lengths[256] == 0)
        return false;  // no end of block
    uint8_t distLengths[32] = {};
    std::memcpy(distLengths, lengths + hlit, size_t(hdist));
    // Distance symbols 30 and 31 never occur; their lengths only shape the code.
    return BlockBuildTable(lit, lengths, hlit) && BlockBuildTable(dist, distLengths, 32) &&
           BlockInBounds(r);
}

}  // namespace

// ---------------------------------------------------------------------------
// Compressor

void QoBlockStreamInit(QoBlockStream* s, int32_t search, QoBlockWriteFn write, void* user) {
    std::memset(s->head, 0, sizeof(s->head));
    std::memset(s->chain, 0, sizeof(s->chain));
    // Below 16 lazyLimit is at most 3, so each match is taken at once. At 32 it is 8, and matches
    // of 3 to 7 wait for a look at the next position.
    s->search = search < 1 ? 1 : search;
    s->lazyLimit = s->search / 4;
    s->prevLength = 2;
    s->prevDistance = 0;
    s->position = 0;
    s->readPosition = 0;
    s->bits = 0;
    s->bitCount = 0;
    s->outCount = 0;
    s->write = write;
    s->writeUser = user;
    s->written = 0;
    s->writeError = 0;
    s->endOfInput = 0;
    s->inputError = 0;
    s->lastWritten = 0;
    // Head positions start beyond the reach of every real position.
    for (uint32_t& h : s->head)
        h = uint32_t(0) - uint32_t(kBlockMaxDistance) - 1;
}

int32_t QoBlockCompressBlock(QoBlockStream* s, QoBlockBlock* b, void* user, QoBlockReadFn read) {
    if (s->lastWritten)
        return -1;
    std::memset(b->litFreq, 0, sizeof(b->litFreq));
    std::memset(b->distFreq, 0, sizeof(b->distFreq));
    b->tokenCount = 0;
    b->extraBits = 0;
    const uint64_t blockStart = s->position;
    while (s->readPosition - blockStart < uint64_t(kQoBlockBlockInput)) {
        if (!s->endOfInput) {
            const uint64_t taken = s->readPosition - blockStart;
            const uint64_t waiting = s->readPosition - s->position;
            // A block of 65,536 bytes would not fit a stored block's length.
            uint64_t request = (kQoBlockRingSize - 1) - taken;
            // At most 32768 bytes may wait, so that a new read leaves the 32768 before the
            // position in the ring as match window.
            request = std::min(request, uint64_t(kBlockMaxDistance) -
                                            std::min(waiting, uint64_t(kBlockMaxDistance)));
            request = std::min(request, uint64_t(kQoBlockRingSize + kQoBlockRingSpare) -
                                            (s->readPosition & 0xFFFF));
            if (request > 8191)
                request &= ~uint64_t(8191);
            if (request < uint64_t(kQoBlockRingSpare)) {
                if (request != 0 && taken > 0)
                    break;
                return -1;
            }
            if (!read) {
                s->endOfInput = 1;
            } else {
                BlockReadInput(s, user, read, int32_t(request));
            }
        }
        if (!BlockTokenise(s, b, s->endOfInput != 0))
            return -1;
        if (s->endOfInput)
            break;
    }
    // The block's tokens end here: a pending match is taken.
    if ((s->endOfInput && !BlockTokenise(s, b, true)) || !BlockEndPending(s, b))
        return -1;
    b->litFreq[256] = 1;  // the end of the block
    // Empty input also ends here with one block: symbol 256 in the fixed form, 3 + 7 = 10 bits,
    // padded to 2 bytes.
    const bool last = s->endOfInput && s->readPosition == s->position;
    BlockWrite(s, b, blockStart, uint32_t(s->position - blockStart), last);
    if (last) {
        BlockPadToByte(s);
        BlockFlushOut(s);
        s->lastWritten = 1;
    }
    return 0;
}

int64_t QoBlockCompress(QoBlockStream* s, QoBlockBlock* b, void* user, QoBlockReadFn read) {
    while (!s->lastWritten) {
        if (QoBlockCompressBlock(s, b, user, read) != 0)
            return kQoBlockFailed;
        if (s->writeError)
            return kQoBlockWriteFailed;
    }
    if (s->writeError)
        return kQoBlockWriteFailed;
    // A failed read ends the input like a normal end, so the blocks written are complete but the
    // result tells of the failure.
    if (s->inputError)
        return kQoBlockReadFailed;
    return s->written;
}

int32_t QoBlockMemoryRead(void* user, void* buffer, int32_t count) {
    QoBlockMemory* m = static_cast<QoBlockMemory*>(user);
    const int64_t left = m->end - m->cursor;
    const int32_t n = count < 0 ? 0 : int32_t(std::min<int64_t>(count, left));
    if (n > 0) {
        std::memcpy(buffer, m->cursor, size_t(n));
        m->cursor += n;
    }
    return n;
}

int32_t QoBlockMemoryWrite(void* user, const void* buffer, int32_t count) {
    QoBlockMemory* m = static_cast<QoBlockMemory*>(user);
    const int64_t left = m->end - m->cursor;
    // Stores what fits and returns the shorter count, which BlockFlushOut takes as a write error.
    const int32_t n = count < 0 ? 0 : int32_t(std::min<int64_t>(count, left));
    if (n > 0) {
        std::memcpy(m->cursor, buffer, size_t(n));
        m->cursor += n;
    }
    return n;
}

int32_t QoBlockCompressMemory(void* destination, int32_t capacity, const void* source, int32_t size,
                              int32_t search) {
    if (!destination || capacity < 0 || (!source && size > 0) || size < 0)
        return kQoBlockFailed;
    std::unique_ptr<QoBlockStream> stream(new (std::nothrow) QoBlockStream);
    std::unique_ptr<QoBlockBlock> block(new (std::nothrow) QoBlockBlock);
    if (!stream || !block)
        return kQoBlockFailed;
    uint8_t* src = static_cast<uint8_t*>(const_cast<void*>(source));
    QoBlockMemory reader{src, src + size};
    uint8_t* dst = static_cast<uint8_t*>(destination);
    QoBlockMemory writer{dst, dst + capacity};
    QoBlockStreamInit(stream.get(), search, QoBlockMemoryWrite, &writer);
    const int64_t result = QoBlockCompress(stream.get(), block.get(), &reader, QoBlockMemoryRead);
    return int32_t(result);
}

int32_t QoBlockDecompressMemory(void* destination, int32_t capacity, const void* source,
                                int32_t size) {
    if ((!destination && capacity > 0) || capacity < 0 || !source || size <= 0)
        return -1;
    BlockReader r{static_cast<const uint8_t*>(source), size_t(size),     0, 0, 0,
                  static_cast<uint8_t*>(destination),  size_t(capacity), 0};
    BlockHuffTable tables[2];
    BlockHuffTable* lit = &tables[0];
    BlockHuffTable* dist = &tables[1];
    for (;;) {
        const uint32_t last = BlockGetBits(&r, 1);
        const uint32_t type = BlockGetBits(&r, 2);
        if (!BlockInBounds(&r))
            return -1;
        if (type == 2) {
            // Bytes are loaded whole, so count mod 8 is the unread rest of the current byte: after
            // 3 bits of a first load of 56 the count is 53 and 5 bits are dropped.
            BlockGetBits(&r, r.count & 7);
            const size_t length = BlockGetBits(&r, 16);
            if (!BlockInBounds(&r) || length > r.capacity - r.done)
                return -1;
            for (size_t i = 0; i < length; ++i)
                r.out[r.done++] = uint8_t(BlockGetBits(&r, 8));
            if (!BlockInBounds(&r))
                return -1;
        } else if (type == 1) {
            const BlockFixedTables& fixed = BlockFixedDecode();
            if (!BlockDecodeSymbols(&r, &fixed.lit, &fixed.dist))
                return -1;
        } else if (type == 0) {
            if (!BlockDecodeDynamic(&r, lit, dist) || !BlockDecodeSymbols(&r, lit, dist))
                return -1;
        } else {
            return -1;
        }
        // The output of all blocks lies in one run, so a match may reach back into earlier blocks;
        // input after the last block is not looked at.
        if (last)
            return int32_t(r.done);
    }
}
