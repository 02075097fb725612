// Editor streams: the chunked binary format of level-editor files,
// character-system object files and saved level state.
//
// Byte format (little-endian):
//   chunk   int32 size (every byte from the size field to the end of the
//           body), the tag as a string, then the body: plain data and
//           further chunks in any mix
//   string  int32 length including the terminating zero, then that many
//           bytes; a null string is written as "(NULL)"
//   header  every stream begins with a chunk "StreamInfo" holding the int32
//           version; writers write 18, a stream without it reads as 0
// In bit mode every value goes through the bit packer: a value of n bytes
// takes the stream's bit width (8 n bits when none is set), its full bytes
// first and then the low bits of the next one, packed most significant bit
// first with no padding between values; the last partial byte is written,
// padded with zero bits, when the stream closes. Chunks start and end on a
// byte: a partial byte is padded there too, on both sides.
//
// One serialisation routine serves both directions: it calls the same
// operations on an input or an output stream and tests `mode` where the two
// differ. Streams are outside input: a reader refuses what does not fit (a
// chunk whose size is below its header or runs past its enclosing chunk or
// the file, a string whose length is below 1 or beyond the bytes left, a read
// or skip past them, a 33rd open chunk, a tag overflowing the tag buffer). A
// refusal warns, leaves the destination unchanged (strings empty), sets
// `failed` and moves nothing. Writers refuse the chunks a reader would.
#pragma once

#include <cstdint>

class EdClassInfo;
class MemoryManager;

enum : int32_t {
    kEdStreamVersion = 18,  // what writers write
    kEdStreamModeInput = 1,
    kEdStreamModeOutput = 2,
    kEdStreamMaxChunks = 32,   // open chunks on either side
    kEdStreamTagBuffer = 256,  // tags of all open input chunks, each kept + 1 bytes
    kEdStreamTagKept = 32,     // bytes of a stored tag a reader keeps (its zero included)
};

enum : int32_t {
    kEdStreamFlagMakeStubs = 1 << 1,   // the class editor makes stub classes for unknown classes
    kEdStreamFlagNoChildren = 1 << 2,  // object bodies are read without their child objects
};

class EdStream {
public:
    EdStream() = default;
    explicit EdStream(MemoryManager* strings) : stringAllocator(strings) {}
    EdStream(MemoryManager* strings, MemoryManager* objects)
        : stringAllocator(strings), objectAllocator(objects) {}
    virtual ~EdStream();
    EdStream(const EdStream&) = delete;
    EdStream& operator=(const EdStream&) = delete;

    // Every transfer gives the bytes it moved (bits in bit mode and for the
    // bit operations); 0 when it moved nothing.
    virtual int32_t Skip(int32_t size, int32_t count) = 0;
    virtual int32_t Transfer(void* buffer, int32_t size, int32_t count) = 0;
    // A buffer of the given capacity when *string holds one, else a new
    // string (SerialiseNewString).
    virtual int32_t SerialiseString(char** string, int32_t capacity) = 0;
    // Input: a new block of the string allocator (at least 8 bytes).
    virtual int32_t SerialiseNewString(char** string) = 0;
    // Input: a longer string keeps its first capacity - 1 characters, and the
    // stream is left after the whole of it.
    virtual int32_t SerialiseStringBuf(char* buffer, int32_t capacity) = 0;
    // Output: writes a header; returns the tag. Input: enters the next chunk
    // when its tag equals the expected one (without case; any tag when none
    // is expected) and returns its tag, valid until the chunk is left; null,
    // with the position unchanged, at the end of the enclosing chunk or the
    // file, or for another tag.
    virtual const char* BeginChunk(const char* tag) = 0;
    // Output: patches the size. Input: moves to the chunk's end. Nothing
    // without an open chunk.
    virtual void EndChunk() = 0;
    virtual int32_t WriteBits(const void* source, int32_t bits);
    // Clears the bytes, then fills them with the bits (bits of a last
    // partial byte in its low part).
    virtual int32_t ReadBits(void* destination, int32_t bytes, int32_t bits);
    virtual uint8_t ReadByte();
    virtual void WriteByte(uint8_t value);
    // Input: the bytes from the position to the end of the innermost open
    // chunk (or of the file). Output: 0.
    virtual int64_t ChunkBytesLeft();

    // Selects bit mode; before opening.
    void SetBitMode(int32_t flag) { bitMode = flag ? 1 : 0; }
    bool IsReading() const { return mode == kEdStreamModeInput; }
    bool IsWriting() const { return mode == kEdStreamModeOutput; }

