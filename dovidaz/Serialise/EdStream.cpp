/*
 * Moves values, strings and nested tagged chunks between memory and a file, with the same set of
 * calls for both directions. Strings, chunk headers and plain values pass through Transfer, which
 * on input first asks Holds whether they are there and in bit mode hands each value to ReadBits or
 * WriteBits. Those two work on bitCount and bitBuffer, so code that moves the file position must
 * keep both in step with it. Chunks form a stack that BeginChunk pushes and EndChunk pops; input
 * measures reads against the innermost one. Open comes first, as it resets this state and handles
 * the version header.
 */
#include "dovidaz/Serialise/EdStream.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "editor streams store values in memory order, which must be little-endian");

char g_edStreamEmptyString[1] = {'\0'};

namespace {

constexpr char kEdStreamInfoTag[] = "StreamInfo";
constexpr char kEdStreamNullText[] = "(NULL)";

// Mask of the low bits: 3 gives 0x07, and 8 or more gives 0xFF, since the callers work on one byte
// at a time.
int32_t EdStream_lowMask(int32_t bits) { return bits >= 8 ? 0xFF : (1 << bits) - 1; }

}  // namespace

// ---------------------------------------------------------------------------
// EdStream

EdStream::~EdStream() = default;

// Defaults for the direction a stream lacks: WriteBits on an input stream or ReadBits on an output
// stream moves nothing.
int32_t EdStream::WriteBits(const void*, int32_t) { return 0; }
int32_t EdStream::ReadBits(void*, int32_t, int32_t) { return 0; }
uint8_t EdStream::ReadByte() { return 0; }
void EdStream::WriteByte(uint8_t) {}
int64_t EdStream::ChunkBytesLeft() { return 0; }

// A width narrows a value but does not widen it: with bitWidth 12 a two-byte value takes 12 bits
// and a one-byte value still takes 8.
int32_t EdStream::ValueBits(int32_t size) const {
    const int32_t natural = size * 8;
    return bitWidth > 0 && bitWidth < natural ? bitWidth : natural;
}

void EdStream::StartOpen(int32_t streamMode) {
    mode = streamMode;
    open = 1;
    failed = 0;
    if (bitMode) {
        bitBuffer = 0;
        bitCount = 0;
        bitWidth = 0;
    }
}

void EdStream::Refuse(const char* what) {
    QO_WARNING("editor stream: %s", what);
    failed = 1;
}

// ---------------------------------------------------------------------------
// Input

bool EdInputStream::Holds(int64_t count, int32_t size) {
    // count is 64 bits wide, so the product cannot overflow here, and the INT32_MAX bound lets
    // Transfer multiply size by count in 32 bits afterwards.
    if (count < 0 || size < 0 || count * size > INT32_MAX)
        return false;
    const int64_t left = BytesLeft();
    if (!bitMode)
        return count * size <= left;
    // Bits still unread in the byte the bit buffer holds.
    const int64_t buffered = (bitCount & 7) ? 8 - (bitCount & 7) : 0;
    // With bitWidth 1, bitCount 13 and one byte left, 8 + 3 = 11 one-byte values still fit.
    return count * ValueBits(size) <= left * 8 + buffered;
}

int32_t EdInputStream::ReadStringLength() {
    int32_t length = 0;
    if (Transfer(&length, 4, 1) == 0)
        return 0;  // refused (and reported) by the read
    if (length < 1 || !Holds(length, 1)) {
        Refuse("a string length below 1 or beyond the bytes left");
        return 0;
    }
    return length;
}

int32_t EdInputStream::SerialiseStringBuf(char* buffer, int32_t capacity) {
    // Emptied before anything is read, so that a refused length still leaves a terminated string.
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    const int32_t length = ReadStringLength();
    if (length == 0)
        return 0;
    if (!buffer || capacity <= 0) {
        // With nowhere to put them, the characters are still passed over, so that the next value
        // is read from the right place.
        Skip(1, length);
        return 0;
    }
    if (length <= capacity) {
        Transfer(buffer, 1, length);
        buffer[length - 1] = '\0';  // a stored string ends with its zero
        return length;
    }
    // With capacity 4 and a stored "hello" (length 6), three characters are read, the zero goes
    // into buffer[3], the other three bytes are skipped and 4 is returned.
    Transfer(buffer, 1, capacity - 1);
    buffer[capacity - 1] = '\0';
    Skip(1, length - (capacity - 1));
    return capacity;
}

int32_t EdInputStream::SerialiseNewString(char** string) {
    *string = g_edStreamEmptyString;
    const int32_t length = ReadStringLength();
    if (length == 0)
        return 0;
    char* block = stringAllocator
                      ? static_cast<char*>(stringAllocator->AllocMem(length < 8 ? 8 : length, 4))
                      : nullptr;
    if (!block) {
        Refuse("no string allocator block for a string");
        Skip(1, length);
        return 0;
    }
    Transfer(block, 1, length);
    block[length - 1] = '\0';
    *string = block;
    return length;
}

