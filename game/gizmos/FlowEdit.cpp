// Editing a flow graph: finding boxes, linking and unlinking gizmos,
// removing gizmos and orphan boxes.
#include "game/gizmos/FlowBoxes.h"

#include "davade/qocore/qostr.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/leveldata.h"

namespace {

// The name generated boxes carry, spelt as the level files have it.
constexpr const char* kFlowEditGeneratedName = "DyncamicFlowBox";

// Whether the box is a gizmo box holding the gizmo (OutputOnly or not).
bool FlowEdit_holds(const FLOWBOX* box, const GIZMO* gizmo) {
    // GizmoEntries gives null for condition and action boxes, so those never hold a gizmo.
    const FLOWGIZMOSET* entries = box->GizmoEntries();
    // A null gizmo has to be turned away here: entries whose gizmo was not found also hold null,
    // and would otherwise match.
    if (!entries || !gizmo)
        return false;
    for (const FLOWGIZMO* e = entries->gizmos.Head(); e; e = e->Next())
        if (e->gizmo == gizmo)
            return true;
    return false;
}

// The FlowLinkTest form of "leads to this box"; context is the box itself.
bool FlowEdit_linkIsTo(const FLOWLINK* l, const void* box) { return l->box == box; }

// Drops every link of the list to the box, not just the first, so duplicates go as well.
bool FlowEdit_dropLinksTo(CSListHeader<FLOWLINK>* list, const FLOWBOX* box) {
    return FlowLink_DropIf(list, FlowEdit_linkIsTo, box);
}

// A gizmo box with data, not OutputOnly, without parents or children.
bool FlowEdit_isOrphan(const FLOWBOX* box) {
    // Condition and action boxes, and gizmo boxes without data, are never orphans, so orphan
    // removal leaves them in the graph even when nothing is linked to them.
    return box->kind == kFlowBoxGizmo && box->data && !(box->flags & kFlowOutputOnly) &&
           box->parents.GetCount() == 0 && box->children.GetCount() == 0;
}

// A link to a box that orphan removal has taken out of the graph.
bool FlowEdit_linkIsDoomed(const FLOWLINK* l, const void*) {
    // An unresolved link has a null box; it is kept, since it cannot point at a box about to be
    // deleted.
    return l->box && (l->box->runMarks & kFlowEditDoomed);
}

// A new gizmo box for the gizmo at the end of the graph; null without room.
FLOWBOX* FlowEdit_newBox(GIZFLOW* graph, GizmoBase* gizmo, float x, float y) {
    // The box starts pending and with both mode flags, so it is waiting for evaluation and is not
    // restricted to free play or story mode.
    FLOWBOX* box =
        FlowBox_Append(graph, kFlowBoxGizmo, kFlowPending | kFlowOnStoryMode | kFlowOnFreePlay,
                       kFlowEditGeneratedName);
    if (!box)
        return nullptr;
    auto* entries = new FLOWGIZMOSET;
    auto* entry = new FLOWGIZMO;
    // Attached before the checks below, so that on failure deleting the box also frees the entry
    // set.
    box->data = entries;
    if (entry)
        entry->name = FlowStr_Dup(gizmo->name);
    if (!entries || !entry || !entry->name) {
        // The entry is not in the set's list yet, so the box's destructor would not reach it; it
        // needs its own delete, which also frees a name already copied.
        delete entry;
        delete graph->boxes.Remove(box);
        return nullptr;
    }
    entry->gizmo = gizmo;
    entry->kind = gizmo->kindIndex;
    entries->gizmos.InsertAfter(entry, nullptr);
    box->x = x;
    box->y = y;
    return box;
}

bool FlowEdit_isOrphanBox(const FLOWBOX* box, const void*) { return FlowEdit_isOrphan(box); }

// A level marked "built_by_builder".
bool FlowEdit_builderLevel(const WorldInfo* world) {
    return world && world->level && (world->level->flags2 & kLevelFlag2BuiltByBuilder);
}

}  // namespace

FLOWBOX* GizFlow_FindBoxByName(GIZFLOW* graph, const char* name) {
    if (!graph || !name)
        return nullptr;
    // The match ignores case. A box without a name reads as "", so searching for "" finds the
    // first unnamed box.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        if (QoStrICmp(FlowBox_Name(b), name) == 0)
            return b;
    return nullptr;
}

FLOWBOX* GizFlow_FindSoleBox(GIZFLOW* graph, const GIZMO* gizmo) {
    if (!graph || !gizmo)
        return nullptr;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        const FLOWGIZMOSET* entries = b->GizmoEntries();
        // The box must hold this gizmo and nothing else: a link made through a shared box would
        // tie its other gizmos in too.
        if (entries && !(b->flags & kFlowOutputOnly) && entries->gizmos.GetCount() == 1 &&
            entries->gizmos.Head()->gizmo == gizmo)
            return b;
    }
    return nullptr;
}

