// The security-door gizmo kind ("SecurityDoor"): a door frame with two
// hatches and two leaves, made of the level objects its door type names
// (SecurityDoorTypes.h). A character who comes near opens the hatch; one
// who presses the use button at the stand point is let in when it has
// access (its access mask, the bypass ability, its hat, or the level's key
// item at a red-slab door), and the leaves open; else it is refused. The
// user stands in the character state "Security" while the door runs.
//
// Outputs: "Finished", "Failed Entry", "Entry Granted". Progress: three bit
// arrays (active, visible, opened), one entry per door in list order.
//
// Gizmo and manager come from the framework pool and go back to it with
// their own class size. Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct CharModel;
struct GameObject;
struct HintRecord;
struct PadInput;
struct SecurityDoorType;
struct WorldInfo;
class ZuboSpecial;

// The door states.
enum : int16_t {
    kSecurityDoorClosed = 0,
    kSecurityDoorHatchOpening = 1,
    kSecurityDoorHatchOpen = 2,
    kSecurityDoorGranted = 3,
    kSecurityDoorRefused = 4,
    kSecurityDoorDoorsOpening = 5,
    kSecurityDoorHatchClose = 6,
    kSecurityDoorHatchClosing = 7,
    kSecurityDoorFinished = 8,
    kSecurityDoorOutPhase = 9,
    kSecurityDoorFading = 11,
};

// GizmoSecurityDoor::doorFlags.
enum : uint16_t {
    kSecurityDoorOpened = 0x1,
    kSecurityDoorDrawn = 0x2,
    kSecurityDoorRewardPending = 0x4,
    kSecurityDoorRewardGiven = 0x8,
    kSecurityDoorNear = 0x20,
    kSecurityDoorNearAccess = 0x40,
    kSecurityDoorPlayerUser = 0x80,
    kSecurityDoorGuardIdle = 0x100,
    kSecurityDoorGuardOpenAnims = 0x200,
    kSecurityDoorGuardNo = 0x400,
    kSecurityDoorGuardIdle2 = 0x800,
    kSecurityDoorGuardIn = 0x1000,
    kSecurityDoorGuardOut = 0x2000,
    kSecurityDoorGuardShown = 0x4000,
    kSecurityDoorLocatorValid = 0x8000,
};

constexpr int32_t kSecurityDoorSectionVersion = 6;
constexpr int32_t kSecurityDoorModels = 5;  // frame, left and right hatch, left and right leaf

class GizmoSecurityDoor : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSecurityDoor, g_frameworkPool)
    // Frees the guard's instance.
    ~GizmoSecurityDoor() override;

    // 3.
    int GetOutputCount() override;
    // 0 opened and Finished; 1 Refused; 2 opened. The force is ignored.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // On restarts the door (Init); 0 when switched off.
    int SetActive(int on) override;
    void SetVisible(int on) override;
    // Closed, the stand point on the ground, the models placed at 1.0.
    void Init(WorldInfo* world) override;
    // Versions 5 and 6 load; older ones read the door's own part and fail.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 6.
    int SaveData(GizSaveContext* context) override;

    // Every field of the source but the base fields and the frame object.
    void CopyFrom(const GizmoSecurityDoor* source);
    // The heading and position: the door's, or its linked special's.
    void GetBaseTransform(uint16_t* heading, QoVec* position) const;
    // The five model matrices at the hatch and door animation times.
    void PlaceModels(WorldInfo* world, float hatchTime, float doorTime);
    // 1 when the character may pass.
    int32_t HasAccess(GameObject* character) const;
    // The guard's answer, the user's try animation and whether it can use
    // the door.
    bool PickAnims(GameObject* character, int32_t guardRequired, int32_t* guardAnswer,
                   int32_t* userAnim) const;
    // The character tries the door.
    void TryUse(GameObject* character);
    // The coin reward of a red-slab door, once.
    void SpawnReward();
    const SecurityDoorType* Type() const;

    QoMtx models[kSecurityDoorModels] = {};
    GameObject* user = nullptr;
    uint16_t doorFlags = 0;  // kSecurityDoor*
    int16_t state = kSecurityDoorClosed;
    QoVec standPoint = {};
    QoVec guardLocator = {};
    uint16_t groundAngleX = 0;
    uint16_t groundAngleZ = 0;
    float animTime = 1.0f;
    int32_t guardAnim = -1;  // the guard animation the door asks for
    // The guard: its entry's model and the door's own instance of it, played
    // by the door's player (no instance: no guard is shown or waited for).
    CharModel* guardModel = nullptr;
    CharAnimPlayer guardPlayer = {};
    int16_t guardType = -1;
    int8_t doorType = 0;
    float markerAlpha = 0.0f;
    QoHSpecial linkedSpecial = {};
    ZuboSpecial* frameObject = nullptr;
};

class GizmoSecurityDoorManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSecurityDoorManager, g_frameworkPool)

    GizmoSecurityDoorManager(WorldInfo* world, uint16_t kindIndex)
        : GizmoManager(world, kindIndex) {}

    // Clears the near bits before the characters.
    void Update(WorldInfo* world, float dt) override;
    // The door sequence.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // The types' lengths and sounds for the level, then every door's Init
    // and saved bits.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    // A new door at the position and heading: visible, active, type 0.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
    // Frees the door's guard instance.
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    // The builder's preview: the frame at the point turned by the heading,
    // at the colour's alpha; 1, or 0 without a frame object.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw, int angleZ,
                   float scale, int colour, int word4, float value) override;

    // The nearest door to the point: with a character only visible, active,
    // unopened doors, measured to their stand points; of the type (-1 any)
    // and not of the excluded type (-1 none). Squared distance, 1e9 none.
    GizmoSecurityDoor* FindNearest(WorldInfo* world, const QoVec* point, GameObject* character,
                                   float* distanceSqr, int32_t type, int32_t excludedType);
    // Plays the open sound of the door once until a door stands open again.
    void PlayOpenSound(GizmoSecurityDoor* door);

    uint8_t openSoundReady = 1;
};

// The registry index of the security-door kind (-1 until the kind
// registers; the kind's describe function sets it).
extern int32_t SecurityDoors_KindIndex;
// The kind's manager factory: a new manager of SecurityDoors_KindIndex for
// the world; null when the pool has no room.
GizmoManager* SecurityDoor_CreateManager(WorldInfo* world);
// Progress defaults: arrays 0 and 1 set, 2 clear.
void SecurityDoor_ResetProgress(WorldInfo* world, void* progress);
// The level's slot record: {slots, count}, made when the level allows
// security doors; null otherwise.
struct SecurityDoorSlots {
    GizmoSecurityDoor* slots;
    int32_t count;
};
void* SecurityDoor_CreateLevelExtra(WorldInfo* world);
extern SecurityDoorSlots* SecurityDoor_LevelSlots;

// The door a gizmo is; null for anything else.
GizmoSecurityDoor* GizmoSecurityDoor_From(void* gizmo);
GizmoSecurityDoorManager* GizmoSecurityDoor_GetManager(WorldInfo* world);
GizmoSecurityDoor* SecurityDoors_FindNearest(WorldInfo* world, const QoVec* point,
                                             GameObject* character, float* distanceSqr,
                                             int32_t type, int32_t excludedType);

// The per-frame character routine.
void SecurityDoor_UpdateCharacter(WorldInfo* world, GameObject* character);
// The "Security" state's control: to the stand point; 0 without a door.
int32_t SecurityDoor_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                  float speed, float* rates);
// The character is let go: its door closes again.
void SecurityDoor_ReleaseCharacter(GameObject* character);
// 1 when the character carries the key item within reach of a red-slab door.
int32_t SecurityDoor_ItemDoorInReach(WorldInfo* world, GameObject* character);
// Whether the hat the character wears is of a type whose access mask opens
// doors of the named type (false for a name no type has).
bool SecurityDoor_DisguiseOpens(const GameObject* character, const char* typeName);
// The access hints (43 and 44).
int32_t SecurityDoor_HintTest(HintRecord* hint);

// The default door type: the first "redslab" type, -1 none.
extern int32_t SecurityDoor_DefaultType;
// Sets the default type to -1, then, when a type table is loaded, to the
// first type in file order with the "redslab" flag.
void SecurityDoor_FindDefaultType();
// The level's key item (the gizmo a red-slab door takes), null none; and the
// one last remembered at a red-slab door.
extern GizmoBase* SecurityDoor_LevelKeyItem;
extern GizmoBase* SecurityDoor_KeyItem;
// The door-hint id the access hints compare (-1: none).
extern int32_t SecurityDoor_HintId;

void HatchwayResetForTests();
