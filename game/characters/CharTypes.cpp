/*
 * Parses a character list into temporary vectors, then lays the result out in one run of memory
 * the caller supplies. CharTypes_read gathers entries and their names as offsets;
 * ConfigureCharacterListFrom works out the whole layout, checks it against the end, and only then
 * copies and turns offsets into pointers. APILoadCharacters comes afterwards, since it looks
 * definitions up by the file names stored in that array. Both move the cursor only once their
 * block is known to fit.
 */
#include "game/characters/CharTypes.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharSysProject.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Rounds up to the next multiple of alignment, which must be a power of two for the mask to work:
// 13 with alignment 4 gives 16 & ~3 = 16, and 16 stays 16.
uintptr_t CharTypes_align(uintptr_t at, uintptr_t alignment) {
    return (at + alignment - 1) & ~(alignment - 1);
}

// A new entry with its creation values.
CharTypeInfo CharTypes_fresh(int32_t typeId) {
    CharTypeInfo t = {};
    t.typeId = int16_t(typeId);
    t.spareId = -1;
    t.id = -1;
    t.spareShorts[1] = -1;
    t.iconIndex = -1;
    t.nameTextId = -1;
    t.useModelType = -1;
    t.defaults[0] = 1.0f;
    t.defaults[1] = 0.5f;
    t.defaults[2] = -0.5f;
    t.defaults[3] = 0.5f;
    t.defaults[4] = 1.0f;
    return t;
}

// What the reader gathered: the entries, and for each its two names as
// offsets into the names' block (-1 none).
struct CharTypesRead {
    std::vector<CharTypeInfo> types;
    std::vector<int32_t> folders;
    std::vector<int32_t> files;
    std::vector<char> names;
};

// Appends the reader's next word to the names' block; its offset, or -1 when
// there is none or it would take the block to its limit.
int32_t CharTypes_keepWord(QoFPar* reader, std::vector<char>& names) {
    const int32_t length = QoFParGetWord(reader);
    // The extra 1 is the terminator. With 15,230 bytes held, a word of 8 ends at 15,239 and is
    // kept; a word of 9 would reach 15,240 and is refused.
    if (length <= 0 || int64_t(names.size()) + length + 1 >= kCharTypeStringBytes)
        return -1;
    // An offset stays valid when the vector reallocates on a later insert, which a pointer would
    // not.
    const int32_t at = int32_t(names.size());
    names.insert(names.end(), reader->word, reader->word + length);
    names.push_back(0);
    return at;
}

void CharTypes_read(QoFPar* reader, int32_t maximum, CharTypesRead& read) {
    bool open = false;
    CharTypeInfo entry = {};
    int32_t folder = -1, file = -1;
    size_t namesAtOpen = 0;
    while (QoFParGetLine(reader)) {
        if (QoFParGetWord(reader) <= 0)
            continue;
        const char* word = reader->word;
        if (!open) {
            // Past the maximum, open stays false, so the lines of the surplus entry are skipped
            // like any text between entries.
            if (QoStrICmp(word, "char_start") == 0 && int32_t(read.types.size()) < maximum) {
                open = true;
                // The id is the index the entry will have if it is kept; after a dropped entry the
                // next one gets the same id, so ids stay without gaps.
                entry = CharTypes_fresh(int32_t(read.types.size()));
                folder = file = -1;
                namesAtOpen = read.names.size();
            }
            continue;
        }
        if (QoStrICmp(word, "dir") == 0) {
            // A repeated keyword replaces the offset, even with -1 when the new word is refused,
            // while the earlier word still takes up room in the block.
            folder = CharTypes_keepWord(reader, read.names);
        } else if (QoStrICmp(word, "file") == 0) {
            file = CharTypes_keepWord(reader, read.names);
        } else if (QoStrICmp(word, "super_char") == 0) {
            entry.flags |= kCharTypeSuperChar;
        } else if (QoStrICmp(word, "face_char") == 0) {
            entry.flags |= kCharTypeFaceChar;
        } else if (QoStrICmp(word, "char_end") == 0) {
            open = false;
            if (folder >= 0 && file >= 0) {
                // The three vectors grow together, so one index reaches an entry and both its
                // names.
                read.types.push_back(entry);
                read.folders.push_back(folder);
                read.files.push_back(file);
            } else {
                read.names.resize(namesAtOpen);  // the dropped entry's names go too
            }
        }
    }
}

}  // namespace

