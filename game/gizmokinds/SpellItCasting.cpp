// The character side of spell-it words: who may cast, the word a character
// casts at, entering, keeping and leaving the state "SpellIt", its control,
// the release, the looks, the camera point and the hints.
#include "game/ai/AICondChars.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/HintSystem.h"
#include "game/levels/PropGroups.h"

namespace {

constexpr uint32_t kSpellItCastingUseButton = kPadInputCarry;  // 0x20
constexpr uint32_t kSpellItCastingMayCast = 0x8;               // of the type's ability word
constexpr uint32_t kSpellItCastingNeverHere = 0x2010;
constexpr uint32_t kSpellItCastingActionClear = 0x20000;
constexpr int32_t kSpellItCastingTargetType = 12;
// The state timer is topped up to this value while the button is held, so a cast outlives a short
// release by up to 0.2 seconds.
constexpr float kSpellItCastingHold = 0.2f;
constexpr float kSpellItCastingEntry = 0.5f;

bool SpellItCasting_inState(const GameObject* ch) {
    return CharContextId_SpellIt >= 0 && leap::In(ch, CharContextId_SpellIt);
}

int32_t SpellItCasting_anim() { return leap::Anim("spellit"); }

// Whether another live character casts at the word.
bool SpellItCasting_castByOther(const GameObject* ch, const GizmoSpellIt* g) {
    // The asking character is skipped, so the one already casting at the word still gets it as its
    // target.
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
        if (c != ch && AICond_Alive(c) && SpellItCasting_inState(c) && c->ctx.ctxObject == g)
            return true;
    return false;
}

}  // namespace

// Gates both choosing a word and starting a cast. The animation must exist on this character and
// must not be playing yet. The character must also stand on the ground, have the ability bit, be
// in a holding state or already waiting for this one, and have something usable nearby.
int32_t SpellIt_CanCast(GameObject* ch) {
    if (!ch || Builder_ModeWord() == 1)
        return 0;
    const int32_t anim = SpellItCasting_anim();
    if (anim == -1 || !leap::Has(ch, anim) || leap::Playing(ch, anim))
        return 0;
    if (!ch->onGround || !leap::Ability(ch, kSpellItCastingMayCast))
        return 0;
    if (!Char_InHoldingState(ch) && !Char_IsWaitingFor(ch, CharContextId_SpellIt))
        return 0;
    return Char_FindNearbyUsable(ch, 1, 0, 0, 0, 0) ? 1 : 0;
}

// Turns the stored interaction into a word that may be cast at now, or null. A word that is off or
// complete also loses its place as the interaction target.
GizmoSpellIt* Char_GetSpellItTarget(GameObject* ch) {
    if (!ch || !ch->interaction)
        return nullptr;
    const InteractTargetKind* row = InteractTargetKind_Row(ch->interactionKind);
    if (!row || row->targetType != kSpellItCastingTargetType)
        return nullptr;
    GizmoSpellItManager* m = SpellIts_GetManager(WorldInfo_Current);
    // Only a gizmo the manager lists is read through the pointer.
    auto* listed = static_cast<GizmoBase*>(static_cast<GIZMO*>(ch->interaction));
    GizmoSpellIt* g = m && m->Contains(listed) ? GizmoSpellIt_From(listed) : nullptr;
    if (!g || !g->IsOn() || g->state == kSpellItComplete) {
        Character_ClearInteractTarget(ch);
        return nullptr;
    }
    // A word in use by another caster gives null but stays the interaction target, so this
    // character can get it once the other one stops.
    return SpellItCasting_castByOther(ch, g) ? nullptr : g;
}

