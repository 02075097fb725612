#include "game/interactions/CharInteractHelpers.h"

#include "davade/qomath/qoxform.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr uint32_t kCharInteractGhost = 1u << 15;          // "ghost"
constexpr uint32_t kCharInteractFlag2 = 0x2;               // characters repelled only on request
constexpr uint8_t kCharInteractPassedBy = 0x20;            // collision bits: pushes pass it by
constexpr uint32_t kCharInteractRowUnpushed = 0x40000000;  // a state row no push moves
constexpr float kCharInteractAngleScale = 10430.378f;
constexpr float kCharInteractPushRate = 10.0f;

bool CharInteract_excluded(const GameObject* c, GameObject* const* exclude, int32_t count) {
    for (int32_t i = 0; exclude && i < count; ++i)
        if (exclude[i] == c)
            return true;
    return false;
}

bool CharInteract_repelled(const GameObject* c, uint32_t filter) {
    if (!(c->charFlags & kCharFlagInUse) || !(c->charFlags & kCharFlagActive) || c->deadKind ||
        (c->collisionBits & kCharInteractPassedBy))
        return false;
    if ((c->charFlags & kCharInteractFlag2) && !(filter & kRepelFlagged))
        return false;
    const bool player = leap::IsPlayer(c);
    if (((filter & kRepelPlayers) && !player) || ((filter & kRepelNonPlayers) && player))
        return false;
    const bool slot = c->playerIndex >= 0;
    if (((filter & kRepelSlotted) && !slot) || ((filter & kRepelSlotless) && slot))
        return false;
    if ((filter & kRepelOnGround) && !c->onGround)
        return false;
    if (leap::RowFlags(c) & kCharInteractRowUnpushed)
        return false;
    return !leap::Ability(c, kCharInteractGhost);
}

}  // namespace

constinit RepelRecord Chars_RepelRecord = {};

void Chars_RepelFromPoint(const QoVec* point, float radius, const QoVec* boxMin,
                          const QoVec* boxMax, GameObject* only, GameObject* const* exclude,
                          int32_t count, float strength, uint32_t filter) {
    RepelRecord& r = Chars_RepelRecord;
    ++r.calls;
    r.point = point ? *point : QoVec{};
    r.radius = radius;
    r.strength = strength;
    r.filter = filter;
    if (!point)
        return;
    const QoVec lo =
        boxMin && boxMax ? *boxMin : QoVec{point->x - radius, point->y - radius, point->z - radius};
    const QoVec hi =
        boxMin && boxMax ? *boxMax : QoVec{point->x + radius, point->y + radius, point->z + radius};
    const int32_t n = only ? 1 : (GameObjects ? NumGameObjects : 0);
    for (int32_t i = 0; i < n; ++i) {
        GameObject* c = only ? only : &GameObjects[i];
        if (CharInteract_excluded(c, exclude, count) || !CharInteract_repelled(c, filter))
            continue;
        if (c->boxMax.x < lo.x || c->boxMin.x > hi.x || c->boxMax.z < lo.z || c->boxMin.z > hi.z)
            continue;
        if ((filter & kRepelVertical) && (c->boxMax.y < lo.y || c->boxMin.y > hi.y))
            continue;
        const float reach = c->radius + radius;
        const float dx = c->pos.x - point->x, dz = c->pos.z - point->z;
        if (dx * dx + dz * dz >= reach * reach)
            continue;
        const uint16_t angle =
            dx == 0.0f && dz == 0.0f
                ? uint16_t(Rand16())
                : uint16_t(int32_t(std::atan2(dx, dz) * kCharInteractAngleScale));
        float s = leap::D(c).runSpeed * strength;
        s = s < 1.0f ? 1.0f : s > 5.0f ? 5.0f : s;
        const float a = float(angle) / kCharInteractAngleScale;
        c->pushVelocity.x =
            LerpFrameScaled(c->pushVelocity.x, std::sin(a) * s, kCharInteractPushRate);
        c->pushVelocity.z =
            LerpFrameScaled(c->pushVelocity.z, std::cos(a) * s, kCharInteractPushRate);
    }
}

int32_t Char_IsInvulnerable(const GameObject* character) {
    if (!character)
        return 0;
    if (Party_AbilityMask() & kCharInvulnerableAbility)
        return 1;
    return character->protectTime > 0.0f ? 1 : 0;
}

int32_t Char_IsInvulnerableEx(const GameObject* character) {
    if (!character)
        return 0;
    if (Party_AbilityMask() & (kCharInvulnerableAbility | kCharInvulnerableExAbility))
        return 1;
    return character->protectTime > 0.0f ? 1 : 0;
}

void Char_LoseHearts(GameObject* character, int32_t count) {
    if (!character || count < 1)
        return;
    // The hearts panel's drop and the flying hearts of the HUD come with
    // the HUD's hearts panel; the hearts themselves go here.
    for (; count > 0 && character->health > 0; --count)
        --character->health;
}

float Char_ReachRadius(const GameObject* character) {
    return character ? character->radius + 1.5f : 1.5f;
}

void Char_GetWheelPositions(const GameObject* character, QoVec typeSpace[4], QoVec world[4]) {
    if (!character)
        return;
    const CharTypeData& d = leap::D(character);
    const QoVec local[4] = {{-d.wheelFrontX, 0.0f, d.wheelFrontZ},
                            {d.wheelFrontX, 0.0f, d.wheelFrontZ},
                            {d.wheelBackX, 0.0f, d.wheelBackZ},
                            {-d.wheelBackX, 0.0f, d.wheelBackZ}};
    for (int32_t i = 0; i < 4; ++i) {
        if (typeSpace)
            typeSpace[i] = local[i];
        if (world) {
            QoVec v;
            QoVecRotateY(&v, &local[i], character->heading);
            world[i] = {v.x + character->pos.x, v.y + character->pos.y, v.z + character->pos.z};
        }
    }
}

void CharInteractHelpersResetForTests() { Chars_RepelRecord = RepelRecord{}; }
