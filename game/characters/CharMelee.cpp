/*
 * Drives a character's close-combat blows as three states kept in its context: Punch, Combo and
 * Swipe. Each frame the matching update either advances the running state or decides whether a
 * press may begin one. A blow is an anim in ctxAnim with a countdown in ctxTimer; a press during
 * it is stored in meleeQueued and used up when the next blow is chosen. For the row combos that
 * blow is comboBase plus comboIndex, while sets of the model's own anims are drawn at random. Hits
 * and special moves can change the context under this code, so the state is tested again after
 * them.
 */
#include "game/characters/CharMelee.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/CharWorldHookSeams.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <cmath>

// Constant-initialised, so code that runs during static initialisation already sees the member
// defaults. CharMeleeResetForTests puts the same defaults back.
constinit CharMeleeSwitches CharMelee_Switches = {};

using namespace leap;

namespace {

// Type flags the blows read.
constexpr uint32_t kMlAbilityWeaponOut = 1u << 5;    // "punch_weapon_out"
// Picks which of the two search angles MlSearchAngle returns, for target searches and strikes
// alike.
constexpr uint32_t kMlAbilityCanFlatten = 1u << 12;  // "can_flatten"
constexpr uint32_t kMlF2NoStartPunchSfx = 1u << 17;  // "no_start_punch_sfx"
// Lets a punch past the ground test, but such a type then needs a punch set of its own, as
// MlStartPunch gives up without one.
constexpr uint32_t kMlF2MoveOnRails = 1u << 29;      // "move_on_rails"
// A new punch then leaves the anim player alone instead of restarting it on the punch anim.
constexpr uint32_t kMlF3BlendToPunch = 1u << 7;      // "can_blend_to_punch"
// Tested when a punch starts; one already running is not stopped by it.
constexpr uint32_t kMlF4NoPunch = 1u << 17;          // "no_punch"
// The most anims the attack-anim query gives of the model's own set.
constexpr uint32_t kMlAnimSetMask = 0xF;
// Target kinds of the punch's searches.
constexpr int32_t kMlStartSearchKinds = 0x11;
// The start mask plus bit 0x8, so a follow-up blow searches one kind more than the first.
constexpr int32_t kMlChainSearchKinds = 0x19;
// The hold below which an alternate-control press counts as a tap.
constexpr float kMlTapHold = 0.25f;
// A combo ends when the boost is on and the button held longer than this.
constexpr float kMlBoostHold = 0.25f;
// Combo rumbles: first blow, strong first blow, armed, armed sixth, strong third.
constexpr float kMlRumbleFirst = 0.35f;
constexpr float kMlRumbleStrongFirst = 0.5f;
constexpr float kMlRumbleArmedSixth = 0.7f;
constexpr float kMlRumbleStrongThird = 0.6f;
constexpr float kMlRumbleSwipe = 0.4f;
// The held item's combo flag and swinging bit.
constexpr uint32_t kMlItemComboFlag = 0x8000;
// areaFlags: the character moved this frame.
constexpr uint32_t kMlAreaMoving = 0x80;
// A destructible of this kind is no object target for a punch.
constexpr uint32_t kMlUnpunchableKind = 0x100000;
// The camera blend of a punch out of "PushObstacle".
constexpr float kMlPushCameraBlend = 0.5f;
// A swipe arms with this timer after "weaponback".
constexpr float kMlSwipeRestart = 0.001f;

// An anim the player has no frame for reads as frame 0, so the "frame past key" tests fail until
// it is really playing. The const_cast is there because the frame getter takes a mutable player.
float MlFrame(const GameObject* ch, int32_t anim) {
    const float* f = CharAnimPlayer_GetFramePtr(const_cast<CharAnimPlayer*>(&ch->anim), anim, 1, 0);
    return f ? *f : 0.0f;
}
bool MlAnimDone(const GameObject* ch) { return (ch->anim.flags & kCharAnimPlayerAtEnd) != 0; }
bool MlAnimIdle(const GameObject* ch) { return ch->anim.blending == 0; }
// Callers take a result of 0 or less as "no such key".
float MlKeyFrame(const GameObject* ch, int32_t anim, int32_t k) {
    return CharAnim_GetKeyFrame(ch->model, anim, k);
}
float MlSearchAngle(const GameObject* ch) {
    return Ability(ch, kMlAbilityCanFlatten) ? kMeleeSearchAngleFlatten : kMeleeSearchAngle;
}
// A pick among n from the game's generator, never past n - 1.
int32_t MlPickIndex(int32_t n) {
    // The divisor is the bucket size: for n = 2 it is 65535 / 2 + 1 = 32768, so a draw of 40000
    // gives 1 and a draw of 20000 gives 0. n must be at least 1, or the division is by zero;
    // callers test their count first.
    const int32_t i = Rand16() / (0xFFFF / n + 1);
    return i < n ? i : n - 1;
}
void MlSwordSound(GameObject* ch) { Char_PlaySwordSfx(-1, ch, nullptr); }
void MlPunchSound(GameObject* ch) {
    if (!TypeFlag(ch, 2, kMlF2NoStartPunchSfx))
        Char_PlayGruntSfx(ch);
}
void MlRestart(GameObject* ch, int32_t anim) { CharAnimPlayer_SetAnim(&ch->anim, anim); }
void MlStrike(GameObject* ch) {
    // The hit may itself move the character out of Punch. Hence the state test before the armed
    // bit is set: without it the bit would land in the flags of whatever state came next.
    Char_MeleeHit(ch, ch->ctx.ctxTarget, MlSearchAngle(ch), MlSearchAngle(ch));
    if (In(ch, CharContextId_Punch))
        ch->ctx.ctxBits |= kMeleeFlagArmed;  // struck once, whether or not it landed
}

// The object target of a search: the destructible (unless its kind keeps
// punches off, then none) or else the gizmo.
void* MlObjectTarget(const CharActionTargets& t) {
    if (t.destructible)
        return (t.destructible->Flags() & kMlUnpunchableKind) ? nullptr
                                                              : static_cast<void*>(t.destructible);
    return t.gizmo;
}

// The boomerang aim that may follow a player's punch the blow's impact
// ended, with analogue control: true when it applies.
bool MlBoomerangAims(GameObject* ch, const GameObject* self) {
    // The first test wants no state at all: if the impact put the character into another one, that
    // state stands and no aim begins.
    if (!CharMelee_Switches.analogue || ch->ctx.contextId != kCharContextNone ||
        ch->ctx.meleeQueued || !self || !IsPlayer(ch) || !ch->onGround || !D(ch).boomerang ||
        !Char_HoldsBoomerang(ch) || ch->framesSinceEvent == 0 || !(ch->areaFlags & kMlAreaMoving) ||
        !ch->onScreen || !(ch->screenPos.z > 0.0f))
        return false;
    // The follow flag goes up only when the aim really starts; the result is true either way,
    // because the conditions applied.
    if (Boomerang_StartAim(ch))
        ch->followFlags |= kCharFollowBoomerangAim;
    return true;
}

// The first blow of "punch1_1" or "punch2_1": the combo sets when the model
// has them (alternating when it has both), else the second row on alternate
// punches. Writes the set's base and sets kMeleeFlagComboSet for a set.
int32_t MlFirstBlow(GameObject* ch, int32_t anim, uint32_t* flags, int16_t* base) {
    const bool c1 = Has(ch, kAnimCombo1), c2 = Has(ch, kAnimCombo2);
    if (c1 || c2) {
        // With both sets present punchAlternate chooses: 0 gives the first set, 1 the second.
        const int16_t b = c1 && c2 ? (ch->punchAlternate ? kAnimCombo2 : kAnimCombo1)
                                   : (c1 ? kAnimCombo1 : kAnimCombo2);
        if (c1 && c2)
            ch->punchAlternate ^= 1;
        *flags |= kMeleeFlagComboSet;
        *base = b;
        // The base doubles as the first blow's anim; later blows are base plus a combo index.
        return b;
    }
    if (ch->punchAlternate && Has(ch, kAnimPunch2_1))
        anim = kAnimPunch2_1;
    // Flipped even when the model has no second row, in which case the anim passed in simply
    // stands each time.
    ch->punchAlternate ^= 1;
    return anim;
}

// The next blow of a combo-set punch: combo index 2 (strong) or 1 for the
// second blow, 5 or 6 after index 2 and 3 or 4 after index 1 for the third;
// when the model lacks base + index the alternatives are tried in order.
int32_t MlNextComboSetBlow(GameObject* ch, bool strong) {
    // Preferred index first, then the fallback: a strong blow tries 2 and then 1, a plain one 1
    // and then 2.
    static const uint8_t kSecond[2][2] = {{1, 2}, {2, 1}};
    static const uint8_t kThird[3] = {5, 4, 3};
    const int16_t base = ch->ctx.comboBase;
    // MlChainPunch has already raised meleeHits, so 1 here means the second blow is being chosen.
    if (ch->ctx.meleeHits == 1) {
        for (uint8_t idx : kSecond[strong ? 1 : 0])
            if (Has(ch, base + idx)) {
                // The index actually found is stored, not the one wished for, since the third blow
                // branches on it.
                ch->comboIndex = idx;
                return base + idx;
            }
        return -1;
    }
    // After index 2 a strong press wants 6. If the model lacks base + 6, then 5, 4 and 3 are
    // tried, so the fallback may cross over to the other branch.
    const uint8_t want = ch->comboIndex == 2 ? (strong ? 6 : 5) : (strong ? 4 : 3);
    if (Has(ch, base + want)) {
        ch->comboIndex = want;
        return base + want;
    }
    for (uint8_t idx : kThird)
        if (Has(ch, base + idx)) {
            ch->comboIndex = idx;
            return base + idx;
        }
    // With -1 the caller finds no anim length and leaves the punch.
    return -1;
}

// Chains the next blow of "Punch" once the current one is over.
void MlChainPunch(GameObject* ch, uint32_t punchBit) {
    CharActionTargets t = {};
    // The target is searched afresh for every chained blow, so a combo can move on to another
    // opponent. A special move that starts takes over, and the punch fields are then left
    // untouched.
    Char_FindActionTarget(ch, kMeleeSearchRange, MlSearchAngle(ch), 1, 0, &t, kMlChainSearchKinds);
    if (IsPlayer(ch) && t.character && SpecialMove_TryStart(ch, t.character, 1, 0))
        return;
    void* object = MlObjectTarget(t);
    // Without the punch button the chain goes on only while there is something to hit.
    if (!punchBit && !t.character && !object) {
        Leave(ch);
        return;
    }
    ++ch->ctx.meleeHits;
    const int32_t cur = ch->ctx.ctxAnim;
    // Read before meleeQueued is cleared further down; 2 marks a strong press.
    const bool strong = ch->ctx.meleeQueued == 2;
    int32_t next = -1;
    if (ch->ctx.ctxKind == kMeleeModeSetPunch) {
        int16_t set[kMeleeAnimSetMax];
        // AnimSet fills the array while the arguments are evaluated, before PickOther reads it. A
        // set holding just the current anim gives -1, which ends the punch.
        next = CharMelee_PickOther(set, CharMelee_AnimSet(ch, 0, set), cur);
        // Put back to 1 so the limit of two chained blows in MlRunPunch does not stop a set punch;
        // it goes on for as long as presses are queued.
        ch->ctx.meleeHits = 1;
        if (ch->actionKind != 255)
            ++ch->actionKind;
    } else if (!(ch->ctx.ctxBits & kMeleeFlagComboSet)) {
        // Relies on the three anims of the second row having consecutive ids. The row is kept for
        // the whole combo.
        const bool row2 = cur >= kAnimPunch2_1 && cur <= kAnimPunch2_3;
        if (ch->ctx.meleeHits == 1)
            next = row2 ? kAnimPunch2_2 : kAnimPunch1_2;
        else
            next = row2 ? kAnimPunch2_3 : kAnimPunch1_3;
    } else {
        next = MlNextComboSetBlow(ch, strong);
    }
    const float length = next >= 0 ? AnimLength(ch, next) : 0.0f;
    // Written as a negated test so that a NaN length also ends the punch.
    if (!(length > 0.0f)) {
        Leave(ch);
        return;
    }
    GameObjectContext& c = ch->ctx;
    c.ctxAnim = int16_t(next);
    c.ctxTimer = length;
    c.ctxTarget = t.character;
    c.ctxObject = object;
    c.ctxDuration = (c.ctxBits & kMeleeFlagComboSet) && c.meleeHits < 2 ? kMeleeChainWindow : 0.0f;
    // Both bits belong to the blow just finished; left set, the armed bit would keep the new blow
    // from striking.
    c.ctxBits &= ~(kMeleeFlagArmed | kMeleeFlagChainKey);
    c.meleeQueued = 0;
    // The window is added behind the anim. With a length of 0.6 and a window of 0.2 the timer
    // starts at 0.8, and a queued press takes effect once it is down to 0.2, when the anim's own
    // time has passed.
    c.ctxTimer += c.ctxDuration;
    // During a blend the player is not touched; ctxAnim alone names the new blow, and MlRunPunch
    // holds its timer until that anim has a frame.
    if (MlAnimIdle(ch))
        MlRestart(ch, next);
    MlPunchSound(ch);
    // Only a blow with no character target may be turned by the stick.
    if (!t.character && IsPlayer(ch) && StickPushed(ch))
        ch->heading = ch->targetHeading = ch->stickHeading;
}

// A running "Punch". Returns true when the frame is done.
bool MlRunPunch(GameObject* ch, uint32_t pressed, GameObject* self, uint32_t punchBit,
                int32_t noChain) {
    GameObjectContext& c = ch->ctx;
    const int32_t anim = c.ctxAnim;
    // While the anim is not in the player the timer stands still, so a blow does not run out
    // before it is seen.
    if (!CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0))
        return true;
    if (pressed && !c.meleeQueued) {
        // Others than players queue a plain (1) or strong (2) blow at random. A player's press is
        // strong when it comes after the strike or inside the window, and plain when earlier.
        if (!IsPlayer(ch))
            c.meleeQueued = uint8_t(1 + MlPickIndex(2));
        else
            c.meleeQueued = (c.ctxBits & kMeleeFlagArmed) || c.ctxTimer <= c.ctxDuration ? 2 : 1;
    }
    const float frame = MlFrame(ch, anim);
    const float key3 = MlKeyFrame(ch, anim, 3);
    // Latched in a flag, so a press that comes after key frame 3 still counts as past it.
    if (key3 >= 1.0f && frame > key3)
        c.ctxBits |= kMeleeFlagChainKey;
    // A queued press cuts the rest of the time short: a set punch once its anim ended or passed
    // key frame 3, the others once the timer is inside the window. Setting 0 lets the code below
    // finish the blow this same frame.
    if (c.meleeQueued && c.ctxKind == kMeleeModeSetPunch &&
        (MlAnimDone(ch) || (c.ctxBits & kMeleeFlagChainKey)))
        c.ctxTimer = 0.0f;
    else if (c.meleeQueued && c.ctxKind != kMeleeModeSetPunch && c.ctxTimer <= c.ctxDuration)
        c.ctxTimer = 0.0f;
    else
        c.ctxTimer -= FrameTime();
    if (c.ctxTimer > 0.0f) {
        const float key0 = MlKeyFrame(ch, anim, 0);
        if (key0 > 0.0f && frame > key0 && !(c.ctxBits & kMeleeFlagArmed))
            MlStrike(ch);
        return true;
    }
    // Catches a blow that has no key frame 0 or was cut short before it, so that it still strikes
    // once before it ends.
    if (!(c.ctxBits & kMeleeFlagArmed))
        MlStrike(ch);
    if (!In(ch, CharContextId_Punch)) {
        // The blow's impact ended the punch or began another state, which
        // stands; a player back to none may go on to aim its boomerang.
        MlBoomerangAims(ch, self);
        return true;
    }
    // Two chained blows at most, so three in a row. Rear and object blows carry the no-window flag
    // and stand alone.
    if (!noChain && !(c.ctxBits & kMeleeFlagNoWindow) && c.meleeHits < 2 && c.meleeQueued &&
        ch->punchKind != 6) {
        MlChainPunch(ch, punchBit);
        return true;
    }
    Leave(ch);
    return true;
}

