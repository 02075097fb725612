/*
 * Decides frame by frame whether a character notices an attack, guards against it and leaves the
 * guard again. Char_UpdateBlock lets Block_watch refresh the threat fields through the finders,
 * then hands over to Block_inBlock or Block_otherState, which read those fields; the watch
 * therefore has to run first. The four character finders share Block_find and differ in the block
 * kind and the match they pass, while bolts and flying parts are picked by distance from the
 * watcher's centre. Char_StartFlipJump is the counter out of a block, and ComboRotate_Update
 * drives its own state with the same context timer.
 */
#include "game/characters/CharBlock.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAttackTarget.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoves.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/GameSfx.h"
#include "game/progress/Darts.h"

namespace {

// State row flags (first word).
constexpr uint32_t kBlockRowUninterruptible = 0x20;
constexpr uint32_t kBlockRowBlocks = 0x4000000;
constexpr uint32_t kBlockRowBlocksFlagged = 0x8000000;
// Action flag that makes a kBlockRowBlocksFlagged state block.
constexpr uint32_t kBlockActionGuard = 0x20000;
// Action flags of a combo blow that is over.
constexpr uint32_t kBlockComboOver = 0x4 | 0x8;
// Capability and fight-word bits of armed combo blows.
constexpr uint64_t kBlockArmedCapability = 0x8000;
constexpr uint32_t kBlockFightArmed = 0x80000000u;
constexpr uint32_t kBlockTypeRideable = 0x40000000;
// areaFlags bits: what a "Block" waits on.
constexpr uint32_t kBlockAwaitPunch = 0x1;
constexpr uint32_t kBlockAwaitWhip = 0x2;
// Flip jump: the action flags it sets and clears.
constexpr uint32_t kFlipBackward = 0x2000;
constexpr uint32_t kFlipForced = 0x10000;
constexpr uint32_t kFlipCleared = 0x1 | 0x8000 | 0x80000;
constexpr int32_t kFlipMoveSound = 2;
constexpr uint8_t kLooseSpecialPart = 0x20;
// Headings are 16-bit with 0x10000 as the full circle, so 0x8000 is half of it.
constexpr int32_t kComboRotateHalfTurn = 0x8000;
constexpr float kCounterJumpRange = 1.0f;

bool Block_isPlayer(const GameObject* c) { return leap::IsPlayer(c); }

bool Block_hasBlockAnim(const GameObject* c) {
    for (int16_t anim : c->blockAnims)
        if (leap::Has(c, anim))
            return true;
    return false;
}

bool Block_watches(const GameObject* c, uint32_t bits) {
    return c && !leap::In(c, CharContextId_Deactivated) && (c->blockKinds & bits) &&
           Block_hasBlockAnim(c);
}

// The first other character present in the level that matches; dropped
// when an AI watcher still ignores players and a player-controlled one
// matched.
template <typename Match>
GameObject* Block_find(GameObject* ch, uint32_t bits, Match match) {
    if (!Block_watches(ch, bits) || !GameObjects)
        return nullptr;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* p = &GameObjects[i];
        if (p == ch || !(p->charFlags & kCharFlagActive) || p->inactive || !match(p))
            continue;
        // The search ends here instead of going on, so an AI with immune time left gets nothing
        // from this finder even when another attacker stands later in the array.
        if (Block_isPlayer(p) && !Block_isPlayer(ch) && ch->playerImmuneTime > 0.0f)
            return nullptr;
        return p;
    }
    return nullptr;
}

bool Block_aimsAt(const GameObject* p, int32_t state, const GameObject* ch) {
    return leap::In(p, state) && p->ctx.ctxTarget == ch;
}

float Block_guardReach(const GameObject* c) {
    return c->collisionRadius > c->collisionHeight ? c->collisionRadius : c->collisionHeight;
}

