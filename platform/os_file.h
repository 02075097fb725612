// Host files for the engine's file layer.
//
// The engine names files with '\' separators and, after its own mapping, in
// upper case, while the files on disk keep whatever case they were given. Every
// name that reaches this module is therefore normalised ("." and empty
// components go, ".." takes the component before it) and resolved component by
// component without regard to case against the real folders: an exact match is
// tried first, then the case-blind matches in sorted order, and the first under
// which the rest of the name exists wins (among the first 16 prefixes that
// exist at each component, which bounds the work to a few folder look-ups per
// component). Folder listings are cached and checked against the folder's
// change time on every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::os {

// Open modes of the engine's file layer.
constexpr int kFileRead = 0;
constexpr int kFileWrite = 1;     // create or truncate
constexpr int kFileAppend = 2;    // open (or create) for writing at the end
constexpr int kFileReadWait = 3;  // read; completion queries always report done

// The host path for an engine name: '\' becomes '/', and each component that
// exists on disk in another case takes the case it has there. A name that does
// not exist keeps the given case from the first missing component on; when
// creating, the last component then keeps the case the engine gave.
std::string resolvePath(const char* name);

// Opens a file in one of the modes above. Returns a descriptor, or -1.
int fileOpen(const char* name, int mode);
int64_t fileRead(int fd, void* buffer, size_t count);         // bytes read, -1 on error
int64_t fileWrite(int fd, const void* buffer, size_t count);  // bytes written, -1 on error
// Origins 0 start, 1 current, 2 end. Returns the new position, or -1.
int64_t fileSeek(int fd, int64_t offset, int origin);
int64_t fileTell(int fd);
// The file's current length in bytes, or -1.
int64_t fileLength(int fd);
bool fileClose(int fd);
// Nothing is ever left pending: reads and writes complete before they return.
inline bool filePending(int) { return false; }

struct DateTime {
    int year, month, day, hour, minute, second;  // UTC (toLocalDateTime: local)
};

struct FileStat {
    uint64_t size;
    bool isDirectory;
    bool readOnly;      // the process may not write it
    bool writeProtected;  // no write permission bit is set (whoever asks)
    int64_t writeTime;  // seconds since 1970, UTC
    int64_t accessTime;
    int64_t birthTime;  // creation, where the file system keeps it; else writeTime
};

bool fileStat(const char* name, FileStat* out);
DateTime toDateTime(int64_t secondsSince1970);
// The same instant in the local time zone.
DateTime toLocalDateTime(int64_t secondsSince1970);
bool fileDelete(const char* name);
// Creates a new empty file in `folder` (null or "" the current folder) whose
// name is `prefix` followed by six characters chosen so that no file of that
// name existed: created exclusively, readable and writable by the user only.
// Returns a descriptor open for reading and writing and stores the host path
// in `name`, or -1.
int createTempFile(const char* folder, const char* prefix, std::string* name);
// Gives the file `from` the name `to`, replacing a file of that name in one
// step (both in the same folder tree of one file system). False on failure.
bool fileRename(const char* from, const char* to);
bool makeDirectory(const char* name);

// Directory search over a pattern whose last component may hold '*' and '?'
// (matched without regard to case). Entries come in sorted order; "." and ".."
// are not listed.
struct DirSearch;
DirSearch* findFirst(const char* pattern);
// The next entry's name and whether it is a folder; false at the end.
bool findNext(DirSearch* search, std::string* name, bool* isDirectory);
void findClose(DirSearch* search);

std::string currentDirectory();
bool setCurrentDirectory(const char* name);

// Drops every cached folder listing (tests that change folders behind our back).
void flushPathCache();
// Folder look-ups made by name resolution so far (tests check its cost).
uint64_t folderLookupCount();

}  // namespace plat::os
