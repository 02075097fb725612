// A level's flow graph (GIZFLOW): boxes joined by links that watch gizmo
// outputs, combine them and switch gizmos or run named actions when they
// fire. The level graph is read from the level's ".git" flow-box file at
// load and polled once per frame by the level update; a complex gizmo runs a
// private graph built from the same records.
//
// Every record here comes from the framework pool (g_frameworkPool) and goes
// back to it with its exact size; names and action arguments are pool copies
// of at least 8 bytes (FlowStr_Dup). Lists are the intrusive lists of
// davade/qocore/qolist.h. Game thread only; nothing here throws: failures
// give 0, null or an empty graph.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class ComplexGizmo;
class GizmoBase;
class GizmoProgress;
struct GIZMO;
struct GizmoSet;
struct WorldInfo;

struct GIZFLOW;
struct FLOWBOX;

// ---------------------------------------------------------------------------
// Records

// Box kinds (FLOWBOX::kind).
enum : uint8_t {
    kFlowBoxGizmo = 0,
    kFlowBoxCondition = 1,
    kFlowBoxAction = 2,
};

// Box flags (FLOWBOX::flags).
enum : uint16_t {
    kFlowPending = 0x0001,            // to be evaluated
    kFlowDone = 0x0002,               // has fired
    kFlowStartInvisible = 0x0004,     // file
    kFlowFinishedInvisible = 0x0008,  // file
    kFlowFinishedDeactive = 0x0010,   // file
    kFlowFinishing = 0x0020,          // waits for its children before finishing
    kFlowReverse = 0x0040,            // file
    kFlowRevInvis = 0x0080,           // file
    kFlowWatching = 0x0100,           // a fired Reverse box keeps testing its inputs
    kFlowMonitorInputs = 0x0200,      // file (condition boxes); also set by evaluation
    kFlowLoopCounting = 0x0400,       // loop condition boxes
    kFlowFiredOnce = 0x0800,
    kFlowOutputOnly = 0x1000,   // file
    kFlowOnFreePlay = 0x2000,   // file: set unless NotFreeplay
    kFlowOnStoryMode = 0x4000,  // file: set unless NotStoryMode
    kFlowSharedData = 0x8000,   // the action chain belongs to another box
};

// Condition types (FLOWCONDITION_BOX::type), in table order.
enum : uint8_t {
    kFlowCondAll = 0,
    kFlowCondAny = 1,
    kFlowCondNone = 2,
    kFlowCondSum = 3,
    kFlowCondLoop = 4,
    kFlowCondExactly = 5,
    kFlowCondCount = 6,
};
// "All", "Any", "None", "Sum", "loop", "exactly".
extern const char* const kFlowConditionNames[kFlowCondCount];
// FLOWCONDITION_BOX::count when the file gives none.
constexpr uint8_t kFlowCountNone = 255;

// FLOWGIZMO::name of a complex-gizmo template entry (copied per instance).
inline char* const kFlowTemplateName = reinterpret_cast<char*>(uintptr_t(1));

// Names held inline elsewhere are 31 characters and a terminator; box and
// gizmo names read from the file are cut to this many characters.
constexpr int32_t kFlowNameMax = 31;

// The most boxes a graph holds: box indices are 16-bit. The reader drops
// the boxes of a file past this many, GizFlow_Save refuses a larger graph
// and GizFlow_LinkGizmos makes no box past it.
constexpr int32_t kFlowBoxesMax = 0x7FFF;

// An action of the flow action table: run when its box fires, parse (when
// given) once when its line is read. Both get the graph, the box, the
// argument words and their count.
using FlowActionFn = void (*)(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count);
struct FlowActionEntry {
    const char* name;  // null ends the table
    FlowActionFn run;
    FlowActionFn parse;  // null for most actions
};

// Base of the three kinds of box data.
struct FLOWBOXDATA {
    FRAMEWORK_CLASS_ALLOCATION(FLOWBOXDATA, g_frameworkPool)
    FLOWBOXDATA() = default;
    FLOWBOXDATA(const FLOWBOXDATA&) = delete;
    FLOWBOXDATA& operator=(const FLOWBOXDATA&) = delete;
    virtual ~FLOWBOXDATA() = default;
};

