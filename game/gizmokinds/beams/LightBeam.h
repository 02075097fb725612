// The light-beam gizmo kind ("LightBeam"): emitters cast a beam, mirrors
// reflect or redirect it and staff spots let a character aim one by hand. A
// source (an emitter, or a staff spot while it is lit) traces its beam
// through at most ten segments, one segment record per gizmo; each segment
// grows after its owner's start delay at its owner's grow speed. A mirror or
// staff spot the beam fully reaches is lit and reports "Got Beam".
//
// Progress: two bit arrays (active, visible), one entry per gizmo in list
// order.
//
// Game thread only: the level update (PostUpdate) and the draw pass.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/GameSfx.h"

#include <cstdint>

class BlowUp;
struct GameObject;
struct PadInput;
struct QoMaterial;
struct QoScene;
class ZuboSpecial;

// GizmoLightBeam::options. Bits 0-13 come from the gizmo file, 14 and 15
// exist only at run time.
enum : uint16_t {
    kBeamRoleMask = 0x3,
    kBeamRoleEmitter = 0,
    kBeamRoleMirror = 1,
    kBeamRoleStaffSpot = 2,
    kBeamRoleInert = 3,
    kBeamNoModels = 0x4,
    kBeamAbsorbing = 0x8,
    kBeamDark = 0x10,  // an emitter that casts nothing
    kBeamStored5 = 0x20,
    kBeamStored6 = 0x40,
    kBeamLinger = 0x80,    // switching off fades over 0.25 s first
    kBeamAimLock = 0x100,  // a hand-aimed beam growing towards it holds its aimer
    kBeamStored9 = 0x200,
    kBeamRedirect = 0x400,      // the beam leaves along the mirror's own direction
    kBeamHitsAimers = 0x800,    // the segment also hits characters aiming beams
    kBeamDirectional = 0x1000,  // accepts against the receive normal
    kBeamMoon = 0x2000,
    kBeamLit = 0x4000,
    kBeamLocked = 0x8000,
};

// LightBeamSegment::state: bit 0 retrace, bits 1-3 the hit kind, bits 4-6
// the growth state.
enum : uint8_t {
    kBeamSegRetrace = 0x1,
    kBeamHitNothing = 0,
    kBeamHitMirror = 1,
    kBeamHitCharacter = 2,
    kBeamHitObstacle = 3,
    kBeamGrowOff = 0,
    kBeamGrowWaiting = 1,
    kBeamGrowing = 2,
    kBeamGrowFull = 3,
};

constexpr int32_t kLightBeamSectionVersion = 14;
constexpr int32_t kLightBeamMaxSegments = 10;
// A staff spot's marker height when there is no ground under it.
constexpr float kLightBeamNoGround = 2000000.0f;
// The character state of a character aiming a staff spot, and its anims.
constexpr int32_t kLightBeamStaffAttachAnim = 723;
constexpr int32_t kLightBeamStaffIdleAnim = 724;
constexpr int32_t kLightBeamStaffLeftAnim = 725;
constexpr int32_t kLightBeamStaffRightAnim = 726;
// The interaction kind of a staff spot offered to a character.
constexpr int32_t kLightBeamInteractionKind = 45;
// The item capability of a staff.
constexpr uint64_t kLightBeamCapability = 0x100000;
// The game sounds: the emitter's hum, a deflection, a character burnt.
constexpr int32_t kLightBeamSoundEmit = 258;
constexpr int32_t kLightBeamSoundDeflect = 259;
constexpr int32_t kLightBeamSoundDamage = 260;

class GizmoLightBeam;

struct LightBeamSegment {
    QoVec direction = {};
    QoVec hitDirection = {};
    float length = 0.0f;
    GizmoLightBeam* source = nullptr;
    GizmoLightBeam* owner = nullptr;
    uint8_t state = 0;
    float growth = 0.0f;
    void* target = nullptr;  // a GizmoLightBeam, GameObject or GizmoObstacle

    int32_t HitKind() const { return (state >> 1) & 7; }
    void SetHitKind(int32_t kind) { state = uint8_t((state & ~0x0E) | ((kind & 7) << 1)); }
    int32_t Growth() const { return (state >> 4) & 7; }
    void SetGrowth(int32_t g) { state = uint8_t((state & ~0x70) | ((g & 7) << 4)); }
    bool Retrace() const { return (state & kBeamSegRetrace) != 0; }
    void SetRetrace(bool on) {
        state = uint8_t(on ? state | kBeamSegRetrace : state & ~kBeamSegRetrace);
    }
};

