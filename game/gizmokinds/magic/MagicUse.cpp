/*
 * Moves a character into, through and out of the Magic state. MagicState_Update chooses by the
 * current context: outside the state the start path turns the character's interaction into
 * magicObjectCandidate and claims that object, and inside it the keep path tests the candidate
 * again and either renews the claim or leaves. The paths hand data on through fields of the
 * character, so the candidate set on entry has to last until the next frame.
 */
#include "game/gizmokinds/magic/MagicUse.h"

#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharSight.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GamePowers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/Rumble.h"
#include "game/levels/PropGroups.h"

namespace {

constexpr uint32_t kMagicUseCapability = 0x1;
constexpr float kMagicUseStartTimer = 0.5f;
constexpr float kMagicUseBlend = 0.5f;
constexpr float kMagicUseRumble = 0.6f;

bool MagicUse_in(const GameObject* c, int32_t id) { return id >= 0 && c->ctx.contextId == id; }

void MagicUse_blend() { GameCam_BlendFromCurrent(nullptr, kMagicUseBlend, 0.0f, 0); }

CarriedItem* MagicUse_equip(GameObject* c) {
    return Char_EquipBestItem(c, kMagicUseCapability, 0, 0, 0, 0, 1);
}

void MagicUse_claim(GameObject* c, GizmoMagic* g) {
    g->user = c;
    Char_TurnToFace(c, &g->centre);
}

// One frame in the Magic state.
void MagicUse_keep(GameObject* c, uint32_t held) {
    auto* g = static_cast<GizmoMagic*>(c->magicObjectCandidate);
    const bool wants = held || (c->magicRequest & kMagicRequestUse);
    // Equipping is tried only while use is still wanted and an object is set. This exit leaves
    // magicObjectCandidate as it is, whereas the exit for an unusable object clears it.
    if (!wants || !g || !MagicUse_equip(c)) {
        leap::Leave(c);
    } else {
        const bool usable = !GizmoMagic_IsComplete(g) && !GizmoMagic_IsCharacterOnIt(g, c);
        // Without the power an object goes only part of the way: at a progress of 0.15 the push
        // goes on, at 0.25 it is past the 0.2 limit and the state ends.
        const bool powerless = !Char_MayUsePower(c, 1) && g->animSet &&
                               GameAnimSet_GetProgress(g->animSet) > kMagicPowerlessLimit;
        if (!usable || powerless) {
            leap::Leave(c);
            c->magicObjectCandidate = nullptr;
        } else {
            MagicUse_claim(c, g);
            Char_RaiseAlert(c, &g->centre, 0);
            PickMagicCandidate(c);
        }
    }
    // Either exit above can lead here, so the blend is started in one place by asking whether the
    // context is now none.
    if (c->ctx.contextId == kCharContextNone && !Cutscene_Running)
        MagicUse_blend();
}

void MagicUse_start(GameObject* c, uint32_t pressed, uint32_t held) {
    if (Builder_EditMode == 1 || !leap::Kind(c, 0x8) || leap::TypeFlag(c, 1, kMagicTypeNoObjects))
        return;
    if (MagicUse_in(c, CharContextId_MagicThrow) || !c->onGround || !Magic_IsInterruptible(c))
        return;
    const bool player = leap::IsPlayer(c);
    const bool asked = (c->magicRequest & kMagicRequestUse) != 0;
    const bool heldOn = (c->magicRequestLast & kMagicRequestUse) && held;
    if (!player && !asked && !heldOn)
        return;
    if (Char_IsNotBusy(c, kMagicTargetObject)) {
        FindMagicTarget(WorldInfo_Current, c);
        PickMagicCandidate(c);
    }
    // Cleared before the lookup so that an old target cannot start the state when there is no
    // interaction now.
    c->magicObjectCandidate = nullptr;
    c->magicNodeCandidate = nullptr;
    const bool shrugs = leap::TypeFlag(c, 1, kMagicTypeShrugs);
    if (c->interaction && ((c->capabilityMask & kMagicUseCapability) || shrugs)) {
        if (c->interactionKind == kMagicTargetObject)
            c->magicObjectCandidate = InteractTarget_GetGizmo(c);
        else if (c->interactionKind == kMagicTargetNode)
            c->magicNodeCandidate = InteractTarget_GetNode(c);
        MagicUse_equip(c);
    }
    auto* g = static_cast<GizmoMagic*>(c->magicObjectCandidate);
    if (g && !shrugs) {
        // The candidates are already filled by this point, so they follow a player's aim even
        // without a new press.
        if (player && !pressed)
            return;
        leap::Enter(c, CharContextId_Magic);
        c->stateTimer = kMagicUseStartTimer;
        Rumble_Pad(Char_RumblePad(c), kMagicUseRumble);
        MagicUse_claim(c, g);
        MagicUse_blend();
    } else if (shrugs && pressed && CharContextId_Shrug >= 0) {
        const int32_t anim = leap::Anim("shrug");
        Char_EnterContext(c, CharContextId_Shrug, anim);
        c->stateTimer = leap::AnimLength(c, anim);
        Char_TurnToFace(c, &GameCam_Main.eye);
    }
}

}  // namespace

void MagicState_Update(GameObject* c, uint32_t pressed, uint32_t held) {
    if (!c || CharContextId_Magic < 0)
        return;
    if (MagicUse_in(c, CharContextId_Magic))
        MagicUse_keep(c, held);
    else
        MagicUse_start(c, pressed, held);
}
