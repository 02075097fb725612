/*
 * Works on records the caller passes in (beam slots, a ridden body's matrix, camera and light
 * parameters) and keeps no state of its own. Char_UpdateAttachments walks a character's beam
 * slots, and Beam_UpdateSlot creates a missing effect, works out start and direction and hands
 * them over. A slot owns its effect until Char_ReleaseBeams; Char_ClearBeams only overwrites the
 * slot. Blinking reads GameTime, while spin and the camera spring step by GameFrameTime, so a
 * caller that changes that global changes their step.
 */
#include "game/characters/CharSupport.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/BeamEffectSeams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "physics/dynamics/entity.h"

#include <cmath>

namespace {

constexpr int32_t kBeamDrawMode = 2;
constexpr float kBeamMinLength = 10.0f;
constexpr float kBeamMaxLength = 20.0f;
// Shifts the blink cycle so that characters and locators do not flash together. Locator 3 on
// character 2 is (3 + 2) x 2 x 0.666 = 6.66 s ahead; character 0 has no shift.
constexpr float kBeamPhasePerIndex = 0.666f;

bool Beam_modelHasLocator(const CharModel* model, int32_t locator) {
    // Two limits apply: this one keeps the index inside the character's matrix array, the scene's
    // count below tells whether the model really has the locator.
    if (!model || locator < 0 || locator >= kGameObjectLocators)
        return false;
    const QoScene* scene = CharModel_GetScene(model);
    return scene && locator < scene->locatorCount;
}

}  // namespace

// ---- Beam emitters -------------------------------------------------------------

void Beam_UpdateSlot(CharBeamSlot* slot, const CharModel* model, int32_t characterIndex,
                     const QoVec* position, uint16_t yaw, const QoMtx* locatorMatrices,
                     bool deactivated) {
    if (!slot)
        return;
    // Creation waits for the first update. After a failure the pointer stays null, so the next
    // frame tries again.
    if (!slot->effect) {
        slot->effect = BeamEffect_Create(kBeamDrawMode);
        if (!slot->effect)
            return;
    }
    BeamEffect* effect = Beam_Effect(slot);
    bool on = true;
    if (deactivated) {
        on = false;
    } else if (slot->onTime != 0.0f || slot->offTime != 0.0f) {
        // With 1 s on and 0.5 s off the period is 1.5; at t = 16.66 the remainder is 0.16, below
        // 1, so the beam is on. The period test below comes before fmod because a zero divisor
        // gives NaN.
        const float period = slot->onTime + slot->offTime;
        const float t =
            GameTime + float(slot->locator + 2) * float(characterIndex) * kBeamPhasePerIndex;
        on = period > 0.0f && std::fmod(t, period) < slot->onTime;
    }
    BeamEffect_SetOn(effect, on);

    const QoVec ahead = {0.0f, 0.0f, 1.0f};
    QoVec dir;
    QoVecRotateX(&dir, &ahead, slot->pitch);
    QoVec start = position ? *position : QoVec{0.0f, 0.0f, 0.0f};
    if (locatorMatrices && Beam_modelHasLocator(model, slot->locator)) {
        const QoMtx& m = locatorMatrices[slot->locator];
        QoVec turned;
        QoVecMtxRotate(&turned, &dir, &m);
        dir = turned;
        // Row 3 of the matrix is its translation, the locator's point. The direction above took
        // only the rotation.
        start = {m.m[3][0], m.m[3][1], m.m[3][2]};
    } else {
        QoVec turned;
        QoVecRotateY(&turned, &dir, yaw);
        dir = turned;
    }
    if (slot->aimPoint) {
        QoVec to;
        QoVecSub(&to, slot->aimPoint, &start);
        // An aim point lying on the start gives no direction to normalise, so the direction found
        // above stays.
        if (QoVecMagSqr(&to) > 0.0f)
            QoVecNorm(&dir, &to);
    }
    if (slot->spinRate != 0.0f) {
        // The cast to 16 bits wraps the angle at a full turn: 65000 + 1000 becomes 464. The
        // advance is rounded to whole angle units per frame.
        slot->spinAngle = uint16_t(int32_t(slot->spinAngle) +
                                   int32_t(std::lround(slot->spinRate * GameFrameTime)));
        QoVec turned;
        QoVecRotateY(&turned, &dir, slot->spinAngle);
        dir = turned;
    }
    BeamEffect_Set(effect, int32_t(slot->kind), kBeamMinLength, kBeamMaxLength, &start,
                   slot->colour, &dir);
    BeamEffect_SetParams(effect, slot->params);
    // An aim point holds for one update. Whoever aims the beam sets it again before each call, and
    // the pointer is not kept beyond the frame.
    slot->aimPoint = nullptr;
}

