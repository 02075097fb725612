// The puzzle gizmo kind ("GizPuzzle"): a wall panel of tiles that first
// lights a random sequence of four tiles; the player at the panel must then
// select the same tiles in the same order, on a 3x3 grid (type 1) or a 2x2
// grid (type 2). A wrong tile restarts the show; the last right one
// completes the puzzle, which then turns inactive with its output "Solved"
// on. A puzzle made at run time starts as type 0, which the action button
// does nothing for and which is never solved.
//
// Progress: two bit arrays (active, visible), one entry per puzzle.
//
// Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GizmoTypeDesc;
struct PadInput;

// GizmoPuzzle::puzzleFlags: the type in the low 4 bits, the sequence length
// in bits 4 to 7, then the run-time bits.
enum : uint16_t {
    kPuzzleTypeMask = 0xF,
    kPuzzleSolved = 0x100,
    kPuzzleLastRight = 0x200,
    kPuzzleWrong = 0x400,
    kPuzzleShowing = 0x800,
    kPuzzleCompleted = 0x1000,
    kPuzzlePausing = 0x2000,
};

constexpr int32_t kPuzzleSectionVersion = 5;
constexpr int32_t kPuzzleSequenceLength = 4;
constexpr int32_t kPuzzleInteractionKind = 35;
// Buttons of the pad's held mask at the panel, and its directions.
constexpr uint32_t kPuzzleButtonFire = 0x80;
constexpr uint32_t kPuzzleButtonAction = 0x40;
constexpr uint32_t kPuzzleButtonCancel = 0x10;
// The puzzle tool: the item mask and the capability a user needs.
constexpr uint32_t kPuzzleTool = 0x800;
// Game sounds: a light of the show, a right tile, a wrong one, the last
// right one, a cursor move.
enum : int32_t {
    kPuzzleSoundLight = 171,
    kPuzzleSoundGood = 172,
    kPuzzleSoundBad = 173,
    kPuzzleSoundComplete = 174,
    kPuzzleSoundCursor = 175,
};
// The shared special objects: "Ac_1" to "Ac_9", "Ac_Target", "Ac_Glow".
constexpr int32_t kPuzzleSpecials = 11;

class GizmoPuzzle : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPuzzle, g_frameworkPool)

    int GetOutputCount() override;
    // The solved bit.
    int GetOutput(int index, int force) override;
    // "Solved".
    const char* GetOutputName(int index) override;
    // Snaps the stand point to the ground; types 1 and 2 draw a new
    // sequence and start its show.
    void Init(WorldInfo* world) override;
    // Version 5; older records have no type part (0).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    // The stand and board points from the position and the heading.
    void UpdatePlacement() override;

    QoVec boardMin = {};
    QoVec boardMax = {};
    QoVec standPoint = {};
    QoVec boardPoint = {};
    float scale = 0.25f;
    float timer = 0.0f;
    QoVec standOffset = {};
    QoVec boardOffset = {};
    uint16_t puzzleFlags = 0x40;  // type 0, a sequence of 4
    uint16_t litMask = 0;
    uint16_t doneMask = 0;
    int16_t groundTilt[2] = {};
    uint8_t cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t storedLayouts[3][9] = {};
    uint8_t sequence[kPuzzleSequenceLength] = {};
    int8_t emptyCell = 8;
    uint8_t step = 255;  // the index into the sequence; 255 not started
    int8_t cursorColumn = 1;
    int8_t cursorRow = 1;
    int8_t movingFrom = 0;
    int8_t movingTile = 0;
};

class GizmoPuzzleManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoPuzzleManager, g_frameworkPool)
    GizmoPuzzleManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The stand and board points of every visible puzzle follow its
    // position, heading and attachment.
    void PostUpdate(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Looks up the shared specials.
    void ResetForLoad(WorldInfo* world) override;
    // Every puzzle of a type other than 2 becomes type 1.
    void PostLoad(WorldInfo* world) override;
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    // The tiles of every visible puzzle on its grid (a sliding board the
    // tile each cell holds), the glow over lit cells and the target over the
    // cursor's.
    void Draw(WorldInfo* world, float dt) override;
    // The builder's preview: the nine tiles on the 3x3 grid at the point and
    // angles; 1 when any was drawn.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t yaw,
                    uint16_t angleZ);
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    QoHSpecial specials[kPuzzleSpecials] = {};  // cleared when missing
};

GizmoPuzzle* GizmoPuzzle_From(void* gizmo);
GizmoPuzzleManager* GizmoPuzzle_GetManager(WorldInfo* world);
// The type (low 4 bits of the flags).
int32_t GizmoPuzzle_Type(const GizmoPuzzle* puzzle);
// A tile's matrix on the board: the cell's column and row offsets of one
// tile size about the grid's middle (row 0 on top), turned by the angles and
// placed at the point. 0 for a cell outside the grid.
int32_t GizmoPuzzle_TileMatrix(const GizmoPuzzle* puzzle, int32_t cell, int32_t gridSize,
                               const QoVec* tileSize, const QoVec* at, uint16_t angleX,
                               uint16_t yaw, uint16_t angleZ, QoMtx* out);
// The cell under the cursor: row x 3 + column, or column + row x 2 for type 2.
int32_t GizmoPuzzle_CursorCell(const GizmoPuzzle* puzzle);
// A press of the fire or action button at the panel (types 1 and 2 with the
// timer at 0): the cursor's cell against the sequence's current step.
void GizmoPuzzle_Press(GizmoPuzzle* puzzle);
// A frame without a press: the show, the cursor and the timers. directions:
// the pad bits of the stick's directions this frame.
void GizmoPuzzle_Step(GizmoPuzzle* puzzle, uint32_t directions, float dt);
// Back to the start of the show, for the next visit.
void GizmoPuzzle_ResetForVisit(GizmoPuzzle* puzzle);

// The nearest visible, active, unsolved puzzle whose stand point is within
// 0.6 in height and 2.5 x the character's radius across of the character;
// null when none.
GizmoPuzzle* GizmoPuzzles_FindNear(GameObject* character);
// The puzzle nearest the point, its squared distance (1e9 when none) and its
// position.
GizmoPuzzle* GizmoPuzzles_FindNearest(const QoVec* point, float* distanceSqr, QoVec* position);
// The per-frame use of a panel by a player character (the character
// control's object hooks).
void GizmoPuzzle_CharacterUse(GameObject* character, uint32_t pressed);
void GizmoPuzzles_CharacterUse(GameObject* character, uint32_t pressed);
// The "GizPuzzle" state's control: steers the character to the stand point
// (gain 5); 0 when it uses no puzzle.
int32_t GizPuzzle_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                               float* rates);

GizmoManager* GizmoPuzzleManager_Create(WorldInfo* world);
void GizmoPuzzle_ResetProgress(WorldInfo* world, void* progress);
void GizmoPuzzle_Describe(int32_t kind, GizmoTypeDesc* desc);
// The shared mask of the show's lights whose sound has played.
void GizmoPuzzleResetForTests();
