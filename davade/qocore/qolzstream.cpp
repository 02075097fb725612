/*
 * Holds the shared parts of an LZ decoder: stream set-up, the bit and byte readers and writers,
 * distance decoding, the dictionary reset and the driver loop. QoLzDecode points the stream at the
 * caller's buffers, preloads the bit buffer and calls the stream's decodeStep once per piece,
 * copying each piece out of the window. QoLzStreamInit clears decodeStep and the table pointers,
 * so the step has to be installed after it and before decoding. Errors go through QoLzFatal, whose
 * failed flag the driver turns into -1.
 */
#include "davade/qocore/qolzstream.h"

#include "davade/pc/qoreport.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Process-wide switch, read once at the start of QoLzDecode, so a change does not stop a decode
// already running.
std::atomic<int32_t> g_enabled{1};

}  // namespace

void QoLzStreamInit(QoLzStream* s) {
    s->input = nullptr;
    s->inputLeft = 0;
    s->output = nullptr;
    s->outputEnd = nullptr;
    s->bitBuffer = 0;
    s->heldByte = 0;
    s->heldBits = 0;
    s->padBytes = 0;
    s->copyLeft = 0;
    s->copyTotal = 0;
    s->blockLeft = 0;
    s->matchFrom = 0;
    s->matchLeft = 0;
    QoLzResetTables(s);
    s->decodeStep = nullptr;
    s->failed = 0;
    s->error[0] = '\0';
}

// Returns normally, so the caller must leave by itself. A long message is cut to the size of
// error, and a later call replaces an earlier message.
void QoLzFatal(QoLzStream* s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(s->error, sizeof s->error, format, args);
    va_end(args);
    s->failed = 1;
    QO_WARNING("LZ2K: %s", s->error);
}

// ---------------------------------------------------------------------------
// Bits

void QoLzInitGetBits(QoLzStream* s) {
    s->bitBuffer = 0;
    s->heldByte = 0;
    s->heldBits = 0;
    s->padBytes = 0;
    QoLzFillBits(s, 32);
}

// With padBytes 5 and heldBits 8, 32 padding bits still wait in bitBuffer and none was taken; with
// heldBits 7 one has been used, and the result is true.
bool QoLzReadPastEnd(const QoLzStream* s) {
    // bitBuffer always holds the next 32 bits; the bits fed beyond the input
    // minus those still waiting in bitBuffer and heldByte were taken.
    return int64_t(s->padBytes) * 8 - s->heldBits > 32;
}

void QoLzDecodeStart(QoLzStream* s) {
    QoLzInitGetBits(s);
    s->blockLeft = 0;
}

// Uses the same heldBits and heldByte as the bit reader, so one stream cannot read and write bits
// at the same time.
void QoLzInitPutBits(QoLzStream* s) {
    s->heldBits = 8;
    s->heldByte = 0;
}

// The code j gives the size of the distance: 0 and 1 stand for themselves, larger codes carry j -
// 1 extra bits. For example, j = 5 gives 16 plus four bits, so 16 to 31.
uint32_t QoLzDecodePosition(QoLzStream* s) {
    if (!s->positionTable || !s->positionLengths || !s->left || !s->right) {
        QoLzFatal(s, "no distance table");
        return 0;
    }
    uint32_t j = s->positionTable[s->bitBuffer >> 24];
    // Codes longer than the table's 8 bits go on through the tree; a link
    // that leaves the tree, or more steps than the buffer has bits, is
    // corrupt data.
    uint32_t mask = 1u << 23;
    while (j >= uint32_t(kQoLzPositionCount)) {
        if (j >= uint32_t(kQoLzTreeLinks) || mask == 0) {
            QoLzFatal(s, "bad distance code");
            return 0;
        }
        j = (s->bitBuffer & mask) ? s->right[j] : s->left[j];
        mask >>= 1;
    }
    // Until here the code was only peeked at; its bits must be dropped before the extra bits can
    // be read.
    QoLzFillBits(s, s->positionLengths[j]);
    if (j <= 1)
        return j;
    return (1u << (j - 1)) + QoLzGetBits(s, int32_t(j - 1));
}

// ---------------------------------------------------------------------------
// Bytes

uint8_t QoLzReadByte(QoLzStream* s) {
    // The end of input yields 0, which the caller cannot tell from a real zero byte.
    if (s->inputLeft <= 0 || !s->input)
        return 0;
    --s->inputLeft;
    return *s->input++;
}

void QoLzWriteByte(QoLzStream* s, uint8_t byte) {
    if (!s->output || s->output >= s->outputEnd) {
        // Keeps the first error message when further bytes arrive after a failure; those bytes are
        // dropped.
        if (!s->failed)
            QoLzFatal(s, "output full");
        return;
    }
    *s->output++ = byte;
}