bool Block_anyThreat(const GameObject* c) {
    return c->blockObject || c->threatCombo || c->threatPunch || c->threatItem || c->threatWhip ||
           c->threatObject;
}

void Block_watch(GameObject* ch) {
    // An AI outside the block watch re-equips while its capability mask lacks the armed bit;
    // players keep what they hold.
    if (!Block_isPlayer(ch) && !(ch->followFlags & kCharFollowBlockWatch) &&
        !(Char_GetCapabilityMaskB(ch) & kBlockArmedCapability))
        Char_EquipBestItem(ch, uint32_t(kBlockArmedCapability), 0, 0, 0, 0, 1);
    ch->blockObject = Char_FindBlockObject(ch);
    ch->threatCombo = Block_FindComboThreat(ch);
    ch->threatPunch = Block_FindPunchThreat(ch);
    ch->threatItem = Block_FindItemThreat(ch);
    ch->threatWhip = Block_FindWhipThreat(ch);
    // The flying part search is skipped while a bolt or a combo threat is known, and threatObject
    // then keeps its earlier value.
    if (!ch->blockObject && !ch->threatCombo)
        ch->threatObject = Block_FindObjectThreat(ch);
    // Punch, item and whip threats are stored but do not raise the ask flag, and a character that
    // is already in a state is not asked.
    if (!(ch->followFlags & kCharFollowBlockAsk) &&
        (ch->blockObject || ch->threatCombo || ch->threatObject) &&
        ch->ctx.contextId == kCharContextNone)
        ch->followFlags |= kCharFollowBlockAsk;
}

// While the awaited attacker still runs the awaited step.
bool Block_stillAwaited(const GameObject* ch) {
    // The caller has checked that blockAttacker is set and that blockPartnerStep is not 0.
    const GameObject* a = ch->blockAttacker;
    const int32_t step = ch->blockPartnerStep;
    const uint32_t awaits = ch->areaFlags & (kBlockAwaitPunch | kBlockAwaitWhip);
    if ((awaits & kBlockAwaitPunch) && leap::In(a, CharContextId_Punch) && a->ctx.ctxAnim == step)
        return true;
    // With neither await bit set the awaited attack is a combo. Outside mode 2 the step counts up:
    // an awaited step of 3 holds while actionComboStep is 0 to 2 and is over once it reaches 3.
    if (!awaits && leap::In(a, CharContextId_Combo) &&
        (a->ctx.ctxKind == 2 ? a->actionKind == step : step >= a->actionComboStep + 1))
        return true;
    return (awaits & kBlockAwaitWhip) && leap::In(a, CharContextId_Whip) && a->ctx.ctxAnim == step;
}

void Block_inBlock(GameObject* ch, int32_t actionPressed, int32_t actionHeld, int32_t jumpPressed) {
    // Tested before either phase, so a jump press breaks out even of a block that has not settled
    // yet.
    if (ch->blockAttacker && jumpPressed && leap::Has(ch, "combojump")) {
        Char_SelectAttackTarget(ch, kCounterJumpRange, 1, 0);
        Char_StartFlipJump(ch, 0);
        return;
    }
    const float dt = Char_GuardStepTime(ch);
    if (ch->blockSettled) {
        const bool player = Block_isPlayer(ch);
        // A player's new press restarts the block against any threat; an AI restarts it without a
        // press, but just for a combo or item threat.
        if (actionPressed && player && Block_anyThreat(ch) && Char_StartBlock(ch))
            return;
        if (!player && (ch->threatCombo || ch->threatItem) && Char_StartBlock(ch))
            return;
        // Holding the button against a bolt refills the timer on each call, so the guard cannot
        // run out before the button is released or blockObject becomes null.
        if (actionHeld && ch->blockObject) {
            ch->ctx.ctxTimer = kBlockSettleTime;
            return;
        }
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer > 0.0f)
            return;
        if (actionHeld)
            Char_StartHold(ch);
        else
            leap::Leave(ch);
        return;
    }
    const GameObject* a = ch->blockAttacker;
    // First phase: the timer stands still while the attacker runs the awaited step. Once that step
    // is over blockPartnerStep becomes 0 and the countdown starts with the next call. An attacker
    // that is no longer active or in use ends the wait at once.
    if (a && ch->blockPartnerStep && (a->charFlags & kCharFlagActive) &&
        (a->charFlags & kCharFlagInUse)) {
        if (!Block_stillAwaited(ch))
            ch->blockPartnerStep = 0;
        return;
    }
    ch->ctx.ctxTimer -= dt;
    if (ch->ctx.ctxTimer <= 0.0f) {
        // The timer is refilled here so that the settled phase starts with a full 0.2 s of its
        // own.
        ch->blockSettled = 1;
        ch->ctx.ctxTimer = kBlockSettleTime;
    }
}

