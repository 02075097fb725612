/*
 * Checks the chunked stream classes on memory files, both the bytes an output stream leaves and
 * what an input stream makes of them. Written runs a body on an output stream and returns the
 * bytes; Reader opens an input stream on a string; Chunk builds the same layout by hand, so that
 * writing and reading can each be checked without the other. A stream opened through Open starts
 * with a 23-byte header chunk, so positions in the tests count from 23. The second half feeds in
 * damaged sizes, tags and strings and checks that the stream refuses them and sets failed.
 */
#include "dovidaz/Serialise/EdStream.h"

#include "dovidaz/Serialise/tests/serialise_fixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using EdStreamTest = SerialiseTest;

// The bytes a stream body writes into a memory file; `open` writes the
// "StreamInfo" header first.
std::string Written(const std::function<void(EdFileOutputStream&)>& body, bool bits = false,
                    bool open = true) {
    // The memory file writes straight into this string, so a body together with its header has to
    // fit in 4096 bytes.
    std::string space(4096, '\0');
    const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    EdFileOutputStream out;
    out.SetBitMode(bits);
    if (open) {
        out.Open(handle);
    } else {
        // Open would write the header, so a bare stream gets its mode and file set by hand
        // instead.
        out.mode = kEdStreamModeOutput;
        out.file = handle;
    }
    body(out);
    // Closing the stream comes before the position is read, so that whatever Close still writes is
    // counted. The file handle stays usable after it and is closed separately.
    out.Close();
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    // The file position serves as the length, which holds because writing ends at the end of the
    // data; the unused zeros behind it are cut off.
    return space.substr(0, size_t(size));
}

// Reads bytes through an input stream opened on them.
struct Reader {
    // The file is opened on the member's own buffer, so bytes has to stay unchanged while handle
    // is open. The bit mode is set before Open because Open already reads the header.
    explicit Reader(std::string data, bool bits = false, MemoryManager* strings = nullptr)
        : bytes(std::move(data)), in(strings) {
        handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
        in.SetBitMode(bits);
        in.Open(handle);
    }
    ~Reader() { QoFileClose(handle); }
    int64_t Position() const { return QoFileTell(handle); }

    std::string bytes;
    int32_t handle;
    EdFileInputStream in;
};

std::string Int32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A chunk as stored: size (all of it unless given), tag and body.
std::string Chunk(const std::string& tag, const std::string& body, int32_t size = -1) {
    // The stored tag length counts the terminator: "Params" gives 7, followed by seven bytes.
    const std::string header = Int32(int32_t(tag.size()) + 1) + tag + std::string(1, '\0');
    const int32_t whole = int32_t(4 + header.size() + body.size());
    // The size counts its own four bytes too, so an empty "Params" chunk says 4 + 4 + 7 = 15. Only
    // a negative argument means the true size, which lets a test store a false size of 0.
    return Int32(size < 0 ? whole : size) + header + body;
}

// 4 bytes of size, 4 of tag length, 11 of tag with its terminator and 4 of version make the 23
// bytes that later positions build on.
const std::string kStreamInfo = Chunk("StreamInfo", Int32(18));

TEST_F(EdStreamTest, ChunkAndStreamHeaderBytes) {
    const std::string params = Written(
        [](EdFileOutputStream& out) { out.BeginChunk("Params"), out.EndChunk(); }, false, false);
    EXPECT_EQ(params, Chunk("Params", ""));
    ASSERT_EQ(params.size(), 15u);
    EXPECT_EQ(params.substr(0, 4), Int32(15));

    EXPECT_EQ(Written([](EdFileOutputStream&) {}), kStreamInfo);
    Reader reader(kStreamInfo + "rest");
    EXPECT_EQ(reader.in.version, 18);
    EXPECT_EQ(reader.Position(), 23);
    EXPECT_EQ(reader.in.failed, 0);

    // Without the header the version is 0 and nothing is consumed or failed.
    Reader bare(Int32(5) + Int32(1000000));
    // The two numbers stand where a chunk's size and tag length would be, and they do not form a
    // "StreamInfo" chunk. Open has to go back to the start so that the caller can still read them.
    EXPECT_EQ(bare.in.version, 0);
    EXPECT_EQ(bare.Position(), 0);
    EXPECT_EQ(bare.in.failed, 0);
}

