// The item services the carrying code calls before the carrying layer
// exists: the ordinary carry's start, the game's item check, the removal and
// creation of an item's physics body, the record of items taken from and put
// into plugs, and the query for gizmos that keep items from being put down.
// The services note their calls in the seam log and answer from their
// record. The items themselves are the real item gizmos (WareGizmo.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
class GizItem;
struct GameObject;

// Places the item by the matrix (GizItem::SetMatrix): its matrix, its
// current position (the matrix's translation) and its level object.
void GizItem_Place(GizItem* item, const QoMtx& matrix);

// The ordinary carry of light items: 1 when it took the item itself (the
// record's answer, 0 at start). Recorded: "CarryItem_Start".
int32_t CarryItem_Start(GameObject* character, GizItem* item);
// The game's check that the character may take the item: the record's
// answer (1 at start). Recorded: "GizItem_MayTake".
int32_t GizItem_MayTake(GameObject* character, GizItem* item);
// Takes away the item's physics body: the level object owns it, so it is
// switched off (ZuboSpecial::SetBodyEnabled with 0). Recorded:
// "GizItem_RemoveBody". Nothing for a null item.
void GizItem_RemoveBody(GizItem* item);
// Gives the item a free physics body placed by the matrix with the velocity
// (gravity -6.0, the item's bounce factor). Recorded: "GizItem_CreateThrownBody",
// with the velocity and flags; the item keeps no body until the throwing
// layer exists. Returns the body (EntityNone() for now).
Entity* GizItem_CreateThrownBody(GizItem* item, const QoMtx* matrix, const QoVec* velocity,
                                 GameObject* character, uint32_t flags);
constexpr uint32_t kGizItemBodyThrown = 0x1;  // the body of a throw (it may hit characters)
constexpr float kGizItemThrownGravity = -6.0f;
// Records that the item was put into (1) or taken from (0) a plug in the item
// table (WareStash.h): put in, it is taken for good and hidden; taken out,
// its taken entry is released. Recorded: "GizItemPersistence".
void GizItemPersistence_Record(GizItem* item, int32_t plugged);
// True when a gizmo of the kind that keeps items from being put down lies
// within the radius of the point: the record's answer (false at start).
// Recorded: "Gizmos_BlocksPutDown".
bool Gizmos_BlocksPutDown(const QoVec* point, float radius);

struct GizItemRecord {
    int32_t carryStarts = 0;
    int32_t carryAnswer = 0;
    int32_t mayTakeAnswer = 1;
    int32_t bodiesRemoved = 0;
    int32_t bodiesCreated = 0;
    QoVec bodyVelocity = {};
    uint32_t bodyFlags = 0;
    QoMtx bodyMatrix = {};
    float bodyGravity = 0.0f;
    int32_t persistence = 0;  // GizItemPersistence_Record calls
    int32_t lastPlugged = -1;
    bool putDownBlocked = false;
    float putDownRadius = 0.0f;
};
extern GizItemRecord GizItem_Record;

void GizItemSeamsResetForTests();
