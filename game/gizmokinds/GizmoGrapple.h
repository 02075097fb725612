// The grapple gizmo kind ("Grapple"): hook points in the air that characters
// latch onto with a whip or grapple rope, to swing from, climb or hold. A
// grapple keeps its hook point, its rope's length and style and a six-point
// rope that hangs from the hook and sways; it can ride on a level special.
// Outputs "Active", "Occupied", "Occupied By 2"; progress is two bit arrays
// (active, visible).
//
// The character's side (the states "Grapple", "GrappleBoomerang" and
// "GrappleCatch": latching on, climbing, swinging, sharing a rope, holding a
// plain hook and letting go) is below the kind.
//
// Gizmo and manager come from the framework pool. Game thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class ZuboSpecial;
struct GameObject;
struct GizmoTypeDesc;
struct PadInput;
struct QoMaterial;
struct WorldInfo;

constexpr int32_t kGrappleSectionVersion = 15;
constexpr int32_t kGrappleRopePoints = 6;
constexpr int32_t kGrappleRopeStyles = 7;
constexpr float kGrappleNoGround = 2000000.0f;

// GizmoGrapple::grappleFlags.
enum : uint16_t {
    kGrappleRope = 0x1,          // a hanging rope up to two characters climb; else a plain hook
    kGrappleSlide = 0x2,         // characters slide to a resting place; the stick swings
    kGrappleHeldMarker = 0x4,    // the floor marker shows while held
    kGrappleDrawModel = 0x8,     // the hook model is drawn
    kGrappleBrightness = 0xFF0,  // bits 4..11: the rope's brightness
};
// GizmoGrapple::grappleKind.
constexpr uint8_t kGrappleKindShort = 0x1;

// A point of the drawn rope: where it is and its colour (-1 white).
struct GrappleRopePoint {
    QoVec position;
    uint32_t colour;
};

class GizmoGrapple : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoGrapple, g_frameworkPool)

    int GetOutputCount() override;
    // 0 unless visible and active; 0 "Active" is then 1, 1 and 2 answer
    // whether a character is on it.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // The attached timer starts at 1.0 when it comes on.
    int SetActive(int on) override;
    void Init(WorldInfo* world) override;
    // Every version to 15; 1 only above 13 (older records carry their own
    // name and position).
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    void RemapReferences(void* map, void* table) override;
    // One parameter, the rope length: 0.7 to 1.5 (short) or 6.0, in steps
    // of 0.1.
    int GetParamCount() override;
    int GetDefaultParam() override;
    int GetParamHandle(int index, QoVec* out) override;
    float GetParamValue(int index) override;
    void SetParamValue(int index, float value) override;
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;

    // Places the hook: the position, with an offset turned by the x angle
    // and the yaw, or the position itself; the hang point 0.1 below it and
    // the ground below probed.
    void SetPoint(const QoVec* position, int32_t ignored, const QoVec* offset);
    // The ground height (+ 0.005) and its angles below the hook, or
    // kGrappleNoGround without ground within 100.
    void ProbeGround();
    // The six rope targets straight below the hook, length / 6 apart.
    void SetRopeTargets();
    bool IsShort() const { return (grappleKind & kGrappleKindShort) != 0; }
    bool IsRope() const { return (grappleFlags & kGrappleRope) != 0; }
    bool HasGround() const { return groundMarker.y != kGrappleNoGround; }
    bool On() const {
        return (flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
    }

    uint8_t held = 0;
    uint16_t grappleFlags = 0x808;  // kGrapple*; the hook model drawn, brightness 128
    uint8_t grappleKind = 0;        // kGrappleKindShort
    uint8_t ropeStyle = 0;          // row 0..6 of the rope style table
    QoVec groundMarker = {0.0f, kGrappleNoGround, 0.0f};
    QoVec hookPoint = {};
    QoVec hangPoint = {};
    uint16_t groundAngles[2] = {};
    float swingFactor = 1.0f;
    float ropeLength = 2.0f;
    void* holder = nullptr;
    float attachedTimer = 0.0f;
    GrappleRopePoint rope[kGrappleRopePoints] = {};
    QoVec ropeTargets[kGrappleRopePoints] = {};
    ZuboSpecial* carrier = nullptr;
    char carrierName[kGizmoNameSize] = {};
    char linkedName[kGizmoNameSize] = {};
    GIZMO* linked = nullptr;
    uint8_t pendingMatrixSet = 0;
    QoMtx pendingMatrix = {};
};

class GizmoGrappleManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoGrappleManager, g_frameworkPool)
    GizmoGrappleManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Carried hooks follow their special; the attached timers run down and
    // the ropes sway or follow their climbers.
    void PostUpdate(WorldInfo* world, float dt) override;
    // The ropes nobody hangs on (with a marker on the ground below), and the
    // floor markers of plain hooks that are on. Hanging ropes are counted in
    // GrappleHangingRope_Draws.
    void Draw(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;
    // The builder's preview at a point: the float and propeller models in
    // the builder's edit mode, the hook model faded by the colour's top
    // byte, and with the preview flag a rope grapple's rope hanging straight
    // down. 0 for a null grapple.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw, int angleZ,
                   float scale, int colour, int preview, float value) override;
    // Each grapple with AI nodes below it on two opposite sides (along x,
    // then along z, 0.4 to 1.6 from the hook) links them both ways with its
    // link flag, owned by the grapple, in an edge group of its own.
    void OnSceneLinked(void* aiManager) override;
    // Links of the graph with a grapple flag and no owner are owned by the
    // grapple nearest their middle.
    void OnAiGraphLinked(void* aiManager) override;

    // The grapple nearest the point that the character (or, without one,
    // anybody) may latch onto: squared range 0 gives (radius + 0.25)^2;
    // mode 2 (or a reach request) also tests the rope's reach; a non-zero
    // kind mask must share a bit with the kind. *distanceSq takes the
    // distance found. Null for none.
    GizmoGrapple* FindForCharacter(const QoVec* point, GameObject* character, float rangeSq,
                                   float* distanceSq, int32_t mode, int32_t preferAhead,
                                   uint32_t kindMask);
    // The grapple whose hook projects nearest the screen point (x, y, 1)
    // in front of the camera (the character's player view while the screen
    // is split); with a character the held and rope-user tests apply.
    // *distanceSq takes the squared screen distance (1e9 for none).
    GizmoGrapple* FindOnScreen(const QoVec* screenPoint, GameObject* character, float* distanceSq,
                               uint32_t kindMask);

    QoHSpecial floatModel = {};
    QoHSpecial propModel = {};
};

// Where a hook hangs from its grapple's position, before the grapple's turn.
constexpr QoVec kGizmoGrappleHookOffset = {0.0f, -0.023f, 0.169f};
// The vector turned about x by ax, then about y by ay (radians).
QoVec GizmoGrapple_TurnOffset(const QoVec& v, float ax, float ay);

void GizmoGrapple_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoGrapple_CreateManager(WorldInfo* world);
// Both arrays all set.
void GizmoGrapple_ResetProgress(WorldInfo* world, void* progress);
GizmoGrapple* GizmoGrapple_From(void* gizmo);
GizmoGrappleManager* GizmoGrapple_GetManager(WorldInfo* world);
// The start-up step: the seven rope materials from "stuff\Rope1" to
// "stuff\Rope7" (a missing texture leaves its row without material).
void InitGrappleMtls(uintptr_t* cursor, uintptr_t* end);
// The rope material of style row 0..6; null without one.
QoMaterial* GizmoGrapple_RopeMaterial(int32_t row);

