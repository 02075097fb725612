// The flow-box file: reading and writing a graph's text.
//
// The reader keeps the state of the block it is in (the box, its gathered
// links, the gizmo or condition block, the Collapse groups) in fixed tables
// of one FlowText_Reader and walks the file with the keyword reader's tables:
// the top level, a box, a gizmo block, a condition block and a group. The
// lines of an action block are read by the main loop itself, since every line
// there is an action word rather than a keyword.
#include "game/gizmos/FlowBoxes.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/builder/BuilderSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/levels/leveldata.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const FlowActionEntry* FlowText_actions = nullptr;

constexpr int32_t kFlowTextGroups = 96;
constexpr int32_t kFlowTextParents = 16;
constexpr int32_t kFlowTextChildren = 32;
constexpr int32_t kFlowTextArgs = 16;
constexpr int32_t kFlowTextArgChars = 63;
// Group expansions one load may make, and one Parent or Child line of it:
// references alone (groups naming groups, each more than once) could
// otherwise multiply without end.
constexpr int32_t kFlowTextExpandBudget = 65536;
constexpr int32_t kFlowTextExpandPerLine = 1024;
// The level definition's flags under which a loaded graph is pruned: a
// builder-made level (0x2) that does not ask to be left alone (0x40000).
constexpr uint32_t kFlowTextPruneLevel = kLevelFlagPlay;
constexpr uint32_t kFlowTextNoPrune = kLevelFlagGizConverted;

struct FlowTextParent {
    int32_t index;
    uint8_t output;
};

struct FlowTextGroup {
    FlowTextParent parents[kFlowTextParents];
    int32_t children[kFlowTextChildren];
    int32_t parentCount;
    int32_t childCount;
};

// The reader's fixed tables and the state of the open blocks.
struct FlowText_Reader {
    GIZFLOW* graph;
    WorldInfo* world;
    QoFPar* par;

    FlowTextGroup groups[kFlowTextGroups];
    int32_t groupCount;
    FlowTextGroup* group;  // the Collapse group being read; null for none or one past the table
    bool inGroup;

    // The FlowBox block.
    bool inBox;
    FLOWBOX* box;  // null when the record could not be made (the block is read and dropped)
    GIZACTION* lastAction;  // the end of the box's action chain; null when not yet found
    int32_t expandBudget;   // group expansions left for the whole load
    FlowTextParent parents[kFlowTextParents];
    int32_t children[kFlowTextChildren];
    int32_t parentCount;
    int32_t childCount;
    char name[kFlowNameMax + 1];

    // The Gizmo block.
    bool inGizmo;
    char typeName[kFlowNameMax + 1];
    char gizmoName[kFlowNameMax + 1];
    float time0, time1;
    int32_t randomTime;
    int32_t outputCount;
    int32_t chances[kGizmoRandomOutputs];
    uint32_t flagWord;

    // The Condition block.
    bool inCondition;
    int32_t condType;  // -1 until a known Type line
    uint8_t condCount;

    bool inAction;
};

// An index read from the file as a link index: beyond the int16 field it
// can never name a box.
int16_t FlowText_linkIndex(int32_t index) {
    return index >= 0 && index <= 0x7FFF ? int16_t(index) : int16_t(-1);
}

// A name word: the reader gives an empty quoted word as one space, which
// reads back as the empty name the writer wrote.
void FlowText_word(FlowText_Reader* r, char* out, int32_t cap) {
    if (!QoFParCopyWord(r->par, out, cap) || std::strcmp(out, " ") == 0)
        out[0] = '\0';
}

// The box changes kind: data of another kind is dropped so that the typed
// views never see a record of the wrong class.
void FlowText_setKind(FlowText_Reader* r, uint8_t kind) {
    FLOWBOX* box = r->box;
    if (!box || box->kind == kind)
        return;
    r->lastAction = nullptr;
    if (!(box->flags & kFlowSharedData))
        delete box->data;
    box->data = nullptr;
    box->kind = kind;
}

// ---- Collapse groups ----

// A group number -(g+1) as g, or -1 for one that cannot be a group.
int32_t FlowText_groupOf(int32_t index) {
    const int64_t g = -(int64_t(index) + 1);
    return g >= 0 && g < kFlowTextGroups ? int32_t(g) : -1;
}

// One expansion of a Parent or Child line: the groups being expanded (one
// bit per group) and the expansions left to the line. The load's own are
// the reader's.
struct FlowText_Expansion {
    uint32_t open[kFlowTextGroups / 32];
    int32_t budget;
};