FLOWBOX* GizFlow_FindGizmoBox(GIZFLOW* graph, const GIZMO* gizmo) {
    if (!graph || !gizmo)
        return nullptr;
    // Unlike GizFlow_FindSoleBox, this accepts a box that holds other gizmos too; the first in
    // graph order wins.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        if (!(b->flags & kFlowOutputOnly) && FlowEdit_holds(b, gizmo))
            return b;
    return nullptr;
}

// Makes "to" follow "from": finds or creates a sole box for each, then stores the connection
// twice, as a child link on a and a parent link on b. Gives 1 when the link exists afterwards, and
// 0 on bad input or lack of memory. Light-weight records (classFlag 0) are refused.
int32_t GizFlow_LinkGizmos(WorldInfo* world, GizmoBase* from, GizmoBase* to) {
    GIZFLOW* graph = world ? world->gizFlow : nullptr;
    if (!graph || !from || !to || !from->classFlag || !to->classFlag)
        return 0;
    FLOWBOX* a = GizFlow_FindSoleBox(graph, from);
    if (!a) {
        a = FlowEdit_newBox(graph, from, graph->nextX, 0.0f);
        if (!a)
            return 0;
        // Layout only: in a fresh graph the first new source box lands at (0, 0) and a new target
        // box for it at (0, -200); the next new source box goes to (200, 0).
        graph->nextX += 200.0f;
        // Marked at once, because this box stays in the graph even when a later step returns 0.
        graph->changed = 1;
    }
    FLOWBOX* b = GizFlow_FindSoleBox(graph, to);
    if (!b) {
        b = FlowEdit_newBox(graph, to, a->x, a->y - 200.0f);
        if (!b)
            return 0;
        graph->changed = 1;
    }
    // An existing link counts as success and leaves the box flags and visibility as they are.
    if (FlowLink_Find(a->children, b))
        return 1;
    // A link the other way is replaced: both its ends go.
    FlowEdit_dropLinksTo(&b->children, a);
    FlowEdit_dropLinksTo(&a->parents, b);
    // Only parent links use output, so the child link carries 0, while b's parent link names the
    // output of "from" that reports it done.
    FLOWLINK* down = FlowLink_Append(&a->children, b, b->index, 0);
    FLOWLINK* up = FlowLink_Append(&b->parents, a, a->index, uint8_t(from->GetDoneOutput()));
    // Both ends or neither: a half that was made is taken back. The graph still counts as changed,
    // since links the other way may already have been dropped.
    if (!down || !up) {
        if (down)
            delete a->children.Remove(down);
        if (up)
            delete b->parents.Remove(up);
        graph->changed = 1;
        return 0;
    }

    const bool builderLevel = FlowEdit_builderLevel(world);
    // A Reverse box keeps testing its inputs after it has fired, so a socket can react when its
    // input turns false again.
    if (to->kindIndex == GizKind_Socket) {
        b->flags |= kFlowReverse;
    } else if (Gizmos_InSameGroup(from, to)) {
        // Gizmos of one group are shown in turn, so both boxes get the same three hiding flags.
        const uint16_t hidden =
            kFlowStartInvisible | kFlowFinishedInvisible | kFlowFinishedDeactive;
        a->flags |= hidden;
        b->flags |= hidden;
        if (builderLevel) {
            // Only the head of a chain stays visible. Linking A to B shows A and hides B; linking
            // B to C then finds a parent on B's box, so B stays hidden and C is hidden too.
            from->SetVisible(a->parents.GetCount() == 0 ? 1 : 0);
            to->SetVisible(0);
        }
    } else if (builderLevel && BuilderPiece_StartsInvisible(BuilderEditor_FindPieceForGizmo(
                                   BuilderEditor_Current, world, to))) {
        b->flags |= kFlowStartInvisible;
    }
    graph->changed = 1;
    return 1;
}

// Cuts the connection in both directions and at both ends, so one-sided links go as well. A null
// graph is allowed: the links are still dropped, but nothing is marked changed.
int32_t GizFlow_UnlinkBoxes(GIZFLOW* graph, FLOWBOX* a, FLOWBOX* b) {
    if (!a || !b)
        return 0;
    bool dropped = FlowEdit_dropLinksTo(&a->parents, b);
    // The |= matters: a short-circuiting || would skip the remaining lists after the first hit.
    dropped |= FlowEdit_dropLinksTo(&a->children, b);
    dropped |= FlowEdit_dropLinksTo(&b->parents, a);
    dropped |= FlowEdit_dropLinksTo(&b->children, a);
    if (dropped && graph)
        graph->changed = 1;
    return dropped ? 1 : 0;
}

