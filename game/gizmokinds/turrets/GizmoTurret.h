// The turret gizmo kind ("GizTurret"): a gun emplacement made of level
// specials (a barrel, a turntable, wreck parts) that picks a character as
// its target, turns toward it within its limits and fires volleys of bolts
// from up to four muzzles; bolts and script hits damage it, and destroyed
// it hides (showing its wreck parts) or stays as a wreck, throwing out its
// coins. Outputs: "destroyed", "fired" (a volley this frame) and "Fired %d
// Shots" (the shot count reached the shots-for-output count).
//
// Progress: seven arrays in list order: active, visible, state bits 0x2,
// 0x4, 0x8 and 0x100, and the hit points (a byte; 255 keeps the maximum).
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/BoltAssist.h"

#include <cstdint>

class GameAnimObj;
class GameAnimSet;
struct GizmoTypeDesc;

// GizmoTurret::turretFlags (configuration).
enum : uint32_t {
    kTurretZone = 0x1,
    kTurretCentreOrigin = 0x2,
    kTurretTargetsBaddies = 0x4,
    kTurretPreferPlayers = 0x8,
    kTurretPreferFlagged = 0x10,
    kTurretNeedsPartner = 0x20,
    kTurretNoPitch = 0x40,
    kTurretNoYaw = 0x80,
    kTurretBlindFire = 0xC0,
    kTurretFireWhenDrawn = 0x100,
    kTurretPredictive = 0x200,
    kTurretSnap = 0x400,
    kTurretFireRangeIsTarget = 0x800,
    kTurretOutlined = 0x1000,
    kTurretWreckStays = 0x2000,
    kTurretNoBolts = 0x4000,
    kTurretBoltFlag10 = 0x8000,
    kTurretPartnerBoltsOnly = 0x10000,
    kTurretPlayerBoltsOnly = 0x20000,
    kTurretCoinsEveryTime = 0x40000,
    kTurretFlag4BoltsOnly = 0x80000,
    kTurretInvulnerable = 0x100000,
    kTurretNoAimTarget = 0x200000,
};

// GizmoTurret::stateFlags (run time).
enum : uint16_t {
    kTurretStateReserved = 0x2,
    kTurretStateWreck = 0x4,   // destroyed, still visible
    kTurretStateHidden = 0x8,  // destroyed and hidden
    kTurretStateFireHeld = 0x10,
    kTurretStateFired = 0x20,
    kTurretStateHittable = 0x80,
    kTurretStateCoinsThrown = 0x100,
    kTurretStateTurning = 0x200,
};

// Member roles (the second byte of a member's extra data).
enum : uint8_t {
    kTurretRoleNone = 0,
    kTurretRoleBarrel = 1,
    kTurretRoleTurntable = 2,
    kTurretRoleWreck = 3,
    kTurretRoleOther = 4,
};

// A member's extra data: flags, role, then the hit index.
struct TurretMemberData {
    uint8_t flags;
    uint8_t role;
    uint8_t spare[2];
    int32_t hitIndex;
};
static_assert(sizeof(TurretMemberData) == 8);

constexpr int32_t kTurretSectionVersion = 9;
constexpr int32_t kTurretMuzzlesMax = 4;
constexpr float kTurretRapidFire = 0.2f;
constexpr uint32_t kTurretFireButton = 0x80;
constexpr uint16_t kTurretAssistCone = 3640;  // 20 degrees

class GizmoTurret : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTurret, g_frameworkPool)
    // Deletes the animation set.
    ~GizmoTurret() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    // Output 2's name is formatted with the shots-for-output count.
    const char* GetOutputName(int index) override;
    // On revives a destroyed turret.
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void Init(WorldInfo* world) override;
    // Every version from 1 to 9; 1 for version 9 (the common fields follow).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 9.
    int SaveData(GizSaveContext* context) override;
    int GetFocusPosition(QoVec* out) override;
    // An instance of a template turret: its static members moved from the
    // template's set centre to its own position and heading, and the zone
    // and aim origins with them.
    void UpdatePlacement() override;
    void SetHiddenByCutscene(int on) override;

    GameAnimSet* animSet = nullptr;
    GameAnimObj* barrel = nullptr;
    GameAnimObj* turntable = nullptr;
    QoVec zoneOrigin = {};
    QoVec aimOrigin = {};
    QoVec zoneExtents = {10.0f, 10.0f, 10.0f};
    int32_t pitch = 0;
    int32_t yaw = 0;
    int32_t pitchUpper = 0;
    int32_t pitchLower = 0;
    int32_t yawUpper = 0;
    int32_t yawLower = 0;
    int32_t wreckPitch = 0;
    int32_t wreckYaw = 0;
    QoVec muzzleOffsets[kTurretMuzzlesMax] = {};
    // The barrel's rest matrix in the turntable's rest frame (set by Init).
    QoMtx barrelToTurntable = {};
    GameObject* target = nullptr;
    GameObject* operatorCharacter = nullptr;  // the character manning it
    float targetRange = 10.0f;
    float fireRange = 10.0f;
    float outlineParameter = 0.0f;
    float cooldown = 0.0f;
    float fireInterval = 1.0f;
    float pitchRate = 8.0f;
    float yawRate = 8.0f;
    uint32_t turretFlags = kTurretCentreOrigin | kTurretFireRangeIsTarget;
    uint16_t coinValue = 0;
    int16_t zoneIndex = -1;
    uint16_t coinPitch = 0;
    uint16_t coinYaw = 0;
    QoVec coinOffset = {};
    float coinSpread = 1.75f;
    int16_t fireSound = -1;
    int16_t turningSound = -1;
    int8_t boltType = -1;
    int8_t hitPoints = 1;
    uint8_t maxHitPoints = 1;
    uint8_t muzzleCount = 1;
    uint8_t shotsForOutput = 1;
    uint8_t shotCount = 0;
    uint16_t zoneYaw = 0;
    int16_t destroyedSound = -1;
    uint16_t stateFlags = 0;
    BoltAimTarget aim = {};  // what a shooter aiming at it locks on to
};

class GizmoTurretManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTurretManager, g_frameworkPool)
    GizmoTurretManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Aiming and firing of every turret.
    void PostUpdate(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    // A shooter's aim assist: the nearest barrel in the bolt type's cones
    // (the shooter's current aim target only as a fallback, at 1e9).
    int FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                      const QoVec* vector, float reach, float reachSqr, int32_t aimed, int32_t flat,
                      int32_t boltType, BoltAimTarget** outTarget, float* outDistance) override;
    // A bolt's or attack's swept points against the turrets' barrels: the
    // nearest hit one takes the damage (a bolt that does none ricochets).
    int FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points, int pointCount,
                        float radius, int32_t word0, int32_t word1, Bolt* bolt, int32_t attackKind,
                        int32_t word2) override;
    // The outlined turrets (flag 0x1000) in visible zones.
    void Draw(WorldInfo* world, float dt) override;
    // The builder's placement preview: the set moved from its centre to the
    // point, turned and scaled, at the colour's alpha; 1 when drawn.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t yaw,
                    uint16_t angleZ, float scale, uint32_t colour);
    // A new turret at the position with the source's settings and a copy of
    // its set; null without a world or a source, or when none can be added.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
    // A bolt (the hit record) that hit a level object: the first standing,
    // hittable turret with a member of the bolt's hit object index takes its
    // damage (one that does none deflects the bolt). 1 when a turret took it.
    int OnObjectHit(WorldInfo* world, void* hit, void* extra) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    uint8_t turnIndex = 0;  // the turret the next pick re-targets
};

GizmoTurret* GizmoTurret_From(void* gizmo);
GizmoTurretManager* GizmoTurret_GetManager(WorldInfo* world);

void GizmoTurret_SetDefaults(GizmoTurret* turret);
// Every turret field of `from` (the state bits 0 to 11 only), the set
// aside.
void GizmoTurret_CopySettings(GizmoTurret* to, const GizmoTurret* from);
// With the zone flag the target range becomes the zone extents' length (and
// the fire range with flag 0x800).
void GizmoTurret_UpdateRange(GizmoTurret* turret);
// Members without a role: the first a barrel, the next a turntable, the
// rest others.
void GizmoTurret_AssignRoles(GizmoTurret* turret);
bool GizmoTurret_InZone(const GizmoTurret* turret, const QoVec* point);
// The run-time state bits of a turret; 0 for anything else.
uint32_t GizmoTurret_StateFlags(const GIZMO* turret);
// The sum of the coin values of the world's turrets.
int32_t GizmoTurrets_TotalCoinValue(WorldInfo* world);
// Once a frame: re-targets the next turret in turn from the goodies (or
// with flag 0x4 the baddies).
void GizmoTurrets_PickTarget(WorldInfo* world, int32_t goodieCount, GameObject** goodies,
                             int32_t baddieCount, GameObject** baddies);
// The aim from start toward where a bolt of the speed meets the moving
// target (and that point); with the cone test an intercept outside the
// assist cone about the barrel's forward axis gives that axis (and start).
void GizmoTurret_PredictAim(const QoVec* start, const QoMtx* barrel, const QoVec* targetPos,
                            const QoVec* targetVel, float speed, QoVec* outAim, QoVec* outPoint,
                            bool coneTest);
// The nearest baddie in play (not dying, not hidden) inside the assist cone
// about the barrel's forward axis; null none.
GameObject* GizmoTurret_FindAssistTarget(const GizmoTurret* turret, const QoMtx* barrel);
// Applies damage (-1 destroys outright); 1 when it took effect or the
// turret is inactive, 0 when it had none. shooter: a character index or -1.
int32_t GizmoTurret_TakeDamage(WorldInfo* world, GizmoTurret* turret, const QoVec* hitPoint,
                               int32_t shooter, int32_t damage);

GizmoManager* GizmoTurretManager_Create(WorldInfo* world);
void GizmoTurret_ResetProgress(WorldInfo* world, void* progress);
void GizmoTurret_Describe(int32_t kind, GizmoTypeDesc* desc);
