// Complex gizmos: building their graphs and members from the level graph,
// the level's per-frame and progress steps, and the builder's services.
//
// How a template's graph is built: the boxes of the level graph that drive
// the template's members (and everything linked to them) are marked, copied
// into a template graph whose gizmo entries still name the template's source
// gizmos (an entry's gizmo is the source gizmo; its member slot is found by
// that source) or, for a box of one timer or random gizmo, carry the
// kFlowTemplateName marker. Every complex gizmo of the template then gets its
// own copy of that graph with its own members and its own timer and random
// copies. The template's boxes then leave the level graph (handing their
// action chains to the template graph), and the template keeps its graph for
// complex gizmos made later (members of others, builder placements).
#include "game/gizmos/GizCompound.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/builder/BuilderSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/leveldata.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every value of a pooled list, in order (the node after the current one is
// taken first, so f may delete the current one).
template <class T, class F>
void GizCompoundBuild_each(const CMList<T>& list, F f) {
    for (CSListLinkBase* l = list.head; l;) {
        CSListLinkBase* next = l->next;
        f(CMList<T>::NodeOf(l)->value);
        l = next;
    }
}

// The file flags a copied box keeps.
constexpr uint16_t kGizCompoundBuildFileFlags =
    kFlowStartInvisible | kFlowFinishedInvisible | kFlowFinishedDeactive | kFlowReverse |
    kFlowRevInvis | kFlowOutputOnly | kFlowOnFreePlay | kFlowOnStoryMode;

// Member copies one ComplexGizmos_BuildFlows may make: templates that
// (through outside data) hold each other's complex gizmos in many slots
// would otherwise make a power of their slot counts.
constexpr int32_t kGizCompoundBuildCopiesMax = 0x4000;
int32_t g_gizCompoundBuildCopies = 0;

bool GizCompoundBuild_isTimerKind(const GIZMO* g) {
    return g && ((GizKind_Timer >= 0 && g->kindIndex == GizKind_Timer) ||
                 (GizKind_Random >= 0 && g->kindIndex == GizKind_Random));
}

// The member slot of T whose source gizmo is g; null none.
GizmoListItem* GizCompoundBuild_slotOf(ComplexTemplate* templ, const GIZMO* g) {
    if (!g || !g->classFlag)
        return nullptr;
    return templ->members.FindItem(static_cast<const GizmoBase*>(g));
}

int32_t GizCompoundBuild_specialCount(const WorldInfo* world) {
    const auto* list = static_cast<const ZuboSpecialList*>(world ? world->specialList : nullptr);
    return list ? list->Count() : 0;
}

// A new box of the graph's end with the source box's kind, file flags and
// name; null without room.
FLOWBOX* GizCompoundBuild_newBox(GIZFLOW* graph, const FLOWBOX* from) {
    return FlowBox_Append(graph, from->kind, uint16_t(from->flags & kGizCompoundBuildFileFlags),
                          FlowBox_Name(from));
}

// A copy of an action chain (its own argument strings); null for none or
// without room (the actions copied so far stay).
GIZACTION* GizCompoundBuild_copyActions(const GIZACTION* from) {
    GIZACTION* head = nullptr;
    GIZACTION* tail = nullptr;
    for (const GIZACTION* a = from; a; a = a->next) {
        GIZACTION* copy = GizAction_Make(a->entry, a->args, a->argCount);
        if (!copy)
            break;
        (tail ? tail->next : head) = copy;
        tail = copy;
    }
    return head;
}

// A condition record of the same type with count.
FLOWCONDITION_BOX* GizCompoundBuild_copyCondition(const FLOWCONDITION_BOX* from, uint8_t count) {
    auto* c = new FLOWCONDITION_BOX;
    if (c) {
        c->type = from->type;
        c->count = count;
    }
    return c;
}

// A new gizmo entry; null without room.
FLOWGIZMO* GizCompoundBuild_addEntry(FLOWGIZMOSET* set, GIZMO* gizmo, char* name, uint8_t kind) {
    auto* e = new FLOWGIZMO;
    if (!e) {
        FlowStr_Free(name);
        return nullptr;
    }
    e->gizmo = gizmo;
    e->name = name;
    e->kind = kind;
    set->gizmos.InsertAfter(e, nullptr);
    return e;
}

