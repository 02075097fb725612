/*
 * Drives the file layer through its public calls and checks return values, buffers and what ends
 * up on disk. Most cases run in the fixture, which resets the layer, makes a fresh scratch folder
 * and writes its path into the host device's root, so that engine names resolve below that folder.
 * Many cases set up one side with plain host calls and look at it through the layer, or the other
 * way round. The number of a handle picks what serves it: host slots count from 1, while memory
 * files, archive members and the null device have numbers of their own. The default device, the
 * pak list, the archive operations and the swap switches are shared by the whole layer, so a
 * change lasts until it is undone or the layer is reset.
 */
#include "davade/qofile/qofile.h"

#include "davade/pc/qoreport.h"

#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopath.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "platform/os_file.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Archive operations that answer for a few fixed names, to drive the file
// layer's archive side: "hit.dat" is a member of 123 bytes, "empty.dat" an
// empty member, and an opened member reads 'p' bytes.
int32_t g_fakeOpens = 0;
// Keeps the name exactly as the archive side received it, which shows what the layer did to the
// caller's spelling first.
std::string g_lastSizeName;

// Counts the call before looking at the arguments, so a refused open shows in g_fakeOpens too. The
// name must match letter for letter, and the mode must be 0. The handle returned lies in the
// archive range, which is what routes later reads to fakeRead.
int32_t fakeOpen(QoPakList*, const char* name, int32_t mode) {
    ++g_fakeOpens;
    return mode == 0 && std::strcmp(name, "member.txt") == 0 ? kQoPakHandleBase + 3 : 0;
}
// Fills the whole request and has no end of file, so the count returned equals the count asked
// for. The count must not be negative, since the cast to size_t would turn it into a huge length.
int32_t fakeRead(int32_t handle, void* buffer, int32_t count) {
    if (handle != kQoPakHandleBase + 3)
        return 0;
    std::memset(buffer, 'p', size_t(count));
    return count;
}
// Has three kinds of answer that the layer must keep apart: a size, 0 for a member without bytes,
// and -1 for a name the archives don't hold.
int64_t fakeSize(QoPakList*, const char* name) {
    g_lastSizeName = name;
    if (std::strcmp(name, "hit.dat") == 0)
        return 123;
    if (std::strcmp(name, "empty.dat") == 0)
        return 0;
    return -1;
}
// The initialiser goes by position: open, read, four entries left null, then size. An operation
// with a null entry isn't offered, so the layer has to answer for it itself, as the seek on an
// opened member shows.
const QoPakFileOps kFakeOps = {fakeOpen, fakeRead, nullptr, nullptr, nullptr, nullptr, fakeSize};

}  // namespace

// The names asked for differ from those on disk in case, in the direction of the slashes or in
// both, while the host compares names byte for byte.
TEST_F(FileLayerTest, UpperCasedBackslashNamesFindMixedCaseFiles) {
    mk("Stuff");
    mk("Stuff/Text");
    put("Stuff/Text/BadWords.txt", "badwords");
    // A folder that differs only in case and holds the other file.
    mk("Levels");
    // Needs a host file system that tells case apart. On one that doesn't, this mkdir would fail
    // because "Levels" already exists, and mk would report it.
    mk("levels");
    mk("levels/City");
    put("levels/City/Map.txt", "city");

    EXPECT_EQ(slurp("stuff\\text\\badwords.txt"), "badwords");
    EXPECT_EQ(slurp("STUFF/Text/BADWORDS.TXT"), "badwords");
    // The "." drops out and "levels\.." cancels, which leaves stuff\text\badwords.txt. There is no
    // levels folder inside Stuff, so the ".." has to be resolved in the name itself; the host
    // would fail on that path.
    EXPECT_EQ(slurp("stuff\\.\\levels\\..\\text\\badwords.txt"), "badwords");
    // Both "Levels" and "levels" match the first part when case is ignored. Settling on the empty
    // "Levels" would lose the file, so one match on a folder isn't enough to end the search.
    EXPECT_EQ(slurp("levels\\city\\map.txt"), "city");
    EXPECT_EQ(slurp("stuff\\text\\missing.txt"), "<missing>");
    EXPECT_EQ(slurp("stuff\\text"), "<missing>");  // a folder is not a file
    EXPECT_EQ(QoFileSize("Stuff\\Text\\BadWords.txt"), 8);
    // A missing file gives -1 and not 0, because 0 is the size of a file that exists and is empty.
    EXPECT_EQ(QoFileSize("stuff\\text\\missing.txt"), -1);
    EXPECT_EQ(QoFileSize(""), -1);
    // A file on disk answers 1 whatever its size, whereas an archive member answers with its size,
    // as the archive test below shows.
    EXPECT_EQ(QoFileExists("stuff\\text\\badwords.txt"), 1);
    EXPECT_TRUE(QoFileExistsBool("levels\\city\\map.txt"));
    EXPECT_EQ(QoFileExists("stuff\\text\\missing.txt"), 0);
    EXPECT_EQ(QoFileExists(nullptr), 0);
    EXPECT_EQ(QoFileExists(""), 0);
}