class GizmoLightBeam : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLightBeam, g_frameworkPool)
    GizmoLightBeam();
    // Releases the base and receiver models.
    ~GizmoLightBeam() override;

    // 1 for mirrors, staff spots and inert gizmos, 0 for emitters.
    int GetOutputCount() override;
    // Lit, while visible and active unless forced.
    int GetOutput(int index, int force) override;
    // "Got Beam" for output 0 of a non-emitter.
    const char* GetOutputName(int index) override;
    // Switching on (by role), the linger and switching off; 0.
    int SetActive(int on) override;
    int SetFinished(int finished, int flags) override;
    void SetVisible(int on) override;
    // Models, fade, glow and sound handles cleared; visible, switched on.
    void Init(WorldInfo* world) override;
    // Versions 0 to 14; 1.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    // Version 14: the 32-byte body; 1.
    int SaveData(GizSaveContext* context) override;
    void UpdatePlacement() override;

    int32_t Role() const { return options & kBeamRoleMask; }
    bool Lit() const { return (options & kBeamLit) != 0; }
    bool IsActive() const { return (flags & kGizmoActive) != 0; }
    bool IsVisible() const { return (flags & kGizmoVisible) != 0; }
    // A staff spot must be lit, an emitter must not be dark.
    bool TracesNow() const;

    // The base and receiver models from the level's "LightBase" and
    // "LightReceiver" specials, by role.
    void CreateModels(WorldInfo* world);
    void ReleaseModels();
    void BaseMatrix(QoMtx* out);
    void HeadMatrix(QoMtx* out);
    void PlaceEmitter(int32_t moveModels);
    void PlaceMirror(int32_t moveModels);
    void PlaceStaffSpot();
    // By role; emitters and mirrors move their models when asked.
    void PlaceByRole(int32_t moveModels);
    // The segment's growth started: waiting for the delay, growing or full.
    void StartGrowth(LightBeamSegment* segment) const;

    QoVec beamDirection = {0.0f, 0.0f, -1.0f};
    QoVec beamStart = {};
    QoVec receiveNormal = {0.0f, 0.0f, 1.0f};  // a staff spot: the marker point
    float startDelay = 0.0f;
    float growSpeed = 0.0f;
    float beamRadius = 0.0f;
    float scale = 1.0f;
    float fade = 0.0f;
    int16_t headPitch = 0;
    int16_t headYaw = 0;
    int16_t receiveAngleX = 0;
    int16_t receiveAngleY = 0;
    float markerGlow = 0.0f;
    uint16_t options = 0;  // kBeam*
    LightBeamSegment segment;
    SoundHandle sounds[4] = {};
    uint8_t checkCursor = 0;  // bits 0-5 the segment index, bit 6 the direction
    ZuboSpecial* baseModel = nullptr;
    ZuboSpecial* receiverModel = nullptr;
    uint8_t reported = 0;  // its first lighting is in the log
};

// The manager's materials.
enum : int32_t { kBeamMtlRibbon1 = 0, kBeamMtlRibbon2 = 1, kBeamMtlMoon = 2, kBeamMtls = 3 };

class GizmoLightBeamManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoLightBeamManager, g_frameworkPool)
    // Looks up the three materials in the builder's shared scene.
    GizmoLightBeamManager(WorldInfo* world, uint16_t kind);

    // Attachments, the emitter hum, the spot glow, growth and tracing.
    void PostUpdate(WorldInfo* world, float dt) override;
    // Emitter heads, spot markers and the beams.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    // Sounds 258, 259 and 260 when the manager has a gizmo.
    void CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int max) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // Traces the source's beam at once (world or null: the current one).
    void TraceBeam(WorldInfo* world, GizmoLightBeam* source);
    // 1 when the source's beam must be traced again: one segment a frame.
    int32_t NeedsRetrace(GizmoLightBeam* source);
    // The beam's ribbons and end sparks.
    void DrawBeam(GizmoLightBeam* source);
    // The "LightBeam2" material.
    QoMaterial* GetRibbonMaterial() const { return materials[kBeamMtlRibbon2]; }
    // The level builder's preview of the gizmo at the position and angles
    // (re-placing an emitter or mirror when asked; its own place and angles
    // are put back): 1, or 0 without a gizmo or the emitter-head model.
    int DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX, uint16_t yaw,
                    uint16_t angleZ, int32_t replace);
    // The world's shared emitter-head model, null when absent.
    const QoHSpecial* HeadModel(WorldInfo* world);

    QoMaterial* materials[kBeamMtls] = {};
    BlowUp* lastDestructible = nullptr;
    float dwell = 0.0f;
    // The source whose beam end rests on the destructible, and whether its
    // trace counted this frame's rest already.
    GizmoLightBeam* dwellSource = nullptr;
    uint8_t dwellTraced = 0;
    QoHSpecial headModel = {};
    uint8_t headLooked = 0;
    uint8_t batchesReported = 0;  // the first drawn ribbons are in the log
};

