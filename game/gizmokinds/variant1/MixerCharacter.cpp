// The character side of the mixers: walking onto the ring around a
// cauldron, dropping an ingredient in and drinking a mixed potion.
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr int32_t kMixerCharShrinkSpecial = 64;
constexpr float kMixerCharShrinkScale = 0.66f;
constexpr float kMixerCharShrinkRate = 5.0f;
// Reach beyond the character's radius; the far value applies while a mixer is already the target,
// so the offer does not flicker at the edge. With radius 0.2 and the ring on, a mixer is offered
// within about 0.52 of its centre and kept to about 0.70.
constexpr float kMixerCharReachFar = 0.45f;
constexpr float kMixerCharReachNear = 0.25f;
constexpr uint32_t kMixerCharNearBit = 0x1000000;
constexpr float kMixerCharDropTime = 0.5f;

// A negative id counts as "not in that state" and never reaches leap::In.
bool MixerChar_in(const GameObject* ch, int32_t id) { return id >= 0 && leap::In(ch, id); }

void MixerChar_face(GameObject* ch, const GizmoMixer* m) {
    if (ch->modeFlags & kModeFlagHeadingLocked)
        return;
    // 10430.378 is 65536 / 2 pi, so straight along +x gives about 0x4000. The int32_t step lets
    // negative angles wrap: -90 degrees becomes about 0xC000. Heading and target are set together,
    // so no turn is left to play out.
    const float dx = m->position.x - ch->pos.x, dz = m->position.z - ch->pos.z;
    ch->heading = ch->targetHeading = uint16_t(int32_t(std::atan2(dx, dz) * 10430.378f));
}

// The block's animation has not started playing yet.
bool MixerChar_waiting(GameObject* ch) {
    // A character without the animation never waits, so drinks and deposits still go on for it.
    const int32_t anim = ch->ctx.ctxAnim;
    return leap::Has(ch, anim) && !CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
}

// Common entry to drinking and depositing. It leaves ctxTimer2 alone; a drink's caller sets that
// afterwards.
void MixerChar_start(GameObject* ch, GizmoMixer* m, int32_t state, int32_t anim) {
    leap::Enter(ch, state);
    ch->ctx.ctxObject = m;
    ch->ctx.ctxTarget = nullptr;
    ch->ctx.ctxTimer = 0.0f;
    ch->ctx.ctxAnim = int16_t(anim);
    if (leap::Has(ch, anim))
        CharAnimPlayer_SetAnim(&ch->anim, anim);
    MixerChar_face(ch, m);
}

bool MixerChar_hasIngredientCap(const GameObject* ch) {
    return (Char_GetCapabilityMask(ch) & kMixerIngredientCap) != 0;
}

void MixerChar_drink(GameObject* ch, float dt) {
    if (MixerChar_waiting(ch))
        return;
    GizmoMixer* m = GizmoMixer_From(ch->ctx.ctxObject);
    if (!m)
        return;
    if (Char_GetHeldItem(ch))
        Char_PutAwayItem(ch, Char_GetHeldItem(ch), 0, 1, 0);
    // Both clocks stand still until the animation plays. ctxTimer2 counts down from
    // kMixerDrinkTime and ends the drink.
    ch->ctx.ctxTimer += dt;
    ch->ctx.ctxTimer2 -= dt;
    const WorldInfo* w = WorldInfo_Current;
    if (w && w->specialCount > kMixerCharShrinkSpecial &&
        w->specials[kMixerCharShrinkSpecial].present)
        ch->scaleFactor =
            SeekValue(ch->scaleFactor, kMixerCharShrinkScale, kMixerCharShrinkRate * dt);
    // The flag stands for one frame's use, so it is raised again on every frame of the drink.
    m->mixFlags |= kMixerInUse;
    if (ch->ctx.ctxTimer2 <= 0.0f) {
        Rumble_PadForTicks(Char_RumblePad(ch), 1);
        // The state is left before the potion starts, so a state entered by the effect is not left
        // again at once.
        leap::Leave(ch);
        if (m->Potion() && m->Potion()->start)
            m->Potion()->start(ch, &m->mix);
    }
    MixerChar_face(ch, m);
}

// Bridges the deposit context and the item state: it waits for the animation, takes an ingredient
// in hand and hands over. The item itself goes in later, through GizmoMixer_EndDrop.
void MixerChar_deposit(GameObject* ch) {
    Sfx_Play(kMixerLoopSound, &ch->centre, 0);
    if (MixerChar_waiting(ch))
        return;
    GizmoMixer* m = GizmoMixer_From(ch->ctx.ctxObject);
    // Taken in hand at once: a take-out animation would run in the item
    // state and end this one.
    CarriedItem* r = m && MixerChar_hasIngredientCap(ch)
                         ? Char_EquipBestItem(ch, kMixerIngredientCap, 0, 0, 0, 0, 1)
                         : nullptr;
    if (!r) {
        // Nothing left to take in hand: the deposit ends here rather than
        // looping its sound for ever.
        leap::Leave(ch);
        return;
    }
    m->mixFlags |= kMixerInUse;
    Char_EnterItemState(ch, kItemDeedMixer, r, 0, kMixerDepositAnim);
    // MixerState_Control finds the mixer here once the item state has taken over from the deposit
    // context.
    ch->itemSecondTarget = m;
    ch->itemPoint = m->position;
    MixerChar_face(ch, m);
    // A duration of zero or less falls back to 0.5 s, so the item timer never starts already run
    // out.
    const float d = CharAnim_GetDuration(ch->typeIndex, kMixerDepositAnim, 0.0f, 0.0f, 1);
    ch->itemTimer = d > 0.0f ? d : kMixerCharDropTime;
}

