/*
 * Builds the characters' world matrices in one pass over GameObjects, with their mirrored and
 * shadow matrices, and separately manages collision flags and object matrices taken from physics
 * bodies. Chars_BuildMatrices marks a character not drawn, decides whether it is placed, and hands
 * it to CharOrient_build, which clears the mark once the model is to be seen. The world matrix is
 * made in a fixed order (base point, rotation and scale, tilt, state pose, vehicle, drop offset),
 * since later steps work on the earlier result.
 */
#include "game/characters/CharOrient.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CoopDrop.h"
#include "game/characters/FlightManoeuvres.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/maths/gamemtx.h"
#include "game/vehicles/MountHooks.h"
#include "game/vehicles/VehicleTypeBits.h"
#include "physics/dynamics/character.h"

// These defaults leave the options off: no hidden characters, no lit type (-1), no teleport hook,
// and a reflection limit of 0. CharOrientResetForTests repeats the values, so change both
// together.
constinit CharOrientSettings CharOrient_Settings = {{0.0f, 1.0f, 0.0f}, 0.0f, 0, -1, nullptr};
constinit CharOrientCounters CharOrient_Counters = {};
constinit BodyObject* CharAligned_Objects[kCharAlignedObjects] = {};

namespace {

constexpr uint32_t kCharOrientMove1Visibility = 1u << 28;
constexpr uint32_t kCharOrientState1Landed = 1u << 30;
constexpr uint32_t kCharOrientMove3FirstFrame = 0x4000;
constexpr uint32_t kCharOrientTypeStoredRotation = 0x8;  // flag word 1
constexpr uint32_t kCharOrientTeleportShown = 0x2;
// Stands for a plane or ground height that is not known. It is compared for equality, so writers
// must store exactly this value.
constexpr float kCharOrientNoHeight = 2000000.0f;
constexpr float kCharOrientShadowLift = 0.005f;
constexpr float kCharOrientDropLength = 7.5f;

// Row 3 (the translation) becomes v; the rest is kept.
void CharOrient_place(QoMtx* m, const QoVec& v) {
    m->m[3][0] = v.x;
    m->m[3][1] = v.y;
    m->m[3][2] = v.z;
}

bool CharOrient_in(const GameObject* ch, int32_t id) {
    return Char_InContext(ch->ctx.contextId, id);
}

// The rotation rows turned about one axis in world space, column-wise (each
// row's pair of elements), the translation left where it is.
void CharOrient_turnRows(QoMtx* m, int axis, int angle) {
    if (angle == 0)
        return;
    // The rotate calls turn row 3 as well. Putting the position back makes the model turn on its
    // own point, not swing round the world origin.
    const QoVec keep = {m->m[3][0], m->m[3][1], m->m[3][2]};
    if (axis == 0)
        QoMtxRotateX(m, angle);
    else if (axis == 1)
        QoMtxRotateY(m, angle);
    else
        QoMtxRotateZ(m, angle);
    m->m[3][0] = keep.x;
    m->m[3][1] = keep.y;
    m->m[3][2] = keep.z;
}

// Steps 4 and 5: whether the character is placed at all this frame.
bool CharOrient_skipped(const GameObject* ch) {
    // An inactive character is still placed once its revealTimer has run out, as long as its
    // fadeValue is not zero.
    if (ch->inactive && !(ch->revealTimer <= 0.0f && ch->fadeValue != 0.0f))
        return true;
    const bool dropping =
        CharOrient_in(ch, CharContextId_DropIn) || CharOrient_in(ch, CharContextId_DropOut);
    if ((ch->stateFlags1 & kCharState1Hidden) && !dropping)
        return true;
    if (CharOrient_in(ch, CharContextId_Teleport) && ch->ctx.ctxStage == 1) {
        // In step 1 of a teleport the hook must answer with the shown bit; with no hook set the
        // character is skipped.
        const CharOrientTeleportFn shows = CharOrient_Settings.teleportObjectFlags;
        if (!shows || !(shows(ch) & kCharOrientTeleportShown))
            return true;
    }
    if (CharOrient_in(ch, CharContextId_Eaten) || CharOrient_in(ch, CharContextId_BeenTakenOver))
        return true;
    return ch->ctx.contextId == kCharZappedByFloorSecondRow && (ch->ctx.ctxBits & 1u);
}

// Step 6: the point the model stands on.
QoVec CharOrient_basePoint(const GameObject* ch) {
    // pos stands unless the character hangs or swings and the helper finds its point.
    QoVec base = ch->pos;
    QoVec point;
    if ((CharOrient_in(ch, CharContextId_Grapple) ||
         CharOrient_in(ch, CharContextId_GrappleBoomerang) ||
         CharOrient_in(ch, CharContextId_GrappleCatch)) &&
        GizmoGrapple_HangPoint(ch, &point))
        base = point;
    else if (CharOrient_in(ch, CharContextId_Ledge) && Ledge_GetHangPoint(ch, &point))
        base = point;
    else if (CharOrient_in(ch, CharContextId_Whip) && Whip_GetSwingPoint(ch, &point))
        base = point;
    // The lift uses scale without the drop scale: scale 2 and bottomOffset 0.5 raise the base by
    // 1.
    if (ch->modeFlags & kCharModeFootLift)
        base.y += ch->scale * ch->bottomOffset;
    base.x += ch->posOffset.x;
    base.y += ch->posOffset.y;
    base.z += ch->posOffset.z;
    return base;
}

// Step 9 for the modes that turn by the character's angles: the rotation R
// with the pivot as its translation.
void CharOrient_rotation(const GameObject* ch, int mode, QoMtx* r) {
    QoMtxSetIdentity(r);
    const int heading = ch->heading;
    if (mode == 0 || mode == 3) {
        const CharTypeData* data = CharType_Data(ch->type);
        // The stored rotation is taken as it stands, and the pivot is written in without being
        // turned.
        if (data && (data->flagWords[0] & kCharOrientTypeStoredRotation)) {
            *r = ch->overrideMtx;
            r->m[3][0] = ch->pivotOffset.x;
            r->m[3][1] = ch->pivotOffset.y;
            r->m[3][2] = ch->pivotOffset.z;
            r->m[0][3] = r->m[1][3] = r->m[2][3] = 0.0f;
            r->m[3][3] = 1.0f;
            return;
        }
        // The pivot goes in before the turns, so pitch, heading and roll all turn it. Mode 0
        // applies pitch, heading, roll and mode 3 roll, pitch, heading; the order changes the pose
        // as soon as two angles are set.
        QoMtxSetRotY(r, 0x8000);
        CharOrient_place(r, ch->pivotOffset);
        if (mode == 0) {
            if (ch->pitch)
                QoMtxRotateX(r, ch->pitch);
            if (heading)
                QoMtxRotateY(r, heading);
            if (ch->roll)
                QoMtxRotateZ(r, ch->roll);
        } else {
            if (ch->roll)
                QoMtxRotateZ(r, ch->roll);
            if (ch->pitch)
                QoMtxRotateX(r, ch->pitch);
            if (heading)
                QoMtxRotateY(r, heading);
        }
        return;
    }
    // The half turn and the heading are one angle here, wrapped to 16 bits: heading 0x2000 gives
    // 0xA000. The pivot is placed afterwards, so only pitch and roll turn it.
    QoMtxSetRotY(r, int(uint16_t(heading - 0x8000)));
    CharOrient_place(r, ch->pivotOffset);
    if (mode == 1) {
        if (ch->pitch)
            QoMtxRotateX(r, ch->pitch);
        if (ch->roll)
            QoMtxRotateZ(r, ch->roll);
    } else {
        if (ch->roll)
            QoMtxRotateZ(r, ch->roll);
        if (ch->pitch)
            QoMtxRotateX(r, ch->pitch);
    }
}

// Steps 6 to 16 for one character that is placed.
void CharOrient_build(GameObject* ch) {
    const QoVec base = CharOrient_basePoint(ch);

    // firstFrame ends as 1 after a build that can be drawn and 0 after a hidden one. Its old value
    // is saved to the moveFlags3 bit, which so tells how the previous build ended.
    const uint8_t wasFirst = ch->firstFrame;
    ch->firstFrame = 1;
    ch->moveFlags3 = (ch->moveFlags3 & ~kCharOrientMove3FirstFrame) |
                     (wasFirst ? kCharOrientMove3FirstFrame : 0u);

    const float s = ch->scale * Char_DropScale(ch);
    QoMtx m;
    QoMtx r;
    QoMtxSetIdentity(&r);
    const int mode = ch->matrixMode;
    // Both modes take overrideMtx in place of the character's angles. Mode 4 moves it to the base
    // point, mode 5 keeps its own translation; r stays the identity.
    if (mode == 4 || mode == 5) {
        m = ch->overrideMtx;
        QoMtxScale3x3(&m, s);
        QoMtxPreRotateY(&m, 0x8000);
        if (mode == 4)
            CharOrient_place(&m, base);
    } else {
        CharOrient_rotation(ch, mode, &r);
        // scale x R: the rotation rows scaled by S; the pivot, turned with R,
        // is kept relative to the base point.
        m = r;
        QoMtxScale3x3(&m, s);
        m.m[3][0] = base.x + r.m[3][0];
        m.m[3][1] = base.y + r.m[3][1];
        m.m[3][2] = base.z + r.m[3][2];
    }
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;

    // tilt holds the angles about Z, X and Y, applied in that order.
    CharOrient_turnRows(&m, 2, ch->tilt[0]);
    CharOrient_turnRows(&m, 0, ch->tilt[1]);
    CharOrient_turnRows(&m, 1, ch->tilt[2]);
    // The body's pose of its state (a turn, a loop, a roll, a wall shuffle).
    Char_StatePose(ch, &m);
    Vehicle_MatrixHook(ch, &m);

    const bool dropIn = CharOrient_in(ch, CharContextId_DropIn);
    if ((dropIn || CharOrient_in(ch, CharContextId_DropOut)) && mode != 4) {
        // The offset fades out as the drop scale nears 1. With drawScale 1, typeSizes[2] 2 and a
        // drop scale of 0.25, d is 1 * 2 * 7.5 * 0.75 = 11.25, or -11.25 when dropping out. The
        // direction is turned by r, which carries no scale, so s does not shorten the move.
        float d =
            ch->drawScale * ch->typeSizes[2] * kCharOrientDropLength * (1.0f - Char_DropScale(ch));
        if (!dropIn)
            d = -d;
        const QoVec& v = CharOrient_Settings.dropVector;
        for (int c = 0; c < 3; ++c)
            m.m[3][c] += d * (v.x * r.m[0][c] + v.y * r.m[1][c] + v.z * r.m[2][c]);
    }

    if (ch->moveFlags5 & kCharMove5VehicleMatrix)
        Vehicle_AdjustMatrix(ch, &m);
    ch->world = m;
    ++CharOrient_Counters.built;

    // The index range keeps the 64-bit shift defined; index 3 tests mask value 8. A drawMode other
    // than 0 overrides the mask.
    const bool hiddenByLevel =
        (ch->moveFlags1 & kCharOrientMove1Visibility) && ch->index >= 0 && ch->index < 64 &&
        (CharOrient_Settings.hiddenMask & (uint64_t(1) << ch->index)) && ch->drawMode == 0;
    // world is already written here, but the not-drawn mark from Chars_BuildMatrices stays set.
    if (hiddenByLevel || s == 0.0f) {
        ch->firstFrame = 0;
        return;
    }

    if (ch->drawMode == 1 || ch->drawMode == 2 ||
        (CharOrient_Settings.alwaysLitType >= 0 &&
         ch->typeIndex == CharOrient_Settings.alwaysLitType))
        ch->tailFlags |= kCharTailLit;
    ch->modeFlags &= ~kCharModeNotDrawn;
    ch->moveFlags2 &= ~kCharMove2ShadowValid;
    ch->reflectVisible = 0;
    ++CharOrient_Counters.drawable;

    // Mirroring needs a plane, a known height and a reflectFade strictly below the limit. If
    // MtxMirrorAxis returns 0, reflectMtx keeps its old content and reflectVisible stays 0.
    if (ch->reflectPlaneId != 0 && ch->reflectHeight != kCharOrientNoHeight &&
        CharOrient_Settings.reflectionLimit > ch->reflectFade) {
        QoMtx mirror;
        ch->reflectVisible =
            uint8_t(MtxMirrorAxis(&ch->world, ch->reflectPlaneId, ch->reflectHeight,
                                  ch->reflectHeight, &mirror) != 0);
        if (ch->reflectVisible) {
            ch->reflectMtx = mirror;
            ++CharOrient_Counters.mirrored;
        }
    }
    // The held-model draw reads the plane and visibility under these names.
    ch->reflectEnabled = ch->reflectVisible;
    ch->reflectAxis = uint8_t(ch->reflectPlaneId);

    const CharTypeData* data = CharType_Data(ch->type);
    if (!ch->inactive && ch->groundY != kCharOrientNoHeight && (ch->modeFlags & kCharModeShadow) &&
        !(data && data->shadowLocators)) {
        QoMtx& sh = ch->shadowMtx;
        // Built from heading and ground tilt alone, so the model's pitch, roll and scale do not
        // reach the shadow. The position is set last because the turns would move it too.
        QoMtxSetIdentity(&sh);
        QoMtxRotateY(&sh, int(uint16_t(ch->heading - 0x8000)));
        // groundTilt holds the ground's angle about X first, then about Z.
        if (ch->groundTilt[1])
            QoMtxRotateZ(&sh, ch->groundTilt[1]);
        if (ch->groundTilt[0])
            QoMtxRotateX(&sh, ch->groundTilt[0]);
        const QoVec at = {ch->pos.x, ch->groundY + kCharOrientShadowLift, ch->pos.z};
        CharOrient_place(&sh, at);
        ch->moveFlags2 |= kCharMove2ShadowValid;
        ++CharOrient_Counters.shadowed;
    }
}

}  // namespace

