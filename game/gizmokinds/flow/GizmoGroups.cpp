/*
 * Keeps gizmo groups: a template lists member gizmos, and each placed instance of it holds an
 * array with one place per member, in the same order. Members point to their template through
 * groupRecord and placed gizmos to their group through linkedExtras; both pointers must be cleared
 * before the object behind them goes away. The core enters through the installed hooks, which
 * place, drop, refresh, renumber and rebuild groups. Neighbouring placed gizmos of a group are
 * chained in the world's flow graph. A rebuild splits groups in which two gizmos claimed one
 * place, then leaves a flag for the next flow set-up to relink the chains.
 */
#include "game/gizmokinds/flow/GizmoGroups.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"

#include <cmath>

namespace {

using GizmoGroupsNode = CMList<GizmoGroup*>::Node;

// Two placed gizmos stand at the same place when every axis is this close.
constexpr float kGizmoGroupsSamePlace = 0.001f;

// Memory comes back unconstructed, so callers fill every entry before it is read. Without a pool
// the result is null, which callers treat as being out of memory.
template <class T>
T* GizmoGroups_alloc(int32_t n) {
    return g_frameworkPool ? static_cast<T*>(g_frameworkPool->AllocMem(
                                 n * int32_t(sizeof(T)), int32_t(alignof(T)), "GizmoGroup"))
                           : nullptr;
}

// The pool is told the block's size again, so n must be the count it was allocated with: the
// capacity, not the number of entries in use.
template <class T>
void GizmoGroups_free(T* block, int32_t n) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, n * int32_t(sizeof(T)));
}

GizmoGroupsNode* GizmoGroups_next(GizmoGroupsNode* n) {
    return CMList<GizmoGroup*>::NodeOf(n->next);
}

GizmoList::Node* GizmoGroups_nextItem(GizmoList::Node* n) {
    return GizmoList::List::NodeOf(n->next);
}

GizmoGroupManager* GizmoGroups_managerOf(GizmoSet* set) {
    return dynamic_cast<GizmoGroupManager*>(Gizmos_GetManager(set, GizKind_Group));
}

// The flow graph the groups of a manager link in.
WorldInfo* GizmoGroups_world(const GizmoGroupManager* m) { return m ? m->GetWorld() : nullptr; }

GIZFLOW* GizmoGroups_graph(const WorldInfo* world) { return world ? world->gizFlow : nullptr; }

// The consecutive placed gizmos of a group, in member order, to fn(prev, next).
template <class Fn>
void GizmoGroups_eachPair(GizmoGroup* group, Fn fn) {
    // Empty places are bridged: for [a, null, c] fn runs once, with (a, c). A group with fewer
    // than two gizmos gives no call.
    GizmoBase* prev = nullptr;
    for (int32_t i = 0; i < group->count; ++i) {
        GizmoBase* g = group->gizmos[i];
        if (!g)
            continue;
        if (prev)
            fn(prev, g);
        prev = g;
    }
}

// The place of a member in the template's list; -1 none.
int32_t GizmoGroups_memberIndex(const GizmoGroupTemplate* t, const GizmoBase* member) {
    // Items without a gizmo still count, so the index also fits the slot array and the gizmos
    // array of each instance.
    int32_t i = 0;
    for (GizmoList::Node* n = t->members.list.Head(); n; n = GizmoGroups_nextItem(n), ++i)
        if (n->value && n->value->gizmo == member)
            return i;
    return -1;
}

bool GizmoGroups_samePlace(const QoVec& a, const QoVec& b) {
    return std::fabs(a.x - b.x) <= kGizmoGroupsSamePlace &&
           std::fabs(a.y - b.y) <= kGizmoGroupsSamePlace &&
           std::fabs(a.z - b.z) <= kGizmoGroupsSamePlace;
}

// The template of the gizmo's root template; null none.
GizmoGroupTemplate* GizmoGroups_templateOfPlaced(const GizmoBase* gizmo) {
    GizmoBase* root = const_cast<GizmoBase*>(gizmo)->GetRootTemplate();
    return root ? GizmoGroup_TemplateOf(root) : nullptr;
}

