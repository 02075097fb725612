// The teleport gizmo kind ("Teleport", shown as "Small Access (Teleport)"):
// a small access hatch, a hinged flap set into level geometry. A character
// whose type (or suit) may use hatches presses the special button at one,
// crawls in through its flap, travels out of sight to a destination hatch
// for 2 s and crawls out through that hatch's flap. A hatch names its
// destinations in a list, or, with an empty list, pairs with the nearest
// other hatch. AI characters path through hatches over "UseHatch" links.
//
// The kind supplies the character state "Teleport" (driven by
// Teleport_UpdateCharacter; its control handler does nothing) and the test
// of the hints "TAVI2_TELEPORT_CAN_USE" (18) and "TAVI2_TELEPORT_CANT_USE"
// (19).
//
// While a character is in the state its context record holds: ctxTimer the
// seconds left of the leg, ctxDuration the leg's length, ctxObject the
// entry hatch, ctxObject2 the exit hatch, ctxPoints the leg's two points,
// ctxBits the open-sound (bits 0, 1) and close-sound (bits 8, 9) bits of
// entry and exit, ctxAnim the crawl animation, ctxStage the leg (0 crawl,
// 1 travel), ctxKind the exiting flag.
//
// Progress: two bit arrays (active, visible), one entry per hatch.
//
// Game thread only.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;

class AIConvexLocatorLink;
class GizmoTeleport;
class ZuboSpecial;
struct GameObject;
struct HintRecord;

constexpr int32_t kTeleportSectionVersion = 3;
// The hatch's near and far points lie this far before and behind it.
constexpr float kTeleportPointOffset = 0.3f;
// The travel leg between two hatches.
constexpr float kTeleportTravelTime = 2.0f;
// The interaction kind of a hatch offered to a character.
constexpr int32_t kTeleportInteractionKind = 39;
// Who may use hatches: the type's kind flag, or the worn suit's flag.
constexpr uint32_t kTeleportTypeFlag = 0x40000;
constexpr uint32_t kTeleportSuitFlag = 0x400;
// The sounds and hints.
constexpr int32_t kTeleportSfxOpen = 162;
constexpr int32_t kTeleportSfxClose = 163;
constexpr int32_t kTeleportHintCanUse = 18;
constexpr int32_t kTeleportHintCantUse = 19;
// The crawl animation of a character without one of its own.
constexpr int32_t kTeleportDefaultCrawlAnim = 30;
// The flap's open angles as a character crawls in (entry) and out (exit),
// and the flap's height above the hatch's position.
constexpr uint16_t kTeleportFlapEntryAngle = 0xC000;
constexpr uint16_t kTeleportFlapExitAngle = 0x4000;
constexpr float kTeleportFlapHeight = 0.2515f;

// GizmoTeleport::options and stateBits.
enum : uint8_t {
    kTeleportWalkThrough = 0x02,  // options: a hatch walked through, not crawled
    kTeleportOccupied = 0x01,     // stateBits: a character uses it as entry or exit
};

// A destination of a hatch's list (or its automatic pair).
struct TeleportDestination : CSListLink<TeleportDestination> {
    FRAMEWORK_CLASS_ALLOCATION(TeleportDestination, g_frameworkPool)
    char name[kGizmoNameSize] = {};
    GizmoTeleport* gizmo = nullptr;         // resolved after loading; null unresolved
    AIConvexLocatorLink* aiLink = nullptr;  // the "UseHatch" link to it; null none
};

class GizmoTeleport : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTeleport, g_frameworkPool)
    // Frees the destination nodes and its base object.
    ~GizmoTeleport() override;

    // 2: "Occupied" and "Not Occupied", whatever the visible and active bits.
    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // On also frees the hatch.
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    // The points, flap and marker; with a world the near point drops onto
    // the ground within 0.2.
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void UpdatePlacement() override;

    // The list operations: AddDestination ignores a listed gizmo and clears
    // the automatic pair.
    void AddDestination(GizmoTeleport* gizmo);
    void RemoveDestination(GizmoTeleport* gizmo);
    bool HasDestination(const GizmoTeleport* gizmo) const;
    // 1 without a list; else the listed hatches that exist, are active and
    // are free.
    int32_t CountFreeDestinations() const;
    // Where a character entering here comes out: a free listed hatch at
    // random, the automatic pair, or the hatch itself; null when the only
    // way out is taken.
    GizmoTeleport* PickDestination();

    bool IsOccupied() const { return (stateBits & kTeleportOccupied) != 0; }
    void SetOccupied(bool on) {
        stateBits = uint8_t(on ? stateBits | kTeleportOccupied : stateBits & ~kTeleportOccupied);
    }
    bool IsActive() const { return (flags & kGizmoActive) != 0; }

    uint8_t options = 0;
    uint8_t stateBits = 0;
    QoVec nearPoint = {};
    QoVec farPoint = {};
    uint16_t flapAngle = 0;
    uint16_t flapTarget = 0;
    uint16_t markerTiltX = 0;
    uint16_t markerTiltZ = 0;
    CSListHeader<TeleportDestination> destinations;
    TeleportDestination autoPair;
    float markerBrightness = 0.0f;
    ZuboSpecial* baseObject = nullptr;
};

class GizmoTeleportManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTeleportManager, g_frameworkPool)
    GizmoTeleportManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The AI links on or off by their hatches; every flap target closed.
    void Update(WorldInfo* world, float dt) override;
    // Flaps, the occupancy watchdog and the markers.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // Pairs the list-less hatches anew, then initialises every hatch.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Resolves every destination by its name.
    void PostLoad(WorldInfo* world) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    // The "UseHatch" links between linked hatches.
    void OnSceneLinked(void* aiManager) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The list-less hatches paired with their nearest others.
    void PairAll();
    // The usable hatch nearest the point (a character's position when one is
    // given) within range² (0: 0.35 m), only `only` when given, never
    // `excluded`: active, free and with a free destination. Null none.
    GizmoTeleport* FindNearest(GameObject* character, const QoVec* point, float rangeSqr,
                               GizmoTeleport* only, GizmoTeleport* excluded);
    // The hatch of that name (case blind); null none.
    GizmoTeleport* FindByName(const char* name);

    ZuboSpecial* baseDefinition = nullptr;
    ZuboSpecial* flapDefinition = nullptr;
};

GizmoTeleport* GizmoTeleport_From(const void* gizmo);
GizmoTeleportManager* GizmoTeleport_GetManager(WorldInfo* world);

// The per-frame character routine, with the special button's press.
void Teleport_UpdateCharacter(GameObject* character, int32_t pressed);
// The character lets go of its hatches.
void Teleport_ReleaseCharacter(GameObject* character);
// The "Teleport" state's control: nothing; 1.
int32_t Teleport_StateControl(GameObject* character, uint16_t stickYaw, struct PadInput* pad,
                              float speed, float* rates);
// 1 when the hint applies (see above).
int32_t Teleport_HintTest(HintRecord* hint);
// Whether the character's last frame at a hatch would let it in.
bool Teleport_CanUseNow(const GameObject* character);
void TeleportResetForTests();

GizmoManager* GizmoTeleportManager_Create(WorldInfo* world);
void GizmoTeleport_ResetProgress(WorldInfo* world, void* progress);
void GizmoTeleport_Describe(int32_t kind, GizmoTypeDesc* desc);