void Block_otherState(GameObject* ch, int32_t actionPressed, int32_t blockAbility) {
    // The call that uses up the cooldown still returns, so a block can start on the following call
    // at the earliest.
    if (ch->blockCooldown > 0.0f) {
        ch->blockCooldown -= Char_GuardStepTime(ch);
        return;
    }
    const bool player = Block_isPlayer(ch);
    // An AI can ask without a button, through its protect time or its mask immunity. The cast
    // tests bit 0x80 of hitMask: 0x7F becomes 127 and passes, 0x80 becomes -128 and does not.
    const bool asked =
        blockAbility &&
        (actionPressed ||
         (!player && (ch->protectTime > 0.0f || ((ch->statusFlags & kCharStatusImmuneByMask) &&
                                                 int8_t(ch->hitMask & 0xFF) >= 0))));
    // An AI with any block kind goes on without having asked; a player, or an AI with no block
    // kind, must have asked.
    if (!asked && (player || !(ch->blockKinds & kBlockAny)))
        return;
    if (ch->onGround && !(leap::RowFlags(ch) & kBlockRowUninterruptible) && Block_anyThreat(ch))
        Char_StartBlock(ch);
}

}  // namespace

bool Char_SpecialMoveBlocks(const GameObject* ch) {
    if (!ch || !leap::In(ch, CharContextId_SpecialMoveVictim))
        return false;
    const SpecialMoveDef* move = SpecialMove_Get(ch->specialMove);
    return move && (move->flags & kSpecialMoveVictimIgnoresAttacks);
}

float Char_GuardStepTime(const GameObject* ch) {
    return ch && ch->guardTimeCounted ? 0.0f : leap::FrameTime();
}

int32_t Char_IsBlocking(const GameObject* ch) {
    if (!ch)
        return 0;
    const uint32_t row = leap::RowFlags(ch);
    const bool blocks = (row & kBlockRowBlocks) ||
                        ((row & kBlockRowBlocksFlagged) && (ch->ctx.ctxBits & kBlockActionGuard)) ||
                        Char_SpecialMoveBlocks(ch) ||
                        (ch->controlFlags2 & kCharControl2AlwaysBlocks);
    return blocks ? 1 : 0;
}

GameObject* Block_FindComboThreat(GameObject* ch) {
    return Block_find(ch, kBlockComboWeapons, [ch](const GameObject* p) {
        if (!Block_aimsAt(p, CharContextId_Combo, ch) || (p->ctx.ctxBits & kBlockComboOver))
            return false;
        // The fight word alone marks an attacker as armed, whatever it holds. The capability
        // counts just when the held item also shares a combo weapon bit with the watcher.
        return (p->fightWord & kBlockFightArmed) ||
               ((Char_GetCapabilityMaskB(p) & kBlockArmedCapability) &&
                (Char_GetHeldItemMasks(p) & (ch->blockKinds & kBlockComboWeapons)));
    });
}

