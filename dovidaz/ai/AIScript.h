// AI scripts: the compiled records, the compiler of ".scp" text, the script
// lists and their linking, the condition evaluation, the built-in condition
// and action tables and the state interpreter that runs a script on a
// creature's script instance (AIScriptInst, dovidaz/ai/AICritter.h).
//
// A script is a set of states. A state has condition lines (IF <condition>
// [argument] <operator> <value> <tail>) that lead to other states and action
// lines that run while the state is current. Everything compiled lives in a
// caller's compile arena {cursor, end}; nothing is ever freed singly. The
// game adds its own condition and action tables, searched before the
// built-in ones.
//
// Main thread only: the compiler's current script is global state.
#pragma once

#include "dovidaz/ai/ScriptList.h"

#include <cstddef>
#include <cstdint>

struct AICREATURE;
struct AICreature;
struct AISys;
struct AIScript;
struct AIScriptInst;
struct AIScriptState;
struct QoFPar;

// ---------------------------------------------------------------------------
// Tables

// What a condition's parse function prepared from a line's argument text: a
// pointer (a locator, a node, a character ...) or a number.
union AIScriptArg {
    void* pointer;
    float number;
};

using AIConditionTestFn = float (*)(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    const char* argument, AIScriptArg prepared);
using AIConditionParseFn = AIScriptArg (*)(AISys* sys, const char* argument, AIScript* script);

// A condition table row; a table ends with a row whose name is null.
struct AIScriptConditionDef {
    const char* name;
    AIConditionTestFn test;    // null: the line compares the last test value
    AIConditionParseFn parse;  // null: nothing prepared
};

// Non-zero when the action is finished; 0 to be called again next update.
using AIActionFn = int32_t (*)(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);

// An action table row; a table ends with a row whose name is null. The
// word's byte 1 tells the table (0 built-in, 1 game), its upper 16 bits the
// row's index in it.
struct AIScriptActionDef {
    const char* name;
    AIActionFn fn;
    uint32_t word;
};

constexpr int32_t kAIScriptBuiltInConditions = 54;
constexpr int32_t kAIScriptBuiltInActions = 61;
// The built-in tables, in their fixed order, each ended by a null name.
extern const AIScriptConditionDef g_AIScriptConditions[kAIScriptBuiltInConditions + 1];
extern const AIScriptActionDef g_AIScriptActions[kAIScriptBuiltInActions + 1];

// The game's tables (null: none). Registering the action table numbers its
// rows (the words above); the built-in rows hold theirs from the start.
void AIScript_RegisterGameConditions(const AIScriptConditionDef* table);
void AIScript_RegisterGameActions(AIScriptActionDef* table);
// The game's row, else the built-in row, of that name (ignoring case); null
// when neither table holds it.
const AIScriptConditionDef* AIScript_FindCondition(const char* name);
const AIScriptActionDef* AIScript_FindAction(const char* name);

// ---------------------------------------------------------------------------
// Records

// AIScriptCondition::op values.
enum : uint8_t {
    kAIScriptOpEqual = 0,
    kAIScriptOpLess = 1,
    kAIScriptOpGreater = 2,
    kAIScriptOpLessEqual = 3,
    kAIScriptOpGreaterEqual = 4,
    kAIScriptOpNotEqual = 5,
};

// AIScriptCondition::flags bits.
enum : uint16_t {
    kAIScriptCondAnd = 0x01,          // must hold together with the next line
    kAIScriptCondReturn = 0x02,       // leads to the instance's return state
    kAIScriptCondKeepBlocked = 0x04,  // "KeepBlockedMessages"
    kAIScriptCondParam = 0x08,        // the value is script parameter [slot]
    kAIScriptCondExpr = 0x10,         // the value is an expression of slot [slot]
};

struct AIScriptCondition {
    AIScriptCondition* next;
    AIScriptCondition* prev;
    float value;
    uint8_t op;    // kAIScriptOp...
    uint8_t slot;  // parameter index or expression slot
    uint16_t flags;
    char* expression;  // kAIScriptCondExpr
    char* argument;    // the word between the condition's name and its operator
    AIScriptArg prepared;
    const AIScriptConditionDef* def;
    char* targetName;  // after "goto"
    AIScriptState* target;
};