bool GizCompoundBuild_isMarked(const FLOWBOX* box, const void*) {
    return box->extractMarks & kComplexBoxMarked;
}

// Takes T's marked boxes out of the level graph, with every link to them
// from a box left behind. The action chains the template graph shares go
// over to it first. This is part of loading, not an edit: the graph is not
// marked changed.
void GizCompoundBuild_dropMarked(GIZFLOW* level, GIZFLOW* templateGraph) {
    std::vector<FLOWBOX*> copies;
    for (FLOWBOX* b = templateGraph ? templateGraph->boxes.Head() : nullptr; b; b = b->Next())
        copies.push_back(b);
    for (FLOWBOX* b = level->boxes.Head(); b; b = b->Next()) {
        if (!(b->extractMarks & kComplexBoxMarked) || !b->Actions() || b->extractIndex < 0 ||
            size_t(b->extractIndex) >= copies.size())
            continue;
        FLOWBOX* copy = copies[size_t(b->extractIndex)];
        if (copy->data == b->data && (copy->flags & kFlowSharedData)) {
            copy->flags &= uint16_t(~kFlowSharedData);
            b->data = nullptr;
        }
    }
    GizFlow_RemoveBoxesIf(level, GizCompoundBuild_isMarked, nullptr);
}

// Gives the template its graph from the level graph once: the boxes driving
// its members are marked, copied out and dropped from the level graph.
void GizCompoundBuild_takeTemplate(ComplexTemplate* t, GIZFLOW* level) {
    t->levelGraph = level;
    if (t->templateGraph || !level)
        return;
    GizFlow_MarkTemplateBoxes(t, level);
    t->templateGraph = GizFlow_ExtractTemplate(t, level);
    if (t->templateGraph)
        GizCompoundBuild_dropMarked(level, t->templateGraph);
}

// The graph, output records and member list of a complex gizmo go (the
// members themselves stay with their managers).
void GizCompoundBuild_clearBuilt(ComplexGizmo* c) {
    delete c->graph;
    c->graph = nullptr;
    c->outputs.ClearAndDelete();
    c->members.Clear();
    c->complexFlags &= uint16_t(~kComplexBuilt);
}

// The box index the next complex gizmo's graph may start at: past the level
// graph and past every graph already built.
int32_t GizCompoundBuild_firstFree(ComplexGizmoManager* m, int32_t levelBoxes) {
    int32_t next = levelBoxes;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        auto* c = static_cast<ComplexGizmo*>(g);
        if ((c->complexFlags & kComplexBuilt) && c->graph) {
            const int32_t end = int32_t(c->firstBoxIndex) + c->graph->boxes.GetCount();
            if (end > next)
                next = end;
        }
    }
    return next;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

void ComplexGizmos_BuildFlows(WorldInfo* world, int32_t add) {
    ComplexGizmoManager* m = ComplexGizmos_GetManager(world);
    if (!m)
        return;
    GIZFLOW* level = world->gizFlow;
    g_gizCompoundBuildCopies = 0;
    // Member names are looked up once per level graph (each lookup that
    // fails counts in GizmoList_Unresolved).
    GizCompoundBuild_each(m->templates, [&](ComplexTemplate* t) {
        if (!t->levelGraph || t->levelGraph != level)
            t->members.Resolve(world->gizmos);
        t->levelGraph = level;
        t->RebuildOutputs();
    });
    const int32_t levelBefore = level ? level->boxes.GetCount() : 0;
    if (!add) {
        m->movedBoxCount = 0;
        for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
            static_cast<ComplexGizmo*>(g)->complexFlags &= uint16_t(~kComplexBuilt);
    }
    // Graphs already built keep their places in the flow progress record.
    int32_t running = add ? GizCompoundBuild_firstFree(m, levelBefore) : levelBefore;

    std::vector<ComplexTemplate*> round;
    for (int32_t r = 0; r < kComplexBuildRounds; ++r) {
        round.clear();
        for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
            auto* c = static_cast<ComplexGizmo*>(g);
            if (!c->templ || (c->complexFlags & kComplexBuilt))
                continue;
            bool seen = false;
            for (ComplexTemplate* t : round)
                seen = seen || t == c->templ;
            if (!seen)
                round.push_back(c->templ);
        }
        if (round.empty())
            break;
        for (ComplexTemplate* t : round) {
            GizCompoundBuild_takeTemplate(t, level);
            // The complex gizmos waiting now: those made while they are
            // built (members of other templates) wait for a later round.
            std::vector<ComplexGizmo*> todo;
            for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
                auto* c = static_cast<ComplexGizmo*>(g);
                if (c->templ == t && !(c->complexFlags & kComplexBuilt))
                    todo.push_back(c);
            }
            for (ComplexGizmo* c : todo) {
                c->Instantiate(world, &running);
                c->complexFlags |= kComplexBuilt;
            }
        }
    }
    // The flow progress record holds the level graph and, after it, every
    // complex gizmo's boxes: it needs the level's boxes plus this many.
    const int32_t levelNow = level ? level->boxes.GetCount() : 0;
    const int32_t beyond = running - levelNow;
    m->movedBoxCount = beyond > 0 ? beyond : 0;
}