// Stores the gizmo in its member's place of the group; false when the member
// is not in the template or the group has no room.
bool GizmoGroups_place(GizmoGroup* group, GizmoBase* gizmo, int32_t* at) {
    GizmoBase* root = gizmo->GetRootTemplate();
    const int32_t i = GizmoGroups_memberIndex(group->templ, root);
    if (i < 0 || !group->Reserve(group->templ->members.Count()))
        return false;
    // The newcomer takes the place, but the gizmo it displaces keeps its linkedExtras. That
    // pointer is how a rebuild still finds it, since the array no longer holds it.
    if (group->gizmos[i] && group->gizmos[i] != gizmo)
        group->duplicate = 1;
    group->gizmos[i] = gizmo;
    gizmo->linkedExtras = group;
    *at = i;
    return true;
}

void GizmoGroups_rebuild(WorldInfo* world, GizmoGroupManager* manager);

}  // namespace

// ---------------------------------------------------------------------------
// Templates

GizmoGroupTemplate::GizmoGroupTemplate() { slots.owner = this; }

GizmoGroupTemplate::~GizmoGroupTemplate() {
    // selected points at an item of the members list and is not owned here; just the slot array
    // has to be freed.
    GizmoGroups_free(slots.slots, slots.capacity);
    slots.slots = nullptr;
    slots.slotCount = slots.capacity = 0;
    selected = nullptr;
}

// A negative i skips the walk and fails the final test, and an i past the end runs out of nodes;
// both give null.
GizmoListItem* GizmoGroupTemplate::ItemAt(int32_t i) const {
    GizmoList::Node* n = members.list.Head();
    for (; n && i > 0; --i)
        n = GizmoGroups_nextItem(n);
    return n && i == 0 ? n->value : nullptr;
}

// Copies the member list into the flat array that groupRecord leads to. It has to run after each
// change to the list or to the selection flags, or readers of the slots see old members.
void GizmoGroupTemplate::SyncSlots() {
    const int32_t n = members.Count();
    if (n > slots.capacity) {
        auto* grown = GizmoGroups_alloc<GizmoGroupSlot>(n);
        if (!grown) {
            // Without room the core sees the members that fit.
            slots.slotCount = 0;
            return;
        }
        // Members point at the slots object, not at this array, so replacing the array leaves
        // their groupRecord valid. Nothing is copied over because the loop below refills every
        // entry.
        GizmoGroups_free(slots.slots, slots.capacity);
        slots.slots = grown;
        slots.capacity = n;
    }
    int32_t i = 0;
    for (GizmoList::Node* node = members.list.Head(); node && i < n;
         node = GizmoGroups_nextItem(node), ++i) {
        const GizmoListItem* item = node->value;
        // Just the two group flags are passed on; other bits of the item's value stay in the list.
        slots.slots[i] = {
            item ? item->gizmo : nullptr,
            uint8_t(item ? item->value & (kGizmoGroupSelected | kGizmoGroupWithInstance) : 0)};
    }
    slots.slotCount = i;
}

// Clears the flag on every item before setting one, so at most one member is selected. A null item
// falls back to the first in the list, and an empty list leaves selected null.
void GizmoGroupTemplate::Select(GizmoListItem* item) {
    for (GizmoList::Node* n = members.list.Head(); n; n = GizmoGroups_nextItem(n))
        if (n->value)
            n->value->value &= ~kGizmoGroupSelected;
    if (!item && members.list.Head())
        item = members.list.Head()->value;
    selected = item;
    if (item)
        item->value |= kGizmoGroupSelected;
    SyncSlots();
}

int GizmoGroupTemplate::AddMember(GizmoBase* gizmo, int unique, int select) {
    GizmoListItem* item = members.Add(gizmo, unique);
    if (!item)
        return 0;
    gizmo->groupRecord = &slots;
    // The first member added becomes the selection even when select is 0. Select syncs the slots
    // itself, so each branch syncs once.
    if (!selected || select)
        Select(item);
    else
        SyncSlots();
    return 1;
}

