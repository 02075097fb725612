#include "game/characters/MindControl.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GlowTargets.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/TakeOverSeams.h"

#include <utility>

constinit int32_t MindControl_HintId = -1;

namespace {

constexpr uint32_t kMindCharFlagSaved = 0x2;      // charFlags bit kept in kTakeOverSavedBit2
constexpr uint32_t kMindCharFlagSwapped = 0x200;  // charFlags: led through a swapped binding
constexpr uint32_t kMindInteractNotFree = 0x400;  // interaction word bit
constexpr int32_t kMindInteractKind = 2;
constexpr int32_t kMindLookPriority = 3;
constexpr float kMindLookBase = 2.0f, kMindLookMin = 5.0f, kMindLookMax = 10.0f;

bool MC_in(const GameObject* ch, int32_t id) { return ch && leap::In(ch, id); }
bool MC_controlled(const GameObject* ch) { return ch && (ch->takeOverFlags & kTakeOverControlled); }
bool MC_present(const GameObject* ch) { return (ch->charFlags & kCharFlagActive) != 0; }
bool MC_frozen(const GameObject* ch) { return ch->frozenFlag || MC_in(ch, CharContextId_Frozen); }

float MC_distance(const GameObject* a, const GameObject* b) {
    return QoVecDistOnly(&a->centre, &b->centre);
}

void MC_beam(GameObject* from, GameObject* to, float length) {
    QoVec start, end;
    Char_GetZapStartPoint(from, &start);
    Char_GetHeadLocatorPoint(to, &end);
    ZapBeam_Update(WorldInfo_Current, from, &start, &end, length);
}

// Enters the context with the anim and its length as the action timer; false
// (nothing changes) without the context or the anim.
bool MC_enterWithAnim(GameObject* ch, int32_t context, const char* animName) {
    const int32_t anim = leap::Anim(animName);
    if (context < 0 || !leap::Has(ch, anim))
        return false;
    leap::Enter(ch, context);
    ch->ctx.ctxAnim = int16_t(anim);
    ch->ctx.ctxTimer = leap::AnimLength(ch, anim);
    return true;
}

void MC_restoreModes(GameObject* ch) {
    ch->modeFlags = (ch->modeFlags & ~kModeFlagTargetBits) | (ch->mindModes & kModeFlagTargetBits);
}

// The player and pad binding of a character: what a swap exchanges.
void MC_swapBinding(GameObject* a, GameObject* b) {
    std::swap(a->input, b->input);
    std::swap(a->control, b->control);
    std::swap(a->playerIndex, b->playerIndex);
    std::swap(a->joinPad, b->joinPad);
    std::swap(a->joinBlock, b->joinBlock);
}

// The controller of a pair made by swapping bindings, given either member;
// null for any other pair.
GameObject* MC_swapController(GameObject* ch) {
    if (ch->mindOther)
        return ch;
    GameObject* p = ch->partner;
    return p && p->mindOther == ch ? p : nullptr;
}

void MC_updateControlled(GameObject* ch) {
    GameObject* p = ch->partner;
    if (!leap::IsPlayer(ch) &&
        (!p || !MC_in(p, CharContextId_MindControl) || !MC_present(p) || p->deadKind != 0)) {
        Player_ReleaseTakeOver(ch, 1, nullptr);
        ch->takeOverFlags &= ~kTakeOverControlled;
        return;
    }
    if (ch->takeOverKind == kTakeOverKindTimed)
        Char_HeadSparks(ch);
    else if (p)
        MC_beam(ch, p, MC_distance(ch, p));
    if (ch->mindTimeLeft > 0.0f) {
        ch->mindTimeLeft -= leap::FrameTime();
        if (ch->mindTimeLeft <= 0.0f) {
            Player_ReleaseTakeOver(ch, 1, nullptr);
            ch->mindTimeLeft = 0.0f;
            ch->takeOverFlags &= ~kTakeOverControlled;
        }
    }
}

void MC_updateController(GameObject* ch) {
    GameObject* p = ch->partner;
    if (!MC_controlled(p) || !MC_present(p) || p->deadKind != 0)
        return;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = uint16_t(QoATan2Ang(p->pos.x - ch->pos.x, p->pos.z - ch->pos.z));
    const float length = MC_distance(ch, p);
    if (length > kMindControlBreakDistance)
        Player_ReleaseTakeOver(ch, 1, nullptr);
    Sfx_Play(kMindControlBeamSound, &ch->centre, 0);
    if (p->takeOverKind != kTakeOverKindTimed && ch->beamLight != -1)
        MC_beam(ch, p, length);
}

bool MC_seizable(const GameObject* ch, const GameObject* o) {
    return o != ch && MC_present(o) && o->deadKind == 0 && o->onScreen &&
           (o->takeOverFlags & kTakeOverMayBeSeized) && o->playerIndex == -1 && !MC_controlled(o) &&
           !MC_in(o, CharContextId_MindControl) && !MC_frozen(o);
}

void MC_seize(GameObject* ch, uint32_t pressed) {
    if (ch->takeOverKind == kTakeOverKindTimed || Builder_ModeWord() == 1 ||
        !CharTypeData_CanMindControl(leap::Data(ch)) || !leap::IsPlayer(ch) ||
        !Char_InHoldingState(ch))
        return;
    GameObject* best = nullptr;
    float bestDistance = kMindControlSeizeRadius;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        if (!MC_seizable(ch, o))
            continue;
        const float d = MC_distance(ch, o);
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    if (best)
        MindControl_BeginWithHint(ch, best, pressed);
}

}  // namespace