// The steps build on one another: the file goes from "hello" to "hello world 42" and is then
// emptied, so their order matters.
TEST_F(FileLayerTest, WriteAppendAndReadBack) {
    mk("Saves");
    int32_t h = QoFileOpen("saves\\slot1.sav", kQoFileModeWrite);
    // After the fixture's reset the first host slot is free, and its handle is 1 because 0 stands
    // for a failed open.
    ASSERT_EQ(h, 1);
    EXPECT_EQ(QoFileWrite(h, "hello", 5), 5);
    EXPECT_EQ(QoFileTell(h), 5);
    QoFileClose(h);
    // The new file takes the mapped (upper-case) name inside the existing folder.
    EXPECT_EQ(disk("Saves/SLOT1.SAV"), "hello");

    h = QoFileOpen("saves\\slot1.sav", kQoFileModeAppend);
    ASSERT_NE(h, 0);
    // The position is already at the end before anything is written, so Tell gives the old length
    // at once.
    EXPECT_EQ(QoFileTell(h), 5);
    // Returns the characters written without a terminator: a space, "world", a space and "42" make
    // 1 + 5 + 1 + 2 = 9, which brings the file to 14 bytes.
    EXPECT_EQ(QoFilePrintf(h, " %s %d", "world", 42), 9);
    QoFileClose(h);
    EXPECT_EQ(slurp("saves\\slot1.sav"), "hello world 42");

    h = QoFileOpen("saves\\slot1.sav", kQoFileModeReadWait);
    ASSERT_NE(h, 0);
    char buf[5];
    // The count comes before the offset: five bytes from offset 6 of "hello world 42" are "world".
    // That read ends at 11 of 14, so the end isn't reached yet.
    EXPECT_EQ(QoFileReadAt(h, buf, 5, 6), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(QoFileEof(h), 0);
    // Origin 2 counts from the end, so 14 - 2 = 12. The result is the new position, not a success
    // code as with fseek.
    EXPECT_EQ(QoFileSeek(h, -2, 2), 12);
    // Only two bytes remain after offset 12, so the read comes back short. That puts the file at
    // its end, and a further read gives 0 rather than an error.
    EXPECT_EQ(QoFileRead(h, buf, 5), 2);
    EXPECT_EQ(QoFileEof(h), 1);
    EXPECT_EQ(QoFileRead(h, buf, 5), 0);
    EXPECT_EQ(QoFileGetLength(h), 14);
    QoFileClose(h);

    // A name that is a folder in another case opens nothing and makes no twin.
    EXPECT_EQ(QoFileOpen("saves", kQoFileModeWrite), 0);
    // "SAVES" is the mapped name a new file would have taken, and on this host it could exist
    // beside "Saves".
    EXPECT_FALSE(onDisk("SAVES"));

    // Writing truncates.
    h = QoFileOpen("SAVES\\Slot1.sav", kQoFileModeWrite);
    // Nothing is written before the close, so the open alone has to empty the file. The check
    // below expects "" and not "<missing>": the file must still be there.
    ASSERT_NE(h, 0);
    QoFileClose(h);
    EXPECT_EQ(disk("Saves/SLOT1.SAV"), "");
    EXPECT_EQ(QoFileOpen("saves\\slot1.sav", 7), 0);  // no such mode
}

TEST_F(FileLayerTest, LoadStatusTellsAFileThatDidNotFit) {
    put("TEN.BIN", "0123456789");
    char buf[16];
    struct Case {
        // The file has ten bytes. Room for 16 or for exactly 10 takes all of it with status 0;
        // room for 4 takes the first four and sets -1. The count alone can't tell a cut file,
        // since 4 would also be the result for a complete file of four bytes.
        int32_t capacity, loaded, status;
    } cases[] = {{16, 10, 0}, {10, 10, 0}, {4, 4, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(QoFileLoad("ten.bin", buf, c.capacity), c.loaded) << c.capacity;
        EXPECT_EQ(QoFileGetLastLoadStatus(), c.status) << c.capacity;
    }
    // The next load starts afresh, a failed one included.
    EXPECT_EQ(QoFileLoad("missing.bin", buf, 4), 0);
    // The last case above left the status at -1, so a 0 here shows that the failed load cleared
    // it. This relies on the cut case standing last in the table.
    EXPECT_EQ(QoFileGetLastLoadStatus(), 0);
}

TEST_F(FileLayerTest, ReadToBufferAlwaysTerminates) {
    put("TEN.BIN", "0123456789");
    put("EMPTY.BIN", "");
    struct Case {
        const char* name;
        // The maximum includes the terminator, while the count read leaves it out. A ten-byte file
        // therefore needs 11: with 10, nine characters and the terminator fit, and the status is
        // -1. With a maximum of 1 the terminator takes the only byte, and the status stays 0.
        int32_t maximum, read, status;
        const char* text;
    } cases[] = {
        {"ten.bin", 16, 10, 0, "0123456789"},
        {"ten.bin", 11, 10, 0, "0123456789"},  // the terminator takes the last byte
        {"ten.bin", 10, 9, -1, "012345678"},   // cut
        {"ten.bin", 2, 1, -1, "0"},
        {"ten.bin", 1, 0, 0, ""},
        {"empty.bin", 16, 0, 0, ""},
        {"missing.bin", 16, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // An exact-size buffer: nothing is written past it.
        std::unique_ptr<char[]> buf(new char[size_t(c.maximum)]);
        // With 'x' everywhere there is no zero byte in the buffer by chance, so the string
        // comparison holds only if the call wrote the terminator itself, for the empty and the
        // missing file as well.
        std::memset(buf.get(), 'x', size_t(c.maximum));
        EXPECT_EQ(QoFileReadToBuffer(c.name, buf.get(), c.maximum), c.read) << c.maximum;
        EXPECT_EQ(QoFileGetLastLoadStatus(), c.status) << c.maximum;
        EXPECT_STREQ(buf.get(), c.text) << c.maximum;
    }
    EXPECT_EQ(QoFileReadToBuffer("ten.bin", nullptr, 16), 0);
}

TEST_F(FileLayerTest, LoadAtPlacesTheFileAtAnAlignedAddressBelowTheLimit) {
    put("TEN.BIN", "0123456789");
    put("EMPTY.BIN", "");
    std::vector<uint8_t> block(64, 0xEE);
    // Rounds up to the next multiple of 16, for example 0x1009 + 15 = 0x1018, masked to 0x1010.
    // This costs at most 15 of the 64 bytes, so at least 49 remain from base on, enough for the
    // highest limit used below, base + 32.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15);
    uintptr_t at = base + 1;
    // The address goes in as a lower bound and comes out as the place used. Here base + 1 rounds
    // up to base + 16, and ten bytes from there end at base + 26, exactly the limit, so the limit
    // itself is the first address not used.
    EXPECT_EQ(QoFileLoadAt("ten.bin", &at, base + 26, 16), 10);
    EXPECT_EQ(at, base + 16);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(at), "0123456789", 10), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(at)[10], 0xEE);  // nothing past the file
    at = base;
    // An empty file is a success of 0 bytes, distinct from the -1 of a refusal. The address is
    // already a multiple of 4 and stays put.
    EXPECT_EQ(QoFileLoadAt("empty.bin", &at, base + 16, 4), 0);
    EXPECT_EQ(at, base);
    // Refused, the address unchanged: one byte short of room, a limit below
    // the aligned address, a missing file, an alignment that is no power of two.
    QoSetWarningHook([](const char*) {});
    // In the first row base + 1 rounds up to base + 16, which leaves 25 - 16 = 9 bytes for ten. In
    // the second the limit base + 8 lies below the rounded address, where the unsigned difference
    // would wrap round to an enormous room.
    const struct {
        const char* name;
        uintptr_t address, limit;
        int32_t alignment;
    } refused[] = {
        {"ten.bin", base + 1, base + 25, 16}, {"ten.bin", base + 1, base + 8, 16},
        {"missing.bin", base, base + 32, 4},  {"ten.bin", base, base + 32, 3},
        {"ten.bin", base, base + 32, 0},
    };
    for (const auto& r : refused) {
        // Each row works on its own copy, because the call can change the address it is given; the
        // row keeps the value to compare with.
        uintptr_t a = r.address;
        EXPECT_EQ(QoFileLoadAt(r.name, &a, r.limit, r.alignment), -1) << r.name;
        EXPECT_EQ(a, r.address);
    }
    // Takes the silent hook out again so that later warnings aren't swallowed.
    QoSetWarningHook(nullptr);
    EXPECT_EQ(QoFileLoadAt("ten.bin", nullptr, base + 32, 4), -1);
}

TEST_F(FileLayerTest, HandleRangesAndRefusedArguments) {
    put("a.bin", "abcdef");
    const int32_t h = QoFileOpen("a.bin", kQoFileModeRead);
    ASSERT_NE(h, 0);
    char buf[8];
    // A negative count is refused with -1 before the handle matters: the same count on the unknown
    // handle 5000 gives -1 too, while a valid count on 5000 gives 0.
    EXPECT_EQ(QoFileRead(h, buf, -1), -1);
    EXPECT_EQ(QoFileRead(5000, buf, 4), 0);
    EXPECT_EQ(QoFileRead(5000, buf, -1), -1);
    EXPECT_EQ(QoFileRead(0, buf, 4), 0);
    // The number lies in the host range, so the range alone doesn't make a handle usable; the slot
    // must also be open.
    EXPECT_EQ(QoFileRead(h + 1, buf, 4), 0);  // a slot that is not open
    EXPECT_EQ(QoFileRead(2048, buf, 4), 0);   // no archive side installed
    EXPECT_EQ(QoFileWrite(5000, "x", 1), 0);
    EXPECT_EQ(QoFileWrite(h, "x", 1), 0);  // opened for reading
    EXPECT_EQ(QoFileSeek(5000, 10, 0), 0);
    EXPECT_EQ(QoFileTell(5000), 0);
    // Seek tells the failed-open handle 0 from a number outside every range: -1 here, but 0 for
    // 5000 above. A caller can't take 0 as proof that the seek moved anything.
    EXPECT_EQ(QoFileSeek(0, 10, 0), -1);
    // An origin other than 0, 1 or 2 is refused even on an open file.
    EXPECT_EQ(QoFileSeek(h, 0, 9), -1);
    EXPECT_EQ(QoFileReadInt(5000), 0);
    EXPECT_EQ(QoFileReadChar(5000), 0);
    EXPECT_EQ(QoFileReadShortRaw(5000), 0);
    // An unknown handle counts as being at its end, so a loop that reads until the end stops
    // instead of running on.
    EXPECT_EQ(QoFileEof(5000), 1);
    QoFileClose(5000);
    QoFileClose(0);
    QoFileClose(h);
    QoFileClose(h);  // a second close does nothing
    EXPECT_EQ(QoFileRead(h, buf, 4), 0);
}

TEST_F(FileLayerTest, NullDeviceAcceptsEverythingAndDoesNothing) {
    // Starts from a copy of the host record, so the kind is the one field that makes the
    // difference here.
    QoFileDevice null = g_qoHostDevice;
    null.kind = kQoFileDeviceNull;
    QoFileSetDefaultDevice(&null);
    const int32_t h = QoFileOpen("anything\\at\\all.bin", kQoFileModeRead);
    // The open succeeds although no such folder or file exists. Such opens give the same fixed
    // handle and take no host slot, and a directory search gives that handle too.
    EXPECT_EQ(h, kQoFileNullHandle);
    char buf[4];
    EXPECT_EQ(QoFileRead(h, buf, 4), 0);
    // The number of bytes written is 0 and not 4, so a caller that checks the count sees that
    // nothing was stored.
    EXPECT_EQ(QoFileWriteInt(h, 7), 0);
    QoFileClose(h);
    EXPECT_EQ(QoFindFirst("*.*"), kQoFileNullHandle);
    QoFindClose(kQoFileNullHandle);
    QoFileInfo info;
    EXPECT_EQ(QoFileGetInfo("x", &info), 0);
    // Null brings the host device back as the default, which the next line confirms.
    QoFileSetDefaultDevice(nullptr);
    EXPECT_EQ(QoFileGetDefaultDevice(), &g_qoHostDevice);
}

TEST_F(FileLayerTest, PrefixedDevicesAndWritesSentToTheHost) {
    // The folder has to be there beforehand, because the prefix stays in the path when a write is
    // sent to the host.
    mk("~rom");
    QoFileDevice rom = g_qoHostDevice;
    rom.kind = kQoFileDeviceNull;
    rom.flags = kQoFileDeviceWritesToHost;
    std::strcpy(rom.prefix, "~rom");
    // The layer keeps the pointer and not a copy, as the lookup below returns &rom itself. The
    // record must therefore live as long as lookups can reach it.
    ASSERT_TRUE(QoFileAddDevice(&rom));
    // The prefix is compared without regard to case. A name without a prefix gives null rather
    // than the default device, so the caller has to choose the fallback.
    EXPECT_EQ(QoFileFindDevice("~ROM\\a.txt"), &rom);
    EXPECT_EQ(QoFileFindDevice("a.txt"), nullptr);

    EXPECT_EQ(QoFileOpen("~rom\\a.txt", kQoFileModeRead), kQoFileNullHandle);
    // The same name gives the null handle for reading but an ordinary host handle for writing; the
    // flag on the device makes the difference.
    const int32_t h = QoFileOpen("~rom\\a.txt", kQoFileModeWrite);
    ASSERT_NE(h, 0);
    ASSERT_NE(h, kQoFileNullHandle);
    QoFileWrite(h, "w", 1);
    QoFileClose(h);
    EXPECT_EQ(disk("~rom/A.TXT"), "w");
}

TEST_F(FileLayerTest, PakOnlyExtensionsAreNotReadFromDiskWhenAListIsGiven) {
    put("notes.txt", "disk");
    put("model.ghg", "disk");
    // This list is empty but its address isn't null, and being given a list at all is what turns
    // the rule on.
    QoPakList none = {0, nullptr};
    EXPECT_EQ(QoFileOpenEx("notes.txt", kQoFileModeRead, &none), 0);
    EXPECT_EQ(QoFileOpenEx("notes.txt2", kQoFileModeReadWait, &none), 0);  // first three count
    // The rule goes by extension: this file is on disk like notes.txt, yet it opens with the same
    // list.
    const int32_t other = QoFileOpenEx("model.ghg", kQoFileModeRead, &none);
    EXPECT_NE(other, 0);
    QoFileClose(other);
    // Writing goes to the disk whatever the extension.
    const int32_t w = QoFileOpenEx("notes.txt", kQoFileModeWrite, &none);
    ASSERT_NE(w, 0);
    QoFileClose(w);
    // Without a list the disk is read.
    const int32_t r = QoFileOpenEx("model.ghg", kQoFileModeRead, nullptr);
    EXPECT_NE(r, 0);
    QoFileClose(r);
    // The global list applies to QoFileOpen and QoFileExists.
    put("other.txt", "disk");
    // Asked before and after the list is set, the same file goes from present to absent, so the
    // answer depends on the list and not on the disk alone.
    EXPECT_EQ(QoFileExists("other.txt"), 1);
    QoFileSetPakList(&none);
    EXPECT_EQ(QoFileOpen("other.txt", kQoFileModeRead), 0);
    EXPECT_EQ(QoFileExists("other.txt"), 0);
}

TEST_F(FileLayerTest, ArchivesAreAskedBeforeTheDisk) {
    put("empty.dat", "on disk");
    put("hit.dat", "on disk");
    // The fake operations don't look at the list they receive, so an empty one will do.
    QoPakList list = {0, nullptr};
    QoFileSetPakList(&list);
    QoFileSetPakOps(&kFakeOps);

    // The answer is the member's size, 123, and not 1, so callers should test for nonzero instead
    // of comparing with 1.
    EXPECT_EQ(QoFileExists("hit.dat"), 123);
    EXPECT_EQ(QoFileExists("empty.dat"), 0);  // an empty member counts as absent
    // The name reduces to hit.dat before the lookup. The fake compares the exact text, so the
    // unreduced form would have given -1 there.
    EXPECT_EQ(QoFileSize("a\\..\\hit.dat"), 123);
    EXPECT_EQ(g_lastSizeName, "hit.dat");  // normalised before the archives are asked
    // Here 0 is a real answer from the archives and ends the search. The file of that name on disk
    // holds "on disk" and would have given 7.
    EXPECT_EQ(QoFileSize("empty.dat"), 0);

    const int32_t h = QoFileOpen("member.txt", kQoFileModeRead);
    // The handle reaches the caller unchanged, and its number alone sends the read below to
    // fakeRead.
    EXPECT_EQ(h, kQoPakHandleBase + 3);
    char buf[4] = {};
    EXPECT_EQ(QoFileRead(h, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "pppp");
    EXPECT_EQ(QoFileSeek(h, 0, 0), -1);  // no seek installed
    EXPECT_EQ(QoFileGetLength(h), 0);
    QoFileClose(h);
    // Writes never ask the archives.
    g_fakeOpens = 0;
    // The counter was cleared just before, because the read above had raised it. The fake would
    // accept this very name in read mode, so a count of 0 shows that the mode keeps the archives
    // out of it.
    const int32_t w = QoFileOpen("member.txt", kQoFileModeWrite);
    EXPECT_EQ(g_fakeOpens, 0);
    EXPECT_NE(w, 0);
    QoFileClose(w);
}

TEST_F(FileLayerTest, HostSlotsRunOutAndAppendWorksInUnmeasuredSlots) {
    put("f.bin", "12345");
    std::vector<int32_t> handles;
    for (int i = 0; i < kQoFileOsSlotCount; ++i) {
        handles.push_back(QoFileOpen("f.bin", kQoFileModeRead));
        // Slots are handed out from the lowest free one up, so slot i has handle i + 1.
        ASSERT_EQ(handles.back(), i + 1);
    }
    EXPECT_EQ(QoFileOpen("f.bin", kQoFileModeRead), 0);
    QoFileClose(handles[40]);
    // Slot 40 lies above the measured slots: the append still lands at the end.
    const int32_t h = QoFileOpen("f.bin", kQoFileModeAppend);
    // handles[40] was handle 41, slot 40. As the only free slot it is taken again, which puts the
    // append exactly there.
    ASSERT_EQ(h, 41);
    EXPECT_EQ(QoFileTell(h), 5);
    EXPECT_EQ(QoFileWrite(h, "6", 1), 1);
    // The length comes from the host, not from the size measured at open.
    EXPECT_EQ(QoFileGetLength(handles[0]), 6);
    // handles[40] still holds 41, the number the append was given, so this loop closes the append
    // as well. That has to happen before the disk is read below.
    for (int32_t handle : handles)
        QoFileClose(handle);
    EXPECT_EQ(disk("f.bin"), "123456");
}

TEST_F(FileLayerTest, TypedReadsAndWritesFollowTheSwapSwitches) {
    // Laid out as an int (4), a float (4), a short (2) and a byte (1), 11 in all. The unswapped
    // expectation, 0x04030201 from 01 02 03 04, assumes a little-endian host.
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00, 0x0A, 0x0B, 0x0C};
    uint8_t data[sizeof bytes];
    std::memcpy(data, bytes, sizeof bytes);

    int32_t h = QoMemFileOpen(data, sizeof data, 0);
    EXPECT_EQ(QoFileReadInt(h), 0x04030201);
    QoFileSeek(h, 0, 0);
    // The setter returns the previous setting, so a caller can save it and put it back. The call
    // further down returns 1 for the same reason.
    EXPECT_EQ(QoFileSetSwapRead(1), 0);
    EXPECT_EQ(QoFileGetSwapRead(), 1);
    EXPECT_EQ(QoFileReadInt(h), 0x01020304);
    EXPECT_EQ(QoFileReadFloat(h), 1.0f);  // 3F 80 00 00 swapped
    QoFileSeek(h, 8, 0);
    EXPECT_EQ(QoFileReadShort(h), 0x0A0B);
    QoFileSeek(h, 8, 0);
    // The raw read ignores the switch: the bytes 0A 0B give 0x0B0A although swapping is still on.
    EXPECT_EQ(QoFileReadShortRaw(h), 0x0B0A);
    EXPECT_EQ(QoFileReadChar(h), 0x0C);
    // Running out gives 0, which a stored zero byte gives as well. Only the end-of-file test can
    // tell the two apart.
    EXPECT_EQ(QoFileReadChar(h), 0);  // nothing left
    EXPECT_EQ(QoFileReadInt(h), 0);   // nothing left
    EXPECT_EQ(QoFileSetSwapRead(0), 1);
    QoFileClose(h);

    uint8_t out[11] = {};
    h = QoMemFileOpen(out, sizeof out, 1);
    // With swapping on, 0x01020304 is stored as 01 02 03 04. The writes mirror the reads above, so
    // the result must equal the same 11 bytes.
    EXPECT_EQ(QoFileSetSwapWrite(1), 0);
    EXPECT_EQ(QoFileWriteInt(h, 0x01020304), 4);
    EXPECT_EQ(QoFileWriteFloat(h, 1.0f), 4);
    EXPECT_EQ(QoFileWriteShort(h, 0x0A0B), 2);
    EXPECT_EQ(QoFileWriteByte(h, 0x0C), 1);
    // 4 + 4 + 2 + 1 fills the 11 bytes exactly, so this write stores nothing and returns 0.
    EXPECT_EQ(QoFileWriteByte(h, 0x0D), 0);  // the memory file is full
    EXPECT_EQ(QoFileGetSwapWrite(), 1);
    EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);
    QoFileClose(h);
}

