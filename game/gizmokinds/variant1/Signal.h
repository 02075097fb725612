// The signal gizmo kind ("signal", shown as "Davozaduv (Signal)"): a glowing
// change pad bound to a character type. A player character of the right
// type that steps onto it enters the "Signal" state, is pulled onto the
// pad's marker point, and at the change either swaps its worn suit with the
// suit the pad holds (suit mode) or becomes the variant's signal type (type
// mode). The pad fades as characters that cannot use it come near, and stays
// used until the character that changed leaves it.
//
// Progress: three arrays (active bits, visible bits, one suit code byte a
// pad). Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GameObject;
struct GizmoTypeDesc;
struct HintRecord;
struct PadInput;
struct SuitRecord;
struct WorldInfo;

// GizmoSignal::stateBits.
enum : uint8_t {
    kSignalUsed = 0x01,       // a character changed here and has not left
    kSignalLightMade = 0x02,  // the pad's light is made
    kSignalHoldMask = 0x0C,   // the hold counter (2 while a character is in the state)
    kSignalLightVisible = 0x10,
};

constexpr int32_t kSignalSectionVersion = 9;
constexpr float kSignalMarkerLift = 0.6f;
constexpr float kSignalReachSq = 0.49f;
constexpr int32_t kSignalSound = 129;

// A parameter set of the pads (the kind letter 'r' takes the second).
struct SignalParams {
    int16_t effects[3];
    int16_t charType;
    int16_t secondType;
};

// The game's settings of the pads: the two parameter sets, the mode switch
// (non-zero: suit mode), the type a type-mode change makes, the pad light
// kind (-1 none), the pad's and the signal state's animations (-1 none).
struct SignalSettings {
    SignalParams params[2] = {{{43, 44, 45}, -1, -1}, {{46, 47, 48}, -1, -1}};
    int32_t suitMode = 1;
    int32_t signalType = -1;
    int32_t padLightKind = -1;
    int32_t padAnim = -1;
    int32_t signalAnim = -1;
};
extern SignalSettings Signal_Settings;
// The game's set of worn suits: bit i for suit i of the suit list.
extern uint32_t Signal_WornSuits;

class GizmoSignal : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSignal, g_frameworkPool)
    ~GizmoSignal() override;

    int GetOutputCount() override;  // 1
    // "Active": visible and active.
    int GetOutput(int index, int force) override;
    const char* GetOutputName(int index) override;
    // Flags bit 0: whether finished equals the active bit; else active =
    // not finished, 1.
    int SetFinished(int finished, int flags) override;
    // On makes the pad's light, off removes it.
    void SetVisible(int on) override;
    void Init(WorldInfo* world) override;
    // Versions 1 to 9; 1 only for 8 and up (older records carry no common
    // fields); 0 for a damaged record.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    void SetPosition(const QoVec* position) override;

    const SignalParams& Params() const;
    void RebuildMatrix();
    void MakeLight();
    void RemoveLight();
    bool Shown() const { return (flags & kGizmoVisible) != 0; }
    bool Active() const { return (flags & kGizmoActive) != 0; }
    int32_t HoldCounter() const { return (stateBits & kSignalHoldMask) >> 2; }

    QoMtx matrix = {};
    char anchorName[kGizmoNameSize] = {};  // the placed special it follows; "" none
    QoHSpecial anchor = {};                // that special in the level scene
    uint16_t tiltX = 0, tiltZ = 0;
    int16_t effects[3] = {-1, -1, -1};
    char kindLetter = 'b';
    char suitCode = 'b';
    uint8_t distanceBand = 3;
    uint8_t stateBits = 0;
    float flicker = 0.85f;
    float brightness = 1.0f;
    QoVec upOffset = {0.0f, 1.0f, 0.0f};
    SuitRecord* suit = nullptr;
    QoVec markerPoint = {};
    QoVec savedPoint = {};
    int32_t lightEntity = -1;
    uint16_t options = 0;
    int16_t charType = -1;
    float previewFrame = 0.0f;
    // The small character turning on the pad (no instance: none drawn),
    // its turn (a 16-bit angle) and the beam's opacity at the last draw.
    CharAnimPlayer preview = {};
    uint16_t previewAngle = 0;
    float beamAlpha = 0.0f;
    float proximity = 1.0f;
    float fade = 1.0f;
};

class GizmoSignalsManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSignalsManager, g_frameworkPool)
    GizmoSignalsManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // Every pad's proximity factor back to 1.
    void Update(WorldInfo* world, float dt) override;
    void PostUpdate(WorldInfo* world, float dt) override;
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    void RestoreProgress(WorldInfo* world, void* progress) override;
    int GetSectionVersion() override;  // 9
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // Every pad's preview character, an instance of its type's level model
    // from the level arena (none without the model or the room).
    void PostLoad(WorldInfo* world) override;
    // Per shown pad (one anchored to a special only while that shows): the
    // light test, the camera's distance band, the beam faded by the camera's
    // nearness, the brightness, the flicker and the fade factor, and the
    // preview character turning once every 5 s under the marker point.
    void Draw(WorldInfo* world, float dt) override;

    // The pad of that gizmo name (any case); null none.
    static GizmoSignal* FindByName(WorldInfo* world, const char* name);
    // The nearest visible, active, free pad to the point (by marker point
    // with a character, whose type must fit when typeCheck is set), its
    // squared distance into *outDistSq (1e9 none).
    static GizmoSignal* FindNearest(WorldInfo* world, const QoVec* point,
                                    const GameObject* character, float* outDistSq,
                                    int32_t typeCheck);
};

void GizmoSignal_Describe(int32_t kind, GizmoTypeDesc* desc);
GizmoManager* GizmoSignal_CreateManager(WorldInfo* world);
void GizmoSignal_ResetProgress(WorldInfo* world, void* progress);
GizmoSignal* GizmoSignal_From(void* gizmo);
GizmoSignalsManager* GizmoSignal_GetManager(WorldInfo* world);

// Once a frame per character (the character control's hook): the Signal
// state's pull and change, and the start on a usable pad; -1 when the
// Signal state id is not set, else 0.
int32_t Signal_UpdateCharacter(WorldInfo* world, GameObject* character);
// Whether the character may use the pad now.
bool Signal_CanUse(const GameObject* character, const GizmoSignal* pad);
// The "Signal" state's control: steers onto the marker point (y too in
// suit mode); 3.
int32_t Signal_StateControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                            float* rates);
int32_t Signal_HintTest(HintRecord* hint);
// Level start: every pad's light made anew; in type mode Init again.
void Signal_RelinkLights(WorldInfo* world);

// The hint ids the pad hints of variant 1's table test.
constexpr int32_t kSignalHintNear = 61;
constexpr int32_t kSignalHintSuit = 62;

// A pad's suit (its index in the suit list, -1 none), its character type
// (-1 none) and setting its suit by index (the level-script action).
int32_t SignalGizmo_Suit(GizmoBase* signal);
int32_t SignalGizmo_CharIndex(GizmoBase* signal);
void SignalGizmo_SetSuit(GizmoBase* signal, int32_t suit);

void GizmoSignalResetForTests();
