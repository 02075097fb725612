/*
 * Fills the character types' data from their definition texts. CharConfig_ConfigureAll walks the
 * type list and takes each text from a packed archive at the arena's end or from a loose file.
 * CharConfig_ReadFile then begins the shared context, runs the keyword tables, derives the
 * remaining values and stores the customiser parts. A text may name another file with a txt_file
 * line; that target is read first, and when the text has lines of its own they are read on top in
 * a second pass. The context and the current data pointer are shared, so texts must be read one at
 * a time.
 */
#include "game/characters/CharConfig.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/CharDefKeywords.h"
#include "game/characters/CharModels.h"
#include "game/characters/Phobia.h"
#include "game/flow/CharFileKeywords.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/CharLists.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kArchiveName[] = "chars\\charstxt.fpk";
constexpr uintptr_t kArchiveBytes = 0x100000;  // the archive's room below the arena end
constexpr int32_t kReaderMaxBytes = 0xFFFF;    // a definition reader reads no more
constexpr int32_t kPathBytes = 512;
constexpr uint8_t kNone8 = 255;

// CharTypeData flag bits the builder checks use (flagWords[0] is flag word 1).
constexpr uint32_t kFlag2ToggleIfNotInCollection = 1u << 4;
constexpr uint32_t kFlag4CannotTakeOver = 1u << 13;
constexpr uint32_t kFlag4NoPunch = 1u << 17;
constexpr uint32_t kFlag4BuilderTester = 1u << 22;

// "chars\<folder>\" and that plus name and ".txt", every '/' turned into '\'.
// False when either does not fit.
bool CharConfig_paths(const CharTypeInfo* type, char (&folderPath)[kPathBytes],
                      char (&filePath)[kPathBytes]) {
    if (!type->folder || !type->fileName)
        return false;
    // Folder "a/b" and name "c" end as "chars\a\b\c.txt". snprintf returns the length the full
    // text would have had, so a result of kPathBytes or more means that the path was cut.
    const int f = std::snprintf(folderPath, kPathBytes, "chars\\%s\\", type->folder);
    const int p = std::snprintf(filePath, kPathBytes, "%s%s.txt", folderPath, type->fileName);
    if (f < 0 || f >= kPathBytes || p < 0 || p >= kPathBytes) {
        QO_WARNING("character \"%s\": its definition path is too long", type->fileName);
        return false;
    }
    for (char* c = folderPath; *c; ++c)
        if (*c == '/')
            *c = '\\';
    for (char* c = filePath; *c; ++c)
        if (*c == '/')
            *c = '\\';
    return true;
}

