// The carryable gizmo items as the character code uses them before the item
// layer exists: the item record, the level's item table (tests fill it), and
// the item layer's services the carrying code calls: the ordinary carry's
// start, the game's item check, the removal and creation of an item's
// physics body, the record of items taken from and put into plugs, and the
// query for gizmos that keep items from being put down. The services note
// their calls in the seam log and answer from their record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct GameObject;
struct WorldInfo;

// GizItemKindBits bits.
enum : uint32_t {
    kGizItemTypeSuperCarry = 0x01,  // lifted overhead by characters that may super-carry
    kGizItemTypeHeavy = 0x02,       // heavy: any character may lift it; found from behind too
    kGizItemTypeHeavyLarge = 0x04,  // the second heavy kind
    kGizItemTypeShared = 0x08,      // two players may hold it at once
};

struct GizItemKindBits {
    uint32_t bits;
    int32_t kind;  // the item kind id, which plugs accept or refuse
};

// GizItem flags bits.
enum : uint32_t {
    kGizItemVisible = 0x001,
    kGizItemActive = 0x002,
    kGizItemHeld = 0x004,
    kGizItemInUse = 0x008,
    kGizItemLiftable = 0x010,
    kGizItemLocked = 0x020,
    kGizItemNeedsSight = 0x040,  // found only with a clear line of sight
    kGizItemPlugged = 0x080,
    kGizItemThrown = 0x100,    // let go with a velocity, in flight
    kGizItemAttached = 0x200,  // fixed to its holder's hands
};

struct GizItem {
    QoVec position;     // its base
    float height;       // from its base to its top
    float extraHeight;  // added to the height where it is stood on
    float radius;
    void* special;  // its scene object; null for none
    Entity* body;   // its physics body (the id its special answers); EntityNone() for none
    GameObject* holder;
    GizItemKindBits type;
    uint32_t flags;
    float bounce;  // the bounce factor of its body
    QoMtx matrix;  // its placement
    // Its bounds in its own space: x across, y up from the base, z along.
    QoVec boundsMin;
    QoVec boundsMax;
    // The special's scene-object and physics state: 1 while held.
    uint8_t specialHeld;
};

// The level's items.
struct GizItemManager {
    GizItem* items;
    int32_t count;
};
extern GizItemManager GizItems_Level;
// The item manager of the world (the one table, whatever the world).
GizItemManager* GizItems_GetManager(WorldInfo* world);

// Places the item by the matrix: its matrix and its position (the matrix's
// translation).
void GizItem_Place(GizItem* item, const QoMtx& matrix);

// The ordinary carry of light items: 1 when it took the item itself (the
// record's answer, 0 at start). Recorded: "CarryItem_Start".
int32_t CarryItem_Start(GameObject* character, GizItem* item);
// The game's check that the character may take the item: the record's
// answer (1 at start). Recorded: "GizItem_MayTake".
int32_t GizItem_MayTake(GameObject* character, GizItem* item);
// Takes away the item's physics body (destroyed in the world) and leaves it
// without one. Recorded: "GizItem_RemoveBody". Nothing for a null item.
void GizItem_RemoveBody(GizItem* item);
// Gives the item a free physics body placed by the matrix with the velocity
// (gravity -6.0, the item's bounce factor). Recorded: "GizItem_CreateThrownBody",
// with the velocity and flags; the item keeps no body until the item layer
// exists. Returns the body (EntityNone() for now).
Entity* GizItem_CreateThrownBody(GizItem* item, const QoMtx* matrix, const QoVec* velocity,
                                 GameObject* character, uint32_t flags);
constexpr uint32_t kGizItemBodyThrown = 0x1;  // the body of a throw (it may hit characters)
constexpr float kGizItemThrownGravity = -6.0f;
// Records that the item was put into (1) or taken from (0) a plug, for the
// level start to restore. Recorded: "GizItemPersistence".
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