void Char_UpdateAttachments(GameObject* character) {
    if (!character)
        return;
    const bool deactivated = leap::In(character, CharContextId_Deactivated);
    for (CharBeamSlot& slot : character->beams) {
        if (slot.locator == -1)
            continue;
        Beam_UpdateSlot(&slot, character->model, character->index, &character->pos,
                        character->heading2, character->locators, deactivated);
    }
}

void Char_ReleaseBeams(GameObject* character) {
    if (!character)
        return;
    for (CharBeamSlot& slot : character->beams) {
        BeamEffect_Release(Beam_Effect(&slot));
        // A null pointer makes Beam_UpdateSlot create a new effect if the slot is updated again.
        slot.effect = nullptr;
    }
}

void Char_ClearBeams(GameObject* character) {
    if (!character)
        return;
    for (CharBeamSlot& slot : character->beams) {
        // The effect pointer is overwritten without a release, so this suits records that own no
        // effect. Locator 0 is a valid index, hence -1 for empty, the value Char_UpdateAttachments
        // skips.
        slot = CharBeamSlot{};
        slot.locator = -1;
    }
}

// ---- Riding a physics body -----------------------------------------------------

void Char_RideBody(GameObject* character) {
    if (!character)
        return;
    Entity* body = character->groundEntity;
    if (!body || body == EntityNone()) {
        character->charFlags &= ~kCharFlagRidingBody;
        return;
    }
    // The matrix is stored before the body is asked, since the call takes its address. A refusal
    // therefore leaves a new rideMatrix behind, and only the flag bit tells whether it is in use.
    character->rideMatrix = body->GetMatrix();
    if (!RideableBodyAcceptCall(body, &character->rideMatrix)) {
        character->charFlags &= ~kCharFlagRidingBody;
        return;
    }
    character->charFlags |= kCharFlagRidingBody;
    const QoMtx& m = character->rideMatrix;
    const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Char_SetPosition(character, &at);
}

// ---- Waiting for a partner -----------------------------------------------------

bool Char_IsWaitingFor(const GameObject* character, int32_t parameter) {
    return character && leap::In(character, CharContextId_NetWait) &&
           character->ctx.ctxAnim == parameter;
}

// ---- Co-op camera --------------------------------------------------------------

uint8_t Char_HasOwnCamera(const CoopCamRecord* camera) { return camera ? camera->ownCamera : 0; }

void NetCameraMgr_Update(CoopCamRecord* camera) {
    if (camera && camera->blendTime > 0.0f && camera->blendHook)
        camera->blendHook(camera);
}

void Float_SeekClamped(float* v, float target, float k, float maxStep) {
    if (!v)
        return;
    // From 0 toward 100 with k 0.5 the step is 50; a maxStep of 20 cuts it to 20. Toward -100 it
    // becomes -20.
    float step = (target - *v) * k;
    if (step > maxStep)
        step = maxStep;
    if (step < -maxStep)
        step = -maxStep;
    *v += step;
}

void CoopCam_SpringYaw(CoopCamRecord* camera, const GameObject* character) {
    if (!camera)
        return;
    const float dt = GameFrameTime;
    const PadInput* pad = character ? character->input : nullptr;
    if (pad && (pad->pressed & kPadCameraReset)) {
        camera->blend = 1.0f;
        // 32768 is half a turn, in units of 65536 to the turn.
        camera->goalYaw = camera->yaw + 32768.0f;
    }
    // Runs on below zero and also while the spring is idle, so it stands before the early return.
    camera->cooldown -= dt;
    if (camera->blend <= 0.0f)
        return;
    // Taken before the blend counts down, so it is 0.2 above the blend this frame began with.
    camera->followTime = camera->blend + 0.2f;
    camera->blend -= dt;
    camera->zoom += (2048.0f - camera->zoom) * camera->zoomFactor;
    // Folding comes first so that the swing takes the short way round; then easing, then the
    // limit. An offset of 8000 with factor 0.1 eases to 7200, a maxSwing of 4000 cuts it to 4000,
    // and at 1/60 s the yaw advances by 2000.
    camera->yawOffset = QoAngleFoldFloat(camera->goalYaw - camera->yaw);
    camera->yawOffset -= camera->yawOffset * camera->yawFactor;
    if (camera->yawOffset > camera->maxSwing)
        camera->yawOffset = camera->maxSwing;
    if (camera->yawOffset < -camera->maxSwing)
        camera->yawOffset = -camera->maxSwing;
    camera->yaw += dt * 30.0f * camera->yawOffset;
}

// ---- Dynamic lights ------------------------------------------------------------

void DynLight_SetKind(DynLightParams* params, int32_t kind) {
    if (!params)
        return;
    params->kind = kind;
    if (kind == 0)
        params->drawMode = 1;
    else if (kind == 1 || kind == 2)
        params->drawMode = 2;
}