// The gizmo a gizmo is; null for anything else.
GizmoLightBeam* GizmoLightBeam_From(void* gizmo);
// The world's manager (null: none).
GizmoLightBeamManager* GizmoLightBeam_GetManager(WorldInfo* world);
GizmoManager* GizmoLightBeamManager_Create(WorldInfo* world);
// Sets every entry of both progress items.
void GizmoLightBeam_ResetProgress(WorldInfo* world, void* progress);

// Growth and the effects of full segments; the fade first.
void LightBeam_Animate(GizmoLightBeamManager* manager, GizmoLightBeam* source, float dt);
void LightBeam_UpdateFade(GizmoLightBeam* gizmo, float dt);
// The nearest gizmo to the point (with a character: visible, active ones
// only); null and 1e9 when none counts.
GizmoLightBeam* LightBeams_FindNearest(GizmoLightBeamManager* manager, const QoVec* point,
                                       GameObject* character, float* distance);
// The character at the end of the chain of beams that the beam strikes (a
// beam striking another beam goes on with that one's hit); null when the
// chain ends at anything else. A ring of beams striking each other gives
// null after as many steps as the manager has beams.
GameObject* LightBeam_FindHitCharacter(GizmoLightBeamManager* manager, GizmoLightBeam* beam);
// Every emitter's and staff spot's retrace bit in the current level; 0.
int32_t LightBeams_MarkAllForRetrace();
// One textured ribbon (slot 0, vertex format 0x25) from start to end.
void LightBeam_DrawQuad(const QoVec4* segment, float startWidth, float endWidth, uint32_t colour,
                        float uStart, float uEnd, QoMaterial* material);
// A mirror the chain of src reaches at segment `index` (1 the source's own)
// is lit; the first time in a level the log says so.
void LightBeam_LightMirror(GizmoLightBeam* mirror, const GizmoLightBeam* src, int32_t index);
// Whether the chain from the gizmo holds a segment of that kind and target.
int32_t LightBeam_ChainHas(GizmoLightBeam* gizmo, int32_t hitKind, const void* target);
// TraceBeam unless the gizmo is a mirror.
void LightBeam_Retrace(WorldInfo* world, GizmoLightBeam* gizmo);

// What the drawing did (tests and the level-load check read it): ribbons
// asked for and the 3-D batches begun for them, the last one's format,
// material and colour, and the end sparks emitted.
struct LightBeamDrawRecord {
    int32_t quads = 0;
    int32_t batches = 0;
    int32_t lastFormat = -1;
    QoMaterial* lastMaterial = nullptr;
    uint32_t lastColour = 0;
    int32_t sparks = 0;
};
extern LightBeamDrawRecord LightBeam_DrawStats;

// The kind's globals back to their start.
void LightBeamResetForTests();

// ---- Staff aiming ------------------------------------------------------------
// The per-frame logic of a character (the first argument is unused).
void Char_UpdateLightBeam(WorldInfo* world, GameObject* character);
// The staff spot the character could take now; null none.
GizmoLightBeam* LightBeams_FindFreeSpot(GameObject* character);
void LightBeam_AttachCharacter(GameObject* character, GizmoLightBeam* spot);
// Ends the aiming; 0.
int32_t Char_CancelLightBeam(GameObject* character);
void LightBeam_SetHeldDir(GameObject* character, const QoVec* direction);
void LightBeam_TurnHeld(GameObject* character, uint16_t tilt, uint16_t yawOffset);
void LightBeam_SetHeldYaw(GameObject* character, uint16_t yawOffset);
void LightBeam_SetHeldTilt(GameObject* character, uint16_t tilt);
void LightBeam_TurnHeldBy(GameObject* character, int16_t yawDelta);
// The staff stands in the held spot and turns with the aim.
void Char_PlaceStaffModel(GameObject* character);
// The "LightBeam" state's control: pulls the character onto the spot; 1.
int32_t LightBeamState_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                               float* rates);

// ---- Boot step ------------------------------------------------------------------
// The curio word table: the cursor rounded up to 4, one 32-bit word per
// curio, the cursor moved past it; the count. A table that does not fit
// before end is reported, nothing is written and -1 is the answer.
int32_t Curios_Init(uintptr_t* cursor, uintptr_t* end);
// The table Curios_Init made (null before) and its word count.
extern uint32_t* Curios_WordTable;
extern int32_t Curios_WordCount;