int32_t GizFlow_MarkTemplateBoxes(ComplexTemplate* templ, GIZFLOW* levelGraph) {
    if (!templ || !levelGraph)
        return 0;
    std::vector<FLOWBOX*> work;
    for (FLOWBOX* b = levelGraph->boxes.Head(); b; b = b->Next()) {
        b->extractMarks = 0;
        FLOWGIZMOSET* set = b->kind == kFlowBoxGizmo ? b->GizmoEntries() : nullptr;
        if (!set)
            continue;
        const bool single = set->gizmos.GetCount() == 1;
        int32_t members = 0;
        for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next()) {
            if (GizCompoundBuild_isTimerKind(e->gizmo)) {
                if (single)
                    b->extractMarks |= kComplexBoxTimer;
            } else if (GizCompoundBuild_slotOf(templ, e->gizmo)) {
                members++;
            }
        }
        if (members > 0) {
            b->extractMarks |= kComplexBoxMarked;
            work.push_back(b);
        }
    }
    // The mark spreads to the parents and children of every marked box
    // (each box passes it on once).
    while (!work.empty()) {
        FLOWBOX* b = work.back();
        work.pop_back();
        if (!(b->extractMarks & kComplexBoxStop))
            for (FLOWLINK* l = b->parents.Head(); l; l = l->Next())
                if (l->box && !(l->box->extractMarks & kComplexBoxMarked)) {
                    l->box->extractMarks |= kComplexBoxMarked;
                    work.push_back(l->box);
                }
        if (!(b->extractMarks & kComplexBoxSpread)) {
            b->extractMarks |= kComplexBoxSpread;
            for (FLOWLINK* l = b->children.Head(); l; l = l->Next())
                if (l->box && !(l->box->extractMarks & kComplexBoxMarked)) {
                    l->box->extractMarks |= kComplexBoxMarked;
                    work.push_back(l->box);
                }
        }
    }
    int32_t count = 0;
    for (FLOWBOX* b = levelGraph->boxes.Head(); b; b = b->Next())
        if (b->extractMarks & kComplexBoxMarked)
            count++;
    templ->boxCount = uint16_t(count > 0xFFFF ? 0xFFFF : count);
    return count;
}

