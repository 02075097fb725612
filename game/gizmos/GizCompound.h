// Complex gizmos: compound gizmos made from templates. A template
// (ComplexTemplate) names a group of member gizmos of the level and an
// origin; a complex gizmo (ComplexGizmo, kind "ComplexGizmo") placed at a
// position and heading makes its own copies of the template's members around
// it and runs a private flow graph: a copy of the part of the level's flow
// graph that drives the template's members, with the members replaced by
// the copies. It offers up to eight outputs taken from its members; switching
// it on or off, showing or hiding it, moving it and setting its layer act on
// every member.
//
// Templates and complex gizmos come from the level's "ComplexGizmo" .giz
// section (or from the level builder); ComplexGizmos_BuildFlows gives each
// complex gizmo its graph and members once the level graph is loaded.
// Members carry the removal mark (kGizmoMarked) and have a template gizmo, so
// they are never saved in their own kinds' sections: they are made again at
// every load.
//
// Records come from the framework pool. Game thread only.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroupFile.h"

#include <cstdint>

struct GIZFLOW;
class GizmoProgress;

constexpr int32_t kComplexOutputsMax = 8;
constexpr int32_t kComplexSectionVersion = 4;
// ComplexGizmos_BuildFlows builds at most this many rounds of templates
// (complex gizmos made as members of complex gizmos come in later rounds).
constexpr int32_t kComplexBuildRounds = 4;
// Template names are at most 31 characters.
constexpr int32_t kComplexNameSize = 32;

// The member word of a template's GizmoListItem (GizmoListItem::value).
enum : uint32_t {
    kComplexMemberOutputMask = 0x1FFFFFFFu,   // bit i: the template offers the member's output i
    kComplexMemberToggled = 0x20000000u,      // exists only while the builder toggle is on
    kComplexMemberPreviewless = 0x40000000u,  // made with gizmo flag 0x100, left out of previews
    kComplexMemberNoAnchor = 0x80000000u,     // never chooses the anchor
};

// ComplexGizmo::complexFlags.
enum : uint16_t {
    kComplexBuilderMade = 0x1,  // made by the level builder from its pieces
    kComplexBuilt = 0x2,        // its graph and members are built
    kComplexLockedOff = 0x4,    // SetMode 1 on a builder piece with flag 0x1000
};
// ComplexTemplate::templateFlags.
enum : uint16_t {
    kComplexTemplateBuilderMade = 0x1,  // deleted when the level is rebuilt
};
// ComplexGizmo::toggleWord.
constexpr int32_t kComplexToggleOff = 0x1;
// The builder piece flag that locks a complex gizmo off (SetMode 1).
constexpr uint32_t kComplexPieceLockedOff = 0x1000;

// FLOWBOX::extractMarks while the boxes of a template are marked.
enum : uint16_t {
    kComplexBoxMarked = 0x001,  // part of the template's graph
    kComplexBoxTimer = 0x040,   // a box of one timer or random gizmo: copied per instance
    kComplexBoxStop = 0x080,    // never set; a marked box with it does not spread to its parents
    kComplexBoxSpread = 0x100,  // has spread its mark to its children
};

// One output a template or a complex gizmo offers: output `output` of
// `gizmo` (a template's source gizmo, or a complex gizmo's member).
struct ComplexOutput {
    FRAMEWORK_CLASS_ALLOCATION(ComplexOutput, g_frameworkPool)
    GizmoBase* gizmo = nullptr;
    int32_t output = 0;
};
using ComplexOutputList = CMList<ComplexOutput*>;

// A template, owned by the kind's manager.
class ComplexTemplate {
public:
    FRAMEWORK_CLASS_ALLOCATION(ComplexTemplate, g_frameworkPool)
    ComplexTemplate() = default;
    // Frees the output records and the template graph (the level graph is
    // not its own).
    ~ComplexTemplate();
    ComplexTemplate(const ComplexTemplate&) = delete;
    ComplexTemplate& operator=(const ComplexTemplate&) = delete;

    // Output records again: for each member slot with a source gizmo, for
    // each output i of the source whose bit is set in the member word,
    // {source, i}, at most kComplexOutputsMax of them.
    void RebuildOutputs();
    // Where its members are placed from: the focus point of the first member
    // slot whose word is not negative and whose source has one; else the
    // origin.
    QoVec Anchor() const;

    char name[kComplexNameSize] = {};
    QoVec origin = {};
    // Member slots: name, source gizmo (found by name), per-instance gizmo
    // (a build-time cache) and member word (GizmoListItem::value).
    GizmoList members;
    ComplexOutputList outputs;
    GIZFLOW* levelGraph = nullptr;     // the graph its boxes are taken from
    GIZFLOW* templateGraph = nullptr;  // owned: its boxes, once taken from the level graph
    uint16_t boxCount = 0;             // boxes marked in the last marking
    uint16_t templateFlags = 0;        // kComplexTemplate*
};