int GizmoGroupTemplate::RemoveMember(GizmoBase* gizmo) {
    // The index is taken before the list changes, because the instances below must drop the same
    // place.
    const int32_t at = GizmoGroups_memberIndex(this, gizmo);
    if (at < 0)
        return 0;
    // Must come before the removal, since selected points at the item that is about to leave the
    // list.
    if (selected && selected->gizmo == gizmo)
        selected = nullptr;
    members.Remove(gizmo);
    if (gizmo->groupRecord == &slots)
        gizmo->groupRecord = nullptr;
    // The instances keep their places in step with the list.
    if (auto* m = dynamic_cast<GizmoGroupManager*>(manager))
        for (GizmoGroupsNode* n = m->groups.Head(); n; n = GizmoGroups_next(n)) {
            GizmoGroup* g = n->value;
            if (!g || g->templ != this || at >= g->count)
                continue;
            // The placed gizmo itself lives on; it merely stops belonging to the group.
            if (GizmoBase* placed = g->gizmos[at]; placed && placed->linkedExtras == g)
                placed->linkedExtras = nullptr;
            // Removing member 1 of three turns [a, b, c] into [a, c, null], so later places match
            // the shortened list. The count stays at 3 and the tail is empty.
            for (int32_t i = at; i + 1 < g->count; ++i)
                g->gizmos[i] = g->gizmos[i + 1];
            g->gizmos[g->count - 1] = nullptr;
        }
    SyncSlots();
    return 1;
}

// Sections before version 2 carry the name and position inside this record, ahead of the yaw. The
// reads consume the stream in order, so they must stay in step with the layout SaveData writes.
int GizmoGroupTemplate::LoadData(WorldInfo*, int sectionVersion) {
    if (sectionVersion < 2) {
        char oldName[kGizNameField];
        if (GizRead_String(oldName) < 0)
            return 0;
        QoStrNCpy(name, oldName, kGizmoNameSize);
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    if (members.Load() < 0)
        return 0;
    // A file may flag several members or none. The first flagged one wins, Select clears the rest,
    // and a null here makes Select take the head of the list.
    GizmoListItem* first = nullptr;
    for (GizmoList::Node* n = members.list.Head(); n && !first; n = GizmoGroups_nextItem(n))
        if (n->value && (n->value->value & kGizmoGroupSelected))
            first = n->value;
    Select(first);
    return 1;
}

int GizmoGroupTemplate::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    members.Save();
    return 1;
}

// ---------------------------------------------------------------------------
// Instances

GizmoGroup::GizmoGroup() : GizmoLinkedExtras{} { linkedId = 0; }

// Placed gizmos are not told, so whoever deletes a group that still holds some must clear their
// linkedExtras first. owner is null for a group that never got into a manager's list.
GizmoGroup::~GizmoGroup() {
    if (owner)
        owner->groups.RemoveValue(this);
    GizmoGroups_free(gizmos, capacity);
    gizmos = nullptr;
    count = capacity = 0;
}

// Never shrinks. With a capacity of 5, Reserve(3) succeeds and leaves count at 5, so places beyond
// the member list can exist and stay null.
bool GizmoGroup::Reserve(int32_t n) {
    if (n <= capacity) {
        count = capacity;
        return true;
    }
    auto* grown = GizmoGroups_alloc<GizmoBase*>(n);
    if (!grown)
        return false;
    // Old entries keep their index, which ties them to their member; the added ones start empty.
    for (int32_t i = 0; i < n; ++i)
        grown[i] = i < count ? gizmos[i] : nullptr;
    GizmoGroups_free(gizmos, capacity);
    gizmos = grown;
    capacity = count = n;
    return true;
}

GizmoBase* GizmoGroup::PlacedAt(int32_t i) const {
    return i >= 0 && i < count ? gizmos[i] : nullptr;
}