// The conditions on the character before a punch may start.
bool MlMayStartPunch(const GameObject* ch, float speedFactor) {
    if (CharAction_Switches.levelJump == 1 || TypeFlag(ch, 4, kMlF4NoPunch))
        return false;
    // The cooldown holds back a start only when the speed factor is not 0.
    if (speedFactor != 0.0f && ch->punchCooldown > 0.0f)
        return false;
    if (!ch->onGround && !TypeFlag(ch, 2, kMlF2MoveOnRails))
        return false;
    // Besides having no state, a character may punch out of pushing an obstacle, or out of NetWait
    // when that state already shows the first punch anim.
    const int32_t s = ch->ctx.contextId;
    return s == -1 || In(ch, CharContextId_PushObstacle) ||
           (In(ch, CharContextId_NetWait) && ch->ctx.ctxAnim == kAnimPunch1_1);
}

// The press decision of a new punch.
bool MlPunchDecided(const GameObject* ch, uint32_t pressed, const GameObject* self,
                    uint32_t counterBit) {
    if (!CharMelee_Switches.alternatePunch)
        return pressed != 0;
    const bool request = (ch->areaFlags & kCharAreaAttackRequest) != 0;
    // With a counter possible, a player needs the attack request and a bare press does nothing;
    // others still go by the press.
    if (counterBit)
        return IsPlayer(ch) ? request : pressed != 0;
    if (!IsPlayer(ch))
        return pressed != 0;
    if (Char_GetCapabilityMaskB(ch) & 0xC028)
        return false;
    // Without a request the punch waits for a frame with no press and a hold time under 0.25: 0.1
    // passes, 0.3 does not.
    return request || (!pressed && self && ch->whipHoldTimeAlt < kMlTapHold);
}