// Adds the parent (or child) entries of group g in their order up to the
// group's own number, its end marker, following group references. A group
// reached again while it is being expanded (a cycle) adds nothing; one
// reached twice otherwise adds its entries twice.
void FlowText_expand(FlowText_Reader* r, int32_t g, bool parents, FlowText_Expansion* x) {
    if (g < 0 || g >= r->groupCount || r->expandBudget <= 0 || x->budget <= 0 ||
        (x->open[g >> 5] & (1u << (g & 31))))
        return;
    // Nothing more can be added: a full table, or a box that was dropped.
    if (!r->box ||
        (parents ? r->parentCount >= kFlowTextParents : r->childCount >= kFlowTextChildren))
        return;
    --r->expandBudget;
    --x->budget;
    x->open[g >> 5] |= 1u << (g & 31);
    const FlowTextGroup& group = r->groups[g];
    const int32_t own = -(g + 1);
    const int32_t count = parents ? group.parentCount : group.childCount;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = parents ? group.parents[i].index : group.children[i];
        if (index == own)
            break;
        if (index < 0)
            FlowText_expand(r, FlowText_groupOf(index), parents, x);
        else if (parents && r->parentCount < kFlowTextParents)
            r->parents[r->parentCount++] = group.parents[i];
        else if (!parents && r->childCount < kFlowTextChildren)
            r->children[r->childCount++] = index;
    }
    x->open[g >> 5] &= ~(1u << (g & 31));
}

void FlowText_groupParent(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t index = QoFParGetInt(par);
    const int32_t output = QoFParGetInt(par);
    if (r->group && r->group->parentCount < kFlowTextParents)
        r->group->parents[r->group->parentCount++] = {index, uint8_t(output)};
}

void FlowText_groupChild(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t index = QoFParGetInt(par);
    if (r->group && r->group->childCount < kFlowTextChildren)
        r->group->children[r->group->childCount++] = index;
}

void FlowText_groupEnd(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    QoFParPopCommands(par);
    r->inGroup = false;
    r->group = nullptr;
}

const QoFParCommandArg kFlowTextGroupWords[] = {
    {"Parent", FlowText_groupParent},
    {"Child", FlowText_groupChild},
    {"}", FlowText_groupEnd},
    {nullptr, nullptr},
};

void FlowText_collapse(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    if (QoFParPushCommands(par, kFlowTextGroupWords) < 0)
        return;
    r->inGroup = true;
    // Groups beyond the table are read and dropped.
    r->group = nullptr;
    if (r->groupCount < kFlowTextGroups) {
        r->group = &r->groups[r->groupCount++];
        r->group->parentCount = r->group->childCount = 0;
    }
}

// ---- Gizmo blocks ----

void FlowText_gizType(QoFPar*, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    FlowText_word(r, r->typeName, sizeof r->typeName);
}
void FlowText_gizName(QoFPar*, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    FlowText_word(r, r->gizmoName, sizeof r->gizmoName);
}
void FlowText_gizTimer(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    r->time0 = QoFParGetFloat(par);
    r->time1 = QoFParGetFloat(par);
}
void FlowText_gizRandomTime(QoFPar*, void* arg) {
    static_cast<FlowText_Reader*>(arg)->randomTime = 1;
}
void FlowText_gizOutputs(QoFPar* par, void* arg) {
    static_cast<FlowText_Reader*>(arg)->outputCount = QoFParGetInt(par);
}
void FlowText_gizChance(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t i = QoFParGetInt(par);
    const int32_t chance = QoFParGetInt(par);
    if (i >= 0 && i < kGizmoRandomOutputs)
        r->chances[i] = chance;
}

template <uint32_t Bit>
void FlowText_gizFlag(QoFPar*, void* arg) {
    static_cast<FlowText_Reader*>(arg)->flagWord |= Bit;
}

// The entry's gizmo, found or made by kind; entryName (kFlowNameMax + 1
// bytes) gets the entry's name.
GIZMO* FlowText_findGizmo(FlowText_Reader* r, int32_t kind, char* entryName) {
    constexpr size_t cap = kFlowNameMax + 1;
    GizmoSet* set = r->graph->gizmoSet;
    std::snprintf(entryName, cap, "%s", r->gizmoName);
    // Made gizmos may be renamed to be unique: the entry takes their name.
    if (kind == GizKind_Timer || kind == GizKind_Random) {
        GizmoBase* made = kind == GizKind_Timer
                              ? static_cast<GizmoBase*>(GizmoTimer_Create(
                                    set, r->time0, r->time1, r->randomTime, r->gizmoName))
                              : GizmoRandom_Create(set, r->outputCount, r->chances, r->gizmoName);
        if (made)
            std::snprintf(entryName, cap, "%s", made->name);
        return made;
    }
    if (kind == GizKind_Special) {
        // The name may carry the kind's prefix already (as the writer
        // writes it): the special's own name is the rest.
        const GizmoTypeRecord* record = GizmoTypes_Get(kind);
        const char* prefix = record ? record->prefix : "";
        const size_t prefixLength = std::strlen(prefix);
        const char* bare = r->gizmoName;
        if (prefixLength && QoStrNICmp(bare, prefix, int32_t(prefixLength)) == 0)
            bare += prefixLength;
        QoSNPrintf(entryName, int32_t(cap), "%s%s", prefix, bare);
        return GizmoSpecial_FindOrCreateIn(r->world, set, bare);
    }
    return FlowGizmo_FindByName(set, kind, r->gizmoName);
}