// Runs one update of a character's casting. In the state it only keeps or ends the cast. Outside
// it, the steps are: pick a word, equip an item, time out a wait, look at the next letter and, on
// the button, enter the state. ctxObject is the link to the word that the target, camera and
// look-up functions here read back.
void SpellIt_UpdateCharacter(GameObject* ch) {
    GizmoSpellItManager* m = SpellIts_GetManager(WorldInfo_Current);
    if (!ch || !m || CharContextId_SpellIt < 0 || leap::Ability(ch, kSpellItCastingNeverHere))
        return;
    const float dt = GameFrameTime;
    const bool held = (leap::Held(ch) & kSpellItCastingUseButton) != 0;
    if (SpellItCasting_inState(ch)) {
        if (BlowUps_BoltHitHook)
            BlowUps_BoltHitHook(ch, &ch->pos, 1);
        GizmoSpellIt* g =
            m->Contains(static_cast<GizmoBase*>(static_cast<GIZMO*>(ch->ctx.ctxObject)))
                ? GizmoSpellIt_From(ch->ctx.ctxObject)
                : nullptr;
        if (!g)
            return;
        g->LookAtNextLetter(ch);
        // While a character that has the animation is not yet playing it, the timer stands still,
        // so the cast cannot run out before the gesture starts.
        if (leap::Has(ch, ch->ctx.ctxAnim) && !leap::Playing(ch, ch->ctx.ctxAnim))
            return;
        // The entry time of 0.5 first runs down even with the button held. Once below 0.2 it is
        // lifted back to 0.2 as long as the button stays down. After a release, or once the word
        // is complete, nothing lifts it and the character leaves at 0.
        if (held && g->state != kSpellItComplete && ch->ctx.ctxTimer < kSpellItCastingHold) {
            ch->ctx.ctxTimer = kSpellItCastingHold;
        } else {
            ch->ctx.ctxTimer -= dt;
            if (ch->ctx.ctxTimer <= 0.0f)
                leap::Leave(ch);
        }
        return;
    }
    if (!SpellIt_CanCast(ch))
        return;
    if (Char_IsNotBusy(ch, kSpellItInteractionKind))
        if (GizmoSpellIt* near = m->FindNearest(ch, 1); near && near->record.freeCount == 0)
            Character_SetInteractTarget(ch, near, kSpellItInteractionKind);
    GizmoSpellIt* g = nullptr;
    // The target may have been set just above or in an earlier update. The item is equipped even
    // when the word itself is refused, for instance because another character is casting at it.
    if (ch->interactionKind == kSpellItInteractionKind) {
        g = Char_GetSpellItTarget(ch);
        if (Char_FindNearbyUsable(ch, 1, 0, 0, 0, 0))
            Char_EquipBestItem(ch, 1, 0, 0, 0, 0, 1);
    }
    // Waiting for the state uses the same ctxTimer as casting does, and ends the wait when it runs
    // out.
    if (Char_IsWaitingFor(ch, CharContextId_SpellIt)) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f)
            leap::Leave(ch);
    }
    // Other characters can get this far and hold a target, but only a player starts a cast here.
    if (!g || g->LetterCount() <= 0 || !leap::IsPlayer(ch))
        return;
    // The look comes before the button test, so a player who could cast already faces the next
    // letter without pressing anything.
    g->LookAtNextLetter(ch);
    if (!held)
        return;
    leap::Enter(ch, CharContextId_SpellIt);
    ch->ctx.ctxTimer = kSpellItCastingEntry;
    ch->actionFlags &= ~kSpellItCastingActionClear;
    const int32_t anim = SpellItCasting_anim();
    ch->ctx.ctxAnim = int16_t(anim);
    if (anim >= 0)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
    ch->ctx.ctxObject = g;
    ch->ctx.ctxStage = 0;
}

// Stops walking while casting. The vertical speed is left alone.
int32_t SpellIt_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (ch) {
        ch->wantedVel.x = 0.0f;
        ch->wantedVel.z = 0.0f;
    }
    return 1;
}

// Harmless to call for a character in another state: the camera blend starts only when a cast is
// really ended.
void SpellIt_ReleaseCharacter(GameObject* ch) {
    if (!ch || !SpellItCasting_inState(ch))
        return;
    leap::Leave(ch);
    GameCam_BlendFromCurrent(nullptr, 0.5f, 0.0f, 1);
}