// The anim of a new punch by punchKind (and the combo-set preference);
// -1 for none. Sets flags and base of a combo-set or rear blow.
int32_t MlStartAnim(GameObject* ch, const CharActionTargets& t, uint32_t* flags, int16_t* base,
                    bool* guard) {
    // These two cases win over punchKind. The caller has already dropped objects a punch may not
    // hit, so any destructible or gizmo seen here counts.
    if ((t.character && CharMelee_Switches.rearBlow) ||
        (!t.character && (t.destructible || t.gizmo) && CharMelee_Switches.objectBlow)) {
        *flags |= kMeleeFlagNoWindow;
        return kAnimPunchBehind;
    }
    switch (ch->punchKind) {
        case 0:
        case 1:
            return MlFirstBlow(ch, kAnimPunch1_1, flags, base);
        case 2:
            return kAnimPunch1_2;
        case 3:
            return kAnimPunch1_3;
        case 4:
            return kAnimPunchBehind;
        case 5:
            *flags |= kMeleeFlagNoWindow;
            return kAnimAttack;
        case 6:
            *guard = true;
            // No anim: the flag tells the caller to start the hold instead.
            return -1;
        default:
            return -1;
    }
}

void MlStartPunch(GameObject* ch, uint32_t pressed, GameObject* self, float speedFactor,
                  uint32_t counterBit, bool endedNow) {
    if (!MlMayStartPunch(ch, speedFactor) || !MlPunchDecided(ch, pressed, self, counterBit))
        return;
    CharActionTargets t = {};
    // A non-player in shooter mode 5 looks twice as far; Char_Punch also presses for it every
    // frame.
    const float range =
        !IsPlayer(ch) && ch->shooterMode == 5 ? 2.0f * kMeleeSearchRange : kMeleeSearchRange;
    Char_FindActionTarget(ch, range, MlSearchAngle(ch), 1, 0, &t, kMlStartSearchKinds);
    void* object = MlObjectTarget(t);
    // Whatever MlObjectTarget did not choose is dropped, which leaves at most one of the two set.
    t.destructible = object == t.destructible ? t.destructible : nullptr;
    t.gizmo = object == t.gizmo ? t.gizmo : nullptr;
    // A non-player of kind 0 does not swing at empty air, except in shooter mode 5.
    if (!IsPlayer(ch) && !t.character && !object && ch->punchKind == 0 && ch->shooterMode != 5)
        return;
    uint32_t flags = 0;
    int16_t base = 0;
    bool guard = false;
    int32_t anim = -1;
    int8_t mode = kMeleeModePunch;
    int16_t set[kMeleeAnimSetMax];
    // The model's own punch set comes first; punchKind, and with it the hold of kind 6, matters
    // only when that set is empty.
    const int32_t setCount = CharMelee_AnimSet(ch, 0, set);
    if (setCount > 0) {
        anim = set[MlPickIndex(setCount)];
        mode = kMeleeModeSetPunch;
    } else if (TypeFlag(ch, 2, kMlF2MoveOnRails)) {
        return;  // the rail cars' side punches are not built
    } else {
        anim = MlStartAnim(ch, t, &flags, &base, &guard);
    }
    if (guard) {
        Char_StartHold(ch);
        return;
    }
    const float length = anim >= 0 ? AnimLength(ch, anim) : 0.0f;
    // Decided before Enter, so a model without the anim stays in its present state.
    if (!(length > 0.0f))
        return;
    // Has to come before Enter, which replaces the state this test reads.
    if (In(ch, CharContextId_PushObstacle))
        GameCam_BlendFromCurrent(nullptr, kMlPushCameraBlend, 0.0f, 0);
    Enter(ch, CharContextId_Punch);
    GameObjectContext& c = ch->ctx;
    c.ctxAnim = int16_t(anim);
    c.ctxKind = mode;
    c.ctxTimer = length;
    // Armed, chain key and the low byte are cleared first and this punch's flags added after, or
    // the clearing could wipe them.
    c.ctxBits = (c.ctxBits & ~(kMeleeFlagArmed | kMeleeFlagChainKey | 0xFFu)) | flags;
    c.ctxTarget = t.character;
    c.ctxObject = object;
    c.comboBase = base;
    c.meleeQueued = 0;
    c.meleeHits = 0;
    ch->comboIndex = 0;
    c.ctxDuration = (flags & kMeleeFlagComboSet) ? kMeleeChainWindow : 0.0f;
    if (!(flags & kMeleeFlagNoWindow))
        c.ctxTimer += c.ctxDuration;
    // Coming straight out of a finished punch, or for a type that blends, the player is not cut to
    // the new anim.
    if (!endedNow && !TypeFlag(ch, 3, kMlF3BlendToPunch))
        MlRestart(ch, anim);
    MlPunchSound(ch);
    if (Ability(ch, kMlAbilityWeaponOut))
        ch->areaFlags |= kCharAreaWeaponOut;
}

}  // namespace