GIZFLOW* GizFlow_ExtractTemplate(ComplexTemplate* templ, GIZFLOW* levelGraph) {
    if (!templ || !levelGraph || templ->boxCount == 0)
        return nullptr;
    auto* graph = new GIZFLOW;
    if (!graph)
        return nullptr;
    graph->gizmoSet = levelGraph->gizmoSet;
    graph->loaded = 1;
    std::vector<FLOWBOX*> copies;
    for (FLOWBOX* b = levelGraph->boxes.Head(); b; b = b->Next()) {
        b->extractIndex = -1;
        if (!(b->extractMarks & kComplexBoxMarked))
            continue;
        FLOWBOX* copy = GizCompoundBuild_newBox(graph, b);
        if (!copy)
            continue;
        b->extractIndex = int16_t(copies.size());
        copies.push_back(copy);
    }
    for (FLOWBOX* b = levelGraph->boxes.Head(); b; b = b->Next()) {
        if (b->extractIndex < 0)
            continue;
        FLOWBOX* copy = copies[size_t(b->extractIndex)];
        int32_t droppedParents = 0;
        for (FLOWLINK* l = b->parents.Head(); l; l = l->Next()) {
            if (l->box && l->box->extractIndex >= 0)
                FlowLink_Append(&copy->parents, copies[size_t(l->box->extractIndex)],
                                l->box->extractIndex, l->output);
            else
                droppedParents++;
        }
        for (FLOWLINK* l = b->children.Head(); l; l = l->Next())
            if (l->box && l->box->extractIndex >= 0)
                FlowLink_Append(&copy->children, copies[size_t(l->box->extractIndex)],
                                l->box->extractIndex, 0);
        if (const FLOWCONDITION_BOX* c = b->Condition()) {
            uint8_t count = c->count;
            if ((c->type == kFlowCondSum || c->type == kFlowCondExactly) && count != kFlowCountNone)
                count = uint8_t(count > droppedParents ? count - droppedParents : 0);
            copy->data = GizCompoundBuild_copyCondition(c, count);
        } else if (GIZACTION* a = b->Actions()) {
            copy->data = a;
            copy->flags |= kFlowSharedData;
        } else if (const FLOWGIZMOSET* old = b->GizmoEntries()) {
            auto* set = new FLOWGIZMOSET;
            copy->data = set;
            if (!set)
                continue;
            FLOWGIZMO* first = old->gizmos.Head();
            if ((b->extractMarks & kComplexBoxTimer) && first) {
                GizCompoundBuild_addEntry(set, first->gizmo, kFlowTemplateName, first->kind);
                continue;
            }
            for (FLOWGIZMO* e = old->gizmos.Head(); e; e = e->Next())
                if (GizCompoundBuild_slotOf(templ, e->gizmo))
                    GizCompoundBuild_addEntry(set, e->gizmo, FlowStr_Dup(e->name), e->kind);
        }
    }
    return graph;
}

