// Blow-up gizmos ("Blowup"): destructible level objects. A blow-up stands
// on a special of the level scene, breaks when hit (attacks, thrown objects,
// projectiles, blasts, scripts, proximity), plays its hit and break effects,
// pays out coins, may drop an item, leaves a decal, may push out a blast and
// may come back after its respawn time. Its four outputs are "BlownUp",
// "Punched", "Plugging" and "BeenPickedUp".
//
// A source gizmo (no template) owns its BlowUpData; instances share their
// template's. The manager keeps the standing objects in its target list
// (the active list) and the proximity kinds in its proximity list; the
// searches and the per-character sensing are in BlowUpSense.cpp. Main
// thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/WordPieces.h"
#include "game/progress/BoltAssist.h"

#include <cstdint>

class Entity;
class ZuboSpecial;
struct GameObject;
struct GizmoTypeDesc;
struct WorldInfo;

// ---- Blow-up flags (BlowUpData::flags) ----
constexpr uint64_t kBlowUpNoDecal = 0x1;
constexpr uint64_t kBlowUpPlayerProximity = 0x2;
constexpr uint64_t kBlowUpMidposToOrigin = 0x4;
constexpr uint64_t kBlowUpVehicleProximity = 0x8;
constexpr uint64_t kBlowUpDontDraw = 0x10;  // editor-only
constexpr uint64_t kBlowUpNoShadow = 0x20;  // editor-only
constexpr uint64_t kBlowUpShootable = 0x40;
constexpr uint64_t kBlowUpReflect = 0x80;  // editor-only
constexpr uint64_t kBlowUpShiny = 0x100;
constexpr uint64_t kBlowUpCreateStuff = 0x200;  // editor-only
constexpr uint64_t kBlowUpBoomerang = 0x400;    // editor-only
constexpr uint64_t kBlowUpPunch = 0x800;
constexpr uint64_t kBlowUpWhip = 0x1000;
constexpr uint64_t kBlowUpDragBombOnly = 0x2000;  // editor-only
constexpr uint64_t kBlowUpTerrain = 0x4000;       // editor-only
constexpr uint64_t kBlowUpTorpedo = 0x8000;       // editor-only
constexpr uint64_t kBlowUpSonar = 0x10000;
constexpr uint64_t kBlowUpIgnoreExplosion = 0x20000;
constexpr uint64_t kBlowUpNoLineOfSight = 0x40000;
constexpr uint64_t kBlowUpIgnoreProxOnOriginal = 0x80000;
constexpr uint64_t kBlowUpFire = 0x100000;
constexpr uint64_t kBlowUpCannotThrowAt = 0x200000;  // editor-only here
constexpr uint64_t kBlowUpSuperVehicle = 0x400000;
constexpr uint64_t kBlowUpNoFlash = 0x800000;
constexpr uint64_t kBlowUpProximityKinds = kBlowUpPlayerProximity | kBlowUpVehicleProximity;

// The editor's names of the flags, in the editor's order.
struct BlowUpFlagName {
    char name[32];
    uint64_t value;
};
constexpr int32_t kBlowUpFlagNameCount = 24;
extern const BlowUpFlagName BlowUp_FlagNames[kBlowUpFlagNameCount];
// The value of an editor flag name (exact spelling); 0 for none.
uint64_t BlowUp_FlagByName(const char* name);

// ---- BlowUp::state bits ----
enum : uint16_t {
    kBlowUpStateDestroyed = 0x1,
    kBlowUpStateBlown = 0x2,  // output "BlownUp"
    kBlowUpStatePunched = 0x4,
    kBlowUpStatePlugging = 0x8,
    kBlowUpStatePickedUp = 0x10,
    kBlowUpStateProxTriggered = 0x20,
    kBlowUpStateDecalGrowing = 0x40,
    kBlowUpStateReducedPay = 0x80,
    kBlowUpStateProxArmed = 0x100,
    kBlowUpStateProxListed = 0x200,
    kBlowUpStateNoCoins = 0x400,
};