void GizmoSpellIt::LookAtNextLetter(GameObject* ch) {
    if (!ch || letterCount <= 0)
        return;
    // Once every letter is placed the index stays on the last one: with 5 letters and 5 placed it
    // is 4, not 5.
    const int32_t i = placedCount < letterCount ? placedCount : letterCount - 1;
    // The point is the letter's home, which follows the letter while it lies loose or swirls and
    // stays at the launch point during the flight. The cast reads the first three floats of the
    // translation row as a vector.
    Char_SetLookTarget(ch, reinterpret_cast<const QoVec*>(&letters[i].home.m[3][0]), 1, 2.0f, 1.0f,
                       2.0f);
}

// Finds the word through the character's ctxObject, which may belong to some other state, so it
// must be in the manager's list before it is used. Returns the letter count on success; on 0, out
// is untouched.
int32_t GizmoSpellIt::GetNextLetterTarget(const GameObject* ch, int32_t, QoVec* out) {
    GizmoSpellItManager* m = SpellIts_GetManager(WorldInfo_Current);
    if (!ch || !out || !m ||
        !m->Contains(static_cast<GizmoBase*>(static_cast<GIZMO*>(ch->ctx.ctxObject))))
        return 0;
    const GizmoSpellIt* g = GizmoSpellIt_From(ch->ctx.ctxObject);
    if (!g || !g->animSet || g->letterCount <= 0)
        return 0;
    const int32_t i = g->placedCount < g->letterCount ? g->placedCount : g->letterCount - 1;
    const QoMtx& t = g->letters[i].target;
    *out = {t.m[3][0], t.m[3][1], t.m[3][2]};
    return g->letterCount;
}

// Averages the word's end point, its start point, the middle of the swirl and the caster, each
// with a quarter of the weight: x values of 0, 4, 2 and 6 give 3. Without a caster it returns null
// and writes neither output; either output may be null.
const GizmoSpellIt* GizmoSpellIt::GetCameraPoint(QoVec* outPoint, float* outFactor) const {
    const GameObject* caster = FindCaster();
    if (!caster)
        return nullptr;
    const QoVec mid = SwirlMidPoint();
    if (outPoint)
        *outPoint = {(endPoint.x + startPoint.x + mid.x + caster->pos.x) * 0.25f,
                     (endPoint.y + startPoint.y + mid.y + caster->pos.y) * 0.25f,
                     (endPoint.z + startPoint.z + mid.z + caster->pos.z) * 0.25f};
    if (outFactor)
        *outFactor = cameraFactor;
    return this;
}

bool SpellIt_CameraRecord(const GameObject* ch, CharStateRecord* out) {
    GizmoSpellItManager* m = SpellIts_GetManager(WorldInfo_Current);
    if (!ch || !out || !m ||
        !m->Contains(static_cast<GizmoBase*>(static_cast<GIZMO*>(ch->ctx.ctxObject))))
        return false;
    const GizmoSpellIt* g = GizmoSpellIt_From(ch->ctx.ctxObject);
    return g && g->GetCameraPoint(&out->point, &out->weight);
}

// One test serves two opposite hints: a player near an idle word who can cast brings up the one, a
// player who cannot brings up the other. A word that does not fit the hint leaves the search
// running over the rest.
int32_t SpellIt_HintTest(HintRecord* hint) {
    GizmoSpellItManager* m = SpellIts_GetManager(WorldInfo_Current);
    if (!hint || !m)
        return 0;
    for (GizmoBase* gb = m->gizmos.Head(); gb; gb = gb->Next()) {
        GizmoSpellIt* g = static_cast<GizmoSpellIt*>(gb);
        if (!g->IsOn() || g->state != kSpellItIdle)
            continue;
        const float reach = g->reachRadius * 1.5f;
        const QoVec at = {g->castPoint.x, g->castPoint.y, g->castPoint.z};
        // The search takes a squared distance: a reach radius of 2 gives a reach of 3 and passes
        // 9.
        GameObject* ch = Players_FindWithin(&at, reach * reach, nullptr);
        if (!ch)
            continue;
        const bool can = SpellIt_CanCast(ch) != 0;
        if ((hint->id == kSpellItHintPos && can) || (hint->id == kSpellItHintNeg && !can))
            return 1;
    }
    return 0;
}
