// Running a flow graph: the update pass, box evaluation, reset, relinking
// and the flow progress record.
//
// Nothing here allocates while a graph is evaluated; the walks recurse on
// the stack. Guards keep a damaged graph from running without end: a box
// being evaluated or live-tested is not entered again from inside itself
// (FLOWBOX::runMarks), each pass has a work budget (kFlowRunWorkPerBox), the
// evaluation and the live tests of condition boxes count their depth
// (kFlowRunMaxDepth), and finishing a Reverse box's parents clears its
// finishing flag before it walks on, so a cycle of Reverse boxes ends. The
// finishing and loop walks count their depth the same way, and the finishing
// and re-arming walks take one unit of the pass's work per box they visit.
#include "game/gizmos/FlowBoxes.h"

#include "davade/pc/qoreport.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"

#include <cstdio>

namespace {

using FlowRunFireFn = int32_t (*)(GIZFLOW*, FLOWBOX*, uint8_t);
using FlowRunTestFn = int32_t (*)(GIZFLOW*, FLOWBOX*, int32_t);
using FlowRunInitFn = void (*)(GIZFLOW*, FLOWBOX*);

// The three functions of each box kind, by kind.
struct FlowRunKind {
    FlowRunInitFn init;
    FlowRunFireFn fire;
    FlowRunTestFn test;
};
const FlowRunKind kFlowRunKinds[3] = {
    {GizFlow_BoxInit, GizFlow_GizmoBoxFire, GizFlow_GizmoBoxTest},
    {nullptr, GizFlow_ConditionFire, GizFlow_ConditionTest},
    {nullptr, GizFlow_ActionFire, GizFlow_ActionTest},
};

const FlowRunKind* FlowRun_kind(const FLOWBOX* box) {
    return box && box->kind < 3 ? &kFlowRunKinds[box->kind] : nullptr;
}

// Depth of the running evaluation and of the live condition tests.
constinit int32_t g_flowRunEvalDepth = 0;
constinit int32_t g_flowRunTestDepth = 0;

// Evaluations and live tests left to the running pass, and whether one runs.
constinit int32_t g_flowRunWorkLeft = 0;
constinit bool g_flowRunWorking = false;

// Fills the work budget for a pass, or for an evaluation or live test called
// from outside a pass; inside one it changes nothing.
class FlowRunWork {
public:
    explicit FlowRunWork(const GIZFLOW* graph) : outer_(g_flowRunWorking) {
        if (outer_)
            return;
        g_flowRunWorking = true;
        g_flowRunWorkLeft = kFlowRunWorkBase + kFlowRunWorkPerBox * graph->boxes.Count();
    }
    ~FlowRunWork() {
        if (!outer_)
            g_flowRunWorking = false;
    }
    FlowRunWork(const FlowRunWork&) = delete;
    FlowRunWork& operator=(const FlowRunWork&) = delete;

