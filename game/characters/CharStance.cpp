/*
 * Chooses the anim a character rests in and carries out the use of its held item. The switch to
 * the idle pose takes two calls of Char_ChooseStandAnim: one sets kPoseFlagIdle while still
 * choosing the base anim, and the next sees the flag and picks the idle anim. Anim ids and the
 * delay come from the shared Stance_Settings.
 */
#include "game/characters/CharStance.h"

#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharMoveAnimSlots.h"
#include "game/characters/GripSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizUsables.h"

namespace {

constexpr StanceSettings kStanceDefaults = {-1, -1, -1, 0.1f};

// The pose states in which standing still leads to the idle pose.
bool CharStance_mayIdle(uint8_t state) {
    return state == 0 || state == 1 || state == 6 || state == 7 || state == 9;
}

bool CharStance_has(const GameObject* ch, int32_t anim) {
    return anim >= 0 && CharModel_HasAnim(ch->model, anim);
}

// The clearance above the character leaves room for the idle pose.
constexpr float kStanceMinClearance = 0.35f;

void CharStance_feedback(GameObject* ch, const UsableItem* item, bool worked) {
    if (ch->input)
        Rumble_PadForTicks(Char_RumblePad(ch), worked ? 2 : 1);
    const UsableType* type = item ? item->type : nullptr;
    const int32_t own = type ? (worked ? type->successSound : type->failureSound) : -1;
    // A player index outside 0 to 31 gives no bit, which also keeps the shift within 32 bits.
    // Player 2 gives 1u << 2 = 4.
    const uint32_t playerBit =
        ch->playerIndex >= 0 && ch->playerIndex < 32 ? 1u << ch->playerIndex : 0u;
    if (own >= 0)
        Sfx_PlayRaw(own, &ch->pos, int32_t(playerBit));
    else
        Sfx_Play(worked ? kStanceUseWorkedSound : kStanceUseFailedSound, &ch->pos, 0);
}

}  // namespace

constinit StanceSettings Stance_Settings = kStanceDefaults;

void Char_ChooseStandAnim(GameObject* ch) {
    if (!ch)
        return;
    const StanceSettings& s = Stance_Settings;
    if (ch->poseFlags & kPoseFlagIdle) {
        int32_t candidate = -1;
        if (ch->poseState == 8 && CharStance_has(ch, s.idleAnim8))
            candidate = s.idleAnim8;
        else if (CharStance_has(ch, s.idleAnim))
            candidate = s.idleAnim;
        // The override replaces either idle anim without the model check made above. An override
        // of -1 falls through to the base anim.
        if (ch->overrideCount > 0)
            candidate = ch->overrideAnim;
        if (candidate != -1) {
            ch->idleAnimId = int16_t(candidate);
            return;
        }
    }
    // The base anim is the idle slot of the character's movement anims
    // (Char_SelectMoveAnims: the game's, the type's, a carry or ride idle).
    const int16_t base = ch->moveAnims[kMoveAnimIdle];
    ch->idleAnimId = base;
    // A character still flagged idle here had no idle anim to use, so it keeps the flag and rests
    // in the base anim.
    if ((ch->poseFlags & kPoseFlagIdle) || base == s.exemptAnim ||
        !CharStance_mayIdle(ch->poseState))
        return;

    const int32_t current = CharAnimPlayer_GetAnim(&ch->anim);
    // With no delay the length of the base anim decides instead. Once that anim is playing, a
    // length of 2 sets the flag under a standLimit of 3, but not under a limit of 1.
    if (s.idleDelay <= 0.0f) {
        if (current == base) {
            const float length = CharAnim_GetDuration(ch->typeIndex, base, 0.0f, 0.0f, 0);
            if (length > 0.0f && length < ch->standLimit)
                ch->poseFlags |= kPoseFlagIdle;
        }
        return;
    }
    // The wait must be unbroken: a frame that fails one of these tests restarts it from zero. With
    // the delay of 0.1 and frames of 0.04 seconds, the timer reads 0.04, 0.08 and 0.12, so the
    // third frame passes.
    if (ch->idleGate[0] == 0 && current == ch->idleAnimId && (ch->idleGate[1] & 1))
        ch->idleTimer += GameFrameTime;
    else
        ch->idleTimer = 0.0f;
    // heightValue: the clearance above the character (kGameObjectNoGround none).
    if (ch->idleTimer >= s.idleDelay &&
        (ch->heightValue == kGameObjectNoGround || ch->heightValue > kStanceMinClearance))
        ch->poseFlags |= kPoseFlagIdle;
}

void Char_UseHeldItem(GameObject* ch) {
    if (!ch)
        return;
    void* held = ch->heldItem;
    if (!Char_MayUseItem(ch)) {
        if (held)
            Char_HeldItemUpdate(ch, held, ItemUse_DefaultRate);
        return;
    }
    // Stays set through the feedback and the handing on of the result, and is cleared at the one
    // exit below. A return added in between would leave it set.
    ItemUse_Active = 1;
    void* result = held ? Char_HeldItemAction(ch, held, 1, 1) : nullptr;
    const UsableItem* item = static_cast<const UsableItem*>(held);
    Char_MarkItemUse(ch, result ? 1 : 0);
    CharStance_feedback(ch, item, result != nullptr);
    if (result)
        CharAction_TakeResult(ch, result);
    ItemUse_Active = 0;
}

void CharStanceResetForTests() { Stance_Settings = kStanceDefaults; }
