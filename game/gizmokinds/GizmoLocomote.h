// The locomote gizmo kind ("GizLocomote"): a slab-building puzzle. Its
// loose building pieces (level objects with physics bodies) are lifted one
// at a time by a character's magic (the character state "StackEm") and
// steered with the stick through the manager's MagicMover, to click their
// sockets onto the pegs of a base plate or of other pieces (a glue joint,
// ZuboPegJoin, then holds them), to go into plugs, or to be set back on
// their marked places. Pieces that leave the play box respawn.
//
// Outputs "Complete", "Piece 1 Complete" .. "Piece 6 Complete",
// "BeingUsed". Progress: active bits, visible bits and a byte per locomote
// of its corrected or plugged pieces.
//
// Gizmo, manager and peg points come from the framework pool; the glue
// joints from the physics pool under the physics lock. Game
// thread only. Only game variants 1 and 3 register the kind; without its
// manager every hook here does nothing.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/MagicMover.h"

#include <cstdint>

class Entity;
class GameAnimObj;
class GameAnimSet;
class GlueJoint;
class PholmWorld;
struct GIZMO;
struct GameObject;
struct GizmoTypeDesc;
struct PadInput;
struct WorldInfo;

constexpr int32_t kLocomoteSectionVersion = 4;
constexpr int32_t kLocomoteInteractionKind = 6;  // "GLOW_MAGIC_LOCOMOTE"
constexpr int32_t kLocomotePegsMax = 32;
constexpr int32_t kLocomotePlatePegsMax = 256;
constexpr int32_t kLocomoteClickSfx = 268;

// GizmoLocomote::options.
enum : uint16_t {
    kLocomoteOffWhenComplete = 0x0001,
    kLocomotePluggedAtPlace = 0x0002,
    kLocomoteFindFreePlace = 0x0040,
    kLocomoteRespawnOutside = 0x0100,
    kLocomoteOriginAtPlate = 0x0200,
    kLocomoteCorrectMode = 0x0400,
    kLocomoteClampToBox = 0x0800,
    kLocomoteHidePluggedMarker = 0x1000,
    kLocomoteClickedComplete = 0x2000,
    kLocomotePluggedInPlay = 0x4000,
    kLocomoteLiftStoodOn = 0x8000,
};

// Piece states.
enum : int32_t {
    kPieceIdle = 0,
    kPieceLevitate = 1,
    kPieceClicking = 2,
    kPieceClicked = 3,
    kPieceGlued = 4,
    kPieceCorrecting = 5,
    kPieceCorrected = 6,
    kPieceOutOfBounds = 7,
    kPieceRespawn = 8,
    kPieceRespawnWait = 9,
    kPiecePlugged = 10,
    kPieceStateCount = 11,
};
// The states' names as the debug display shows them.
extern const char* const LocomotePiece_StateNames[kPieceStateCount];

// LocomotePiece::pieceFlags.
enum : uint16_t {
    kPieceClickFromBelow = 0x1,
    kPiecePressDown = 0x2,
    kPiecePullUp = 0x4,
    kPiecePegsBuilt = 0x8,
};

// A peg (kind 0) on top of an object or a socket (kind 1) underneath, in
// the object's own space.
struct ZuboPegPoint {
    FRAMEWORK_CLASS_ALLOCATION(ZuboPegPoint, g_frameworkPool)
    QoVec position;
    int32_t word;
    int32_t kind;
};

// The per-object data of a locomote's pieces.
struct LocomotePiece {
    QoMtx startMatrix;  // its marked place
    QoVec4 push;        // extra velocity handed to the mover
    ZuboPegPoint* pegs[kLocomotePegsMax];
    ZuboPegPoint* sockets[kLocomotePegsMax];
    int32_t state;  // kPiece*
    MagicMoverTarget target;
    float stateTime;
    float speedRatio;
    float selectFade;
    QoVec4 clickTarget;  // world point the socket must reach
    QoVec4 clickSource;  // the clicking socket (piece space)
    GameAnimObj* clickPartner;
    GameAnimObj* joinPartner;
    GameAnimObj* joinedTo;
    uint16_t plugMask;
    uint16_t pieceFlags;  // kPiece*
};
// The per-object data of base plates.
struct LocomotePlate {
    uint32_t flags;  // bit 0: pegs built
    ZuboPegPoint* pegs[kLocomotePlatePegsMax];
};

