/*
 * Saves and loads two kinds of record: the members of an animation set, and a list of gizmos kept
 * by name. Loading compares the stream's count of bytes read past the end with its value at the
 * start, so a record cut short is noticed while its fields are read. An animation set creates its
 * members during the read; a gizmo list only stores names, and GizmoList::Resolve must run
 * afterwards to link them.
 */
#include "game/levels/PropGroupFile.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizmoSysLoad.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroups.h"

#include <algorithm>
#include <cstring>

constinit int32_t GizmoList_Unresolved = 0;

namespace {

// The record's member flags bit that versions before 3 did not mean.
constexpr uint16_t kGameAnimObjOldBit = 0x0002;

// Copies at most 31 characters and then terminates, so from may be a 32-byte name without a
// terminator; a null from gives an empty name.
void copyName(char (&to)[32], const char* from) {
    to[0] = 0;
    if (!from)
        return;
    const size_t n = strnlen(from, sizeof to - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
}

}  // namespace

// ---- The animation-set record ----

void GameAnimSet_Save(const GameAnimSet* set, GameAnimObjDataFn ownerFn, void* context) {
    GizWrite_Char(int8_t(kGameAnimSetRecordVersion));
    if (!set) {
        GizWrite_Char(0);
        return;
    }
    // The count is one byte: a longer list keeps its first members.
    const GameAnimObj* members[kGameAnimSetRecordMax];
    int32_t n = 0;
    for (const GameAnimObj* m = set->head; m && n < kGameAnimSetRecordMax; m = m->next)
        members[n++] = m;
    // A count of 200 goes out as the signed byte -56 and comes back as 200, since the loader reads
    // it unsigned.
    GizWrite_Char(int8_t(uint8_t(n)));
    // The set is singly linked, hence the array of pointers. A set A, B, C is written C, B, A; the
    // loader adds each at the head and ends with A, B, C again.
    for (int32_t i = n - 1; i >= 0; --i) {
        const GameAnimObj* m = members[i];
        GizWrite_String(m->special ? m->special->GetName() : nullptr);
        GizWrite_Float(m->start);
        GizWrite_Float(m->end);
        GizWrite_Int(int32_t(m->flags));
        if (m->extra && ownerFn)
            ownerFn(const_cast<GameAnimObj*>(m), context);
    }
}

int32_t GameAnimSet_Load(GameAnimSet* set, WorldInfo* world, GameAnimObjDataFn ownerFn,
                         void* context, const void* value1, const void* value2) {
    // This need not be 0 here; only a change from it means that this record ran over.
    const int64_t pastEnd = BinFileBytesPastEnd();
    const uint8_t version = BinFileReadByte();
    const int32_t count = BinFileReadByte();
    int32_t read = 0;
    int32_t result = 0;
    for (; read < count; ++read) {
        char name[256] = {};
        const int32_t length = GizRead_String(name, sizeof name);
        if (length < 0) {
            result = -1;  // a negative name length: the record is damaged
            break;
        }
        const float start = BinFileReadFloat();
        const float end = BinFileReadFloat();
        // Records below version 2 hold no flags, so nothing is read for them; otherwise the low 16
        // bits of the integer count.
        const uint16_t flags = version >= 2 ? uint16_t(BinFileReadInt()) : 0;
        if (BinFileBytesPastEnd() != pastEnd) {
            result = -1;  // the stream ended inside the record
            break;
        }
        GameAnimObj* member = nullptr;
        // A member without a name, or one that cannot be created, stays null, but its fields have
        // been consumed, which keeps the members after it aligned.
        if (length > 0 && name[0] && set) {
            // Written last to first: adding at the head restores the order.
            member = GameAnimSet_CreateAndAddObject(set, world ? world->levelScene : nullptr, name,
                                                    start, end, 0, world ? world->gizmos : nullptr,
                                                    value1, value2, 0);
            if (member) {
                member->flags = flags;
                // Flags 0x0003 from a version 2 record become 0x0001.
                if (version < 3)
                    member->flags &= uint16_t(~kGameAnimObjOldBit);
            }
        }
        if (ownerFn)
            ownerFn(member, context);
    }
    // Members were added without recomputing, so the times are worked out once here, also for the
    // members a refused record leaves behind.
    GameAnimSet_RecomputeTimes(set);
    return result < 0 ? -1 : read;
}

// ---- Gizmo lists ----

GizmoListItem::~GizmoListItem() = default;

GizmoList::~GizmoList() { list.ClearAndDelete(); }

GizmoListItem* GizmoList::Add(GizmoBase* gizmo, int32_t unique) {
    if (!gizmo || (unique && Contains(gizmo)))
        return nullptr;
    auto* item = new GizmoListItem;
    if (!item)
        return nullptr;
    item->gizmo = gizmo;
    copyName(item->name, gizmo->name);
    // The list owns an item only once it is linked, so a failed link deletes it here.
    if (!list.AddTail(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

int32_t GizmoList::Contains(const GizmoBase* gizmo) const { return FindItem(gizmo) ? 1 : 0; }

GizmoListItem* GizmoList::FindItem(const GizmoBase* gizmo) const {
    if (!gizmo)
        return nullptr;
    for (Node* n = list.Head(); n; n = List::NodeOf(n->next))
        if (n->value && n->value->gizmo == gizmo)
            return n->value;
    return nullptr;
}

int32_t GizmoList::Remove(const GizmoBase* gizmo) {
    if (!gizmo)
        return 0;
    for (Node* n = list.Head(); n; n = List::NodeOf(n->next))
        if (n->value && n->value->gizmo == gizmo) {
            RemoveNode(n);
            return 1;
        }
    return 0;
}

void GizmoList::Resolve(GizmoSet* gizmos) {
    for (Node* n = list.Head(); n; n = List::NodeOf(n->next)) {
        GizmoListItem* item = n->value;
        if (!item)
            continue;
        // Links from an earlier call are overwritten, while the counter adds up over calls until
        // it is reset.
        item->gizmo = item->name[0] ? Gizmos_FindObjectByName(gizmos, -1, item->name) : nullptr;
        if (!item->gizmo)
            ++GizmoList_Unresolved;
    }
}

GizmoList::Node* GizmoList::RemoveNode(Node* node) {
    if (!node)
        return nullptr;
    return list.RemoveAndDelete(node);
}

void GizmoList::Save() const {
    GizWrite_Int(1);
    GizWrite_Int(list.count);
    for (Node* n = list.Head(); n; n = List::NodeOf(n->next)) {
        const GizmoListItem* item = n->value;
        // A linked item saves its gizmo's current name (a full 32-character
        // name has no terminator of its own).
        char name[32] = {};
        if (item->gizmo)
            copyName(name, item->gizmo->name);
        GizWrite_String(name);
        GizWrite_Int(item->value);
    }
}

int32_t GizmoList::Load() {
    const int64_t pastEnd = BinFileBytesPastEnd();
    BinFileReadInt();  // the version
    const int32_t count = BinFileReadInt();
    if (count < 0 || BinFileBytesPastEnd() != pastEnd)
        return -1;
    // The old tail marks where this record's items begin. After a refusal the nodes behind it go,
    // or the whole list when it was empty before.
    Node* last = list.Tail();
    int32_t read = 0;
    for (; read < count; ++read) {
        char name[128] = {};
        const int32_t length = GizRead_String(name, sizeof name);
        const int32_t value = BinFileReadInt();
        if (length < 0 || BinFileBytesPastEnd() != pastEnd)
            break;
        auto* item = new GizmoListItem;
        if (!item)
            break;
        copyName(item->name, name);
        item->value = value;
        if (!list.AddTail(item)) {
            delete item;
            break;
        }
    }
    if (read == count)
        return read;
    // The stream holds fewer items than the count claims (or a damaged one):
    // the items of this record are dropped.
    Node* n = last ? List::NodeOf(last->next) : list.Head();
    while (n)
        n = RemoveNode(n);
    return -1;
}

void PropGroupFileResetForTests() { GizmoList_Unresolved = 0; }