// Returns 1 just when the last gizmo left and the group deleted itself, after which the caller
// must not touch it. A 0 means the group still exists, whether or not the gizmo was in it.
int GizmoGroup::RemoveInstance(GizmoBase* gizmo, int relink) {
    int32_t at = -1;
    GizmoBase* prev = nullptr;
    GizmoBase* next = nullptr;
    bool others = false;
    // One pass finds the place and its nearest filled neighbours: removing g from [a, null, g,
    // null, c] gives at 2, prev a and next c.
    for (int32_t i = 0; i < count; ++i) {
        GizmoBase* g = gizmos[i];
        if (g && g == gizmo && at < 0) {
            at = i;
            continue;
        }
        if (!g)
            continue;
        others = true;
        if (at < 0)
            prev = g;
        else if (!next)
            next = g;
    }
    if (at < 0)
        return 0;
    // The place is emptied rather than closed up, since its index stands for a member of the
    // template.
    gizmos[at] = nullptr;
    if (gizmo->linkedExtras == this)
        gizmo->linkedExtras = nullptr;
    WorldInfo* world = GizmoGroups_world(owner);
    // Closes the chain over the gap: a-g-c loses a-g and g-c and gains a-c. With relink 0, or
    // without a flow graph, the links are left alone.
    if (GIZFLOW* graph = relink ? GizmoGroups_graph(world) : nullptr) {
        if (prev)
            FlowGraph_UnlinkGizmos(graph, prev, gizmo);
        if (next)
            FlowGraph_UnlinkGizmos(graph, gizmo, next);
        if (prev && next)
            FlowGraph_LinkGizmos(world, prev, next);
    }
    if (others)
        return 0;
    delete this;
    return 1;
}

// Walks the list and the places in step, so i must advance even where a place is empty. When a
// compound gizmo stands in a place, its inner gizmos are searched too, as the member may be the
// source of one of them.
GizmoBase* GizmoGroup::FindPlacedOf(GizmoBase* member) const {
    if (!templ || !member)
        return nullptr;
    int32_t i = 0;
    for (GizmoList::Node* n = templ->members.list.Head(); n && i < count;
         n = GizmoGroups_nextItem(n), ++i) {
        GizmoBase* placed = gizmos[i];
        if (!placed || !n->value)
            continue;
        if (n->value->gizmo == member)
            return placed;
        if (ComplexGizmo* complex = ComplexGizmo_From(placed))
            if (GizmoBase* inside = complex->FindMemberBySource(member))
                return inside;
    }
    return nullptr;
}

GizmoBase* GizmoGroup::FindPlacedBuildIt() const {
    // A negative kind index means the loop never runs and the result is null.
    const int32_t buildIt = Gizmo_LinkedKindIndex[1];
    for (int32_t i = 0; buildIt >= 0 && i < count; ++i)
        if (gizmos[i] && gizmos[i]->kindIndex == buildIt)
            return gizmos[i];
    return nullptr;
}

void GizmoGroup::ApplySelection() {
    if (!templ)
        return;
    int32_t i = 0;
    for (GizmoList::Node* n = templ->members.list.Head(); n && i < count;
         n = GizmoGroups_nextItem(n), ++i) {
        GizmoBase* placed = gizmos[i];
        if (!placed)
            continue;
        // Each placed gizmo is shown and active if its own member carries the selected flag, and
        // hidden and inactive otherwise. As the template flags one member at most, one gizmo of
        // the group shows at most.
        const int on = n->value && (n->value->value & kGizmoGroupSelected) ? 1 : 0;
        placed->SetVisible(on);
        placed->SetActive(on);
    }
}

// ---------------------------------------------------------------------------
// The manager

GizmoGroupManager::~GizmoGroupManager() {
    while (GizmoGroupsNode* n = groups.Head()) {
        GizmoGroup* g = n->value;
        groups.Remove(n);
        if (g) {
            // The node is already out of the list, so a null owner keeps the group's destructor
            // from searching the list for itself.
            g->owner = nullptr;
            delete g;
        }
    }
}

int GizmoGroupManager::GetSectionVersion() { return kGizmoGroupSectionVersion; }

// Makes the next GizmoGroup_AddPlaced resolve the member names again, before it looks for a
// gizmo's template.
void GizmoGroupManager::ResetForLoad(WorldInfo*) { resolved = 0; }

void GizmoGroupManager::ResolveTemplates() {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* t = dynamic_cast<GizmoGroupTemplate*>(g);
        if (!t)
            continue;
        t->members.Resolve(gizmoSet);
        // groupRecord can be set only once names have become gizmos. The slots are synced after
        // that, because the copies made while loading predate the resolved pointers.
        for (GizmoList::Node* n = t->members.list.Head(); n; n = GizmoGroups_nextItem(n))
            if (n->value && n->value->gizmo)
                n->value->gizmo->groupRecord = &t->slots;
        t->SyncSlots();
    }
    resolved = 1;
}