constexpr int32_t kAIScriptMaxWords = 32;
constexpr int32_t kAIScriptWordChars = 255;

struct AIScriptAction {
    AIScriptAction* next;
    AIScriptAction* prev;
    char** words;
    int32_t count;
    const AIScriptActionDef* def;
};

// AIScriptRef::source bits.
enum : uint8_t {
    kAIScriptRefGlobal = 0x1,
    kAIScriptRefLevel = 0x2,
};

struct AIScriptRef {
    AIScriptRef* next;
    AIScriptRef* prev;
    char* scriptName;
    AIScript* script;  // resolved when linking
    char* returnName;
    AIScriptState* returnState;  // resolved when linking
    uint8_t source;              // kAIScriptRef... bits
    AIScriptList<AIScriptCondition> conditions;
};

struct AIScriptState {
    AIScriptState* next;
    AIScriptState* prev;
    AIScriptList<AIScriptCondition> conditions;
    AIScriptList<AIScriptAction> actions;
    char* name;
    AIScriptList<AIScriptRef> refs;
};

struct AIScriptMacro {
    AIScriptMacro* next;
    AIScriptMacro* prev;
    char* name;
    AIScriptList<AIScriptCondition> conditions;  // a condition macro's
    AIScriptList<AIScriptAction> actions;        // an action macro's
};

struct AIScriptParam {
    char* name;  // null: the slot is not named
    float value;
};

// AIScript::flags bits.
enum : uint32_t {
    kAIScriptLevel = 0x1,
    kAIScriptDerivePending = 0x2,  // derives from another script, not yet resolved
    kAIScriptDeriveLevel = 0x4,    // that script is one of the level's
};

struct AIScript {
    AIScript* next;
    AIScript* prev;
    char* name;         // the file name without ".scp"
    uint16_t unloaded;  // 1 while set aside by AIScript_Unload
    char* deriveFrom;
    AIScriptList<AIScriptState> states;
    AIScriptParam params[4];
    AIScriptState* base;  // "Base", found by AIScript_LinkAll
    uint32_t flags;       // kAIScript... bits
    AIScriptList<AIScriptRef> refs;
    AIScriptList<AIScriptMacro> conditionMacros;
    AIScriptList<AIScriptMacro> actionMacros;
};

// ---------------------------------------------------------------------------
// Compile arena

// Bytes at the cursor rounded up to 16, zero-filled; the cursor moves past
// them. Null (nothing taken) when cursor + bytes is not below end, or when
// the rounded block would pass end.
void* AIScript_ArenaTake(uintptr_t* cursor, uintptr_t end, size_t bytes);
// A copy of the text with its terminator; null for null or empty text or a
// full arena.
char* AIScript_ArenaText(uintptr_t* cursor, uintptr_t end, const char* text);
// *to = a copy of the text (null for null or empty text); false when a text
// that is there finds no room.
bool AIScript_ArenaTextInto(uintptr_t* cursor, uintptr_t end, const char* from, char** to);
// Copies of the records appended to `to`, each with strings (and an action's
// word array) of its own; a condition's goto target is left to be looked up
// again. False when the arena runs out (the copies made so far stay listed).
bool AIScript_CopyConditions(uintptr_t* cursor, uintptr_t end,
                             const AIScriptList<AIScriptCondition>& from,
                             AIScriptList<AIScriptCondition>* to);
bool AIScript_CopyActions(uintptr_t* cursor, uintptr_t end,
                          const AIScriptList<AIScriptAction>& from,
                          AIScriptList<AIScriptAction>* to);

// ---------------------------------------------------------------------------
// Compiler

// Compiles the reader's lines into the script from the arena: the
// script-level keywords ("STATE", "PARAM", "CONST", "CONDITIONMACRO",
// "ACTIONMACRO", "REFERENCESCRIPT", "DERIVEFROMSCRIPT", "INCLUDE"). The
// constant table is emptied first (an included file's constants stay known
// in its includer); the compiler's current script, state and lists are
// cleared afterwards. Failures are silent, but for the limits: more than
// kAIScriptConstants constants or kAIScriptMaxWords words in an action
// line are reported once per file and the rest dropped.
void AIScript_CompileBody(uintptr_t* cursor, uintptr_t end, QoFPar* parser, AIScript* script);

