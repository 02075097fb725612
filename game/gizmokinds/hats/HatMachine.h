// The wardrobe gizmo kind ("HatMachine"): a player character that walks up
// to a wardrobe and presses use steps in, the doors open and close with
// three sounds, and it comes out wearing another hat: ear muffs (one of
// four "Muffs" models), its own alternative hat, or none.
//
// The kind supplies the character state "HatMachine" (its control pulls
// the character to the wardrobe's use point) and the per-frame character
// routine that offers, starts and runs a use.
//
// Progress: two bit arrays (active, visible), one entry per wardrobe in
// list order.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GameObject;
struct PadInput;
class ZuboSpecial;

// GizmoHatMachine::hatKind.
enum : uint8_t {
    kHatKindNone = 0,      // takes the hat off
    kHatKindAlt = 11,      // the character's alternative hat
    kHatKindMuffs = 12,    // ear muffs
    kHatKindRefuse = 255,  // the wardrobe refuses use
};

// GizmoHatMachine::usePhase.
enum : uint8_t {
    kHatPhaseIdle = 0,
    kHatPhaseSteppedIn = 1,
    kHatPhaseInUse = 2,
    kHatPhaseChanged = 3,
};

// GizmoHatMachine::wardrobeFlags.
enum : uint8_t {
    kHatMachineBusy = 0x1,
    kHatMachineFinished = 0x2,  // the "Finished" output
    kHatMachineHideMarker = 0x8,
};

// The wardrobe's sounds in the order they play, and the body frames they
// play at.
constexpr int32_t kHatMachineSounds = 3;
extern const char* const kHatMachineSoundNames[kHatMachineSounds];
constexpr float kHatMachineSoundFrames[kHatMachineSounds] = {20.0f, 61.0f, 113.0f};

constexpr int32_t kHatMachineSectionVersion = 8;
constexpr int32_t kHatMachineEnterAnim = 491;
constexpr int32_t kHatMachineExitAnim = 492;
// The interaction kind of a wardrobe offered to a character.
constexpr int32_t kHatMachineInteractionKind = 44;
// Flag word 1 of the costume: the second set of muffs.
constexpr uint32_t kCharFlag1SecondMuffs = 0x20000;
// The ground at the stand point when there is none.
constexpr float kHatMachineNoGround = 2000000.0f;
// The body's special name and the two door specials' entries of the
// world's special table.
constexpr const char* kHatMachineBodyName = "Wardrobe";
constexpr int32_t kHatMachineDoorSpecials[2] = {70, 71};

class GizmoHatMachine : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoHatMachine, g_frameworkPool)

    // 1.
    int GetOutputCount() override;
    // The finished bit.
    int GetOutput(int index, int force) override;
    // "Finished" for output 0, else null.
    const char* GetOutputName(int index) override;
    // On runs Init with the current world and answers it (0); off answers 0.
    int SetActive(int on) override;
    // The body is shown or hidden with it.
    void SetVisible(int on) override;
    // Stand point, use point and ground tilt from the ground below; visible,
    // active, idle; the world matrix.
    void Init(WorldInfo* world) override;
    // Versions 1 to 8 (1 for 7 and 8, so the common fields follow; else 0).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 8; 1.
    int SaveData(GizSaveContext* context) override;

    QoMtx worldMatrix = {};
    uint8_t hatKind = kHatKindNone;
    uint8_t usePhase = kHatPhaseIdle;
    uint8_t reservedByte = 114;  // read from versions 3 to 5, never used
    uint8_t wardrobeFlags = 0;   // kHatMachine*
    QoVec standPoint = {};
    QoVec useOffset = {0.0f, 0.0f, -0.38f};
    uint16_t tiltX = 0;
    uint16_t tiltZ = 0;
    float useScale = 1.0f;
    float animTime = 0.0f;
    float glow = 0.0f;
    uint8_t soundsPlayed[kHatMachineSounds] = {};
    ZuboSpecial* body = nullptr;
};

class GizmoHatMachineManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoHatMachineManager, g_frameworkPool)
    GizmoHatMachineManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The sounds and the glow.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The use markers, the doors and the body.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// The use point: the position's x and z plus the use offset turned by the
// yaw, at the offset's y (the ground height + 0.005 after Init).
QoVec HatMachine_GetUsePoint(const GizmoHatMachine* wardrobe);
// The muffs model a random number picks (its low three bits): 0-2
// "Muffs1", 3-5 "Muffs2", 6 "Muffs3", 7 "Muffs4"; the second set turns
// 0-2 into 3-5, the first set 3-5 into 0-2.
const char* HatMachine_MuffsName(int32_t random, bool secondSet);
// The body's frame of the current use: seconds x the body's rate x 60 (0
// without a body).
float HatMachine_BodyFrame(const GizmoHatMachine* wardrobe);
// The kind's manager in the world's gizmo set; null none.
GizmoHatMachineManager* HatMachine_GetManager(WorldInfo* world);
// The nearest wardrobe (strictly nearer wins) and its squared distance
// (1.0e9 when none). With a character only active, visible wardrobes that
// are neither busy nor finished and stand on ground count, measured to
// their use point; without one every wardrobe, measured to its position.
GizmoHatMachine* HatMachine_FindNearest(WorldInfo* world, const QoVec* position,
                                        GameObject* character, float* distanceSqr);
// The per-frame character routine: the hat's expiry, the offer, the start
// (use pressed, or the control request) and the use.
void HatMachine_CharacterUpdate(WorldInfo* world, GameObject* character, uint32_t usePressed);
// The "HatMachine" state's control: unless the character's movement is
// locked its x and z velocity pull it to the use point; 1.
int32_t HatMachine_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                float speed, float* rates);
// A character wearing muffs that fears kind 0x1 fears every kind but that
// one: the mask becomes -2.
void HatMachine_MuffsPhobiaMask(const GameObject* character, int32_t* mask);
// The busy bit.
int32_t HatMachine_IsBusy(const GizmoHatMachine* wardrobe);

// The kind's manager and progress defaults (both items all ones); its
// describe function is HatMachine_Describe (game/gizmokinds/GizDescribe.h).
GizmoManager* HatMachine_CreateManager(WorldInfo* world);
void HatMachine_InitProgress(WorldInfo* world, void* progress);

// The game-wide hat time (0, as the game leaves it: hats never expire) and
// the hat-off effect type.
void HatMachineSetHatTimeForTests(float seconds, int32_t effectType);
void HatMachineResetForTests();