void GizmoGroupManager::PostLoad(WorldInfo*) {
    GizmoGroups_Renumber(this);
    ResolveTemplates();
}

void GizmoGroupManager::OnGizmoDeleted(GizmoBase* gizmo) {
    auto* t = dynamic_cast<GizmoGroupTemplate*>(gizmo);
    if (!t)
        return;
    // The slots live inside the template, so every member still pointing at them would be left
    // with a dangling groupRecord.
    for (GizmoList::Node* n = t->members.list.Head(); n; n = GizmoGroups_nextItem(n))
        if (n->value && n->value->gizmo && n->value->gizmo->groupRecord == &t->slots)
            n->value->gizmo->groupRecord = nullptr;
    for (GizmoGroupsNode* n = groups.Head(); n;) {
        // Taken before the delete, because the group's destructor removes its own node from this
        // list.
        GizmoGroupsNode* following = GizmoGroups_next(n);
        GizmoGroup* g = n->value;
        if (g && g->templ == t) {
            for (int32_t i = 0; i < g->count; ++i)
                if (g->gizmos[i] && g->gizmos[i]->linkedExtras == g)
                    g->gizmos[i]->linkedExtras = nullptr;
            delete g;
        }
        n = following;
    }
}

GizmoBase* GizmoGroupManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoGroupTemplate;
}

GizmoGroup* GizmoGroupManager::FindGroup(int32_t id) const {
    for (GizmoGroupsNode* n = groups.Head(); n; n = GizmoGroups_next(n))
        if (n->value && n->value->linkedId == id)
            return n->value;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* GizmoGroup_CreateManager(WorldInfo* world) {
    if (GizKind_Group < 0 || GizKind_Group >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoGroupManager(world, uint16_t(GizKind_Group));
}

void GizmoGroup_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_Group, "GizmoGroup", "", GizmoGroup_CreateManager,
                      0x680);
}

GizmoGroupManager* GizmoGroups_Manager(const WorldInfo* world) {
    return world ? GizmoGroups_managerOf(world->gizmos) : nullptr;
}

// Every groupRecord is taken to be the slots object of a template, without a run-time check, and
// owner leads from there back to the template.
GizmoGroupTemplate* GizmoGroup_TemplateOf(const GizmoBase* member) {
    const GizmoGroupRecord* record = member ? member->groupRecord : nullptr;
    return record ? static_cast<const GizmoGroupSlots*>(record)->owner : nullptr;
}

GizmoGroup* GizmoGroup_Of(const GizmoBase* placed) {
    return placed && placed->linkedExtras ? static_cast<GizmoGroup*>(placed->linkedExtras)
                                          : nullptr;
}

GizmoGroupTemplate* GizmoGroup_CreateTemplate(WorldInfo* world, const char* name) {
    GizmoGroupManager* m = GizmoGroups_Manager(world);
    if (!m)
        return nullptr;
    const QoVec origin = {};
    auto* t = static_cast<GizmoGroupTemplate*>(m->AddGizmo(world, &origin, 0, 0));
    if (!t)
        return nullptr;
    // The template is returned even when no unique name can be made; it then has an empty name.
    if (!Gizmos_MakeUniqueName(m->gizmoSet, "", name ? name : "group", t->name, kGizmoNameSize))
        t->name[0] = 0;
    return t;
}

// The test for null matters: two gizmos without a group have equal pointers but share no group.
int32_t Gizmos_InSameGroup(const GizmoBase* a, const GizmoBase* b) {
    return a && b && a->linkedExtras && a->linkedExtras == b->linkedExtras ? 1 : 0;
}

GizmoGroup* GizmoGroup_Create(GizmoGroupManager* manager, GizmoGroupTemplate* templ, int32_t id) {
    if (!manager || !templ)
        return nullptr;
    // An id of 0 asks for a fresh one. If groups hold 1, 2 and kGizmoGroupIdMax, the next id would
    // be too large, so they become 1 to 3 and the new group gets 4. Any other id is stored as
    // given.
    if (id == 0) {
        id = GizmoGroups_NextId(manager);
        if (id <= 0 || id > kGizmoGroupIdMax) {
            GizmoGroups_Renumber(manager);
            id = GizmoGroups_NextId(manager);
        }
    }
    auto* g = new GizmoGroup;
    if (!g)
        return nullptr;
    g->templ = templ;
    g->linkedId = id;
    if (!g->Reserve(templ->members.Count()) || !manager->groups.AddTail(g)) {
        delete g;
        return nullptr;
    }
    // Set only after the group is in the list, so that the delete on failure above does not try to
    // remove it.
    g->owner = manager;
    return g;
}