// One gizmo of a gizmo box.
struct FLOWGIZMO : CSListLink<FLOWGIZMO> {
    FRAMEWORK_CLASS_ALLOCATION(FLOWGIZMO, g_frameworkPool)
    FLOWGIZMO() = default;
    FLOWGIZMO(const FLOWGIZMO&) = delete;
    FLOWGIZMO& operator=(const FLOWGIZMO&) = delete;
    // Frees the name unless it is null or kFlowTemplateName.
    virtual ~FLOWGIZMO();

    GIZMO* gizmo = nullptr;  // class gizmo or light-weight record; null until found
    char* name = nullptr;    // FlowStr_Dup copy, or kFlowTemplateName
    uint8_t kind = 0;        // the gizmo kind index
};

// The data of a gizmo box: its gizmos.
struct FLOWGIZMOSET : FLOWBOXDATA {
    FRAMEWORK_CLASS_ALLOCATION(FLOWGIZMOSET, g_frameworkPool)
    // Deletes every entry.
    ~FLOWGIZMOSET() override;
    CSListHeader<FLOWGIZMO> gizmos;
};

// The data of a condition box.
struct FLOWCONDITION_BOX : FLOWBOXDATA {
    FRAMEWORK_CLASS_ALLOCATION(FLOWCONDITION_BOX, g_frameworkPool)
    uint8_t type = kFlowCondAll;     // kFlowCond*
    uint8_t count = kFlowCountNone;  // the N of Sum and exactly
};

// One action of an action box; the actions of a box form a chain.
struct GIZACTION : FLOWBOXDATA {
    FRAMEWORK_CLASS_ALLOCATION(GIZACTION, g_frameworkPool)
    // Frees the argument strings and array, then deletes the rest of the
    // chain (iteratively: a long chain does not recurse).
    ~GIZACTION() override;
    GIZACTION* next = nullptr;
    char** args = nullptr;  // argCount FlowStr_Dup copies in a pool array
    int32_t argCount = 0;
    const FlowActionEntry* entry = nullptr;
};

// A link from a box to a box before it (parent list) or after it (child
// list).
struct FLOWLINK : CSListLink<FLOWLINK> {
    FRAMEWORK_CLASS_ALLOCATION(FLOWLINK, g_frameworkPool)
    FLOWLINK() = default;
    FLOWLINK(const FLOWLINK&) = delete;
    FLOWLINK& operator=(const FLOWLINK&) = delete;
    virtual ~FLOWLINK() = default;

    FLOWBOX* box = nullptr;  // the box at the other end; null until resolved
    uint8_t output = 0;      // parent links: the parent's output this box reads
    int16_t index = 0;       // the other box's index as read (or last saved)
};

struct FLOWBOX : CSListLink<FLOWBOX> {
    FRAMEWORK_CLASS_ALLOCATION(FLOWBOX, g_frameworkPool)
    FLOWBOX() = default;
    FLOWBOX(const FLOWBOX&) = delete;
    FLOWBOX& operator=(const FLOWBOX&) = delete;
    // Deletes its links and name, and its data unless kFlowSharedData.
    virtual ~FLOWBOX();

    uint8_t loopCount = 0;  // loop condition boxes: ways back through its outputs
    uint8_t kind = kFlowBoxGizmo;
    uint8_t assistId = 0;         // 0 none, 1 to 32
    uint8_t passMark = 0;         // the pass in which the box was last visited
    uint8_t walkMark = 0;         // mark of the loop walks
    uint8_t runMarks = 0;         // kFlowRunEvaluating, kFlowRunTesting: while running
    uint8_t builderGroup = 0;     // the group of linked builder pieces (socket links); 0 none
    uint16_t flags = 0;           // kFlow*
    FLOWBOXDATA* data = nullptr;  // by kind: FLOWGIZMOSET, FLOWCONDITION_BOX, first GIZACTION
    CSListHeader<FLOWLINK> parents;
    CSListHeader<FLOWLINK> children;
    char* name = nullptr;  // FlowStr_Dup copy; null reads as ""
    float x = 0.0f, y = 0.0f;
    uint16_t extractMarks = 0;  // complex-gizmo extraction work bits
    int16_t index = 0;          // position in the graph's box list (as of creation or last save)
    int16_t extractIndex = 0;   // complex-gizmo extraction work field

    // Typed views of data by kind; null when the kind differs or there is none.
    FLOWGIZMOSET* GizmoEntries() const;
    FLOWCONDITION_BOX* Condition() const;
    GIZACTION* Actions() const;
};

