// Character pivots: a character that turns while playing certain anims turns
// about a point other than its centre. The point is a locator of its model,
// named by its definition or by the pivot list read at start-up
// ("chars\pivots.txt"). The movement step corrects the velocity so that the
// turn happens about that point.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct QoFPar;

// One entry of the pivot list; the list ends with an entry whose character
// is -1.
struct CharPivotEntry {
    int16_t action;   // the anim id
    int16_t locator;  // 0 to 49; -1 turns in place
    float startFrame;
    float endFrame;
    int16_t character;  // the character type index
    int16_t spare;
};
static_assert(sizeof(CharPivotEntry) == 16);

constexpr int32_t kCharPivotLocators = 50;

// The pivot list (null: no pivots) and its number of entries.
extern const CharPivotEntry* CharPivot_Table;
extern int32_t CharPivot_Count;

// Reads the pivot list: a line per entry, its words in pairs "character"
// <type name>, "action" <anim name>, "locator" <0..49>, "start_frame" and
// "end_frame" <float>; other words are skipped. A line without a known
// character and a known action is dropped; a locator outside 0..49 leaves
// the entry without a pivot. The table goes at *cursor aligned up to 4 with
// its end entry; an entry that would take the table past *end is not added
// (warned once). Returns the bytes used (0 and no table when no entry was
// read; the cursor then stays). Logs "pivots: <n>". A missing file gives no
// table.
uint32_t CharPivot_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end);
uint32_t CharPivot_InitReader(QoFPar* reader, uintptr_t* cursor, uintptr_t* end);

// The first entry of the character's type whose action is the anim shown
// with its frame between the start and end frame; null for none.
const CharPivotEntry* CharPivot_Find(const GameObject* ch);

// When the character's heading differs from its target heading (or turned
// this frame): picks the
// pivot (the definition's pivot locator, blended toward its second one by
// speed between walk and run speed, when the model has it and its locators
// are posed; else the pivot list) and corrects the velocity so that the turn
// happens about it. A list entry without a locator turns the character to its
// target heading at once (its drawn heading too) unless its heading is
// locked.
void Char_TurnAboutPivot(GameObject* ch, QoVec* velocity);

// With a the turn made this frame (from prevHeading to heading): the offset
// from the position to the pivot, turned by -a, is added to the previous
// position; the pivot's distance from that point over the frame time is
// taken off the velocity's x and z, so the pivot stays where it was.
void Char_PivotCompensate(GameObject* ch, QoVec* velocity, const QoVec* pivot);

void CharPivotsResetForTests();