    // Takes one unit; false once the budget is spent.
    static bool Take() {
        if (g_flowRunWorkLeft <= 0)
            return false;
        --g_flowRunWorkLeft;
        return true;
    }

private:
    bool outer_;
};

// The bits of the progress record's items 1 to 5, in item order.
constexpr uint16_t kFlowRunKeptFlags[5] = {kFlowPending, kFlowWatching, kFlowDone, kFlowFinishing,
                                           kFlowLoopCounting};

bool FlowRun_isLoopBox(const FLOWBOX* box) {
    const FLOWCONDITION_BOX* c = box->Condition();
    return c && c->type == kFlowCondLoop;
}

// The test of the box a parent link reads; a link without a box is false.
int32_t FlowRun_linkTrue(GIZFLOW* graph, const FLOWLINK* link) {
    const FlowRunKind* k = FlowRun_kind(link->box);
    return k && k->test(graph, link->box, link->output) ? 1 : 0;
}

// Every parent true (stops at the first false one); true without parents.
bool FlowRun_allInputsTrue(GIZFLOW* graph, const FLOWBOX* box) {
    for (const FLOWLINK* l = box->parents.Head(); l; l = l->Next())
        if (!FlowRun_linkTrue(graph, l))
            return false;
    return true;
}

// A fired (or restored) Reverse box watches its inputs and waits to finish;
// its condition parents test their inputs live and its Reverse gizmo
// parents watch as well.
void FlowRun_armReverse(FLOWBOX* box) {
    box->flags |= kFlowWatching | kFlowFinishing;
    for (FLOWLINK* l = box->parents.Head(); l; l = l->Next()) {
        FLOWBOX* p = l->box;
        if (!p)
            continue;
        if (p->kind == kFlowBoxCondition)
            p->flags |= kFlowMonitorInputs;
        else if (p->kind == kFlowBoxGizmo && (p->flags & kFlowReverse))
            p->flags |= kFlowWatching | kFlowFinishing;
    }
}

// The next walk mark for a walk over the graph's boxes. Once the counter
// has wrapped since the graph last cleared its marks, it clears them first:
// a mark a box kept from before the wrap could equal the new one.
uint8_t FlowRun_walkMark(GIZFLOW* graph) {
    const uint8_t w = GizFlow_NextWalkMark();
    if (graph->walkWraps != GizFlow_WalkWraps) {
        for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
            b->walkMark = 0;
        graph->walkWraps = GizFlow_WalkWraps;
    }
    return w;
}

// The loop count of a loop box, with one fresh walk mark for all its
// children's walks. Each child has the mark before its walk, so a way back
// to it from inside the body does not walk it (and count the loop) again.
uint8_t FlowRun_loopCount(GIZFLOW* graph, FLOWBOX* loop) {
    const uint8_t w = FlowRun_walkMark(graph);
    int32_t count = 0;
    for (FLOWLINK* l = loop->children.Head(); l; l = l->Next())
        if (l->box) {
            l->box->walkMark = w;
            count += GizFlow_CountLoopBack(loop, l->box, w);
        }
    return uint8_t(count > 255 ? 255 : count);
}

}  // namespace

// ---------------------------------------------------------------------------
// Walk marks

constinit uint8_t GizFlow_WalkMark = 1;
constinit uint32_t GizFlow_WalkWraps = 0;

uint8_t GizFlow_NextWalkMark() {
    ++GizFlow_WalkMark;
    if (GizFlow_WalkMark < 2) {  // 0 and 1 belong to reset boxes
        GizFlow_WalkMark = 2;
        ++GizFlow_WalkWraps;
    }
    return GizFlow_WalkMark;
}

// ---------------------------------------------------------------------------
// The box functions

bool GizFlow_IsOffInMode(const FLOWBOX* box) {
    const uint16_t on = freePlay ? kFlowOnFreePlay : kFlowOnStoryMode;
    return !(box->flags & on);
}

void GizFlow_BoxInit(GIZFLOW* graph, FLOWBOX* box) {
    if (!graph || !box || (box->flags & kFlowOutputOnly))
        return;
    FlowBox_SwitchGizmos(graph, box, kFlowSwitchOff);
}

int32_t GizFlow_GizmoBoxFire(GIZFLOW* graph, FLOWBOX* box, uint8_t) {
    if (!graph || !box || !FlowRun_allInputsTrue(graph, box))
        return 0;
    GizFlow_FinishParents(graph, box);
    if (!(box->flags & kFlowOutputOnly) && !GizFlow_IsOffInMode(box))
        FlowBox_SwitchGizmos(graph, box, kFlowSwitchOn);
    return 1;
}

int32_t GizFlow_GizmoBoxTest(GIZFLOW* graph, FLOWBOX* box, int32_t output) {
    if (!graph || !box)
        return 0;
    if (GizFlow_IsOffInMode(box))
        return 1;
    const FLOWGIZMOSET* set = box->GizmoEntries();
    if (!set)
        return 1;
    // Every entry is asked, also after one has said no.
    const int32_t force = (box->flags & kFlowOutputOnly) ? 1 : 0;
    int32_t all = 1;
    for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next())
        if (!e->gizmo || !Gizmo_GetOutput(graph->gizmoSet, e->gizmo, output, force))
            all = 0;
    return all;
}

