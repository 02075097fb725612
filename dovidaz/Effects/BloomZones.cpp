/*
 * Blends three bloom values (threshold, factor, third) by where a point lies among spherical
 * zones, and eases them over time. BloomZones_Load places a record in a caller's memory block,
 * fills it with defaults, reads the file over them and makes it current; a null record passed
 * later means that one. BloomZones_Apply copies the base group and has BloomZones_Sample replace
 * the three values. Sampling changes the record's current values and overshoot flags, so it should
 * run once per time step.
 */
#include "dovidaz/Effects/BloomZones.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <cmath>
#include <cstring>

namespace {

constinit BLOOM_ZONES* g_bloomZonesCurrent = nullptr;

// The direction has three equal parts of 1/sqrt(3), which makes its length 1. Threshold, factor
// and third stay 0 until a file gives them.
PostEffectBloomGroup BloomZones_defaultGroup() {
    PostEffectBloomGroup g = {};
    g.flag = 1;
    g.endAngle = 180.0f;
    g.maxIntensity = 1.0f;
    g.fragmentGlow = 4.0f;
    g.sourceDirection[0] = g.sourceDirection[1] = g.sourceDirection[2] = 0.57735f;
    g.sourceInnerIntensity = 1.0f;
    g.sourceOuterRadius = 180.0f;
    g.sourceFalloffPower = 1.0f;
    return g;
}

// Lands exactly on the goal once it is within the limit, which the equality tests in
// BloomZones_Sample rely on. With goal 1.0 and limit 0.2, 0.5 becomes 0.7 and 0.9 becomes 1.0.
float BloomZones_toward(float value, float goal, float limit) {
    if (value < goal)
        return goal - value > limit ? value + limit : goal;
    return value - goal > limit ? value - limit : goal;
}

bool BloomZones_cut() { return BinFileBytesPastEnd() != 0; }

}  // namespace

void BloomZones_Init(BLOOM_ZONES* r) {
    if (!r)
        return;
    std::memset(r, 0, sizeof *r);
    r->base = BloomZones_defaultGroup();
    r->current = r->base;
    r->firstSample = 1;
    r->maxChangePerSecond = 1.0f;
    r->overshootRate = 4.0f;
    r->overshootMargin = 0.2f;
    r->overshootStep = 0.5f;
    r->overshootUpper = 1.9f;
    r->overshootLower = 0.0f;
    r->minusOne = -1;
    r->one = 1.0f;
    r->pointTwo = 0.2f;
}