// May return fewer than n bytes. Only copyLeft bounds the copy; inputLeft is neither consulted nor
// changed.
int32_t QoLzReadBlock(QoLzStream* s, uint8_t* destination, int32_t n) {
    int32_t count = n < s->copyLeft ? n : s->copyLeft;
    if (count <= 0 || !destination || !s->input)
        return 0;
    std::memcpy(destination, s->input, size_t(count));
    s->input += count;
    s->copyTotal += count;
    s->copyLeft -= count;
    return count;
}

// Goes from the highest byte down: bytes 34 12 (hex) with n = 2 give 0x1234. At most four bytes
// are read.
uint32_t QoLzReadLE(const uint8_t* p, int32_t n) {
    uint32_t value = 0;
    for (int32_t i = (n > 4 ? 4 : n) - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// Returns p itself, not the position after the written bytes.
uint8_t* QoLzWriteLE(uint8_t* p, uint32_t value, int32_t n) {
    for (int32_t i = 0; i < n && i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
    return p;
}

// Only forgets the pointers; no table is freed here.
int32_t QoLzResetTables(QoLzStream* s) {
    s->literalLengths = nullptr;
    s->literalTable = nullptr;
    s->positionLengths = nullptr;
    s->positionTable = nullptr;
    s->left = nullptr;
    s->right = nullptr;
    s->literalCodes = nullptr;
    s->positionCodes = nullptr;
    return 0;
}

// ---------------------------------------------------------------------------
// Dictionary

void QoLzInitDictionary(QoLzDictionary* d) {
    for (int32_t i = kQoLzRootBase; i < kQoLzNodeCount; ++i) {
        d->level[i] = 1;
        d->position[i] = 0;
    }
    for (int32_t i = kQoLzRootBase; i < kQoLzParentCount; ++i)
        d->parent[i] = 0;
    // Chains the free nodes 1, 2, 3 and so on through next; 0 ends the chain, and freeNode is its
    // head.
    for (int32_t i = 1; i < kQoLzWindowSize - 1; ++i)
        d->next[i] = uint16_t(i + 1);
    d->next[kQoLzWindowSize - 1] = 0;
    // Empties the hash chains, 0 again meaning no node.
    for (int32_t i = kQoLzHashBase; i < kQoLzNextCount; ++i)
        d->next[i] = 0;
    d->freeNode = 1;
}

namespace {

bool validLink(int32_t q, int32_t c) { return q >= 0 && q < kQoLzNodeCount && c >= 0 && c < 256; }

}  // namespace

int32_t QoLzFindChild(QoLzDictionary* d, int32_t q, int32_t c) {
    if (!validLink(q, c))
        return 0;
    return QoLzFindChildOn(d, q, q + c * 16 + kQoLzHashBase);
}

void QoLzMakeChild(QoLzDictionary* d, int32_t q, int32_t c, int32_t r) {
    // Node 0 is refused because 0 is the null link.
    if (!validLink(q, c) || r <= 0 || r >= kQoLzParentCount)
        return;
    QoLzMakeChildOn(d, q, q + c * 16 + kQoLzHashBase, r);
}

// ---------------------------------------------------------------------------
// Driver

int32_t QoLzSetEnabled(int32_t enabled) { return g_enabled.exchange(enabled); }

int32_t QoLzGetEnabled() { return g_enabled.load(); }

// Returns outputSize on success, 0 when switched off or when no output is asked for, and -1 on
// failure. Pieces copied before a failure stay in the output.
int32_t QoLzDecode(QoLzStream* s, const uint8_t* input, uint8_t* output, int32_t inputSize,
                   int32_t outputSize) {
    if (!g_enabled.load(std::memory_order_relaxed) || outputSize <= 0)
        return 0;
    s->input = input;
    s->inputLeft = input && inputSize > 0 ? inputSize : 0;
    s->output = output;
    s->outputEnd = output ? output + outputSize : nullptr;
    s->failed = 0;
    s->error[0] = '\0';
    if (!output || !s->decodeStep) {
        QoLzFatal(s, output ? "no decode step" : "no output");
        return -1;
    }
    // Must follow the input assignments, since it already draws the first 32 bits.
    QoLzInitGetBits(s);
    s->blockLeft = 0;
    s->matchLeft = 0;
    s->matchFrom = 0;
    int32_t total = 0;
    for (int32_t remaining = outputSize; remaining > 0;) {
        const int32_t n = remaining < kQoLzPieceSize ? remaining : kQoLzPieceSize;
        if (!s->decodeStep(s, n) || s->failed) {
            if (!s->failed)
                QoLzFatal(s, "decode step failed");
            return -1;
        }
        // Each step leaves its n bytes at the start of the window, so they are copied out before
        // the next step runs.
        std::memcpy(output + total, s->window, size_t(n));
        remaining -= n;
        total += n;
    }
    return total;
}
