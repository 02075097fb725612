/*
 * Changes characters into other types in two separate ways, each a small state machine whose stage
 * lives in its own bits of the character's tagByte. A transformation plays an anim, swaps the type
 * when the timer runs out and can be reverted through the player's effect record. An alter ego
 * goes through a change or a change back, for detonator types with a small copy that grows or
 * shrinks in the hand. Tag_ServeChangeRequests turns the tag button or a waiting time into a
 * revert or an alter ego change; the two update functions must then be called repeatedly to carry
 * the stages on.
 */
#include "game/interactions/Transformation.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharAdorn.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/gizmokinds/MixerRecords.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/interactions/Tagging.h"
#include "game/levels/CharWorldHookSeams.h"

#include <cstdio>

// TransformationResetForTests repeats these values, so a change here has to be made there too.
constinit TransformSettings Transform_Settings = {
    {-1, -1}, -1, -1, -1, 30.0f, 0.15f, 5.0f, 1.0f,
};
// Returns whether there is a place to change at, and fills in the point and the heading. While it
// is null, or when it returns false, the character stays where it is.
bool (*AlterEgo_PlaceHook)(GameObject*, float*, uint16_t*) = nullptr;

namespace {

constexpr int32_t kTransformHeldKind = 16;  // the carried kind that asks for the alter ego
constexpr float kTransformCopyScale = 0.3f;
constexpr float kTransformCopyStep = 0.05f;
constexpr float kTransformCopyShrunk = 0.1f;
constexpr float kTransformCameraBlend = 0.75f;
constexpr int32_t kTransformFrameCopy = 10;   // the copy appears (and starts to shrink)
constexpr int32_t kTransformFrameGrown = 20;  // the copy has grown
constexpr int32_t kTransformFrameGone = 35;   // the shrunk copy goes
constexpr int32_t kTransformSwapFlags = 5;    // the alter ego's type swap: locked, refuses
constexpr uint16_t kTransformSwapKey = 0x10;  // another with its key
constexpr int32_t kTransformCopyDeath = 2;
constexpr uint8_t kTransformModeFreePlay = 1;  // a linked mixture of the player's own choice

void Transform_setStage(GameObject* c, uint8_t stage) {
    // The stage is shifted up five bits and masked, so the alter-ego stage and the other bits of
    // the byte survive. Without the mask a stage that is too large would spill into its
    // neighbours.
    c->tagByte =
        uint8_t((c->tagByte & ~kCharTagTransformMask) | ((stage << 5) & kCharTagTransformMask));
}

void Transform_setAlterStage(GameObject* c, uint8_t stage) {
    c->tagByte = uint8_t((c->tagByte & ~kCharTagAlterEgoMask) | (stage & kCharTagAlterEgoMask));
}

// Slots 0 and 1 alone have a record. For any other character this is null, and
// Char_BeginTransformation then does nothing.
PlayerEffectRecord* Transform_record(const GameObject* c) {
    const int32_t slot = Players_SlotOf(c);
    return slot == 0 || slot == 1 ? &PlayerEffects[slot] : nullptr;
}

QoVec Transform_feet(const GameObject* c) { return c->pos; }

void Transform_effect(const GameObject* c) {
    if (Transform_Settings.changeEffect < 0)
        return;
    const QoVec at = Transform_feet(c);
    Particles_FireEffect(Transform_Settings.changeEffect, &at, 0.0f);
}

void Transform_blend(GameObject* c) {
    if (c->gameCamera)
        GameCam_BlendFromCurrent(c->gameCamera, kTransformCameraBlend, 0.0f, 0);
}

// The state and its anim; the stage timer and the anim length are the
// anim's length.
void Transform_play(GameObject* c, int32_t state, int32_t anim) {
    Char_EnterContext(c, state, anim);
    // The timer starts at the full length, so an anim of length 0 counts as run out at the next
    // update.
    c->stateTimer = c->stateLength = leap::AnimLength(c, anim);
}

int32_t Transform_alterEgoType(const GameObject* c) {
    // Both 0 and -1 mean no alter ego; folding them into -1 lets callers test for a negative type.
    const int16_t t = leap::D(c).alterEgo;
    return t == 0 || t == -1 ? -1 : t;
}

bool Transform_detonates(const GameObject* c) { return leap::D(c).detonatorType != 0xFF; }

int32_t Transform_frame(const GameObject* c) { return int32_t(c->anim.frame); }

float Transform_linkedTime(const GameObject* c) {
    const Mixture* link = c->transformLink;
    // A positive time on the link wins. A time of exactly 0 asks for the recipe's default, and a
    // negative one skips the recipe and goes to the settings: with a recipe default of 12, a link
    // time of 0 gives 12 and a link time of -1 gives the settings' value.
    if (link && link->time > 0.0f)
        return link->time;
    if (link && link->time == 0.0f && link->recipe && link->recipe->defaultTime > 0.0f)
        return link->recipe->defaultTime;
    return Transform_Settings.defaultTime;
}

bool Transform_freePlayLink(const GameObject* c) {
    return c->transformLink && c->transformLink->kindFlag == kTransformModeFreePlay;
}

// A copy of the alter-ego type at the point, facing the heading: hidden
// while it appears and drawn at the copy's start scale. Null when none can
// be spawned.
GameObject* Transform_spawnCopy(GameObject* c, const QoVec& at, uint16_t heading) {
    CharSpawnArgs args;
    args.type = Transform_alterEgoType(c);
    args.position = &at;
    args.yaw = heading;
    GameObject* copy = Char_Spawn(args);
    if (!copy)
        return nullptr;
    // The characters' bodies share the one physics group that never touches
    // itself, so the copy and its character already pass through each other.
    copy->scaleOverride = copy->drawScale = kTransformCopyScale;
    return copy;
}

QoVec Transform_hand(const GameObject* c) {
    const int32_t locator = Char_HandItemLocator(c);
    // A character without the hand locator holds the copy at its own position.
    return leap::HasLocator(c, locator) ? leap::LocatorPoint(c, locator) : c->pos;
}

void Transform_report(const GameObject* c) {
    char line[64];
    std::snprintf(line, sizeof line, "alter ego: slot %d is type %d\n", int(Players_SlotOf(c)),
                  int(c->typeIndex));
    QoDebugPrint(line);
}

void Transform_killCopy(GameObject* c) {
    if (c->alterEgoCopy)
        Char_Die(c->alterEgoCopy, kTransformCopyDeath, nullptr, 0, 0, 0.0f, 0);
    // Cleared whether or not there was a copy, so that no later stage moves or scales one that has
    // died.
    c->alterEgoCopy = nullptr;
}

// The kind-16 branch of the start: at the object's place the character
// changes and a copy of its alter ego stands beside it.
void Transform_changeAtPlace(GameObject* c) {
    Transform_effect(c);
    float point[3] = {};
    uint16_t heading = c->heading;
    // Without a place the character plays the change-back anim on the spot: no warp, no copy, and
    // changingInPlace stays as it was. The caller sets the stage in both cases.
    if (!AlterEgo_PlaceHook || !AlterEgo_PlaceHook(c, point, &heading)) {
        Transform_play(c, CharContextId_AlterEgo, Transform_Settings.alterEgoBackAnim);
        return;
    }
    const QoVec at = {point[0], point[1], point[2]};
    Char_Warp(c, &at);
    c->heading = heading;
    Transform_play(c, CharContextId_AlterEgo, Transform_Settings.alterEgoChangeAnim);
    // The effect fires a second time, now at the new place; the first one marked the spot the
    // character left.
    Transform_effect(c);
    c->changingInPlace = 1;
    if (GameObject* copy = Transform_spawnCopy(c, c->pos, c->heading)) {
        // A quarter turn added to the heading. The 16-bit angle wraps, so 0xE000 becomes 0x2000.
        // For heading 0 the sine is 1 and the cosine 0, which puts the copy copySide units along
        // x.
        const uint16_t side = uint16_t(c->heading + 0x4000);
        const QoVec beside = {c->pos.x + QoSinAng(side) * Transform_Settings.copySide, c->pos.y,
                              c->pos.z + QoCosAng(side) * Transform_Settings.copySide};
        Char_Warp(copy, &beside);
        Transform_effect(copy);
        c->alterEgoCopy = copy;
    }
    Transform_blend(c);
}

}  // namespace