TEST_F(FileLayerTest, FourIntsAndAnIntAtAPointerWriteThroughTheIntWrite) {
    uint8_t out[20] = {};
    int32_t h = QoMemFileOpen(out, sizeof out, 1);
    // Returns the total for all four values, 4 * 4 = 16 bytes, and so leaves room for one more int
    // in the 20.
    EXPECT_EQ(QoFileWriteInt4(h, 1, -2, 0x01020304, 4), 16);
    const int32_t v = 0x0A0B0C0D;
    // The pointer comes first and the handle second, the reverse of the other writes.
    EXPECT_EQ(QoFileWriteIntAt(&v, h), 4);
    EXPECT_EQ(QoFileWriteIntAt(nullptr, h), 0);
    EXPECT_EQ(QoFileWriteInt4(h, 5, 6, 7, 8), 0);  // the memory file is full
    int32_t words[5];
    // Copying the bytes out avoids reading a byte array through an int pointer, which the language
    // doesn't allow.
    std::memcpy(words, out, sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], -2);
    EXPECT_EQ(words[2], 0x01020304);
    EXPECT_EQ(words[3], 4);
    EXPECT_EQ(words[4], v);
    QoFileClose(h);
    // Swapped like every int write.
    h = QoMemFileOpen(out, sizeof out, 1);
    QoFileSetSwapWrite(1);
    EXPECT_EQ(QoFileWriteIntAt(&v, h), 4);
    QoFileSetSwapWrite(0);
    // Swapping puts the high byte of 0x0A0B0C0D first. Unswapped, a little-endian host would have
    // stored 0D here.
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[3], 0x0D);
    QoFileClose(h);
}

