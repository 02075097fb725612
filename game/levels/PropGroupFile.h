// The records gizmo kinds keep in their part of the level's .giz file: an
// animation set (its members by scene name with their two times, flags and
// the owner's per-member data) and a list of other gizmos by name.
//
// Writing goes through the .giz writer (game/gizmos/GizStream.h), reading
// through the binary stream (davade/qofile/qobinfile.h); both follow the
// .giz byte order. Main thread only.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class GameAnimObj;
class GameAnimSet;
class GizmoBase;
struct GizmoSet;
struct WorldInfo;

// The version GameAnimSet_Save writes.
constexpr uint8_t kGameAnimSetRecordVersion = 3;
// Most members a record carries (its count is one byte).
constexpr int32_t kGameAnimSetRecordMax = 255;

// Writes (save) or reads (load) the owner's data of one member; on load the
// member is null when it could not be created, so that the owner's data is
// still read past.
using GameAnimObjDataFn = void (*)(GameAnimObj* member, void* context);

// Version byte, count byte, then the members from the last to the first.
// A null set writes a count of 0. A set of more than 255 members writes its
// first 255. The owner callback runs only for members with an extra block.
void GameAnimSet_Save(const GameAnimSet* set, GameAnimObjDataFn ownerFn, void* context);
// Reads a record written by any version into the set (members created in the
// world's level scene through GameAnimSet_CreateAndAddObject with the world's
// gizmo set and the two values), then recomputes the set's times. The owner
// callback, when given, runs once per record member. A negative name length
// ends the read. Returns the number of members read from the record (also
// those not created), or -1 when the record was refused (a negative name
// length or the stream ending inside a member). A refused record keeps the
// members read before the fault in the set, and the owner callback has
// already run for each of them; the caller decides whether to empty the set.
int32_t GameAnimSet_Load(GameAnimSet* set, WorldInfo* world, GameAnimObjDataFn ownerFn,
                         void* context, const void* value1, const void* value2);

// One gizmo of a list: its name (kept so the list can be saved and resolved
// again), the gizmo once linked, and a value the owner saves with it.
class GizmoListItem {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoListItem, g_frameworkPool)

    GizmoListItem() = default;
    virtual ~GizmoListItem();
    GizmoListItem(const GizmoListItem&) = delete;
    GizmoListItem& operator=(const GizmoListItem&) = delete;

    char name[32] = {};
    GizmoBase* gizmo = nullptr;
    // A per-instance gizmo: a complex gizmo template's slot keeps the copy
    // made for the complex gizmo being built. Neither saved nor owned.
    GizmoBase* instance = nullptr;
    int32_t value = 0;
};

class GizmoList {
public:
    using List = CMList<GizmoListItem*>;
    using Node = List::Node;

    GizmoList() = default;
    // Deletes every item.
    virtual ~GizmoList();
    GizmoList(const GizmoList&) = delete;
    GizmoList& operator=(const GizmoList&) = delete;

    // Null when unique is set and the gizmo is listed already (or for a null
    // gizmo, or without memory); else the new item at the end.
    GizmoListItem* Add(GizmoBase* gizmo, int32_t unique);
    int32_t Contains(const GizmoBase* gizmo) const;
    GizmoListItem* FindItem(const GizmoBase* gizmo) const;
    // Deletes the first item of the gizmo; 1 when there was one.
    int32_t Remove(const GizmoBase* gizmo);
    // Links every item to the gizmo of its name among all kinds of the set
    // (Gizmos_FindObjectByName); each name not found adds one to
    // GizmoList_Unresolved.
    void Resolve(GizmoSet* gizmos);
    // Deletes the node's item and the node; the next node.
    Node* RemoveNode(Node* node);
    // Version 1, count, then name and value per item.
    void Save() const;
    // Appends the record's items (gizmos unlinked until Resolve). A count
    // below 0 or one the stream cannot hold (it ends first), and a negative
    // name length, refuse the record: none of its items stay. The number of
    // items read, -1 when refused.
    int32_t Load();
    int32_t Count() const { return list.count; }

    List list;
};

// Names that GizmoList::Resolve did not find, over all lists.
extern int32_t GizmoList_Unresolved;

void PropGroupFileResetForTests();