void FlowText_gizEnd(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    QoFParPopCommands(par);
    r->inGizmo = false;
    FLOWBOX* box = r->box;
    FLOWGIZMOSET* entries = box ? box->GizmoEntries() : nullptr;
    const int32_t kind = GizmoTypes_FindByName(r->typeName);
    if (!entries || kind < 0 || kind > 0xFF || !r->gizmoName[0])
        return;
    char entryName[kFlowNameMax + 1];
    GIZMO* gizmo = FlowText_findGizmo(r, kind, entryName);
    auto* entry = new FLOWGIZMO;
    if (!entry)
        return;
    entry->name = FlowStr_Dup(entryName);
    if (!entry->name) {
        delete entry;
        return;
    }
    entry->gizmo = gizmo;
    entry->kind = uint8_t(kind);
    entries->gizmos.InsertAfter(entry, nullptr);

    const uint32_t w = r->flagWord;
    uint16_t flags =
        box->flags & (kFlowPending | kFlowDone | kFlowFinishing | kFlowWatching |
                      kFlowMonitorInputs | kFlowLoopCounting | kFlowFiredOnce | kFlowSharedData);
    if (w & 0x1)
        flags |= kFlowStartInvisible;
    if (w & 0x2)
        flags |= kFlowFinishedInvisible;
    if (w & 0x8)
        flags |= kFlowFinishedDeactive;
    if (w & 0x4)
        flags |= kFlowReverse;
    if (w & 0x80)
        flags |= kFlowRevInvis;
    if (w & 0x10)
        flags |= kFlowOutputOnly;
    if (!(w & 0x40))
        flags |= kFlowOnFreePlay;
    if (!(w & 0x20))
        flags |= kFlowOnStoryMode;
    box->flags = flags;
}

const QoFParCommandArg kFlowTextGizmoWords[] = {
    {"Type", FlowText_gizType},
    {"Name", FlowText_gizName},
    {"Timer", FlowText_gizTimer},
    {"RandomTime", FlowText_gizRandomTime},
    {"NumRandomOutputs", FlowText_gizOutputs},
    {"RandomOutputChance", FlowText_gizChance},
    {"StartInvisible", FlowText_gizFlag<0x1>},
    {"FinishedInvisible", FlowText_gizFlag<0x2>},
    {"Reverse", FlowText_gizFlag<0x4>},
    {"FinishedDeactive", FlowText_gizFlag<0x8>},
    // Adds its bit like the others (the writer puts it after StartInvisible
    // and Reverse, which must read back).
    {"OutputOnly", FlowText_gizFlag<0x10>},
    {"NotStoryMode", FlowText_gizFlag<0x20>},
    {"NotFreeplay", FlowText_gizFlag<0x40>},
    {"RevInvis", FlowText_gizFlag<0x80>},
    {"}", FlowText_gizEnd},
    {nullptr, nullptr},
};

void FlowText_gizmo(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    if (QoFParPushCommands(par, kFlowTextGizmoWords) < 0)
        return;
    r->inGizmo = true;
    r->typeName[0] = r->gizmoName[0] = '\0';
    r->time0 = r->time1 = 0.0f;
    r->randomTime = 0;
    r->outputCount = 0;
    std::memset(r->chances, 0, sizeof r->chances);
    r->flagWord = 0;
    FlowText_setKind(r, kFlowBoxGizmo);
    if (r->box && !r->box->data)
        r->box->data = new FLOWGIZMOSET;
}

// ---- Condition blocks ----

void FlowText_condType(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    char word[kFlowNameMax + 1];
    FlowText_word(r, word, sizeof word);
    const int32_t t = QoStrFindInList(kFlowConditionNames, kFlowCondCount, word);
    if (t < 0)
        return;
    r->condType = t;
    r->condCount = kFlowCountNone;
    if (t == kFlowCondSum || t == kFlowCondExactly) {
        char number[kQoFParNumberChars + 1];
        if (QoFParCopyWord(par, number, sizeof number) && number[0]) {
            QoFParUngetWord(par);
            r->condCount = uint8_t(QoFParGetInt(par));
        }
    }
}

void FlowText_condMonitor(QoFPar*, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    if (r->box)
        r->box->flags |= kFlowMonitorInputs;
}