GizmoGroup* GizmoGroup_AddPlaced(WorldInfo* world, GizmoBase* gizmo, int32_t id, int32_t link) {
    if (!gizmo)
        return nullptr;
    // The gizmo's own set comes before the world's, so a gizmo joins groups of the set that holds
    // it.
    GizmoGroupManager* manager = gizmo->manager && gizmo->manager->gizmoSet
                                     ? GizmoGroups_managerOf(gizmo->manager->gizmoSet)
                                     : GizmoGroups_Manager(world);
    if (!manager)
        return nullptr;
    // While the instance block of a .giz file is read the templates' members
    // are known by name only.
    if (!manager->resolved)
        manager->ResolveTemplates();
    GizmoGroupTemplate* t = GizmoGroups_templateOfPlaced(gizmo);
    if (!t)
        return nullptr;
    GizmoGroup* group = nullptr;
    bool made = true;
    // An id can belong to a group of another template. The gizmo must not join that one, so it
    // starts a group with a fresh id. An id that no group has yet is kept for the new group.
    if (GizmoGroup* found = id > 0 ? manager->FindGroup(id) : nullptr) {
        made = found->templ != t;
        group = made ? GizmoGroup_Create(manager, t, 0) : found;
    } else {
        group = GizmoGroup_Create(manager, t, id);
    }
    if (!group)
        return nullptr;
    if (made) {
        // The first gizmo fixes the group's position and yaw, which later instances made for this
        // group start from.
        group->position = gizmo->position;
        group->yaw = gizmo->angleY;
    }
    int32_t at = -1;
    if (!GizmoGroups_place(group, gizmo, &at)) {
        // A group found by id may hold other gizmos, so only one made in this call is deleted.
        if (made)
            delete group;
        return nullptr;
    }
    GizmoBase* prev = nullptr;
    GizmoBase* next = nullptr;
    // Finds the nearest filled place on each side: prev keeps the last hit before at, next the
    // first one after it.
    for (int32_t i = 0; i < group->count; ++i) {
        if (i < at && group->gizmos[i])
            prev = group->gizmos[i];
        if (i > at && group->gizmos[i] && !next)
            next = group->gizmos[i];
    }
    if (link) {
        if (prev) {
            // The neighbours were linked directly across the gap. Placing b in [a, null, c] cuts
            // a-c, then links a-b and b-c.
            if (next)
                FlowGraph_UnlinkGizmos(GizmoGroups_graph(world), prev, next);
            FlowGraph_LinkGizmos(world, prev, gizmo);
        }
        if (next)
            FlowGraph_LinkGizmos(world, gizmo, next);
    }
    return group;
}

// Ids become 1, 2, 3 in list order, so ids held elsewhere go stale. It also clears the duplicate
// marks, which a rebuild relies on to find its work, so a rebuild must run before this to have any
// effect.
void GizmoGroups_Renumber(GizmoGroupManager* manager) {
    if (!manager)
        return;
    int32_t id = 1;
    for (GizmoGroupsNode* n = manager->groups.Head(); n; n = GizmoGroups_next(n))
        if (GizmoGroup* g = n->value) {
            g->linkedId = id++;
            g->duplicate = 0;
        }
}

void GizmoGroups_RenumberSet(GizmoSet* set) { GizmoGroups_Renumber(GizmoGroups_managerOf(set)); }

// Counts in 64 bits so that adding 1 to the largest int32 cannot overflow; that case gives -1.
// Without groups the result is 1, and negative ids are ignored.
int32_t GizmoGroups_NextId(const GizmoGroupManager* manager) {
    int64_t largest = 0;
    for (GizmoGroupsNode* n = manager ? manager->groups.Head() : nullptr; n;
         n = GizmoGroups_next(n))
        if (n->value && n->value->linkedId > largest)
            largest = n->value->linkedId;
    return largest + 1 > INT32_MAX ? -1 : int32_t(largest + 1);
}

