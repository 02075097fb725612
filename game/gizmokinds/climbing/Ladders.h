// The ladder gizmo kind ("Ladder"): a climbable ladder of 6 to 50 rungs one
// peg apart, drawn as a stack of the level's ladder pieces of its type (a
// bottom, a top and middle pieces of 8, 4, 2 and 1 rungs), with the output
// "Active", AI points and links, a build-it piece list, and the character
// state "Ladder" in which characters climb it.
//
// The unit also keeps a level's dynamic-light slots, reserved at the level
// load and cleared by the level update.
//
// Progress: two bit arrays (active, visible), one entry per ladder in list
// order.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class AIManager;
struct GizmoTypeDesc;
class GizBuildItArray;
class ZuboSpecial;
struct GameObject;
struct PadInput;

constexpr int32_t kLadderPieces = 6;  // bottom, top, 1, 2, 4 and 8 rungs
constexpr int32_t kLadderSectionVersion = 5;
constexpr int32_t kLadderMinRungs = 6;
constexpr int32_t kLadderMaxRungs = 50;
constexpr float kLadderRungSpacing = 0.0762f;
// The rungs of each piece.
extern const uint8_t kLadderPieceRungs[kLadderPieces];

struct LadderType {
    char name[16];  // "" ends a table
    const char* pieces[kLadderPieces];
    uint8_t index;  // its place in the registered table
};

// Registers a table ended by a record with an empty name (null or empty:
// none); numbers the records.
void LadderTypes_Register(LadderType* table);
// The registered type of that name (any case); null none.
LadderType* LadderTypes_Find(const char* name);
int32_t LadderTypes_Count();
// The game's table: the one "default" type.
extern LadderType LadderTypes_Default[2];

// GizmoLadder::ladderFlags.
enum : uint8_t {
    kLadderDrawn = 0x1,  // clear: climbable but invisible
};

// GameObject::ladderClimbBits.
enum : uint32_t {
    kLadderClimbMounted = 0x200,  // stepped on from the ground
    kLadderClimbToppedOut = 0x40000,
    kLadderClimbUp = 0x2000000,
    kLadderClimbDown = 0x4000000,
};
// GameObject::ladderActionBits.
enum : uint32_t {
    kLadderLetGoLock = 0x1,
    kLadderJumpedOff = 0x400000,
};
// GameObject::ladderForced.
enum : uint8_t {
    kLadderForceUp = 0x1,
    kLadderForceDown = 0x2,
};
// The AI action kind of ladder climbing.
constexpr uint8_t kLadderAIAction = 14;

// Where the stacked pieces go: the piece index and the rungs below it, from
// the bottom up; the number placed (at most kLadderMaxStack).
constexpr int32_t kLadderMaxStack = 40;
struct LadderStackEntry {
    uint8_t piece;
    int32_t rungsBelow;
};
int32_t Ladder_Stack(int32_t rungs, LadderStackEntry* out, int32_t max);

class GizmoLadder : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLadder, g_frameworkPool)

    int GetOutputCount() override;
    // 1 while visible and active.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void SetVisible(int on) override;
    // The type by name, visible and active, the height.
    void Init(WorldInfo* world) override;
    // Versions 1 to 5; 1 from version 3 on (the common part follows).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int version) override;
    void SaveInstanceData(GizSaveContext* context) override;
    int IsHeightAdjustable() override;
    void* UpdateBuildItArray(WorldInfo* world, void* array, int mode) override;
    int AdjustParamAnalog(void* input) override;
    int GetParamCount() override;
    int GetDefaultParam() override;
    int GetParamHandle(int index, QoVec* out) override;
    const char* GetParamName(int index) override;
    float GetParamValue(int index) override;
    // Index 0: the rungs, the value truncated and kept as it is.
    void SetParamValue(int index, float value) override;
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;

    // The ladder's pieces into the array (null: only their count).
    int32_t BuildPieces(WorldInfo* world, GizBuildItArray* array, int32_t mode);

    char typeName[16] = {};
    LadderType* type = nullptr;
    uint8_t rungs = kLadderMinRungs;
    uint8_t ladderFlags = kLadderDrawn;
    float height = kLadderMinRungs * kLadderRungSpacing;
    float appearScale = 1.0f;
};

class GizmoLadderManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLadderManager, g_frameworkPool)
    GizmoLadderManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    ~GizmoLadderManager() override;

    // Attachments and the grow-in.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void OnSceneReset(void* aiManager) override;
    void OnSceneLinked(void* aiManager) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The ladder nearest the point (ties keep the earlier), with a character
    // only one whose span holds the character's top, measured from where
    // the character would stand; onlyUsable skips ladders not visible and
    // active. *distanceSqr gets the best squared distance (1e9 none),
    // *closest the ladder's point.
    GizmoLadder* FindNearest(const QoVec* point, GameObject* character, float* distanceSqr,
                             QoVec* closest, int32_t onlyUsable);
    // The piece of a type (null when the level lacks it).
    ZuboSpecial* Piece(int32_t typeIndex, int32_t piece) const;
    // The level builder's placement preview of a ladder: its pieces stacked
    // at the position along the up axis of the three angles (z, then x,
    // then y), height rungs (the ladder's own when 0 or less), drawn faded
    // by the colour's top byte. 0 without the pieces or the ladder's type,
    // else 1; the scale and the flag are not used.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t angleY,
                    uint16_t angleZ, float scale, uint32_t colour, int flag, float height);

    ZuboSpecial** pieces = nullptr;  // type count x 6
    int32_t pieceCount = 0;
    int32_t growFlag = 0;
    AIManager* ai = nullptr;
};

GizmoLadder* GizmoLadder_From(void* gizmo);
GizmoLadderManager* GizmoLadder_GetManager(WorldInfo* world);

// The climbing.
void Ladder_UpdateCharacter(WorldInfo* world, GameObject* character, const PadInput* input);
// The state's control: toward the spot in front of the ladder, up or down
// at the anim's speed; rates 10; 7 (0 without a ladder).
int32_t Ladder_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);

// ---- The level's dynamic-light slots ----
struct DynamicLights {
    void** slots;
    uint8_t capacity;
    int8_t count;
    uint8_t flag;
};
// The record and n slots from the level arena (zeroed, 16-byte aligned);
// null for a null or zero argument or a short arena.
DynamicLights* DynamicLights_ReserveBufferSpace(uintptr_t* cursor, uintptr_t* end, int32_t n);
// Deletes the lights of the slots through DynamicLights_DeleteLight (by
// default the dynamic-light class's deletion through the class registry;
// null: the slot is only cleared); count and flag 0.
void DynamicLights_DeleteAll(DynamicLights* lights);
extern void (*DynamicLights_DeleteLight)(void* light);
// Clears the flag byte of the first count lights (through
// DynamicLights_ClearLightFlag; null: none) and the record's flag; the
// slots visited.
int32_t DynamicLights_ClearFlags(DynamicLights* lights);
extern void (*DynamicLights_ClearLightFlag)(void* light);

// The level update's step and the level end's reset of the ladders.
void Ladders_Update(WorldInfo* world);
void Ladders_Reset(WorldInfo* world);

GizmoManager* GizmoLadderManager_Create(WorldInfo* world);
GizmoManager* GizmoLadderManager_CreateGrowing(WorldInfo* world);
void GizmoLadder_ResetProgress(WorldInfo* world, void* progress);
void GizmoLadder_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizmoLadder_DescribeGrowing(int32_t kind, GizmoTypeDesc* desc);
void LaddersResetForTests();
