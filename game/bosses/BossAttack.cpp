/*
 * Implements the attacks and effects that a boss manager keeps in its attack list, together with
 * the area hit. Puppet wrappers place one character on another's matrix or joint each update, and
 * special groups show, hide or draw named scene objects. The manager's Add methods create these
 * entries and link them into the list; the wrapper's update marks itself finished when its time
 * runs out. Small lookup helpers pass null along, so an absent manager or boss gives a null
 * character rather than a crash.
 */
#include "game/bosses/BossAttack.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/BigBoss.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "physics/dynamics/character.h"

#include <algorithm>
#include <cmath>

constinit QoScene* BossAttack_SceneOverride = nullptr;
constinit int32_t BossAttacks_Drawn = 0;

void BossAttackResetForTests() {
    BossAttack_SceneOverride = nullptr;
    BossAttacks_Drawn = 0;
}

// ---- What the attacks ask of the boss code ----

BigBoss* BossAttack_Boss(const BigBossManager* manager) {
    return manager ? manager->currentBoss : nullptr;
}

GameObject* BossAttack_BossCharacter(const BigBossManager* manager) {
    BigBoss* boss = BossAttack_Boss(manager);
    return boss ? boss->bossCharacter : nullptr;
}

GameObject* BossAttack_Target1(const BigBossManager* manager) {
    BigBoss* boss = BossAttack_Boss(manager);
    return boss ? boss->target1 : nullptr;
}