// Whether a redirect target may become part of a path: no separator and no "..".
bool CharConfig_plainName(const char* name) {
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// Pre-passes size bytes at source into the text buffer, warning when the text
// is longer than the buffer holds; the length.
int32_t CharConfig_prepassInto(const char* source, int32_t size, char* text, const char* name) {
    const int32_t length = CharConfig_TextPrepass(source, size, text, kCharConfigTextBytes);
    // Reaching the buffer's limit is not enough for a warning, since the text may end right there;
    // the next source byte decides. This needs source and text to be separate buffers, because in
    // place the terminator would already have replaced that byte.
    if (length == kCharConfigTextBytes - 1 && size > length && source[length] != 0)
        QO_WARNING("\"%s\": text cut to %d bytes", name, length);
    return length;
}

// The bytes of the archive's member at path; false when there is no such
// member or it is empty.
bool CharConfig_member(const void* archive, const char* path, const uint8_t** data, int32_t* size) {
    return QoPakMemberData(archive, QoPakDirFind(archive, path), data, size) && *size >= 1;
}

// Takes the megabyte below the arena end for good and loads the archive
// there; null when it is missing, larger than the megabyte or damaged (the
// megabyte stays taken), and when the arena has no megabyte left (the end
// unchanged).
const void* CharConfig_loadArchive(uintptr_t* cursor, uintptr_t* end) {
    const uintptr_t oldEnd = *end;
    // The first test keeps the unsigned subtraction from wrapping: an end of 0x80000 less a
    // megabyte would become a huge address and pass the second test.
    if (oldEnd < kArchiveBytes || oldEnd - kArchiveBytes < *cursor) {
        QO_WARNING("\"%s\" not loaded: no megabyte left in the arena", kArchiveName);
        return nullptr;
    }
    // Rounded up to 16 bytes, which can cost the archive up to 15 bytes of its room: an old end of
    // 0x500008 gives 0x400010.
    const uintptr_t newEnd = (oldEnd - kArchiveBytes + 15) & ~uintptr_t(15);
    *end = newEnd;
    // The load advances a local copy, so the caller's cursor stays where it is; just the end has
    // moved.
    uintptr_t at = newEnd;
    return QoPakDirLoad(kArchiveName, &at, oldEnd, 4);
}

// One type from the archive.
void CharConfig_readArchived(const void* archive, int32_t typeIndex, const char* folderPath,
                             const char* filePath, uintptr_t* cursor, uintptr_t* end,
                             const QoFParCommand* secondTable, char* text, char* work) {
    // Reads the redirect target first, if there is one, and then the type's own lines over it. The
    // same text buffer serves both, so the own text has to be fetched from the archive again for
    // the second pass.
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!CharConfig_member(archive, filePath, &data, &size))
        return;  // no definition: the type keeps its defaults
    int32_t length =
        CharConfig_prepassInto(reinterpret_cast<const char*>(data), size, text, filePath);
    if (length < 1)
        return;
    char target[kCharConfigNameBytes];
    int32_t targetIndex = -1;
    int32_t result = CharConfig_ReadRedirect(text, target, kCharConfigNameBytes, &targetIndex);
    int32_t redirectIndex = -1;
    if (result > 0) {
        char targetPath[kPathBytes];
        const int n = std::snprintf(targetPath, kPathBytes, "%s%s.txt", folderPath, target);
        if (n > 0 && n < kPathBytes && CharConfig_member(archive, targetPath, &data, &size)) {
            length =
                CharConfig_prepassInto(reinterpret_cast<const char*>(data), size, text, targetPath);
            if (length < 1)
                return;
            // An index other than -1 tells CharConfig_ReadFile that the text belongs to another
            // type, and the customiser parts in it are then not stored.
            redirectIndex = targetIndex;
        } else {
            // Clearing the result also prevents the second pass below, which would read the same
            // text twice.
            result = 0;  // not in the archive: the type's own text is read as it is
        }
    }
    // The redirect check is off because the redirect has been resolved above, against the archive.
    CharConfig_ReadFile(typeIndex, redirectIndex, folderPath, filePath, cursor, end, text, length,
                        0, secondTable, work);
    // The lists that restart with every text, the awkward locators and the spell slots, hold just
    // what this second text gives; values it does not mention stay as the target set them.
    if (result == 2 && CharConfig_member(archive, filePath, &data, &size)) {
        // The file's own lines on top of the target's values.
        length = CharConfig_prepassInto(reinterpret_cast<const char*>(data), size, text, filePath);
        if (length >= 1)
            CharConfig_ReadFile(typeIndex, -1, folderPath, filePath, cursor, end, text, length, 0,
                                secondTable, work);
    }
}

// Reads a loose file into the work buffer and pre-passes it in place; the
// length (below 1: nothing to read).
int32_t CharConfig_looseText(const char* path, char* work) {
    const int32_t read = QoFileReadToBuffer(path, work, kCharConfigWorkBytes);
    if (read < 1)
        return 0;
    if (QoFileGetLastLoadStatus() < 0)
        QO_WARNING("\"%s\": file cut to %d bytes", path, read);
    // Source and destination are the same buffer, which the pre-pass allows. A file that fills the
    // buffer gives up its last byte to the terminator.
    return CharConfig_TextPrepass(work, read, work, kCharConfigWorkBytes);
}

// The loose file folder + name + suffix read into work; 0 when the path does
// not fit or nothing is read.
int32_t CharConfig_looseFile(const char* folder, const char* name, const char* suffix, char* work) {
    // The suffix is empty for a name that already carries its ".txt" and ".txt" for a bare
    // redirect target.
    char path[kPathBytes];
    const int n = std::snprintf(path, kPathBytes, "%s%s%s", folder, name, suffix);
    if (n <= 0 || n >= kPathBytes)
        return 0;
    return CharConfig_looseText(path, work);
}

// Runs the keyword tables over the text for the context's type.
void CharConfig_keywordPass(QoFPar* reader, const QoFParCommand* secondTable) {
    // CharConfig_BeginText must have run before, as the type's data is taken from the context. The
    // pointer is set for the length of the pass and cleared afterwards, and the reader is closed
    // here, so the caller must not use it again.
    CharFile_CurrentData = CharConfig_Context.data;
    QoFParPushCommands2(reader, CharDef_Keywords, secondTable);
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
    QoFParClose(reader);
    CharFile_CurrentData = nullptr;
    CharConfig_HeadlightCursor = -1;
}

