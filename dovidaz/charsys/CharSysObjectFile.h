// Object files of the character system: an editor binary stream read whole
// into memory and handed to the class registry, which creates the objects
// through the registered character-system classes.
#pragma once

#include <cstdint>

class MemoryManager;
struct ObjectCreateArgs;

// The most bytes an object file may hold (the size of its load buffer and of
// the temporary string memory of its load).
constexpr int32_t kCharSysObjectFileMax = 0x80000;

// Reads the stream in data (size bytes) with the class registry, creating
// its objects with context. The stream's strings come from a temporary
// manager over a 512 KiB block of pool (the load-buffer pool when null).
// False when size is below 1, the block cannot be had or no memory file can
// be opened; a damaged stream stops where it fails (the registry warns).
bool CharSys_LoadObjectFile(const void* data, int32_t size, ObjectCreateArgs* context,
                            MemoryManager* pool);
// Reads the file at path into a 512 KiB block of pool (the load-buffer pool
// when null) and loads it with CharSys_LoadObjectFile. A missing or empty
// file, or one over 512 KiB, is refused (false, nothing created).
bool CharSys_LoadObjectFileFromDisk(const char* path, ObjectCreateArgs* context,
                                    MemoryManager* pool);