// The description of one destructible object type, shared by a source
// gizmo and its instances.
struct BlowUpData {
    ZuboSpecial* special;  // the placed level object; null none
    QoHSpecial decal;      // the ground mark after destruction; empty none
    float radius;          // bounding-sphere radius (BlowUp::UpdateBounds)
    uint64_t flags;        // kBlowUp* flags
    float decalScale;
    float decalOffset;
    float proximityRadius;  // 0: any distance
    float blastRadius;      // 0 or less: no blast
    float respawnTime;      // 0 or less: stays destroyed
    int16_t debrisParts[2];
    int16_t respawnEffects[2];
    int16_t hitEffects[3];
    int16_t ambientEffects[2];
    uint16_t coinSprayPitch;
    uint16_t coinSprayYaw;
    int8_t hits;
    uint32_t coinValue;
    int8_t coinCount;
    int8_t coinKind;
    int32_t storedWord;
    uint8_t decalDirection;  // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z (6, 7: -Y)
    uint8_t decalPlacedA;
    uint8_t decalPlacedB;
    int16_t soundSample;  // -1 none
    int16_t soundHandle;
};

// A cleared record from the framework pool (slots -1, sample -1); null when
// the pool has no room. Freed with BlowUpData_Free.
BlowUpData* BlowUpData_New();
void BlowUpData_Free(BlowUpData* data);

// The spell-it link a blow-up keeps: the word link and its position.
struct BlowUpSpellItLink {
    SpellItLink link;
    QoVec4 position;  // w: 1
};

class BlowUp : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(BlowUp, g_frameworkPool)
    BlowUp();
    // A gizmo that owns its data (a loaded source gizmo) frees it; an
    // instance deletes the special made for it; the proximity list and the
    // spell-it link are left.
    ~BlowUp() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    void SetLayer(int layer, int keepHigher) override;
    void SetAnimUpdating(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int version) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void UpdatePlacement() override;
    void MoveTo(const QoVec* point) override;
    void SetMatrix(const QoMtx* matrix) override;
    void* GetSpellItLink() override;
    int GetFocusPosition(QoVec* out) override;
    void SetHiddenByCutscene(int on) override;
    void SetCollisionGroup(int group) override;

    // One hit; 1 when this hit destroyed the object.
    int32_t Hit(WorldInfo* world);
    // mask bit 0 hit effects, bit 1 debris, bit 2 coins (and always the
    // spell-it letters, the item drop and the blast).
    void PlayEffects(WorldInfo* world, int32_t mask);
    void UpdateBounds();
    void Respawn();
    int32_t IsPointInside(const QoVec* point, const void* context, const QoVec* offset,
                          const Entity* body) const;
    // Places the decal (randomise: a new turn and size jitter).
    void PlaceDecal(int32_t randomise);

    bool IsBlownUp() const { return (state & kBlowUpStateBlown) != 0; }
    bool IsShown() const { return (flags & kGizmoVisible) != 0; }
    bool IsActive() const { return (flags & kGizmoActive) != 0; }
    // Visible, active and not blown up.
    bool IsStanding() const { return IsShown() && IsActive() && !IsBlownUp(); }
    // The bottom of its world box and its height above that.
    float Base() const { return boundsMin.y; }
    float Height() const { return boundsMax.y - boundsMin.y; }
    uint64_t Flags() const;
    // The own special's physics body; null none.
    Entity* Body() const;

    BlowUpData* data = nullptr;
    ZuboSpecial* special = nullptr;
    QoVec midpoint = {};
    QoVec boundsMin = {};
    QoVec boundsMax = {};
    QoVec decalPos = {};
    uint32_t decalTiltA = 0;
    uint32_t decalTiltB = 0;
    uint32_t decalYaw = 0;
    float decalJitter = 0.0f;
    uint16_t state = 0;
    int16_t itemType = -1;
    float respawnTimer = 0.0f;
    float decalGrow = 0.0f;
    int8_t hitsLeft = 0;
    uint16_t losIndex = 0;
    BlowUpSpellItLink spellItLink = {};
    // The manager's proximity list.
    BlowUp* proxNext = nullptr;
    BlowUp* proxPrev = nullptr;
    // The special was made for this gizmo (CloneGizmo) and is deleted with it.
    uint8_t ownsSpecial = 0;
    // The data was taken from the pool for this gizmo (a source gizmo's
    // load) and is returned with it; instances and copies share it.
    uint8_t ownsData = 0;
    // The aim record the ray search hands to the aiming code.
    BoltAimTarget aim = {};
};

