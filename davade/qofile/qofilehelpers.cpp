/*
 * Stores engine data through the file layer: a byte buffer with its length in front, key curves in
 * two forms, and a listing of the characters used by the current text table. Curves and the
 * listing are put together in stack buffers before their file is opened, and the function that
 * opens it also closes it. The buffer write and the curve read work on a handle that stays the
 * caller's to close. Writing stops at the first short count, while reading either gets every byte
 * or fails.
 */
#include "davade/qofile/qofilehelpers.h"

#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"
#include "davade/qofile/qofile.h"
#include "davade/qomath/qocurve.h"

#include <cstdio>
#include <cstring>

namespace {

// Writes all `count` bytes in pieces the file layer takes; the bytes written.
int64_t FileHelpersWriteAll(int32_t handle, const uint8_t* bytes, uint64_t count) {
    // QoFileWrite takes a signed 32-bit count, so a larger length must be split. The longest byte
    // buffer, 4294967295 bytes, goes out as three full pieces and one of 1 GiB less a byte.
    constexpr uint64_t kPiece = 0x40000000;  // 1 GiB
    uint64_t done = 0;
    while (done < count) {
        const uint64_t n = count - done < kPiece ? count - done : kPiece;
        const int32_t w = QoFileWrite(handle, bytes + done, int32_t(n));
        if (w <= 0)
            break;
        done += uint64_t(w);
        // A short write means the target takes no more, as with a memory file at its end, so the
        // loop gives the count so far.
        if (uint64_t(w) < n)
            break;
    }
    return int64_t(done);
}

// Reads exactly `count` bytes; false when the file ends (or fails) first.
bool FileHelpersReadAll(int32_t handle, void* buffer, int32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const int32_t r = QoFileRead(handle, at + done, count - done);
        if (r <= 0)
            return false;
        done += r;
    }
    return true;
}

void FileHelpersPutLE32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t FileHelpersLE32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Counts 2..8 and strictly increasing keys (NaN keys fail).
bool FileHelpersCurveValid(const QoKeyCurve& c) {
    if (c.count < 2 || c.count > kQoKeyCurveMaxKeys)
        return false;
    // The test is a negated "greater than" because comparisons with NaN are false; "less or equal"
    // would let NaN through. The count was checked first, which keeps the index inside the keys.
    for (int i = 1; i < c.count; ++i)
        if (!(c.keys[i] > c.keys[i - 1]))
            return false;
    return true;
}

int32_t FileHelpersCurveWrite(const QoKeyCurve* curve, const char* name, uint32_t version) {
    if (!curve || !name)
        return 0;
    // Sized for version 1, the longer form; version 2 leaves the sample part unused and unwritten.
    uint8_t image[4 + sizeof(QoKeyCurve) + kQoCurveFileSamples * sizeof(float)];
    uint32_t size = 4 + sizeof(QoKeyCurve);
    FileHelpersPutLE32(image, version);
    std::memcpy(image + 4, curve, sizeof(QoKeyCurve));
    if (version == 1) {
        float samples[kQoCurveFileSamples];
        QoKeyCurveResample(curve, samples, kQoCurveFileSamples);
        std::memcpy(image + size, samples, sizeof samples);
        size += sizeof samples;
    }
    const int32_t handle = QoFileOpen(name, kQoFileModeWrite);
    if (!handle)
        return 0;
    const int64_t written = FileHelpersWriteAll(handle, image, size);
    QoFileClose(handle);
    return written == int64_t(size) ? 1 : 0;
}

// Character dump output: the byte-order mark, 512 codes and the texts.
constexpr int32_t kFileHelpersDumpUnits = 1 + kQoCharDumpMaxCodes + 128;

struct FileHelpersDump {
    char16_t units[kFileHelpersDumpUnits];
    int32_t count;

    void Put(char16_t c) {
        // Units beyond the array are dropped, so an overlong text is cut and never overruns.
        if (count < kFileHelpersDumpUnits)
            units[count++] = c;
    }
    void PutText(const char* text) {
        for (; *text; ++text)
            Put(char16_t(uint8_t(*text)));
    }
};

void FileHelpersMark(uint8_t* bitmap, char16_t c) {
    // One bit per code, lowest bit first: 'A' (0x41) sets bit 1 of byte 8. Codes past the end of
    // the bitmap are ignored.
    const uint32_t byte = uint32_t(c) >> 3;
    if (byte < uint32_t(kQoCharDumpBitmapBytes))
        bitmap[byte] |= uint8_t(1u << (c & 7));
}

}  // namespace

// ---------------------------------------------------------------------------

int64_t QoByteBufferWrite(const QoByteBuffer* buffer, int32_t handle) {
    if (!buffer)
        return 0;
    const auto start = reinterpret_cast<uintptr_t>(buffer->start);
    const auto end = reinterpret_cast<uintptr_t>(buffer->end);
    // Two null pointers pass as an empty buffer: four zero bytes are written and the result is 4.
    if (end < start || (!start && end))
        return 0;
    const uint64_t length = uint64_t(end - start);
    if (length > UINT32_MAX)
        return 0;
    // The length goes out high byte first, unlike the curve version word: 300 becomes 0, 0, 1, 44.
    const uint8_t word[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                             uint8_t(length)};
    const int64_t head = FileHelpersWriteAll(handle, word, 4);
    if (head < 4)
        return head;
    return head + FileHelpersWriteAll(handle, buffer->start, length);
}

