// Gizmo groups ("GizmoGroup"): the gizmos that belong to one object of the
// level.
//
// A group template (a gizmo of the kind, kept in the .giz file) lists its
// member gizmos in order and marks one as selected. Each member keeps the
// template's slot record as its group record (GizmoBase::groupRecord): one
// slot per member, its flags the item's flags (bit 0 selected, bit 1 made
// with the instance), which the gizmo core walks.
//
// A group instance (GizmoGroup) collects the placed gizmos made from the
// members, one per member in the template's order; it is the linked-extras
// record of each of them (GizmoBase::linkedExtras), its id the record's
// linked id. The instance's placed gizmos are chained in the flow graph in
// member order, and only the selected member's gizmo is shown and switched
// on.
//
// The gizmo core reaches this code through GizmoGroup_Hooks
// (game/gizmos/GizmoLinks.h), installed by GizmoGroups_InstallHooks.
//
// Game thread only.
#pragma once

#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroupFile.h"

#include <cstdint>

class GizmoGroup;
class GizmoGroupManager;
class GizmoGroupTemplate;
struct GizmoTypeDesc;

// Item flags (GizmoListItem::value) of a template.
enum : int32_t {
    kGizmoGroupSelected = 0x1,      // the member's gizmo is shown and switched on
    kGizmoGroupWithInstance = 0x2,  // carried: made together with the instance
};

constexpr int32_t kGizmoGroupSectionVersion = 2;
// Ids are 16-bit in the .giz file.
constexpr int32_t kGizmoGroupIdMax = 0xFFFF;

// The slot record a template's members point to, with its template.
struct GizmoGroupSlots : GizmoGroupRecord {
    GizmoGroupTemplate* owner = nullptr;
    int32_t capacity = 0;
};

class GizmoGroupTemplate : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoGroupTemplate, g_frameworkPool)

    GizmoGroupTemplate();
    // Frees the slot record and the list (the members are not touched: at
    // the level's end they may be gone already).
    ~GizmoGroupTemplate() override;

    // Section versions 0 and 1: name and position; then heading, the list
    // (version, count, per item name and flags). The selection follows. 1
    // when read, 0 when the list was refused.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Heading and the list; 1.
    int SaveData(GizSaveContext* context) override;

    // Appends the gizmo (refused when unique is set and it is listed: 0) and
    // makes this template its group template; selects it when nothing is
    // selected or select is set. 1.
    int AddMember(GizmoBase* gizmo, int unique, int select);
    // Clears every item's bit 0; null takes the first item. The selection's
    // bit 0 is set.
    void Select(GizmoListItem* item);
    // 1 when the gizmo was listed (its item and its place in every instance
    // go, and it forgets this template).
    int RemoveMember(GizmoBase* gizmo);
    // The slot record again from the list.
    void SyncSlots();
    // The item at a position of the list; null outside.
    GizmoListItem* ItemAt(int32_t i) const;

    GizmoList members;
    GizmoListItem* selected = nullptr;
    GizmoGroupSlots slots;
};

class GizmoGroup : public GizmoLinkedExtras {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoGroup, g_frameworkPool)

    GizmoGroup();
    // Leaves its manager's list; frees its slots (the placed gizmos stay).
    virtual ~GizmoGroup();
    GizmoGroup(const GizmoGroup&) = delete;
    GizmoGroup& operator=(const GizmoGroup&) = delete;

    // Room for n placed gizmos (new places empty); false without memory.
    bool Reserve(int32_t n);
    // The placed gizmo of member slot i; null outside or empty.
    GizmoBase* PlacedAt(int32_t i) const;
    // Takes a placed gizmo out (its slot emptied, its record cleared); with
    // relink and a world, its neighbours are linked to each other in the flow
    // graph. A group left without placed gizmos is deleted: then 1, else 0.
    int RemoveInstance(GizmoBase* gizmo, int relink);
    // The placed gizmo for a member (inside a placed complex gizmo, its
    // member made from it); null none.
    GizmoBase* FindPlacedOf(GizmoBase* member) const;
    // The first placed gizmo of the build-it kind; null none.
    GizmoBase* FindPlacedBuildIt() const;
    // Every placed gizmo shown and switched on when its member is selected,
    // else hidden and switched off.
    void ApplySelection();

    GizmoGroupTemplate* templ = nullptr;
    uint16_t duplicate = 0;  // a second gizmo claimed a member's place
    GizmoGroupManager* owner = nullptr;
    int32_t capacity = 0;
};

class GizmoGroupManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoGroupManager, g_frameworkPool)
    GizmoGroupManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    // Deletes every group, then the templates with the base.
    ~GizmoGroupManager() override;

    int GetSectionVersion() override;
    // The next instance block resolves the templates again first.
    void ResetForLoad(WorldInfo* world) override;
    // Renumbers the groups, resolves every template's members.
    void PostLoad(WorldInfo* world) override;
    // A template removed at run time: its members forget it and its groups
    // go.
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    // Every template's members found by name, their group record set.
    void ResolveTemplates();
    // The group of that id; null none.
    GizmoGroup* FindGroup(int32_t id) const;

    CMList<GizmoGroup*> groups;
    uint8_t resolved = 0;  // the templates were resolved since the last load began
};

// "GizmoGroup", flags 0x680; the index is kept in GizKind_Group.
void GizmoGroup_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoGroup_CreateManager(WorldInfo* world);
// The group manager of the world's gizmo set; null none.
GizmoGroupManager* GizmoGroups_Manager(const WorldInfo* world);
// The template a member's group record belongs to; null none.
GizmoGroupTemplate* GizmoGroup_TemplateOf(const GizmoBase* member);
// The group a placed gizmo belongs to; null none.
GizmoGroup* GizmoGroup_Of(const GizmoBase* placed);

// A new template in the world's group manager (at the origin), named after
// name or "group" (made unique; empty when that fails). Null without the
// world or the manager.
GizmoGroupTemplate* GizmoGroup_CreateTemplate(WorldInfo* world, const char* name);
// 1 when both gizmos belong to the same group instance.
int32_t Gizmos_InSameGroup(const GizmoBase* a, const GizmoBase* b);
// Puts a placed gizmo into the group of that id of its root template's group
// template (a new one when none has the id or another template has it), in
// its member's place, and with link set chains it between its placed
// neighbours in the flow graph. Null when its root template has no group
// template or the world has no group manager.
GizmoGroup* GizmoGroup_AddPlaced(WorldInfo* world, GizmoBase* gizmo, int32_t id, int32_t link);
// A new group of the template at the manager's end: id 0 takes the next
// free id (the groups are renumbered when there is none).
GizmoGroup* GizmoGroup_Create(GizmoGroupManager* manager, GizmoGroupTemplate* templ, int32_t id);
// Ids 1, 2, 3 ... in list order, duplicate marks cleared.
void GizmoGroups_Renumber(GizmoGroupManager* manager);
void GizmoGroups_RenumberSet(GizmoSet* set);
// The largest id + 1 (1 with none).
int32_t GizmoGroups_NextId(const GizmoGroupManager* manager);
// Every group's consecutive placed gizmos linked in the flow graph.
void GizmoGroups_LinkAll(WorldInfo* world);
// With the world's relink mark: cleared, and every group's consecutive
// placed gizmos unlinked and linked again.
void GizmoGroups_Relink(WorldInfo* world);
// After the instance block: groups that two gizmos claimed are split by
// position (the world's relink mark is set when any was).
void GizmoGroups_Rebuild(WorldInfo* world);
// The group set-up at the end of a flow-box load: GizmoGroups_Relink.
void GizmoGroupTemplate_FlowSetUp(WorldInfo* world);

// Installs the group code as GizmoGroup_Hooks.
void GizmoGroups_InstallHooks();