int32_t EdInputStream::SerialiseString(char** string, int32_t capacity) {
    // The shared empty string is a single byte and must not be taken for a buffer of the given
    // capacity, so it gets a new block just as null does. *string must be initialised before the
    // call.
    if (*string && *string != g_edStreamEmptyString)
        return SerialiseStringBuf(*string, capacity);
    return SerialiseNewString(string);
}

int32_t EdInputStream::ReadBits(void* destination, int32_t bytes, int32_t bits) {
    if (bytes <= 0 || !destination)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memset(out, 0, size_t(bytes));
    if (bits > bytes * 8)
        bits = bytes * 8;
    int32_t done = 0;
    for (int32_t i = 0; done < bits; ++i) {
        const int32_t width = bits - done < 8 ? bits - done : 8;
        uint32_t value = 0;
        for (int32_t need = width; need > 0;) {
            const int32_t used = bitCount & 7;
            // A new byte is fetched only when a bit of it is needed; fetching earlier would move
            // the file position past a byte still unused.
            if (used == 0)
                bitBuffer = ReadByte();
            const int32_t avail = 8 - used;
            const int32_t take = need < avail ? need : avail;
            // The highest unread bits are appended below those already in value. With bitCount 6
            // and width 4, the last two bits of the buffer come first, then the top two of the
            // next byte.
            value = (value << take) |
                    ((uint32_t(bitBuffer) >> (avail - take)) & uint32_t(EdStream_lowMask(take)));
            need -= take;
            bitCount += take;
        }
        out[i] = uint8_t(value);
        done += width;
    }
    return bits;
}

// ---------------------------------------------------------------------------
// Output

int32_t EdOutputStream::WriteString(const char* text, int32_t capacity) {
    if (!text) {
        // The capacity is dropped so that the placeholder is written whole, whatever the size of
        // the caller's buffer.
        text = kEdStreamNullText;
        capacity = 0;
    }
    // One place is kept for the zero: capacity 4 turns "hello" into length 4 and "hel", which a
    // reader with the same capacity takes without cutting.
    const int32_t chars =
        capacity > 0 ? int32_t(strnlen(text, size_t(capacity - 1))) : int32_t(std::strlen(text));
    int32_t length = chars + 1;
    char zero = '\0';
    int32_t moved = Transfer(&length, 4, 1);
    moved += Transfer(const_cast<char*>(text), 1, chars);
    moved += Transfer(&zero, 1, 1);
    return moved;
}

int32_t EdOutputStream::SerialiseStringBuf(char* buffer, int32_t capacity) {
    return WriteString(buffer, capacity);
}

int32_t EdOutputStream::SerialiseNewString(char** string) { return WriteString(*string, 0); }

int32_t EdOutputStream::SerialiseString(char** string, int32_t capacity) {
    return WriteString(*string, capacity);
}

int32_t EdOutputStream::WriteBits(const void* source, int32_t bits) {
    if (bits <= 0 || !source)
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    int32_t done = 0;
    for (int32_t i = 0; done < bits; ++i) {
        const int32_t width = bits - done < 8 ? bits - done : 8;
        const uint32_t value = in[i] & uint32_t(EdStream_lowMask(width));
        for (int32_t left = width; left > 0;) {
            const int32_t room = 8 - (bitCount & 7);
            const int32_t take = left < room ? left : room;
            // The 3-bit value 5 (101) at bitCount 6 puts 10 into the last two bits, writes the
            // byte, and starts the next one with 0x80.
            const uint32_t part = (value >> (left - take)) & uint32_t(EdStream_lowMask(take));
            bitBuffer = uint8_t(bitBuffer | (part << (room - take)));
            left -= take;
            bitCount += take;
            if ((bitCount & 7) == 0) {
                WriteByte(bitBuffer);
                // Bits are merged with OR, so old ones left here would show up in the next byte.
                bitBuffer = 0;
            }
        }
        done += width;
    }
    return bits;
}

// ---------------------------------------------------------------------------
// File input

EdFileInputStream::~EdFileInputStream() = default;

void EdFileInputStream::Open(int32_t handle) {
    StartOpen(kEdStreamModeInput);
    file = handle;
    depth = 0;
    tagCursor = 0;
    version = 0;
    // BeginChunk reads the file handle and the chunk stack, so both are set before it. If the
    // first chunk has another tag, it steps back and leaves that chunk for the caller.
    if (BeginChunk(kEdStreamInfoTag)) {
        int32_t stored = 0;
        Transfer(&stored, 4, 1);
        version = stored;
        EndChunk();
    }
}

void EdFileInputStream::Close() {
    file = 0;
    open = 0;
    depth = 0;
    tagCursor = 0;
}

