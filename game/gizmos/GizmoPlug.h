// The plug gizmo kind ("Plug"): sockets in the level into which a carried
// item is put (a key into a lock, a gem into a slot, a heavy stone onto its
// stand). A plug accepts items by up to five identity bits (ID1 to ID5); an
// item fits when one of its identity bits is among the plug's accepted bits.
// Plugging sets the plug's outputs; the item is switched off and either kept
// by the plug (it can be taken back out) or consumed. While a character
// could plug something into a free plug, the plug glows.
//
// The item code (Ware*.cpp, SuperCarry.cpp, ItemFlightParts.cpp) decides
// when to plug and unplug; it calls the operations below.
//
// Outputs: "Plugged", "ID1" .. "ID5", "NotPlugged". Progress: five arrays
// (active, visible, the plugged bits, the kept placed item, the type).
//
// Plugs and their manager come from the framework pool. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GizItem;
struct GizItemType;
struct GizmoTypeDesc;
struct WorldInfo;

// GizmoPlug::options.
enum : uint8_t {
    kPlugShowItem = 0x02,          // the plugged item stays shown, seated in the plug
    kPlugNeedsLineOfSight = 0x04,  // the nearest-plug search needs a clear ray to it
    kPlugSkipAimRayTest = 0x08,    // an aimed throw at it skips the obstacle test
    kPlugNotThrowTarget = 0x10,    // never the target of a throw
    kPlugKeepsItem = 0x20,         // keeps the plugged item (it can come out again)
    kPlugHasStartItem = 0x40,      // starts holding an item of startItemType
    kPlugBreakEffects = 0x80,      // plugging plays the type's break effects
};

constexpr int32_t kPlugSectionVersion = 13;
constexpr int32_t kPlugOutputCount = 7;
// The sound of a plug-in or take-out when the type has no plug sound.
constexpr int32_t kPlugSfx = 275;
// The squared distance FindNearestPlug reports when it finds none.
constexpr float kPlugNoDistance = 1e9f;
// Item type flag: the seat is turned a quarter turn about X.
constexpr uint64_t kPlugQuarterTurnFlag = 0x2000;
constexpr float kPlugEjectSpeed = 0.6f;

class GizmoPlug : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPlug, g_frameworkPool)
    GizmoPlug() = default;
    GizmoPlug(const GizmoPlug&) = delete;
    GizmoPlug& operator=(const GizmoPlug&) = delete;
    ~GizmoPlug() override = default;

    int GetOutputCount() override;
    // Ignores visibility, activity and force.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // Re-arming an inactive plug empties it; answers the flag word before.
    int SetActive(int on) override;
    // Flags bit 0: only the test (finished while active).
    int SetFinished(int finished, int flags) override;
    // The visible bit only (a plug has no model of its own).
    void SetVisible(int on) override;
    // Empty, shown and active; a start item is spawned when no item of the
    // level has this plug as its home.
    void Init(WorldInfo* world) override;
    // Versions 1 to 13.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 13.
    int SaveData(GizSaveContext* context) override;

    // The base part and every plug field.
    void Assign(const GizmoPlug& source);
    void CopyPlugFields(const GizmoPlug& source);

    // Puts an item, or only a type (item null), into the plug: the accepted
    // bits of mask are plugged. 1 when done; 0 for a null plug, a zero mask
    // or an item that is plugged already (nothing changes then).
    static int32_t PlugIn(GizmoPlug* plug, uint16_t mask, GizItem* item, GizItemType* itemType);
    // Takes the kept item out (switched on, not shown again); null unless
    // the plug keeps items and holds one.
    static GizItem* Unplug(GizmoPlug* plug);
    // Unplugs the kept item and throws it out of the plug.
    static GizItem* Eject(GizmoPlug* plug);
    // The seat matrix: the three angles (a quarter turn about X first for a
    // type with kPlugQuarterTurnFlag), at the position or the attachment.
    static void GetPlugMatrix(GizmoPlug* plug, QoMtx* out);
    // 1 when active and shown and either empty or keeping items.
    static int32_t IsOpen(const GizmoPlug* plug);

    GizItemType* GetItemType() const { return itemType; }
    void SetItemType(GizItemType* type) { itemType = type; }
    GizItem** HeldItemAddress() { return &heldItem; }
    bool Has(uint8_t option) const { return (options & option) != 0; }
    bool IsShownAndActive() const {
        return (flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
    }

    uint16_t acceptMask = 0;  // bit n-1: accepts ID n
    uint8_t options = 0;      // kPlug*
    uint16_t pluggedMask = 0;
    float glow = 0.0f;
    float radius = 0.0f;  // items are put in from within it
    GizItemType* startItemType = nullptr;
    GizItemType* itemType = nullptr;  // what is plugged; null when empty
    GizItem* heldItem = nullptr;      // the item kept; its type is itemType
    int32_t plugHandle = -1;          // the plug's own handle (GIZMO::handle is the core's)
};

class GizmoPlugManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPlugManager, g_frameworkPool)
    GizmoPlugManager(WorldInfo* world, uint16_t kind);
    // Forgets itself in its world.
    ~GizmoPlugManager() override;

    void Update(WorldInfo* world, float dt) override;
    // Seats the plugged types, runs the glow and clears the glow suppression.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The shown plugged items at their seats.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    // Plugs are never placed as members of a complex gizmo: 0.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The nearest plug to the point that passes the filters (both shown and
    // active; accepting a bit of mask; empty; keeping items; its own line of
    // sight option), only onlyThis when given; ties keep the first. Its
    // squared distance goes to outDistSq (kPlugNoDistance for none).
    GizmoPlug* FindNearestPlug(const QoVec* point, float* outDistSq, int32_t needActiveVisible,
                               int32_t useMask, uint16_t mask, int32_t needFree,
                               int32_t needKeepsItem, const GizmoPlug* onlyThis);
    // The plugged plug of the world that keeps the item; null for none.
    static GizmoPlug* FindByHeldItem(WorldInfo* world, const GizItem* item);
};

// The kind: registration and its manager (recorded in the world).
void GizmoPlug_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoPlug_CreateManager(WorldInfo* world);
// The kind's progress defaults: active and shown, empty, no item or type.
void GizmoPlug_ResetProgress(WorldInfo* world, void* progress);
// The plug manager of the world; null for none.
GizmoPlugManager* GizmoPlugs_GetManager(const WorldInfo* world);
// The gizmo as a plug (of the plug kind), or null.
GizmoPlug* GizmoPlug_From(GizmoBase* gizmo);

// Raised by code outside (a boss fight) during a frame: the plugs that keep
// a plugged item do not glow. The plug pass clears it.
void GizmoPlugs_SetGlowSuppressed(uint8_t on);
uint8_t GizmoPlugs_IsGlowSuppressed();

void GizmoPlugResetForTests();