uint8_t Char_TransformStage(const GameObject* c) {
    return c ? uint8_t((c->tagByte & kCharTagTransformMask) >> 5) : 0;
}

uint8_t Char_AlterEgoStage(const GameObject* c) {
    return c ? uint8_t(c->tagByte & kCharTagAlterEgoMask) : 0;
}

void Char_BeginTransformation(GameObject* c, int32_t target, int32_t skipIntro) {
    PlayerEffectRecord* record = c ? Transform_record(c) : nullptr;
    if (!record)
        return;
    // One bit of the random number picks one of the two anims.
    const int32_t anim = Transform_Settings.transformAnims[(QoRand() >> 16) & 1];
    Transform_play(c, CharContextId_Transform, anim);
    // With the timer at 0 the next Char_UpdateTransformation makes the swap without waiting for
    // the anim.
    if (skipIntro)
        c->stateTimer = 0.0f;
    // A character changed again keeps the type it had before its first
    // change to return to.
    const bool again = Char_TransformStage(c) != kTransformNone && record->source == c;
    // Has to come after `again` is worked out, as do the writes to the record: that test reads the
    // old stage and the old source.
    Transform_setStage(c, kTransformChanging);
    record->source = c;
    record->points[0][0] = c->pos.x;
    record->points[0][1] = c->pos.y;
    record->points[0][2] = c->pos.z;
    record->timer = 0.0f;
    // Word 0 holds the type to change into and word 1 the type to return to.
    record->typeWords[0] = target;
    if (!again)
        record->typeWords[1] = c->typeIndex;
}

