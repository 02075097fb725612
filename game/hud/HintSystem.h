// The context-hint system: one record per hint of the running variant's
// table, at most one hint on screen at a time. Each frame the update runs the
// installed per-frame hook, then, while hints are allowed and none is on
// screen, asks each ready hint's test whether it applies; the first that
// does is shown for kHintDisplayTime seconds and may come back once its
// repeat countdown (kHintRepeatTime) has run out. The seen bits of hints 0 to
// 31 are the hint system's save block.
//
// Hint_Show, Hint_Request and Hint_Dismiss are recorded (seam log and the
// records below) until the HUD draws hint texts.
#pragma once

#include <cstdint>

struct HintRecord;

// A row of a hint table: the hint's number (from 1), the key of its text,
// its test (null: the hint never shows by itself) and its start flag (1 the
// hint can show; 0 it starts finished and never shows).
struct GameHintDef {
    int32_t id;
    const char* name;
    int32_t (*test)(HintRecord* record);  // non-zero: show it now
    int32_t start;
};

// Record states.
enum : uint8_t {
    kHintReady = 0,
    kHintShown = 1,
    kHintFinished = 2,
};

constexpr float kHintDisplayTime = 5.0f;
constexpr float kHintRepeatTime = 4.0f;
// The update walks at most this many records.
constexpr int32_t kHintWalkMax = 100;
constexpr int32_t kHintSaveBlockBytes = 4;

struct HintRecord {
    const char* name;
    int32_t (*test)(HintRecord* record);
    int16_t id;
    uint8_t pending;
    uint8_t state;  // kHint*
    int32_t shownCount;
    float displayTime;
    float repeatTime;
    float countdown;
    uint32_t gizmoOptions;  // a hint gizmo's options: 0x4, 0x8, 0x10 (kHintGizmoOption*)
};
enum : uint32_t {
    kHintGizmoOption1 = 0x4,
    kHintGizmoOption2 = 0x8,
    kHintGizmoOption3 = 0x10,
};

// Builds one record per row (count rows; rows past a null table or a row id
// outside 16 bits are taken as no hint) from [*cursor, end), the cursor
// aligned and advanced. Nothing (count 0) when the rows do not fit or count
// is below 1. Forgets the hint on screen and the pending marks.
void Hints_Init(uintptr_t* cursor, uintptr_t end, int32_t count, const GameHintDef* table);
int32_t Hints_Count();
// The record of a hint id; null when the table has none.
HintRecord* Hints_FindById(int32_t id);

// The record of records 1 to count - 1 whose name equals name (any case
// when ignoreCase, else exactly); null none.
HintRecord* Hints_FindByName(const char* name, bool ignoreCase);

// Shows a ready hint at once and marks it seen; nothing for a hint that is
// finished, shown or unknown.
void Hint_Show(int32_t hint);
// Shows a ready hint at once when none is on screen, else marks it pending
// (shown by the update as soon as it may); nothing once it is finished.
void Hint_Request(int32_t hint);
void Hints_RequestIfReady(HintRecord* record);
// Takes the hint on screen away.
void Hint_Dismiss();
// The id of the hint on screen, 0 none.
int32_t Hints_CurrentId();

// The per-frame hook the update runs first (null none).
using HintFrameHook = void (*)();
void Hints_SetFrameHook(HintFrameHook hook);
HintFrameHook Hints_GetFrameHook();

// One frame: the hook, then (while allowed) the countdowns and the choice of
// a hint to show; the hint on screen ends once its display time has passed.
void Hints_Update(float frameTime, bool allowed);
// A level's start: nothing on screen, no pending marks, countdowns at 0.
void Hints_Reset();

// The save block: the seen bits of hints 0 to 31.
uint8_t* Hints_SaveBlock();

// What was asked (every call, also those that changed nothing).
struct HintCallRecord {
    int32_t calls;
    int32_t hint;  // the last id
};
extern HintCallRecord Hint_ShowRecord;
extern HintCallRecord Hint_RequestRecord;
extern HintCallRecord Hint_DismissRecord;

void HintSystemResetForTests();