void GizmoGroups_LinkAll(WorldInfo* world) {
    GizmoGroupManager* m = GizmoGroups_Manager(world);
    for (GizmoGroupsNode* n = m ? m->groups.Head() : nullptr; n; n = GizmoGroups_next(n))
        if (n->value)
            GizmoGroups_eachPair(n->value, [world](GizmoBase* prev, GizmoBase* next) {
                FlowGraph_LinkGizmos(world, prev, next);
            });
}

void GizmoGroups_Relink(WorldInfo* world) {
    if (!world || !world->groupRelink)
        return;
    // Cleared up front, so the relink runs once for each time the flag is set.
    world->groupRelink = 0;
    GizmoGroupManager* m = GizmoGroups_Manager(world);
    GIZFLOW* graph = GizmoGroups_graph(world);
    for (GizmoGroupsNode* n = m ? m->groups.Head() : nullptr; n; n = GizmoGroups_next(n))
        if (n->value)
            GizmoGroups_eachPair(n->value, [world, graph](GizmoBase* prev, GizmoBase* next) {
                // Each pair is cut before it is linked, unlike in GizmoGroups_LinkAll, because the
                // graph may already hold a link between the two.
                FlowGraph_UnlinkGizmos(graph, prev, next);
                FlowGraph_LinkGizmos(world, prev, next);
            });
}

namespace {

void GizmoGroups_rebuild(WorldInfo* world, GizmoGroupManager* manager) {
    if (!manager)
        return;
    GizmoSet* set = manager->gizmoSet;
    // The gizmos of claimed groups are set aside, in registry and list order.
    CMList<GizmoBase*> aside;
    // Goes through every gizmo of every kind rather than the groups' arrays, because a displaced
    // gizmo is reachable only through its own linkedExtras.
    for (int32_t k = 0; set && set->kinds && k < set->kindCount; ++k) {
        GizmoManager* m = set->kinds[k].manager;
        for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
            GizmoGroup* group = GizmoGroup_Of(g);
            if (!group || !group->duplicate || !aside.AddTail(g))
                continue;
            for (int32_t i = 0; i < group->count; ++i)
                if (group->gizmos[i] == g)
                    group->gizmos[i] = nullptr;
            g->linkedExtras = nullptr;
        }
    }
    // The marked groups go before any regrouping, so that gizmos gather in newly made groups. The
    // following node is read first, as the delete removes the current one.
    for (GizmoGroupsNode* n = manager->groups.Head(); n;) {
        GizmoGroupsNode* following = GizmoGroups_next(n);
        GizmoGroup* g = n->value;
        if (g && g->duplicate) {
            for (int32_t i = 0; i < g->count; ++i)
                if (g->gizmos[i] && g->gizmos[i]->linkedExtras == g)
                    g->gizmos[i]->linkedExtras = nullptr;
            delete g;
        }
        n = following;
    }
    if (aside.GetCount() == 0)
        return;
    // The regrouped chains no longer match the flow graph; GizmoGroups_Relink picks this flag up
    // later.
    if (world)
        world->groupRelink = 1;
    for (auto* n = aside.Head(); n; n = CMList<GizmoBase*>::NodeOf(n->next)) {
        GizmoBase* g = n->value;
        GizmoGroupTemplate* t = GizmoGroups_templateOfPlaced(g);
        const int32_t member = t ? GizmoGroups_memberIndex(t, g->GetRootTemplate()) : -1;
        // A gizmo whose root template is no longer a member of a group stays without one.
        if (member < 0)
            continue;
        GizmoGroup* joined = nullptr;
        // Looks only at gizmos handled earlier, for a group of the same template, at the same
        // place, whose place for this member is free. With a1, a2, b1, b2 on one spot, a1 starts a
        // group, a2 finds its place taken and starts a second, b1 joins the first and b2 the
        // second.
        for (auto* h = aside.Head(); h != n && !joined; h = CMList<GizmoBase*>::NodeOf(h->next)) {
            GizmoGroup* other = GizmoGroup_Of(h->value);
            if (other && other->templ == t &&
                GizmoGroups_samePlace(h->value->position, g->position) && !other->PlacedAt(member))
                joined = other;
        }
        if (!joined) {
            // The id -1 avoids the search for a fresh id and the renumbering it can cause. The
            // callers of FindGroup ask for positive ids only, so the group cannot be found by id
            // until it is renumbered.
            joined = GizmoGroup_Create(manager, t, -1);
            if (!joined)
                continue;
            joined->position = g->position;
            joined->yaw = g->angleY;
        }
        int32_t at = -1;
        GizmoGroups_place(joined, g, &at);
    }
    aside.Clear();
}