// Zones are added to those already in use, so reading a second file into a record extends it.
// Fields that an older version lacks keep the values the record had.
int32_t BloomZones_Read(const char* fileName, BLOOM_ZONES* r) {
    if (!r || !fileName)
        return 0;
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(fileName, kBinFileRead))
        return 0;
    const int32_t version = BinFileReadInt();
    if (version < 1 || version > kBloomZonesVersion || BloomZones_cut()) {
        BinFileClose();
        return 0;
    }
    // Read into a copy: a file that ends early leaves the record as it was.
    BLOOM_ZONES in = *r;
    int32_t count = BinFileReadInt();
    count = count < 0 ? 0 : count;
    in.base.threshold = BinFileReadFloat();
    in.base.factor = BinFileReadFloat();
    in.base.third = BinFileReadFloat();
    if (version >= 2) {
        in.maxChangePerSecond = BinFileReadFloat();
        in.overshootRate = BinFileReadFloat();
        in.overshootMargin = BinFileReadFloat();
        in.overshootStep = BinFileReadFloat();
        // Version 2 files hold the step with 1 added: a stored 1.5 means 0.5.
        if (version == 2)
            in.overshootStep -= 1.0f;
        in.overshootUpper = BinFileReadFloat();
        in.overshootLower = BinFileReadFloat();
    }
    int32_t taken = 0;
    for (BloomZone& z : in.zones) {
        if (taken == count)
            break;
        if (z.inUse)
            continue;
        z.inUse = 1;
        for (float& c : z.centre)
            c = BinFileReadFloat();
        z.threshold = BinFileReadFloat();
        z.factor = BinFileReadFloat();
        z.third = BinFileReadFloat();
        z.innerRadius = BinFileReadFloat();
        z.falloffWidth = BinFileReadFloat();
        ++in.zoneCount;
        ++taken;
    }
    // Zones beyond the free slots are passed over, so that what follows
    // them is read from its own place.
    const int64_t surplus = int64_t(count - taken) * kBloomZoneFileBytes;
    // The product is 64-bit and is checked against the bytes left before it is narrowed, so a huge
    // count cannot wrap into a wrong skip. kBloomZoneFileBytes has to match the eight floats read
    // per zone above.
    if (surplus > BinFileBytesLeft()) {
        BinFileClose();
        QO_WARNING("bloom zones \"%s\": the file ends inside its zones", fileName);
        return 0;
    }
    BinFileSkip(int32_t(surplus));
    if (version >= 5) {
        PostEffectBloomGroup& g = in.base;
        g.startAngle = BinFileReadFloat();
        g.minIntensity = BinFileReadFloat();
        g.endAngle = BinFileReadFloat();
        g.maxIntensity = BinFileReadFloat();
        g.fragmentGlow = BinFileReadFloat();
        g.sourceAvailable = BinFileReadInt();
        for (float& d : g.sourceDirection)
            d = BinFileReadFloat();
        g.sourceInnerRadius = BinFileReadFloat();
        g.sourceInnerIntensity = BinFileReadFloat();
        g.sourceOuterRadius = BinFileReadFloat();
        g.sourceOuterIntensity = BinFileReadFloat();
        g.sourceFalloffPower = BinFileReadFloat();
    }
    // One test here covers the reads since the version check; it is made before the close, while
    // the file is still open.
    const bool cut = BloomZones_cut();
    BinFileClose();
    if (cut) {
        QO_WARNING("bloom zones \"%s\": the file ends early", fileName);
        return 0;
    }
    *r = in;
    // Makes the next sample jump to the new values instead of easing from the old ones.
    r->firstSample = 1;
    r->minusOne = -1;
    return 1;
}

// A failed read still returns the record, with its defaults and read at 0, and makes it current.
// Null comes back only when there is no cursor or no room, and the cursor then stays put. The
// block must outlive its use as the current record.
BLOOM_ZONES* BloomZones_Load(const char* fileName, uintptr_t* cursor, uintptr_t end) {
    if (!cursor)
        return nullptr;
    // Rounds up to a multiple of 4, so 13 becomes 16. The first test below catches a wrap at the
    // top of the address range, and the second keeps the subtraction from going below 0.
    const uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    if (at < *cursor || at > end || end - at < sizeof(BLOOM_ZONES))
        return nullptr;
    auto* r = reinterpret_cast<BLOOM_ZONES*>(at);
    BloomZones_Init(r);
    r->read = BloomZones_Read(fileName, r);
    g_bloomZonesCurrent = r;
    *cursor = at + sizeof(BLOOM_ZONES);
    return r;
}

BLOOM_ZONES* BloomZones_Current() { return g_bloomZonesCurrent; }
void BloomZones_SetCurrent(BLOOM_ZONES* record) { g_bloomZonesCurrent = record; }