void ComplexGizmo::Instantiate(WorldInfo* world, int32_t* runningIndex) {
    ComplexTemplate* t = templ;
    if (!t || !world)
        return;
    // A graph of an earlier build goes (its members stay with their
    // managers, marked for removal).
    if (graph || outputs.Count() || members.Count())
        GizCompoundBuild_clearBuilt(this);
    GizCompoundBuild_each(t->members.list, [](GizmoListItem* s) { s->instance = nullptr; });
    const int32_t first = runningIndex && *runningIndex > 0 ? *runningIndex : 0;
    firstBoxIndex = uint16_t(first > 0xFFFF ? 0xFFFF : first);
    objectsMade = 0;
    const int32_t specialsBefore = GizCompoundBuild_specialCount(world);
    const QoVec anchor = t->Anchor();
    std::vector<FLOWBOX*> made;

    // The flow progress record numbers boxes in 16 bits: a graph that would
    // reach past them is not built (its members are), so no two graphs
    // share a box's record.
    GIZFLOW* from = t->templateGraph;
    const int32_t boxes = from ? from->boxes.GetCount() : 0;
    if (first + boxes > 0x10000)
        QoWarning("ComplexGizmo %.*s: its flow boxes do not fit the progress record\n",
                  int(kGizmoNameSize), name);
    else if (boxes > 0 && (graph = new GIZFLOW) != nullptr) {
        graph->owner = this;
        graph->gizmoSet = world->gizmos;
        graph->loaded = 1;
        for (FLOWBOX* tb = from->boxes.Head(); tb; tb = tb->Next()) {
            FLOWBOX* box = GizCompoundBuild_newBox(graph, tb);
            if (!box)
                break;
            made.push_back(box);
            for (FLOWLINK* l = tb->parents.Head(); l; l = l->Next())
                FlowLink_Append(&box->parents, nullptr, l->box ? l->box->index : l->index,
                                l->output);
            for (FLOWLINK* l = tb->children.Head(); l; l = l->Next())
                FlowLink_Append(&box->children, nullptr, l->box ? l->box->index : l->index, 0);
            if (const FLOWCONDITION_BOX* c = tb->Condition()) {
                box->data = GizCompoundBuild_copyCondition(c, c->count);
            } else if (const GIZACTION* a = tb->Actions()) {
                // Each complex gizmo's graph owns its actions (the template
                // graph keeps its own chain).
                box->data = GizCompoundBuild_copyActions(a);
            } else if (const FLOWGIZMOSET* tset = tb->GizmoEntries()) {
                auto* set = new FLOWGIZMOSET;
                box->data = set;
                if (!set)
                    continue;
                for (FLOWGIZMO* e = tset->gizmos.Head(); e; e = e->Next()) {
                    GizmoBase* g = nullptr;
                    if (e->name == kFlowTemplateName) {
                        auto* src = e->gizmo && e->gizmo->classFlag
                                        ? static_cast<GizmoBase*>(e->gizmo)
                                        : nullptr;
                        if (src && src->manager)
                            g = src->manager->CreateInstance(world, src, nullptr, 0, 0, 0, -1, 0,
                                                             this, 0);
                        if (g)
                            g->SetMarked(true);
                    } else if (GizmoListItem* slot = GizCompoundBuild_slotOf(t, e->gizmo)) {
                        if (!slot->instance)
                            slot->instance = CreateMember(slot, world, &anchor);
                        g = slot->instance;
                    }
                    // An entry without a copy, or whose copy got no name,
                    // has no name either: a reset would find the template's
                    // source (or any unnamed gizmo) by it.
                    GizCompoundBuild_addEntry(set, g,
                                              g && g->name[0] ? FlowStr_Dup(g->name) : nullptr,
                                              g ? g->kindIndex : e->kind);
                }
            }
        }
        // A graph missing a box would number the rest wrongly: none then.
        if (int32_t(made.size()) != boxes) {
            delete graph;
            graph = nullptr;
        }
    }
    if (graph) {
        // Link indices to boxes. This is FlowText's link resolution over
        // `made`, which is indexed by the template box's position.
        const int32_t count = int32_t(made.size());
        for (FLOWBOX* box = graph->boxes.Head(); box; box = box->Next()) {
            for (FLOWLINK* l = box->parents.Head(); l; l = l->Next())
                l->box = l->index >= 0 && l->index < count ? made[size_t(l->index)] : nullptr;
            for (FLOWLINK* l = box->children.Head(); l; l = l->Next())
                l->box = l->index >= 0 && l->index < count ? made[size_t(l->index)] : nullptr;
        }
        if (runningIndex)
            *runningIndex += graph->boxes.GetCount();
    }
    GizCompoundBuild_each(t->members.list, [&](GizmoListItem* s) {
        if (!s->instance)
            s->instance = CreateMember(s, world, &anchor);
    });
    RebuildOutputs();
    GizCompoundBuild_each(t->members.list, [&](GizmoListItem* s) {
        if (s->gizmo)
            s->gizmo->RemapReferences(world, this);
    });
    const int32_t objects = GizCompoundBuild_specialCount(world) - specialsBefore;
    objectsMade = uint16_t(objects < 0 ? 0 : objects > 0xFFFF ? 0xFFFF : objects);
}

GizmoBase* ComplexGizmo::CreateMember(GizmoListItem* slot, WorldInfo* world,
                                      const QoVec* anchorAt) {
    GizmoBase* source = slot ? slot->gizmo : nullptr;
    if (!source || !source->manager)
        return nullptr;
    const uint32_t word = uint32_t(slot->value);
    if ((toggleWord & kComplexToggleOff) && (word & kComplexMemberToggled))
        return nullptr;
    // A complex gizmo of its own template would make copies of itself
    // without end.
    if (const ComplexGizmo* inner = ComplexGizmo_From(source); inner && inner->templ == templ)
        return nullptr;
    if (g_gizCompoundBuildCopies >= kGizCompoundBuildCopiesMax) {
        // Warned once per build.
        if (g_gizCompoundBuildCopies == kGizCompoundBuildCopiesMax) {
            QoWarning("ComplexGizmo: more than %d member copies; no more are made\n",
                      int(kGizCompoundBuildCopiesMax));
            g_gizCompoundBuildCopies++;
        }
        return nullptr;
    }
    g_gizCompoundBuildCopies++;
    const QoVec anchor = anchorAt ? *anchorAt : templ ? templ->Anchor() : QoVec{};
    QoVec at = MemberPlace(source, anchor);
    void* ownerRecord = owner ? static_cast<void*>(owner) : static_cast<void*>(this);
    GizmoBase* copy = source->manager->CreateInstance(world, source, &at, source->angleX,
                                                      uint16_t(source->angleY + angleY),
                                                      source->angleZ, -1, 0, ownerRecord, 0);
    if (!copy)
        return nullptr;
    copy->SetMarked(true);
    if (word & kComplexMemberPreviewless)
        copy->flags |= kGizmoKindFlag;
    if (!members.AddTail(copy)) {
        // Not listed, it could never be found again: it goes now.
        copy->manager->RemoveGizmo(copy, 0);
        return nullptr;
    }
    if (world && world->level && (world->level->flags & kLevelFlagPlay) &&
        (uint32_t(savedWord) & BuilderCategoryMask))
        if (ComplexGizmo* inner = ComplexGizmo_From(copy))
            inner->owner = nullptr;
    return copy;
}