int32_t GizFlow_UnlinkGizmos(GIZFLOW* graph, GizmoBase* a, GizmoBase* b) {
    if (!graph || !a || !b || !a->classFlag || !b->classFlag)
        return 0;
    bool dropped = false;
    // Every pair of boxes holding a and b is unlinked, including OutputOnly boxes and boxes shared
    // with other gizmos.
    for (FLOWBOX* x = graph->boxes.Head(); x; x = x->Next()) {
        if (!FlowEdit_holds(x, a))
            continue;
        for (FLOWBOX* y = graph->boxes.Head(); y; y = y->Next())
            if (FlowEdit_holds(y, b) && GizFlow_UnlinkBoxes(graph, x, y))
                dropped = true;
    }
    // Done after the loops because it deletes boxes the loops would still be walking. It sweeps
    // the whole graph, not just the boxes of a and b.
    if (dropped)
        GizFlow_RemoveOrphanBoxes(graph);
    return dropped ? 1 : 0;
}

void GizFlow_RemoveGizmo(GIZFLOW* graph, GizmoBase* gizmo, GizmoBase* fallback) {
    // The fallback is used only when gizmo is null; the two are never both removed.
    GizmoBase* g = gizmo ? gizmo : fallback;
    if (!graph || !g || !g->classFlag)
        return;
    // Each round deletes the box it found, so the loop ends once no box without OutputOnly holds
    // the gizmo. A box goes as a whole, along with any other gizmos listed in it.
    while (FLOWBOX* box = GizFlow_FindGizmoBox(graph, g)) {
        // Links must go before the delete, or other boxes would keep pointers to a freed box.
        for (FLOWBOX* other = graph->boxes.Head(); other; other = other->Next())
            if (other != box)
                GizFlow_UnlinkBoxes(graph, box, other);
        delete graph->boxes.Remove(box);
        graph->changed = 1;
    }
    // Boxes the search passes over (OutputOnly ones) keep the entry by name
    // only: the gizmo is about to go.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        if (FLOWGIZMOSET* entries = b->GizmoEntries())
            for (FLOWGIZMO* e = entries->gizmos.Head(); e; e = e->Next())
                if (e->gizmo == g)
                    e->gizmo = nullptr;
    GizFlow_RemoveOrphanBoxes(graph);
}

void GizFlow_RemoveOrphanBoxes(GIZFLOW* graph) {
    // A null graph gives 0 here, so it is never dereferenced.
    if (GizFlow_RemoveBoxesIf(graph, FlowEdit_isOrphanBox, nullptr) > 0)
        graph->changed = 1;
}

int32_t GizFlow_RemoveBoxesIf(GIZFLOW* graph, FlowBoxTest remove, const void* context) {
    if (!graph || !remove)
        return 0;
    // The boxes leave the graph first; then the links other boxes still
    // hold to them (one-sided links) go, so that none is left pointing at a
    // deleted box.
    CSListHeader<FLOWBOX> doomed;
    for (FLOWBOX* b = graph->boxes.Head(); b;) {
        // Read before the test, because a removed box is moved to the doomed list and its Next
        // then belongs to that list.
        FLOWBOX* next = b->Next();
        if (remove(b, context)) {
            graph->boxes.Remove(b);
            // The mark lets one sweep over the remaining links find those to all doomed boxes,
            // instead of one sweep per box.
            b->runMarks |= kFlowEditDoomed;
            doomed.InsertAfter(b, nullptr);
        }
        b = next;
    }
    // Taken before DeleteAll empties the list.
    const int32_t count = doomed.GetCount();
    if (count == 0)
        return 0;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        FlowLink_DropIf(&b->parents, FlowEdit_linkIsDoomed, nullptr);
        FlowLink_DropIf(&b->children, FlowEdit_linkIsDoomed, nullptr);
    }
    doomed.DeleteAll();
    return count;
}

FLOWBOX* FlowBox_Append(GIZFLOW* graph, uint8_t kind, uint16_t flags, const char* name) {
    // With at most 0x7FFF boxes the highest index is 32766, which fits the 16-bit index.
    if (!graph || graph->boxes.GetCount() >= kFlowBoxesMax)
        return nullptr;
    auto* box = new FLOWBOX;
    if (!box)
        return nullptr;
    box->name = FlowStr_Dup(name);
    if (!box->name) {
        delete box;
        return nullptr;
    }
    box->kind = kind;
    box->flags = flags;
    // The count before insertion is the new last position. Removing boxes does not renumber the
    // others: with boxes 0, 1 and 2, removing 1 leaves the last box at index 2 although it now
    // stands at position 1. FlowBox_IndexOf gives the current position.
    box->index = int16_t(graph->boxes.GetCount());
    graph->boxes.InsertAfter(box, nullptr);
    return box;
}