int32_t CharMelee_AnimSet(GameObject* ch, int32_t kind, int16_t* out) {
    int16_t list[kMeleeAnimSetMax];
    // The query may name anims this model lacks. They are filtered out, the order of the rest is
    // kept, and 0 sends the callers to their ordinary blows.
    const int32_t n =
        Char_PickAttackAnim(ch, -1, nullptr, 0, list,
                            kind ? kAttackAnimSetItemCombo : kAttackAnimSetPunch, kMlAnimSetMask);
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < kMeleeAnimSetMax; ++i)
        if (Has(ch, list[i]))
            out[count++] = list[i];
    return count;
}

// From {7, 9} with 7 current the result is 9; an empty set, or one with nothing but the current
// anim, gives -1.
int32_t CharMelee_PickOther(const int16_t* set, int32_t count, int32_t current) {
    int16_t others[kMeleeAnimSetMax];
    int32_t n = 0;
    for (int32_t i = 0; i < count && i < kMeleeAnimSetMax; ++i)
        if (set[i] != current)
            others[n++] = set[i];
    return n ? others[MlPickIndex(n)] : -1;
}

void Char_Punch(GameObject* ch, uint32_t pressed, GameObject* self, uint32_t punchBit,
                int32_t noChain, float speedFactor, uint32_t counterBit) {
    if (!ch)
        return;
    // Runs down on every call, before any of the returns below, and is held at 0.
    ch->punchCooldown -= FrameTime();
    if (ch->punchCooldown < 0.0f)
        ch->punchCooldown = 0.0f;
    if (ch->punchKind == 7)
        return;
    if (!IsPlayer(ch) && ch->shooterMode == 5)
        pressed = 1;
    bool endedNow = false;
    GameObjectContext& c = ch->ctx;
    // A player can break off a blow that has struck and played out: a third blow by stick or
    // press, a set punch by stick unless analogue control is on and self is given. The state is
    // then gone, so the code below can start a new punch in the same frame.
    if (IsPlayer(ch) && In(ch, CharContextId_Punch) &&
        (c.ctxKind == kMeleeModePunch || (c.ctxKind == kMeleeModeSetPunch && !c.meleeQueued)) &&
        (c.ctxBits & kMeleeFlagArmed) && MlAnimDone(ch)) {
        const bool third = c.ctxAnim == kAnimPunch1_3 || c.ctxAnim == kAnimPunch2_3;
        const bool stick = StickPushed(ch);
        if ((third && (stick || pressed)) ||
            (c.ctxKind == kMeleeModeSetPunch && stick && (!CharMelee_Switches.analogue || !self))) {
            Leave(ch);
            endedNow = true;
        }
    }
    if (In(ch, CharContextId_Punch)) {
        MlRunPunch(ch, pressed, self, punchBit, noChain);
        return;
    }
    MlStartPunch(ch, pressed, self, speedFactor, counterBit, endedNow);
}