class GizmoLocomote;
class GizmoLocomoteManager;

// The glue joint that holds two objects together.
class ZuboPegJoin {
public:
    FRAMEWORK_CLASS_ALLOCATION(ZuboPegJoin, g_frameworkPool)
    // Takes the joint (from the physics pool) into its keeping.
    ZuboPegJoin(GlueJoint* joint, PholmWorld* world, GameAnimObj* a, GameAnimObj* b);
    // Takes the joint out of its world and returns it to the pool.
    virtual ~ZuboPegJoin();
    ZuboPegJoin(const ZuboPegJoin&) = delete;
    ZuboPegJoin& operator=(const ZuboPegJoin&) = delete;

    GlueJoint* joint = nullptr;
    PholmWorld* world = nullptr;
    GameAnimObj* a = nullptr;
    GameAnimObj* b = nullptr;
    ZuboPegJoin* next = nullptr;
};

class GizmoLocomote : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLocomote, g_frameworkPool)
    // Frees the joins, the peg points and the three sets.
    ~GizmoLocomote() override;

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    int SetActive(int on) override;
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    // Versions 0 to 4.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 4.
    int SaveData(GizSaveContext* context) override;

    void SetDefaults();
    int32_t IsComplete() const;
    int32_t PieceCount() const;
    GameAnimObj* PieceAt(int32_t index) const;
    // Rotation about Y by yaw, translation position + offset (or the first
    // base plate's position with option 0x0200).
    void GetFrameMatrix(QoMtx* out) const;
    // The point between the mover's point and the piece at the piece's
    // selection fade.
    void GetFocusPoint(GameAnimObj* piece, QoVec* out) const;
    // The piece the character faces (cosine at least 0.2617994), or null.
    GameAnimObj* PickPiece(GameObject* character);

    // ---- The pieces ----
    void UpdatePieces(PholmWorld* world, float dt);
    void BuildPegs();
    void SetPieceState(GameAnimObj* piece, int32_t state, PholmWorld* world);
    // A glue joint between the two objects' bodies at the matrix; 1 made.
    int32_t Join(GameAnimObj* piece, GameAnimObj* other, const QoMtx* matrix, PholmWorld* world);
    void Unjoin(GameAnimObj* piece, PholmWorld* world);
    void UnjoinPair(GameAnimObj* piece, GameAnimObj* other, PholmWorld* world);
    // The joins a piece has (either end).
    int32_t JoinCount(const GameAnimObj* piece) const;
    void RefreshJoins(GameAnimObj* piece);
    int32_t IsAtMarkedPlace(GameAnimObj* piece) const;
    void OnPieceHit(GameAnimObj* object, PholmWorld* world, const QoVec* hitDirection);
    void DrawDebug();

    GizmoLocomoteManager* owner = nullptr;  // the manager
    GameAnimSet* pieces = nullptr;
    GameAnimSet* basePlates = nullptr;
    GameAnimSet* extraBasePlates = nullptr;
    uint16_t pieceCount = 0;
    GameAnimObj* currentPiece = nullptr;
    uint8_t plane = 1;
    int16_t yaw = 0x4000;
    float useRange = 2.0f;
    float extentX = 1.1f;
    float extentY = 2.0f;
    float extentZ = 0.5f;
    uint16_t options = 0x1B20;
    int32_t releaseRequest = 0;
    float extraValue = 1.0f;
    ZuboPegJoin* joins = nullptr;
    QoVec offset = {};