TEST_F(FileLayerTest, MemoryFiles) {
    char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const int32_t h = QoMemFileOpen(data, 10, 0);
    ASSERT_EQ(h, kQoMemFileHandleBase);
    EXPECT_EQ(QoMemFileSize(h), 10);
    char buf[16];
    EXPECT_EQ(QoFileRead(h, buf, 16), 10);
    EXPECT_EQ(QoFileRead(h, buf, 16), 0);
    EXPECT_EQ(QoFileEof(h), 1);
    // Seeks stay inside the file.
    EXPECT_EQ(QoFileSeek(h, -100, 1), 0);
    // A target past the end stops at the length, 10, and one before the start stops at 0. The
    // result is the position actually reached, so 10 - 4 = 6 follows for the seek from the end.
    EXPECT_EQ(QoFileSeek(h, 100, 0), 10);
    EXPECT_EQ(QoFileSeek(h, -4, 2), 6);
    EXPECT_EQ(QoFileTell(h), 6);
    // Writes store what fits before the end.
    EXPECT_EQ(QoFileWrite(h, "abcdefghij", 10), 4);
    EXPECT_EQ(QoFileTell(h), 10);
    EXPECT_EQ(QoFileWrite(h, "x", 1), 0);
    // The caller's own array has changed: a memory file works on the memory it is given and not on
    // a copy, so that memory must stay valid while the file is open.
    EXPECT_EQ(std::string(data, 10), "012345abcd");
    // An offset beyond 32 bits is refused, not cut, and the position stays.
    EXPECT_EQ(QoFileSeek(h, (int64_t(1) << 32) + 3, 0), -1);
    // Cut to 32 bits, these two offsets would become 3 and 0, both plausible positions, and the
    // seek would go wrong without any sign of it.
    EXPECT_EQ(QoFileSeek(h, -(int64_t(1) << 32), 1), -1);
    EXPECT_EQ(QoFileTell(h), 10);
    // Cut to 32 bits this offset would be 5 and the read would deliver a byte. It gives 0 instead,
    // and the next line shows that an offset in range still works.
    EXPECT_EQ(QoFileReadAt(h, buf, 1, 0x100000005), 0);
    EXPECT_EQ(QoFileReadAt(h, buf, 1, 3), 1);
    EXPECT_EQ(buf[0], '3');

    // Twenty slots, the first free one reused.
    std::vector<int32_t> handles;
    // Starts at 1 because h already holds the first slot; the loop takes the rest.
    for (int i = 1; i < kQoMemFileSlotCount; ++i)
        handles.push_back(QoMemFileOpen(data, 10, 0));
    EXPECT_EQ(handles.back(), kQoMemFileHandleBase + kQoMemFileSlotCount - 1);
    EXPECT_EQ(QoMemFileOpen(data, 10, 0), 0);
    QoFileClose(handles[4]);
    // A number is given out again once its slot is free, so a handle kept after its close can come
    // to mean another file.
    EXPECT_EQ(QoMemFileOpen(data, 10, 0), handles[4]);
    EXPECT_EQ(QoMemFileOpen(nullptr, 10, 0), 0);
    QoFileClose(h);
    EXPECT_EQ(QoFileRead(h, buf, 1), 0);
    // The slot lookup gives null for a closed file, and the read and write calls answer 0 for such
    // a handle.
    EXPECT_EQ(QoMemFileGetSlot(h), nullptr);
    EXPECT_EQ(QoMemFileWrite(h, "x", 1), 0);
}