void FlowText_condEnd(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    QoFParPopCommands(par);
    r->inCondition = false;
    if (!r->box || r->condType < 0 || r->box->kind != kFlowBoxCondition)
        return;
    auto* cond = new FLOWCONDITION_BOX;
    if (!cond)
        return;
    cond->type = uint8_t(r->condType);
    cond->count = r->condCount;
    delete r->box->data;
    r->box->data = cond;
}

const QoFParCommandArg kFlowTextConditionWords[] = {
    {"Type", FlowText_condType},
    {"MonitorInputs", FlowText_condMonitor},
    {"}", FlowText_condEnd},
    {nullptr, nullptr},
};

void FlowText_condition(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    if (QoFParPushCommands(par, kFlowTextConditionWords) < 0)
        return;
    r->inCondition = true;
    r->condType = -1;
    r->condCount = kFlowCountNone;
    FlowText_setKind(r, kFlowBoxCondition);
}

// ---- Action blocks ----

void FlowText_action(QoFPar*, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    r->inAction = true;
    FlowText_setKind(r, kFlowBoxAction);
}

const FlowActionEntry* FlowText_findAction(const char* word) {
    for (const FlowActionEntry* e = FlowText_actions; e && e->name; ++e)
        if (QoStrICmp(e->name, word) == 0)
            return e;
    return nullptr;
}

// One line of an action block, its first word already read.
void FlowText_actionLine(FlowText_Reader* r, const char* word) {
    const FlowActionEntry* entry = FlowText_findAction(word);
    if (!entry)
        return;
    char args[kFlowTextArgs][kFlowTextArgChars + 1];
    int32_t count = 0;
    char next[kFlowTextArgChars + 1];
    for (;;) {
        if (!QoFParCopyWord(r->par, next, sizeof next)) {
            break;
        }
        if (std::strcmp(next, "\\") == 0) {
            if (!QoFParGetLine(r->par))
                break;
            continue;
        }
        if (count < kFlowTextArgs)
            std::memcpy(args[count++], next, sizeof next);
    }
    if (!r->box)
        return;
    const char* argv[kFlowTextArgs];
    for (int32_t i = 0; i < count; ++i)
        argv[i] = args[i];
    GIZACTION* action = GizAction_Make(entry, argv, count);
    if (!action)
        return;
    // The chain's end is found once per box (a later Action block of the
    // same box goes on from it) and then kept.
    GIZACTION* last = r->lastAction ? r->lastAction : r->box->Actions();
    if (!last) {
        r->box->data = action;
    } else {
        while (last->next)
            last = last->next;
        last->next = action;
    }
    r->lastAction = action;
    if (entry->parse)
        entry->parse(r->graph, r->box, action->args, action->argCount);
}

// ---- FlowBox blocks ----

void FlowText_boxParent(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t index = QoFParGetInt(par);
    const int32_t output = QoFParGetInt(par);
    if (index < 0) {
        FlowText_Expansion x = {{}, kFlowTextExpandPerLine};
        FlowText_expand(r, FlowText_groupOf(index), true, &x);
    } else if (r->parentCount < kFlowTextParents) {
        r->parents[r->parentCount++] = {index, uint8_t(output)};
    }
}

void FlowText_boxChild(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t index = QoFParGetInt(par);
    if (index < 0) {
        FlowText_Expansion x = {{}, kFlowTextExpandPerLine};
        FlowText_expand(r, FlowText_groupOf(index), false, &x);
    } else if (r->childCount < kFlowTextChildren) {
        r->children[r->childCount++] = index;
    }
}

void FlowText_boxName(QoFPar*, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    FlowText_word(r, r->name, sizeof r->name);
}

void FlowText_boxAssist(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const int32_t id = QoFParGetInt(par);
    // Ids beyond the AI layer's 32 groups count as none.
    if (r->box)
        r->box->assistId = id >= 0 && id <= 32 ? uint8_t(id) : 0;
}

void FlowText_boxX(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const float x = QoFParGetFloat(par);
    if (r->box)
        r->box->x = x;
    if (x > r->graph->nextX)
        r->graph->nextX = x;
}

void FlowText_boxY(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    const float y = QoFParGetFloat(par);
    if (r->box)
        r->box->y = y;
}

void FlowText_ignore(QoFPar*, void*) {}

// Ends the box block: the box gets its links and name and joins the graph.
void FlowText_finishBox(FlowText_Reader* r) {
    r->inBox = false;
    FLOWBOX* box = r->box;
    r->box = nullptr;
    r->lastAction = nullptr;
    if (!box)
        return;
    if (box->kind == kFlowBoxGizmo && !box->data)
        box->data = new FLOWGIZMOSET;
    for (int32_t i = 0; i < r->parentCount; ++i)
        FlowLink_Append(&box->parents, nullptr, FlowText_linkIndex(r->parents[i].index),
                        r->parents[i].output);
    for (int32_t i = 0; i < r->childCount; ++i)
        FlowLink_Append(&box->children, nullptr, FlowText_linkIndex(r->children[i]), 0);
    box->name = FlowStr_Dup(r->name);
    box->index = int16_t(r->graph->boxes.GetCount());
    r->graph->boxes.InsertAfter(box, nullptr);
}