// The aimed ray of a ray search (the blow-ups' and the obstacles'): from an
// origin along a direction, within a square of half width around the
// origin and a squared distance, inside the cone of the bolt type's
// angles (aimed) or of the character's own facing.
struct BoltType;
using BoltTypeRecord = BoltType;
struct GizmoAimRay {
    QoVec origin, dir;
    float halfWidth, maxDistSq;
    int32_t aimed, flat;
    const BoltTypeRecord* boltType;
    bool flatBolt;
};
void GizmoAimRay_Init(GizmoAimRay* ray, const QoVec* origin, const QoVec* direction,
                      float halfWidth, float maxDistSq, int32_t aimed, int32_t flat,
                      int32_t boltType);
// The squared distance of a point the ray takes (flat: horizontal), else -1.
float GizmoAimRay_Test(const GizmoAimRay* ray, const QoVec* point);

// The next node of a manager's target list (the active list); null at the end.
using BlowUpTargetNode = CMListNode<GizmoBase*>;
inline BlowUpTargetNode* BlowUp_NextTarget(const BlowUpTargetNode* node) {
    return static_cast<BlowUpTargetNode*>(node->next);
}

// The blow-up of a gizmo of the kind; null for anything else.
BlowUp* BlowUp_From(GizmoBase* gizmo);
const BlowUp* BlowUp_From(const GizmoBase* gizmo);
// A gizmo of a BlowUpManager's lists (its gizmos and target list), all made
// by its CreateGizmo: a blow-up without a type test.
inline BlowUp* BlowUp_OfManaged(GizmoBase* gizmo) { return static_cast<BlowUp*>(gizmo); }

class BlowUpManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(BlowUpManager, g_frameworkPool)
    BlowUpManager(WorldInfo* world, uint16_t kindIndex) : GizmoManager(world, kindIndex) {}
    ~BlowUpManager() override;

    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    int OnObjectHit(WorldInfo* world, void* hit, void* extra) override;
    int FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                      const QoVec* vector, float reach, float reachSqr, int32_t word0,
                      int32_t word1, int32_t word2, BoltAimTarget** outTarget,
                      float* outDistance) override;
    int FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points, int pointCount,
                        float radius, int32_t word0, int32_t word1, Bolt* bolt, int32_t flag,
                        int32_t word2) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int word0, int word1, int word2,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    void ResetForLoad(WorldInfo* world) override;
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The general search: the ray form (the Part's aimed ray search) with
    // a 3-D search box half-width, the maximum squared distance, aimed and
    // flat switches and the bolt type; null or the chosen object.
    BlowUp* FindRayBlowUp(float* outDistSq, QoVec* outPoint, QoVec* outNormal,
                          GameObject* character, const QoVec* origin, const QoVec* direction,
                          float halfWidth, float maxDistSq, int32_t aimed, int32_t flat,
                          int32_t boltType);

    void ProxAdd(BlowUp* b);
    void ProxRemove(BlowUp* b);

    BlowUp* proxHead = nullptr;
    BlowUp* proxTail = nullptr;
    int32_t proxCount = 0;
    uint32_t managerFlags = 0;  // bit 0: place every decal on the next update
    uint16_t decalTurn = 0;     // the decal re-placed next in builder levels
};

// The registry index of the kind is Gizmo_LinkedKindIndex[2].
void GizBlowUp_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* BlowUps_CreateManager(WorldInfo* world);
// The progress reset: arrays 0 and 1 all ones, 2 and 3 all zeros.
void BlowUps_ResetProgress(WorldInfo* world, void* progress);

// The world's blow-up manager; null without a world, gizmo set or kind.
BlowUpManager* BlowUps_GetManager(const WorldInfo* world);
// The current level's (WorldInfo_Current).
BlowUpManager* BlowUps_CurrentManager();

// Destroys a copy of the referenced blow-up at the point in passing.
void BlowUps_BlowUpAt(WorldInfo* world, GizmoBase* templateRef, const QoVec* point);

// The "DefaultDecal" special the last ResetForLoad found.
extern QoHSpecial BlowUps_DefaultDecal;
// The two level-wide sparkle particle types (-1: none) and the camera-mode
// switch of the sparkle placement.
extern int32_t BlowUps_SparkleTypes[2];
extern int32_t BlowUps_SparkleCameraMode;