struct GIZFLOW {
    FRAMEWORK_CLASS_ALLOCATION(GIZFLOW, g_frameworkPool)
    GIZFLOW() = default;
    GIZFLOW(const GIZFLOW&) = delete;
    GIZFLOW& operator=(const GIZFLOW&) = delete;
    // Deletes every box.
    virtual ~GIZFLOW();

    GizmoSet* gizmoSet = nullptr;   // where the graph finds its gizmos
    ComplexGizmo* owner = nullptr;  // null for the level graph
    CSListHeader<FLOWBOX> boxes;    // a box's position is its index
    uint8_t pass = 0;               // number of the current update pass
    uint8_t loaded = 0;             // 1 once a file has been read
    uint8_t changed = 0;            // 1 once a box or link was added or removed
    uint32_t walkWraps = 0;         // GizFlow_WalkWraps when the boxes' walk marks were cleared
    float nextX = 0.0f;             // layout x for generated boxes
};

// ---------------------------------------------------------------------------
// Record helpers (FlowBoxes.cpp)

// A pool copy of text (null reads as ""), max(length + 1, 8) bytes; null
// without a pool or room.
char* FlowStr_Dup(const char* text);
// The same, cut to at most maxChars characters.
char* FlowStr_DupN(const char* text, int32_t maxChars);
// Gives back a FlowStr_Dup copy; null and kFlowTemplateName are ignored.
void FlowStr_Free(char* text);
// The box's name, "" for none.
const char* FlowBox_Name(const FLOWBOX* box);
// A new link to box (index and output as given) appended to list; null
// without room.
FLOWLINK* FlowLink_Append(CSListHeader<FLOWLINK>* list, FLOWBOX* box, int16_t index,
                          uint8_t output);
// The first link of the list to box, or null.
FLOWLINK* FlowLink_Find(const CSListHeader<FLOWLINK>& list, const FLOWBOX* box);
// Deletes every link of the list for which drop(link, context) is true;
// whether one was deleted.
using FlowLinkTest = bool (*)(const FLOWLINK* link, const void* context);
bool FlowLink_DropIf(CSListHeader<FLOWLINK>* list, FlowLinkTest drop, const void* context);
// Switches every gizmo of a gizmo box off or on (Gizmo_Activate) or hides
// or shows it (Gizmo_SetVisibility) in the graph's gizmo set; other boxes
// and entries without a gizmo are passed over.
enum FlowSwitch : uint8_t { kFlowSwitchOff, kFlowSwitchOn, kFlowSwitchHide, kFlowSwitchShow };
void FlowBox_SwitchGizmos(GIZFLOW* graph, FLOWBOX* box, FlowSwitch what);

// ---------------------------------------------------------------------------
// The flow-box file and graph editing (FlowText.cpp, FlowEdit.cpp)

// Installs the flow action table (null: none; action lines are then
// skipped). The table is not copied.
void GizFlow_SetActionTable(const FlowActionEntry* table);
const FlowActionEntry* GizFlow_GetActionTable();

// The largest memory stream LoadGizFlow reads, and the room GizFlow_Save
// writes into.
constexpr int32_t kFlowLoadStreamMax = 200000;
constexpr int32_t kFlowSaveStreamMax = 150000;

// A new graph for the set, read from fileName or, when fileName is null,
// from the text in memory (memoryBytes bytes, at most kFlowLoadStreamMax
// are read). A missing file gives an empty graph. With a world the graph
// becomes the world's flow graph (and the link pruning of builder levels
// runs). Null only when the graph record cannot be allocated.
GIZFLOW* LoadGizFlow(WorldInfo* world, GizmoSet* set, const char* fileName, const void* memory,
                     int32_t memoryBytes);
// Writes a changed graph to fileName (the old file kept as fileName +
// ".bck") or, without a name, into memory (at most
// min(memoryBytes, kFlowSaveStreamMax) bytes). 1 without writing for a null
// or unchanged graph; 0 with nowhere to write, when the output does not open,
// when the text does not fit, when the graph has more than kFlowBoxesMax
// boxes, or when a file exists and its ".bck" copy cannot be made (nothing
// is written then); else the number of bytes written. A changed graph
// without boxes writes no bytes and so also gives 0.
int32_t GizFlow_Save(GIZFLOW* graph, const char* fileName, void* memory, int32_t memoryBytes);