void FlowText_boxEnd(QoFPar* par, void* arg) {
    QoFParPopCommands(par);
    FlowText_finishBox(static_cast<FlowText_Reader*>(arg));
}

const QoFParCommandArg kFlowTextBoxWords[] = {
    {"Parent", FlowText_boxParent},
    {"Child", FlowText_boxChild},
    {"Name", FlowText_boxName},
    {"Num_Gizmos", FlowText_ignore},
    {"AIAssistId", FlowText_boxAssist},
    {"x", FlowText_boxX},
    {"y", FlowText_boxY},
    {"Gizmo", FlowText_gizmo},
    {"Condition", FlowText_condition},
    {"Action", FlowText_action},
    {"}", FlowText_boxEnd},
    {nullptr, nullptr},
};

void FlowText_flowBox(QoFPar* par, void* arg) {
    auto* r = static_cast<FlowText_Reader*>(arg);
    if (QoFParPushCommands(par, kFlowTextBoxWords) < 0)
        return;
    r->inBox = true;
    // Boxes past the most a graph holds are read and dropped.
    r->box = r->graph->boxes.GetCount() < kFlowBoxesMax ? new FLOWBOX : nullptr;
    r->lastAction = nullptr;
    r->parentCount = r->childCount = 0;
    r->name[0] = '\0';
}

const QoFParCommandArg kFlowTextTopWords[] = {
    {"FlowBox", FlowText_flowBox},
    {"Collapse", FlowText_collapse},
    {nullptr, nullptr},
};

void FlowText_read(FlowText_Reader* r) {
    QoFPar* par = r->par;
    QoFParPushCommands(par, kFlowTextTopWords);
    char word[kFlowTextArgChars + 1];
    while (QoFParGetLine(par)) {
        if (r->inAction) {
            if (!QoFParCopyWord(par, word, sizeof word))
                continue;
            if (std::strcmp(word, "}") == 0)
                r->inAction = false;
            else
                FlowText_actionLine(r, word);
            continue;
        }
        if (QoFParGetWord(par))
            QoFParInterpretWordArg(par, r);
    }
    // Blocks still open at the end of the file are ended as if closed.
    r->inAction = false;
    if (r->inGizmo)
        FlowText_gizEnd(par, r);
    if (r->inCondition)
        FlowText_condEnd(par, r);
    if (r->inBox)
        FlowText_finishBox(r);
}

// A table of the graph's boxes by position (pool memory, count entries);
// null when there are none or no room.
FLOWBOX** FlowText_boxTable(GIZFLOW* graph, int32_t* bytes) {
    const int32_t count = graph->boxes.GetCount();
    *bytes = int32_t(sizeof(FLOWBOX*)) * count;
    if (count <= 0 || !g_frameworkPool)
        return nullptr;
    auto* table = static_cast<FLOWBOX**>(g_frameworkPool->AllocMem(*bytes, 8, nullptr));
    if (!table)
        return nullptr;
    int32_t i = 0;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        table[i++] = b;
    return table;
}

void FlowText_freeTable(FLOWBOX** table, int32_t bytes) {
    if (table)
        g_frameworkPool->FreeMem(table, bytes, false);
}

// The box at a position, or null.
FLOWBOX* FlowText_boxAt(GIZFLOW* graph, FLOWBOX** table, int32_t index) {
    if (index < 0 || index >= graph->boxes.GetCount())
        return nullptr;
    return table ? table[index] : graph->boxes.GetNth(index);
}

void FlowText_resolve(GIZFLOW* graph) {
    int32_t bytes = 0;
    FLOWBOX** table = FlowText_boxTable(graph, &bytes);
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        for (FLOWLINK* l = b->parents.Head(); l; l = l->Next())
            l->box = FlowText_boxAt(graph, table, l->index);
        for (FLOWLINK* l = b->children.Head(); l; l = l->Next())
            l->box = FlowText_boxAt(graph, table, l->index);
    }
    FlowText_freeTable(table, bytes);
}

// A resolved parent (child) link whose box has no child (parent) link back
// to the box in context; unresolved links are left to the dead-link step.
bool FlowText_parentOneSided(const FLOWLINK* l, const void* box) {
    return l->box && !FlowLink_Find(l->box->children, static_cast<const FLOWBOX*>(box));
}
bool FlowText_childOneSided(const FLOWLINK* l, const void* box) {
    return l->box && !FlowLink_Find(l->box->parents, static_cast<const FLOWBOX*>(box));
}