// The checks and derived values once a text has been read into the type.
void CharConfig_complete(CharTypeInfo* type, CharTypeData* data, uint32_t seen) {
    type->kindFlags |= kCharTypeDefinitionRead;
    // This comes before the test of builderAbilities: a builder tester loses its abilities first
    // and so does not pick up the two word 4 flags given to builders below.
    if (data->flagWords[3] & kFlag4BuilderTester) {
        data->builderAbilities = 0;
        data->flagWords[1] |= kFlag2ToggleIfNotInCollection;
    }
    if (data->builderAbilities) {
        data->flagWords[1] |= kFlag2ToggleIfNotInCollection;
        data->flagWords[3] |= kFlag4CannotTakeOver | kFlag4NoPunch;
    }
    // The second turn rate follows the first when this text gave the first alone; a text that
    // gives neither leaves both as they are.
    if ((seen & kCharConfigSeenTurnRate) && !(seen & kCharConfigSeenTurnRate2))
        data->turnRate2 = data->turnRate;
    if (!(seen & kCharConfigSeenTimeBase) && (type->kindFlags & kCharTypeKindVehicle)) {
        static constexpr float kTimes[4] = {50.0f, 25.0f, 0.0f, 0.0f};
        static constexpr uint8_t kSteps[4] = {4, 2, 0, 0};
        std::memcpy(data->timeBaseTimes, kTimes, sizeof kTimes);
        std::memcpy(data->timeBaseSteps, kSteps, sizeof kSteps);
    }
    // Derived after the whole text has been read, since speeds and gravity may come in any order.
    CharConfig_JumpArc(data->jumpSpeed, data->gravity, &data->jumpAirTime, &data->jumpHeight);
    CharConfig_JumpArc(data->jump2Speed, data->gravity, &data->jump2AirTime, &data->jump2Height);
}

// The customiser parts the text gave, copied to the arena at the cursor; a
// null end leaves no room.
void CharConfig_storeParts(CharTypeData* data, uintptr_t* cursor, const uintptr_t* end) {
    const CharConfigContext& c = CharConfig_Context;
    const uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    // The comparisons run in this order for a reason: the first catches an address that wrapped
    // while being aligned, and at > *end must be ruled out before the unsigned subtraction can
    // tell the room left.
    if (at < *cursor || !end || at > *end || *end - at < sizeof(SuperCharParts)) {
        QO_WARNING("customiser parts of \"%s\" not stored: the arena is full",
                   c.type->fileName ? c.type->fileName : "?");
        return;
    }
    auto* parts = reinterpret_cast<SuperCharParts*>(at);
    // Copied because the context's parts are wiped when the next text begins.
    std::memcpy(parts, &c.parts, sizeof *parts);
    data->parts = parts;
    *cursor = at + sizeof(SuperCharParts);
}

}  // namespace

int32_t CharConfig_TextPrepass(const char* source, int32_t sourceLength, char* destination,
                               int32_t capacity) {
    if (!source || !destination || sourceLength < 1 || capacity < 2) {
        if (destination && capacity >= 1)
            destination[0] = 0;
        return 0;
    }
    // One byte is kept for the terminator: 10 source bytes into a capacity of 8 give at most 7
    // characters, fewer if a zero byte comes earlier.
    const int32_t most = sourceLength < capacity - 1 ? sourceLength : capacity - 1;
    const void* zero = std::memchr(source, 0, size_t(most));
    const int32_t length = zero ? int32_t(static_cast<const char*>(zero) - source) : most;
    // Skipped when the text is pre-passed in place; memmove also copes with buffers that overlap
    // in part.
    if (destination != source)
        std::memmove(destination, source, size_t(length));
    destination[length] = 0;
    return length;
}

void CharConfig_JumpArc(float speed, float gravity, float* airTime, float* height) {
    // t is the time to the top of the jump. Speed 5 and gravity -10 give t = 0.5, an air time of 1
    // and a height of 2.5 - 1.25 = 1.25. If either value is 0, both results are 0 and nothing is
    // divided.
    const float t = speed * gravity != 0.0f ? -speed / gravity : 0.0f;
    if (airTime)
        *airTime = 2.0f * t;
    if (height)
        *height = speed * t + 0.5f * gravity * t * t;
}