TEST_F(FileLayerTest, PrintfOutputIsCutAt1023Characters) {
    // Static storage starts out zeroed, which the check for '\0' just past the output depends on.
    static char big[4096];
    const int32_t h = QoMemFileOpen(big, sizeof big, 1);
    const std::string text(2000, 'q');
    // 2000 characters are asked for and 1023 are written: the limit of 1024 includes the
    // terminator, which isn't part of the output. The last 'q' is therefore at index 1022.
    EXPECT_EQ(QoFilePrintf(h, "%s", text.c_str()), kQoFilePrintfMax - 1);
    EXPECT_EQ(QoFileTell(h), kQoFilePrintfMax - 1);
    EXPECT_EQ(big[kQoFilePrintfMax - 2], 'q');
    EXPECT_EQ(big[kQoFilePrintfMax - 1], '\0');
    EXPECT_EQ(QoFilePrintf(5000, "x"), 0);
    QoFileClose(h);
}

TEST_F(FileLayerTest, FileInformation) {
    mk("Dir");
    put("Dir/File.bin", "1234567");
    // The first element is the access time and the second the modification time, the order utimes
    // takes.
    struct timeval times[2] = {{1000000000, 0}, {1234567890, 0}};  // 2009-02-13 23:31:30
    ASSERT_EQ(utimes((root + "Dir/File.bin").c_str(), times), 0);

    QoFileInfo info;
    // Filling the record first exposes any field the call leaves alone; "zero" and "rest" below
    // must be cleared by the call itself.
    std::memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(QoFileGetInfo("dir\\file.bin", &info), 1);
    EXPECT_EQ(info.mode, kQoFileInfoReadable | kQoFileInfoWritable);
    EXPECT_EQ(info.size, 7u);
    // The fields are in UTC, so the expected values hold in any time zone. The search entries
    // further down carry local time instead.
    EXPECT_EQ(info.written.year, 2009);
    EXPECT_EQ(info.written.month, 2);
    EXPECT_EQ(info.written.day, 13);
    EXPECT_EQ(info.written.hour, 23);
    EXPECT_EQ(info.written.minute, 31);
    EXPECT_EQ(info.written.second, 30);
    EXPECT_EQ(info.accessed.year, 2001);
    EXPECT_EQ(info.zero, 0);
    for (uint8_t b : info.rest)
        ASSERT_EQ(b, 0);

    QoFileInfo dir;
    ASSERT_EQ(QoFileGetInfo("DIR", &dir), 1);
    // Compares just these two bits, so whether the folder is also reported as writable is left
    // open.
    EXPECT_EQ(dir.mode & (kQoFileInfoReadable | kQoFileInfoDirectory),
              kQoFileInfoReadable | kQoFileInfoDirectory);
    EXPECT_EQ(dir.mode & kQoFileInfoAttribute4000, 0u);
    EXPECT_EQ(QoFileGetInfo("dir\\none.bin", &info), 0);
    // The record still held the values of the successful call above, so a failed one has to clear
    // at least the mode.
    EXPECT_EQ(info.mode, 0u);

    if (geteuid() != 0) {  // the superuser may write anything
        chmod((root + "Dir/File.bin").c_str(), 0444);
        ASSERT_EQ(QoFileGetInfo("dir\\file.bin", &info), 1);
        EXPECT_EQ(info.mode, kQoFileInfoReadable);
    }
}

