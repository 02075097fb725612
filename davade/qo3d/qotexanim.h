// Texture-animation scripts: small text files compiled into 16-bit code that
// flips a material through a table of texture handles. Each animated material
// of a loaded scene gets an interpreter (QoTexAnimVM); once a frame every
// interpreter of every registered animation group runs for the frame time.
//
// Script text: one keyword a line, read through the keyword reader:
//   scriptmask m | tex f | texr n | texadj d lo hi | texadjr a b lo hi |
//   wait t s | rate t s | on bit | off bit | label L | goto L |
//   btex op v L | gosub L | ret | repeat n s | repend | untiltex op v | end |
//   scriptname N | xdef N | xref N
// Times are in 1/60 s and become ticks of 1/4096 s.
//
// Compile checks (a refused script is reported with its file and line and is
// not loaded): unknown keywords, trigger bits outside 0..31, "texr" counts
// below 1, "texadjr" with to < from, "repend"/"untiltex" with no open
// "repeat", more than 16 nested "repeat" blocks, a 65th label, a label used
// but never defined, more than 32 "xdef", times outside 0..32767 ticks,
// numbers that do not fit a code word and code past the record's capacity.
// The interpreter guards what only shows at run time: a "ret" at depth 0, a
// 17th nested "gosub" or "repeat", a loop end with no open "repeat", a frame
// index outside the table, a count below 1, a position outside the code and
// a frame that runs more than kQoTexAnimStepLimit instructions without
// ending. Each parks the script on its current frame: pc stays on the
// instruction, which is tried again next frame, until an event moves pc.
//
// External names ("xdef"/"xref") become ids: the 15-bit case-folded FNV-1a
// hash of the name (QoTexAnimExternalId). The external-reference handler is
// a hook; without one the id is recorded (QoTexAnimLastExternalRef).
#pragma once

#include <cstdint>

struct QoAllocator;
struct QoMaterial;
struct QoSceneLinkedRecord;

constexpr int32_t kQoTexAnimNameChars = 32;
constexpr int32_t kQoTexAnimTriggerBits = 32;
constexpr int32_t kQoTexAnimExternals = 32;
constexpr int32_t kQoTexAnimDepth = 16;
constexpr int32_t kQoTexAnimLabels = 64;
constexpr int32_t kQoTexAnimGroups = 64;
// Code words a compile from a script file may write.
constexpr int32_t kQoTexAnimCodeCapacity = 4096;
// Instructions one interpreter may run in one frame before it is parked.
constexpr int32_t kQoTexAnimStepLimit = 1024;
constexpr double kQoTexAnimTickFactor = 0.01666666753590107;

// Operator codes of "btex" and "untiltex".
enum : int16_t {
    kQoTexAnimOpEq = 0,
    kQoTexAnimOpLt = 1,
    kQoTexAnimOpGt = 2,
    kQoTexAnimOpLe = 3,
    kQoTexAnimOpGe = 4,
    kQoTexAnimOpNe = 5,
};

// Instruction codes.
enum : int16_t {
    kQoTexAnimTex = 0,
    kQoTexAnimTexR = 1,
    kQoTexAnimTexAdj = 2,
    kQoTexAnimTexAdjR = 3,
    kQoTexAnimWait = 4,
    kQoTexAnimRate = 7,
    kQoTexAnimGoto = 9,
    kQoTexAnimGosub = 10,
    kQoTexAnimBTex = 11,
    kQoTexAnimRet = 12,
    kQoTexAnimRepeat = 13,
    kQoTexAnimRepEnd = 14,
    kQoTexAnimUntilTex = 15,
    kQoTexAnimEnd = 16,
    kQoTexAnimXRef = 17,
};

struct QoTexAnimScript {
    QoTexAnimScript* next;
    QoTexAnimScript* prev;
    char name[kQoTexAnimNameChars + 1];
    int32_t onEntry[kQoTexAnimTriggerBits];
    int32_t offEntry[kQoTexAnimTriggerBits];
    uint32_t onMask;
    uint32_t offMask;
    int16_t xdefIds[kQoTexAnimExternals];
    int16_t xdefPositions[kQoTexAnimExternals];
    int32_t xdefCount;
    int16_t codeLength;
    int16_t codeCapacity;  // words the record holds after the header
    uint16_t flags;        // bit 0: allocated on its own, freed with the script
    uint16_t runMask;
    int16_t code[1];  // codeCapacity words
};

struct alignas(16) QoTexAnimVM {
    QoTexAnimScript* script;
    int32_t pc;
    int32_t repeatCounters[kQoTexAnimDepth];
    int32_t repeatStarts[kQoTexAnimDepth];
    int32_t repeatDepth;
    int32_t returns[kQoTexAnimDepth];
    int32_t callDepth;
    int32_t frameTime;
    int32_t frameSpread;
    int32_t timer;
    QoMaterial* material;
    int16_t* frameTable;
    int32_t frameCount;  // entries of the frame table
    int32_t currentFrame;
    uint32_t flags;
};