void Char_UpdateTransformation(GameObject* c, PlayerEffectRecord* record) {
    if (!c || !record || Char_TransformStage(c) != kTransformChanging)
        return;
    // The swap comes in the same call in which the timer runs out: with 0.01 s left and a frame of
    // 0.016 s the code goes on below instead of waiting another frame.
    if (c->stateTimer > 0.0f) {
        c->stateTimer -= leap::FrameTime();
        if (c->stateTimer > 0.0f)
            return;
    }
    // Read before the swap, because the record takes the old type afterwards.
    const int32_t previous = c->typeIndex;
    Char_SwapCharacterType(c, record->typeWords[0], previous);
    Transform_effect(c);
    // The time comes from transformLink, which therefore has to be set by the time the swap is
    // made.
    c->transformedTime = Transform_linkedTime(c);
    leap::Leave(c);
    Transform_setStage(c, kTransformDone);
    if (Transform_freePlayLink(c))
        freePlay = 1;
    record->typeWords[0] = previous;
    // The record's timer also runs the tag sparkle: none from a change.
    record->timer = 0.5f;
}

void Char_RevertTransformation(GameObject* c, int32_t) {
    if (!c || Char_TransformStage(c) == kTransformNone)
        return;
    const PlayerEffectRecord* record = Transform_record(c);
    // While the anim still plays, this change has not swapped the type, so leaving the context is
    // enough. Afterwards the type goes back to word 1, provided the slot's record still belongs to
    // this character. The stage and the link are cleared in every case.
    if (Char_TransformStage(c) == kTransformChanging)
        leap::Leave(c);
    else if (record && record->source == c)
        Char_SwapCharacterType(c, record->typeWords[1], c->typeIndex);
    // Must run before transformLink is cleared below, since the link tells whether the change
    // brought free play with it.
    if (Transform_freePlayLink(c) && freePlay)
        freePlay = 0;
    Transform_setStage(c, kTransformNone);
    c->transformedTime = 0.0f;
    c->transformLink = nullptr;
}