int32_t QoCurveFileWrite(const QoKeyCurve* curve, const char* name) {
    return FileHelpersCurveWrite(curve, name, 1);
}

int32_t QoCurveFileWrite2(const QoKeyCurve* curve, const char* name) {
    return FileHelpersCurveWrite(curve, name, 2);
}

int32_t QoCurveFileRead(QoKeyCurve* curve, int32_t handle) {
    if (!curve || handle == 0)
        return 0;
    uint8_t word[4];
    if (!FileHelpersReadAll(handle, word, 4))
        return 0;
    // The version is compared as signed, so 0 and words with the top bit set (0xFFFFFFFF is -1)
    // take the old block path along with 1.
    const auto version = int32_t(FileHelpersLE32(word));
    QoKeyCurve record{};
    if (version > 1) {
        if (!FileHelpersReadAll(handle, &record, sizeof record))
            return 0;
    } else {
        uint8_t block[kQoCurveFileOldBlockBytes];
        if (!FileHelpersReadAll(handle, block, sizeof block))
            return 0;
        // The record's words 1..22 are keys, values and the six factors.
        float words[22] = {};
        // The old block keeps type and count in the first two bytes of its word 16, keys from word
        // 17, values from word 49 and factors from word 81. Just four factors are copied; the last
        // two stay 0.
        std::memcpy(&words[0], block + 17 * 4, 8 * 4);
        std::memcpy(&words[8], block + 49 * 4, 8 * 4);
        std::memcpy(&words[16], block + 81 * 4, 4 * 4);
        std::memcpy(&record.type, block + 16 * 4, 1);
        std::memcpy(&record.count, block + 16 * 4 + 1, 1);
        std::memcpy(reinterpret_cast<uint8_t*>(&record) + 4, words, sizeof words);
    }
    // Checked on the local record, so a refused file leaves the caller's curve untouched, though
    // the handle has already moved on.
    if (!FileHelpersCurveValid(record))
        return 0;
    *curve = record;
    return 1;
}

int32_t QoTextTableCharDump(const char* name, uint8_t* bitmap, int32_t report) {
    if (!name || !bitmap)
        return 0;
    std::memset(bitmap, 0, kQoCharDumpBitmapBytes);
    FileHelpersDump dump;
    dump.count = 0;
    const QoTextTable* table = QoTextGetTable(QoTextGetCurrentSlot());
    const bool wide = QoTextGetWide() == 1;
    // Without a table or entries the loop makes no pass, and a listing with no codes is still
    // written.
    for (int32_t row = 0; table && table->entries && row < table->count; ++row) {
        const void* text = table->entries[row].text;
        if (!text)
            continue;
        if (wide) {
            for (const auto* u = static_cast<const char16_t*>(text); *u; ++u)
                FileHelpersMark(bitmap, *u);
        } else {
            for (const char* p = static_cast<const char*>(text); *p;) {
                char16_t c = 0;
                p = QoUtf8DecodeChar(&c, p);
                FileHelpersMark(bitmap, c);
            }
        }
    }
    dump.Put(0xFEFF);
    int32_t codes = 0;
    bool tooMany = false;
    constexpr uint32_t kLast = 8u * kQoCharDumpBitmapBytes - 1;  // below 0xFFFE
    for (uint32_t c = 0; c <= kLast; ++c) {
        if (!(bitmap[c >> 3] & (1u << (c & 7))))
            continue;
        // Tested before adding, so exactly 512 codes pass and the 513th sets the flag. The first
        // 512 stay in the listing, ahead of the warning text.
        if (codes == kQoCharDumpMaxCodes) {
            tooMany = true;
            break;
        }
        dump.Put(char16_t(c));
        ++codes;
    }
    if (tooMany) {
        dump.PutText(" [over 512 unique chars - too many!]");
    } else {
        char line[32];
        std::snprintf(line, sizeof line, " [%d unique chars] ", codes);
        dump.PutText(line);
    }
    if (report)
        dump.PutText(" [no missing chars]");
    // The bitmap is complete by now, so the caller can use it even when the open fails and 0 comes
    // back.
    const int32_t handle = QoFileOpen(name, kQoFileModeWrite);
    if (!handle)
        return 0;
    uint8_t bytes[2 * kFileHelpersDumpUnits];
    for (int32_t i = 0; i < dump.count; ++i) {
        // Low byte first whatever the host's byte order, so the mark 0xFEFF lands in the file as
        // FF FE.
        bytes[2 * i] = uint8_t(dump.units[i]);
        bytes[2 * i + 1] = uint8_t(dump.units[i] >> 8);
    }
    FileHelpersWriteAll(handle, bytes, uint64_t(2 * dump.count));
    QoFileClose(handle);
    return 1;
}
