/*
 * Counts the cart ride's goals from the shared message slots, whose values are the only progress
 * kept here. A value of 1.0 is a goal not yet announced, 2.0 one already counted. The update makes
 * that change and shows the counter, while the HUD draw just reads the values.
 */
#include "game/levels/CartRideLevel.h"

#include "game/characters/PlayerSlots.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/levels/TrackRide.h"

constinit ZUBOMessage* CounterMessageSlots[kCounterMessageSlots] = {};
constinit QoHSpecial IconSpecialSlots[2] = {};
constinit int32_t AllCharactersFocusSwitch = 0;

namespace {

// The counter messages that count as reached: above 0. An empty slot counts
// as not reached.
int32_t CartRide_reached() {
    int32_t n = 0;
    for (const ZUBOMessage* m : CounterMessageSlots)
        if (m && m->value > 0.0f)
            ++n;
    return n;
}

}  // namespace

void CartRideLevel_Update(WorldInfo*) {
    AllCharactersFocusSwitch = 1;
    for (ZUBOMessage* m : CounterMessageSlots) {
        if (!m || m->value != 1.0f)
            continue;
        // Leaving 1.0 keeps the next frame from announcing this goal again, yet it still counts as
        // reached: values 2, 1, 0 become 2, 2, 0 and the counter gets 2 of 3.
        m->value += 1.0f;
        GameMessages_AddCount(nullptr, CartRide_reached(), kCartRideTotal, kCartCounterRed,
                              kCartCounterGreen, kCartCounterBlue, kCartCounterClamp);
    }
}

void CartRideLevel_Draw(WorldInfo*) {}

void CartRideLevel_DrawHud(WorldInfo*) {
    int16_t icons[kCounterMessageSlots];
    uint8_t lit[kCounterMessageSlots];
    float scales[kCounterMessageSlots];
    for (int32_t i = 0; i < kCounterMessageSlots; ++i) {
        icons[i] = -1;
        lit[i] = CounterMessageSlots[i] && CounterMessageSlots[i]->value != 0.0f ? 1 : 0;
        scales[i] = 1.0f;
    }
    // Entry 1, the red icon, is passed ahead of entry 0, the green one.
    GamePanel::DrawIconRow(icons, lit, scales, kCounterMessageSlots, &IconSpecialSlots[1],
                           &IconSpecialSlots[0]);
}

void CartRideLevel_End(WorldInfo* world) {
    RailsRecord* rails = world ? world->rails : nullptr;
    for (GameObject* entry : PlayerCharacters)
        RailRide_Leave(rails, entry);
}