void GizFlow_RemoveDeadLinks(GIZFLOW* graph);
FLOWBOX* GizFlow_FindBoxByName(GIZFLOW* graph, const char* name);
FLOWBOX* GizFlow_FindSoleBox(GIZFLOW* graph, const GIZMO* gizmo);
FLOWBOX* GizFlow_FindGizmoBox(GIZFLOW* graph, const GIZMO* gizmo);
int32_t GizFlow_LinkGizmos(WorldInfo* world, GizmoBase* from, GizmoBase* to);
int32_t GizFlow_UnlinkBoxes(GIZFLOW* graph, FLOWBOX* a, FLOWBOX* b);
int32_t GizFlow_UnlinkGizmos(GIZFLOW* graph, GizmoBase* a, GizmoBase* b);
// Called by GizmoManager::DeleteGizmo for the gizmo and its linked extras.
void GizFlow_RemoveGizmo(GIZFLOW* graph, GizmoBase* gizmo, GizmoBase* fallback);
void GizFlow_RemoveOrphanBoxes(GIZFLOW* graph);
// Takes every box for which remove(box, context) is true out of the graph,
// drops the links the other boxes hold to them and deletes them; how many
// went. The graph's changed mark is the caller's.
using FlowBoxTest = bool (*)(const FLOWBOX* box, const void* context);
int32_t GizFlow_RemoveBoxesIf(GIZFLOW* graph, FlowBoxTest remove, const void* context);
// A new box of the kind with the flags and a copy of the name at the graph's
// end, its index its position; null without room (kFlowBoxesMax) or memory.
FLOWBOX* FlowBox_Append(GIZFLOW* graph, uint8_t kind, uint16_t flags, const char* name);
// A new action of the entry with copies of n arguments (a null array or
// argument reads as ""); null without memory.
GIZACTION* GizAction_Make(const FlowActionEntry* entry, const char* const* args, int32_t n);
void GizFlow_ShowAllGizmos(GIZFLOW* graph);
void GizFlow_ShowMarkedStartInvisible(WorldInfo* world);

// ---------------------------------------------------------------------------
// Evaluation, reset and progress (FlowRun.cpp)

// The flow progress record: item 0 one int (1 once stored), items 1 to 5
// one bit per box: pending, watching, done, finishing, loop-counting.
constexpr int32_t kFlowProgressItems = 6;

void GizFlow_Update(GIZFLOW* graph);
void GizFlow_EvaluateBox(GIZFLOW* graph, FLOWBOX* box, uint8_t pass);
void GizFlow_Reset(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex);
void GizFlow_RelinkGizmos(GIZFLOW* graph);
GizmoProgress* GizFlow_CreateProgress(WorldInfo* world);
void GizFlow_StoreProgress(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex);

void GizFlow_BoxInit(GIZFLOW* graph, FLOWBOX* box);
int32_t GizFlow_GizmoBoxFire(GIZFLOW* graph, FLOWBOX* box, uint8_t pass);
int32_t GizFlow_GizmoBoxTest(GIZFLOW* graph, FLOWBOX* box, int32_t output);
int32_t GizFlow_ConditionFire(GIZFLOW* graph, FLOWBOX* box, uint8_t pass);
int32_t GizFlow_ConditionTest(GIZFLOW* graph, FLOWBOX* box, int32_t output);
int32_t GizFlow_ActionFire(GIZFLOW* graph, FLOWBOX* box, uint8_t pass);
int32_t GizFlow_ActionTest(GIZFLOW* graph, FLOWBOX* box, int32_t output);
void GizFlow_RunActions(GIZFLOW* graph, FLOWBOX* box);

// ---- Flow text helpers ----

// The gizmo of the set named name in the kind, else in any kind; null when
// none has it.
GIZMO* FlowGizmo_FindByName(GizmoSet* set, int32_t kind, const char* name);

// ---- Flow run helpers ----

// The deepest the evaluation (and the live tests of MonitorInputs boxes)
// goes: a box deeper than this stays pending for a later pass, a live test
// this deep reads the box's done flag. No box is entered twice on one
// path (runMarks), so only a chain longer than this reaches it.
constexpr int32_t kFlowRunMaxDepth = 2048;
// FLOWBOX::runMarks: the box is being evaluated (a cycle that reaches it
// again leaves it pending for the next pass), or its live test is running (a
// live test that reaches it again reads its done flag).
enum : uint8_t {
    kFlowRunEvaluating = 0x01,
    kFlowRunTesting = 0x02,
    kFlowEditDoomed = 0x04,  // orphan removal is about to delete the box
};
// The work one update pass (or one evaluation or live test called from
// outside a pass) may do: this many evaluations and live tests per box,
// plus kFlowRunWorkBase. Past it, boxes stay pending for the next pass and
// live tests read the done flag; only a damaged graph gets there.
constexpr int32_t kFlowRunWorkPerBox = 64;
constexpr int32_t kFlowRunWorkBase = 4096;