class ComplexGizmo : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(ComplexGizmo, g_frameworkPool)
    ComplexGizmo() = default;
    // Frees its output records, its member list nodes (not the members) and
    // its graph.
    ~ComplexGizmo() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    // One static buffer (not re-entrant), at most 31 characters.
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void SetAnimUpdating(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    void MoveTo(const QoVec* position) override;
    void SetHiddenByCutscene(int on) override;
    int HasBuilderToggle() override;
    int GetBuilderToggle() override;
    void SetBuilderToggle(int on) override;
    int FlipBuilderToggle() override;
    void SetMode(uint8_t mode) override;

    // The complex flags after SetMode (the base SetMode has no result).
    uint16_t ApplyMode(uint8_t mode);

    // Builds its graph and members from its template's template graph;
    // runningIndex is the box index its graph's boxes start at in the flow
    // progress record, moved on by its box count.
    void Instantiate(WorldInfo* world, int32_t* runningIndex);
    // Makes the copy of one member slot (null when not made); anchor: where
    // the template's members are placed from, null to find it.
    GizmoBase* CreateMember(GizmoListItem* slot, WorldInfo* world, const QoVec* anchor = nullptr);
    // Where the copy of a member with that source goes: the source's focus
    // point less the template's anchor, turned by the heading, from the
    // position (the position itself when the source has no focus point).
    QoVec MemberPlace(GizmoBase* source, const QoVec& anchor) const;
    // Builder service: turns it back into ordinary gizmos. 1 when done.
    int32_t Dissolve(WorldInfo* world);
    GizmoBase* FindMemberByName(const char* name);
    GizmoBase* FindMemberBySource(const GizmoBase* source);
    // Its output records again from its template's: record i reads the member
    // made from the source of the template's record i.
    void RebuildOutputs();
    int32_t TestBlowUpMembers();
    int32_t CountBuilderPieces();

    uint16_t firstBoxIndex = 0;
    ComplexTemplate* templ = nullptr;  // null when its name was not found
    GIZFLOW* graph = nullptr;          // owned; null until built
    ComplexOutputList outputs;         // owned records {member, output}
    CMList<GizmoBase*> members;        // the nodes are owned, the gizmos are not
    ComplexGizmo* owner = nullptr;     // the complex gizmo it is a member of; null top level
    int32_t toggleWord = 0;            // kComplexToggleOff: the builder toggle is off
    uint16_t complexFlags = 0;         // kComplex*
    uint16_t objectsMade = 0;          // level objects made while its members were made
};

class ComplexGizmoManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(ComplexGizmoManager, g_frameworkPool)
    using GizmoManager::GizmoManager;
    // Deletes the graphs of all complex gizmos and all templates.
    ~ComplexGizmoManager() override;

    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    void PlaceGizmoRelative(GizmoBase* gizmo, const QoMtx* matrix, const uint16_t* angles, int flag,
                            int word0, int word1) override;
    int GetSectionVersion() override;
    int LoadSection(WorldInfo* world, int fileVersion) override;
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // First template of that name, ignoring case; null none.
    ComplexTemplate* FindTemplate(const char* name);
    // A new empty template at the end of the list; null without memory.
    ComplexTemplate* AddTemplate();
    // Removes the builder's complex gizmos (byGizmoFlag: those flagged
    // kComplexBuilderMade, else those of a builder-made template), then the
    // builder-made templates.
    void RemoveBuilderTemplates(bool byGizmoFlag);
    // A held gizmo back in its manager's list, instance count and active
    // list; nothing for a gizmo not held or without a manager.
    void ReturnHeld(GizmoBase* gizmo);

    CSListHeader<GizmoBase> holding;  // members the builder set aside from their managers
    CMList<ComplexTemplate*> templates;
    int32_t movedBoxCount = 0;  // boxes the last build took out of the level graph
};

// The kind's manager (its progress defaults are GizmoProgress_SetAllDefaults).
GizmoManager* ComplexGizmo_CreateManager(WorldInfo* world);
// The gizmo as a complex gizmo (of the complex-gizmo kind), or null.
ComplexGizmo* ComplexGizmo_From(GizmoBase* gizmo);
// The complex-gizmo manager of the world's gizmo set, or null.
ComplexGizmoManager* ComplexGizmos_GetManager(const WorldInfo* world);
ComplexGizmoManager* ComplexGizmos_GetSetManager(const GizmoSet* set);

// ---- Building (GizCompoundBuild.cpp) ----

// Builds the graphs and members of every complex gizmo that has none yet;
// with add the moved box count grows instead of starting again. Without add
// every complex gizmo is built again from the start of the record: the
// members and copies of an earlier build must be gone first
// (ComplexGizmos_Rebuild).
void ComplexGizmos_BuildFlows(WorldInfo* world, int32_t add);
// Marks the boxes of the level graph that drive the template's members;
// the template's box count.
int32_t GizFlow_MarkTemplateBoxes(ComplexTemplate* templ, GIZFLOW* levelGraph);
// Takes the marked boxes out into a new template graph (null when none are
// marked or without memory).
GIZFLOW* GizFlow_ExtractTemplate(ComplexTemplate* templ, GIZFLOW* levelGraph);

// One pass of the graph of every active complex gizmo.
void ComplexGizmos_Update(GizmoSet* set, float dt);
// Each complex gizmo's graph into or from the flow progress record, at its
// first box index (a null record resets the graphs).
void ComplexGizmos_StoreFlowProgress(WorldInfo* world, GizmoProgress* record);
void ComplexGizmos_RestoreFlowProgress(WorldInfo* world, GizmoProgress* record);
// The builder sets the members aside from their managers and puts them back.
void ComplexGizmos_HoldMembers(GizmoSet* set);
void ComplexGizmos_ReleaseMembers(GizmoSet* set);
void ComplexGizmos_Rebuild(WorldInfo* world);
void ComplexGizmos_MakeBuilderTemplates(WorldInfo* world);
void ComplexGizmos_RemoveBuilderMade(WorldInfo* world);
// "BasePlate" + x/32 + "x" + z/32 + "_Comp" of the gizmo's position, bounded
// into size bytes.
void ComplexGizmo_BuilderTemplateName(const GizmoBase* first, char* out, int32_t size);
void ComplexGizmos_HideMarkedMembers(WorldInfo* world);

void GizCompoundResetForTests();