uint32_t CharTypeData_CanMindControl(const CharTypeData* data) {
    // Flag word 2, where "mind_control" puts the bit: the ability word's bit
    // of the same value means hazard protection.
    return data ? data->flagWords[1] & kMindControlAbility : 0u;
}

int32_t Char_IsFreeToAct(const GameObject* ch, const GameObject* other) {
    if (!ch)
        return 0;
    const bool free = MC_present(ch) && ch->deadKind == 0 && ch->onScreen &&
                      !leap::Kind(ch, kCharTypeKindVehicle | kCharTypeKindBeast) &&
                      !(ch->interactionBits & kMindInteractNotFree) &&
                      !(ch->takeOverFlags & (kTakeOverControlled | kTakeOverMayBeSeized)) &&
                      !(ch->statusFlags & kCharStatusCannotDie) &&
                      !MC_in(ch, CharContextId_MindControl) && !MC_frozen(ch) &&
                      !MC_controlled(other);
    return free ? 1 : 0;
}

int32_t MindControl_Begin(GameObject* c, GameObject* v, int32_t, int32_t, uint32_t mode) {
    if (CharContextId_MindControl < 0 || !c || !v || c == v)
        return 0;
    // Both mode words are kept here, so that the end can put them back.
    c->mindModes = c->modeFlags & kModeFlagTargetBits;
    v->mindModes = v->modeFlags & kModeFlagTargetBits;
    if (leap::IsPlayer(v)) {
        v->charFlags |= kMindCharFlagSwapped;
        c->mindOther = v;
        MC_swapBinding(c, v);
        Player_RebindController(c);
    } else {
        TakeOver_Start(c, v, 1, 1);
    }
    leap::Enter(c, CharContextId_MindControl);
    c->ctx.ctxAnim = int16_t(leap::Anim("mindcontrol"));
    c->takeOverFlags = (c->takeOverFlags & ~kTakeOverSavedBit2) |
                       ((c->charFlags & kMindCharFlagSaved) ? kTakeOverSavedBit2 : 0u);
    c->charFlags |= kMindCharFlagSaved;
    v->takeOverFlags |= kTakeOverControlled;
    v->takeOverKind = mode;
    if (mode == kTakeOverKindTimed && v->mindTimeLimit > 0.0f)
        v->mindTimeLeft = v->mindTimeLimit;
    MC_enterWithAnim(v, CharContextId_MindControl_Enter, "mc_zapped");
    c->partner = v;
    v->partner = c;
    v->health = 3;
    return 1;
}