TEST_F(EdStreamTest, Strings) {
    char* null = nullptr;
    // 39 characters are stored as 40 bytes with the terminator.
    const std::string forty(39, 'x');
    char* longOne = const_cast<char*>(forty.c_str());
    const std::string bytes = Written([&](EdFileOutputStream& out) {
        out.SerialiseNewString(&null);
        out.SerialiseString(&longOne, 0);
        out.SerialiseStringBuf(const_cast<char*>("tail"), 64);
    });
    // A null string is written as the text "(NULL)", so reading it back yields that text and not a
    // null pointer.
    EXPECT_EQ(bytes.substr(23, 11), Int32(7) + std::string("(NULL)", 7));

    Reader reader(bytes, false, &pool);
    char* read = nullptr;
    EXPECT_EQ(reader.in.SerialiseNewString(&read), 7);
    EXPECT_STREQ(read, "(NULL)");
    char small[16];
    char* smallBuffer = small;
    // The buffer takes 15 characters and a terminator, and the result counts what was stored in
    // the buffer, not the 40 bytes in the file. The rest must still be consumed, or the next
    // string would start in the middle of this one.
    EXPECT_EQ(reader.in.SerialiseString(&smallBuffer, 16), 16);
    EXPECT_EQ(std::string(small), std::string(15, 'x'));
    EXPECT_EQ(reader.Position(), 23 + 11 + 44);  // after the whole string
    char tail[8];
    // The count includes the terminator: four letters and a zero.
    EXPECT_EQ(reader.in.SerialiseStringBuf(tail, 8), 5);
    EXPECT_STREQ(tail, "tail");
    EXPECT_EQ(reader.in.failed, 0);
}

TEST_F(EdStreamTest, BitWidthThreePacksTwoValuesInOneByte) {
    const std::string bytes = Written(
        [](EdFileOutputStream& out) {
            out.bitWidth = 3;
            uint8_t values[2] = {5, 2};
            // In bit mode Transfer counts bits: two values of bitWidth 3 give 6.
            EXPECT_EQ(out.Transfer(values, 1, 2), 6);
        },
        true);
    ASSERT_EQ(bytes.size(), 24u);
    // The highest bit goes first: 5 is 101 and 2 is 010, which gives 10101 0 and two zero bits of
    // padding, 10101000 or 0xA8.
    EXPECT_EQ(uint8_t(bytes[23]), 0xA8);

    Reader reader(bytes, true);
    EXPECT_EQ(reader.in.version, 18);
    reader.in.bitWidth = 3;
    // Starting from 0xFF shows that a read of three bits also clears the upper five.
    uint8_t values[2] = {0xFF, 0xFF};
    EXPECT_EQ(reader.in.Transfer(values, 1, 2), 6);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 2);
}

TEST_F(EdStreamTest, AnotherTagLeavesTheChunkForTheNextRequest) {
    Reader reader(kStreamInfo + Chunk("Objects", Int32(3)));
    // Asking for a tag that is not next returns null, steps back to the start of the chunk and
    // does not count as a failure. This lets a caller probe for optional chunks.
    EXPECT_EQ(reader.in.BeginChunk("Params"), nullptr);
    EXPECT_EQ(reader.Position(), 23);
    // A null tag accepts whichever chunk comes next and returns its stored name.
    const char* tag = reader.in.BeginChunk(nullptr);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag, "Objects");
    int32_t value = 0;
    reader.in.Transfer(&value, 4, 1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);  // the chunk's end
    reader.in.EndChunk();
    EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);  // the file's end
    EXPECT_EQ(reader.in.failed, 0);
}

// A tree of chunks with strings and bits, written and read back in both modes.
TEST_F(EdStreamTest, NestedRoundTrip) {
    for (bool bits : {false, true}) {
        SCOPED_TRACE(bits ? "bit mode" : "byte mode");
        char* name = const_cast<char*>("hero");
        char* none = nullptr;
        const std::string bytes = Written(
            [&](EdFileOutputStream& out) {
                int32_t count = 7;
                float speed = 1.5f;
                uint8_t flags = 0x5;
                out.BeginChunk("Level");
                out.Transfer(&count, 4, 1);
                out.SerialiseString(&name, 0);
                out.BeginChunk("Obj");
                out.Transfer(&speed, 4, 1);
                // The three bits do not fill a byte, so what follows the chunk is only found again
                // if both sides agree on where the chunk ends.
                out.WriteBits(&flags, 3);  // a partial byte inside the chunk
                out.EndChunk();
                out.BeginChunk("obj2");
                out.SerialiseNewString(&none);
                out.EndChunk();
                out.EndChunk();
                out.BeginChunk("After");
                out.EndChunk();
            },
            bits);

        Reader reader(bytes, bits, &pool);
        ASSERT_STREQ(reader.in.BeginChunk("level"), "Level");  // tags without case
        int32_t count = 0;
        reader.in.Transfer(&count, 4, 1);
        EXPECT_EQ(count, 7);
        char text[16];
        reader.in.SerialiseStringBuf(text, 16);
        EXPECT_STREQ(text, "hero");
        ASSERT_STREQ(reader.in.BeginChunk(nullptr), "Obj");
        float speed = 0.0f;
        reader.in.Transfer(&speed, 4, 1);
        EXPECT_EQ(speed, 1.5f);
        // In byte mode the flags are left unread on purpose, so that EndChunk has something to
        // skip.
        if (bits) {
            uint8_t flags = 0;
            EXPECT_EQ(reader.in.ReadBits(&flags, 1, 3), 3);
            EXPECT_EQ(flags, 5);
        }
        reader.in.EndChunk();  // skips what is left of the body in byte mode
        ASSERT_STREQ(reader.in.BeginChunk("OBJ2"), "obj2");
        char* read = nullptr;
        reader.in.SerialiseNewString(&read);
        EXPECT_STREQ(read, "(NULL)");
        EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);
        reader.in.EndChunk();
        EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);  // the end of "Level"
        reader.in.EndChunk();
        EXPECT_STREQ(reader.in.BeginChunk("After"), "After");
        reader.in.EndChunk();
        // Each EndChunk gives back the tag's space as well as the level, so both are 0 once the
        // calls are balanced.
        EXPECT_EQ(reader.in.depth, 0);
        EXPECT_EQ(reader.in.tagCursor, 0);
        EXPECT_EQ(reader.in.failed, 0);
    }
}