// The innermost chunk is enough to look at, because BeginChunk accepts a chunk only when it ends
// within the one around it.
int64_t EdFileInputStream::Limit() {
    if (depth > 0)
        return chunks[depth - 1].start + chunks[depth - 1].size;
    return QoFileGetLength(file);
}

int64_t EdFileInputStream::BytesLeft() {
    if (!file)
        return 0;
    const int64_t left = Limit() - QoFileTell(file);
    return left > 0 ? left : 0;
}

// bitBuffer holds a byte the file position has already passed, so position and bit state have to
// go back together.
void EdFileInputStream::Rewind(int64_t position, int32_t count, uint8_t buffer) {
    QoFileSeek(file, position, 0);
    bitCount = count;
    bitBuffer = buffer;
}

// Does no range check of its own; Transfer and Skip ask Holds before they draw bits through here.
uint8_t EdFileInputStream::ReadByte() { return file ? QoFileReadChar(file) : 0; }

int32_t EdFileInputStream::Transfer(void* buffer, int32_t size, int32_t count) {
    if (!file || !buffer || size <= 0 || count <= 0)
        return 0;
    if (!Holds(count, size)) {
        Refuse("a read past the end of its chunk or file");
        return 0;
    }
    if (!bitMode)
        return QoFileRead(file, buffer, size * count);
    int32_t moved = 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // Each value starts at its own element, and a narrow width leaves its upper bits zero. Three
    // two-byte values at width 12 return 36.
    for (int32_t i = 0; i < count; ++i)
        moved += ReadBits(bytes + int64_t(i) * size, size, ValueBits(size));
    return moved;
}

int32_t EdFileInputStream::Skip(int32_t size, int32_t count) {
    if (!file || size <= 0 || count <= 0)
        return 0;
    if (!Holds(count, size)) {
        Refuse("a skip past the end of its chunk or file");
        return 0;
    }
    if (!bitMode) {
        const int64_t bytes = int64_t(size) * count;
        QoFileSeek(file, bytes, 1);
        return int32_t(bytes);
    }
    int32_t moved = 0;
    uint8_t scratch;
    // A seek would leave bitBuffer behind, so the bits are read and dropped; a 12-bit value goes
    // as 8 and then 4.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t left = ValueBits(size); left > 0; left -= 8)
            moved += ReadBits(&scratch, 1, left < 8 ? left : 8);
    }
    return moved;
}

// Nothing is pushed until all tests have passed, and each failure after the position is noted
// rewinds, so a caller can try one tag after another at the same place.
const char* EdFileInputStream::BeginChunk(const char* tag) {
    if (!file)
        return nullptr;
    const int64_t start = QoFileTell(file);
    const int32_t startCount = bitCount;
    const uint8_t startBuffer = bitBuffer;
    // Chunks start on a byte: bits left in the current byte are padding.
    if (bitMode)
        bitCount = (bitCount + 7) & ~7;
    // At the end of the enclosing chunk (or of the file) there are no more.
    if (start >= Limit()) {
        Rewind(start, startCount, startBuffer);
        return nullptr;
    }
    // Whatever fails before the tag is known is no chunk of the expected tag;
    // asked for any chunk, it is a broken one.
    auto notThere = [&](const char* why) -> const char* {
        Rewind(start, startCount, startBuffer);
        if (!tag)
            Refuse(why);
        return nullptr;
    };
    int32_t size = 0;
    int32_t tagLength = 0;
    if (!Holds(2, 4))
        return notThere("a chunk header cut short");
    Transfer(&size, 4, 1);
    Transfer(&tagLength, 4, 1);
    if (tagLength < 1 || !Holds(tagLength, 1))
        return notThere("a chunk tag length below 1 or beyond the bytes left");
    const int32_t kept = tagLength < kEdStreamTagKept ? tagLength : kEdStreamTagKept;
    char read[kEdStreamTagKept + 1];
    Transfer(read, 1, kept);
    read[kept] = '\0';
    if (tagLength > kept)
        Skip(1, tagLength - kept);
    // The tag is compared before the size is judged, so a chunk with another tag is no failure
    // even when its size is wrong.
    if (tag && QoStrICmp(tag, read) != 0) {
        Rewind(start, startCount, startBuffer);
        return nullptr;
    }
    auto refuse = [&](const char* why) -> const char* {
        Rewind(start, startCount, startBuffer);
        Refuse(why);
        return nullptr;
    };
    // "StreamInfo" takes 11 bytes with its zero, so its chunk is at least 19 long, and 23 with the
    // version.
    if (int64_t(size) < 8 + int64_t(tagLength))
        return refuse("a chunk size smaller than its header");
    if (start + size > Limit())
        return refuse("a chunk reaching past its enclosing chunk or the file");
    if (depth >= kEdStreamMaxChunks)
        return refuse("more than 32 open chunks");
    // A tag kept at 32 bytes takes 33 here: seven nested ones (231) fit and an eighth (264) is
    // refused.
    if (tagCursor + kept + 1 > kEdStreamTagBuffer)
        return refuse("chunk tags overflowing the tag buffer");
    char* stored = tagBuffer + tagCursor;
    std::memcpy(stored, read, size_t(kept) + 1);
    lastHeader = {start, size, tagCursor};
    chunks[depth++] = lastHeader;
    tagCursor += kept + 1;
    return stored;
}