// The walk mark last handed out, shared by all graphs (1 at start); the
// next one: 2, 3, ..., 255, then 2 again.
extern uint8_t GizFlow_WalkMark;
// How often the walk mark counter has gone from 255 back to 2. A graph
// clears its boxes' walk marks before a walk once this has moved on since it
// last did (GIZFLOW::walkWraps), so that a mark kept from before the wrap is
// never taken as this walk's.
extern uint32_t GizFlow_WalkWraps;
uint8_t GizFlow_NextWalkMark();
// Whether the box is off in the game's mode (freePlay: free play when set).
bool GizFlow_IsOffInMode(const FLOWBOX* box);
// Finishes the finishing parents of box whose children are all done.
void GizFlow_FinishParents(GIZFLOW* graph, FLOWBOX* box);
// Gizmo_SetFinished on the box's gizmos: finished when an input is false.
void GizFlow_CheckReverse(GIZFLOW* graph, FLOWBOX* box);
// The ways back into loop from box, walking with mark.
int32_t GizFlow_CountLoopBack(FLOWBOX* loop, FLOWBOX* box, uint8_t mark);
// Marks the boxes after box up to loop and switches their gizmos off.
void GizFlow_RearmLoop(GIZFLOW* graph, FLOWBOX* loop, FLOWBOX* box, uint8_t mark);

// ---------------------------------------------------------------------------
// The same graph under the names the gizmo kinds use (one reader, one
// evaluator: these forward to the operations above).

inline int32_t SaveGizFlow(GIZFLOW* graph, const char* fileName, void* memory,
                           int32_t memoryBytes = kFlowSaveStreamMax) {
    return GizFlow_Save(graph, fileName, memory, memoryBytes);
}
inline void FlowActions_SetTable(const FlowActionEntry* table) { GizFlow_SetActionTable(table); }
// The installed table's entry of that name (ignoring case); null none.
const FlowActionEntry* FlowActions_Find(const char* name);

inline void FlowGraph_Update(GIZFLOW* graph) { GizFlow_Update(graph); }
inline void FlowBox_Evaluate(GIZFLOW* graph, FLOWBOX* box, uint8_t pass) {
    GizFlow_EvaluateBox(graph, box, pass);
}
inline void FlowGraph_Reset(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex) {
    GizFlow_Reset(graph, record, firstIndex);
}
inline void FlowGraph_RelinkGizmos(GIZFLOW* graph) { GizFlow_RelinkGizmos(graph); }
inline GizmoProgress* FlowGraph_CreateProgress(WorldInfo* world) {
    return GizFlow_CreateProgress(world);
}
// Item 0's integers 0 and every bit of items 1 to 5 cleared.
void FlowGraph_ResetProgress(GizmoProgress* record);
inline void FlowGraph_StoreProgress(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex) {
    GizFlow_StoreProgress(graph, record, firstIndex);
}
inline FLOWBOX* FlowGraph_FindBoxByName(GIZFLOW* graph, const char* name) {
    return GizFlow_FindBoxByName(graph, name);
}
inline FLOWBOX* FlowGraph_FindBoxOfGizmo(GIZFLOW* graph, const GIZMO* gizmo) {
    return GizFlow_FindGizmoBox(graph, gizmo);
}
inline FLOWBOX* FlowGraph_FindSingleGizmoBox(GIZFLOW* graph, const GIZMO* gizmo) {
    return GizFlow_FindSoleBox(graph, gizmo);
}
// The box's entry for the gizmo; null none (or not a gizmo box).
FLOWGIZMO* FlowBox_FindGizmo(const FLOWBOX* box, const GIZMO* gizmo);
// The box's position in the graph; -1 when it is not there.
int32_t FlowBox_IndexOf(const GIZFLOW* graph, const FLOWBOX* box);
// 1 when one of the box's parent (child) links leads to other.
int32_t FlowBox_HasParent(const FLOWBOX* box, const FLOWBOX* other);
int32_t FlowBox_HasChild(const FLOWBOX* box, const FLOWBOX* other);
// 1 when the box has no data or is a gizmo box without entries.
int32_t FlowBox_IsEmpty(const FLOWBOX* box);
inline int32_t FlowGraph_LinkGizmos(WorldInfo* world, GizmoBase* a, GizmoBase* b) {
    return GizFlow_LinkGizmos(world, a, b);
}
inline int32_t FlowGraph_UnlinkBoxes(GIZFLOW* graph, FLOWBOX* a, FLOWBOX* b) {
    return GizFlow_UnlinkBoxes(graph, a, b);
}
inline int32_t FlowGraph_UnlinkGizmos(GIZFLOW* graph, GizmoBase* a, GizmoBase* b) {
    return GizFlow_UnlinkGizmos(graph, a, b);
}
inline void FlowGraph_RemoveGizmo(GIZFLOW* graph, GizmoBase* gizmo, GizmoBase* other) {
    GizFlow_RemoveGizmo(graph, gizmo, other);
}
inline void FlowGraph_PruneIsolated(GIZFLOW* graph) { GizFlow_RemoveOrphanBoxes(graph); }
inline void FlowGraph_Tidy(GIZFLOW* graph) { GizFlow_RemoveDeadLinks(graph); }
inline void FlowGraph_ShowAll(GIZFLOW* graph) { GizFlow_ShowAllGizmos(graph); }
inline void FlowGraph_ShowStartInvisible(WorldInfo* world) {
    GizFlow_ShowMarkedStartInvisible(world);
}
// For every gizmo box (not OutputOnly, with data) holding the gizmo, each
// gizmo of its parent and child boxes goes to the gizmo core's neighbour
// routine (FlowGraph_NeighbourVisit) with a, b and a value that starts at 0;
// the final value is stored through result (when given) and returned. 0 for
// a null graph or a gizmo that is not a class gizmo.
int32_t FlowGraph_VisitNeighbours(GIZFLOW* graph, GizmoBase* gizmo, int32_t a, int32_t* result,
                                  int32_t b);