// ---------------------------------------------------------------------------
// Outside input

TEST_F(EdStreamTest, BrokenChunksAreRefusedWithThePositionKept) {
    // Each case breaks one rule. For example, an empty "Bad" chunk really takes 4 + 4 + 4 = 12
    // bytes, so a size of 8 ends inside its own header, and 40 runs past the file. The nested one
    // claims 40 bytes while its parent has only 16 left.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"size below its header", Chunk("Bad", "", 8)},
        {"size zero", Chunk("Bad", "", 0)},
        {"past the file", Chunk("Bad", "", 40)},
        {"past the enclosing chunk", Chunk("Outer", Chunk("Bad", Int32(1), 40))},
        {"tag length zero", Int32(12) + Int32(0) + Int32(0)},
        {"tag past the file", Int32(12) + Int32(900) + "ab"},
        {"header cut short", std::string("\x0c\0\0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reader reader(kStreamInfo + c.bytes);
        g_serialiseWarnings.clear();
        // Only the nested case has an "Outer" chunk to open. In the others this request already
        // meets the broken chunk, and a second one must not add another warning.
        if (reader.in.BeginChunk("Outer")) {
            const int64_t position = reader.Position();
            EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);
            EXPECT_EQ(reader.Position(), position);
        } else {
            EXPECT_EQ(reader.in.BeginChunk(nullptr), nullptr);
            EXPECT_EQ(reader.Position(), 23);
        }
        EXPECT_EQ(reader.in.failed, 1);
        EXPECT_EQ(g_serialiseWarnings.size(), 1u);
    }
}

TEST_F(EdStreamTest, BrokenStringsReadEmptyAndAllocateNothing) {
    // In the last case the file does hold eight characters after the length, but the chunk ends
    // after three of them, so the limit has to be the chunk's end and not the file's.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length 0", Int32(0)},
        {"negative length", Int32(-5)},
        {"beyond the file", Int32(100) + "abc"},
        {"beyond its chunk", Chunk("C", Int32(8) + "abc") + "defgh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int form = 0; form < 2; ++form) {
            Reader reader(kStreamInfo + c.bytes, false, &pool);
            // Only the last case has this chunk. Elsewhere the request is refused with the
            // position kept, so the string's length is still read from 23.
            reader.in.BeginChunk("C");
            const uintptr_t used = pool.ownCursor;
            char buffer[8] = "keep";
            char* fresh = nullptr;
            if (form == 0) {
                EXPECT_EQ(reader.in.SerialiseStringBuf(buffer, 8), 0);
                EXPECT_STREQ(buffer, "");
            } else {
                EXPECT_EQ(reader.in.SerialiseNewString(&fresh), 0);
                EXPECT_STREQ(fresh, "");
                // The empty string that is returned takes nothing from the pool, and the pointer
                // is set and not null.
                EXPECT_EQ(pool.ownCursor, used);
            }
            EXPECT_EQ(reader.in.failed, 1);
        }
    }
}