int32_t ComplexGizmo::Dissolve(WorldInfo* world) {
    if (!world || !templ || !world->gizFlow || !Builder_EditMode ||
        !Builder_LevelAllowsBuilder(world->level))
        return 0;
    // Unbuilt, it is built as the level load builds it.
    if (!(complexFlags & kComplexBuilt))
        ComplexGizmos_BuildFlows(world, 1);
    GizCompoundBuild_each(members, [&](GizmoBase* g) {
        g->SetMarked(false);
        if (ComplexGizmo* inner = ComplexGizmo_From(g))
            if (inner->owner == this)
                inner->owner = nullptr;
        BuilderEditor_AdoptGizmo(world, g);
        g->Init(world);
    });
    if (graph) {
        GIZFLOW* level = world->gizFlow;
        while (FLOWBOX* box = graph->boxes.Head()) {
            graph->boxes.Remove(box);
            // The timer and random copies stay with the level graph now.
            if (FLOWGIZMOSET* set = box->GizmoEntries())
                for (FLOWGIZMO* e = set->gizmos.Head(); e; e = e->Next())
                    if (e->gizmo && e->gizmo->classFlag)
                        static_cast<GizmoBase*>(e->gizmo)->SetMarked(false);
            box->index = int16_t(level->boxes.GetCount());
            level->boxes.InsertAfter(box, nullptr);
        }
        level->changed = 1;
    }
    members.Clear();
    if (manager)
        manager->RemoveGizmo(this, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Level operations

void ComplexGizmos_Update(GizmoSet* set, float) {
    ComplexGizmoManager* m = ComplexGizmos_GetSetManager(set);
    if (!m)
        return;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        auto* c = static_cast<ComplexGizmo*>(g);
        if ((c->flags & kGizmoActive) && c->graph)
            GizFlow_Update(c->graph);
    }
}

void ComplexGizmos_StoreFlowProgress(WorldInfo* world, GizmoProgress* record) {
    ComplexGizmoManager* m = ComplexGizmos_GetManager(world);
    if (!m || !record)
        return;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        auto* c = static_cast<ComplexGizmo*>(g);
        if (c->graph)
            GizFlow_StoreProgress(c->graph, record, c->firstBoxIndex);
    }
}

void ComplexGizmos_RestoreFlowProgress(WorldInfo* world, GizmoProgress* record) {
    ComplexGizmoManager* m = ComplexGizmos_GetManager(world);
    if (!m)
        return;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        auto* c = static_cast<ComplexGizmo*>(g);
        if (c->graph)
            GizFlow_Reset(c->graph, record, c->firstBoxIndex);
    }
}

// The kind count a held gizmo leaves and a released one comes back to is the
// manager's instance count: members are instances of their source gizmos
// (the list's own count follows the list).
void ComplexGizmos_HoldMembers(GizmoSet* set) {
    ComplexGizmoManager* cm = ComplexGizmos_GetSetManager(set);
    if (!cm)
        return;
    for (int32_t k = 0; k < set->kindCount; ++k) {
        GizmoManager* m = set->kinds ? set->kinds[k].manager : nullptr;
        if (!m)
            continue;
        for (GizmoBase* g = m->gizmos.Head(); g;) {
            GizmoBase* next = g->Next();
            if (g->flags & kGizmoMarked) {
                // kGizmoInActiveList stays set while held: the release puts
                // it back on the active list.
                if (g->flags & kGizmoInActiveList)
                    m->activeList.RemoveValue(g);
                m->gizmos.Remove(g);
                if (g->templateGizmo && m->instanceCount > 0)
                    m->instanceCount--;
                cm->holding.InsertAfter(g, nullptr);
            }
            g = next;
        }
    }
}