// Where INCLUDE opens its files (AIScript_OpenSource): the archive image or
// null, and the folder. Kept until changed; (null, null) at start.
void AIScript_SetIncludeSource(const void* archive, const char* folder);

// The CONDITIONS and ACTIONS block readers (the lines up to "}") into the
// compiler's current condition or action list, and one condition line after
// "IF" (x: the block's running expression count, moved on by expression
// lines).
void AIScript_ReadConditions(QoFPar* parser);
void AIScript_ReadActions(QoFPar* parser);
void AIScript_ParseCondition(QoFPar* parser, int32_t* x);

// Each condition line of every state gets its target state looked up by
// name in the same script (none: null).
void AIScript_ResolveTargets(AIScript* script);

// Whether lines after "SetPlatform" name count (ignoring case): with the
// hi-res switch on (AIScript_SetHiResPlatform, dovidaz/ai/AIPlugs.h)
// "NEXTGEN" and "PC_HIRES", else "CURRGEN", "CURRENTGEN" and "PC".
bool AIScript_IsPlatform(const char* name);

// The constant table's capacity: further CONST lines are ignored.
constexpr int32_t kAIScriptConstants = 60;
constexpr int32_t kAIScriptConstNameSize = 32;
// The expression slots of one block; further expression lines get none and
// are evaluated at each test.
constexpr int32_t kAIScriptExprSlots = 4;
constexpr uint8_t kAIScriptNoSlot = 255;
// INCLUDE nests at most this deep, and a script takes at most this many
// includes in all; a file already open on the include chain is skipped.
constexpr int32_t kAIScriptIncludeDepth = 8;
constexpr int32_t kAIScriptIncludes = 64;

// ---------------------------------------------------------------------------
// Script lists and linking

// The global scripts (compiled at start-up) and the set-aside list.
AIScriptList<AIScript>* AIScript_GlobalList();

// The level's list first, then the global list, names ignoring case; with
// fallBack, the global "default" when nothing matched.
AIScript* AIScript_Find(AISys* sys, const char* name, bool fallBack, bool searchLevel,
                        bool searchGlobal);
// The state of that name (ignoring case), null when none or no name.
AIScriptState* AIScript_FindState(const char* name, AIScript* script);
// Adds the state to the script's states: a state named "Base" (ignoring
// case) goes first, any other last.
void AIScript_AddState(AIScript* script, AIScriptState* state);
// The n-th script's name: the level's scripts, then the global scripts no
// level script overrides by name; null past the end.
const char* AIScript_GetName(AISys* sys, int32_t n);

// A file name that stays in its folder: not null, no '/', '\\' or ':' and
// no "..". The empty name passes.
bool AIScript_IsPlainName(const char* name);

// A reader on the ".scp" file: the archive member of that name when the
// archive holds it, else the file "<folder>\<fileName>". Null when the name
// holds no ".scp", names a path (separators, "..") or does not open.
QoFPar* AIScript_OpenSource(const char* fileName, const void* archive, const char* folder);
// A reader on the named file: the archive member of that name when the
// archive holds it, else the file "<folder>\<name>" (the name alone for a
// null or empty folder). Null when neither opens.
QoFPar* AIScript_OpenMember(const char* name, const void* archive, const char* folder);

// Script list names: at most 19 characters and ".scp".
constexpr int32_t kAIScriptListNameSize = 24;
constexpr int32_t kAIScriptListNames = 128;
// Copies the given names and appends each name of "<folder>\new_scripts.txt"
// not among them, up to capacity; returns the total.
int32_t AIScript_ReadNewScriptList(const char (*names)[kAIScriptListNameSize], int32_t count,
                                   const char* folder, char (*out)[kAIScriptListNameSize],
                                   int32_t capacity);

// 1 when a level script of that name (".scp" ignored) left the level list;
// 0 when a global one was set aside; 1 when nothing matched.
int32_t AIScript_Unload(AISys* sys, const char* name);
// Every set-aside script back into the global list (replacing the global
// script of its name), its unloaded mark cleared.
void AIScript_RestoreUnloaded();
// Replaces the pointer by the global script of the same name, when there is
// one.
void AIScript_ResolveScriptRef(AIScript** script);

