#include "game/interactions/CharBodyRepel.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/interactions/CharInteractHelpers.h"

CharRepelDef CharRepel_Defs[kCharRepelTypes] = {};

namespace {

constexpr uint8_t kRepelNoLocator = 255;
constexpr int32_t kRepelDefaultKind = 3;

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
    }
    return n;
}

void CharBodyRepelResetForTests() {
    for (CharRepelDef& d : CharRepel_Defs)
        d = CharRepelDef{};
}