// ---- Combo ----

int32_t Combo_Start(GameObject* ch) {
    if (!ch)
        return 0;
    int32_t anim = -1;
    int8_t mode = kMeleeModePunch;
    uint8_t kind = 0;
    float window = 0.0f;
    int16_t base = 0;
    int16_t set[kMeleeAnimSetMax];
    // Starting again from inside a combo skips the model's set and takes the combo rows.
    const int32_t setCount = In(ch, CharContextId_Combo) ? 0 : CharMelee_AnimSet(ch, 1, set);
    if (setCount > 0) {
        anim = set[MlPickIndex(setCount)];
        mode = kMeleeModeSetCombo;
        kind = 1;
        window = kMeleeChainWindow;
    } else {
        uint32_t flags = 0;
        // Tested first because MlFirstBlow would otherwise fall back to the plain punch rows,
        // which have no place in a combo.
        if (Has(ch, kAnimCombo1) || Has(ch, kAnimCombo2))
            anim = MlFirstBlow(ch, kAnimCombo1, &flags, &base);
    }
    Enter(ch, CharContextId_Combo);
    GameObjectContext& c = ch->ctx;
    c.ctxAnim = int16_t(anim);
    c.ctxKind = mode;
    c.ctxDuration = window;
    // A row combo starts with timer and window both 0, so a player's press can be queued from the
    // first frame. A set combo accepts one only inside its window or once armed.
    c.ctxTimer = mode == kMeleeModeSetCombo ? AnimLength(ch, anim) : 0.0f;
    c.comboBase = base;
    c.meleeQueued = 0;
    c.meleeHits = 0;
    ch->actionKind = kind;
    ch->comboIndex = 1;
    ch->followFlags |= kCharFollowStrongCombo;
    c.ctxBits &= ~(0x5Cu | kMeleeFlagArmed | kMeleeFlagComboEnded);
    ch->beamLevel = 1.0f;
    ch->vel.y = 0.0f;
    ch->bladeOut = 0.0f;
    MlSwordSound(ch);
    if (anim >= 0 && Has(ch, anim)) {
        MlRestart(ch, anim);
        return 1;
    }
    // The combo was entered before the anim was checked, so failing has to leave it; the state
    // held before the call is not brought back.
    Leave(ch);
    return 0;
}