int32_t MindControl_BeginWithHint(GameObject* c, GameObject* v, uint32_t pressed) {
    if (!c || !v)
        return 0;
    Character_SetInteractTarget(c, v, kMindInteractKind);
    const QoVec* look = Char_SetLookTarget(c, &v->centre, kMindLookPriority, kMindLookBase,
                                           kMindLookMin, kMindLookMax);
    // Seized only when the offer of this frame is the target already shown
    // (stricter than a match of the two: never a creature whose prompt is
    // not on screen).
    if (pressed && c->interactFrameTarget == v && c->interaction == v) {
        Hint_Show(MindControl_HintId);
        return MindControl_Begin(c, v, 1, 1, 0);
    }
    return look ? 1 : 0;
}

void MindControl_Update(GameObject* ch, uint32_t, uint32_t pressed) {
    if (CharContextId_MindControl < 0 || !ch)
        return;
    if (MC_in(ch, CharContextId_MindControl_Enter)) {
        ch->ctx.ctxTimer -= leap::FrameTime();
        if (ch->ctx.ctxTimer <= 0.0f)
            leap::Leave(ch);
        return;
    }
    if (MC_controlled(ch))
        MC_updateControlled(ch);
    else if (MC_in(ch, CharContextId_MindControl))
        MC_updateController(ch);
    else
        MC_seize(ch, pressed);
}

void MindControl_End(GameObject* ch) {
    if (!ch || (!MC_in(ch, CharContextId_MindControl) && !MC_controlled(ch)))
        return;
    // A swapped pair also has partners: it is looked for first, so that its
    // bindings are always swapped back.
    GameObject* c = MC_swapController(ch);
    if (!c) {
        GameObject* p = ch->partner;
        if (!p)
            return;
        MC_restoreModes(ch);
        MC_restoreModes(p);
        (MC_controlled(ch) ? ch : p)->health = 1;
        return;
    }
    GameObject* v = c->mindOther;
    v->charFlags &= ~kMindCharFlagSwapped;
    MC_swapBinding(c, v);
    Player_RebindController(c);
    Player_RebindController(v);
    MC_restoreModes(v);
    c->mindOther = nullptr;  // no stale link to a player it no longer leads
    MindControl_ReleaseOne(v);
    MindControl_ReleaseOne(c);
    // A controller already knocked into another state keeps it.
    if (MC_in(c, CharContextId_MindControl))
        leap::Leave(c);
}

void MindControl_ReleaseOne(GameObject* ch) {
    if (!ch)
        return;
    ch->charFlags = (ch->charFlags & ~kMindCharFlagSaved) |
                    ((ch->takeOverFlags & kTakeOverSavedBit2) ? kMindCharFlagSaved : 0u);
    ch->partner = nullptr;
    if (!MC_controlled(ch))
        return;
    ch->takeOverFlags &= ~kTakeOverControlled;
    ch->mindTimeLeft = 0.0f;  // a later control starts without the old limit's rest
    Char_RefreshAI(ch);
    MC_enterWithAnim(ch, CharContextId_MindControl_Enter, "mc_release");
}

namespace {

// Lets ch go when it is in "MindControl" or its enter state (or, with
// evenControlled, when it is controlled) and returns the state it was in.
uint32_t MC_releaseIf(GameObject* ch, bool evenControlled) {
    if (!ch)
        return 0xFFFFu;
    const uint32_t state = uint16_t(ch->ctx.contextId);
    if ((evenControlled && MC_controlled(ch)) || MC_in(ch, CharContextId_MindControl) ||
        MC_in(ch, CharContextId_MindControl_Enter))
        Player_ReleaseTakeOver(ch, 1, nullptr);
    return state;
}

}  // namespace

uint32_t MindControl_ReleaseIfControlled(GameObject* ch) { return MC_releaseIf(ch, true); }

uint32_t MindControl_ReleaseIfInState(GameObject* ch) { return MC_releaseIf(ch, false); }
