// The character-system project as the resource cache uses it: a table of
// object files, each a project folder and a file name with the loader that
// turns the file (or a pak member's bytes) into an object and its class
// entry.
#pragma once

#include <cstdint>

class EdClassInterface;
class ResourceCache;

// The class of a loaded object: the interface that deletes it.
struct CharSysClassEntry {
    EdClassInterface* classInterface;
};

struct CharSysObjectFile {
    const char* folder;  // ends in '\' or '/' (or is empty)
    const char* fileName;
    // With bytes, builds the object from them; without, loads the object
    // file. Fills both outputs (null on failure).
    void (*load)(const CharSysObjectFile& file, const uint8_t* bytes, int32_t size,
                 ResourceCache* cache, CharSysClassEntry** classEntry, void** object);
};

class CharSysProject {
public:
    // The table is used in place; null or a count of 0 empties it.
    void SetObjectFiles(const CharSysObjectFile* table, int32_t count);
    // The entry whose folder joined with its file name equals path, without
    // regard to case and with '/' taken as '\'; null when none does.
    const CharSysObjectFile* FindObjectFile(const char* path) const;

    const CharSysObjectFile* objectFiles = nullptr;
    int32_t objectFileCount = 0;
};

extern CharSysProject g_charSysProject;

// The class entry of anim sets: the interface of the registered "Character
// Anim Set" class (none while the class is not registered or has none),
// looked up on each call.
CharSysClassEntry* CharSys_AnimSetClassEntry();

void CharSysProjectResetForTests();