int32_t GizFlow_ConditionFire(GIZFLOW* graph, FLOWBOX* box, uint8_t) {
    if (!graph || !box)
        return 0;
    const FLOWCONDITION_BOX* c = box->Condition();
    const int32_t type = c ? int32_t(c->type) : int32_t(kFlowCondAll);
    const int32_t p = box->parents.Count();
    if (type == kFlowCondAll || type == kFlowCondNone) {
        const int32_t want = type == kFlowCondAll ? 1 : 0;
        for (const FLOWLINK* l = box->parents.Head(); l; l = l->Next())
            if (FlowRun_linkTrue(graph, l) != want)
                return 0;
        return 1;
    }
    int32_t t = 0;
    for (const FLOWLINK* l = box->parents.Head(); l; l = l->Next())
        t += FlowRun_linkTrue(graph, l);
    const int32_t n = c->count;
    switch (type) {
        case kFlowCondAny:
            return t >= 1 ? 1 : 0;
        case kFlowCondSum:
            return (p == 0 ? n == 0 : t >= n) ? 1 : 0;
        case kFlowCondExactly:
            return (p == 0 ? n == 0 : t == n) ? 1 : 0;
        case kFlowCondLoop: {
            if (p == 0)
                return 1;
            const bool counting = (box->flags & kFlowLoopCounting) != 0;
            int32_t need = counting ? p - box->loopCount : p;
            if (need == 0 && !counting)
                need = p;
            return t >= need ? 1 : 0;
        }
        default:
            return 0;
    }
}

int32_t GizFlow_ConditionTest(GIZFLOW* graph, FLOWBOX* box, int32_t output) {
    if (!graph || !box)
        return 0;
    int32_t v = (box->flags & kFlowDone) ? 1 : 0;
    // A live test that reaches its own box again (a cycle), that is this
    // deep or that finds the pass's work spent falls back on the done flag.
    const FlowRunWork work(graph);
    if ((box->flags & kFlowMonitorInputs) && !(box->runMarks & kFlowRunTesting) &&
        g_flowRunTestDepth < kFlowRunMaxDepth && FlowRunWork::Take()) {
        const uint16_t saved = box->flags & kFlowLoopCounting;
        box->flags |= kFlowLoopCounting;
        box->runMarks |= kFlowRunTesting;
        ++g_flowRunTestDepth;
        v = GizFlow_ConditionFire(graph, box, graph->pass) ? 1 : 0;
        --g_flowRunTestDepth;
        box->runMarks &= uint8_t(~kFlowRunTesting);
        box->flags = uint16_t((box->flags & ~kFlowLoopCounting) | saved);
    }
    if (output == 0)
        return v;
    if (output == 1)
        return v ? 0 : 1;
    return 0;
}

int32_t GizFlow_ActionFire(GIZFLOW* graph, FLOWBOX* box, uint8_t) {
    if (!graph || !box || !FlowRun_allInputsTrue(graph, box))
        return 0;
    GizFlow_RunActions(graph, box);
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "flow box fires: %s\n", box->name ? box->name : "");
        QoDebugPrint(line);
    }
    return 1;
}

int32_t GizFlow_ActionTest(GIZFLOW*, FLOWBOX* box, int32_t) {
    return box && (box->flags & kFlowDone) ? 1 : 0;
}

void GizFlow_RunActions(GIZFLOW* graph, FLOWBOX* box) {
    if (!box)
        return;
    for (GIZACTION* a = box->Actions(); a; a = a->next)
        if (a->entry && a->entry->run)
            a->entry->run(graph, box, a->args, a->argCount);
}

// ---------------------------------------------------------------------------
// Finishing, reversing and loops

namespace {

void FlowRun_finishParents(GIZFLOW* graph, FLOWBOX* box, int32_t depth) {
    if (depth >= kFlowRunMaxDepth)
        return;
    for (FLOWLINK* l = box->parents.Head(); l; l = l->Next()) {
        FLOWBOX* p = l->box;
        if (!p || !(p->flags & kFlowFinishing))
            continue;
        if (!FlowRunWork::Take())
            return;
        bool childrenDone = true;
        for (const FLOWLINK* cl = p->children.Head(); cl && childrenDone; cl = cl->Next()) {
            const FLOWBOX* c = cl->box;
            if (!c)  // an unresolved link never fires; it does not hold p back
                continue;
            if (c->flags & (kFlowReverse | kFlowRevInvis))
                childrenDone = (c->flags & kFlowDone) && !(c->flags & kFlowWatching);
            else
                childrenDone = !(c->flags & kFlowPending) || c == box;
        }
        if (!childrenDone)
            continue;
        if (p->flags & kFlowFinishedInvisible)
            FlowBox_SwitchGizmos(graph, p, kFlowSwitchHide);
        else if (p->flags & kFlowFinishedDeactive)
            FlowBox_SwitchGizmos(graph, p, kFlowSwitchOff);
        // Cleared before the walk goes on: a cycle of Reverse boxes meets a
        // box it has finished and stops there.
        p->flags &= uint16_t(~kFlowFinishing);
        if (p->flags & kFlowReverse) {
            p->flags &= uint16_t(~kFlowWatching);
            FlowRun_finishParents(graph, p, depth + 1);
        }
    }
}

}  // namespace

