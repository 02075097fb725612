/*
 * Gives bolt types their per-level hooks and answers small questions for shooting and aiming.
 * BoltTypes_SetUp fills BoltType_Hooks from the game's table and then adds the two default hooks
 * defined here, so the table has to be in place before it runs. The aim target, boss targeting and
 * skip switch are plain state set by one call and read or counted down by another.
 */
#include "game/progress/BoltAssist.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayStyle.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizQuarry.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

namespace {

constexpr float kBoltAssistReachScale = 8.0f;
constexpr float kBoltAssistReachDefault = 3.0f;

uint8_t g_boltAssistSkipCharacters = 0;

}  // namespace

constinit const BoltTypeHookRow* BoltTypes_HookTable = nullptr;
constinit int32_t BoltTypes_HookTableCount = 0;
constinit BoltTypeHooks BoltType_Hooks[kBoltTypeHookSlots] = {};

void Bolt_RecordOwnerImpact(Bolt* bolt, const QoVec* point) {
    TorpedoPacket* packet = TorpedoPacket_OfOwner(bolt);
    // A packet that has a target is left untouched.
    if (!packet || packet->target)
        return;
    if (packet->fired > 0) {
        packet->flags |= kTorpedoBouncing;
        return;
    }
    packet->flags |= kTorpedoBouncePending;
    // bounceNormal receives the hit point itself, despite its name; without a point it keeps its
    // old value.
    if (point)
        packet->bounceNormal = *point;
    packet->bounceTime = 0.0f;
    packet->fired = 1;
}

float Bolt_OwnerReach(Bolt* bolt) {
    if (!bolt || !bolt->owner)
        return kBoltAssistReachDefault;
    return kBoltAssistReachScale * bolt->owner->radius;
}

void BoltTypes_SetUp() {
    // Cleared first so that hooks from an earlier set-up do not survive for types the table does
    // not name.
    for (BoltTypeHooks& hooks : BoltType_Hooks)
        hooks = BoltTypeHooks{};
    for (int32_t row = 0; BoltTypes_HookTable && row < BoltTypes_HookTableCount; ++row) {
        const int32_t type = BoltType_FindByName(BoltTypes_HookTable[row].name, nullptr);
        if (type >= 0 && type < kBoltTypeHookSlots)
            BoltType_Hooks[type] = BoltTypes_HookTable[row].hooks;
    }
    // Runs after the table pass, so a hook from the table wins and only empty ones get a default.
    for (int32_t type = 0; type < kBoltTypeHookSlots; ++type) {
        const BoltTypeRecord* record = BoltType_Get(type, nullptr);
        if (!record || !(record->flags & kBoltTypeDefaultHooks))
            continue;
        BoltTypeHooks& hooks = BoltType_Hooks[type];
        if (!hooks.onImpact)
            hooks.onImpact = Bolt_RecordOwnerImpact;
        if (!hooks.reach)
            hooks.reach = Bolt_OwnerReach;
    }
}

bool Bolt_CanHitCharacter(const BoltShooterItem* shooterItem, const GameObject* character,
                          int32_t aimed, int32_t force) {
    if (!character)
        return false;
    const bool shielded = (CharType_FlagWord(character->type, 0) & kCharTypeBoltShielded) ||
                          (shooterItem && (shooterItem->flags & kBoltItemShields));
    const int32_t state = character->ctx.contextId;
    const bool jumping = state != -1 && state == CharContextId_Jump;
    // Force waives only this test; the Dodge and Jump rules below still apply. An unshielded
    // character in a jump passes when aimed is set, but fails without it.
    if (!force && !character->onGround && character->pairMode != 2 &&
        !(jumping && aimed && !shielded))
        return false;
    if (state == -1)
        return true;
    if (state == CharContextId_Dodge)
        return false;
    if (!jumping)
        return true;
    return character->ctx.jumpCount <= 1 && character->ctx.ctxKind == 0;
}

int32_t Char_SetAimTarget(GameObject* character, const BoltAimTarget* target) {
    if (!character || !target)
        return 1;
    character->aimTargetPoint = target->position;
    character->aimTargetVector = target->vector;
    character->controlFlags2 |= kCharControl2Aim;
    // The position and vector above are copied, but this keeps the pointer, so the target must
    // outlive its use.
    character->aimTargetObject = CharGameMode ? nullptr : const_cast<BoltAimTarget*>(target);
    return 1;
}

void Bolt_UpdateTargeting() {
    // A counter of 1 drops to 0 and ends the mode in the same call; at 0 already, the mode is not
    // touched.
    if (Gizmos_BossTargetingCounter > 0 && --Gizmos_BossTargetingCounter == 0)
        Gizmos_BossTargeting = 0;
}

int32_t AimSearch_SetSkipCharacters(uint8_t skip) {
    g_boltAssistSkipCharacters = skip;
    return skip;
}

uint8_t AimSearch_GetSkipCharacters() { return g_boltAssistSkipCharacters; }

void BoltAssistResetForTests() {
    BoltTypes_HookTable = nullptr;
    BoltTypes_HookTableCount = 0;
    for (BoltTypeHooks& hooks : BoltType_Hooks)
        hooks = BoltTypeHooks{};
    g_boltAssistSkipCharacters = 0;
}
