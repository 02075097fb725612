// The processor identification instruction, child processes, and libraries
// loaded by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::os {

// ---------------------------------------------------------------------------
// Processor identification

// True on processors with the identification instruction (x86-64); other
// processors report none.
bool hasCpuid();

// Runs the identification instruction for a leaf and sub-leaf and stores
// EAX, EBX, ECX and EDX in regs[0..3]; all four are 0 without the
// instruction. The answers are the processor's own (it decides what a leaf
// above its highest gives).
void cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);

// ---------------------------------------------------------------------------
// Child processes

// Where one output stream of a child goes. Passing null to runProcess leaves
// the stream as the program's own.
struct ChildOutput {
    // Captured: with a buffer and size > 0, up to size - 1 bytes are kept and
    // the buffer is terminated; the rest is read and dropped.
    char* buffer = nullptr;
    size_t size = 0;
    // Otherwise, when fd >= 0: the stream goes to this open file.
    int fd = -1;
    // Out: bytes kept in the buffer (terminator not counted).
    size_t kept = 0;
};

// Runs argv[0] (found on PATH when it holds no '/') with the argument vector
// argv (terminated by null) as it stands: no shell and no quoting, each
// element is one argument. The child starts in `folder` (an engine name;
// null or "" keeps the current folder), reads its standard input from
// /dev/null, and writes its standard output and error as `out` and `err`
// say. Captured streams are read while the child runs, so a child writing
// any amount never blocks. Returns when the child has ended: its exit code,
// 128 + the signal number when a signal ended it, or -1 when it could not be
// started (missing program, bad folder).
int runProcess(const char* const* argv, const char* folder, ChildOutput* out, ChildOutput* err);

// ---------------------------------------------------------------------------
// Libraries

// Libraries are never opened from the host: loadLibrary finds only the
// libraries registered here (tests register fakes), by name without regard
// to case. A library nobody registered does not load, which callers treat
// as "not present".
struct LibrarySymbol {
    const char* name;
    void* address;
};

struct LibraryObject;
using Library = LibraryObject*;

// Registers a library with `count` symbols (names are copied). Registering a
// name again replaces its symbols; a library already loaded keeps its
// handle and sees the new symbols.
void registerLibrary(const char* name, const LibrarySymbol* symbols, size_t count);

// Null when no library of that name is registered. Each successful load
// takes one reference; freeLibrary gives one back.
Library loadLibrary(const char* name);
// The address of a symbol (name matched exactly), or null.
void* findSymbol(Library library, const char* name);
// False for a null handle or one without references left.
bool freeLibrary(Library library);
// References held on the registered library of that name (0 when none).
int libraryLoadCount(const char* name);

// Forgets every registered library; handles taken before become invalid.
void resetLibrariesForTests();

}  // namespace plat::os