void ComplexGizmos_ReleaseMembers(GizmoSet* set) {
    ComplexGizmoManager* cm = ComplexGizmos_GetSetManager(set);
    if (!cm)
        return;
    while (GizmoBase* g = cm->holding.Head()) {
        if (g->manager) {
            cm->ReturnHeld(g);
        } else {
            // No list to go back to: nothing could ever delete it.
            cm->holding.Remove(g);
            delete g;
        }
    }
}

void ComplexGizmos_Rebuild(WorldInfo* world) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    ComplexGizmoManager* cm = ComplexGizmos_GetSetManager(set);
    if (!cm)
        return;
    ComplexGizmos_ReleaseMembers(set);
    // The complex gizmos let go of their members before those are purged.
    for (GizmoBase* g = cm->gizmos.Head(); g; g = g->Next())
        GizCompoundBuild_clearBuilt(static_cast<ComplexGizmo*>(g));
    for (int32_t k = 0; set->kinds && k < set->kindCount; ++k)
        if (GizmoManager* m = set->kinds[k].manager)
            m->PurgeMarked(0);
    Gizmos_RebuildLightRecords(set, world->gizFlow, world);
    cm->movedBoxCount = 0;
}

void ComplexGizmos_MakeBuilderTemplates(WorldInfo* world) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    ComplexGizmoManager* cm = ComplexGizmos_GetSetManager(set);
    if (!cm)
        return;
    const uint32_t mask = BuilderCategoryMask;
    for (int32_t k = 0; set->kinds && k < set->kindCount; ++k)
        if (GizmoManager* m = set->kinds[k].manager)
            for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
                g->flags &= uint16_t(~kGizmoShared);
    struct Context {
        WorldInfo* world;
        ComplexGizmoManager* manager;
        uint32_t mask;
    } context{world, cm, mask};
    BuilderEditor_ForEachLinkedGroup(
        world,
        [](void* p, GizmoBase* const* gizmos, int32_t count) {
            auto* ctx = static_cast<Context*>(p);
            if (!gizmos || count <= 0 || !gizmos[0])
                return;
            ComplexTemplate* t = ctx->manager->AddTemplate();
            if (!t)
                return;
            ComplexGizmo_BuilderTemplateName(gizmos[0], t->name, kComplexNameSize);
            t->templateFlags |= kComplexTemplateBuilderMade;
            t->origin = gizmos[0]->position;
            for (int32_t i = 0; i < count; ++i)
                if (gizmos[i]) {
                    t->members.Add(gizmos[i], 1);
                    gizmos[i]->flags |= kGizmoShared;
                }
            auto* c =
                static_cast<ComplexGizmo*>(ctx->manager->AddGizmo(ctx->world, &t->origin, 0, 0));
            if (!c)
                return;
            c->complexFlags |= kComplexBuilderMade;
            c->templ = t;
            c->savedWord = int32_t(ctx->mask);
        },
        &context);
}

void ComplexGizmos_RemoveBuilderMade(WorldInfo* world) {
    if (ComplexGizmoManager* cm = ComplexGizmos_GetManager(world))
        cm->RemoveBuilderTemplates(true);
}

void ComplexGizmo_BuilderTemplateName(const GizmoBase* first, char* out, int32_t size) {
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (!first)
        return;
    // Truncated towards zero, held within an int (a far position or a
    // NaN gives the nearest end, or 0).
    std::snprintf(out, size_t(size), "BasePlate%dx%d_Comp", QoFtoI(first->position.x / 32.0f),
                  QoFtoI(first->position.z / 32.0f));
}

void ComplexGizmos_HideMarkedMembers(WorldInfo* world) {
    ComplexGizmoManager* cm = ComplexGizmos_GetManager(world);
    if (!cm)
        return;
    for (GizmoBase* g = cm->gizmos.Head(); g; g = g->Next())
        GizCompoundBuild_each(static_cast<ComplexGizmo*>(g)->members, [](GizmoBase* m) {
            if (m && (m->flags & kGizmoKindFlag))
                m->SetVisible(0);
        });
}