CharTypeInfo* ConfigureCharacterListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end,
                                         int32_t maximum, int32_t* count, int32_t gameDataSize,
                                         void** gameDataOut) {
    if (count)
        *count = 0;
    if (gameDataOut)
        *gameDataOut = nullptr;
    if (!reader)
        return nullptr;
    CharTypesRead read;
    // Without a cursor nothing is read, so n stays 0 and the function returns before *cursor is
    // used; the reader is still closed.
    if (cursor && maximum > 0)
        CharTypes_read(reader, maximum < kCharTypesMax ? maximum : kCharTypesMax, read);
    QoFParClose(reader);
    const int32_t n = int32_t(read.types.size());
    if (n == 0)
        return nullptr;

    // Where everything goes, checked against the end before anything is
    // written.
    const uintptr_t array = CharTypes_align(*cursor, alignof(CharTypeInfo));
    const uintptr_t names = array + uintptr_t(n) * sizeof(CharTypeInfo);
    uintptr_t after = CharTypes_align(names + read.names.size(), 4);
    uintptr_t gameData = 0;
    if (gameDataSize > 0) {
        gameData = CharTypes_align(after, 16);
        // One contiguous run of blocks: 3 types at 1296 bytes take 3888.
        after = gameData + uintptr_t(n) * uintptr_t(gameDataSize);
    }
    // The first two tests catch addresses that wrapped round; ending exactly at end still fits.
    if (array < *cursor || after < array || after > end)
        return nullptr;

    auto* types = reinterpret_cast<CharTypeInfo*>(array);
    char* block = reinterpret_cast<char*>(names);
    std::memcpy(block, read.names.data(), read.names.size());
    for (int32_t i = 0; i < n; ++i) {
        // The whole entry is copied first, because the assignment would overwrite pointers set
        // before it.
        types[i] = read.types[size_t(i)];
        types[i].folder = block + read.folders[size_t(i)];
        types[i].fileName = block + read.files[size_t(i)];
        if (gameData) {
            types[i].gameData = reinterpret_cast<void*>(gameData + uintptr_t(i) * gameDataSize);
            std::memset(types[i].gameData, 0, size_t(gameDataSize));
        }
    }
    *cursor = after;
    if (count)
        *count = n;
    if (gameDataOut && gameData)
        *gameDataOut = reinterpret_cast<void*>(gameData);
    return types;
}

CharTypeInfo* ConfigureCharacterList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                     int32_t maximum, int32_t* count, int32_t gameDataSize,
                                     void** gameDataOut) {
    // A null name becomes a null reader, which yields no entries but still clears the outputs.
    return ConfigureCharacterListFrom(fileName ? QoFParOpen(fileName) : nullptr, cursor, end,
                                      maximum, count, gameDataSize, gameDataOut);
}

ResourceEntryPtr* APILoadCharacters(CharTypeInfo* types, int32_t count, ResourceCache* cache,
                                    bool usePak, uintptr_t* cursor, uintptr_t end) {
    if (!types || count <= 0 || !cursor)
        return nullptr;
    const uintptr_t at = CharTypes_align(*cursor, alignof(ResourceEntryPtr));
    const uintptr_t after = at + uintptr_t(count) * sizeof(ResourceEntryPtr);
    if (at < *cursor || after < at || after > end)
        return nullptr;
    *cursor = after;
    auto* handles = reinterpret_cast<ResourceEntryPtr*>(at);
    for (int32_t i = 0; i < count; ++i) {
        // The carved memory holds no object yet, so each handle is constructed before Assign or
        // the definition lookup uses it.
        new (&handles[i]) ResourceEntryPtr();
        if (types[i].fileName) {
            ResourceEntryPtr found = CharSys_FindCharDef(types[i].fileName, cache, usePak);
            handles[i].Assign(found);
        }
        types[i].definition = CharSys_LoadedCharDef(handles[i]);
    }
    return handles;
}