TEST(FileTime, NewerComparesTheLastWriteStamp) {
    QoFileInfo a{}, b{};
    // The fields run second, minute, hour, day, month, an unused 0 here, then year. The stamp b is
    // one second before a, yet its first five fields are all larger, so the comparison has to
    // start at the year.
    a.written = {0, 0, 0, 1, 1, 0, 2010};
    b.written = {59, 59, 23, 31, 12, 0, 2009};
    EXPECT_EQ(QoFileInfoNewer(&a, &b), 1);
    EXPECT_EQ(QoFileInfoNewer(&b, &a), 0);
    // Equal stamps don't count as newer.
    EXPECT_EQ(QoFileInfoNewer(&a, &a), 0);
    b = a;
    b.written.second = 1;
    EXPECT_EQ(QoFileInfoNewer(&b, &a), 1);
    b.accessed.year = 3000;  // only the last-write stamp counts
    EXPECT_EQ(QoFileInfoNewer(&a, &b), 0);
    // A missing second record makes the first one newer, even if the first is missing too; a
    // missing first record alone is not newer.
    EXPECT_EQ(QoFileInfoNewer(&a, nullptr), 1);
    EXPECT_EQ(QoFileInfoNewer(nullptr, &a), 0);
    EXPECT_EQ(QoFileInfoNewer(nullptr, nullptr), 1);
}