GizmoBase* GizmoGroups_createFromTemplate(WorldInfo* world, GizmoBase* templ, const char* name,
                                          int32_t linkedId, int32_t word) {
    GizmoManager* m = templ ? templ->manager : nullptr;
    if (!m)
        return nullptr;
    GizmoGroupManager* groups = GizmoGroups_managerOf(m->gizmoSet);
    GizmoGroup* group = groups && linkedId > 0 ? groups->FindGroup(linkedId) : nullptr;
    // An instance for an existing group starts at the group's position and yaw instead of the
    // template's, so the group stays together.
    const QoVec at = group ? group->position : templ->position;
    const uint16_t yaw = group ? group->yaw : templ->angleY;
    GizmoBase* g = m->CreateInstance(world, templ, &at, 0, yaw, 0, linkedId, word, nullptr, 0);
    if (g && name && name[0] && m->gizmoSet) {
        char unique[kGizmoNameSize];
        // If no unique form of the name exists, the gizmo keeps the name it was created with.
        if (Gizmos_MakeUniqueName(m->gizmoSet, "", name, unique, kGizmoNameSize))
            QoStrNCpy(g->name, unique, kGizmoNameSize);
    }
    return g;
}

// extra acts as the link switch of GizmoGroup_AddPlaced: nonzero chains the instance to its
// neighbours in the flow graph.
void GizmoGroups_linkInstance(WorldInfo* world, GizmoBase* instance, int32_t linkedId,
                              int32_t extra) {
    GizmoGroup_AddPlaced(world, instance, linkedId, extra);
}

// The group may delete itself in this call, so extras must not be used afterwards.
void GizmoGroups_dropInstance(GizmoLinkedExtras* extras, GizmoBase* instance, int32_t relink) {
    if (extras)
        static_cast<GizmoGroup*>(extras)->RemoveInstance(instance, relink);
}

void GizmoGroups_release(GizmoBase* member, GizmoGroupRecord* record) {
    if (GizmoGroupTemplate* t = record ? static_cast<GizmoGroupSlots*>(record)->owner : nullptr)
        t->RemoveMember(member);
}

// A template refreshes all its instances, a placed gizmo only its own group. Any other gizmo is
// left untouched.
void GizmoGroups_refresh(GizmoBase* gizmo) {
    if (auto* t = dynamic_cast<GizmoGroupTemplate*>(gizmo)) {
        auto* m = dynamic_cast<GizmoGroupManager*>(t->manager);
        for (GizmoGroupsNode* n = m ? m->groups.Head() : nullptr; n; n = GizmoGroups_next(n))
            if (n->value && n->value->templ == t)
                n->value->ApplySelection();
    } else if (GizmoGroup* g = GizmoGroup_Of(gizmo)) {
        g->ApplySelection();
    }
}

void GizmoGroups_linkLoaded(WorldInfo* world, GizmoSet* set) {
    GizmoGroups_rebuild(world, GizmoGroups_managerOf(set));
}

}  // namespace

void GizmoGroups_Rebuild(WorldInfo* world) {
    GizmoGroups_rebuild(world, GizmoGroups_Manager(world));
}

void GizmoGroupTemplate_FlowSetUp(WorldInfo* world) { GizmoGroups_Relink(world); }

void GizmoGroups_InstallHooks() {
    // The entries are matched by position, so their order must follow the order of the members of
    // GizmoGroup_Hooks.
    GizmoGroup_Hooks = {GizmoGroups_linkInstance, GizmoGroups_dropInstance,
                        GizmoGroups_release,      GizmoGroups_createFromTemplate,
                        GizmoGroups_refresh,      GizmoGroups_RenumberSet,
                        GizmoGroups_linkLoaded};
}
