/*
 * Turns the level and area texts into character lists and area settings. Two passes share the
 * parsing helpers: a set-up pass walks the level and area lists and places short lists, ended by
 * character -1, in the caller's memory, and a pass before a load fills LevelText_Loads and the
 * area's record. The second pass reads the first one's level lists, so the set-up must have run
 * for those characters to be loaded too. LevelText_Loads and the super counter buffer are single
 * shared buffers, so two reads must not overlap.
 */
#include "game/levels/LevelText.h"

#include <cstdlib>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

// No lists read yet: the player list is empty (ended at once), not 32
// characters of type 0.
constexpr LevelLoadLists LevelText_emptyLoads() {
    LevelLoadLists lists{};
    lists.playerCharacters[0] = -1;
    return lists;
}
constinit LevelLoadLists LevelText_Loads = LevelText_emptyLoads();
// Zero makes cut-scene lines ignore the word "alternative", so the character named first is loaded
// itself.
constinit int32_t LevelText_AlternativesEnabled = 1;
// The first of two neighbouring slots whose characters become the players. LevelText_ReadTopLevel
// uses the choice once and sets it back to -1.
constinit int32_t Customiser_ChosenSlot = -1;
// Every slot needs its own -1 here: an element left out of the initialiser would be 0, which is a
// valid character index.
constinit int16_t Customiser_SlotCharacters[kCustomiserSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

// The range check lets LevelText_ReadTopLevel ask for the slot after the chosen one without
// testing it: past the last slot the answer is -1, the same as for an empty slot.
int32_t Customiser_SlotCharacter(int32_t slot) {
    return slot >= 0 && slot < kCustomiserSlots ? Customiser_SlotCharacters[slot] : -1;
}

// ---- Sections -------------------------------------------------------------

namespace {

// Room for a whole marker with its brackets, slash and closing zero.
constexpr int32_t kLevelTextMarkerChars = 64;

bool LevelText_isBlank(char c) { return c == ' ' || c == '\t' || c == ','; }
bool LevelText_isBreak(char c) { return c == '\n' || c == '\r'; }

// Whether the line starting at text[at] (within n bytes) has marker as its
// first word; *next is where the next line starts.
bool LevelText_lineIsMarker(const char* text, int32_t n, int32_t at, const char* marker,
                            int32_t* next) {
    // Blanks before the marker are passed over, so an indented marker counts.
    int32_t i = at;
    while (i < n && LevelText_isBlank(text[i]))
        ++i;
    const int32_t start = i;
    // A ';' ends the word as a blank does, so "<boss>;note" still matches "<boss>". What follows
    // the first word on the line is not looked at.
    while (i < n && !LevelText_isBlank(text[i]) && !LevelText_isBreak(text[i]) && text[i] != ';')
        ++i;
    const int32_t wordLength = i - start;
    // Comparing the lengths first keeps "<boss>" from matching a longer word that begins with it,
    // and keeps marker[k] within the marker.
    bool match = wordLength == int32_t(std::strlen(marker));
    for (int32_t k = 0; match && k < wordLength; ++k)
        match = QoToUpper(uint8_t(text[start + k])) == QoToUpper(uint8_t(marker[k]));
    while (i < n && !LevelText_isBreak(text[i]))
        ++i;
    // A run of breaks is taken in one go, which covers "\r\n" pairs and empty lines. For at < n
    // the next line always starts past at, and the loops in LevelText_OpenSection rely on that to
    // end.
    while (i < n && LevelText_isBreak(text[i]))
        ++i;
    *next = i;
    return match;
}

// The text's length up to length bytes or its first zero byte.
int32_t LevelText_textLength(const char* text, int32_t length) {
    // The length must not be negative: converted to size_t it would become a huge count.
    // LevelText_OpenSection refuses such lengths before it comes here.
    const void* zero = std::memchr(text, 0, size_t(length));
    return zero ? int32_t(static_cast<const char*>(zero) - text) : length;
}

// "<name>" or "</name>" into out; false when the name does not fit.
bool LevelText_makeMarker(const char* name, bool closing, char (&out)[kLevelTextMarkerChars]) {
    const int32_t n = int32_t(std::strlen(name));
    // Three characters are counted for "</" and ">" even for an opening marker, so both forms
    // accept the same names. The longest has 60 characters: 60 + 3 = 63, and the closing zero
    // fills the 64th byte.
    if (n == 0 || n + 3 >= kLevelTextMarkerChars)
        return false;
    std::strcpy(out, closing ? "</" : "<");
    std::strcat(out, name);
    std::strcat(out, ">");
    return true;
}

}  // namespace

// Scans line by line for the opening marker, then on for the closing one, and opens a reader on
// the lines between them. Only the first section of that name is found. Null when there is none or
// the name cannot form a marker; the caller closes the reader it gets.
QoFPar* LevelText_OpenSection(const char* section, const char* text, int32_t length) {
    char open[kLevelTextMarkerChars], close[kLevelTextMarkerChars];
    if (!section || !text || length <= 0 || !LevelText_makeMarker(section, false, open) ||
        !LevelText_makeMarker(section, true, close))
        return nullptr;
    const int32_t n = LevelText_textLength(text, length);
    int32_t at = 0;
    while (at < n) {
        int32_t next = 0;
        if (LevelText_lineIsMarker(text, n, at, open, &next)) {
            const int32_t body = next;
            int32_t bodyEnd = body;
            // bodyEnd moves only past lines that are not the closing marker, so it stops at the
            // start of that marker's line and the marker stays out of the body.
            while (bodyEnd < n && !LevelText_lineIsMarker(text, n, bodyEnd, close, &next))
                bodyEnd = next;
            // An unclosed section is still opened, with everything up to the end of the text as
            // its body.
            if (bodyEnd >= n)
                QO_WARNING("section %s is not closed", section);
            return QoFParOpenText(section, text + body, bodyEnd - body);
        }
        at = next;
    }
    return nullptr;
}

// Called when the first word of a line has been read. On an opening marker it reads on until a
// line starts with the matching closing marker, so the top-level readers never take a section's
// lines for their own. True means the line is dealt with and the caller goes on to the next one. A
// closing marker on its own gives false and is treated as an ordinary word.
bool LevelText_PassSection(QoFPar* reader) {
    if (!reader || reader->utf16 || reader->word[0] != '<' || reader->word[1] == '/')
        return false;
    const int32_t n = int32_t(std::strlen(reader->word));
    char name[kLevelTextMarkerChars];
    // The name takes n - 2 characters and its closing zero, so n - 1 bytes must fit. "<a>" (n = 3)
    // is the shortest marker with a name.
    if (n < 3 || n - 1 > kLevelTextMarkerChars || reader->word[n - 1] != '>')
        return false;
    std::memcpy(name, reader->word + 1, size_t(n - 2));
    name[n - 2] = '\0';
    char close[kLevelTextMarkerChars];
    if (!LevelText_makeMarker(name, true, close))
        return false;
    // Only the closing marker of the same name ends the loop, so sections of other names inside
    // this one are passed over with it.
    while (QoFParGetLine(reader)) {
        if (QoFParGetWord(reader) && QoStrICmp(reader->word, close) == 0)
            return true;
    }
    QO_WARNING("%s: section %s is not closed", reader->name, name);
    // The reader is at its end here, so the caller's next QoFParGetLine ends its loop too.
    return true;
}

// Splits a word such as "name=Coins" into key and value, ignoring the key's case. True only when
// the key matches and at least one character follows the separator.
bool LevelText_KeyedValue(const char* word, const char* key, char* out, int32_t size) {
    if (!out || size <= 0)
        return false;
    // Emptied before any test, so a false result leaves an empty string and not the value of an
    // earlier call.
    out[0] = '\0';
    if (!word || !key)
        return false;
    // The key and one separator character, whichever it is: for "name" skip is 5, so "name=Coins"
    // gives "Coins", while "name=" is no longer than skip and gives false.
    const size_t skip = std::strlen(key) + 1;
    if (std::strlen(word) <= skip)
        return false;
    for (size_t i = 0; i + 1 < skip; ++i) {
        if (QoToUpper(uint8_t(word[i])) != QoToUpper(uint8_t(key[i])))
            return false;
    }
    QoStrNCpy(out, word + skip, size);
    return true;
}

// ---- Character lists ------------------------------------------------------

namespace {

// How strongly a load mode loads: cut-scene only, animations anyway, full.
int32_t LevelText_modeStrength(uint8_t mode) {
    // CharLoadList_Add compares these ranks, so the numeric values of the load modes need not be
    // in order of strength.
    return mode == kCharLoadFull ? 2 : mode == kCharLoadCutsceneAnims ? 1 : 0;
}

}  // namespace

// The index of the first entry with this character, or -1. The search is linear because the lists
// are in reading order until they are sorted at the end.
int32_t CharLoadList_Find(const CharLoadEntry* entries, int32_t count, int32_t character) {
    for (int32_t i = 0; entries && i < count; ++i) {
        if (entries[i].character == character)
            return i;
    }
    return -1;
}

// Appends a character or strengthens its existing entry. `value` is only tested for null: with a
// row, a character already listed is merged, and without one a second entry is added, which the
// player lists need for two players of the same character. False when the list is full or the
// character does not fit the entry's 16 bits.
bool CharLoadList_Add(CharLoadList* list, int32_t maximum, int32_t character, uint8_t loadMode,
                      const ExtraModelRow* value, uint8_t kindBits) {
    if (!list || !list->entries || character < 0 || character > INT16_MAX)
        return false;
    // Merging comes before the check for room, so a character already listed succeeds even in a
    // full list.
    if (value) {
        const int32_t at = CharLoadList_Find(list->entries, list->count, character);
        if (at >= 0) {
            CharLoadEntry& e = list->entries[at];
            // The mode only ever rises: a cut-scene entry becomes full when a later line asks for
            // a full load, and a later cut-scene line does not weaken a full one. The kind bits of
            // both lines are joined.
            if (LevelText_modeStrength(loadMode) > LevelText_modeStrength(e.loadMode))
                e.loadMode = loadMode;
            e.kindBits |= kindBits;
            return true;
        }
    }
    if (list->count >= maximum)
        return false;
    list->entries[list->count++] = {int16_t(character), loadMode, kindBits};
    return true;
}

void CharLoadList_Sort(CharLoadEntry* entries, int32_t count) {
    // Insertion sort: short lists, and equal characters keep their order.
    for (int32_t i = 1; entries && i < count; ++i) {
        const CharLoadEntry e = entries[i];
        int32_t j = i;
        for (; j > 0 && entries[j - 1].character > e.character; --j)
            entries[j] = entries[j - 1];
        entries[j] = e;
    }
}

namespace {

// Limits of the stack buffers used while one record's text is read. Characters beyond them are
// dropped without a warning.
constexpr int32_t kLevelTextRecordPlayersMax = 32;
constexpr int32_t kLevelTextRecordResidentsMax = 80;
constexpr int32_t kLevelTextRecordCutscenesMax = 80;
constexpr int32_t kLevelTextRecordReplaysMax = 64;

// The next word as a character index: -1 for a missing word or name.
int32_t LevelText_nextCharacter(QoFPar* r) {
    // The word is used up even when the name is unknown, so the callers can skip the line on -1.
    return QoFParGetWord(r) > 0 ? CharList_FindByName(r->word) : -1;
}

// The kind bits of the rest of the line ("expendable", "boss").
uint8_t LevelText_residentBits(QoFPar* r) {
    uint8_t bits = 0;
    // Reads to the end of the line, and words it does not know are ignored. No other word of the
    // line can be read after this.
    while (QoFParGetWord(r)) {
        if (QoStrICmp(r->word, "expendable") == 0)
            bits |= kCharKindExpendable;
        else if (QoStrICmp(r->word, "boss") == 0)
            bits |= kCharKindBoss;
    }
    return bits;
}

// Places a list at *cursor with its terminator; false when it has no
// entries, is already placed or does not fit.
bool LevelText_placeList(const char* path, CharLoadEntry* entries, int32_t count,
                         CharLoadEntry** dest, uintptr_t* cursor, uintptr_t end) {
    // A null dest is how a caller declines a list, as Areas_ConfigurePlayersAndResidents does for
    // the replays.
    if (!dest || *dest || count <= 0)
        return false;
    // One entry more than count, for the terminator at which LevelText_addRecordList stops.
    auto* out = static_cast<CharLoadEntry*>(
        QoArenaReserve(cursor, end, uint64_t(count + 1) * sizeof(CharLoadEntry), 4));
    if (!out) {
        QO_WARNING("%s: no room for a character list of %d entries", path, count);
        return false;
    }
    std::memcpy(out, entries, size_t(count) * sizeof(CharLoadEntry));
    out[count] = {-1, 0, 0};
    *dest = out;
    return true;
}

}  // namespace

// Collects the lists in stack buffers and places them only after the whole text is read, so
// *cursor advances by just what the entries found need. Returns how many of the four lists were
// placed, 0 to 4. A list without entries leaves its pointer as it was, so the callers start with
// null pointers.
int32_t LevelText_ReadCharacterLists(const char* path, const char* text, int32_t length,
                                     uintptr_t* cursor, uintptr_t* end, CharLoadEntry** players,
                                     CharLoadEntry** residents, CharLoadEntry** cutscenes,
                                     CharLoadEntry** replays) {
    if (!cursor || !end)
        return 0;
    QoFPar* r = QoFParOpenText(path ? path : "", text, length);
    if (!r)
        return 0;
    CharLoadEntry playerBuf[kLevelTextRecordPlayersMax], residentBuf[kLevelTextRecordResidentsMax],
        cutsceneBuf[kLevelTextRecordCutscenesMax], replayBuf[kLevelTextRecordReplaysMax];
    CharLoadList p{playerBuf, 0}, res{residentBuf, 0}, cut{cutsceneBuf, 0}, rep{replayBuf, 0};
    while (QoFParGetLine(r)) {
        // PassSection needs the word GetWord has just read, so the order of the two tests matters.
        if (!QoFParGetWord(r) || LevelText_PassSection(r))
            continue;
        if (QoStrICmp(r->word, "character") == 0) {
            const int32_t c = LevelText_nextCharacter(r);
            if (c < 0 || !QoFParGetWord(r))
                continue;
            if (QoStrICmp(r->word, "player") == 0)
                CharLoadList_Add(&p, kLevelTextRecordPlayersMax, c, kCharLoadFull, nullptr,
                                 kCharKindPlayer);
            else if (QoStrICmp(r->word, "resident") == 0)
                CharLoadList_Add(&res, kLevelTextRecordResidentsMax, c, kCharLoadFull, nullptr,
                                 LevelText_residentBits(r));
        } else if (QoStrICmp(r->word, "cutscene_character") == 0) {
            const int32_t c = LevelText_nextCharacter(r);
            if (c >= 0)
                CharLoadList_Add(&cut, kLevelTextRecordCutscenesMax, c, kCharLoadCutscene, nullptr,
                                 0);
        } else if (QoStrICmp(r->word, "replay_character") == 0) {
            const int32_t c = LevelText_nextCharacter(r);
            // The first line for a replay character decides its mode, and later ones are ignored.
            // The other three lists have no such check and can hold a character twice.
            if (c < 0 || CharLoadList_Find(rep.entries, rep.count, c) >= 0 || !QoFParGetWord(r))
                continue;
            if (QoStrICmp(r->word, "player") == 0)
                CharLoadList_Add(&rep, kLevelTextRecordReplaysMax, c, kCharLoadFull, nullptr,
                                 kCharKindPlayer);
            else if (QoStrICmp(r->word, "resident") == 0)
                CharLoadList_Add(&rep, kLevelTextRecordReplaysMax, c, kCharLoadFull, nullptr, 0);
            else if (QoStrICmp(r->word, "cutscene") == 0)
                CharLoadList_Add(&rep, kLevelTextRecordReplaysMax, c, kCharLoadCutscene, nullptr,
                                 kCharKindReplay);
        }
    }
    QoFParClose(r);
    // Only the residents are sorted; the other lists keep the order of the text.
    CharLoadList_Sort(res.entries, res.count);
    const char* name = path ? path : "";
    int32_t placed = 0;
    // *end already lies below a text loaded from disk, so the lists growing up from *cursor cannot
    // run into it.
    placed += LevelText_placeList(name, p.entries, p.count, players, cursor, *end);
    placed += LevelText_placeList(name, res.entries, res.count, residents, cursor, *end);
    placed += LevelText_placeList(name, cut.entries, cut.count, cutscenes, cursor, *end);
    placed += LevelText_placeList(name, rep.entries, rep.count, replays, cursor, *end);
    return placed;
}

// Gives the text in place, without adding a closing zero, so *length must be used with it. From an
// archive, *text points into the archive, which must stay in memory while the text is used, and
// the range is untouched. From disk, the file goes to the top of the caller's range and *end moves
// down to it; the caller restores *end when the text is done with.
bool LevelText_FetchFile(const char* path, const void* archive, uintptr_t* cursor, uintptr_t* end,
                         const char** text, int32_t* length) {
    if (!path || !cursor || !end || !text || !length)
        return false;
    if (archive) {
        // The members are looked up without the leading "levels\", which is 7 characters long.
        const char* member =
            QoStrNICmp(path, "levels\\", 7) == 0 || QoStrNICmp(path, "levels/", 7) == 0 ? path + 7
                                                                                        : path;
        const uint8_t* bytes = nullptr;
        int32_t size = 0;
        const int32_t entry = QoPakDirFind(archive, member);
        // With an archive given, a missing or empty member counts as a missing text; the disk is
        // not tried.
        if (entry <= 0 || !QoPakMemberData(archive, entry, &bytes, &size) || size <= 0)
            return false;
        *text = reinterpret_cast<const char*>(bytes);
        *length = size;
        return true;
    }
    const int64_t size = QoFileSize(path);
    // The order test comes first because *end - *cursor is unsigned and would wrap to a huge size.
    if (size <= 0 || size > INT32_MAX || *end < *cursor || uint64_t(size) > *end - *cursor)
        return false;
    // Placed as high as possible and rounded down to 16 bytes: with *end 4103 and 100 bytes, 4003
    // becomes 4000. The rounding can go below *cursor although the size fitted, so it is checked
    // again: with *cursor 4001 and *end 4101, 4001 becomes 4000.
    const uintptr_t at = (*end - uintptr_t(size)) & ~uintptr_t(15);
    if (at < *cursor)
        return false;
    const int32_t n = QoFileLoad(path, reinterpret_cast<void*>(at), int32_t(size));
    // *end has not moved yet, so a failed load leaves the caller's range as it was.
    if (n <= 0)
        return false;
    *end = at;  // what is placed meanwhile stays below the text
    *text = reinterpret_cast<const char*>(at);
    *length = n;
    return true;
}

namespace {

// A record's text, "levels\" dir "\" file ".txt" through LevelText_FetchFile;
// path is the member's name when it came from the archive. False when
// missing.
struct LevelText_recordText {
    const char* text = nullptr;
    int32_t length = 0;
    char path[kLevelDirSize + kLevelNameSize + 16] = {};
};

bool LevelText_fetchText(const char* dir, const char* file, const void* archive, uintptr_t* cursor,
                         uintptr_t* end, LevelText_recordText* out) {
    // The 8 bytes beyond the two names hold the backslash, ".txt" and the closing zero.
    char member[kLevelDirSize + kLevelNameSize + 8];
    QoStrNCpy(member, dir, int32_t(sizeof member));
    QoStrCatCap(member, sizeof member, "\\");
    QoStrCatCap(member, sizeof member, file);
    QoStrCatCap(member, sizeof member, ".txt");
    QoStrNCpy(out->path, "levels\\", int32_t(sizeof out->path));
    QoStrCatCap(out->path, sizeof out->path, member);
    if (!LevelText_FetchFile(out->path, archive, cursor, end, &out->text, &out->length))
        return false;
    // The path is shortened only after the fetch, so that warnings name the member as the archive
    // does.
    if (archive)
        QoStrNCpy(out->path, member, int32_t(sizeof out->path));
    return true;
}

// Checked once for a whole pass. Null makes each following fetch go to disk.
const void* LevelText_checkedArchive(const void* archive, int64_t size) {
    if (archive && !QoPakDirValidate(archive, size)) {
        QO_WARNING("the level text archive is damaged; the level texts are read from disk");
        return nullptr;
    }
    return archive;
}

}  // namespace

// Gives each level its four lists. The lists stay in [*cursor, *end) for as long as the records
// point to them, and *end comes back unchanged.
void Levels_ConfigurePlayersAndResidents(uintptr_t* cursor, uintptr_t* end, const void* archive,
                                         int64_t archiveSize) {
    if (!cursor || !end)
        return;
    archive = LevelText_checkedArchive(archive, archiveSize);
    for (int32_t i = 0; i < Levels_Count; ++i) {
        LevelData* level = &Levels_List[i];
        CharLoadEntry* lists[4] = {};
        // Each text is needed only until its lists are placed. Setting *end back afterwards lets
        // the next text use the same space, so the range must hold all the lists and the largest
        // single text, not all texts together.
        const uintptr_t endBefore = *end;
        LevelText_recordText t;
        if (LevelText_fetchText(level->dir, level->file, archive, cursor, end, &t))
            LevelText_ReadCharacterLists(t.path, t.text, t.length, cursor, end, &lists[0],
                                         &lists[1], &lists[2], &lists[3]);
        *end = endBefore;
        // Assigned even when the text is missing, so such a level has null lists and not those of
        // an earlier pass.
        level->playerList = lists[0];
        level->residentList = lists[1];
        level->cutsceneList = lists[2];
        level->replayList = lists[3];
    }
}

// The same for the areas, which have no replay list.
void Areas_ConfigurePlayersAndResidents(uintptr_t* cursor, uintptr_t* end, const void* archive,
                                        int64_t archiveSize) {
    if (!cursor || !end)
        return;
    archive = LevelText_checkedArchive(archive, archiveSize);
    for (int32_t i = 0; i < Areas_Count; ++i) {
        AreaData* area = &Areas_List[i];
        // An ending area is skipped before anything is assigned, so its list pointers stay as they
        // are.
        if (area->flags & kAreaFlagEnding)
            continue;
        CharLoadEntry* lists[3] = {};
        const uintptr_t endBefore = *end;
        LevelText_recordText t;
        if (LevelText_fetchText(area->dir, area->file, archive, cursor, end, &t))
            LevelText_ReadCharacterLists(t.path, t.text, t.length, cursor, end, &lists[0],
                                         &lists[1], &lists[2], nullptr);
        *end = endBefore;
        area->playerList = lists[0];
        area->residentList = lists[1];
        area->cutsceneList = lists[2];
    }
}

// ---- The top level of an area's text -----------------------------------------

namespace {

// The super counters being read (copied to the area at the end).
SuperCounterSet g_levelTextCounters[kAreaSuperCountersMax];

// The state of one LevelText_ReadTopLevel call. The four lists write straight into the arrays of
// LevelText_Loads, but their counts live here and are copied there only when the reading is over.
struct LevelText_topLevelReader {
    QoFPar* r = nullptr;
    AreaData* area = nullptr;  // null for a level's own text
    const ExtraModelRow* master = nullptr;
    CharLoadList players{LevelText_Loads.players, 0};
    CharLoadList characters{LevelText_Loads.characters, 0};
    CharLoadList residents{LevelText_Loads.residents, 0};
    CharLoadList mission{LevelText_Loads.mission, 0};
    CharAlternative alternatives[kAreaAlternativesMax] = {};
    int32_t alternativeCount = 0;
    int32_t counterCount = 0;
    SuperCounterSet* openCounter = nullptr;
};

// The level of that name when it is one of the area's levels; -1 otherwise.
int32_t LevelText_areaLevel(const AreaData* area, const char* name) {
    int32_t index = -1;
    // Without an area nothing matches, so the streaming lines of a level's own text add no
    // entries.
    if (!area || !Levels_FindByName(name, &index))
        return -1;
    for (int32_t i = 0; i < area->levelCount && i < kAreaLevelsMax; ++i) {
        if (area->levels[i] == index)
            return index;
    }
    return -1;
}

// One "character" line: name, role and the words of that role. A resident goes into three lists,
// and only the residents list may hold it twice when there is a master row.
void LevelText_readCharacterLine(LevelText_topLevelReader& t) {
    QoFPar* r = t.r;
    const int32_t c = LevelText_nextCharacter(r);
    if (c < 0 || !QoFParGetWord(r))
        return;
    if (QoStrICmp(r->word, "player") == 0) {
        // The mission list is filled once LevelText_addMission has added characters or a resident
        // line has been read. From then on a player line adds to the characters only.
        if (t.mission.count == 0)
            CharLoadList_Add(&t.players, kPlayerLoadMax, c, kCharLoadFull, nullptr, 0);
        CharLoadList_Add(&t.characters, kCharLoadMax, c, kCharLoadFull, t.master, 0);
    } else if (QoStrICmp(r->word, "resident") == 0) {
        const uint8_t bits = LevelText_residentBits(r);
        CharLoadList_Add(&t.characters, kCharLoadMax, c, kCharLoadFull, t.master, bits);
        CharLoadList_Add(&t.residents, kResidentLoadMax, c, kCharLoadFull, nullptr, bits);
        CharLoadList_Add(&t.mission, kMissionLoadMax, c, kCharLoadFull, t.master, bits);
    } else if (QoStrICmp(r->word, "cutscene") == 0) {
        uint8_t mode = kCharLoadCutscene;
        int32_t stand = -1;
        while (QoFParGetWord(r)) {
            if (QoStrICmp(r->word, "load_anims_anyway") == 0)
                mode = kCharLoadCutsceneAnims;
            else if (QoStrICmp(r->word, "alternative") == 0 && LevelText_AlternativesEnabled)
                stand = LevelText_nextCharacter(r);
        }
        if (stand >= 0 && CharLoadList_Find(t.characters.entries, t.characters.count, stand) >= 0 &&
            t.alternativeCount < kAreaAlternativesMax) {
            t.alternatives[t.alternativeCount++] = {int16_t(c), int16_t(stand)};
            return;
        }
        CharLoadList_Add(&t.characters, kCharLoadMax, c, mode, t.master, 0);
    }
}

// A line is an optional "story_only" or "freeplay_only", then two or three level names of this
// area. Entries go straight into LevelText_Loads, whose count was cleared at the start of the
// read.
void LevelText_readStreamingLine(LevelText_topLevelReader& t) {
    LevelLoadLists& lists = LevelText_Loads;
    if (lists.streamingCount >= kStreamingMax || !QoFParGetWord(t.r))
        return;
    uint8_t mode = kStreamingStory | kStreamingFreePlay;
    if (QoStrICmp(t.r->word, "story_only") == 0)
        mode = kStreamingStory;
    else if (QoStrICmp(t.r->word, "freeplay_only") == 0)
        mode = kStreamingFreePlay;
    // Without a mode word the first word is already the level name. Only after a mode word must
    // the next one be read.
    if (mode != (kStreamingStory | kStreamingFreePlay) && !QoFParGetWord(t.r))
        return;
    const int32_t first = LevelText_areaLevel(t.area, t.r->word);
    if (first < 0)
        return;
    // The first entry for a level and mode stands. The same level may have one entry for story and
    // another for free play, since their modes differ.
    for (int32_t i = 0; i < lists.streamingCount; ++i) {
        if (lists.streaming[i].levels[0] == first && lists.streaming[i].mode == mode)
            return;
    }
    // Written into the next free slot and kept only if the count is raised below. A line with no
    // valid second level leaves the slot to be overwritten.
    StreamingEntry& e = lists.streaming[lists.streamingCount];
    e.levels[0] = int16_t(first);
    e.mode = mode;
    const int32_t second = QoFParGetWord(t.r) ? LevelText_areaLevel(t.area, t.r->word) : -1;
    e.levels[1] = int16_t(second);
    const int32_t third = QoFParGetWord(t.r) ? LevelText_areaLevel(t.area, t.r->word) : -1;
    // Without a valid third level the second is repeated, so an entry that is kept has a level of
    // the area in all three places.
    e.levels[2] = int16_t(third >= 0 ? third : second);
    if (second >= 0)
        ++lists.streamingCount;
}

// One track name for the whole area: it is looked up once for each music kind and then written to
// the levels that qualify.
void LevelText_readMusicLine(LevelText_topLevelReader& t) {
    if (!t.area || !QoFParGetWord(t.r))
        return;
    constexpr int32_t kKinds[kLevelMusicKinds] = {1, 2, 32};
    int32_t tracks[kLevelMusicKinds];
    for (int32_t k = 0; k < kLevelMusicKinds; ++k)
        tracks[k] = Music_FindTrack(kKinds[k], t.r->word);
    const AreaData* area = t.area;
    for (int32_t i = 0; i < area->levelCount && i < kAreaLevelsMax; ++i) {
        LevelData* level = Levels_Get(area->levels[i]);
        // Guest levels, cut-scenes and levels without this flag keep the music they have.
        if (!level || area->levelGuest[i] || !LevelData_HasFlag(level, 1) ||
            LevelData_IsCutScene(level))
            continue;
        for (int32_t k = 0; k < kLevelMusicKinds; ++k) {
            level->musicIds[k][0] = tracks[k];
            level->musicIds[k][1] = -1;
        }
    }
}

void LevelText_readTaskLine(LevelText_topLevelReader& t) {
    AreaData* area = t.area;
    if (!area || area->taskCount >= kAreaTasks)
        return;
    AreaTask& task = area->tasks[area->taskCount];
    // Cleared first, because an earlier reading of the area may have left its words in this slot.
    task = {};
    // Holds 15 characters and the closing zero, so longer names and icons are cut here before they
    // reach the task.
    char value[16];
    while (QoFParGetWord(t.r)) {
        if (LevelText_KeyedValue(t.r->word, "name", value, sizeof value))
            QoStrNCpy(task.name, value, sizeof task.name);
        else if (LevelText_KeyedValue(t.r->word, "icon", value, sizeof value))
            QoStrNCpy(task.icon, value, sizeof task.icon);
        else if (LevelText_KeyedValue(t.r->word, "priority", value, sizeof value))
            task.priority = uint8_t(std::atoi(value));
    }
    // Counted even when the line has no known words, so each "Task" line takes one slot.
    ++area->taskCount;
}

// A guide value: at most 19 characters; one of 20 is cut to 19; longer ones
// are ignored (false).
bool LevelText_guideValue(const char* word, const char* key, char (&out)[20]) {
    // The value goes through this buffer so that a word that is refused leaves `out` untouched;
    // the defaults set by LevelText_readGuideLine depend on that.
    char value[kQoFParWordBytes];
    if (!LevelText_KeyedValue(word, key, value, sizeof value) || std::strlen(value) > 20)
        return false;
    QoStrNCpy(out, value, sizeof out);
    return true;
}

// Indices into AreaGuide::fields, each field being a string of 20 bytes.
enum LevelText_guideField {
    kLevelTextGuideTask,
    kLevelTextGuideDoor,
    kLevelTextGuideDoorTarget,
    kLevelTextGuideCharacter,
    kLevelTextGuideScript,
    kLevelTextGuideLocators
};

void LevelText_readGuideLine(LevelText_topLevelReader& t) {
    AreaData* area = t.area;
    if (!area || area->guideCount >= kAreaGuides)
        return;
    AreaGuide& guide = area->guides[area->guideCount];
    guide = {};
    // The script and the locators default to "guide"; the other fields stay empty unless the line
    // sets them.
    std::strcpy(guide.fields[kLevelTextGuideScript], "guide");
    std::strcpy(guide.fields[kLevelTextGuideLocators], "guide");
    while (QoFParGetWord(t.r)) {
        const char* w = t.r->word;
        char door[20];
        if (LevelText_guideValue(w, "task", guide.fields[kLevelTextGuideTask]) ||
            LevelText_guideValue(w, "Character", guide.fields[kLevelTextGuideCharacter]) ||
            LevelText_guideValue(w, "Script", guide.fields[kLevelTextGuideScript]) ||
            LevelText_guideValue(w, "Locators", guide.fields[kLevelTextGuideLocators]))
            continue;
        // The value "hatch,lobby" gives the door "hatch" and the target "lobby"; without a comma
        // the target is empty. The length limit of LevelText_guideValue applies to both parts
        // together.
        if (LevelText_guideValue(w, "door", door)) {
            char* comma = std::strchr(door, ',');
            if (comma)
                *comma = '\0';
            QoStrNCpy(guide.fields[kLevelTextGuideDoor], door, 20);
            QoStrNCpy(guide.fields[kLevelTextGuideDoorTarget], comma ? comma + 1 : "", 20);
        }
    }
    ++area->guideCount;
}

// Handles one line already fetched by QoFParGetLine. An open super counter takes each line first,
// ahead of the section test, until its reader reports an end.
void LevelText_readLine(LevelText_topLevelReader& t) {
    QoFPar* r = t.r;
    if (t.openCounter) {
        // The first word is read for the counter's reader.
        QoFParGetWord(r);
        const int32_t result = SuperCounter_ReadLine(t.openCounter, r);
        // 0 keeps the counter open for the next line. With 2 it is finished and counted; any other
        // result closes it uncounted, and the next counter reuses its slot.
        if (result == 0)
            return;
        if (result == 2)
            ++t.counterCount;
        t.openCounter = nullptr;
        return;
    }
    if (!QoFParGetWord(r) || LevelText_PassSection(r))
        return;
    const char* w = r->word;
    AreaData* area = t.area;
    if (QoStrICmp(w, "supercounter_start") == 0) {
        if (t.counterCount < kAreaSuperCountersMax) {
            t.openCounter = &g_levelTextCounters[t.counterCount];
            SuperCounter_Init(t.openCounter);
        }
    } else if (QoStrICmp(w, "character") == 0) {
        LevelText_readCharacterLine(t);
    } else if (QoStrICmp(w, "streaming") == 0) {
        LevelText_readStreamingLine(t);
    } else if (QoStrICmp(w, "music") == 0) {
        LevelText_readMusicLine(t);
    } else if (QoStrICmp(w, "AIMessage") == 0 || QoStrICmp(w, "Message") == 0) {
        ZUBOMessageSys::ReadLine(Game_MessageSys, nullptr, r);  // read without a world
    } else if (QoStrICmp(w, "Task") == 0) {
        LevelText_readTaskLine(t);
    } else if (QoStrICmp(w, "Guide") == 0) {
        LevelText_readGuideLine(t);
    } else if (!area) {
        // The settings below are written into the area, which a level's own text does not have.
        return;
    } else if (QoStrICmp(w, "story_coins") == 0) {
        area->storyCoins = QoFParGetInt(r);
    } else if (QoStrICmp(w, "freeplay_coins") == 0) {
        area->freeplayCoins = QoFParGetInt(r);
    } else if (QoStrICmp(w, "timetrial_time") == 0) {
        area->timeTrialTime = int16_t(QoFParGetInt(r));
    } else if (QoStrICmp(w, "change_mass") == 0 || QoStrICmp(w, "mass") == 0) {
        area->mass = QoFParGetFloat(r);
    } else if (QoStrICmp(w, "icon_scale") == 0) {
        area->iconScale = QoFParGetFloat(r);
    }
}

// Appends the mission's characters, shuffled, to the mission and player lists.
void LevelText_addMission(LevelText_topLevelReader& t) {
    // Runs before the text is read, so the mission's characters stand first in the player list.
    const MissionState* m = Mission_GetActive();
    if (!m || !m->characters || m->characterCount <= 0)
        return;
    constexpr int32_t kMissionCharactersMax = 256;  // more are not read
    int16_t chars[kMissionCharactersMax];
    const int32_t n =
        m->characterCount < kMissionCharactersMax ? m->characterCount : kMissionCharactersMax;
    // Shuffled in a copy, so the mission's own order is unchanged.
    std::memcpy(chars, m->characters, size_t(n) * sizeof(int16_t));
    // One character would make the divisor below use n - 1 = 0, and for two the offset would
    // always be 0, so neither is shuffled.
    if (n > 2) {
        for (int32_t k = 0; k < 3 * n; ++k) {
            const int32_t r1 = Rand16();
            const int32_t r2 = Rand16();
            // Scales a 16-bit random number to an index. For n = 4 the divisor is 65535 / 4 + 1 =
            // 16384, so 65535 gives 3. The + 1 keeps the highest number from giving n.
            const int32_t i = r1 / (65535 / n + 1);
            // An offset of 0 to n - 2 from i, wrapped around. For n = 4 the divisor is 21846, so
            // the offset is at most 2. An offset of 0 swaps the entry with itself.
            const int32_t j = (i + r2 / (65535 / (n - 1) + 1)) % n;
            const int16_t swap = chars[i];
            chars[i] = chars[j];
            chars[j] = swap;
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        CharLoadList_Add(&t.mission, kMissionLoadMax, chars[k], kCharLoadFull, t.master, 0);
        CharLoadList_Add(&t.players, kPlayerLoadMax, chars[k], kCharLoadFull, nullptr, 0);
    }
    // A mission without a main character (-1) adds none.
    if (m->mainCharacter >= 0 && !CharLoadList_Add(&t.mission, kMissionLoadMax, m->mainCharacter,
                                                   kCharLoadFull, t.master, 0))
        LevelText_Loads.missionOverflow = 1;
}

// Appends each character of a record's list (ended by -1) not yet listed.
void LevelText_addRecordList(LevelText_topLevelReader& t, const void* list) {
    for (auto* e = static_cast<const CharLoadEntry*>(list); e && e->character != -1; ++e) {
        // Looked up first so that a character the text names keeps its own mode and kind bits;
        // CharLoadList_Add would raise it to a full load and add the from-level bit.
        if (CharLoadList_Find(t.characters.entries, t.characters.count, e->character) < 0)
            CharLoadList_Add(&t.characters, kCharLoadMax, e->character, kCharLoadFull, t.master,
                             kCharKindFromLevel);
    }
}

// Copies count records of size bytes to [*cursor, end), 4-byte aligned; null
// (with a warning) when they do not fit.
void* LevelText_copyToArea(const void* records, int32_t count, size_t size, size_t align,
                           uintptr_t* cursor, uintptr_t end, const char* what) {
    if (count <= 0 || !cursor)
        return nullptr;
    const uint64_t bytes = uint64_t(count) * size;
    void* at = QoArenaReserve(cursor, end, bytes, align > 4 ? uintptr_t(align) : 4);
    if (!at) {
        QO_WARNING("no room in the area data for %d %s", count, what);
        return nullptr;
    }
    std::memcpy(at, records, size_t(bytes));
    return at;
}

// Writes one entry past the counted ones, so the array must be at least one longer than the
// maximum the list is filled to.
void LevelText_terminate(CharLoadList& list) { list.entries[list.count] = {-1, 0, 0}; }

}  // namespace

// Builds the load lists for an area, or for a single level when areaIndex gives no area. The order
// matters: mission characters, the text, the customiser's choice, the level records' lists, the
// player fall-back, and only then sorting and publishing. Both the path with a text and the one
// without reach the end, where the terminators and counts are set. `party` may be null.
void LevelText_ReadTopLevel(int32_t areaIndex, int32_t levelIndex, const ExtraModelRow* master,
                            const int16_t* party, int32_t partyCount, uintptr_t* areaCursor,
                            uintptr_t areaEnd) {
    LevelLoadLists& lists = LevelText_Loads;
    // This also clears the player list's -1 terminator, which is written again near the end, so
    // nothing may read the lists in between.
    lists = {};
    AreaData* area = areaIndex >= 0 ? Areas_Get(areaIndex) : nullptr;
    LevelData* level = Levels_Get(levelIndex);
    LevelText_topLevelReader t;
    t.area = area;
    t.master = master;
    // Cleared up front so that the area does not point to an earlier reading's data while this one
    // runs.
    if (area) {
        area->superCounters = nullptr;
        area->superCounterCount = 0;
        area->alternatives = nullptr;
        area->alternativeCount = 0;
        // The tasks and guides are read afresh too: entering an area again
        // must not list them twice.
        area->taskCount = 0;
        area->guideCount = 0;
    }
    LevelText_addMission(t);

    // An area's text takes precedence over the level's own.
    const char* dir = area ? area->dir : level ? level->dir : nullptr;
    const char* file = area ? area->file : level ? level->file : nullptr;
    char path[kLevelDirSize + kLevelNameSize + 16] = {};
    if (dir && file) {
        QoStrNCpy(path, "levels\\", sizeof path);
        QoStrCatCap(path, sizeof path, dir);
        QoStrCatCap(path, sizeof path, "\\");
        QoStrCatCap(path, sizeof path, file);
        QoStrCatCap(path, sizeof path, ".txt");
    }
    t.r = path[0] ? QoFParOpen(path) : nullptr;
    if (!t.r) {
        // Without a text the party's first two characters play.
        t.players.count = t.characters.count = 0;
        for (int32_t i = 0; i < 2 && party && i < partyCount; ++i) {
            CharLoadList_Add(&t.players, kPlayerLoadMax, party[i], kCharLoadFull, nullptr, 0);
            CharLoadList_Add(&t.characters, kCharLoadMax, party[i], kCharLoadFull, nullptr, 0);
        }
    } else {
        while (QoFParGetLine(t.r))
            LevelText_readLine(t);
        QoFParClose(t.r);

        // The customiser's characters, then the unlocked ones.
        if (t.players.count == 0 && level && LevelData_HasFlag(level, kLevelBitCustomiser) &&
            Customiser_ChosenSlot != -1) {
            // The chosen slot and the one after it, one for each player. With the last slot chosen
            // only one player is found, and the single-player case below doubles it.
            for (int32_t s = Customiser_ChosenSlot; s <= Customiser_ChosenSlot + 1; ++s) {
                const int32_t c = Customiser_SlotCharacter(s);
                if (c >= 0)
                    CharLoadList_Add(&t.players, kPlayerLoadMax, c, kCharLoadFull, nullptr, 0);
            }
            Customiser_ChosenSlot = -1;
            // Fills up with available characters until the whole list, including those read from
            // the text, has kUnlockedLoadMax entries.
            for (int32_t c = 0; c < CharList_Count() && t.characters.count < kUnlockedLoadMax;
                 ++c) {
                if (Collection_IsCharacterAvailable(c) &&
                    CharLoadList_Find(t.characters.entries, t.characters.count, c) < 0)
                    CharLoadList_Add(&t.characters, kCharLoadMax, c, kCharLoadCutscene, t.master,
                                     0);
            }
        }
        for (int32_t i = 0; area && i < area->levelCount && i < kAreaLevelsMax; ++i) {
            if (const LevelData* l = Levels_Get(area->levels[i])) {
                LevelText_addRecordList(t, l->playerList);
                LevelText_addRecordList(t, l->residentList);
            }
        }
        // Player fall-back.
        int32_t fallback = -1;
        // entries[0] is still the first character read, since sorting comes later; sorting earlier
        // would make it the one with the lowest index.
        if (t.characters.count > 0)
            fallback = t.characters.entries[0].character;
        else if (t.residents.count > 0)
            fallback = t.residents.entries[0].character;
        else if (party && partyCount > 0)
            fallback = party[0];
        // Added twice, and a single player is doubled below, so the list ends with at least two
        // players unless no character was found at all.
        if (t.players.count == 0 && fallback >= 0) {
            CharLoadList_Add(&t.players, kPlayerLoadMax, fallback, kCharLoadCutscene, nullptr, 0);
            CharLoadList_Add(&t.players, kPlayerLoadMax, fallback, kCharLoadCutscene, nullptr, 0);
        } else if (t.players.count == 1) {
            CharLoadList_Add(&t.players, kPlayerLoadMax, t.players.entries[0].character,
                             kCharLoadFull, nullptr, 0);
        }
    }

    // The players are not sorted, because their order says who plays which character.
    CharLoadList_Sort(t.characters.entries, t.characters.count);
    CharLoadList_Sort(t.residents.entries, t.residents.count);
    CharLoadList_Sort(t.mission.entries, t.mission.count);
    LevelText_terminate(t.players);
    LevelText_terminate(t.characters);
    LevelText_terminate(t.residents);
    LevelText_terminate(t.mission);
    lists.playerCount = t.players.count;
    lists.characterCount = t.characters.count;
    lists.residentCount = t.residents.count;
    lists.missionCount = t.mission.count;
    for (int32_t i = 0; i < t.players.count; ++i)
        lists.playerCharacters[i] = t.players.entries[i].character;
    lists.playerCharacters[t.players.count] = -1;
    // Copied last because their sources do not endure: the counter buffer is reused by the next
    // read, and the alternatives live in this call's reader. If a copy does not fit, the pointer
    // is null and the count 0, so the two always agree.
    if (area) {
        area->superCounters = static_cast<SuperCounterSet*>(
            LevelText_copyToArea(g_levelTextCounters, t.counterCount, sizeof(SuperCounterSet),
                                 alignof(SuperCounterSet), areaCursor, areaEnd, "super counters"));
        area->superCounterCount = area->superCounters ? t.counterCount : 0;
        area->alternatives = static_cast<CharAlternative*>(
            LevelText_copyToArea(t.alternatives, t.alternativeCount, sizeof(CharAlternative),
                                 alignof(CharAlternative), areaCursor, areaEnd, "alternatives"));
        area->alternativeCount = area->alternatives ? t.alternativeCount : 0;
    }
}

// Runs the top-level read for an area, with the saved party as the fall-back. An invalid area
// index becomes -1, so the selected level's own text is read.
void Levels_PrepareAreaSet(int32_t areaIndex) {
    // The party saved from the last level: its types up to the first -1.
    int32_t partyCount = 0;
    while (partyCount < kPlayerSlots && SavedTypes[partyCount] != -1)
        ++partyCount;
    // What the area keeps is taken from Area_Arena by moving its cursor, so it lasts only as long
    // as that arena's contents.
    LevelText_ReadTopLevel(Areas_Get(areaIndex) ? areaIndex : -1, g_gameFlow.selectedLevel,
                           ExtraModelList_Master, SavedTypes, partyCount, &Area_Arena.cursor,
                           Area_Arena.end);
}

void LevelTextResetForTests() {
    LevelText_Loads = LevelText_emptyLoads();
    LevelText_AlternativesEnabled = 1;
    Customiser_ChosenSlot = -1;
    for (int16_t& c : Customiser_SlotCharacters)
        c = -1;
}
