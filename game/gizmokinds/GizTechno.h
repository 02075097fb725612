// Techno gizmos ("Techno", the winch): crank stations. A character fetches
// the crank handle, attaches it and winds it through the "Techno" state; the
// winding drives the station's target, named in the level (an AI character,
// a level special or another gizmo, typically an obstacle whose animation it
// plays), and turns the station's parts. Outputs "Active", "Special Button
// Down" and "Got Handle". Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/gizmokinds/TechnoGizmoSeams.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class ZuboSpecial;
struct GameObject;
struct GizmoTypeDesc;
struct HintRecord;
struct PadInput;
struct WorldInfo;

// TechnoType::flags bits.
enum : uint32_t {
    kTechnoTurnAbout = 0x1,  // the character turns about when it starts
    kTechnoHalfTurn = 0x2,   // the parts make half a turn per wind
    kTechnoReversed = 0x4,   // winding is reversed
    kTechnoNoMarker = 0x40,  // no winding marker on the character
    kTechnoJumpOn = 0x80,    // the character jumps onto the station
};

// One part or gate of a type: the level special, its turning axis (1 X,
// 2 Y, else Z; the sign bit negative), the multiplier of the part angle,
// the base angle and the offset from the station.
struct TechnoPartEntry {
    int16_t special;  // -1 none
    int8_t axis;
    uint8_t multiplier;
    uint16_t baseAngle;
    QoVec offset;
};

constexpr int32_t kTechnoParts = 4;
constexpr int32_t kTechnoGates = 2;

// A kind of station; entry 0 of the table is the default.
struct TechnoType {
    const char* name;
    QoVec handleOffset;  // where the operator stands, turned by the station's yaw
    uint8_t useMode;     // 255: the station's own value applies
    uint32_t flags;      // kTechno*
    const char* windAnim;
    int16_t windSound;  // -1 none
    TechnoPartEntry parts[kTechnoParts];
    TechnoPartEntry gates[kTechnoGates];
    int16_t glowSpecial;  // -1 none
};
constexpr int32_t kTechnoTypeCount = 1;
// The registry id (game/levels/LevelObjectNames.h) of the winch's first part
// special, "winch_drum"; its other parts and its gates follow it.
constexpr int16_t kTechnoWinchSpecials = 4;
extern const TechnoType TechnoTypes[kTechnoTypeCount];
// The type of that name (without regard to case); the first type for an
// unknown, empty or null name.
const TechnoType* TechnoType_Find(const char* name);

// GizmoTechno::runFlags bits.
enum : uint8_t {
    kTechnoStationInUse = 0x1,
    kTechnoStationActive = 0x2,
    kTechnoStationHandle = 0x4,
    kTechnoStationSilent = 0x8,
};
// GizmoTechno::scriptFlags bits: a script marked the station complete
// ("SetTechnoComplete").
constexpr uint8_t kTechnoComplete = 0x2;
// GizmoTechno::technoFlags bits.
enum : int32_t {
    kTechnoWindBack = 0x1,  // winding back is allowed
    kTechnoNoHandle = 0x2,  // the station starts without its handle
};

// The interaction-target kinds of a station: winding and attaching.
constexpr int32_t kTechnoInteractWind = 36;
constexpr int32_t kTechnoInteractAttach = 37;

class GizmoTechno : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTechno, g_frameworkPool)

    int GetOutputCount() override;
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void UpdatePlacement() override;

    // The pose of part (or, with gate, gate) index at the current angle.
    void PartMatrix(int32_t index, QoMtx* matrix, int32_t local, int32_t gate = 0) const;
    // The pose of gate index: its entry's pose swung open by gateOpen.
    void GateMatrix(int32_t index, QoMtx* matrix) const;
    // The station's own part and gate objects to their poses.
    void PlaceParts();
    void PlaceHandlePoint();
    // The target gizmo when it is an obstacle; null otherwise.
    class GizmoObstacle* TargetObstacle() const;

    bool Shown() const { return (flags & kGizmoVisible) != 0; }
    bool Active() const { return (flags & kGizmoActive) != 0; }

    QoMtx baseMatrix = {};
    QoVec handlePoint = {};
    float gateOpen = 0.0f;
    float windRate = 1.0f;
    GameObject* operatorChar = nullptr;
    float windSpeed = 0.0f;
    const TechnoType* type = &TechnoTypes[0];
    ZuboSpecial* parts[kTechnoParts] = {};
    ZuboSpecial* gates[kTechnoGates] = {};
    uint16_t groundTilt[2] = {};
    uint8_t useMode = 1;
    uint8_t targetUse = 0;
    int32_t technoFlags = 0;
    uint16_t partAngle = 0;
    uint8_t runFlags = 0;
    char fileTargetName[kTechnoTargetNameSize] = {};  // the file's copy, restored by Init
    // The target: its name, what it is and the resolved pointer
    // (TechnoTarget_Resolve).
    TechnoGizmo link = {};
    float glow = 0.0f, glow2 = 0.0f;
    float range = 100.0f;
    uint8_t windSoundParams[4] = {};
    uint8_t scriptFlags = 0;  // kTechnoComplete
};

class GizmoTechnoManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoTechnoManager, g_frameworkPool)
    GizmoTechnoManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    // The parts and gates the station has no objects of its own for, from
    // the level's specials.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // The level's specials of each type slot's parts and gates.
    void ResetForLoad(WorldInfo* world) override;
    void PrepareLoad(WorldInfo* world) override;
    // Resolves each station's target; a station gets a part or gate object
    // of its own, made in the level's special list at its pose, wherever
    // the level has its type's special for it.
    void PostLoad(WorldInfo* world) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The type slots the level's part and gate specials are kept for, and
    // those specials (null where the level has none).
    static constexpr int32_t kTypeSlots = kTechnoTypeCount < 2 ? kTechnoTypeCount : 2;
    ZuboSpecial* typeParts[kTypeSlots][kTechnoParts] = {};
    ZuboSpecial* typeGates[kTypeSlots][kTechnoGates] = {};

    uint8_t winchSwitch = 1;
};

void GizTechno_Describe(int32_t kind, GizmoTypeDesc* desc);
// The winch factory: a manager with its winch switch 1.
GizmoManager* GizTechno_CreateManager(WorldInfo* world);
// Arrays 0 and 1 ones, 2 zeros.
void GizTechno_ResetProgress(WorldInfo* world, void* progress);
GizmoTechno* GizmoTechno_From(GizmoBase* gizmo);
GizmoTechnoManager* GizTechno_GetManager(const WorldInfo* world);

// The per-character step of the kind (the character control's gizmo pass).
void GizmoTechno_UpdateCharacter(WorldInfo* world, GameObject* character);
// The "Techno" state row's control: keeps the operator at the station; 1.
int32_t GizmoTechno_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                 float speed, float* rates);
// The operator's wind input: 1 with *speed (-1 .. 1) while the character
// winds a station, else 0 with *speed 0.
int32_t GizmoTechno_WindInput(GameObject* character, float* speed);
// The part angle the operator's wind animation gives (its frame over the
// clip, half for a half-turn type, negated for a reversed one, plus the
// first part's base angle): 1 with *angle, 0 when the operator's model does
// not play it.
int32_t GizmoTechno_WindTurn(const GizmoTechno* station, GameObject* character, int32_t* angle);
// The swing of the gates for gateOpen (0 shut .. 1 open): an eased turn of
// up to 29127.
uint16_t GizmoTechno_GateAngle(float gateOpen);
// Whether a station drives the character this frame.
int32_t Char_IsTechnoDriven(const GameObject* character);
// The remote-control record of a station (its target link); null for any
// other gizmo.
TechnoGizmo* TechnoGizmo_Of(GizmoBase* gizmo);
// The station a character in the Techno state operates; null none.
GizmoTechno* GizmoTechno_OfCharacter(const GameObject* character);
// The station of that manager the character uses: the one it operates in
// the Techno state, else the one that has it as its operator; null for
// none (and for a null manager or character).
GizmoTechno* GizmoTechno_FindByUser(GizmoManager* manager, const GameObject* character);

// The three hint conditions: TECHNO_FINDHANDLE, TECHNO_ATTACHHANDLE,
// TECHNO_WINDHANDLE.
int32_t GizTechno_FindHandleHint(HintRecord* hint);
int32_t GizTechno_AttachHandleHint(HintRecord* hint);
int32_t GizTechno_WindHandleHint(HintRecord* hint);
