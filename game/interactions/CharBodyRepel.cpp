#include "game/interactions/CharBodyRepel.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/interactions/CharInteractHelpers.h"

#include <cmath>

CharRepelDef CharRepel_Defs[kCharRepelTypes] = {};

namespace {

constexpr uint8_t kRepelNoLocator = 255;
constexpr int32_t kRepelDefaultKind = 3;
constexpr int32_t kRepelSphereKind = 1;
constexpr int32_t kRepelLevelRayKind = 4;
constexpr float kRepelSelfRadius = 10.0f;

// A player's repel point is swept from the character: kind 1 a sphere of
// half the radius from its position (not when the ground under it is
// higher than the point's height less that half), kind 4 a level ray at the
// point's height, other kinds a ray from its position; to the point and on
// past it by the radius. A hit pushes the character (or the mount it rides)
// away from the hit point with the kind as strength.
void RepelSweep(GameObject* ch, const QoVec& point, float radius, int32_t kind) {
    const float half = radius * 0.5f;
    QoVec start = ch->pos;
    float castRadius = 0.0f;
    if (kind == kRepelSphereKind) {
        if (ch->groundY != kGameObjectNoGround && ch->groundY > point.y - half)
            return;
        castRadius = half;
    } else if (kind == kRepelLevelRayKind) {
        start.y = point.y;
    }
    QoVec disp = {point.x - start.x, kind == kRepelSphereKind ? point.y - start.y : 0.0f,
                  point.z - start.z};
    const float length = std::sqrt(disp.x * disp.x + disp.y * disp.y + disp.z * disp.z);
    if (!(length > 0.0f))
        return;
    const float scale = (length + radius) / length;
    disp = {disp.x * scale, disp.y * scale, disp.z * scale};
    const Entity* own = ch->entity && ch->entity != EntityNone() ? ch->entity : nullptr;
    if (WorldRayCast(&start, &disp, castRadius, nullptr, 0, 0xFFFF, own) == kWorldRayMiss)
        return;
    const QoVec hit = {start.x + disp.x, start.y + disp.y, start.z + disp.z};
    GameObject* pushed = ch->linked && ch->linkKind == kGameObjectLinkMount ? ch->linked : ch;
    Chars_RepelFromPoint(&hit, kRepelSelfRadius, nullptr, nullptr, pushed, nullptr, 0, float(kind),
                         kRepelVertical | kRepelFlagged);
}

}  // namespace

int32_t Char_GetRepelLocators(const GameObject* ch, int32_t* locators, int32_t* kinds, float* radii,
                              int32_t max) {
    if (!ch || ch->typeIndex < 0 || ch->typeIndex >= kCharRepelTypes || !locators || !kinds ||
        !radii)
        return 0;
    const CharRepelDef& d = CharRepel_Defs[ch->typeIndex];
    int32_t n = 0;
    for (int32_t i = 0; i < kCharRepelLocators && n < max; ++i) {
        const int32_t l = d.locators[i];
        if (l == kRepelNoLocator || !(d.radii[i] > 0.0f) || !leap::HasLocator(ch, l))
            continue;
        locators[n] = l;
        kinds[n] = d.kinds[i] > 0 ? d.kinds[i] : kRepelDefaultKind;
        radii[n] = d.radii[i];
        ++n;
    }
    return n;
}

int32_t Char_RepelFromBody(GameObject* ch, int32_t special, int32_t attack, int32_t forced) {
    (void)special;  // its point (the state's second offset) is not kept by any state
    if (!ch || !ch->repelBytes[0] || !ch->repelBytes[1])
        return 0;
    if (leap::In(ch, CharContextId_Loop) || leap::In(ch, CharContextId_Turn))
        return 0;
    // With the attack flag only a carry locator repels, and no definition
    // names one.
    if (attack)
        return 0;
    GameObject* exclude[3] = {ch, nullptr, nullptr};
    int32_t excluded = 1;
    if ((forced || (leap::IsPlayer(ch) && leap::In(ch, CharContextId_SpecialMoveAttacker))) &&
        ch->specialPartner)
        exclude[excluded++] = ch->specialPartner;
    if (ch->linked && ch->linkKind == kGameObjectLinkMount)
        exclude[excluded++] = ch->linked;
    if (!ch->locatorsPosed)
        return 0;
    int32_t locators[kCharRepelLocators];
    int32_t kinds[kCharRepelLocators];
    float radii[kCharRepelLocators];
    const int32_t n = Char_GetRepelLocators(ch, locators, kinds, radii, kCharRepelLocators);
    for (int32_t i = 0; i < n; ++i) {
        const QoVec at = leap::LocatorPoint(ch, locators[i]);
        Chars_RepelFromPoint(&at, radii[i], nullptr, nullptr, nullptr, exclude, excluded,
                             kCharRepelStrength, kRepelVertical);
        if (leap::IsPlayer(ch) || (ch->linked && ch->linkKind == kGameObjectLinkMount))
            RepelSweep(ch, at, radii[i], kinds[i]);
    }
    return n;
}

void CharBodyRepelResetForTests() {
    for (CharRepelDef& d : CharRepel_Defs)
        d = CharRepelDef{};
}