namespace {

// The flag lasts until the next Combo_Update, which clears it before doing anything else.
void MlEndCombo(GameObject* ch) { ch->ctx.ctxBits |= kMeleeFlagComboEnded; }

// The strong-hit effect of a strong combo blow: a judder of the player's view.
void MlStrongHitEffect(GameObject* ch) {
    if (IsPlayer(ch))
        GameCam_JudderRandom(ch->gameCamera);
}

// The blow's active part.
void MlComboBlow(GameObject* ch, uint32_t pressed) {
    GameObjectContext& c = ch->ctx;
    const int32_t anim = c.ctxAnim;
    const float hitFrame = MlKeyFrame(ch, anim, 0);
    const float strikeFrame = MlKeyFrame(ch, anim, 1);
    const float frame = MlFrame(ch, anim);
    const bool armedBefore = (c.ctxBits & kMeleeFlagArmed) != 0;
    const float amount = ch->comboIndex == 6 ? 3.0f : 1.0f;
    // Fully blended in, the blow is timed here and its hit registered. While still blending, the
    // branch further down strikes at the target directly instead.
    if (MlAnimIdle(ch) && Playing(ch, anim)) {
        bool arm = hitFrame > 0.0f && frame > hitFrame;
        if (strikeFrame > 0.0f && frame > strikeFrame)
            c.ctxBits |= kMeleeFlagStrikePassed | kMeleeFlagHitWindow;
        const float rate = CharAnim_GetRate(ch->model, anim);
        // Time left in the anim: at frame 24 of 30 with a rate of 30 it is 6 / 30 = 0.2. A rate of
        // 0 or less is replaced by 1 to avoid dividing by zero.
        const float left =
            (CharModel_GetAnimFrames(ch->model, anim) - frame) / (rate > 0.0f ? rate : 1.0f);
        // The blow counts as over once the time left is shorter than the blend time, so the next
        // one can blend in before the anim stops.
        if (MlAnimDone(ch) || left < CharAnim_GetBlendTime(ch->model, anim)) {
            MlEndCombo(ch);
            c.ctxBits |= kMeleeFlagBlowOver;
            arm = true;  // the combo-ended flag arms the finishing frame
        }
        if (arm && !armedBefore) {
            Char_RegisterHitTaken(ch, amount);
            Rumble(ch, ch->comboIndex == 6 ? kMlRumbleArmedSixth : kMlRumbleFirst);
        }
    } else if (hitFrame > 0.0f && frame > hitFrame && !armedBefore) {
        Char_RegisterHitTaken(ch, ch->comboIndex == 2 ? 2.0f : 1.0f);
        Char_MeleeHit(ch, c.ctxTarget, MlSearchAngle(ch), MlSearchAngle(ch));
    }
    c.ctxTimer -= FrameTime();
    if (pressed && !c.meleeQueued &&
        (!IsPlayer(ch) || c.ctxTimer <= c.ctxDuration || (c.ctxBits & kMeleeFlagArmed)))
        c.meleeQueued = 1;
}

// With a queued blow: the next move of the combo.
void MlComboNext(GameObject* ch) {
    GameObjectContext& c = ch->ctx;
    // Done before the special move is tried, as that attempt needs ctxTarget.
    Char_SelectAttackTarget(ch, 1.0f, 1, 0);
    if (IsPlayer(ch) && c.ctxTarget && SpecialMove_TryStart(ch, c.ctxTarget, 1, 0))
        return;
    if (c.ctxKind == kMeleeModeSetCombo) {
        int16_t set[kMeleeAnimSetMax];
        const int32_t next = CharMelee_PickOther(set, CharMelee_AnimSet(ch, 1, set), c.ctxAnim);
        if (next < 0) {
            MlEndCombo(ch);
            return;
        }
        // meleeHits is not raised for a set, so its length is bounded by the presses and the
        // number of different anims, not by the two-blow limit.
        c.ctxAnim = int16_t(next);
        c.ctxTimer = AnimLength(ch, next);
        c.ctxDuration = kMeleeChainWindow;
        c.ctxBits &= ~(kMeleeFlagBlowOver | kMeleeFlagArmed | kMeleeFlagHitWindow);
        c.meleeQueued = 0;
        if (ch->actionKind != 255)
            ++ch->actionKind;
        MlSwordSound(ch);
        MlRestart(ch, next);
        return;
    }
    const bool strong = (ch->followFlags & kCharFollowStrongCombo) != 0;
    const int16_t base = c.comboBase;
    uint8_t index;
    if (c.meleeHits == 0) {
        index = strong ? 2 : 1;
        Rumble(ch, strong ? kMlRumbleStrongFirst : kMlRumbleFirst);
        if (strong)
            MlStrongHitEffect(ch);
    } else if (ch->comboIndex == 2 || ch->comboIndex == 1) {
        const bool fromTwo = ch->comboIndex == 2;
        const uint8_t plain = fromTwo ? 5 : 3;
        // From index 2 the third blow is 5, or 6 when strong; from index 1 it is 3, or 4. The
        // strong one falls back to the plain one when the model lacks it.
        index = strong && Has(ch, base + plain + 1) ? uint8_t(plain + 1) : plain;
        if (index == 6) {
            Rumble(ch, kMlRumbleStrongThird);
            MlStrongHitEffect(ch);
        }
    } else {
        // Indices 3 to 6 are third blows and have no successor.
        MlEndCombo(ch);
        return;
    }
    ++c.meleeHits;
    ch->comboIndex = index;
    MlSwordSound(ch);
    ch->followFlags |= kCharFollowStrongCombo;
    c.ctxBits &= ~(0x50u | kMeleeFlagBlowOver | kMeleeFlagStrikePassed);
    c.ctxAnim = int16_t(base + index);
    c.ctxTimer = AnimLength(ch, c.ctxAnim);
    c.meleeQueued = 0;
    MlRestart(ch, c.ctxAnim);
}

}  // namespace