// The script ticks of a time in 1/60 s.
int32_t QoTexAnimTicks(int32_t sixtieths);
// The id of an external name (0 to 32767; 0 for null).
int16_t QoTexAnimExternalId(const char* name);

// Start-up and reset: empties the script list and the groups, clears the
// trigger words and the interpreter's random seed.
void QoTexAnimReset();
void QoTexAnimClearScriptList();

// A record of the header plus codeBytes of code, carved from the arena
// cursor (advanced) or, with no arena, from the heap (flag bit 0); null when
// there is no room. The name (optional) is cut to 32 characters.
QoTexAnimScript* QoTexAnimScriptCreate(uintptr_t* arenaCursor, uintptr_t arenaEnd,
                                       int32_t codeBytes, const char* name);
void QoTexAnimScriptInit(QoTexAnimScript* script);
// Replaces label indices of goto, gosub and btex by label positions of the
// compile in progress; 0 when an instruction runs past the code or a label
// is undefined, else 1.
int32_t QoTexAnimResolveLabels(QoTexAnimScript* script);
// Compiles the script file into a new record (from the window when the
// cursor is given, else the heap) and links it into the script list; the
// record, or null when the file cannot be read or is refused.
QoTexAnimScript* QoTexAnimCompileFile(const char* path, uintptr_t* cursor, uintptr_t end);
// The same over a handle that is already open (closed at the end).
QoTexAnimScript* QoTexAnimCompileHandle(const char* name, int32_t handle, uintptr_t* cursor,
                                        uintptr_t end);
void QoTexAnimLinkScript(QoTexAnimScript* script);
QoTexAnimScript* QoTexAnimFindScript(const char* name);
void QoTexAnimScriptFree(QoTexAnimScript* script);
// Scripts in the list.
int32_t QoTexAnimScriptCount();

// Interpreters.
QoTexAnimVM* QoTexAnimVMCreate(const QoAllocator* allocator, QoMaterial* material,
                               int16_t* frameTable, int32_t frameCount, QoTexAnimScript* script);
void QoTexAnimVMReset(QoTexAnimVM* vm);
int32_t QoTexAnimCompare(int32_t current, int32_t op, int32_t value);
// One frame of one interpreter at the current update's tick step and mask.
void QoTexAnimRun(QoTexAnimVM* vm);
// QoTexAnimRun on the interpreter of every entry of the list.
void QoTexAnimRunList(QoSceneLinkedRecord* entries);
void QoTexAnimUpdate(float frameTime);
void QoTexAnimUpdateMask(float frameTime, uint16_t runMask);
void QoTexAnimSetRunMask(uint16_t mask);
void QoTexAnimSetTriggers(uint32_t triggers);

// Animation groups: a scene's entry list. Adding gives the group index (an
// entry list already added gives its index again), or -1 when all 64 are in
// use; removing an entry list not added does nothing.
int32_t QoTexAnimGroupAdd(QoSceneLinkedRecord* entries);
void QoTexAnimGroupRemove(QoSceneLinkedRecord* entries);
int32_t QoTexAnimGroupCount();

// Binds a scene's entries, chained in order from `entries`: for each its
// interpreter over its material and range of the frame table, running the
// script its name names (none when not loaded), made through the allocator;
// then the list becomes one animation group. 0 when an interpreter cannot be
// made or no group is free (nothing is registered then), else 1.
int32_t QoTexAnimBindScene(QoSceneLinkedRecord* entries, const QoAllocator* allocator);

// The external-reference handler ("xref"): called with the id and the
// interpreter. Null restores the default, which records the id.
using QoTexAnimExternalFn = void (*)(int32_t id, QoTexAnimVM* vm);
void QoTexAnimSetExternalHandler(QoTexAnimExternalFn handler);
int32_t QoTexAnimLastExternalRef();

struct QoTexAnimHooks {
    int32_t (*scriptFileLoad)(const char* path, uintptr_t* cursor, uintptr_t end,
                              int32_t frameRate);
};

// Loads one script file into the window from the cursor: the installed
// loader's result, else the compile's (1 for a script linked, 0 otherwise).
// Script times do not depend on the frame rate.
int32_t QoScriptFileLoad(const char* path, uintptr_t* cursor, uintptr_t end, int32_t frameRate);

// Installs the hook table (copied); null removes it.
void QoTexAnimSetHooks(const QoTexAnimHooks* hooks);

void QoTexAnimScriptsResetForTests();
