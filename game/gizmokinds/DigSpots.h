// The dig-spot gizmo kind ("GizDig"): level objects buried in the ground
// (an animation set) that characters uncover stroke by stroke in the
// character state "DigIt". A normal spot moves its objects from their
// start pose to their end pose as its strokes add up; a mechanic spot plays
// its set toward the fraction of strokes done. Uncovered, it throws out its
// coins once.
//
// Outputs: "AtEnd", "NotAtStart", "AtStart". Progress: six arrays (active,
// visible, coins given, uncovered, the strokes done as bytes, finished).
//
// Gizmo and manager come from the framework pool. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GameAnimSet;
class GizBuildItArray;
struct GIZMO;
struct GameObject;
struct HintRecord;
struct PadInput;
struct WorldInfo;

// GizmoDig::options.
enum : uint32_t {
    kDigCoinsAgain = 0x1,    // the coins come again after a restart
    kDigStoredCentre = 0x4,  // the stored centre and radius hold
    kDigPlacedByMatrix = 0x8,
    kDigScaleReach = 0x10,  // the radius times the reach factor
};

// GizmoDig::stateFlags.
enum : uint32_t {
    kDigCoinsGiven = 0x10,
    kDigUncovered = 0x20,
    kDigCharacterAt = 0x40,
    kDigFinished = 0x80,
};

constexpr int32_t kDigSectionVersion = 23;
constexpr int32_t kDigInteractionKind = 33;
constexpr int32_t kDigExtraBytes = 204;

class GizmoDig : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoDig, g_frameworkPool)
    // Its own pieces array and its animation set go with it.
    ~GizmoDig() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void SetVisible(int on) override;
    void SetHiddenByCutscene(int on) override;
    void Init(WorldInfo* world) override;
    // Versions 20 to 23.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 23.
    int SaveData(GizSaveContext* context) override;
    void* UpdateBuildItArray(WorldInfo* world, void* array, int mode) override;
    int GetFocusPosition(QoVec* out) override;
    // Placed by a matrix: the centres at its translation, every object held
    // at it (and the linked gizmo with them); option 0x8.
    void SetMatrix(const QoMtx* matrix) override;
    // SetMatrix at the point, unturned.
    void MoveTo(const QoVec* point) override;
    // An instance of a template spot: its static objects and stored centre
    // moved from the template's set centre to its own place and heading.
    void UpdatePlacement() override;

    // Coins 1000, options 0, the coin throw, 3 strokes, no sound, speed 1.
    void SetDefaults(WorldInfo* world);
    // The end centre (pieces) or the centre of the set's bounds; 0 none.
    int32_t GetEndCentre(QoVec* out) const;
    // 1 when finished (or a null spot).
    int32_t IsDone() const;
    float Reach() const;
    // The dust rising from an unfinished spot this frame (ids of
    // Dig_DustIds; an id of -1 emits nothing).
    void EmitDust(float dt);

    QoVec storedCentre = {};
    GameAnimSet* animSet = nullptr;
    GizmoBase* linked = nullptr;
    char linkedName[32] = {};
    GizBuildItArray* pieces = nullptr;
    QoVec centre = {};
    QoVec endCentre = {};
    float radius = 0.70710677f;
    float reachFactor = 1.0f;
    float speed = 1.0f;
    uint32_t options = 0;  // kDig*
    float storedRadius = 1.0f;
    QoVec coinOffset = {};
    float coinThrow = 1.75f;
    uint16_t coinAngleX = 0;
    uint16_t coinAngleY = 0;
    int16_t kind = 0;  // 0 spade, 1 mechanic
    uint8_t required = 3;
    uint8_t done = 0;
    float progress = 0.0f;
    int16_t zone = -1;
    int16_t sound = -1;
    uint16_t soundSlot[2] = {};
    int16_t coinAmount = 1000;
    uint32_t stateFlags = 0;  // kDig*
};

class GizmoDigManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoDigManager, g_frameworkPool)
    GizmoDigManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    // In the builder's edit mode: the dust of the hidden spots that have
    // pieces.
    void EmitBuilderDust(WorldInfo* world, float dt);
    // Spots in visible zones.
    void Draw(WorldInfo* world, float dt) override;
    // The builder's preview: the set moved from its centre to the point at
    // the colour's alpha; 1 when drawn.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int angleY, int angleZ,
                   float scale, int colour, int word4, float value) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    void AfterLevelLoad(WorldInfo* world) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The nearest spot the character reaches: mode 3 visible, active,
    // unfinished; 2 every spot; else visible and active, and mode 1 also
    // skips finished spots and those a digger works. Kind filter -1 or 2
    // any, else that kind.
    GizmoDig* FindNearest(GameObject* character, int32_t mode, int32_t kindFilter);
};

GizmoManager* Dig_CreateManager(WorldInfo* world);
// Arrays 0 and 1 set, 2, 3 and 5 clear, 4 all 0.
void Dig_ResetProgress(WorldInfo* world, void* progress);
GizmoDig* GizmoDig_From(void* gizmo);
// The spot's state flags' low byte (bit 7: finished); 0 for anything but
// a spot.
uint8_t GizDig_StateByte(const GIZMO* dig);
GizmoDigManager* GizmoDig_GetManager(WorldInfo* world);
// A spot at the gizmo's place linked to it, named after `name`; null
// without a world, gizmo or manager.
GizmoDig* Digs_CreateFor(WorldInfo* world, const char* name, GizmoBase* gizmo);
GizmoDig* Digs_FindByName(WorldInfo* world, const char* name);
int32_t Digs_TotalCoins(WorldInfo* world);
int32_t Dig_HintTest(HintRecord* hint);

// The character side.
void Dig_UpdateCharacter(GameObject* character);
int32_t Dig_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                         float* rates);
float Dig_Rate(GameObject* character);
void Dig_PickMechanicAnim(GameObject* character);
void Dig_StrokeEffect(GameObject* character, int32_t effectId, int32_t partsId);

// The tapping values shared by every digger.
extern float Dig_TapAccumulator;
extern float Dig_Bonus;
// The effects of a stroke (-1 none).
extern int32_t Dig_DirtEffectId;
extern int32_t Dig_PartsId;
// The dust of the spots: the normal dust (twelve of sixteen picks), the
// variant dust used instead while a player character's type has ability bit
// 0x40000000, the four other normal ids, the mechanic dust and the mechanic
// spots' fixed effect. -1 none.
struct DigDustIds {
    int32_t dust = -1;
    int32_t variantDust = -1;
    int32_t others[4] = {-1, -1, -1, -1};
    int32_t mechanic = -1;
    int32_t mechanicFixed = -1;
};
extern DigDustIds Dig_DustIds;

void DigSpotsResetForTests();