void MixerChar_free(GizmoMixerManager* manager, GameObject* ch) {
    if (!ch->onGround || !Char_InHoldingState(ch))
        return;
    // Read before the bit is set below: the first frame in range takes an ingredient in hand,
    // while later ones only ask whether one is usable.
    const bool nearBefore = (ch->itemFlagWord & kMixerCharNearBit) != 0;
    GizmoBase* had = Char_GetTargetGizmo(ch);
    const float pad = GizmoMixer_From(had) ? kMixerCharReachFar : kMixerCharReachNear;
    const float reach = ch->radius + pad;
    if (Char_IsNotBusy(ch, kMixerInteractKind)) {
        float measure = kMixerNone;
        GizmoMixer* m = GizmoMixers_FindNearest(manager, &ch->pos, ch, &measure);
        // The measure is in squared units, hence the squared reach. For radius 0.2 and the near
        // pad that is 0.45 * 0.45 = 0.2025.
        if (m && reach * reach > measure) {
            ch->itemFlagWord |= kMixerCharNearBit;
            if (leap::IsPlayer(ch))
                m->mixFlags |= kMixerInUse;
            // A mixed mixer is offered to any character; an unmixed one only to a character that
            // can use ingredients and has one.
            if (m->state == kMixerMixed) {
                Character_SetInteractTarget(ch, m, kMixerInteractKind);
            } else if (MixerChar_hasIngredientCap(ch)) {
                const bool found =
                    nearBefore
                        ? Char_FindNearbyUsable(ch, kMixerIngredientCap, 0, 0, 0, 0) != nullptr
                        : Char_EquipBestItem(ch, kMixerIngredientCap, 0, 0, 0, 0, 1) != nullptr;
                if (found)
                    Character_SetInteractTarget(ch, m, kMixerInteractKind);
            }
        }
    }
    // Asked again, because the offer above may have just changed the target. Any other kind of
    // gizmo comes out as null.
    GizmoMixer* target = GizmoMixer_From(Char_GetTargetGizmo(ch));
    if (!target)
        return;
    const bool pressed = (leap::Pressed(ch) & kPadInputCarry) != 0;
    // At a mixed mixer a character with the drink animation either drinks or does nothing; it
    // never reaches the deposit below.
    if (target->state == kMixerMixed && leap::Has(ch, kMixerDrinkAnim)) {
        if (!pressed || CharContextId_MixerDrink < 0)
            return;
        MixerChar_start(ch, target, CharContextId_MixerDrink, kMixerDrinkAnim);
        ch->ctx.ctxTimer2 = kMixerDrinkTime;
        return;
    }
    if (!MixerChar_hasIngredientCap(ch) || !pressed || CharContextId_MixerDeposit < 0)
        return;
    MixerChar_start(ch, target, CharContextId_MixerDeposit, kMixerDepositAnim);
}

}  // namespace

void Char_UpdateMixer(GizmoMixerManager* manager, GameObject* ch) {
    if (!manager || !ch)
        return;
    const float dt = GameFrameTime;
    // Drinking is handled ahead of the builder check, so a drink under way keeps running while the
    // character edits.
    if (MixerChar_in(ch, CharContextId_MixerDrink)) {
        MixerChar_drink(ch, dt);
        return;
    }
    if (Builder_IsEditing(ch))
        return;
    if (MixerChar_in(ch, CharContextId_MixerDeposit)) {
        MixerChar_deposit(ch);
        return;
    }
    // In these states the character is already occupied, so no mixer is offered and no press is
    // read.
    if (MixerChar_in(ch, CharContextId_MixerMix) || MixerChar_in(ch, CharContextId_GizItem))
        return;
    MixerChar_free(manager, ch);
}

int32_t MixerState_Control(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch)
        return 1;
    // While depositing or drinking the mixer is the context's object; during the drop it is the
    // item's second target.
    const GizmoMixer* m = GizmoMixer_From(ch->ctx.ctxObject);
    if (!m && Char_InItemState(ch))
        m = GizmoMixer_From(ch->itemSecondTarget);
    if (!m)
        return 1;
    float dx = ch->pos.x - m->position.x, dy = ch->pos.y - m->position.y,
          dz = ch->pos.z - m->position.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // At the exact centre the length is 0; skipping the division leaves a zero direction and the
    // character stays put.
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    const QoVec target = {m->position.x + kMixerRingRadius * dx, 0.0f,
                          m->position.z + kMixerRingRadius * dz};
    // The wanted velocity is the whole remaining offset, so it shrinks as the ring gets near. On
    // level ground an offset of (0.4, 0.3) has direction (0.8, 0.6), ring point (0.201, 0.151) and
    // velocity (-0.199, -0.149).
    ch->wantedVel.x = target.x - ch->pos.x;
    ch->wantedVel.z = target.z - ch->pos.z;
    return 1;
}

void GizmoMixer_EndDrop(GameObject*, GizmoMixer* mixer, GizItem* item) {
    // Need is tested when the item drops, not at the press, since another character may have
    // filled the slot meanwhile.
    if (GizmoMixer_NeedsItem(mixer, item))
        GizmoMixer_Deposit(mixer, item);
    else
        GizmoMixer_Splash(mixer, item);
}