void Chars_BuildMatrices() {
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        // Set on inactive slots as well, so a character that this pass leaves out keeps the mark.
        ch->modeFlags |= kCharModeNotDrawn;
        if (!GameObject_IsActive(ch))
            continue;
        // A count of 2 leaves the character out for two passes, and its landing bit waits until
        // they are over.
        if (ch->skipCounter > 0) {
            --ch->skipCounter;
            continue;
        }
        ch->stateFlags2 &= ~kCharState2Posed;
        ch->tailFlags &= ~kCharTailLit;
        // The landing bit is copied and then cleared at its source, so one landing shows for one
        // pass. This precedes the skip test, so a character that is not placed uses up its landing
        // too.
        ch->stateFlags1 = (ch->stateFlags1 & ~kCharOrientState1Landed) |
                          ((ch->landingByte & 1u) ? kCharOrientState1Landed : 0u);
        ch->landingByte &= uint8_t(~1u);
        if (CharOrient_skipped(ch))
            continue;
        CharOrient_build(ch);
    }
}

BodyObject* Char_AlignedObject(const GameObject* ch) {
    // Number 0 means no aligned object, so entry 0 of the table is never returned.
    if (!ch || ch->alignedObject == 0 || ch->alignedObject >= kCharAlignedObjects)
        return nullptr;
    BodyObject* obj = CharAligned_Objects[ch->alignedObject];
    return obj && obj->present && obj->kind == 2 ? obj : nullptr;
}