void BloomZones_Sample(BLOOM_ZONES* record, float* threshold, float* factor, float* third,
                       const QoVec* point, float dt) {
    BLOOM_ZONES* r = record ? record : g_bloomZonesCurrent;
    float outThreshold = 0.0f, outFactor = 0.0f, outThird = 0.0f;
    if (r && point) {
        const BloomZone* nearest = nullptr;
        float nearestD = 0.0f;
        for (const BloomZone& z : r->zones) {
            if (!z.inUse)
                continue;
            const float dx = point->x - z.centre[0], dy = point->y - z.centre[1],
                        dz = point->z - z.centre[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Nearest means nearest centre, whatever the radii, and on a tie the earlier slot
            // wins. Only one zone counts at a time; overlapping zones are not mixed.
            if (d < z.innerRadius + z.falloffWidth && (!nearest || d < nearestD)) {
                nearest = &z;
                nearestD = d;
            }
        }
        const PostEffectBloomGroup& base = r->base;
        float tThreshold = base.threshold, tFactor = base.factor, tThird = base.third;
        if (nearest) {
            if (nearestD <= nearest->innerRadius) {
                tThreshold = nearest->threshold;
                tFactor = nearest->factor;
                tThird = nearest->third;
            } else {
                // Past the inner radius the falloff width is above 0.
                const float c = (nearestD - nearest->innerRadius) / nearest->falloffWidth;
                // With inner radius 10, width 5 and distance 12, c is 0.4: a base of 1.0 and a
                // zone value of 0.5 give 0.7.
                tThreshold = c * base.threshold + (1.0f - c) * nearest->threshold;
                tFactor = c * base.factor + (1.0f - c) * nearest->factor;
                tThird = c * base.third + (1.0f - c) * nearest->third;
            }
        }
        PostEffectBloomGroup& cur = r->current;
        if (r->firstSample) {
            cur.threshold = tThreshold;
            cur.factor = tFactor;
            cur.third = tThird;
            r->firstSample = 0;
        } else {
            float limit = r->maxChangePerSecond * dt;
            cur.threshold = BloomZones_toward(cur.threshold, tThreshold, limit);
            cur.third = BloomZones_toward(cur.third, tThird, limit);
            // A jump in factor of at least the margin first runs past its target. With the
            // defaults, going from 0.5 to 1.0 climbs to 1.5 at 4 per second, then settles back to
            // 1.0 at 1 per second. No new overshoot starts until it has settled.
            if (!r->risingOvershoot && !r->fallingOvershoot && !r->overshootFinished) {
                if (tFactor - cur.factor >= r->overshootMargin)
                    r->risingOvershoot = 1;
                else if (cur.factor - tFactor >= r->overshootMargin)
                    r->fallingOvershoot = 1;
            }
            float goal = tFactor;
            if (r->risingOvershoot) {
                goal = tFactor + r->overshootStep;
                // The cap never pulls the goal below the target: with an upper bound of 1.9,
                // target 1.6 gives 1.9 and target 2.0 gives 2.0. The falling case mirrors this.
                if (goal > r->overshootUpper)
                    goal = tFactor > r->overshootUpper ? tFactor : r->overshootUpper;
                limit = r->overshootRate * dt;
            } else if (r->fallingOvershoot) {
                goal = tFactor - r->overshootStep;
                if (goal < r->overshootLower)
                    goal = tFactor < r->overshootLower ? tFactor : r->overshootLower;
                limit = r->overshootRate * dt;
            }
            cur.factor = BloomZones_toward(cur.factor, goal, limit);
            // Must come before the test below. The other way round, the flag set at the peak would
            // be cleared in the same call, and the gap back to the target could start an overshoot
            // the other way.
            if (r->overshootFinished && cur.factor == goal)
                r->overshootFinished = 0;
            if ((r->risingOvershoot || r->fallingOvershoot) && cur.factor == goal) {
                r->risingOvershoot = r->fallingOvershoot = 0;
                r->overshootFinished = 1;
            }
        }
        outThreshold = cur.threshold;
        outFactor = cur.factor;
        outThird = cur.third;
    }
    if (threshold)
        *threshold = outThreshold;
    if (factor)
        *factor = outFactor;
    if (third)
        *third = outThird;
}

void BloomZones_Apply(BLOOM_ZONES* record, PostEffectBloomGroup* out, const QoVec* point,
                      float dt) {
    if (!out)
        return;
    BLOOM_ZONES* r = record ? record : g_bloomZonesCurrent;
    *out = r ? r->base : PostEffectBloomGroup{};
    // Without a point the three values become 0, not the base ones, while the rest of the group
    // still comes from the base.
    BloomZones_Sample(r, &out->threshold, &out->factor, &out->third, point, dt);
}

void BloomZonesResetForTests() { g_bloomZonesCurrent = nullptr; }
