// Version-control commands for the editors: the `svn` command-line client run
// as a child process on lists of files, and the working-copy status of files
// read from its XML status output by a plain tag search.
//
// Commands never pass through a shell: the command words, a message and each
// file name are separate arguments of the client, so texts holding spaces,
// quotes or shell characters reach it unchanged.
#pragma once

#include <cstdint>

// Status flag bits of one file.
enum : uint32_t {
    kSvnUnversioned = 0x2001,
    kSvnNone = 0x2002,
    kSvnNormal = 0x9004,
    kSvnAdded = 0x3008,
    kSvnModified = 0xB010,
    kSvnDeleted = 0xA020,
    kSvnConflicted = 0xB040,
    kSvnMerged = 0xB080,
    kSvnIncomplete = 0xB100,
    kSvnObstructed = 0xB200,
    kSvnMissing = 0xB400,
    kSvnExists = 0x0800,          // in a loaded pak or on disk
    kSvnLockedWritable = 0x4000,  // a lock element, and the local file is writable
    kSvnReposNewer = 0x10000,     // the repository holds a newer change
    kSvnLockedReadOnly = 0x20000,
};

// The "item" values of the wc-status element and their bits.
struct SvnStatusFlag {
    const char* item;
    uint32_t bits;
};
extern const SvnStatusFlag SvnStatusFlagTable[11];

// Buffer sizes of the status scan.
constexpr int32_t kSvnOutputChars = 3000;
constexpr int32_t kSvnEntryChars = 2000;
constexpr int32_t kSvnAttributeChars = 500;
constexpr int32_t kSvnLockChars = 500;
constexpr int32_t kSvnItemChars = 256;

// The command followed, for each file, by " " and the name: a new array
// (delete[]) sized exactly. For display only; commands run from argument
// vectors. Null when the command is null.
char* SvnBuildCommandLine(const char* command, const char* const* files, int32_t count);

// A count below 1 returns true at once. Otherwise runs the command (its
// words split at spaces and tabs, double quotes grouping words; the first is
// the program) with each file as one further argument, its standard output
// captured in 3000 characters and its standard error in the caller's buffer;
// true when it ran with exit code 0 and wrote no error text.
bool SvnRunCommand(const char* command, const char* const* files, int32_t count, char* errorText,
                   int32_t errorSize);

// The argument-vector form of SvnRunCommand: runs words[0] (found on PATH)
// with words[1..wordCount-1] and then each file as one argument each, as
// they stand, so a word such as a commit message holding quotes or spaces
// stays one argument. A file name beginning with '-' is passed as "./" and
// the name, so the client cannot take it for an option. `display` is the
// command as text: with the files it makes the line the debug message shows
// (SvnBuildCommandLine). Captures and the result as SvnRunCommand; a count
// below 1 returns true at once.
bool SvnRunCommandArgs(const char* const* words, int32_t wordCount, const char* display,
                       const char* const* files, int32_t count, char* errorText, int32_t errorSize);

// The commands that change the working copy. Each takes the files with their
// count and a buffer for the client's error text with its size, and returns
// SvnRunCommandArgs' result: true on success, and true at once, running
// nothing, for a count below 1. Commands: "svn add", "svn update",
// "svn unlock", "svn revert"; "svn lock" and "svn commit --no-unlock" (keep
// the locks) or "svn commit" with " -m " and the quoted message. The message
// (null counts as "") is one argument of its own whatever it holds; only the
// displayed line shows it between quotes.
bool SvnAdd(const char* const* files, int32_t count, char* errorText, int32_t errorSize);
bool SvnUpdate(const char* const* files, int32_t count, char* errorText, int32_t errorSize);
bool SvnLock(const char* const* files, int32_t count, const char* message, char* errorText,
             int32_t errorSize);
bool SvnUnlock(const char* const* files, int32_t count, char* errorText, int32_t errorSize);
bool SvnCommit(const char* const* files, int32_t count, const char* message, bool keepLocks,
               char* errorText, int32_t errorSize);
bool SvnRevert(const char* const* files, int32_t count, char* errorText, int32_t errorSize);

// Runs "svn status --xml -v" ("-u" too when the repository is asked) on the
// path: the flag word of the first target element of its output, 0 when the
// client could not be run or failed.
uint32_t SvnStatusOfFile(const char* path, bool askRepository);

// Clears the count flag words, then runs one status command on every file
// (its output into a temporary file in the current folder, created
// exclusively, read whole and always deleted) and gives each entry's flag
// word to the first file whose name equals the entry's path without regard
// to case. Words stay 0 when the client cannot be run or fails.
void SvnStatusOfFiles(const char* const* files, int32_t count, uint32_t* flags, bool askRepository);

// Finds `open` from the cursor (without regard to case), then `close` after
// it; copies the text between them into out (at most outSize - 1 characters,
// always terminated when outSize > 0) and moves the cursor past `close`.
// False, with the cursor unchanged, when either is missing or the cursor is
// null.
bool SvnTagScan(const char** cursor, const char* open, const char* close, char* out,
                int32_t outSize);

// Parses the next target element from the cursor: its path (into path, at
// most pathSize - 1 characters) and its flag word. False when there is no
// further target element or it has no path.
bool SvnParseStatusEntry(const char** cursor, char* path, int32_t pathSize, uint32_t* flags);