void EdFileInputStream::EndChunk() {
    if (depth == 0)
        return;
    const Chunk chunk = chunks[--depth];
    const int64_t end = chunk.start + chunk.size;
    if (file && QoFileTell(file) != end)
        QoFileSeek(file, end, 0);
    // Bits left in a byte of the body are not the next chunk's.
    if (bitMode)
        bitCount = (bitCount + 7) & ~7;
    tagCursor = chunk.tagCursor;
}

// ---------------------------------------------------------------------------
// File output

EdFileOutputStream::~EdFileOutputStream() = default;

void EdFileOutputStream::Open(int32_t handle) {
    StartOpen(kEdStreamModeOutput);
    file = handle;
    depth = 0;
    tagUsed = 0;
    refusedDepth = 0;
    version = kEdStreamVersion;
    BeginChunk(kEdStreamInfoTag);
    int32_t written = version;
    Transfer(&written, 4, 1);
    EndChunk();
}

void EdFileOutputStream::Close() {
    // Has to run while file is still set, or WriteByte would drop the last bits. Chunks must be
    // ended before closing, as only EndChunk fills in their sizes.
    PadToByte();
    file = 0;
    open = 0;
    depth = 0;
    tagUsed = 0;
    refusedDepth = 0;
}

void EdFileOutputStream::PadToByte() {
    if (!bitMode || (bitCount & 7) == 0)
        return;
    WriteByte(bitBuffer);
    bitBuffer = 0;
    bitCount = (bitCount + 7) & ~7;
}

void EdFileOutputStream::WriteByte(uint8_t value) {
    if (file)
        QoFileWrite(file, &value, 1);
}

int32_t EdFileOutputStream::Skip(int32_t, int32_t) { return 0; }

int32_t EdFileOutputStream::Transfer(void* buffer, int32_t size, int32_t count) {
    if (!file || !buffer || size <= 0 || count <= 0)
        return 0;
    if (int64_t(size) * count > INT32_MAX) {
        Refuse("a write of more than 2 GB");
        return 0;
    }
    if (!bitMode)
        return QoFileWrite(file, buffer, size * count);
    int32_t moved = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i)
        moved += WriteBits(bytes + int64_t(i) * size, ValueBits(size));
    return moved;
}

const char* EdFileOutputStream::BeginChunk(const char* tag) {
    if (!file)
        return nullptr;
    const char* text = tag ? tag : kEdStreamNullText;
    const int32_t length = int32_t(std::strlen(text));
    // A reader keeps each open chunk's tag and its zero, plus one more zero.
    const int32_t space = length + 2;
    // The longest tag accepted has 31 characters, which with its zero fills the 32 bytes a reader
    // keeps.
    if (refusedDepth > 0 || depth >= kEdStreamMaxChunks || length >= kEdStreamTagKept ||
        tagUsed + space > kEdStreamTagBuffer) {
        if (refusedDepth == 0)
            Refuse("a chunk no reader could open (over 32 deep, or its tag too long)");
        // Chunks begun inside a refused one are refused and counted without another warning, so
        // that each EndChunk still pairs with its own BeginChunk.
        ++refusedDepth;
        return nullptr;
    }
    PadToByte();
    const int64_t start = QoFileTell(file);
    starts[depth] = start;
    tagSpace[depth] = space;
    ++depth;
    tagUsed += space;
    // This only holds the place of the size field; EndChunk overwrites it.
    int32_t placeholder = int32_t(start);
    Transfer(&placeholder, 4, 1);
    WriteString(text, 0);
    return tag;
}

void EdFileOutputStream::EndChunk() {
    if (refusedDepth > 0) {
        --refusedDepth;
        return;
    }
    if (depth == 0 || !file)
        return;
    --depth;
    tagUsed -= tagSpace[depth];
    // Padded before the end is taken, so that the last partial byte counts as part of the body.
    PadToByte();
    const int64_t start = starts[depth];
    const int64_t end = QoFileTell(file);
    const int32_t size = int32_t(end - start);
    QoFileSeek(file, start, 0);
    // Written straight to the file, past the bit packer, so that the bit state stays as it is; the
    // seek after it lets the next write append.
    QoFileWrite(file, &size, 4);
    QoFileSeek(file, end, 0);
}