GameObject* Block_FindPunchThreat(GameObject* ch) {
    return Block_find(ch, kBlockPunches, [ch](const GameObject* p) {
        // Punches of rideable types are passed over, except the camel's. The test for 0 or above
        // keeps a negative camel id from matching a negative typeIndex.
        return Block_aimsAt(p, CharContextId_Punch, ch) &&
               (!(CharType_KindFlags(p->type) & kBlockTypeRideable) ||
                (CharTypeId_Camel >= 0 && p->typeIndex == CharTypeId_Camel));
    });
}

GameObject* Block_FindItemThreat(GameObject* ch) {
    return Block_find(ch, kBlockItems, [ch](const GameObject* p) {
        return Block_aimsAt(p, CharContextId_GizItem, ch) && p->actionKind == 3 &&
               (Char_GetHeldItemMasks(p) & (ch->blockKinds & kBlockItems));
    });
}

GameObject* Block_FindWhipThreat(GameObject* ch) {
    return Block_find(ch, kBlockWhips, [ch](const GameObject* p) {
        return Block_aimsAt(p, CharContextId_Whip, ch);
    });
}

void* Block_FindObjectThreat(GameObject* ch) {
    // The mask takes in all bits from 0x20 up, so a watcher with nothing but punch or whip bits
    // searches as well.
    if (!Block_watches(ch, 0xFFE0))
        return nullptr;
    const float reach = Block_guardReach(ch);
    FlyingPart* best = nullptr;
    // Starting at the squared reach lets one strict comparison do two jobs: a part exactly at the
    // reach is refused, and of two equally near parts the first one stays.
    float bestDist = reach * reach;
    for (FlyingPart& part : FlyingParts_Pool) {
        if (!(part.state & kFlyingPartLive) || !(part.flagsA & kPartHurts) || part.owner == ch)
            continue;
        const QoVec at = Parts_Position(&part);
        const float d2 = QoVecDistSqrOnly(&at, &ch->centre);
        if (!(d2 < bestDist))
            continue;
        best = &part;
        bestDist = d2;
    }
    // The kind is compared for the nearest part alone, once the search is over; parts without the
    // special flag pass whatever their kind.
    if (best && (best->flagsC & kLooseSpecialPart) &&
        !(best->hitKind & (ch->blockKinds & kBlockObjects)))
        return nullptr;
    return best;
}

void* Char_FindBlockObject(const GameObject* ch) {
    if (!ch)
        return nullptr;
    const float reach = Block_guardReach(ch);
    Bolt* best = nullptr;
    float bestDist = 0.0f;
    for (Bolt& b : Bolt_Pool) {
        if (!b.live || !b.owner || b.owner == ch || (Block_isPlayer(ch) && Block_isPlayer(b.owner)))
            continue;
        const QoVec to = {ch->centre.x - b.position.x, ch->centre.y - b.position.y,
                          ch->centre.z - b.position.z};
        const float speed2 =
            b.velocity.x * b.velocity.x + b.velocity.y * b.velocity.y + b.velocity.z * b.velocity.z;
        const float along = to.x * b.velocity.x + to.y * b.velocity.y + to.z * b.velocity.z;
        // A positive dot product means that the bolt is closing in. Bolts at rest drop out as
        // well, which keeps speed2 usable as a divisor below.
        if (!(speed2 > 0.0f) || !(along > 0.0f))
            continue;
        const float d2 = to.x * to.x + to.y * to.y + to.z * to.z;
        // Speed times endTime is the whole flight: at speed 20 and endTime 2 that is 40 units, so
        // the bolt counts from 20 units away.
        const float halfRange = 0.5f * b.speed * b.endTime;
        if (!(d2 <= halfRange * halfRange))
            continue;
        // The path's closest approach to the centre.
        const float miss2 = d2 - along * along / speed2;
        // With to (3, 4, 0) and velocity (10, 0, 0), d2 is 25, along 30 and speed2 100, so miss2
        // is 25 - 900 / 100 = 16: the bolt passes 4 units off and counts for a reach of 4 or more.
        // bestDist starts at 0, so best must be tested before the distances are compared.
        if (miss2 > reach * reach || (best && !(d2 < bestDist)))
            continue;
        best = &b;
        bestDist = d2;
    }
    return best;
}