void Combo_Update(GameObject* ch, uint32_t pressed, uint32_t held, uint32_t jumpPressed) {
    if (!ch)
        return;
    GameObjectContext& c = ch->ctx;
    // Once a follow-up blow has struck and played out, a player's stick or press ends the combo at
    // once instead of waiting for the hold time.
    if (IsPlayer(ch) && In(ch, CharContextId_Combo) && c.meleeHits >= 1 &&
        (c.ctxBits & kMeleeFlagArmed) && MlAnimDone(ch) && (StickPushed(ch) || pressed)) {
        Leave(ch);
        return;
    }
    c.ctxBits &= ~kMeleeFlagComboEnded;
    if (In(ch, CharContextId_Combo)) {
        if (ch->powerUpTime > 0.0f && ch->whipHoldTimeAlt > kMlBoostHold)
            MlEndCombo(ch);
        CarriedItem* item = static_cast<CarriedItem*>(ch->heldItem);
        if (!item || !(Char_GetCapabilityMaskB(ch) & kMlItemComboFlag))
            Char_EquipBestItem(ch, kMlItemComboFlag, 0, 0, 0, 0, 1);
        ch->glowOn |= kGlowSwing;
        if (!(c.ctxBits & kMeleeFlagBlowOver))
            MlComboBlow(ch, pressed);
        // Tested after MlComboBlow, which may have just ended the blow, so the follow-up is
        // handled in the same frame. A set combo comes here even while its blow still runs.
        if ((c.ctxBits & kMeleeFlagBlowOver) || c.ctxKind == kMeleeModeSetCombo) {
            if (!c.meleeQueued || c.meleeHits >= 2) {
                // With nothing queued, or after two follow-ups, the time left to react runs out
                // here. Until then a jump press can turn the combo into a flip jump, provided
                // fewer than two follow-ups were made.
                ch->holdTime -= FrameTime();
                if (ch->holdTime > 0.0f) {
                    if (jumpPressed && c.meleeHits < 2 && Has(ch, kAnimComboJump))
                        Char_StartFlipJump(ch, 0);
                } else {
                    MlEndCombo(ch);
                    Leave(ch);
                    if (held)
                        Char_StartHold(ch);
                }
            } else {
                ch->holdTime = kMeleeComboFollowUp;
                MlComboNext(ch);
            }
        } else {
            // Kept full while the blow runs, so the countdown starts from its whole length
            // afterwards.
            ch->holdTime = kMeleeComboFollowUp;
        }
    }
    // The state is tested again because the code above may have left the combo.
    if (ch->beamLevel == 1.0f && In(ch, CharContextId_Combo) && (c.ctxBits & kMeleeFlagBlowOver))
        ch->followFlags |= kCharFollowBladeFade;
}