// The neighbour routine: counts the neighbours (adds 1 to *value); a and b
// are carried for it.
void FlowGraph_NeighbourVisit(GIZMO* neighbour, int32_t a, int32_t* value, int32_t b);
inline uint8_t FlowGraph_NextLoopStamp() { return GizFlow_NextWalkMark(); }

inline void FlowGizmoBox_Init(GIZFLOW* graph, FLOWBOX* box) { GizFlow_BoxInit(graph, box); }
inline int32_t FlowGizmoBox_Fire(GIZFLOW* graph, FLOWBOX* box) {
    return GizFlow_GizmoBoxFire(graph, box, graph ? graph->pass : 0);
}
inline int32_t FlowGizmoBox_Output(GIZFLOW* graph, FLOWBOX* box, int32_t index) {
    return GizFlow_GizmoBoxTest(graph, box, index);
}
inline int32_t FlowCondition_Test(GIZFLOW* graph, FLOWBOX* box) {
    return GizFlow_ConditionFire(graph, box, graph ? graph->pass : 0);
}
inline int32_t FlowCondition_Output(GIZFLOW* graph, FLOWBOX* box, int32_t index) {
    return GizFlow_ConditionTest(graph, box, index);
}
inline int32_t FlowAction_Fire(GIZFLOW* graph, FLOWBOX* box) {
    return GizFlow_ActionFire(graph, box, graph ? graph->pass : 0);
}
inline void FlowAction_RunAll(GIZFLOW* graph, FLOWBOX* box) { GizFlow_RunActions(graph, box); }
inline int32_t FlowAction_Output(GIZFLOW* graph, FLOWBOX* box, int32_t index) {
    return GizFlow_ActionTest(graph, box, index);
}
inline void FlowBox_FinishParents(GIZFLOW* graph, FLOWBOX* box) {
    GizFlow_FinishParents(graph, box);
}
inline void FlowBox_UpdateReverse(GIZFLOW* graph, FLOWBOX* box) {
    GizFlow_CheckReverse(graph, box);
}
inline int32_t FlowLoop_CountReturns(FLOWBOX* loop, FLOWBOX* box, int32_t count, uint8_t stamp) {
    return count + GizFlow_CountLoopBack(loop, box, stamp);
}
inline void FlowLoop_Reset(GIZFLOW* graph, FLOWBOX* loop, FLOWBOX* box, uint8_t stamp) {
    GizFlow_RearmLoop(graph, loop, box, stamp);
}

// Tests: each file's globals back to their start values (the action table,
// the walk-mark counter and its wraps); FlowBoxesResetForTests runs both.
void FlowTextResetForTests();
void FlowRunResetForTests();
void FlowBoxesResetForTests();