void Char_BeginAlterEgo(GameObject* c) {
    if (!c)
        return;
    // The height is taken relative to bottomOffset. A detonator type without a copy is put back
    // here when its change is made.
    const QoVec saved = {c->pos.x, c->pos.y - c->bottomOffset, c->pos.z};
    c->alterEgoPos = c->alterEgoPos2 = saved;
    Transform_play(c, CharContextId_AlterEgo, -1);
    // Carrying kind 16 does the change at once and goes on with the second half of the stages;
    // otherwise the first half starts.
    if (Char_CarriedKind(c) == kTransformHeldKind) {
        Transform_changeAtPlace(c);
        Transform_setAlterStage(c, kAlterEgoBackStart);
    } else {
        Transform_play(c, CharContextId_AlterEgo, Transform_Settings.alterEgoBackAnim);
        Transform_setAlterStage(c, kAlterEgoChangeStart);
    }
}

void Char_UpdateAlterEgo(GameObject* c) {
    if (!c || Char_AlterEgoStage(c) == kAlterEgoNone)
        return;
    // Both values are taken once, before any step. The type swap in step 3 can change what the
    // character's data says, and Transform_play restarts the timer, yet the rest of this call must
    // go by the state it began with. The steps are tested in order, so one call can pass through
    // several stages.
    const bool detonates = Transform_detonates(c);
    const bool runOut = c->stateTimer <= 0.0f;
    // 1. The change starts: a detonator type's copy appears at frame 10.
    if (Char_AlterEgoStage(c) == kAlterEgoChangeStart) {
        if (detonates && Transform_frame(c) >= kTransformFrameCopy) {
            if (GameObject* copy = Transform_spawnCopy(c, c->pos, c->heading)) {
                copy->copyHidden = 1;
                c->alterEgoCopy = copy;
            }
            Transform_setAlterStage(c, kAlterEgoCopyGrow);
        } else if (!detonates && runOut) {
            Transform_setAlterStage(c, kAlterEgoChangeFinish);
        }
    }
    // 2. The copy grows in the hand.
    if (Char_AlterEgoStage(c) == kAlterEgoCopyGrow) {
        if (GameObject* copy = c->alterEgoCopy) {
            copy->copyHidden = 0;
            // The growth is per call, not per second: from 0.3 it takes about 14 calls to reach
            // full size. Once past 1 the override is switched off and the copy draws at its own
            // scale; the second test stops that from being repeated.
            if (copy->scaleOverride < 1.0f) {
                copy->scaleOverride += kTransformCopyStep;
                copy->drawScale = copy->scaleOverride;
            }
            if (copy->scaleOverride > 1.0f && copy->scaleOverride != kCharNoScaleOverride) {
                copy->scaleOverride = kCharNoScaleOverride;
                copy->drawScale = copy->scale;
            }
            const QoVec hand = Transform_hand(c);
            Char_Warp(copy, &hand);
        }
        // The frame alone ends this stage, even if the copy could not be spawned or is not fully
        // grown. The change itself still waits for the timer to run out.
        if (Transform_frame(c) >= kTransformFrameGrown)
            Transform_setAlterStage(c, kAlterEgoChangeFinish);
    }
    // 3. The change is made.
    if (Char_AlterEgoStage(c) == kAlterEgoChangeFinish && runOut) {
        // Called before the swap, while the character still has its detonator type.
        if (detonates)
            Detonators_CharacterHook(c);
        TypeSwap_Timed(c, 0.0f, Transform_alterEgoType(c), kTransformSwapFlags, kTransformSwapKey);
        Transform_report(c);
        if (detonates) {
            Transform_blend(c);
            if (c->alterEgoCopy) {
                // The character takes the copy's place. The position is copied out first because
                // the copy is killed right after the warp.
                const QoVec at = c->alterEgoCopy->pos;
                Char_Warp(c, &at);
                Transform_killCopy(c);
            } else {
                Char_Warp(c, &c->alterEgoPos);
            }
        }
        Transform_effect(c);
        if (!detonates)
            Transform_play(c, CharContextId_AlterEgo, Transform_Settings.alterEgoChangeAnim);
        Transform_setAlterStage(c, kAlterEgoNone);
    }
    // 4. The change back starts.
    if (Char_AlterEgoStage(c) == kAlterEgoBackStart) {
        // Detonator types go by the anim frame and the others by the timer, as in the first step.
        if (detonates && Transform_frame(c) >= kTransformFrameCopy)
            Transform_setAlterStage(c, kAlterEgoCopyShrink);
        else if (!detonates && runOut)
            Transform_setAlterStage(c, kAlterEgoBackFinish);
    }
    // 5. The copy shrinks in the hand and goes.
    if (Char_AlterEgoStage(c) == kAlterEgoCopyShrink) {
        if (GameObject* copy = c->alterEgoCopy) {
            copy->copyHidden = 0;
            // Shrinks by 0.05 a call and then holds at about 0.1 until frame 35. A copy made at
            // the object's place starts from 0.3 and gets there in about four calls.
            if (copy->scaleOverride > kTransformCopyShrunk) {
                copy->scaleOverride -= kTransformCopyStep;
                copy->drawScale = copy->scaleOverride;
            }
            const QoVec hand = Transform_hand(c);
            Char_Warp(copy, &hand);
        }
        if (Transform_frame(c) >= kTransformFrameGone) {
            Transform_killCopy(c);
            Transform_setAlterStage(c, kAlterEgoBackFinish);
        }
    }
    // 6. The change back is made.
    if (Char_AlterEgoStage(c) == kAlterEgoBackFinish && runOut) {
        // A detonator type has no swap ended here; its anim control is just reset to the current
        // context. The others end the swap and play the change anim.
        if (detonates) {
            CharAnimCtrl_Reset(&c->stateBlock, c->ctx.contextId);
        } else {
            TypeSwap_End(c, 0);
            Transform_report(c);
            Transform_effect(c);
            Transform_play(c, CharContextId_AlterEgo, Transform_Settings.alterEgoChangeAnim);
        }
        Transform_setAlterStage(c, kAlterEgoNone);
        c->changingInPlace = 0;
    }
    // 7.
    c->stateTimer -= leap::FrameTime();
}