// One script's DERIVEFROMSCRIPT (copies from the arena): 1 when it is done,
// 0 when its base is still pending.
int32_t AIScript_ResolveDerive(AIScript* script, uintptr_t* cursor, uintptr_t end, AISys* sys);
// Passes over the level's scripts until every one is done or a pass changes
// nothing (a derivation cycle stays pending).
void AIScript_ResolveDeriveAll(AISys* sys, uintptr_t* cursor, uintptr_t end);
// After a level's scripts are loaded: prepared arguments, Base states and
// references, of the level's scripts and then the global ones.
void AIScript_LinkAll(AISys* sys);
// Its two halves. The level's own scripts (the level load links them, on
// whatever thread it runs); the global scripts, shared by every level and
// read by the running one, linked to the level (nothing while sys is
// reloading): main thread only, at the level's start.
void AIScript_LinkLevel(AISys* sys);
void AIScript_LinkGlobal(AISys* sys);

// Empties the lists, the game's tables and the compiler's state.
void AIScriptResetForTests();
// The compiler's part of it: its current script, constants and include
// source.
void AIScriptCompileResetForTests();
// The evaluation's part of it: the last test value.
void AIScriptEvalResetForTests();

// ---------------------------------------------------------------------------
// Loading

// Compiles the file into the script: the archive member of that name when
// an archive is given and holds it, else "<folder>\<fileName>" (the name
// must hold ".scp" and stay in its folder). With *script null a new zeroed
// script is taken from the arena and named after the file without ".scp";
// it is left null when the file does not open or the arena has no room.
// INCLUDE lines read from the same archive or folder. False when nothing
// was compiled.
bool AIScript_CompileFile(AIScript** script, const void* archive, const char* fileName,
                          const char* folder, uintptr_t* cursor, uintptr_t end);
// A new script from the file, its condition targets resolved within it;
// null when the file does not open or the arena has no room.
AIScript* AIScript_Compile(const char* folder, const void* archive, const char* fileName,
                           uintptr_t* cursor, uintptr_t end);
// The scripts "script.txt" names (the archive's member when it holds one,
// else "<folder>\script.txt"; the first word of each line, with ".scp"
// added): with sys into the level's list (marked level scripts, their
// names kept in sys->scriptNames) and derived until settled, else into the
// global list. Names longer than kAIScriptListNameSize - 5 characters or
// naming a path are skipped, names past kAIScriptListNames dropped; each
// with one warning per list file. Returns the scripts compiled.
int32_t AIScript_LoadList(const void* archive, const char* folder, uintptr_t* cursor, uintptr_t end,
                          AISys* sys);
// The scripts of a folder: with the archive switch on and "<folder>\ai.pak"
// fitting in the region, the archive is loaded at the region's top (the end
// comes down to below it) and the list read from it; else, or when the
// archive does not load, from loose files. sys: as AIScript_LoadList.
void AIScriptLoadAll(const char* folder, uintptr_t* cursor, uintptr_t* end, AISys* sys = nullptr);
// The level's scripts (AIScript_LoadList with sys), then linked
// (AIScript_LinkLevel: the global ones are linked at the level's start).
void AIScript_LoadLevel(const void* archive, const char* folder, uintptr_t* cursor, uintptr_t end,
                        AISys* sys);
// While a level runs: compiles the names of "<folder>\new_scripts.txt" not
// yet among sys->scriptNames (all of them, or only the n-th such name,
// counting from 1) into the AI heap after what it already holds (never over
// a script compiled before, which instances may still run). A level script
// of the name is replaced in the level's list; a global one is set aside
// (AIScript_Unload: instances move to the new one) and the new one joins
// the global list; a new name joins the level's list. Then the level's
// scripts are derived and linked. Returns the scripts compiled; a full heap
// compiles nothing more (reported).
int32_t AIScript_LoadNewScripts(AISys* sys, const char* folder);
int32_t AIScript_LoadNewScript(AISys* sys, int32_t n, const char* folder);

// ---------------------------------------------------------------------------
// Values and conditions