// Returns 0 for no usable redirect, 1 when the text holds nothing but the redirect, and 2 when it
// has other lines as well. A text with "txt_file hero" alone gives 1; one more keyword line before
// or after it gives 2. The name and index are written just when a target is accepted.
int32_t CharConfig_ReadRedirect(const char* text, char* name, int32_t nameBytes,
                                int32_t* typeIndex) {
    if (!text || !name || nameBytes < 2)
        return 0;
    const size_t length = std::strlen(text);
    QoFPar* reader = QoFParOpenText(
        "redirect", text, length < size_t(kReaderMaxBytes) ? int32_t(length) : kReaderMaxBytes);
    if (!reader)
        return 0;
    bool found = false;
    bool ownLines = false;  // a line of its own before the target
    char scratch[kQoFParKeywordChars + 1];
    while (QoFParGetLine(reader)) {
        // Cuts the line at its first zero byte and skips it when nothing is left. UTF-16 lines are
        // exempt because plain letters in them contain zero bytes.
        if (!reader->utf16 && CharConfig_TextPrepass(reader->line, reader->lineSize, reader->line,
                                                     reader->lineSize) < 1)
            continue;
        if (QoFParGetWord(reader) <= 0)
            continue;
        if (QoStrICmp(QoFParWordText(reader, scratch, sizeof scratch), "txt_file") != 0) {
            if (found) {
                QoFParClose(reader);
                return 2;  // lines of its own besides the redirect
            }
            ownLines = true;
            continue;
        }
        // The first accepted target wins; later txt_file lines are passed over and do not count as
        // lines of its own.
        if (found)
            continue;
        const int32_t n = QoFParGetWord(reader);
        // A length equal to nameBytes is refused too, since the terminator would not fit. A
        // refused target leaves found unset, so a later txt_file line can still supply one.
        if (n <= 0 || n >= nameBytes)
            continue;
        const char* word = QoFParWordText(reader, scratch, sizeof scratch);
        if (!CharConfig_plainName(word))
            continue;
        QoStrNCpy(name, word, nameBytes);
        if (typeIndex)
            *typeIndex = CharList_FindByName(name);
        found = true;
    }
    QoFParClose(reader);
    return found ? (ownLines ? 2 : 1) : 0;
}

CharConfigContext& CharConfig_BeginText(CharTypeInfo* type, CharTypeData* data, int32_t index,
                                        uintptr_t* cursor, uintptr_t* end) {
    CharConfigContext& c = CharConfig_Context;
    // Wipes everything the previous text left, including the seen bits and the layer pointers,
    // which is why the pointers are set again below.
    c = {};
    c.type = type;
    c.data = data;
    c.typeIndex = int16_t(index);
    c.cursor = cursor;
    c.end = end;
    c.parts.faceType = -1;
    c.parts.hatLayer = c.parts.hairLayer = c.parts.headLayer = -1;
    c.hairLayer = &c.parts.hairLayer;
    c.hatLayer = &c.parts.hatLayer;
    c.headLayer = &c.parts.headLayer;
    CharConfig_HeadlightCursor = -1;
    return c;
}