private:
    void piecesStep(GameAnimObj* m, PholmWorld* world, float dt);
    int32_t tryClick(GameAnimObj* m, LocomotePiece* p, bool fromBelow);
    void endAllPieces(PholmWorld* world);
    void findFreePlace(GameAnimObj* m, QoMtx* place, GameAnimObj** onto);
};

class GizmoLocomoteManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLocomoteManager, g_frameworkPool)
    GizmoLocomoteManager(WorldInfo* world, uint16_t kind);

    void Update(WorldInfo* world, float dt) override;
    // The mover's step, then every locomote's piece pass.
    void PostUpdate(WorldInfo* world, float dt) override;
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    void AfterLevelLoad(WorldInfo* world) override;
    void OnSceneLinked(void* aiManager) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;

    GizmoLocomote* FindByPiece(const GameAnimObj* piece);
    // The locomote and piece the character would lift; null none.
    GizmoLocomote* FindForCharacter(GameObject* character, GameAnimObj** outPiece);
    // One frame of levitating the character's target piece.
    void ControlPiece(GameObject* character);
    // The mover's world point for a character with a target piece; 0 none.
    int32_t GetMoverPoint(GameObject* character, QoVec* out);

    MagicMover mover;
    MagicMoverFrame frame = {};
    float marginX = 0.1f, marginY = 0.1f, marginZ = 0.1f;
    int32_t planeWord = 0;
    float ramp = 0.0f;       // 0 to 1 over a second while the mover is held
    float rampStart = 0.0f;  // the follow speed the ramp starts from
};

void GizmoLocomote_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoLocomote_CreateManager(WorldInfo* world);
// Items 0 and 1 all set, item 2 all 0.
void GizmoLocomote_ResetProgress(WorldInfo* world, void* progress);
GizmoLocomoteManager* GizLocomote_GetManager(WorldInfo* world);
GizmoLocomote* GizmoLocomote_From(void* gizmo);

// The character side.
void GizmoLocomote_UpdateCharacter(GameObject* character);
// 1 when the character levitates a piece of that locomote.
int32_t GizmoLocomote_IsLevitating(const GameObject* character, const GizmoLocomote* locomote);
// Ends StackEm (with a 0.5 s camera blend, 0.6 when blendCamera is set).
void GizmoLocomote_EndAction(GameObject* character, int32_t blendCamera);
// The state control of "StackEm": the character stands still; 1.
int32_t GizmoLocomote_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                   float speed, float* rates);
// The game's permission hook asked before a character may use magic on a
// locomote (null: allowed).
extern int32_t (*GizmoLocomote_PermissionHook)(GameObject* character);
// The magic button of the StackEm state.
constexpr uint32_t kLocomoteMagicButton = 0x80;

// A projectile's hit on a level object: the piece of any locomote that it
// is reacts; 1 when one did.
int32_t GizmoLocomotes_OnObjectHit(WorldInfo* world, GameAnimObj* object, const QoVec* direction);

// Fills up to max peg points of the object's body (kind 0 pegs on upward
// faces, kind 1 sockets on downward ones; anyHit: every face); the count.
int32_t ZuboPeg_FindPoints(GameAnimObj* object, ZuboPegPoint** list, int32_t max, int32_t kind,
                           const QoVec* direction, float height, float length, int32_t anyHit);

// The level update's step: with no player character in StackEm, a locomote's
// release request is dropped (it would end the next levitation at once).
void GizmoLocomote_LevelStep(WorldInfo* world);
// Level start: every locomote of the world takes its pieces' bodies and
// marked places again (GizmoBase::Init).
void GizmoLocomote_ResetBodies(WorldInfo* world);
// The AI conditions' test: 1 when the character levitates a piece of the
// locomote (a GIZMO of the kind; 0 for anything else).
int32_t GizLocomote_IsUsedBy(const GIZMO* locomote, const GameObject* character);

// The debug display of locomotes (off at start).
extern uint8_t GizmoLocomote_DebugDraw;

void GizmoLocomoteResetForTests();