void GizFlow_FinishParents(GIZFLOW* graph, FLOWBOX* box) {
    if (!graph || !box)
        return;
    const FlowRunWork work(graph);
    FlowRun_finishParents(graph, box, 0);
}

void GizFlow_CheckReverse(GIZFLOW* graph, FLOWBOX* box) {
    if (!graph || !box)
        return;
    const int32_t finished = FlowRun_allInputsTrue(graph, box) ? 0 : 1;
    const int32_t hide = (box->flags & kFlowRevInvis) ? 1 : 0;
    if (FLOWGIZMOSET* set = box->GizmoEntries())
        for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next())
            if (e->gizmo)
                Gizmo_SetFinished(graph->gizmoSet, e->gizmo, finished, hide);
}

namespace {

int32_t FlowRun_countLoopBack(FLOWBOX* loop, FLOWBOX* box, uint8_t mark, int32_t depth) {
    if (box == loop) {
        --loop->walkMark;  // another path may reach it again
        return 1;
    }
    if (depth >= kFlowRunMaxDepth)
        return 0;
    int32_t count = 0;
    for (FLOWLINK* l = box->children.Head(); l; l = l->Next()) {
        FLOWBOX* c = l->box;
        if (c && c->walkMark != mark) {
            c->walkMark = mark;
            count += FlowRun_countLoopBack(loop, c, mark, depth + 1);
        }
    }
    return count;
}

void FlowRun_rearm(GIZFLOW* graph, FLOWBOX* loop, FLOWBOX* box, uint8_t mark, int32_t depth) {
    if (!box || box == loop || box->walkMark == mark || depth >= kFlowRunMaxDepth ||
        !FlowRunWork::Take())
        return;
    box->walkMark = mark;
    if (box->kind == kFlowBoxGizmo && !(box->flags & kFlowOutputOnly) && box->data)
        FlowBox_SwitchGizmos(graph, box, kFlowSwitchOff);
    for (FLOWLINK* l = box->children.Head(); l; l = l->Next())
        FlowRun_rearm(graph, loop, l->box, mark, depth + 1);
}

}  // namespace

int32_t GizFlow_CountLoopBack(FLOWBOX* loop, FLOWBOX* box, uint8_t mark) {
    if (!loop || !box)
        return 0;
    return FlowRun_countLoopBack(loop, box, mark, 0);
}