namespace {

float BossAttackLen3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// A row of length zero stays as it is, which avoids a division by zero.
void BossAttackNormRow(float* row) {
    const float l = BossAttackLen3(row[0], row[1], row[2]);
    if (l > 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            row[i] /= l;
}

// The three products are worked out before anything is written, so out may be the same row as a or
// b.
void BossAttackCross(float* out, const float* a, const float* b) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

}  // namespace

// Meant to be called every frame: the context is entered only when the character is not in it yet,
// and the timer is written only when the animation changes. Writing it on each call would keep
// restarting the animation.
void BossAttack_HoldAsPuppet(GameObject* character, int32_t anim, float timer) {
    if (!character)
        return;
    if (character->ctx.contextId != CharContextId_Puppet)
        Char_EnterContext(character, CharContextId_Puppet, -1);
    character->ctx.ctxStage = 0;
    if (character->ctx.ctxAnim != anim) {
        character->ctx.ctxAnim = int16_t(anim);
        character->ctx.ctxTimer = timer;
    }
}

float BossAttack_ApproachFactor(float rate, float dt) {
    if (!(dt > 0.0f))
        return 0.0f;
    const float e = (dt - 1.0f / 60.0f) * 60.0f;
    const float f = (1.0f - (1.0f - rate) * (1.0f - rate)) * e + rate * (1.0f - e);
    return std::clamp(f, 0.0f, 1.0f);
}

QoScene* BossAttack_LevelScene() {
    if (BossAttack_SceneOverride)
        return BossAttack_SceneOverride;
    return WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
}

// ---- The area hit ----

void BigBossManager::HitCharactersInRadius(const QoVec4* centre, float radius, float width,
                                           int32_t damage, int32_t playersOnly, float push,
                                           int32_t) {
    for (GameObject* c : PlayerCharacters)
        if (c && (c->charFlags & kCharFlagActive) &&
            ((c->charFlags & kCharFlagPlayerControlled) || uint8_t(playersOnly) == 0))
            HitCharacterInRadius(c, centre, radius, width, damage, push);
}

void BigBossManager::HitCharactersInRadiusOf(const QoVec4* centre, float radius, float width,
                                             int32_t damage, int32_t playersOnly, float push,
                                             int32_t extra) {
    HitCharactersInRadius(centre, radius, width, damage, playersOnly, push, extra);
}

void BigBossManager::HitCharacterInRadius(GameObject* c, const QoVec4* centre, float radius,
                                          float width, int32_t damage, float push) {
    // A running cooldown makes the character immune, so an area that lasts several frames does not
    // hit on each of them.
    if (!c || !centre || c->areaHitCooldown > 0.0f)
        return;
    if ((c->charFlags3 & 0x10000000u) && !(c->charFlags4 & 0x2000000u))
        return;
    const float dx = c->pos.x - centre->x;
    const float dz = c->pos.z - centre->z;
    // Distance is measured on the ground plane only, so a character high above the centre is still
    // in range.
    const float d2 = dx * dx + dz * dz;
    if (!(d2 < radius * radius))
        return;
    // A width turns the disc into a ring: radius 5 and width 1 hit from 4 up to, but not
    // including, 5. A width of -1, or one at least as large as the radius, keeps the full disc.
    if (width != -1.0f && radius - width > 0.0f && d2 < (radius - width) * (radius - width))
        return;
    // The checks for 0 or more keep an unset, negative context id from matching a character whose
    // own contextId is negative. A character in either context may be hit even while its body is
    // in no world.
    const bool heldState =
        (CharContextId_Whip_Target >= 0 && c->ctx.contextId == CharContextId_Whip_Target) ||
        (CharContextId_Throw_Targeting >= 0 && c->ctx.contextId == CharContextId_Throw_Targeting);
    if (!c->body || (!c->body->world && !heldState))
        return;
    GameObject* attacker = BossAttack_BossCharacter(this);
    const uint32_t saved = attacker ? attacker->charFlags : 0;
    if (attacker)
        attacker->charFlags |= 0x20u;
    Char_TakeHit(attacker, c, float(damage), 0, 0, 1);
    // Puts back only this one bit, so other flags that the hit changed on the attacker are kept.
    if (attacker)
        attacker->charFlags = (attacker->charFlags & ~0x20u) | (saved & 0x20u);
    if (push != 0.0f) {
        float l = std::sqrt(dx * dx + dz * dz);
        if (l != 0.0f) {
            // Within 1 of the centre the push weakens with the distance.
            l = std::max(l, 1.0f);
            // Push strength grows with distance: up to 1.5 the factor is 0.5, at 3 it is 1 and at
            // 6 it is 2. The upward speed is 1 whatever the push, and a character exactly at the
            // centre gets no push, as it has no direction.
            const float s = std::max(l / 3.0f, 0.5f);
            c->vel = {dx / l * push * s, 1.0f, dz / l * push * s};
        }
    }
    // A cooldown that is already running by now, for instance one set by the hit itself, is not
    // overwritten.
    if (!(c->areaHitCooldown > 0.0f))
        c->areaHitCooldown = kBossAreaHitCooldown;
}

// ---- Puppets ----

PuppetWrapper::PuppetWrapper(BigBossManager* owner, GameObject* masterChar, GameObject* puppetChar)
    : BossAttack(owner), master(masterChar), puppet(puppetChar) {
    QoMtxSetIdentity(&offset);
    if (puppet)
        Char_EnterContext(puppet, CharContextId_Puppet, -1);
}

// Ends the puppet context that the constructor started, so the puppet must still exist when its
// wrapper is deleted.
PuppetWrapper::~PuppetWrapper() {
    if (puppet)
        Char_EnterContext(puppet, -1, -1);
}

// Builds the target matrix in a fixed order: master or joint, minimum height, facing, blend from
// the puppet's present matrix, then the offsets. Rows 0 to 2 hold the axes and row 3 the position.
void PuppetWrapper::Update(float dt) {
    if (!master || !master->charInst || !puppet) {
        finished = 1;
        return;
    }
    // A negative count never runs down. The update that reaches 0 still places the puppet one last
    // time.
    if (framesLeft > 0)
        --framesLeft;
    if (framesLeft == 0)
        finished = 1;
    QoMtx m = master->world;
    if (joint != -1 && !master->charInst->GetJointMatrix(joint, &m))
        m = master->world;
    if (minHeight != kBossPuppetNoHeight && minHeight > m.m[3][1])
        m.m[3][1] = minHeight;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    if (keepUpright) {
        float fwd[3] = {m.m[2][0], 0.0f, m.m[2][2]};
        // If the forward axis points straight up or down it has no ground direction, so the side
        // axis stands in for it.
        if (fwd[0] == 0.0f && fwd[2] == 0.0f) {
            fwd[0] = m.m[0][0];
            fwd[2] = m.m[0][2];
        }
        BossAttackNormRow(fwd);
        for (int32_t i = 0; i < 3; ++i) {
            m.m[1][i] = up[i];
            m.m[2][i] = fwd[i];
        }
        BossAttackCross(m.m[0], m.m[1], m.m[2]);
    }
    GameObject* target = BossAttack_Target1(manager);
    if (faceTarget && target) {
        // Row 2 points from the target towards the placement point. This runs after the upright
        // step and replaces its axes.
        float fwd[3] = {m.m[3][0] - target->pos.x, 0.0f, m.m[3][2] - target->pos.z};
        BossAttackNormRow(fwd);
        for (int32_t i = 0; i < 3; ++i) {
            m.m[1][i] = up[i];
            m.m[2][i] = fwd[i];
        }
        BossAttackCross(m.m[0], m.m[1], m.m[2]);
    }
    const QoMtx& current = puppet->world;
    // A negative blend jumps straight to the target. This one is applied per update and is not
    // scaled by dt, unlike the rotation blend.
    if (positionBlend >= 0.0f)
        for (int32_t i = 0; i < 3; ++i)
            m.m[3][i] = current.m[3][i] + positionBlend * (m.m[3][i] - current.m[3][i]);
    if (rotationBlend >= 0.0f) {
        const float f = BossAttack_ApproachFactor(rotationBlend, dt);
        QoMtx r = current;
        // Row 3 is included, so the position is blended here too, on top of positionBlend: with
        // both at 0.5, a 60 Hz frame covers a quarter of the way.
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t i = 0; i < 3; ++i)
                r.m[row][i] += f * (m.m[row][i] - r.m[row][i]);
        // Blended axes are neither of unit length nor at right angles. Row 0 keeps its direction,
        // and the other two are rebuilt from it by cross products.
        BossAttackNormRow(r.m[0]);
        BossAttackNormRow(r.m[1]);
        BossAttackCross(r.m[2], r.m[0], r.m[1]);
        BossAttackNormRow(r.m[2]);
        BossAttackCross(r.m[1], r.m[2], r.m[0]);
        m = r;
    }
    if (hasOffset) {
        QoMtx out;
        QoMtxMul(&out, &offset, &m);
        m = out;
    }
    // Added after the minimum height was applied, so a negative offset can put the puppet below
    // minHeight.
    if (heightOffset != kBossPuppetNoHeight)
        m.m[3][1] += heightOffset;
    Boss_PlaceCharacter(puppet, &m);
    if (puppet->ctx.ctxAnim != anim)
        BossAttack_HoldAsPuppet(puppet, anim,
                                CharAnim_GetDuration(puppet->typeIndex, anim, 0.0f, 0.0f, 0));
    else
        BossAttack_HoldAsPuppet(puppet, anim, puppet->ctx.ctxTimer);
}