// Drops every resolved link that the box at its other end does not return.
void FlowText_makeMutual(GIZFLOW* graph) {
    bool removed = false;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        removed |= FlowLink_DropIf(&b->parents, FlowText_parentOneSided, b);
        removed |= FlowLink_DropIf(&b->children, FlowText_childOneSided, b);
    }
    if (removed)
        GizFlow_RemoveOrphanBoxes(graph);
}

bool FlowText_isDead(const FLOWBOX* box) {
    if (!box || !box->data)
        return true;
    const FLOWGIZMOSET* entries = box->GizmoEntries();
    return entries && entries->gizmos.GetCount() == 0;
}

bool FlowText_linkIsDead(const FLOWLINK* l, const void*) { return FlowText_isDead(l->box); }

// ---- Writing ----

// The writer gathers the text in a block and writes it a block at a time.
struct FlowText_Writer {
    int32_t handle;
    bool failed;
    int32_t used;
    char block[8192];
};

// Writes the gathered text; a short write marks the writer failed (a full
// stream or a failed write).
void FlowText_flush(FlowText_Writer* w) {
    if (!w->failed && w->used > 0 && QoFileWrite(w->handle, w->block, w->used) != w->used)
        w->failed = true;
    w->used = 0;
}

// A number as the reader reads it back exactly (QoFToAExact): "%f"'s six
// decimals where they come back as the same float, else digits that do, so
// that a saved file reads back the same however often it is saved.
struct FlowText_Number {
    explicit FlowText_Number(float value) { QoFToAExact(value, text, sizeof text); }
    char text[64];
};

// Adds the text whole or marks the writer failed (a text that would be cut).
__attribute__((format(printf, 2, 3))) void FlowText_put(FlowText_Writer* w, const char* format,
                                                        ...) {
    if (w->failed)
        return;
    char text[kQoFilePrintfMax];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0 || length >= int(sizeof text)) {
        w->failed = true;
        return;
    }
    if (w->used + length > int32_t(sizeof w->block))
        FlowText_flush(w);
    std::memcpy(w->block + w->used, text, size_t(length));
    w->used += length;
}

// Keeps the file's present text as fileName + ".bck"; true when done or
// when there is no file, false when the copy cannot be made.
bool FlowText_keepBackup(const char* fileName) {
    if (!QoFileExists(fileName))
        return true;
    char backup[kQoPathMax + 8];
    if (std::snprintf(backup, sizeof backup, "%s.bck", fileName) >= int(sizeof backup))
        return false;
    const int64_t size = QoFileSize(fileName);
    if (size > 0)
        return BinFileCopyFile(fileName, backup) != 0;
    if (size < 0)
        return false;
    // The copy of an empty file is an empty file.
    const int32_t h = QoFileOpen(backup, 1);
    if (h)
        QoFileClose(h);
    return h != 0;
}

const char* FlowText_entryName(const FLOWGIZMO* entry) {
    return entry->name && entry->name != kFlowTemplateName ? entry->name : "";
}

void FlowText_writeGizmos(FlowText_Writer* w, const FLOWBOX* box) {
    const FLOWGIZMOSET* entries = box->GizmoEntries();
    FlowText_put(w, "\tNum_Gizmos %d\n", entries ? entries->gizmos.GetCount() : 0);
    if (box->assistId)
        FlowText_put(w, "\tAiAssistID %d\n", box->assistId);
    if (!entries)
        return;
    const uint16_t f = box->flags;
    for (const FLOWGIZMO* e = entries->gizmos.Head(); e; e = e->Next()) {
        const GizmoTypeRecord* record = GizmoTypes_Get(e->kind);
        FlowText_put(w, "\tGizmo {\n");
        FlowText_put(w, "\t\tType \"%s\"\n", record ? record->typeName : "");
        FlowText_put(w, "\t\tName \"%s\"\n", FlowText_entryName(e));
        GizmoBase* g =
            e->gizmo && e->gizmo->classFlag ? static_cast<GizmoBase*>(e->gizmo) : nullptr;
        if (g && e->kind == GizKind_Timer) {
            if (auto* timer = dynamic_cast<GizmoTimer*>(g)) {
                // The reader takes the numbers as the range (a lone number t
                // as 0 to t): the range is written, not the time left. A
                // range with an end at 0 is written as its other end, any
                // other range as both ends.
                FlowText_Number first(timer->minTime == 0.0f ? timer->maxTime : timer->minTime);
                if (timer->minTime == 0.0f || timer->maxTime == 0.0f)
                    FlowText_put(w, "\t\tTimer %s\n", first.text);
                else
                    FlowText_put(w, "\t\tTimer %s %s\n", first.text,
                                 FlowText_Number(timer->maxTime).text);
                if (timer->options & kGizmoTimerRandomTime)
                    FlowText_put(w, "\t\tRandomTime\n");
            }
        } else if (g && e->kind == GizKind_Random) {
            if (auto* random = dynamic_cast<GizmoRandom*>(g)) {
                FlowText_put(w, "\t\tNumRandomOutputs %d\n", random->outputCount);
                for (int32_t i = 0; i < random->outputCount && i < kGizmoRandomOutputs; ++i)
                    FlowText_put(w, "\t\tRandomOutputChance %d %d\n", i, random->chances[i]);
            }
        }
        if (f & kFlowStartInvisible)
            FlowText_put(w, "\t\tStartInvisible\n");
        if (f & kFlowFinishedInvisible)
            FlowText_put(w, "\t\tFinishedInvisible\n");
        if (f & kFlowFinishedDeactive)
            FlowText_put(w, "\t\tFinishedDeactive\n");
        if (f & kFlowReverse)
            FlowText_put(w, "\t\tReverse\n");
        if (f & kFlowOutputOnly)
            FlowText_put(w, "\t\tOutputOnly\n");
        if (!(f & kFlowOnStoryMode))
            FlowText_put(w, "\t\tNotStoryMode\n");
        if (!(f & kFlowOnFreePlay))
            FlowText_put(w, "\t\tNotFreeplay\n");
        if (f & kFlowRevInvis)
            FlowText_put(w, "\t\tRevInvis\n");
        FlowText_put(w, "\t}\n");
    }
}