    int32_t version = kEdStreamVersion;
    int32_t mode = 0;
    int32_t flags = 0;
    int32_t loaderValue = -1;  // copied by readers into the objects they create
    int32_t layerFilter = -1;  // a class passes when its layer index equals it
    const char* textFilter = nullptr;
    const EdClassInfo* classFilter = nullptr;
    // Writing: the top-level objects written (ObjectSelection): their
    // "LEDFile" slot (-1 any) and one object (null any).
    int32_t sceneFilter = -1;
    const void* objectFilter = nullptr;
    int32_t reserved = 0;
    int32_t bitMode = 0;
    int32_t bitWidth = 0;  // 0: each value's natural width
    int32_t bitCount = 0;  // bits transferred since the stream was opened
    uint8_t bitBuffer = 0;
    int32_t open = 0;
    MemoryManager* stringAllocator = nullptr;
    MemoryManager* objectAllocator = nullptr;
    int32_t failed = 0;  // set by every refusal until the stream is opened again

protected:
    // Bits a value of `size` bytes takes in bit mode.
    int32_t ValueBits(int32_t size) const;
    // The common part of opening: the mode, open, not failed, and in bit
    // mode an empty bit buffer with no bits counted and no width.
    void StartOpen(int32_t streamMode);
    // Warns and marks the stream failed.
    void Refuse(const char* what);
};

// The empty string stored by a refused SerialiseNewString. It is no block of
// any allocator: never free it.
extern char g_edStreamEmptyString[1];

class EdInputStream : public EdStream {
public:
    using EdStream::EdStream;

    int32_t SerialiseString(char** string, int32_t capacity) override;
    int32_t SerialiseNewString(char** string) override;
    int32_t SerialiseStringBuf(char* buffer, int32_t capacity) override;
    int32_t ReadBits(void* destination, int32_t bytes, int32_t bits) override;
    int64_t ChunkBytesLeft() override { return BytesLeft(); }

protected:
    // Bytes from the position to the end of the enclosing chunk or the file.
    virtual int64_t BytesLeft() = 0;
    // Whether count values of `size` bytes are there to be read.
    bool Holds(int64_t count, int32_t size);
    // The int32 length of a string, or 0 when it is refused.
    int32_t ReadStringLength();
};

class EdOutputStream : public EdStream {
public:
    using EdStream::EdStream;

    int32_t SerialiseString(char** string, int32_t capacity) override;
    int32_t SerialiseNewString(char** string) override;
    // Writes the buffer's characters (at most capacity - 1 of them when the
    // capacity is above 0) and a zero.
    int32_t SerialiseStringBuf(char* buffer, int32_t capacity) override;
    int32_t WriteBits(const void* source, int32_t bits) override;

protected:
    int32_t WriteString(const char* text, int32_t capacity);
};

class EdFileInputStream : public EdInputStream {
public:
    struct Chunk {
        int64_t start;
        int32_t size;
        int32_t tagCursor;  // the tag buffer's cursor before the tag
    };

    using EdInputStream::EdInputStream;
    ~EdFileInputStream() override;

    // Reads from the handle's position (the caller opens and later closes
    // the handle): version 0, then the "StreamInfo" chunk when it is there.
    void Open(int32_t handle);
    // Forgets the handle and the open chunks.
    void Close();

    int32_t Skip(int32_t size, int32_t count) override;
    int32_t Transfer(void* buffer, int32_t size, int32_t count) override;
    const char* BeginChunk(const char* tag) override;
    void EndChunk() override;
    uint8_t ReadByte() override;

    Chunk chunks[kEdStreamMaxChunks] = {};
    int32_t depth = 0;
    char tagBuffer[kEdStreamTagBuffer] = {};
    int32_t tagCursor = 0;
    Chunk lastHeader = {};
    int32_t file = 0;

protected:
    int64_t BytesLeft() override;

private:
    // The end of the innermost open chunk, or the file's length.
    int64_t Limit();
    // Back to a position noted before, with the bit state of that moment.
    void Rewind(int64_t position, int32_t count, uint8_t buffer);
};

class EdFileOutputStream : public EdOutputStream {
public:
    using EdOutputStream::EdOutputStream;
    ~EdFileOutputStream() override;

    // Writes from the handle's position (the caller opens and later closes
    // the handle): the "StreamInfo" chunk with version 18.
    void Open(int32_t handle);
    // In bit mode writes the last partial byte; forgets the handle.
    void Close();

    int32_t Skip(int32_t size, int32_t count) override;
    int32_t Transfer(void* buffer, int32_t size, int32_t count) override;
    const char* BeginChunk(const char* tag) override;
    void EndChunk() override;
    void WriteByte(uint8_t value) override;

    int64_t starts[kEdStreamMaxChunks] = {};
    int32_t depth = 0;
    int32_t file = 0;

private:
    // In bit mode writes a partly filled byte, padded with zero bits.
    void PadToByte();

    int32_t tagSpace[kEdStreamMaxChunks] = {};  // tag-buffer bytes a reader spends per chunk
    int32_t tagUsed = 0;
    int32_t refusedDepth = 0;  // refused chunks still open (their EndChunk does nothing)
};
