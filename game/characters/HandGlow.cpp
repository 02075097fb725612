/*
 * Drives one dynamic light per character, sparks at its hands and the reset of its hand trails.
 * HandGlow_UpdateLight picks between two users of the same beamLight: a lit push with a target
 * comes first, and glowing hands get the light otherwise. Both set position, range and colour anew
 * at each call, with a random choice of two brightnesses that makes the light flicker.
 * HandGlow_Pair decides which hand pairs count towards the light's place.
 */
#include "game/characters/HandGlow.h"

#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharModels.h"
#include "game/characters/HandGlowColours.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr uint32_t kHgPushLit = 0x100;          // "MagicPush": the push is lit
constexpr uint32_t kHgPushEnding = 0x800;       // "MagicPush": the push is ending
constexpr uint32_t kHgHandEffect = 0x40000000;  // followFlags: the hand effect is on
constexpr float kHgPushBright = 2.0f;
constexpr float kHgPushDim = 0.25f;
constexpr float kHgGlowReach = 3.0f;
constexpr float kHgInnerMargin = 0.25f;
constexpr float kHgOuterMargin = 0.5f;

bool HgHalf() { return (Rand16() & 0x8000) != 0; }

// The light between a "MagicPush" caster and its target.
void HgPushLight(GameObject* ch, const GameObject* target) {
    const int32_t light = ch->beamLight;
    rtlEnable(light, 1);
    QoVec d;
    QoVecSub(&d, &target->centre, &ch->centre);
    const float f = QoVecMag(&d);
    // The light sits at the midpoint, so both centres lie exactly at the first range value: 4
    // units apart gives a range of 2 to 2.5.
    rtlSetRange(light, 0.5f * f, 0.5f * f + kHgOuterMargin);
    // One random bit per call picks green and blue at 2 or at 0.25; red stays 0.
    const float c = HgHalf() ? kHgPushBright : kHgPushDim;
    const QoVec colour = {0.0f, c, c};
    rtlSetColours(light, &colour.x, &colour.x);
    QoVec mid;
    QoVecAddScaled(&mid, &ch->centre, &d, 0.5f);
    rtlSetPosition(light, &mid.x);
}

// The light among the glowing hands; nothing without a hand pair.
void HgHandLight(GameObject* ch) {
    QoVec sum = {};
    int32_t points = 0;
    for (int32_t pair = 0; pair < 4; ++pair) {
        int32_t a = -1, b = -1;
        // An incomplete pair adds neither a point nor to the count, so the mean stays true: two
        // complete pairs give 4 points and a scale of 0.25.
        if (!HandGlow_Pair(ch, pair, &a, &b))
            continue;
        const QoVec pa = leap::LocatorPoint(ch, a), pb = leap::LocatorPoint(ch, b);
        QoVecAdd(&sum, &sum, &pa);
        QoVecAdd(&sum, &sum, &pb);
        points += 2;
    }
    // Leaves the light untouched and keeps the division below from dividing by zero.
    if (!points)
        return;
    const int32_t light = ch->beamLight;
    QoVecScale(&sum, &sum, 1.0f / float(points));
    rtlSetPosition(light, &sum.x);
    rtlEnable(light, 1);
    // Size, level and body scale multiply: 1, 0.5 and 1 give h = 1.5 and a range of 1.75 to 2.
    const float h = kHgGlowReach * ch->glowSize * ch->glowLevel * ch->radiusScale;
    rtlSetRange(light, h + kHgInnerMargin, h + kHgOuterMargin);
    // Without a colour row the light is still placed and switched on, but keeps its earlier
    // colour.
    const CharColourRow* row = CharColour_Row(ch->handColour[0]);
    if (!row)
        return;
    // Brings a byte colour to 0..1, or to 0..2 on a bright call: 255 becomes 1 or 2.
    const float s = (HgHalf() ? 2.0f : 1.0f) / 255.0f;
    const QoVec colour = {row->rgb[0] * s, row->rgb[1] * s, row->rgb[2] * s};
    rtlSetColours(light, &colour.x, &colour.x);
}

}  // namespace

bool HandGlow_Pair(const GameObject* ch, int32_t pair, int32_t* a, int32_t* b) {
    if (!ch || pair < 0 || pair > 3)
        return false;
    const CharTypeData* data = leap::Data(ch);
    if (!data)
        return false;
    // Both locators must exist before a or b is written, so on false the caller's values are
    // unchanged.
    const int32_t first = data->streakLocators[pair][0], second = data->streakLocators[pair][1];
    if (!leap::HasLocator(ch, first) || !leap::HasLocator(ch, second))
        return false;
    if (a)
        *a = first;
    if (b)
        *b = second;
    return true;
}

void HandGlow_UpdateLight(GameObject* ch) {
    if (!ch || ch->beamLight < 0)
        return;
    const GameObject* target = ch->ctx.ctxTarget;
    if (leap::In(ch, CharContextId_MagicPush) && (ch->ctx.ctxBits & kHgPushLit) &&
        !(ch->ctx.ctxBits & kHgPushEnding) && target) {
        HgPushLight(ch, target);
        return;
    }
    if (ch->glowLevel > 0.0f && ch->glowOn)
        HgHandLight(ch);
}

void HandGlow_FireSparks(GameObject* ch) {
    if (!ch || ch->handColour[0] == -1 || !ch->glowOn || !(ch->followFlags & kHgHandEffect))
        return;
    const CharTypeData* data = leap::Data(ch);
    if (!data || !leap::HasLocator(ch, data->handLocators[0]) ||
        !leap::HasLocator(ch, data->handLocators[1]))
        return;
    const int32_t spark = CharColour_Spark(ch->handColour[0]);
    // A colour may have a row and still no spark type, as all five do at start.
    if (spark < 0)
        return;
    const QoVec a = leap::LocatorPoint(ch, data->handLocators[0]),
                b = leap::LocatorPoint(ch, data->handLocators[1]);
    QoVec mid;
    QoVecLerp(&mid, &a, &b, 0.5f);
    Particles_FireEffect(spark, &a, 1.0f);
    Particles_FireEffect(spark, &b, 1.0f);
    Particles_FireEffect(spark, &mid, 1.0f);
}

void HandGlow_ClearTrails(GameObject* ch) {
    if (!ch)
        return;
    for (void* record : ch->handTrail)
        if (auto* trail = static_cast<HandTrailRecord*>(record)) {
            trail->points = 0;
            trail->flags = 0;
        }
}
