/*
 * Runs real child programs, checks processor identification, and loads libraries from a table that
 * the test fills itself. Child tests compare exit codes and the text caught in caller-owned
 * buffers or a file. The library table is shared by the whole process, so its test clears it
 * before and after use.
 */
#include "platform/os_system.h"

#include "scoped_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace os = plat::os;

TEST(OsCpu, IdentificationOnX86AndNothingElsewhere) {
    // Ones on entry, so the zeros expected on other processors must have been written by the call.
    uint32_t regs[4] = {1, 1, 1, 1};
    os::cpuid(0, 0, regs);
#if defined(__x86_64__)
    ASSERT_TRUE(os::hasCpuid());
    EXPECT_GE(regs[0], 1u);  // highest standard function
    char vendor[13] = {};
    // The vendor text comes in the order EBX, EDX, ECX, so regs[3] is copied before regs[2]. The
    // thirteenth byte stays zero and ends the string.
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    EXPECT_EQ(std::strlen(vendor), 12u);
#else
    EXPECT_FALSE(os::hasCpuid());
    EXPECT_EQ(regs[0] | regs[1] | regs[2] | regs[3], 0u);
#endif
}

// Reading one stream to its end before the other would hang: the shell holds both open until it
// exits, and it cannot exit while a full pipe blocks it.
TEST(OsChild, ManyBytesOnBothStreamsNeverBlock) {
    // 1 MB on each stream, far more than a pipe holds.
    const char* argv[] = {"sh", "-c",
                          "head -c 1048576 /dev/zero | tr '\\0' a;"
                          "head -c 1048576 /dev/zero | tr '\\0' b >&2; exit 3",
                          nullptr};
    // The filler makes a missing terminator show up in the string checks.
    std::vector<char> small(100, 'x'), large((2u << 20), 'x');
    os::ChildOutput out, err;
    out.buffer = small.data();
    out.size = small.size();
    err.buffer = large.data();
    err.size = large.size();
    EXPECT_EQ(os::runProcess(argv, nullptr, &out, &err), 3);
    EXPECT_EQ(out.kept, 99u);  // cut to size and terminated
    EXPECT_EQ(std::string(small.data()), std::string(99, 'a'));
    EXPECT_EQ(err.kept, 1048576u);
    EXPECT_EQ(std::strlen(large.data()), 1048576u);
    EXPECT_EQ(large[0], 'b');
}

TEST(OsChild, ArgumentsPassAsTheyStand) {
    char text[256];
    os::ChildOutput out;
    out.buffer = text;
    out.size = sizeof text;
    const char* quoted[] = {"printf", "%s|%s|", "fix \"the\" door; rm -rf x", "$HOME *", nullptr};
    EXPECT_EQ(os::runProcess(quoted, nullptr, &out, nullptr), 0);
    EXPECT_STREQ(text, "fix \"the\" door; rm -rf x|$HOME *|");
    // With no arguments cat copies its stdin, so an immediate empty result shows that the child's
    // stdin is at end of file.
    const char* stdinIsEmpty[] = {"cat", nullptr};
    EXPECT_EQ(os::runProcess(stdinIsEmpty, nullptr, &out, nullptr), 0);
    EXPECT_STREQ(text, "");
    // The shell kills itself; death by a signal is reported as 128 plus its number, here 137.
    const char* killed[] = {"sh", "-c", "kill -9 $$", nullptr};
    EXPECT_EQ(os::runProcess(killed, nullptr, nullptr, nullptr), 128 + 9);
}

TEST(OsChild, MissingProgramOrFolderCannotStart) {
    ScratchFolder dir;
    // A failed start must still empty the buffer, or old text could pass for output.
    char text[16] = "stale";
    os::ChildOutput out;
    out.buffer = text;
    out.size = sizeof text;
    const char* missing[] = {"no-such-program-qo", "x", nullptr};
    EXPECT_EQ(os::runProcess(missing, nullptr, &out, nullptr), -1);
    EXPECT_STREQ(text, "");
    const char* pwd[] = {"pwd", nullptr};
    EXPECT_EQ(os::runProcess(pwd, (dir / "none").c_str(), &out, nullptr), -1);
    const char* empty[] = {nullptr};
    EXPECT_EQ(os::runProcess(empty, nullptr, nullptr, nullptr), -1);
}

TEST(OsChild, OutputToAFileInAFolder) {
    ScratchFolder dir;
    std::string name = dir / "out.txt";
    // Close-on-exec means the child can write here only if runProcess hands the descriptor over as
    // its stdout.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    os::ChildOutput toFile;
    toFile.fd = fd;
    const char* pwd[] = {"pwd", nullptr};
    EXPECT_EQ(os::runProcess(pwd, dir.path().c_str(), &toFile, nullptr), 0);
    close(fd);
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), dir.path() + "\n");
}

namespace {
int osSystemFakeEscape() { return 7; }
}  // namespace

TEST(OsLibrary, OnlyRegisteredLibrariesLoad) {
    os::resetLibrariesForTests();
    EXPECT_EQ(os::loadLibrary("user32.dll"), nullptr);
    const os::LibrarySymbol symbols[] = {
        {"D3DKMTEscape", reinterpret_cast<void*>(&osSystemFakeEscape)}};
    os::registerLibrary("gdi32.dll", symbols, 1);
    os::Library lib = os::loadLibrary("GDI32.DLL");
    ASSERT_NE(lib, nullptr);
    // A second load gives the same handle and raises the count to 2, so two frees succeed and the
    // third fails.
    EXPECT_EQ(os::loadLibrary("gdi32.dll"), lib);
    EXPECT_EQ(os::libraryLoadCount("gdi32.dll"), 2);
    auto fn = reinterpret_cast<int (*)()>(os::findSymbol(lib, "D3DKMTEscape"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    EXPECT_EQ(os::findSymbol(lib, "D3DKMTOpenAdapterFromHdc"), nullptr);
    EXPECT_TRUE(os::freeLibrary(lib));
    EXPECT_TRUE(os::freeLibrary(lib));
    EXPECT_FALSE(os::freeLibrary(lib));
    EXPECT_EQ(os::libraryLoadCount("gdi32.dll"), 0);
    EXPECT_EQ(os::findSymbol(lib, "D3DKMTEscape"), nullptr);  // no longer loaded
    // The reset drops registrations too, so a name that loaded before now gives null.
    os::resetLibrariesForTests();
    EXPECT_EQ(os::loadLibrary("gdi32.dll"), nullptr);
}