bool Tag_HasAlterEgo(const GameObject* c) { return c && Transform_alterEgoType(c) >= 0; }

// True means that the character is changing, has just turned back or has just begun to change;
// false means that nothing was done for the request. The transformation is looked at before the
// alter ego, so a transformed player's press turns it back first.
bool Tag_ServeChangeRequests(GameObject* c, bool pressed) {
    if (!c)
        return false;
    // Characters that are not players have no button to hold, so the time they spend carrying kind
    // 16 asks for the change instead. It is added before the tests below and so also grows during
    // a change or the hold-off.
    const bool player = leap::IsPlayer(c);
    if (!player && Char_CarriedKind(c) == kTransformHeldKind)
        c->tagWaitTime += leap::FrameTime();
    // A transforming character ignores the tag button; a transformed one
    // turns back with it unless the change came with free play.
    const uint8_t stage = Char_TransformStage(c);
    if (stage == kTransformChanging)
        return true;
    if (stage == kTransformDone && player && !freePlay && pressed) {
        Char_RevertTransformation(c, 0);
        return true;
    }
    if (Transform_alterEgoType(c) < 0)
        return false;
    if (Char_AlterEgoStage(c) != kAlterEgoNone)
        return true;
    // A new change waits for the tag hold-off to run out.
    if (c->tagCooldown > 0.0f)
        return false;
    const int32_t slot = Players_SlotOf(c);
    // The long press counts for slots 0 and 1 alone, and the hold has to be longer than the
    // setting, not equal to it.
    const bool longPress =
        (slot == 0 || slot == 1) && c->tagHoldTime > Transform_Settings.longPressTime;
    const bool waited = c->tagWaitTime > Transform_Settings.tagWaitTime;
    if (!longPress && !waited)
        return false;
    // Without this the next call after the change would find the wait already over and start
    // another one.
    if (waited)
        c->tagWaitTime = 0.0f;
    // The hold starts again: a button kept down asks for the change back a
    // long press later.
    c->tagHoldTime = 0.0f;
    Char_BeginAlterEgo(c);
    return true;
}

void TransformationResetForTests() {
    Transform_Settings = TransformSettings{{-1, -1}, -1, -1, -1, 30.0f, 0.15f, 5.0f, 1.0f};
    AlterEgo_PlaceHook = nullptr;
}
