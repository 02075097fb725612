// Small per-character steps the action handlers and the frame update share:
// the beam emitters a character carries on its locators, riding a physics
// body, the wait for a partner, the own-camera query, the co-op camera's
// spring and arithmetic helpers, and the dynamic-light kind setter.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/CharBeams.h"

#include <cstdint>

struct BeamEffect;
struct CharModel;
struct GameObject;
struct PadInput;

// ---- Beam emitters ----
// The slot's beam effect (null none).
inline BeamEffect* Beam_Effect(const CharBeamSlot* slot) {
    return static_cast<BeamEffect*>(slot->effect);
}
// One frame of a beam slot: creates the slot's beam effect (draw mode 2)
// when it has none, and does nothing more when that fails. Off while the
// character is deactivated; else, with an on and an off time, on while
// fmod(GameTime + (locator + 2) x characterIndex x 0.666, on + off) < on,
// otherwise always on. The direction (0, 0, 1) is turned about x by the
// pitch, then by the locator's matrix (from the locator's point), or about y
// by the yaw from the position when the model lacks the locator; an aim
// point makes it point from the start at the aim point; a spin rate advances
// the spin angle by rate x GameFrameTime and turns the direction about y by
// it. The effect gets the kind, the lengths 10 and 20, the start, the colours,
// the direction, then the three parameters; the aim point is cleared.
void Beam_UpdateSlot(CharBeamSlot* slot, const CharModel* model, int32_t characterIndex,
                     const QoVec* position, uint16_t yaw, const QoMtx* locatorMatrices,
                     bool deactivated);
// Beam_UpdateSlot for every slot of the character with a locator (not -1),
// with its model, index, position, shown facing, locator matrices and
// whether it is in "Deactivated". Nothing for null.
void Char_UpdateAttachments(GameObject* character);
// Releases the effects of the five slots (null: nothing).
void Char_ReleaseBeams(GameObject* character);
// Empties the five slots (locator -1, no effect); for new records.
void Char_ClearBeams(GameObject* character);

// ---- Riding a physics body ----
// Standing on a rideable body (the body under its feet): the body's world
// matrix is copied into rideMatrix; when the body accepts the rider
// (RideableBodyAcceptCall) charFlags takes kCharFlagRidingBody and the character
// moves to the matrix's position, else the bit is cleared. Not standing on
// a body: the bit is cleared.
constexpr uint32_t kCharFlagRidingBody = 0x40;
void Char_RideBody(GameObject* character);

// ---- Waiting for a partner ----
// True when the character is in "NetWait" with ctxAnim equal to the
// parameter; false for every parameter while "NetWait" is not a state.
bool Char_IsWaitingFor(const GameObject* character, int32_t parameter);

// ---- Co-op camera ----
// The character's co-op camera record: the own-camera byte, the blend and
// its hook, and the spring that swings the yaw round behind the character.
struct CoopCamRecord {
    uint8_t ownCamera;
    float blendTime;                           // the blend hook runs while positive
    void (*blendHook)(CoopCamRecord* camera);  // null none
    float blend;                               // the spring's blend, 1 at a restart
    float goalYaw;
    float yaw;  // the current yaw (angle units as a float)
    float cooldown;
    float followTime;
    float zoom;
    float zoomFactor;
    float yawOffset;
    float yawFactor;
    float maxSwing;
};
// The pad's camera-reset request.
constexpr uint32_t kPadCameraReset = 0x400;
uint8_t Char_HasOwnCamera(const CoopCamRecord* camera);
// Runs the blend hook while the blend time is positive.
void NetCameraMgr_Update(CoopCamRecord* camera);
// v moves by (target - v) x k, at most maxStep either way.
void Float_SeekClamped(float* v, float target, float k, float maxStep);
// A reset request on the character's pad (pressed kPadCameraReset) restarts
// the spring (blend 1, goal = yaw + 32768); the cool-down counts down; while
// the blend is positive the follow time is blend + 0.2, the blend counts
// down, the zoom eases toward 2048 by the zoom factor, the yaw offset (goal -
// yaw, folded) eases toward 0 by the yaw factor within +-maxSwing, and the
// yaw advances by frame time x 30 x offset.
void CoopCam_SpringYaw(CoopCamRecord* camera, const GameObject* character);

// ---- Dynamic lights ----
struct DynLightParams {
    int32_t kind;
    int32_t drawMode;
};
// Stores the kind and its draw mode: 1 for kind 0, 2 for kinds 1 and 2
// (other kinds keep the mode).
void DynLight_SetKind(DynLightParams* params, int32_t kind);
