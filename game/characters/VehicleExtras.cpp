/*
 * Turns a player vehicle's motion into feedback: scrape sound and rumble from its last contact and
 * previous velocity, flame size from its throttle. The two passes share no state. The scrape pass
 * keeps nothing between calls, while the exhaust pass eases exhaustScale from the value its last
 * call left.
 */
#include "game/characters/VehicleExtras.h"

#include "game/characters/CharContexts.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/flow/GameFlags.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kScrapeWallNormalY = 0.574f;  // |normal y| above it: a floor or ceiling
constexpr float kScrapeQuietShare = 0.125f;   // of "run_speed": no sound at or below it
constexpr float kScrapeRumble2Share = 0.666f;
constexpr float kScrapeRumble1Share = 0.333f;

constexpr float kExhaustBase = 0.75f;
constexpr float kExhaustWheelie = 1.75f;
constexpr float kExhaustRiseRate = 8.0f;
constexpr float kExhaustFallRate = 3.0f;

bool Scrape_applies(const GameObject* ch) {
    if (ch->objectFlags & kCharObjectBreakable)
        return false;
    if (ch->ctx.contextId != kCharContextNone && !leap::In(ch, CharContextId_BarrelRoll))
        return false;
    if (g_gameFlow.springValue.current < 1.0f)
        return false;
    // contactValid gates the caller's read of lastContact, so this test has to pass before the
    // copy.
    return ch->playerIndex >= 0 && leap::IsPlayer(ch) && ch->contactValid;
}

}  // namespace

void Vehicle_WallScrape(GameObject* ch) {
    if (!ch || !Scrape_applies(ch))
        return;
    // The contact record: the normal, then the point.
    float contact[6];
    static_assert(sizeof ch->lastContact >= sizeof contact);
    std::memcpy(contact, ch->lastContact, sizeof contact);
    const float h = ch->collisionHeight;
    // Spreads the sound over the vehicle's height, centred on the contact: with h = 2 and a
    // contact at y = 5, a draw of 0 gives 4 and 65535 gives 6.
    const QoVec at = {contact[3], contact[4] - h * 0.5f + float(Rand16()) * h / 65535.0f,
                      contact[5]};
    // Written as a negated <= so that a NaN normal also returns.
    if (!(std::fabs(contact[1]) <= kScrapeWallNormalY))
        return;
    const float length =
        std::sqrt(contact[0] * contact[0] + contact[1] * contact[1] + contact[2] * contact[2]);
    const float run = leap::D(ch).runSpeed;
    if (!(length > 0.0f) || !(run > 0.0f))
        return;
    // Only horizontal velocity counts, and fabs makes the normal's sign irrelevant. Sliding
    // exactly along an upright wall gives 0.
    const float s = std::fabs((ch->prevVel.x * contact[0] + ch->prevVel.z * contact[2]) / length);
    const float r = run * kScrapeQuietShare;
    // With run = 8, r is 1 and s = 4.5 plays at half volume. The positive run checked above keeps
    // the divisor above 0.
    if (s > r)
        Sfx_PlayAtVolume(kVehicleScrapeSound, &at, std::min(1.0f, (s - r) / (run - r)));
    const int32_t pad = leap::PlayerPad(ch);
    if (pad < 0)
        return;
    if (s > kScrapeRumble2Share * run)
        Rumble_PadForTicks(Char_RumblePad(ch), 2);
    else if (s > kScrapeRumble1Share * run)
        Rumble_PadForTicks(Char_RumblePad(ch), 1);
}

void Vehicle_UpdateExhaust(GameObject* ch) {
    if (!ch)
        return;
    const bool wheelie = leap::In(ch, CharContextId_wheelie);
    const float stick = ch->input ? ch->input->stickMag : 0.0f;
    // A wheelie ignores the stick: a = 1 gives 1.5, then x 1.75 makes 2.625.
    const float a = wheelie ? 1.0f : std::min(1.0f, Vehicle_SpeedFractionTarget(ch, stick));
    float target = kExhaustBase + kExhaustBase * a;
    if (wheelie)
        target *= kExhaustWheelie;
    // Compared before easing: from 1.0 toward 1.5 uses rate 8, from 2.625 back to 1.5 rate 3.
    const float rate = target > ch->exhaustScale ? kExhaustRiseRate : kExhaustFallRate;
    ch->exhaustScale = LerpFrameScaled(ch->exhaustScale, target, rate);
    for (uint8_t& flicker : ch->exhaustFlicker)
        flicker = uint8_t(Rand16() >> 8);
}
