#include "game/characters/PushOut.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/gameobject.h"

#include <algorithm>
#include <cmath>

namespace {

// The character stands on top of an object when its ground normal's y is
// above this.
constexpr float kPushOutOnTop = 0.707f;

struct PushOutEntry {
    const QoHSpecial* special;
    int32_t groupId;
    QoVec centre;  // the bounding sphere's centre in world space
    float radius;
};

struct PushOutList {
    PushOutEntry entries[kPushOutEntries];
    int32_t count;
};
constinit PushOutList PushOut_List = {};

// The fine test: the special's box under its matrix against the
// character's box grown by `grow`, compared in the special's own space. The
// contact point is the point of the special's box nearest the character's
// centre, in world space (the character's centre when that point is the
// special's origin).
bool PushOut_contact(const PushOutEntry& e, const GameObject* ch, float grow, QoVec* contact) {
    const QoMtx* m = QoSpecialGetMtx(e.special);
    if (!m)
        return false;
    QoVec boxMin{}, boxMax{};
    QoSpecialGetBounds(e.special, &boxMin, &boxMax);
    QoVec lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int32_t i = 0; i < 8; ++i) {
        const QoVec corner{(i & 1) ? ch->boxMax.x + grow : ch->boxMin.x - grow,
                           (i & 2) ? ch->boxMax.y + grow : ch->boxMin.y - grow,
                           (i & 4) ? ch->boxMax.z + grow : ch->boxMin.z - grow};
        QoVec local{};
        QoVecInvMtxTransform(&local, &corner, m);
        lo = {std::min(lo.x, local.x), std::min(lo.y, local.y), std::min(lo.z, local.z)};
        hi = {std::max(hi.x, local.x), std::max(hi.y, local.y), std::max(hi.z, local.z)};
    }
    if (lo.x > boxMax.x || hi.x < boxMin.x || lo.y > boxMax.y || hi.y < boxMin.y ||
        lo.z > boxMax.z || hi.z < boxMin.z)
        return false;
    QoVec centre{};
    QoVecInvMtxTransform(&centre, &ch->centre, m);
    const QoVec nearest{std::clamp(centre.x, boxMin.x, boxMax.x),
                        std::clamp(centre.y, boxMin.y, boxMax.y),
                        std::clamp(centre.z, boxMin.z, boxMax.z)};
    if (nearest.x == 0.0f && nearest.y == 0.0f && nearest.z == 0.0f)
        *contact = ch->centre;
    else
        *contact = QoVecMtxTransform(nearest, *m);
    return true;
}

}  // namespace

void PushOut_Reset() { PushOut_List.count = 0; }

void PushOut_AddSpecial(const QoHSpecial* special, int32_t groupId) {
    if (!QoSpecialExists(special) || PushOut_List.count >= kPushOutEntries)
        return;
    const QoMtx* m = QoSpecialGetMtx(special);
    if (!m)
        return;
    PushOutEntry& e = PushOut_List.entries[PushOut_List.count++];
    e.special = special;
    e.groupId = groupId;
    QoVec centre{};
    e.radius = 0.0f;
    QoSpecialGetBoundSphere(special, &centre, &e.radius);
    e.centre = QoVecMtxTransform(centre, *m);
}

void PushOut_Character(GameObject* ch) {
    if (!ch || (ch->statusFlags & kCharStatusNoPushOut))
        return;
    float best = 0.0f;
    for (int32_t i = 0; i < PushOut_List.count; ++i) {
        const PushOutEntry& e = PushOut_List.entries[i];
        // 1. Standing on top of it.
        if (e.groupId != -1 && e.groupId == ch->groundBody && ch->groundNormal.y > kPushOutOnTop)
            continue;
        // 2. The coarse test.
        const float r = ch->radius + e.radius + kPushOutMargin;
        if (!(std::fabs(ch->centre.x - e.centre.x) < r &&
              std::fabs(ch->centre.z - e.centre.z) < r && e.centre.y + e.radius > ch->boxMin.y))
            continue;
        // 3. The fine test.
        QoVec contact{};
        if (!PushOut_contact(e, ch, ch->radius + kPushOutMargin, &contact))
            continue;
        // 4. The push.
        const float dx = contact.x - e.centre.x;
        const float dz = contact.z - e.centre.z;
        if (dx == 0.0f && dz == 0.0f) {
            ch->forcedMove.x = kPushOutStrength;
            ch->forcedMove.z = 0.0f;
            ch->pushOutId = e.groupId;
            return;
        }
        const float d = std::sqrt(dx * dx + dz * dz);
        const float p = kPushOutMargin + e.radius - d;
        if (p > best) {
            best = p;
            const float scale =
                std::min(p, kPushOutFullDepth) * kPushOutStrength / kPushOutFullDepth;
            ch->forcedMove.x = dx / d * scale;
            ch->forcedMove.z = dz / d * scale;
            ch->pushOutId = e.groupId;
        }
    }
}

int32_t PushOut_Count() { return PushOut_List.count; }

void PushOutResetForTests() { PushOut_List = PushOutList{}; }