void Char_UpdateBlock(GameObject* ch, int32_t actionPressed, int32_t actionHeld,
                      int32_t jumpPressed, int32_t blockAbility) {
    if (!ch)
        return;
    // blockWatchOff silences just the watch asked for by the flag; a character without a player
    // slot that has any block kind is watched regardless.
    if (((ch->followFlags & kCharFollowBlockWatch) && !ch->blockWatchOff) ||
        (ch->playerIndex < 0 && (ch->blockKinds & kBlockAny)))
        Block_watch(ch);
    if (leap::In(ch, CharContextId_Block))
        Block_inBlock(ch, actionPressed, actionHeld, jumpPressed);
    else
        Block_otherState(ch, actionPressed, blockAbility);
}

void Char_StartFlipJump(GameObject* ch, int32_t backward) {
    if (!ch || CharContextId_Jump == -1)
        return;
    ch->vel.y = leap::D(ch).jump2Speed;
    leap::Enter(ch, CharContextId_Jump);
    ch->ctx.ctxBits &= ~kFlipForced;
    ch->ctx.ctxKind = 2;
    if (backward) {
        ch->ctx.ctxAnim = int16_t(leap::Anim("flip"));
        ch->ctx.ctxBits |= kFlipBackward;
    } else {
        // ctxAnim has to be chosen before the end of this function, where the anim player is given
        // it.
        ch->ctx.ctxAnim = int16_t(leap::Anim("combojump"));
        ch->ctx.ctxBits &= ~(kFlipBackward | kFlipForced);
    }
    ch->followFlags |= kCharFollowFlipJumped;
    ch->ctx.ctxTimer = 0.0f;
    ch->turnDelay = 0.0f;
    ch->ctx.ctxBits &= ~kFlipCleared;
    ch->impactSpeed = 0.0f;
    ch->onGround = 0;
    ch->groundEntity = nullptr;
    ch->holdTime = 0.0f;
    Char_PlayMoveSfx(ch, kFlipMoveSound);
    CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
    // The guard flag makes Char_IsBlocking answer 1 in a state whose row has 0x8000000, so a
    // player can be covered during the jump; an AI does not get the flag here.
    if (Block_isPlayer(ch))
        ch->ctx.ctxBits |= kBlockActionGuard;
}

void ComboRotate_Update(GameObject* ch, int32_t toHold) {
    if (!ch || !leap::In(ch, CharContextId_ComboRotate))
        return;
    ch->ctx.ctxTimer += leap::FrameTime();
    // Written as a negated less-than so that a duration of 0 is done at once and the division is
    // not reached. The last call uses exactly 1, so the turn ends on the full half circle whatever
    // the frame time was.
    const bool done = !(ch->ctx.ctxTimer < ch->ctx.ctxDuration);
    const float f = done ? 1.0f : ch->ctx.ctxTimer / ch->ctx.ctxDuration;
    const int32_t turn = int32_t(f * float(kComboRotateHalfTurn));
    // The cast wraps the sum into the circle: halfway through, turn is 0x4000, and a start of
    // 0xF000 with direction 1 gives 0x13000, stored as 0x3000.
    const uint16_t face =
        uint16_t(ch->actionTurnDir == 1 ? ch->actionStartYaw + turn : ch->actionStartYaw - turn);
    ch->heading2 = face;
    ch->heading = face;
    // Unless the heading is locked, the asked-for facing follows too; otherwise it would still
    // name the facing from before the turn.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = face;
    if (!done)
        return;
    if (toHold)
        Char_StartHold(ch);
    else
        leap::Leave(ch);
}
