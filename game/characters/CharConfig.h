// Reading the character definition files into the character types: the
// reader's context, which the definition keywords fill through.
#pragma once

#include <cstdint>

#include "game/characters/CharTypeData.h"

struct QoFParCommand;

// What one definition text is being read into; cleared before every text.
struct CharConfigContext {
    CharTypeInfo* type;
    CharTypeData* data;
    uint32_t seen;  // kCharConfigSeen... bits
    int16_t typeIndex;
    // The permanent arena's cursor and end words; null when the read may
    // not store customiser parts.
    uintptr_t* cursor;
    uintptr_t* end;
    SuperCharParts parts;  // the customiser parts under construction
    // The layer words of `parts` the hair, hat and customiser layer keywords fill.
    int32_t* hairLayer;
    int32_t* hatLayer;
    int32_t* headLayer;
};

// CharConfigContext::seen bits.
enum : uint32_t {
    kCharConfigSeenTurnRate = 0x02,      // "turn_rate"
    kCharConfigSeenTurnRate2 = 0x04,     // "turn_rate_2"
    kCharConfigSeenTimeBase = 0x08,      // a "timebaseupdate" line
    kCharConfigSeenItemsCleared = 0x10,  // the default items were emptied in this text
};

extern CharConfigContext CharConfig_Context;
// Non-zero while the start-up (full) configuration runs: "icon" and
// "weapon" may then add extra models.
extern int32_t CharConfig_Full;
// The headlight being filled, -1 outside a "headlight_start" block.
extern int32_t CharConfig_HeadlightCursor;

// ---- Definition files ----
// Every type of the character list (CharList_Get) takes its definition text
// "chars\<folder>\<file>.txt": from the archive "chars\charstxt.fpk" when
// packed character texts are on (Game_PackedData) and full is non-zero,
// else from the loose files. With full 0 only the types whose model is
// loaded (CharModels_Get) are read, and no customiser parts are stored.
// secondTable is pushed beside the definition keywords; cursor and end are
// the permanent arena's words (the archive takes 1 MiB below the end for
// good; customiser parts are bump-allocated at the cursor). The only pool
// blocks are the two text buffers, given back before the return.
void CharConfig_ConfigureAll(int32_t full, const QoFParCommand* secondTable, uintptr_t* cursor,
                             uintptr_t* end);

// Starts the context for one text read into type (its data block, list
// index index): cleared, no customiser parts yet (face type and layers -1),
// the layer words pointed at the parts, cursor and end as given (null: no
// parts are stored), and no headlight being filled. Returns the context.
CharConfigContext& CharConfig_BeginText(CharTypeInfo* type, CharTypeData* data, int32_t index,
                                        uintptr_t* cursor, uintptr_t* end);

constexpr int32_t kCharConfigTextBytes = 0x10000;  // a pre-passed text, terminator included
constexpr int32_t kCharConfigWorkBytes = 0x8000;   // a loose file, terminator included
constexpr int32_t kCharConfigNameBytes = 64;       // a redirect target's name

// Reads one definition text into type typeIndex of the character list. With
// text null the file folderPath + fileName is read into work (which holds
// kCharConfigWorkBytes; a longer file is cut with a warning) and pre-passed
// in place; otherwise textLength bytes of text are read (a zero byte ends it
// sooner; with redirectCheck the text must be zero-terminated). With
// redirectCheck set the text is first scanned for a "txt_file" line: when
// it names a target, the loose file folderPath + target + ".txt" is read in
// its place (under redirect index = the target's type index) and a missing
// or empty target reads nothing at all. Customiser parts are stored only
// with a cursor, an end (which bounds the copy) and redirectIndex -1. Returns
// the redirect result (CharConfig_ReadRedirect) when it scanned and read, else 0;
// 0 without reading when there is neither text nor folder path, the file or
// its text is empty, the type or its data block is missing, or no reader
// can be opened.
int32_t CharConfig_ReadFile(int32_t typeIndex, int32_t redirectIndex, const char* folderPath,
                            const char* fileName, uintptr_t* cursor, uintptr_t* end,
                            const char* text, int32_t textLength, int32_t redirectCheck,
                            const QoFParCommand* secondTable, char* work);

// Scans a definition text for its redirect: the first "txt_file" line whose
// target is a plain name (no '/', '\' or "..") shorter than nameBytes gives
// the target (copied to name) and its type index (CharList_FindByName, -1
// when not listed); other "txt_file" lines are ignored. Returns 2 when the
// text also has lines with another first word (before or after the target:
// they are read on top of the target's definition), 1 when only the target
// was found, 0 when none was (or no reader could be opened).
int32_t CharConfig_ReadRedirect(const char* text, char* name, int32_t nameBytes,
                                int32_t* typeIndex);

// The arc of a jump with take-off speed and gravity: t = -speed / gravity
// (0 when speed x gravity is 0); air time 2t, height speed t + gravity t^2 / 2.
// Either output may be null.
void CharConfig_JumpArc(float speed, float gravity, float* airTime, float* height);

// The text the keyword reader parses: a plain copy of source (up to its first
// zero byte or sourceLength bytes) into destination, at most capacity - 1
// bytes, zero-terminated; source and destination may be the same. Returns
// the length; 0 for nothing to read (null pointers or a capacity below 2).
int32_t CharConfig_TextPrepass(const char* source, int32_t sourceLength, char* destination,
                               int32_t capacity);

// Clears the context, the stored full value and the headlight cursor.
void CharConfigResetForTests();
