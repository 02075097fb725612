// The level and area text files, "levels\" + dir + "\" + file + ".txt": a
// keyword file (davade/qofile/qofpar.h) whose top level lists the characters,
// the streaming pairs, the tasks, guides, super counters and music of an area
// or level, and whose named sections hold the data of the level's objects.
//
// Sections. A line whose first word is "<name>" opens the section name; the
// next line whose first word is "</name>" closes it (names compare without
// regard to case; other words on a marker line are ignored; sections do not
// nest). The section's lines are those between the two markers. A section
// that is never closed runs to the end of the text (with a warning). The top
// level is every line outside a section: the top-level readers pass over
// section bodies.
//
// Keyed words. The "Task" and "Guide" lines give their values as words that
// start with a key and one separator character, e.g. name=Fetch, icon=Key,
// priority=2, "door=Gate,Keep". A word that does not start with the key
// (without regard to case) gives nothing. Commas separate words, so a door
// and its target are written inside quotes.
#pragma once

#include <cstdint>

struct AreaData;
struct ExtraModelRow;
struct QoFPar;
struct SuperCounterSet;

// The length section readers pass with the level buffer.
constexpr int32_t kLevelTextSectionLength = 0xffff;

// A reader over the lines of the named section of text (length bytes at
// most); null for no such section, a null or empty name or text. Read it with
// QoFParGetLine, QoFParGetWord and QoFParInterpretWord; close it with
// QoFParClose. The reader ends at the closing marker.
QoFPar* LevelText_OpenSection(const char* section, const char* text, int32_t length);
// Call with the first word of a line read: when it opens a section, reads on
// up to and including the section's closing marker and returns true.
bool LevelText_PassSection(QoFPar* reader);

// The value of a keyed word: the text after the key's length plus one
// separator character when word starts with key and is longer than that;
// copied, cut to size - 1 characters, into out. Returns false (out empty)
// otherwise.
bool LevelText_KeyedValue(const char* word, const char* key, char* out, int32_t size);

// A text file of the level data: from the archive (a pak directory) when one
// is given, in place, as the member named by path without its leading
// "levels\"; else from disk into the top of the arena [*cursor, *end) on a
// 16-byte boundary, with *end lowered to the text so that what is placed
// meanwhile stays below it (the caller gives the end back when done with the
// text). True with *text and *length; false, nothing changed, for a missing
// or empty file, one larger than the room, or a failed read.
bool LevelText_FetchFile(const char* path, const void* archive, uintptr_t* cursor, uintptr_t* end,
                         const char** text, int32_t* length);

// ---- Character lists ------------------------------------------------------

// Load modes.
enum : uint8_t {
    kCharLoadCutscene = 0,       // only as a cut-scene character
    kCharLoadFull = 1,           // the full character
    kCharLoadCutsceneAnims = 2,  // a cut-scene character whose animations load anyway
};
// Kind bits.
enum : uint8_t {
    kCharKindExpendable = 1,
    kCharKindPlayer = 4,
    kCharKindBoss = 16,
    kCharKindFromLevel = 32,  // taken from a level of the area
    kCharKindReplay = 64,     // a replay cut-scene character
};

// An entry of a character list; lists end with character -1.
struct CharLoadEntry {
    int16_t character;
    uint8_t loadMode;
    uint8_t kindBits;
};

// A list being filled: its entries (room for its maximum plus the -1) and
// count.
struct CharLoadList {
    CharLoadEntry* entries;
    int32_t count;
};

// Appends {character, loadMode, kindBits} while the list holds fewer than
// maximum entries; true when the character is in the list afterwards.
// value is the extra-model master list of the lists whose characters are
// loaded (the character and mission lists), null for the others. With a
// master list a character already in the list is not added again: its entry
// keeps its place, takes the stronger load mode (full over animations over
// cut-scene only) and gains the kind bits.
bool CharLoadList_Add(CharLoadList* list, int32_t maximum, int32_t character, uint8_t loadMode,
                      const ExtraModelRow* value, uint8_t kindBits);
// The position of the character in the first count entries; -1 none.
int32_t CharLoadList_Find(const CharLoadEntry* entries, int32_t count, int32_t character);
// Sorts count entries by character index, ascending; entries of one
// character keep their order.
void CharLoadList_Sort(CharLoadEntry* entries, int32_t count);