void FlowText_writeBox(FlowText_Writer* w, GIZFLOW* graph, FLOWBOX** table, FLOWBOX* box,
                       int32_t i) {
    FlowText_put(w, "FlowBox {\n");
    FlowText_put(w, "\tBoxID %d\n", i);
    // A link's box is written by its position; one that is not in the graph
    // is left out.
    for (FLOWLINK* l = box->parents.Head(); l; l = l->Next()) {
        const int32_t at = l->box ? l->box->index : -1;
        if (FlowText_boxAt(graph, table, at) == l->box && l->box) {
            l->index = int16_t(at);
            FlowText_put(w, "\tParent %d %d\n", at, l->output);
        }
    }
    for (FLOWLINK* l = box->children.Head(); l; l = l->Next()) {
        const int32_t at = l->box ? l->box->index : -1;
        if (FlowText_boxAt(graph, table, at) == l->box && l->box) {
            l->index = int16_t(at);
            FlowText_put(w, "\tChild %d\n", at);
        }
    }
    FlowText_put(w, "\tx %s\n\ty %s\n", FlowText_Number(box->x).text, FlowText_Number(box->y).text);
    FlowText_put(w, "\tName \"%s\"\n", FlowBox_Name(box));
    if (box->kind == kFlowBoxCondition) {
        FlowText_put(w, "\tCondition {\n");
        if (const FLOWCONDITION_BOX* cond = box->Condition()) {
            const char* name = cond->type < kFlowCondCount ? kFlowConditionNames[cond->type] : "";
            if (cond->type == kFlowCondSum || cond->type == kFlowCondExactly)
                FlowText_put(w, "\t\tType %s %d\n", name, cond->count);
            else
                FlowText_put(w, "\t\tType %s\n", name);
        }
        if (box->flags & kFlowMonitorInputs)
            FlowText_put(w, "\t\tMonitorInputs\n");
        FlowText_put(w, "\t}\n");
    } else if (box->kind == kFlowBoxAction) {
        FlowText_put(w, "\tAction {\n");
        for (const GIZACTION* a = box->Actions(); a; a = a->next) {
            if (!a->entry || !a->entry->name)
                continue;
            FlowText_put(w, "\t\t%s", a->entry->name);
            for (int32_t k = 0; k < a->argCount; ++k)
                FlowText_put(w, " \"%s\"", a->args[k] ? a->args[k] : "");
            FlowText_put(w, "\n");
        }
        FlowText_put(w, "\t}\n");
    } else {
        FlowText_writeGizmos(w, box);
    }
    FlowText_put(w, "}\n\n");
}

}  // namespace

GIZACTION* GizAction_Make(const FlowActionEntry* entry, const char* const* args, int32_t n) {
    if (!g_frameworkPool)
        return nullptr;
    auto* action = new GIZACTION;
    if (!action)
        return nullptr;
    action->entry = entry;
    if (n < 0)
        n = 0;
    action->args = static_cast<char**>(
        g_frameworkPool->AllocMem(int32_t(sizeof(char*)) * (n > 0 ? n : 1), 8, nullptr));
    if (!action->args) {
        delete action;
        return nullptr;
    }
    // The array goes back with the size it was taken with, also when a copy
    // fails part way (the destructor passes over the null entries).
    std::memset(action->args, 0, sizeof(char*) * size_t(n > 0 ? n : 1));
    action->argCount = n;
    for (int32_t i = 0; i < n; ++i) {
        action->args[i] = FlowStr_Dup(args ? args[i] : nullptr);
        if (!action->args[i]) {
            delete action;
            return nullptr;
        }
    }
    return action;
}