// An action argument's run-time value: an expression (with "Rand", "false",
// "true", "max", the game's symbol hook, the parameters) when the text holds
// '/' or a byte from 0x3A to 0xD2, else a decimal number.
float AIScript_EvalValue(AICreature* creature, AIScriptInst* instance, const char* text);
// A condition operator word ("=", "==", "<", ">", "<=", ">=", "!=") as
// its kAIScriptOp number; -1 for any other word or null.
int32_t AIScript_Operator(const char* word);
// The value of a "key=value" argument word: the key is found anywhere in the
// word (ignoring case) and the value starts one character after it. Null
// when the word does not hold the key; the empty text when the key ends the
// word.
const char* AIScript_WordValue(const char* word, const char* key);
// "param<N>" or a parameter name of the instance's script: that parameter's
// current value; otherwise the text as a decimal number; 0 for null text.
float AIScript_GetParam(AIScriptInst* instance, const char* text);
// The parameter a value text names: "param<N>" (any case, N from 0 to 3,
// "param" anywhere in the text), else the name of one of the script's
// parameters (ignoring case; none for a null script); -1 for neither.
int32_t AIScript_ParamIndex(const AIScript* script, const char* text);
// Only the second half of that: the script's parameter of that name
// (ignoring case); -1 for none or a null script.
int32_t AIScript_ParamByName(const AIScript* script, const char* text);

// The line that fired (mode 0: transition lines and the transition
// expression block; 1: reference lines and the reference block), or null.
AIScriptCondition* AIScript_EvalConditions(int32_t mode, AISys* sys, AIScriptCondition* first,
                                           AICreature* creature, AIScriptInst* instance);
// One line's comparison (tolerance 1e-5).
bool AIScript_TestCondition(AISys* sys, AIScriptInst* instance, AICreature* creature,
                            AIScriptCondition* line, int32_t mode);
// The test of "If", "ElseIf", "AndIf" and "OrIf": their words read as a
// condition line. A first word naming no condition tests false.
bool AIScript_TestIf(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                     int32_t count);
// The float the last test function returned.
float AIScript_LastTestValue();

// Block `mode`'s refresh of the lines after `from` (all of `first`'s list
// when from is null): only while the block's finish byte is set, and then
// the slots are recomputed when its re-evaluate byte is set too; the finish
// byte is cleared. AIScript_EvalConditions runs it from the line that fired.
void AIScript_RefreshExpressions(AIScriptCondition* from, int32_t mode, AIScriptCondition* first,
                                 AICreature* creature, AIScriptInst* instance);
// A value text evaluated as the compiler does: symbols answered only by the
// game's hook (no script, no creature), others counting 0. *resolved (when
// given) tells whether every symbol met was answered.
float AIScript_EvalLoadTime(const char* text, bool* resolved);
// The instance whose state changes are reported to the game (set by the
// action "NotifyStateChange"), null none. Whoever frees that instance sets
// null.
AIScriptInst* AIScript_StateChangeInstance();
void AIScript_SetStateChangeInstance(AIScriptInst* instance);

// ---------------------------------------------------------------------------
// Interpreter

int32_t AIScriptInst_Start(AISys* sys, AICreature* creature, AIScriptInst* instance,
                           const AICREATURE* placement, const char* scriptName,
                           const char* stateName, bool fallBack, AIScript* script,
                           AIScriptState* state);
int32_t AIScriptInst_EnterState(AIScriptInst* instance, AIScriptState* state);
int32_t AIScriptInst_EnterStateByName(AIScriptInst* instance, const char* name);
int32_t AIScriptInst_SetState(AISys* sys, AICreature* creature, AIScriptInst* instance,
                              const char* name);
int32_t AIScriptInst_NextAction(AIScriptInst* instance);
// body: handed on to nested updates only.
int32_t AIScriptInst_Update(AISys* sys, void* body, AICreature* creature, AIScriptInst* instance,
                            float dt, int32_t checkReferences);
int32_t AIScriptInst_EnterReference(AIScriptInst* instance, AISys* sys, AICreature* creature);
int32_t AIScriptInst_ReturnToLevel(AISys* sys, void* body, AICreature* creature,
                                   AIScriptInst* instance, float dt, int32_t level);
int32_t AIScriptInst_SetInterrupt(AIScriptInst* instance, int32_t priority, int32_t id,
                                  const char* stateName, float time);
void AIScriptInst_ClearInterrupt(AIScriptInst* instance, const char* stateName);
void AIScriptInst_RefreshExpressions(AIScriptInst* instance);

// Actions run one after another in one update at most this many times; the
// rest wait for the next update.
constexpr int32_t kAIScriptActionsPerUpdate = 256;