TEST_F(EdStreamTest, ReadsAndSkipsStopAtTheChunkEnd) {
    for (bool bits : {false, true}) {
        SCOPED_TRACE(bits ? "bit mode" : "byte mode");
        const std::string bytes = Written(
            [](EdFileOutputStream& out) {
                int32_t value = 0x01020304;
                out.BeginChunk("C");
                out.Transfer(&value, 4, 1);
                out.EndChunk();
                out.Transfer(&value, 4, 1);
            },
            bits);
        Reader reader(bytes, bits);
        ASSERT_NE(reader.in.BeginChunk("C"), nullptr);
        int32_t pair[2] = {-1, -1};
        // A transfer is all or nothing: the four bytes that would fit are not read either.
        EXPECT_EQ(reader.in.Transfer(pair, 4, 2), 0);  // 8 bytes, 4 left
        EXPECT_EQ(pair[0], -1);
        EXPECT_EQ(reader.in.failed, 1);
        // A skip that is too long moves nothing, as the skip of exactly four bytes right after it
        // shows.
        EXPECT_EQ(reader.in.Skip(1, 5), 0);
        EXPECT_EQ(reader.in.Skip(1, 4), bits ? 32 : 4);
        reader.in.EndChunk();
        EXPECT_GT(reader.in.Transfer(pair, 4, 1), 0);  // outside the chunk: the file's bytes
        EXPECT_EQ(pair[0], 0x01020304);
        EXPECT_EQ(reader.in.Transfer(pair, 4, 1), 0);  // the file's end
    }
}

// Chunks nested `levels` deep, each tagged with `tag`.
std::string Nested(int levels, const std::string& tag, std::string body = "") {
    for (int i = 0; i < levels; ++i)
        body = Chunk(tag, body);
    return body;
}

TEST_F(EdStreamTest, AtMost32OpenChunksAndTheirTagsIn256Bytes) {
    // With its terminator each tag takes 32 bytes. Seven take 224, and the eighth, which would
    // bring the total to 256, is refused. The tags "A" take two bytes each, so in those cases it
    // is the depth limit that counts.
    const std::string tag31(31, 't');
    const struct {
        const char* what;
        int levels;
        std::string tag;
        int opened;  // chunks a reader can open
    } cases[] = {
        {"32 chunks", 32, "A", 32},
        {"33 chunks", 33, "A", 32},
        {"7 tags of 31 characters", 7, tag31, 7},
        {"8 tags of 31 characters", 8, tag31, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool refused = c.opened < c.levels;
        // Written: a refused chunk writes nothing, and its EndChunk pops
        // nothing, so the chunks around it stay whole.
        const std::string bytes = Written([&](EdFileOutputStream& out) {
            for (int i = 0; i < c.levels; ++i)
                EXPECT_EQ(out.BeginChunk(c.tag.c_str()) != nullptr, i < c.opened);
            int32_t body = 9;
            out.Transfer(&body, 4, 1);
            // One EndChunk is called for each BeginChunk, refused or not. If the refused one
            // closed its parent, the sizes of the outer chunks would be wrong.
            for (int i = 0; i < c.levels; ++i)
                out.EndChunk();
            out.EndChunk();  // none open: nothing
            EXPECT_EQ(out.failed, refused ? 1 : 0);
        });
        EXPECT_EQ(bytes, kStreamInfo + Nested(c.opened, c.tag, Int32(9)));
        Reader written(bytes);
        for (int i = 0; i < c.opened; ++i)
            ASSERT_NE(written.in.BeginChunk(nullptr), nullptr) << i;
        int32_t body = 0;
        written.in.Transfer(&body, 4, 1);
        EXPECT_EQ(body, 9);
        EXPECT_EQ(written.in.failed, 0);

        // Read: the chunk past the limits is refused.
        Reader reader(kStreamInfo + Nested(c.levels, c.tag));
        int opened = 0;
        // Each body starts with the next chunk, so repeated calls go one level deeper until one is
        // refused or the innermost body turns out to be empty.
        while (reader.in.BeginChunk(nullptr))
            ++opened;
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(reader.in.failed, refused ? 1 : 0);
        for (int i = 0; i < opened + 1; ++i)
            reader.in.EndChunk();  // one too many: nothing
        EXPECT_EQ(reader.in.depth, 0);
        EXPECT_EQ(reader.in.tagCursor, 0);
    }
}

TEST_F(EdStreamTest, LongTagsKeep32BytesWhenReadAndAreRefusedWhenWritten) {
    const std::string tag40(40, 'q');
    Reader reader(kStreamInfo + Chunk(tag40, Int32(4)));
    const char* tag = reader.in.BeginChunk(nullptr);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(std::string(tag), std::string(32, 'q'));
    int32_t value = 0;
    // The value arrives intact only if the eight tag bytes that were not kept have been skipped as
    // well.
    reader.in.Transfer(&value, 4, 1);
    EXPECT_EQ(value, 4);

    const std::string bytes = Written([&](EdFileOutputStream& out) {
        // Writing refuses the long tag instead of cutting it, and the matching EndChunk leaves the
        // file at its bare header.
        EXPECT_EQ(out.BeginChunk(tag40.c_str()), nullptr);
        out.EndChunk();
    });
    EXPECT_EQ(bytes, kStreamInfo);
}

}  // namespace