TEST(FileTime, CountsSecondsFromTheEngineEpoch) {
    // 16:24:00 on 20 July 1979 is count 0, so one day later gives 24 * 60 * 60 = 86400.
    QoFileTime t = {0, 24, 16, 20, 7, 0, 1979};
    EXPECT_EQ(QoFileTimeToCount(&t), 0u);
    t.day = 21;
    EXPECT_EQ(QoFileTimeToCount(&t), 86400u);
    t = {1, 0, 0, 1, 3, 0, 2000};  // across the leap day of 2000
    QoFileTime before = {1, 0, 0, 28, 2, 0, 2000};
    // From 28 February to 1 March is two days here, because 2000 is divisible by 400 and so has a
    // 29 February.
    EXPECT_EQ(QoFileTimeToCount(&t) - QoFileTimeToCount(&before), 2u * 86400u);
    // Null gives 0 as well, the same value as the epoch itself.
    EXPECT_EQ(QoFileTimeToCount(nullptr), 0u);
}

TEST_F(FileLayerTest, DirectorySearches) {
    mk("Stuff");
    mk("Stuff/Sub");
    put("Stuff/b.TXT", "");
    put("Stuff/A.txt", "");
    put("Stuff/c.dat", "");

    int32_t h = QoFindFirst("stuff\\*.txt");
    ASSERT_EQ(h, 1);
    // The handle is the slot number plus one, and the count covers searches not yet closed.
    EXPECT_EQ(QoFindOpenCount(), 1);
    std::vector<std::string> names;
    char name[64];
    int32_t isDir = -1;
    while (QoFindNext(h, name, sizeof name, &isDir)) {
        names.push_back(name);
        EXPECT_EQ(isDir, 0);
    }
    // The pattern ignores case, and the result is sorted, whereas a host folder promises no order.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.TXT"}));
    EXPECT_EQ(QoFindNext(h, name, sizeof name, &isDir), 0);

    const int32_t all = QoFindFirst("STUFF\\*.*");
    // The first search has run out but still holds its slot until it is closed, so this one gets
    // handle 2.
    ASSERT_EQ(all, 2);
    names.clear();
    while (QoFindNext(all, name, 3, &isDir))  // names cut to the room given
        names.push_back(std::string(name) + (isDir ? "/" : ""));
    // Room for 3 leaves two characters and the terminator, so "Sub" becomes "Su". The order is by
    // byte value, capitals before small letters, and "*.*" also matches a name without a dot. No
    // "." or ".." entry is listed.
    EXPECT_EQ(names, (std::vector<std::string>{"A.", "Su/", "b.", "c."}));
    QoFindClose(h);
    // A second close must not lower the count again, as the other search is still open.
    QoFindClose(h);  // closed already
    EXPECT_EQ(QoFindOpenCount(), 1);
    QoFindClose(all);
    EXPECT_EQ(QoFindOpenCount(), 0);

    EXPECT_EQ(QoFindFirst("nowhere\\*.*"), 0);
    // No match gives 0 just as a missing folder does, and neither keeps a slot: the loop below
    // starts at handle 1 again.
    EXPECT_EQ(QoFindFirst("stuff\\*.none"), 0);  // nothing matches
    EXPECT_EQ(QoFindNext(7, name, sizeof name, &isDir), 0);
    for (int i = 0; i < kQoFindSlotCount; ++i)
        EXPECT_EQ(QoFindFirst("stuff\\*"), i + 1);
    // With every slot taken a search fails with 0, although the pattern would match.
    EXPECT_EQ(QoFindFirst("stuff\\*"), 0);
}

namespace {

// The seven bytes a search entry keeps for a time, from the local time.
std::vector<int> FileTestLocalBytes(int64_t secondsSince1970) {
    // Uses the platform's own conversion, so the expected bytes follow the time zone of whatever
    // machine runs the test.
    const plat::os::DateTime d = plat::os::toLocalDateTime(secondsSince1970);
    // Only the low byte of the year is kept: 2009 is 0x7D9, which leaves 0xD9, or 217.
    return {d.second, d.minute, d.hour, d.day, d.month, d.year & 0xFF, 0};
}
// Widens the bytes to int, so that a failed comparison prints numbers instead of characters.
std::vector<int> FileTestBytes(const uint8_t* b) {
    return {b[0], b[1], b[2], b[3], b[4], b[5], b[6]};
}

}  // namespace