// Reads one text into a type, either the one passed in or, when text is null, the loose file
// loaded into work. The return value is the redirect result, so 0 stands both for a plain text and
// for a failure, and 2 tells the caller that the type's own lines are still to be read.
int32_t CharConfig_ReadFile(int32_t typeIndex, int32_t redirectIndex, const char* folderPath,
                            const char* fileName, uintptr_t* cursor, uintptr_t* end,
                            const char* text, int32_t textLength, int32_t redirectCheck,
                            const QoFParCommand* secondTable, char* work) {
    CharTypeInfo* type = CharList_Get(typeIndex);
    CharTypeData* data = CharType_Data(type);
    if (!data)
        return 0;
    if (!text) {
        if (!folderPath || !fileName || !work)
            return 0;
        textLength = CharConfig_looseFile(folderPath, fileName, "", work);
        if (textLength < 1)
            return 0;
        text = work;
    }
    if (textLength < 1)
        return 0;
    int32_t result = 0;
    if (redirectCheck) {
        char target[kCharConfigNameBytes];
        int32_t targetIndex = -1;
        result = CharConfig_ReadRedirect(text, target, kCharConfigNameBytes, &targetIndex);
        if (result > 0) {
            // The target's loose file in place of this one; without it
            // nothing is read.
            if (!folderPath || !work)
                return 0;
            // The target overwrites the type's own text in work, so a caller that gets 2 has to
            // load that file again.
            textLength = CharConfig_looseFile(folderPath, target, ".txt", work);
            if (textLength < 1)
                return 0;
            text = work;
            redirectIndex = targetIndex;
        }
    }
    QoFPar* reader = QoFParOpenText("character", text,
                                    textLength < kReaderMaxBytes ? textLength : kReaderMaxBytes);
    if (!reader)
        return 0;

    // A reference to the shared context, not a copy: c.seen and c.parts below hold what the
    // keyword pass has put there.
    const CharConfigContext& c = CharConfig_BeginText(type, data, typeIndex, cursor, end);
    data->phobias |= Phobia_GameBits;
    // These lists restart with every text read.
    std::memset(data->awkwardLocators, kNone8, sizeof data->awkwardLocators);
    for (CharSpellSlot& s : data->spells)
        s.slot = kNone8;

    CharConfig_keywordPass(reader, secondTable);
    CharConfig_complete(type, data, c.seen);
    // Parts already stored are kept, so the first text that stores them wins. Texts with a
    // redirect index and calls without a cursor store none.
    if (cursor && redirectIndex == -1 && !data->parts && (c.parts.hasData & 1))
        CharConfig_storeParts(data, cursor, end);
    return result;
}

// With full set, the listed types that have data are read and parts may be stored; without it,
// types with no entry from CharModels_Get are skipped, the archive is not used and no parts are
// stored.
void CharConfig_ConfigureAll(int32_t full, const QoFParCommand* secondTable, uintptr_t* cursor,
                             uintptr_t* end) {
    CharConfig_Full = full;
    const int32_t count = CharList_Count();
    if (count <= 0)
        return;
    MemoryManager* pool = g_frameworkPool;
    char* text = pool ? static_cast<char*>(pool->AllocMem(kCharConfigTextBytes, 16)) : nullptr;
    char* work = pool ? static_cast<char*>(pool->AllocMem(kCharConfigWorkBytes, 16)) : nullptr;
    // Either buffer may be the one that failed, so each is freed by its own test.
    if (!text || !work) {
        QO_WARNING("character definitions not read: no memory for their texts");
        if (text)
            pool->FreeMem(text, kCharConfigTextBytes);
        if (work)
            pool->FreeMem(work, kCharConfigWorkBytes);
        return;
    }
    const void* archive = full && (Game_PackedData & kPackedCharText) && cursor && end
                              ? CharConfig_loadArchive(cursor, end)
                              : nullptr;
    uintptr_t* partsCursor = full ? cursor : nullptr;
    uintptr_t* partsEnd = full ? end : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        CharTypeInfo* type = CharList_Get(i);
        CharTypeData* data = CharType_Data(type);
        if (!data || (!full && !CharModels_Get(nullptr, i)))
            continue;
        // Reset before the path is built, so a type without a usable definition path also ends up
        // with group 255.
        data->group = kNone8;
        char folderPath[kPathBytes], filePath[kPathBytes];
        if (!CharConfig_paths(type, folderPath, filePath))
            continue;
        // Once the archive is loaded it is the sole source: a type missing from it keeps its
        // defaults even if a loose file exists. If loading failed, archive is null and the loose
        // files are read.
        if (archive) {
            CharConfig_readArchived(archive, i, folderPath, filePath, partsCursor, partsEnd,
                                    secondTable, text, work);
            continue;
        }
        // filePath starts with folderPath, so stepping over that length leaves the file name with
        // its ".txt"; for "chars\hero\" that is 11 characters.
        const char* fileName = filePath + std::strlen(folderPath);
        // A result of 2 means that just the target has been read so far. The second call reloads
        // the type's own file with the redirect check off, which lays its lines over the target's
        // values instead of following the redirect again.
        if (CharConfig_ReadFile(i, -1, folderPath, fileName, partsCursor, partsEnd, nullptr, 0, 1,
                                secondTable, work) == 2)
            CharConfig_ReadFile(i, -1, folderPath, fileName, partsCursor, partsEnd, nullptr, 0, 0,
                                secondTable, work);
    }
    pool->FreeMem(text, kCharConfigTextBytes);
    pool->FreeMem(work, kCharConfigWorkBytes);
}

void CharConfigResetForTests() { CharDefKeywordsResetForTests(); }