FLOWGIZMO* FlowBox_FindGizmo(const FLOWBOX* box, const GIZMO* gizmo) {
    const FLOWGIZMOSET* entries = box && gizmo ? box->GizmoEntries() : nullptr;
    for (FLOWGIZMO* e = entries ? entries->gizmos.Head() : nullptr; e; e = e->Next())
        if (e->gizmo == gizmo)
            return e;
    return nullptr;
}

// Counts along the list rather than reading box->index, which can be out of date after removals.
int32_t FlowBox_IndexOf(const GIZFLOW* graph, const FLOWBOX* box) {
    int32_t i = 0;
    for (const FLOWBOX* b = graph && box ? graph->boxes.Head() : nullptr; b; b = b->Next(), ++i)
        if (b == box)
            return i;
    return -1;
}

int32_t FlowBox_HasParent(const FLOWBOX* box, const FLOWBOX* other) {
    // Looks only at the box's own parent list; a link held just by the other box is not seen.
    return box && other && FlowLink_Find(box->parents, other) ? 1 : 0;
}

int32_t FlowBox_HasChild(const FLOWBOX* box, const FLOWBOX* other) {
    return box && other && FlowLink_Find(box->children, other) ? 1 : 0;
}

int32_t FlowBox_IsEmpty(const FLOWBOX* box) {
    if (!box || !box->data)
        return 1;
    const FLOWGIZMOSET* entries = box->GizmoEntries();
    // Condition and action boxes with data are never empty.
    return box->kind == kFlowBoxGizmo && (!entries || entries->gizmos.GetCount() == 0) ? 1 : 0;
}

void FlowGraph_NeighbourVisit(GIZMO*, int32_t, int32_t* value, int32_t) {
    if (value)
        ++*value;
}

// Counts per link and per entry, so a gizmo reached along two links counts twice. A box with one
// parent box of two gizmos and one child box of one gizmo gives 3. Entries whose gizmo was not
// found are skipped.
int32_t FlowGraph_VisitNeighbours(GIZFLOW* graph, GizmoBase* gizmo, int32_t a, int32_t* result,
                                  int32_t b) {
    int32_t value = 0;
    if (graph && gizmo && gizmo->classFlag)
        for (FLOWBOX* box = graph->boxes.Head(); box; box = box->Next()) {
            if ((box->flags & kFlowOutputOnly) || !FlowEdit_holds(box, gizmo))
                continue;
            for (const CSListHeader<FLOWLINK>* links : {&box->parents, &box->children})
                for (FLOWLINK* l = links->Head(); l; l = l->Next()) {
                    const FLOWGIZMOSET* entries = l->box ? l->box->GizmoEntries() : nullptr;
                    for (FLOWGIZMO* e = entries ? entries->gizmos.Head() : nullptr; e;
                         e = e->Next())
                        if (e->gizmo)
                            FlowGraph_NeighbourVisit(e->gizmo, a, &value, b);
                }
        }
    // Written even when the input was refused, so the caller's variable then holds 0.
    if (result)
        *result = value;
    return value;
}

void GizFlow_ShowAllGizmos(GIZFLOW* graph) {
    if (!graph)
        return;
    // Shows gizmos regardless of box flags, StartInvisible ones included; the flags themselves
    // stay set.
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next())
        FlowBox_SwitchGizmos(graph, b, kFlowSwitchShow);
}

void GizFlow_ShowMarkedStartInvisible(WorldInfo* world) {
    GIZFLOW* graph = world ? world->gizFlow : nullptr;
    if (!graph)
        return;
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        FLOWGIZMOSET* entries = b->GizmoEntries();
        if (!entries || !(b->flags & kFlowStartInvisible))
            continue;
        for (FLOWGIZMO* e = entries->gizmos.Head(); e; e = e->Next()) {
            // The cast below is valid only for class gizmos, so light-weight records are passed
            // over.
            if (!e->gizmo || !e->gizmo->classFlag)
                continue;
            auto* g = static_cast<GizmoBase*>(e->gizmo);
            // StartInvisible alone is not enough: GizFlow_LinkGizmos also sets it on grouped
            // gizmos, and those stay as they are unless their builder piece itself starts
            // invisible.
            if (BuilderPiece_StartsInvisible(
                    BuilderEditor_FindPieceForGizmo(BuilderEditor_Current, world, g)))
                Gizmo_SetVisibility(graph->gizmoSet, e->gizmo, 1);
        }
    }
}