// Callers repeat this call to keep a puppet attached. Master, joint and puppet together identify
// an entry, so a repeat refreshes the existing wrapper instead of adding a second one that would
// fight over the same character.
PuppetWrapper* BigBossManager::AddPuppet(GameObject* master, float positionBlend,
                                         float rotationBlend, int32_t joint, GameObject* puppet,
                                         int32_t anim, const QoMtx* offset, bool keepUpright,
                                         bool faceTarget, float minHeight, float heightOffset) {
    for (BossAttack* a = attacks.Head(); a; a = a->Next()) {
        if (a->GetType() != kBossAttackPuppet)
            continue;
        auto* w = static_cast<PuppetWrapper*>(a);
        if (w->master == master && w->joint == joint && w->puppet == puppet) {
            w->minHeight = minHeight;
            w->anim = anim;
            w->heightOffset = heightOffset;
            w->positionBlend = positionBlend;
            w->rotationBlend = rotationBlend;
            // Two frames let the wrapper survive one update; without another call the second
            // update finishes it. The offset, keepUpright and faceTarget stay as first given.
            w->framesLeft = 2;
            return w;
        }
    }
    auto* w = new PuppetWrapper(this, master, puppet);
    if (!w)
        return nullptr;
    w->positionBlend = positionBlend;
    w->rotationBlend = rotationBlend;
    w->joint = int16_t(joint);
    w->anim = anim;
    if (offset) {
        w->hasOffset = 1;
        w->offset = *offset;
    }
    w->keepUpright = keepUpright;
    w->faceTarget = faceTarget;
    w->minHeight = minHeight;
    w->heightOffset = heightOffset;
    attacks.InsertAfter(w, nullptr);
    return w;
}

// ---- Special groups ----

SpecialGroup::~SpecialGroup() {
    // The group owns its wrappers. Each is unlinked before it is deleted, so Head never returns
    // freed memory.
    while (SpecialWrapper* w = specials.Head()) {
        specials.Remove(w);
        delete w;
    }
}

// Visibility is pushed on every update, so a change to the group's flag reaches its specials at
// the next one.
void SpecialGroup::Update(float) {
    for (SpecialWrapper* w = specials.Head(); w; w = w->Next())
        QoSpecialSetVisible(&w->special, visible, 0);
}

// Returns false and leaves the group unchanged when there is no scene, no name or no such special
// in the scene.
bool SpecialGroup::AddSpecial(const char* name) {
    QoScene* scene = BossAttack_LevelScene();
    QoHSpecial handle{};
    if (!scene || !name || !QoSpecialFind(scene, &handle, name) || !QoSpecialExists(&handle))
        return false;
    auto* w = new SpecialWrapper;
    if (!w)
        return false;
    w->special = handle;
    specials.InsertAfter(w, nullptr);
    return true;
}

namespace {

// Every special drawn (each only when a random float is below *chance, when
// given), with the tint switched on around the draws when it is 0 or more.
void SpecialGroupDrawEach(const SpecialGroup* group, const QoMtx* matrix, float tint,
                          const float* chance) {
    if (tint >= 0.0f)
        QoRndrEnableTint(1, tint);
    for (SpecialWrapper* w = group->specials.Head(); w; w = w->Next())
        if (!chance || QoRandFloat() < *chance)
            QoSpecialDraw(&w->special, matrix, 0);
    // Tint is global render state, so it is switched off again to keep it from colouring later
    // draws.
    if (tint >= 0.0f)
        QoRndrEnableTint(0, 0.0f);
}

}  // namespace

void SpecialGroup::DrawAll(const QoMtx* matrix, float tint) {
    SpecialGroupDrawEach(this, matrix, tint, nullptr);
}

void SpecialGroup::DrawFlicker(const QoMtx* matrix, float tint, float chance) {
    SpecialGroupDrawEach(this, matrix, tint, &chance);
}

SpecialGroup* BigBossManager::AddSpecialGroup() {
    auto* g = new SpecialGroup(this);
    if (g)
        attacks.InsertAfter(g, nullptr);
    return g;
}