TEST_F(FileLayerTest, SearchEntriesCarryModeSizeAndLocalTimes) {
    mk("Folder");
    mk("Folder/Sub");
    put("Folder/Big.bin", "123456789");
    put("Folder/Locked.txt", "ro");
    struct timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimes((root + "Folder/Big.bin").c_str(), times), 0);
    ASSERT_EQ(chmod((root + "Folder/Locked.txt").c_str(), 0444), 0);

    const int32_t h = QoFindFirst("folder\\*");
    ASSERT_GT(h, 0);
    QoFileFindEntry e;
    std::memset(&e, 0xCD, sizeof e);
    // The result is the length of the name, 7 for "Big.bin", and so 10 and 3 for the two entries
    // that follow.
    ASSERT_EQ(QoFileFindRead(h, &e), 7);
    EXPECT_STREQ(e.name, "Big.bin");
    EXPECT_EQ(e.mode, kQoFindEntryMode);
    EXPECT_EQ(e.size, 9u);
    EXPECT_EQ(e.zero, 0u);
    EXPECT_EQ(FileTestBytes(e.written), FileTestLocalBytes(1234567890));
    EXPECT_EQ(FileTestBytes(e.accessed), FileTestLocalBytes(1000000000));
    plat::os::FileStat st{};
    // utimes can't set a creation time, so the expected value has to be asked from the host.
    ASSERT_TRUE(plat::os::fileStat((root + "Folder/Big.bin").c_str(), &st));
    EXPECT_EQ(FileTestBytes(e.created), FileTestLocalBytes(st.birthTime));

    ASSERT_EQ(QoFileFindRead(h, &e), 10);
    EXPECT_STREQ(e.name, "Locked.txt");
    // Mode 0444 has no write permission, which adds the read-only bit to the ordinary mode.
    EXPECT_EQ(e.mode, kQoFindEntryMode | kQoFindEntryReadOnly);
    EXPECT_EQ(e.size, 2u);

    ASSERT_EQ(QoFileFindRead(h, &e), 3);
    EXPECT_STREQ(e.name, "Sub");
    EXPECT_EQ(e.mode & (kQoFindEntryMode | kQoFindEntryDirectory),
              kQoFindEntryMode | kQoFindEntryDirectory);

    // Exhausted: 0 and the entry left as it was.
    e.size = 77;
    EXPECT_EQ(QoFileFindRead(h, &e), 0);
    EXPECT_EQ(e.size, 77u);
    EXPECT_EQ(QoFileFindRead(h, nullptr), 0);
    // Closes a search that QoFindFirst opened: both sets of calls share the same slots and the
    // same count.
    QoFileFindClose(h);
    EXPECT_EQ(QoFindOpenCount(), 0);
    EXPECT_EQ(QoFileFindRead(h, &e), 0);
    QoFileFindClose(h);  // a slot not in use
    QoFileFindClose(kQoFileNullHandle);
    QoFileFindClose(-3);
    EXPECT_EQ(QoFindOpenCount(), 0);
    chmod((root + "Folder/Locked.txt").c_str(), 0644);
}

TEST_F(FileLayerTest, ReplaceRenamesOverTheTargetOrLeavesBoth) {
    put("Old.sav", "old contents");
    put("New.tmp", "new");
    // The target comes first and the source second. Mixing them up would replace the good file
    // with the wrong one.
    EXPECT_EQ(QoFileReplace("old.sav", "new.tmp"), 1);
    EXPECT_EQ(disk("Old.sav"), "new");
    EXPECT_FALSE(onDisk("New.tmp"));

    // No target yet: the source simply takes the name.
    put("Other.tmp", "x");
    EXPECT_EQ(QoFileReplace("FRESH.SAV", "other.tmp"), 1);
    // Accepts three spellings, because the test doesn't fix which one a new target gets on disk.
    EXPECT_TRUE(onDisk("FRESH.SAV") || onDisk("fresh.sav") || onDisk("Fresh.sav"));

    // A missing source changes nothing.
    EXPECT_EQ(QoFileReplace("old.sav", "missing.tmp"), 0);
    // The old contents must survive a failed call, so the target can't be removed before the
    // source is known to exist.
    EXPECT_EQ(disk("Old.sav"), "new");
    EXPECT_EQ(QoFileReplace(nullptr, "old.sav"), 0);
    EXPECT_EQ(QoFileReplace("old.sav", nullptr), 0);
    EXPECT_EQ(disk("Old.sav"), "new");
}

TEST(FileDevice, TheHostRecordMarksItselfReady) {
    EXPECT_EQ(g_qoHostDevice.start, &QoMarkDoneCallback);
    EXPECT_STREQ(g_qoHostDevice.platform, "PC");
    // Starts with every field zero, so the 1 in ready can only come from the callback.
    QoFileDevice record{};
    EXPECT_EQ(QoMarkDoneCallback(&record), 1);
    EXPECT_EQ(record.ready, 1);
    EXPECT_EQ(QoMarkDoneCallback(nullptr), 0);
}

TEST(FileLayer, FirstOpenStartsTheFileSystemAtTheWorkingFolder) {
    // Runs without the fixture, which would start the layer itself and put a scratch folder into
    // the root. Here the layer has to be unstarted so that the open can start it.
    QoFileResetForTests();
    EXPECT_FALSE(QoFileIsStarted());
    // The open fails because there is no such file, but it still starts the file system; the state
    // checked below is its side effect.
    EXPECT_EQ(QoFileOpen("no such file here.bin", kQoFileModeRead), 0);
    EXPECT_TRUE(QoFileIsStarted());
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The root ends with a slash, so that names can be appended to it directly.
    EXPECT_EQ(std::string(g_qoHostDevice.root), std::string(cwd) + "/");
    EXPECT_EQ(g_qoHostDevice.ready, 1);
    EXPECT_STREQ(g_qoHostDevice.system, "SYS300\\");
    EXPECT_EQ(QoFileGetDefaultDevice(), &g_qoHostDevice);
    QoFileResetForTests();
}