void GizFlow_RearmLoop(GIZFLOW* graph, FLOWBOX* loop, FLOWBOX* box, uint8_t mark) {
    if (!graph)
        return;
    const FlowRunWork work(graph);
    FlowRun_rearm(graph, loop, box, mark, 0);
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// Steps 1 to 9 of evaluating a box that is not already being evaluated.
void FlowRun_evaluate(GIZFLOW* graph, FLOWBOX* box, const FlowRunKind* kind, uint8_t pass) {
    if (box->flags & kFlowWatching)
        GizFlow_CheckReverse(graph, box);
    if (!(box->flags & kFlowPending))
        return;
    if (!kind->fire(graph, box, pass))
        return;
    if ((box->flags & kFlowLoopCounting) && (box->flags & kFlowFiredOnce))
        box->flags &= uint16_t(~kFlowLoopCounting);
    box->flags = uint16_t((box->flags & ~kFlowPending) | kFlowDone | kFlowFiredOnce);

    if (box->kind != kFlowBoxGizmo) {
        GizFlow_FinishParents(graph, box);
    } else {
        if (box->flags & (kFlowFinishedInvisible | kFlowFinishedDeactive)) {
            if (box->children.Count() > 0)
                box->flags |= kFlowFinishing;
            else
                box->flags &= uint16_t(~kFlowFinishing);
        }
        if (box->flags & (kFlowReverse | kFlowRevInvis))
            FlowRun_armReverse(box);
    }
    if (FlowRun_isLoopBox(box))
        for (FLOWLINK* l = box->children.Head(); l; l = l->Next())
            GizFlow_RearmLoop(graph, box, l->box, FlowRun_walkMark(graph));
    for (FLOWLINK* l = box->children.Head(); l; l = l->Next())
        if (l->box)
            l->box->flags |= kFlowPending;

    const bool condition = box->kind == kFlowBoxCondition;
    ++g_flowRunEvalDepth;
    for (FLOWLINK* l = box->children.Head(); l; l = l->Next()) {
        FLOWBOX* c = l->box;
        if (c && (c->passMark != pass || condition)) {
            c->passMark = pass;
            GizFlow_EvaluateBox(graph, c, pass);
        }
    }
    --g_flowRunEvalDepth;
}

}  // namespace

void GizFlow_EvaluateBox(GIZFLOW* graph, FLOWBOX* box, uint8_t pass) {
    const FlowRunKind* kind = FlowRun_kind(box);
    if (!graph || !kind)
        return;
    // Children of condition boxes are evaluated again on every path. A box
    // that a cycle brings back to while it is being evaluated, one past this
    // depth and any once the pass's work is spent stay as they are (pending)
    // for a later pass.
    if ((box->runMarks & kFlowRunEvaluating) || g_flowRunEvalDepth >= kFlowRunMaxDepth)
        return;
    const FlowRunWork work(graph);
    if (!FlowRunWork::Take())
        return;
    box->runMarks |= kFlowRunEvaluating;
    FlowRun_evaluate(graph, box, kind, pass);
    box->runMarks &= uint8_t(~kFlowRunEvaluating);
}

void GizFlow_Update(GIZFLOW* graph) {
    if (!graph)
        return;
    ++graph->pass;
    // After the wrap a box whose mark is still 0 from a reset or from its
    // making is not skipped: every box is marked as seen in the last pass.
    if (graph->pass == 0)
        for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
            b->passMark = 255;
    const uint8_t pass = graph->pass;
    const FlowRunWork work(graph);
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        if (b->passMark != pass && (b->flags & (kFlowPending | kFlowWatching)))
            GizFlow_EvaluateBox(graph, b, pass);
        b->passMark = pass;
    }
}

// ---------------------------------------------------------------------------
// Reset, relinking and progress

void GizFlow_RelinkGizmos(GIZFLOW* graph) {
    if (!graph)
        return;
    GizmoSet* gs = graph->gizmoSet;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        FLOWGIZMOSET* set = b->GizmoEntries();
        if (!set)
            continue;
        for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next()) {
            if (!e->name || e->name == kFlowTemplateName)
                continue;
            if (e->gizmo) {
                // The entry's own kind byte names the kind: the gizmo it had
                // may be gone (a light-weight record is cleared before its
                // kind registers it again).
                e->gizmo = FlowGizmo_FindByName(gs, e->kind, e->name);
                continue;
            }
            GIZMO* found = Gizmos_FindByName(gs, -1, e->name);
            if (!found)
                continue;
            e->gizmo = found;
            if (!(b->flags & kFlowPending)) {
                GizFlow_BoxInit(graph, b);
                if (b->flags & kFlowStartInvisible)
                    Gizmo_SetVisibility(gs, found, 0);
            }
        }
    }
}