void GizFlow_SetActionTable(const FlowActionEntry* table) { FlowText_actions = table; }
const FlowActionEntry* GizFlow_GetActionTable() { return FlowText_actions; }
const FlowActionEntry* FlowActions_Find(const char* name) {
    return name ? FlowText_findAction(name) : nullptr;
}

GIZFLOW* LoadGizFlow(WorldInfo* world, GizmoSet* set, const char* fileName, const void* memory,
                     int32_t memoryBytes) {
    auto* graph = new GIZFLOW;
    if (!graph)
        return nullptr;
    graph->gizmoSet = set;

    int32_t handle = 0;
    if (fileName)
        handle = QoFileOpen(fileName, 0);
    else if (memory && memoryBytes > 0)
        handle =
            QoMemFileOpen(const_cast<void*>(memory),
                          memoryBytes < kFlowLoadStreamMax ? memoryBytes : kFlowLoadStreamMax, 1);
    QoFPar* par = handle ? QoFParOpenHandle(fileName ? fileName : "flow text", handle) : nullptr;
    if (par) {
        auto* reader = new (std::nothrow) FlowText_Reader{};
        if (reader) {
            reader->graph = graph;
            reader->world = world;
            reader->par = par;
            reader->expandBudget = kFlowTextExpandBudget;
            const QoFParHandler previous = QoFParSetUnknownHook(nullptr);
            FlowText_read(reader);
            QoFParSetUnknownHook(previous);
            delete reader->box;
            delete reader;
        }
        QoFParClose(par);
    }
    graph->loaded = 1;
    FlowText_resolve(graph);
    if (!world)
        return graph;
    world->gizFlow = graph;

    const LevelData* level = world->level;
    if (!Builder_SaveSwitch && !(world->worldFlagByte & kWorldSubWorld) && level &&
        (level->flags & kFlowTextPruneLevel) && !(level->flags & kFlowTextNoPrune)) {
        FlowText_makeMutual(graph);
        GizFlow_RemoveDeadLinks(graph);
        GizmoGroupTemplate_FlowSetUp(world);
    }
    return graph;
}

int32_t GizFlow_Save(GIZFLOW* graph, const char* fileName, void* memory, int32_t memoryBytes) {
    if (!graph || !graph->changed)
        return 1;
    // Links to boxes past the 16-bit indices could not be written.
    if (graph->boxes.GetCount() > kFlowBoxesMax)
        return 0;
    int32_t handle = 0;
    if (fileName && fileName[0]) {
        // Without its backup the former text is not overwritten.
        if (!FlowText_keepBackup(fileName))
            return 0;
        handle = QoFileOpen(fileName, 1);
    } else if (memory && memoryBytes > 0) {
        handle = QoMemFileOpen(
            memory, memoryBytes < kFlowSaveStreamMax ? memoryBytes : kFlowSaveStreamMax, 1);
    }
    if (!handle)
        return 0;
    auto* w = new (std::nothrow) FlowText_Writer;
    if (!w) {
        QoFileClose(handle);
        return 0;
    }
    w->handle = handle;
    w->failed = false;
    w->used = 0;
    int32_t i = 0;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        b->index = int16_t(i++);
    int32_t bytes = 0;
    FLOWBOX** table = FlowText_boxTable(graph, &bytes);
    i = 0;
    for (FLOWBOX* b = graph->boxes.Head(); b && !w->failed; b = b->Next())
        FlowText_writeBox(w, graph, table, b, i++);
    FlowText_freeTable(table, bytes);
    FlowText_flush(w);
    const bool failed = w->failed;
    delete w;
    const int64_t written = QoFileTell(handle);
    QoFileClose(handle);
    if (failed || written < 0 || written > 0x7FFFFFFF)
        return 0;
    return int32_t(written);
}

void GizFlow_RemoveDeadLinks(GIZFLOW* graph) {
    if (!graph)
        return;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        FlowLink_DropIf(&b->parents, FlowText_linkIsDead, nullptr);
        FlowLink_DropIf(&b->children, FlowText_linkIsDead, nullptr);
    }
    for (FLOWBOX* b = graph->boxes.Head(); b;) {
        FLOWBOX* next = b->Next();
        if (FlowText_isDead(b)) {
            delete graph->boxes.Remove(b);
            graph->changed = 1;
        }
        b = next;
    }
}

GIZMO* FlowGizmo_FindByName(GizmoSet* set, int32_t kind, const char* name) {
    GIZMO* found = Gizmos_FindByName(set, kind, name);
    return found ? found : Gizmos_FindByName(set, -1, name);
}

void FlowTextResetForTests() { FlowText_actions = nullptr; }