// The state word of a blow-up gizmo, read through the reader the kind
// installs (the compound gizmos read it); 0 without a reader or gizmo.
using BlowUpStateReader = uint8_t (*)(const GizmoBase* gizmo);
extern BlowUpStateReader BlowUp_GizmoStateReader;
uint8_t BlowUp_GizmoState(const GizmoBase* gizmo);

// The object nearest to a point within reach among the standing objects of
// the current level; null none.
BlowUp* BlowUps_FindNearest(WorldInfo* world, const QoVec* point, float reach);

// ---- Sensing and searches (BlowUpSense.cpp) ----

// A player's line-of-sight block: 1024 visibility bits and 1024 stamps.
constexpr int32_t kBlowUpSightObjects = 1024;
struct BlowUpSightBlock {
    uint32_t bits[kBlowUpSightObjects / 32];
    uint16_t stamps[kBlowUpSightObjects];
};
static_assert(sizeof(BlowUpSightBlock) == 2176, "the sight block is 2176 bytes");
constexpr int32_t kBlowUpSightBufferSize = 4352;
// The start-up buffer of both players' blocks (null before GizBlowup_InitLOS).
extern BlowUpSightBlock* BlowUps_SightBuffer;
// Reserves and clears the two blocks from the permanent arena.
void GizBlowup_InitLOS(uintptr_t* cursor, uintptr_t* end);
// Player slot 0 or 1's block; null otherwise or before start-up.
BlowUpSightBlock* BlowUps_SightBlockForSlot(int32_t slot);
bool BlowUpSight_Get(const BlowUpSightBlock* block, int32_t index);
void BlowUpSight_Set(BlowUpSightBlock* block, int32_t index, bool on);

void BlowUps_UpdateLineOfSight(WorldInfo* world, GameObject* character);
void BlowUps_CheckProximity(WorldInfo* world, GameObject* character);
// Attacks and thrown weapons: the struck object or null.
BlowUp* BlowUps_HitInVolume(GameObject* character, const QoVec* points, int32_t count, float radius,
                            const QoVec* boxMin, const QoVec* boxMax, void* weapon, int32_t hitType,
                            void* context);
// The action search (masks are 64-bit blow-up flag masks).
BlowUp* BlowUps_FindActionTarget(GameObject* character, float range, float innerReach,
                                 float outerReach, int32_t searchType, uint64_t anyMask,
                                 uint64_t exactMask, uint64_t excludeMask, BlowUp* only);
// Arms the result list of the next BlowUps_FindActionTarget.
void BlowUps_ArmResultList(BlowUp** array, int32_t* count, int32_t capacity);
extern int32_t BlowUps_ActionNeedsTurn;
extern float BlowUps_ActionDistSq;

// The bolt hit operation of the kind (the swept search): BlowUp::Hit; 1
// when destroyed.
using BlowUpBoltHitFn = int32_t (*)(WorldInfo* world, BlowUp* b, const QoVec* boltPos, int32_t team,
                                    int32_t hitByte, Bolt* bolt);
extern BlowUpBoltHitFn BlowUps_BoltHit;
// The bolt system's hit hook (character, points, 1); null: none.
extern void (*BlowUps_BoltHitHook)(GameObject* character, const QoVec* points, int32_t n);

// What the sensing reads of characters and weapons beyond the character
// record (BlowUpSense.cpp): the character definitions do not carry these
// yet, so each answers the plain character's value (no override byte, no
// proximity locators, not a creature, no triggers-any-proximity or shiny
// ability, no standard anim); the weapon's type flags come from the item.
int32_t BlowUps_ProximityOverride(const GameObject* character);
// Fills up to `room` points and radii; the number filled.
int32_t BlowUps_ProximityLocators(const GameObject* character, QoVec* points, float* radii,
                                  int32_t room);
bool BlowUps_IsCreature(const GameObject* character);
bool BlowUps_TriggersAnyProximity(const GameObject* character);
bool BlowUps_HasShinyAbility(const GameObject* character);
bool BlowUps_HasStandardAnim(const GameObject* character, int16_t anim);
// Bit 0: the weapon's type may destroy shiny objects; bit 1: fire objects.
uint32_t BlowUps_WeaponFlags(const void* weapon);
// A weapon (a thrown item) turned away toward the point: recorded
// ("BlowUps_DeflectWeapon") until thrown items bounce off things.
void BlowUps_DeflectWeapon(void* weapon, const QoVec* toward);

void BlowUpResetForTests();
