// A small registry of 4-byte values kept in one text file.
//
// Keys live under two roots, the current user's (HKCU) and the machine's
// (HKLM), and are named by paths such as "SOFTWARE\OrbiskKey"; key paths and
// value names match without regard to case. The file has one section per
// key and one line per value:
//
//     [HKCU\SOFTWARE\OrbiskKey]
//     Hires=dword:00000001
//
// It is $QO_REGISTRY_FILE, else ${XDG_CONFIG_HOME:-~/.config}/<program
// name>/registry.ini. It is read once, at the first use; each change
// rewrites it whole through a temporary file renamed into place, so a failed
// write leaves the old file as it was. Lines the store does not understand
// are kept as they stand and ignored; a value other than "dword:" and eight
// hex digits reads as absent. A file over 1 MiB, or one that cannot be read,
// is refused: the store is then empty and refuses every change, so the file
// is never overwritten.
#pragma once

#include <cstdint>
#include <string>

namespace plat::reg {

enum class Root { CurrentUser, LocalMachine };

// Access asked for when opening a key.
constexpr uint32_t kAccessQuery = 0x1;
constexpr uint32_t kAccessSet = 0x2;

struct KeyObject;
using Key = KeyObject*;

// Opens an existing key (a key also exists when a key below it does); never
// creates one. The machine's keys refuse set access. On success *key holds a
// handle to close with close().
bool open(Root root, const char* path, uint32_t access, Key* key);

// Reads a 4-byte value. False when the key or the value is missing, or the
// value is not a 4-byte value.
bool query(Key key, const char* name, uint32_t* value);

// Stores a 4-byte value and rewrites the file. Needs a key opened with set
// access. False when the file cannot be written (nothing is changed then) or
// the name cannot be stored (empty, starting with '[', holding '=' or a line
// break).
bool set(Key key, const char* name, uint32_t value);

bool close(Key key);

// Creates a key (tests and set-up; the game only opens keys) and writes the
// file. True when the key exists afterwards.
bool createKey(Root root, const char* path);

// The store file's path, as chosen above ("" when there is none).
std::string storePath();

// Forgets the loaded store: the next use reads the file again.
void resetForTests();

}  // namespace plat::reg