// Reads the character lists of a level or area text (path names it in
// messages): "character" name "player" | "resident" ["expendable"] ["boss"],
// "cutscene_character" name and "replay_character" name "player" | "resident"
// | "cutscene" (each character once, at most 64). Each list with entries whose
// destination is still null is placed at *cursor (4-byte aligned, ended by
// -1, the resident list sorted) and the cursor advanced; a list that would
// pass *end is not placed (warning). replays may be null. Returns the number
// of lists placed.
int32_t LevelText_ReadCharacterLists(const char* path, const char* text, int32_t length,
                                     uintptr_t* cursor, uintptr_t* end, CharLoadEntry** players,
                                     CharLoadEntry** residents, CharLoadEntry** cutscenes,
                                     CharLoadEntry** replays);

// The players-and-residents passes of the start-up load: for every level
// (every area without the ending bit) the list pointers are cleared and its
// text read, from the level-text archive (archiveSize bytes; its member
// dir\file.txt) when one is given, else from disk ("levels\" dir "\" file
// ".txt") into temporary space at the top of [*cursor, *end), given back
// afterwards; then its lists are read. An archive that is not a whole,
// consistent pak directory is reported and not used. A missing text leaves
// the lists null.
void Levels_ConfigurePlayersAndResidents(uintptr_t* cursor, uintptr_t* end, const void* archive,
                                         int64_t archiveSize);
void Areas_ConfigurePlayersAndResidents(uintptr_t* cursor, uintptr_t* end, const void* archive,
                                        int64_t archiveSize);

// ---- The top level of an area's text -----------------------------------------

constexpr int32_t kPlayerLoadMax = 32;
constexpr int32_t kCharLoadMax = 80;
constexpr int32_t kResidentLoadMax = 80;
constexpr int32_t kMissionLoadMax = 80;
constexpr int32_t kStreamingMax = 45;
constexpr int32_t kAreaSuperCountersMax = 10;
constexpr int32_t kAreaAlternativesMax = 16;
constexpr int32_t kUnlockedLoadMax = 40;  // the unlocked characters fill up to here

// Streaming entry modes.
enum : uint8_t {
    kStreamingStory = 1,
    kStreamingFreePlay = 2,
};
// A streaming entry: while the first level plays the second (and third)
// stream in; levels are level-list indices.
struct StreamingEntry {
    int16_t levels[3];
    uint8_t mode;
};

// A cut-scene character and the character that stands in for it.
struct CharAlternative {
    int16_t cutscene;
    int16_t replacement;
};

// The load lists (each ended by -1) and the streaming table.
struct LevelLoadLists {
    CharLoadEntry players[kPlayerLoadMax + 1];
    CharLoadEntry characters[kCharLoadMax + 1];
    CharLoadEntry residents[kResidentLoadMax + 1];
    CharLoadEntry mission[kMissionLoadMax + 1];
    int16_t playerCharacters[kPlayerLoadMax + 1];
    int32_t playerCount, characterCount, residentCount, missionCount;
    StreamingEntry streaming[kStreamingMax];
    int32_t streamingCount;
    uint8_t missionOverflow;  // the mission's own character did not fit
};
extern LevelLoadLists LevelText_Loads;
// While set (at start), "alternative" on a cut-scene line records a stand-in.
extern int32_t LevelText_AlternativesEnabled;

// Fills the load lists for the area entered (area index), or, for area -1,
// for the level at level (its own text file). An area's tasks, guides, super
// counters and alternatives are read afresh. party holds partyCount
// character indices: the fall-back players. The area's super counters and
// alternatives are copied to [*areaCursor, areaEnd) (each aligned for its records, 4 at least)
// and their pointers and counts stored in the area; what does not fit is
// dropped with a warning.
void LevelText_ReadTopLevel(int32_t area, int32_t level, const ExtraModelRow* master,
                            const int16_t* party, int32_t partyCount, uintptr_t* areaCursor,
                            uintptr_t areaEnd);

// The area's level set is prepared as it is entered: its top level is read
// (LevelText_ReadTopLevel) for the selected level, with the party saved from
// the last level as the fall-back players. An area index that names no area
// (-1) reads the selected level's own file.
void Levels_PrepareAreaSet(int32_t area);

// The customiser's chosen slot (-1 none) and the character each slot holds
// (-1 none; slots outside the table hold none).
constexpr int32_t kCustomiserSlots = 8;
extern int32_t Customiser_ChosenSlot;
extern int16_t Customiser_SlotCharacters[kCustomiserSlots];
int32_t Customiser_SlotCharacter(int32_t slot);

void LevelTextResetForTests();