void ObjMtx_SyncFromBody(BodyObject* obj) {
    if (!obj || !obj->body)
        return;
    // The matrix is fetched afresh before heightOffset is added, so the offset does not pile up
    // over calls. A locked matrix only has its fourth column reset.
    if (!obj->matrixLocked) {
        obj->matrix = obj->body->GetMatrix();
        if (obj->heightOffset != 0.0f)
            obj->matrix.m[3][1] += obj->heightOffset;
    }
    obj->matrix.m[0][3] = obj->matrix.m[1][3] = obj->matrix.m[2][3] = 0.0f;
    obj->matrix.m[3][3] = 1.0f;
}

namespace {

void CharOrient_setBodyFlags(GameObject* ch, uint32_t flags) {
    Character* body = ch ? ch->body : nullptr;
    // Setting flags the body already has ends here, so RefreshInWorld runs only on a change.
    if (!body || body->gameFlags == flags)
        return;
    body->gameFlags = flags;
    body->RefreshInWorld();
}

void CharOrient_setQuery(GameObject* ch, uint8_t mode) {
    if (ch->body)
        ch->body->queryMode = mode;
}

}  // namespace

void Char_BodySetFlag(GameObject* ch, uint32_t bit) {
    if (ch && ch->body)
        CharOrient_setBodyFlags(ch, ch->body->gameFlags | bit);
}