// How many characters (0 to 2) use the grapple: active characters in play in
// one of the grapple states on it (with a route link also those jumping
// along that link), `skip` not counted. Without a link, out[] takes them
// higher up first.
int32_t GizmoGrapple_CountUsers(GameObject* out[2], const GizmoGrapple* grapple,
                                const GameObject* skip, const void* link);
// The character's hand points (six floats): 2 with both hand locators, else
// 1 (its centre on a short grapple, its grip point otherwise).
int32_t GizmoGrapple_GetHandPoints(float out[6], const GizmoGrapple* grapple,
                                   const GameObject* character);
// The largest rope position the character may slide to.
float GizmoGrapple_MaxRopeLength(const GizmoGrapple* grapple, const GameObject* character);
// The current level's search (null without a Grapple manager).
GizmoGrapple* GizmoGrapple_FindForCharacter(const QoVec* point, GameObject* character,
                                            float rangeSq, float* distanceSq, int32_t mode,
                                            int32_t preferAhead, uint32_t kindMask);
GizmoGrapple* GizmoGrapple_FindOnScreen(const QoVec* screenPoint, GameObject* character,
                                        float* distanceSq, uint32_t kindMask);
// The grapple whose hang point and hook midpoint is nearest the point.
GizmoGrapple* GizmoGrapple_FindNearestMidpoint(WorldInfo* world, const QoVec* point);
// The one-shot reach request of the next search.
void GizmoGrapple_RequestReach(int32_t on);
// The owner word of the AI links a grapple lays.
uint32_t GizmoGrapple_OwnerWord(const GizmoGrapple* grapple);
// The AI link flag of grapple links: "WhipSwing" for short grapples, else
// "Grapple".
uint32_t GizmoGrapple_LinkFlag(bool shortGrapple);
// The level's hook models of grapples: normal grapples, then the two short
// ones (chosen by the kind's bit 1). The level gives none yet, so hooks draw
// no model.
extern const QoHSpecial* GizmoGrapple_HookModels[3];

// ---- The character's side -------------------------------------------------

// Latches the character onto the grapple (the whip and the latch search).
void GizmoGrapple_Start(GameObject* character, GizmoGrapple* grapple);
// Every character, every frame: leaving a lost grapple, the latch search and
// the climbing, holding and swinging in "Grapple".
void GizmoGrapple_UpdateCharacter(GameObject* character);
// The three rows' handler: 1 while throwing, else 3.
int32_t GizmoGrapple_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                  float speed, float* rates);
// Jumps off the rope or the hook.
void GizmoGrapple_LetGo(GameObject* character);
void GizmoGrapple_ClimbSpeeds(const GameObject* character, float* up, float* down);
void GizmoGrapple_SetSwingHeading(GameObject* character, float stickMagnitude);
uint16_t GizmoGrapple_StickHeading(const GameObject* character, uint16_t cameraToGrapple);
void GizmoGrapple_ReadStick(uint16_t stickAngle, GameObject* character, float stickMagnitude,
                            uint16_t cameraToGrapple, bool* up, bool* down, bool* left,
                            bool* right);
// 1 while the character holds the hook, or has pressed down at the end of
// the slide for 0.5 s.
int32_t GizmoGrapple_OnRope(const GameObject* character);
// (hook x, hook height - rope position, hook z); 0 outside the states.
int32_t GizmoGrapple_HangPoint(const GameObject* character, QoVec* out);
void GizmoGrapple_GripPosition(const GameObject* character, QoVec* out);
void GizmoGrapple_SwingPoint(const GameObject* character, QoVec* out);

// Draws the character's rope from its hand to the hook (then its second
// hand, a second character's hands and a plain hook's hanging rope), with
// the grapple's rope style; nothing while it holds or grabs the hook, or
// while the throw has more than 0.3 s to run. Counted in GrappleRope_Draws.
void GizmoGrapple_DrawCharacterRope(GameObject* character, GameObject* second);
extern int32_t GrappleRope_Draws;
extern int32_t GrappleHangingRope_Draws;

void GizmoGrappleResetForTests();
