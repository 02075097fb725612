// The parts of the game camera that look at characters: the camera focus
// request, each character's focus point and the players' average, the
// see-through test that has the renderer outline a player character hidden
// behind walls, the character alpha hook, the lens helpers that turn a focal
// length into a field of view, and the facing test of the character actions.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// ---- The focus request ---------------------------------------------------------
// One request game-wide: off, no owner and the pivot at (1e9, 0, 0) at start.
struct GameCamFocusRequest {
    int32_t on;
    void* owner;
    QoVec pivot;
};
extern GameCamFocusRequest GameCam_FocusRequest;

// Called with (0, none) at each level end: while player 1 has a character
// the request goes off with no owner (whatever is asked); without one
// nothing changes.
void GameCam_SetFocus(int32_t on, void* owner);
int32_t GameCam_IsFocusOn();
void* GameCam_GetFocusOwner();
QoVec* GameCam_GetFocusPoint();

// ---- Focus points ----------------------------------------------------------------
// Character type flag bits (the type's load flag word) the focus rule reads.
constexpr uint32_t kCharTypeFadeOutline = 0x40;        // fading hides its outline
constexpr uint32_t kCharTypeGrabberCamera = 1u << 27;  // the level's grabber pulls its camera
constexpr uint32_t kCharTypeDoomedKeepsPlace = 1u << 29;

// Level definition flag bits.
constexpr uint32_t kLevelFlagFocusDoomed = 1u << 18;  // doomed and riding characters get pulls
constexpr uint32_t kLevelFlagNoOutline = 0x800000;
constexpr uint32_t kLevelFlagGizmoOutline = 0x10000000;

// The focus weight of a light beam aimed forward: past the beam's point.
constexpr float kGameCamBeamWeight = 1.15f;
// Aim at or above this looks for a target within kGameCamAimRange.
constexpr float kGameCamAimThreshold = 0.3f;
constexpr float kGameCamAimRange = 25.0f;
constexpr float kGameCamTargetBlend = 0.5f;

// The point the camera at `eye` (null: no eye, distance pulls go halfway)
// looks at for the character: the middle height of a mount's or its own
// body, pulled toward a partner, the builder's point, a gizmo, its state's
// point, an aimed-at target, the level's grabber or the camera attractor.
// Nothing for a null character or point.
void GameCam_CharFocusPoint(GameObject* character, QoVec* focus, const QoVec* eye);
// The average focus point of the active player characters (every present one
// while the include-inactive switch is set or the blend request runs); the
// zero vector when none counts.
void GameCam_AveragePlayerFocus(QoVec* out, const QoVec* eye);
// Forgets each player's last aimed-at target (a new level).
void GameCam_ResetFocusTargets();

// ---- See-through -------------------------------------------------------------------
// Render flag bits: hidden from the camera this test, and hidden long enough
// (0.3 s) to count.
constexpr uint32_t kRenderFlagHiddenNow = 1u << 20;
constexpr uint32_t kRenderFlagHidden = 1u << 21;
constexpr float kSeeThroughSettle = 0.3f;  // seconds
constexpr float kSeeThroughRate = 3.0f;    // amount per second
// The surface type that never hides a character.
constexpr int32_t kSurfaceSeeThrough = 5;

// Whether the see-through update is skipped as a whole this frame: on a
// drift level on hold unless the builder is in its mode 1.
bool GameCam_SeeThroughSkipped();
// Every active player character's see-through state for this frame; a
// character's ray is cast on the frames whose parity is its slot's.
void GameCam_UpdateSeeThrough();
// The character alpha hook: the blink alpha (128) while the character is
// hidden, otherwise its see-through outline alpha.
void Char_SeeThroughAlpha(GameObject* character);

// ---- Lenses ----------------------------------------------------------------------------
// A camera lens: the focal length in millimetres, the film's width and height
// in inches, the fit byte (2 and above fit the film's width) and the
// camera's aspect (height over width).
struct CameraLens {
    float focal;
    float filmWidth;
    float filmHeight;
    uint8_t fit;
    float aspect;
};
// The shape setting of the screen (0 by the screen's ratio, 2 always by the
// film's width, others by the film's other side).
extern int32_t CameraLens_Shape;
// The field of view in radians of the lens on the current screen.
float CameraLens_FovFromLens(const CameraLens* lens);
// 2 atan2(12.7 / f, 1) for a focal length f in millimetres (0: 35 mm).
float CameraLens_FovFromFocal(float focal);

// ---- Facing ----------------------------------------------------------------------------
// Whether the character faces within a quarter turn of its wanted heading
// (false without one); reversed late in a turn and in the float's phase 2.
bool Char_IsFacingWanted(const GameObject* character);

void CameraFocusResetForTests();