void Char_BodyClearFlag(GameObject* ch, uint32_t bit) {
    if (ch && ch->body)
        CharOrient_setBodyFlags(ch, ch->body->gameFlags & ~bit);
}

void Chars_BodiesMarkAll() {
    for (int32_t i = 0; i < NumGameObjects; ++i)
        Char_BodySetFlag(&GameObjects[i], kCharBodyMarkFlag);
}

void Char_UpdateCollisionOff(GameObject* ch) {
    if (!ch)
        return;
    // The vehicle case comes first and returns, so the timer rules below do not apply to it.
    if ((ch->moveFlags5 & kCharMove5VehicleMatrix) && CharType_VehicleBits(ch)) {
        Vehicle_CollisionOff(ch);
        CharOrient_setQuery(ch, kCharQueryVehicle);
        return;
    }
    // Read before passThrough is set again below. With a body, the time can therefore end only
    // after other code has cleared the flag.
    const bool passing = ch->body && ch->body->passThrough;
    if (CharOrient_in(ch, CharContextId_Flatten)) {
        ch->collisionOffTime = 1.0f;
    } else {
        if (ch->collisionOffTime <= 0.0f)
            return;
        // At 1 or less the time no longer decides, the flag does: 0.4 goes back to 1 while
        // passThrough is set, and to 0 with the normal query mode once it is clear.
        if (ch->collisionOffTime <= 1.0f) {
            if (!passing) {
                ch->collisionOffTime = 0.0f;
                CharOrient_setQuery(ch, kCharQueryNormal);
                return;
            }
            ch->collisionOffTime = 1.0f;
        }
    }
    if (ch->body)
        ch->body->passThrough = 1;
    CharOrient_setQuery(ch, kCharQueryPassThrough);
}

void Char_SetCollisionOff(GameObject* ch, float seconds) {
    if (!ch)
        return;
    // The longer time wins, so a second request cannot shorten one that is running.
    if (seconds > ch->collisionOffTime)
        ch->collisionOffTime = seconds;
    // Set before the update, which would otherwise end a short time at once: a request of 0.5 is
    // raised to 1 and held until the flag is cleared.
    if (ch->body)
        ch->body->passThrough = 1;
    Char_UpdateCollisionOff(ch);
}

void CharOrientResetForTests() {
    CharOrient_Settings = {{0.0f, 1.0f, 0.0f}, 0.0f, 0, -1, nullptr};
    CharOrient_Counters = {};
    for (BodyObject*& obj : CharAligned_Objects)
        obj = nullptr;
}