// ---- Swipe ----

void Swipe_Update(GameObject* ch, uint32_t pressed, uint32_t held, uint32_t) {
    if (!ch)
        return;
    GameObjectContext& c = ch->ctx;
    if (In(ch, CharContextId_Swipe)) {
        const float hitFrame = MlKeyFrame(ch, c.ctxAnim, 0);
        // Without a key frame 0 of at least 1 no hit is registered here.
        if (hitFrame >= 1.0f && MlFrame(ch, c.ctxAnim) >= hitFrame &&
            !(c.ctxBits & kMeleeFlagArmed))
            Char_RegisterHitTaken(ch, 1.0f);
        c.ctxTimer -= FrameTime();
        if (c.ctxTimer > 0.0f)
            return;
        // Both are read before Leave, while the context still describes the finished swipe.
        const bool wasBack = c.ctxAnim == kAnimWeaponBack;
        const bool armed = (c.ctxBits & kMeleeFlagArmed) != 0;
        Leave(ch);
        ch->ctx.ctxBits |= kMeleeFlagBlowOver;  // the backwards bit
        if (wasBack && armed) {
            if (held) {
                Char_StartHold(ch);
            } else {
                Enter(ch, CharContextId_Swipe);
                Char_RegisterHitTaken(ch, 1.0f);
                // A very short second swipe: any frame time of 0.001 or more uses it up on the
                // next update.
                ch->ctx.ctxTimer = kMlSwipeRestart;
            }
        }
        return;
    }
    if (!IsPlayer(ch) || !pressed || !ch->model)
        return;
    if (!(ch->ctx.contextId == -1 || In(ch, CharContextId_LandJump) ||
          In(ch, CharContextId_LandComboJump)))
        return;
    if (Char_SelectAttackTarget(ch, 0.6f, 0, 2) != 1 || !c.ctxTarget)
        return;
    // The target in the character's frame: z < 0 behind, |x| the side.
    const GameObject* t = c.ctxTarget;
    const float dx = t->pos.x - ch->pos.x, dz = t->pos.z - ch->pos.z;
    const float s = QoSinAng(ch->heading), co = QoCosAng(ch->heading);
    // Turns the offset into the character's frame. At heading 0 it is unchanged, so a target at dz
    // = -2 is behind; at a quarter turn localZ equals dx, so one at dx = -2 is.
    const float localX = dx * co - dz * s, localZ = dx * s + dz * co;
    if (!(localZ < 0.0f))
        return;
    // With the stick pushed the target must lie within 45 degrees of straight behind: x = 1, z =
    // -2 passes, x = 3, z = -2 does not. With the stick at rest the whole rear half counts.
    if (StickPushed(ch) && std::fabs(localX) > -localZ)
        return;
    if (!(float(Rand16()) / 65535.0f < kMeleeSwipeChance))
        return;
    const float length = AnimLength(ch, kAnimWeaponBack);
    if (!(length > 0.0f))
        return;
    // Kept in a local across Enter and written back afterwards, so the swipe has its target
    // whatever Enter does to the context.
    GameObject* target = c.ctxTarget;
    Enter(ch, CharContextId_Swipe);
    ch->ctx.ctxAnim = kAnimWeaponBack;
    ch->ctx.ctxTimer = length;
    ch->ctx.ctxTarget = target;
    ch->ctx.ctxBits &= ~kMeleeFlagArmed;
    MlRestart(ch, kAnimWeaponBack);
    MlSwordSound(ch);
    Rumble(ch, kMlRumbleSwipe);
}

void CharMeleeResetForTests() { CharMelee_Switches = CharMeleeSwitches{}; }