void GizFlow_Reset(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex) {
    if (!graph)
        return;
    graph->pass = 0;
    const GizmoProgressItem* head = record ? record->Item(0) : nullptr;
    bool restoring = head && head->GetInt(0) != 0 && firstIndex >= 0;
    // A record made for fewer boxes (the graph has grown since) would leave
    // the boxes past it with no flag at all, never pending again: such a
    // record gives a plain reset.
    const int32_t last = firstIndex + graph->boxes.Count();
    for (int32_t k = 1; restoring && k <= 5; ++k) {
        const GizmoProgressItem* item = record->Item(k);
        restoring = item && item->entryCount >= last;
    }
    GizFlow_RelinkGizmos(graph);
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        b->passMark = b->walkMark = 0;
    graph->walkWraps = GizFlow_WalkWraps;

    int32_t i = firstIndex;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next(), ++i) {
        b->flags &= uint16_t(~kFlowFinishing);
        const bool loop = FlowRun_isLoopBox(b);
        if (restoring) {
            for (int32_t k = 0; k < 5; ++k) {
                if (record->Item(k + 1)->GetBit(i))
                    b->flags |= kFlowRunKeptFlags[k];
                else
                    b->flags &= uint16_t(~kFlowRunKeptFlags[k]);
            }
            if (loop)
                b->loopCount = FlowRun_loopCount(graph, b);
            continue;
        }
        b->flags &= uint16_t(~(kFlowDone | kFlowFinishing | kFlowWatching));
        if (loop) {
            b->loopCount = FlowRun_loopCount(graph, b);
            b->flags |= kFlowLoopCounting;
            if (b->parents.Count() == b->loopCount)
                b->flags |= kFlowPending | kFlowFiredOnce;
            else
                b->flags &= uint16_t(~kFlowPending);
        } else if (b->parents.Count() == 0) {
            b->flags |= kFlowPending;
        } else {
            b->flags &= uint16_t(~kFlowPending);
        }
        const FlowRunKind* kind = FlowRun_kind(b);
        if (kind && kind->init && !(b->flags & kFlowOutputOnly))
            kind->init(graph, b);
        if (b->kind == kFlowBoxGizmo) {
            if (GizFlow_IsOffInMode(b))
                FlowBox_SwitchGizmos(graph, b, kFlowSwitchHide);
            else if (!(b->flags & kFlowPending) && (b->flags & kFlowStartInvisible))
                FlowBox_SwitchGizmos(graph, b, kFlowSwitchHide);
        }
    }
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        if ((b->flags & (kFlowReverse | kFlowRevInvis)) && (b->flags & kFlowWatching))
            FlowRun_armReverse(b);
}

GizmoProgress* GizFlow_CreateProgress(WorldInfo* world) {
    const GIZFLOW* graph = world ? world->gizFlow : nullptr;
    // After the level graph's boxes come those of the complex gizmos' graphs.
    const ComplexGizmoManager* complex = ComplexGizmos_GetManager(world);
    const int32_t boxes =
        (graph ? graph->boxes.Count() : 0) + (complex ? complex->movedBoxCount : 0);
    if (boxes <= 0)
        return nullptr;
    auto* record = new GizmoProgress(kFlowProgressItems);
    if (!record)
        return nullptr;
    bool made = record->complete && record->Item(0)->AllocateEntries(1, 4);
    for (int32_t k = 1; made && k < kFlowProgressItems; ++k)
        made = record->Item(k)->Allocate(boxes) != nullptr;
    if (!made) {
        delete record;
        return nullptr;
    }
    return record;
}

void GizFlow_StoreProgress(GIZFLOW* graph, GizmoProgress* record, int32_t firstIndex) {
    if (!graph || !record)
        return;
    if (GizmoProgressItem* head = record->Item(0))
        head->SetInt(0, 1);
    int32_t i = firstIndex;
    for (const FLOWBOX* b = graph->boxes.Head(); b; b = b->Next(), ++i)
        for (int32_t k = 0; k < 5; ++k)
            if (GizmoProgressItem* item = record->Item(k + 1))
                item->SetBit(i, (b->flags & kFlowRunKeptFlags[k]) ? 1 : 0);
}

void FlowGraph_ResetProgress(GizmoProgress* record) {
    if (!record)
        return;
    if (GizmoProgressItem* head = record->Item(0))
        head->FillInts(0);
    for (int32_t k = 1; k < kFlowProgressItems; ++k)
        if (GizmoProgressItem* item = record->Item(k))
            item->SetAll(0);
}

void FlowRunResetForTests() {
    GizFlow_WalkMark = 1;
    GizFlow_WalkWraps = 0;
    g_flowRunEvalDepth = 0;
    g_flowRunTestDepth = 0;
    g_flowRunWorkLeft = 0;
    g_flowRunWorking = false;
}
