/*
 * Blends post-processing settings placed as spheres in a scene and exposes them to the level
 * editor. A PostEffectObject is the editor's handle on a PostEffectRecord in its manager's fixed
 * pool; a record carries a block for each settings group, but only the group chosen by its type
 * counts in a point blend. Blending first adds weighted values into a zeroed record, then
 * normalises a group by its total weight, with fog colour carried beside the record as float sums.
 * PostEffectHelper registers the properties before the views that look them up by name, and
 * EdRefPostEffectParams moves values to and from the record by byte offset or special id.
 */
#include "dovidaz/Effects/PostEffects.h"

#include "davade/qo3d/qopostfilter.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include <cmath>
#include <cstring>

// Holds the last value written through "DOF Aperture". It is one global for all objects, not part
// of a record, and SetValue multiplies it into the next focal length it receives.
constinit float PostEffect_Aperture = 1.0f;

// Indexed by group number, so the order must match the kPostGroup constants. RegisterClass creates
// the views under these names and GetObjectView finds them by the same strings; a group added
// without a name would leave a null entry here.
const char* const kPostEffectViewNames[kPostGroups] = {
    "Bloom", "Depth of Field", "Exposure",       "Process Colour", "SSAO", "KESP Ring",
    "Fog",   "Lens Filter",    "Acc Motion Blur"};

namespace {

// The single helper behind PostEffectHelper::Instance(). Being constant-initialised, it is ready
// before any dynamic initialiser runs, so start-up code in other places may already ask for it.
constinit PostEffectHelper s_postEffectHelper;
constexpr uint32_t kPostEffectClassFlags = 0x8000000u;

// The editor passes objects around as void*, and such a pointer must have been made from a
// PlaceableBase*, as NextObject and CreateObject do. The cast goes down one base at a time so that
// each step can adjust the address; casting straight from void* to PostEffectObject* would skip
// those adjustments.
PostEffectObject* PostEffects_object(void* object) {
    return object ? static_cast<PostEffectObject*>(
                        static_cast<Placeable*>(static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

// Gives null for a slot outside the editor's range as well as for a slot without a scene, so
// callers need only one test.
PostEffectManager* PostEffects_manager(int32_t slot) {
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return nullptr;
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    return scene ? scene->postEffectManager : nullptr;
}

// Plain weighted mean: a focal plane of 10 at weight 0.5 was summed as 5, and 5 / 0.5 gives 10
// again. The value does not fade with partial weight. The total must not be zero, which
// PostEffects_normalise rules out first.
float PostEffects_divide(float v, float total) { return v / total; }
// Makes up missing weight with a neutral value. A brightness of 1.4 at total weight 0.25 arrives
// as 0.35, and 0.35 + 0.75 * 1.0 gives 1.1, so the effect eases in from neutral. Above a total of
// 1 it becomes the weighted mean; at exactly 1 both forms agree.
float PostEffects_fill(float v, float total, float toward) {
    return total > 1.0f ? v / total : v + (1.0f - total) * toward;
}
// Leaves a sum with total weight up to 1 as it is, so the value fades towards zero at the edge of
// an effect: a density of 0.05 at weight 0.5 stays 0.025. Overlapping effects that add up to more
// than 1 are averaged instead of piling up.
float PostEffects_keepBelowOne(float v, float total) { return total > 1.0f ? v / total : v; }

// An unknown group reads as off, so PostEffects_accumulate takes nothing from it.
int32_t PostEffects_groupFlag(int32_t group, const PostEffectRecord* r) {
    switch (group) {
        case kPostGroupBloom:
            return r->bloom.flag;
        case kPostGroupDoF:
            return r->dof.flag;
        case kPostGroupExposure:
            return r->exposure.flag;
        case kPostGroupColour:
            return r->colour.flag;
        case kPostGroupSSAO:
            return r->ssao.flag;
        case kPostGroupRing:
            return r->ring.flag;
        case kPostGroupFog:
            return r->fog.flag;
        case kPostGroupLens:
            return r->lens.flag;
        case kPostGroupMotionBlur:
            return r->motionBlur.flag;
        default:
            return 0;
    }
}

// The colour and motion blur flags are narrowed to one byte, so pass 0 or 1; a value such as 256
// would be stored there as 0.
void PostEffects_setGroupFlag(int32_t group, PostEffectRecord* r, int32_t on) {
    switch (group) {
        case kPostGroupBloom:
            r->bloom.flag = on;
            break;
        case kPostGroupDoF:
            r->dof.flag = on;
            break;
        case kPostGroupExposure:
            r->exposure.flag = on;
            break;
        case kPostGroupColour:
            r->colour.flag = uint8_t(on);
            break;
        case kPostGroupSSAO:
            r->ssao.flag = on;
            break;
        case kPostGroupRing:
            r->ring.flag = on;
            break;
        case kPostGroupFog:
            r->fog.flag = on;
            break;
        case kPostGroupLens:
            r->lens.flag = on;
            break;
        case kPostGroupMotionBlur:
            r->motionBlur.flag = uint8_t(on);
            break;
        default:
            break;
    }
}

// Adds one record's share of a group to out and returns the weight that really counted, which the
// caller must add to its total for PostEffects_normalise. Values are added with +=, so the group
// in out has to start zeroed. A group that is switched off in the input returns 0 and leaves out
// untouched.
float PostEffects_accumulate(int32_t group, PostEffectRecord* out, const PostEffectRecord* in,
                             float w, PostEffectBlendSums* sums) {
    if (group < 0 || group >= kPostGroups || !PostEffects_groupFlag(group, in))
        return 0.0f;
    // Set even when w is 0. PostEffects_normalise clears it again if the total weight ends up as
    // zero.
    PostEffects_setGroupFlag(group, out, 1);
    switch (group) {
        case kPostGroupBloom: {
            PostBloomState& o = out->bloom;
            const PostBloomState& i = in->bloom;
            o.startAngle += i.startAngle * w;
            o.endAngle += i.endAngle * w;
            o.minIntensity += i.minIntensity * w;
            o.maxIntensity += i.maxIntensity * w;
            o.fragmentGlow += i.fragmentGlow * w;
            for (int k = 0; k < 3; ++k)
                o.sourceDirection[k] += i.sourceDirection[k] * w;
            o.sourceInnerRadius += i.sourceInnerRadius * w;
            o.sourceOuterRadius += i.sourceOuterRadius * w;
            o.sourceInnerIntensity += i.sourceInnerIntensity * w;
            o.sourceOuterIntensity += i.sourceOuterIntensity * w;
            o.falloffPower += i.falloffPower * w;
            o.threshold += i.threshold * w;
            o.intensity += i.intensity * w;
            o.factorNextGen += i.factorNextGen * w;
            // Switches cannot be averaged, so they are ORed: one contributing record with the
            // switch on is enough, whatever its weight.
            o.hideOriginal |= i.hideOriginal;
            o.sourceAvailable |= i.sourceAvailable;
            break;
        }
        case kPostGroupDoF: {
            PostDoFState& o = out->dof;
            const PostDoFState& i = in->dof;
            o.fStop += i.fStop * w;
            o.focalLength += i.focalLength * w;
            o.focalPlane += i.focalPlane * w;
            // Passes are a count, so the largest one wins, regardless of weight, and normalising
            // does not touch it.
            if (i.blurPasses > o.blurPasses)
                o.blurPasses = i.blurPasses;
            // The lowest technique number wins. The starting value in out therefore matters: only
            // a smaller number can replace it.
            if (i.technique < o.technique)
                o.technique = i.technique;
            o.slowHQ |= i.slowHQ;
            break;
        }
        case kPostGroupExposure: {
            PostExposureState& o = out->exposure;
            const PostExposureState& i = in->exposure;
            o.maxExposure += i.maxExposure * w;
            o.minExposure += i.minExposure * w;
            o.idealLuminance += i.idealLuminance * w;
            o.brightAdapt += i.brightAdapt * w;
            o.darkAdapt += i.darkAdapt * w;
            o.contrast += i.contrast * w;
            break;
        }
        case kPostGroupColour: {
            PostColourState& o = out->colour;
            const PostColourState& i = in->colour;
            o.brightness += i.brightness * w;
            o.contrast += i.contrast * w;
            o.saturation += i.saturation * w;
            o.gamma += i.gamma * w;
            o.gain += i.gain * w;
            o.cyanRed += i.cyanRed * w;
            o.magentaGreen += i.magentaGreen * w;
            o.yellowBlue += i.yellowBlue * w;
            o.grainNoise += i.grainNoise * w;
            o.grainBoost += i.grainBoost * w;
            o.grainSize += i.grainSize * w;
            o.colourSwitch |= i.colourSwitch;
            break;
        }
        case kPostGroupSSAO: {
            PostSSAOState& o = out->ssao;
            const PostSSAOState& i = in->ssao;
            o.traceRadius += i.traceRadius * w;
            o.linearAttenuation += i.linearAttenuation * w;
            o.contrast += i.contrast * w;
            o.angleBias += i.angleBias * w;
            o.farFalloffStart += i.farFalloffStart * w;
            o.farFalloffRange += i.farFalloffRange * w;
            o.nearFalloffStart += i.nearFalloffStart * w;
            o.nearFalloffRange += i.nearFalloffRange * w;
            break;
        }
        case kPostGroupRing: {
            for (int k = 0; k < kPostRingValues; ++k)
                out->ring.values[k] += in->ring.values[k] * w;
            // Like the blur passes, the texture count takes the maximum instead of a weighted sum.
            if (in->ring.numAccumTextures > out->ring.numAccumTextures)
                out->ring.numAccumTextures = in->ring.numAccumTextures;
            break;
        }
        case kPostGroupFog: {
            PostFogState& o = out->fog;
            const PostFogState& i = in->fog;
            o.fogNear += i.fogNear * w;
            o.fogFar += i.fogFar * w;
            o.height += i.height * w;
            o.multiplier += i.multiplier * w;
            o.density += i.density * w;
            o.densityWii += i.densityWii * w;
            // A packed colour cannot be summed without carries running from one byte into the
            // next, so each channel is unpacked to 0..1 and added as a float, lowest byte first.
            // out->fog.colour is not written until normalising.
            for (int k = 0; k < 3; ++k)
                sums->fog[k] += float((i.colour >> (8 * k)) & 0xFFu) / 255.0f * w;
            break;
        }
        case kPostGroupLens:
            out->lens.barrelDistortion += in->lens.barrelDistortion * w;
            break;
        case kPostGroupMotionBlur: {
            PostMotionBlurState& o = out->motionBlur;
            const PostMotionBlurState& i = in->motionBlur;
            o.centreBias += i.centreBias * w;
            o.shutterTime += i.shutterTime * w;
            // Each share is cut to a whole number before it is added: 5 samples at weight 0.5 add
            // 2, and 1 sample at the same weight adds nothing.
            o.samplesPerFrame += int32_t(float(i.samplesPerFrame) * w);
            o.jitterSamples += int32_t(float(i.jitterSamples) * w);
            // These two are copied, not combined, so the record accumulated last decides them.
            o.flag = i.flag;
            o.blurSwitch = i.blurSwitch;
            break;
        }
        default:
            break;
    }
    return w;
}

// Turns the sums of a group into final settings, given t, the sum of the weights that
// PostEffects_accumulate returned. Returns whether the group is active. Run it once per group
// after the last accumulate, since a second run would divide again.
bool PostEffects_normalise(int32_t group, PostEffectRecord* out, float t,
                           const PostEffectBlendSums* sums) {
    if (group < 0 || group >= kPostGroups)
        return false;
    // No weight means there is nothing to divide by. The group is switched off, and the ring also
    // receives fixed values for some entries so that they hold something definite even when no
    // ring record contributed.
    if (t == 0.0f) {
        PostEffects_setGroupFlag(group, out, 0);
        if (group == kPostGroupRing) {
            out->ring.values[1] = 0.0f;  // glass map scale
            out->ring.values[2] = 1.0f;  // smear colour scale
            out->ring.values[4] = 0.0f;  // blur LOD scale
            out->ring.values[5] = 0.0f;  // normal scale
            out->ring.values[6] = 0.0f;  // tangent scale
        } else if (group == kPostGroupMotionBlur) {
            out->motionBlur.blurSwitch = 0;
        }
        return false;
    }
    switch (group) {
        case kPostGroupBloom: {
            PostBloomState& o = out->bloom;
            // Angles, radii, directions and intensities use the plain mean, since scaling them by
            // a partial weight would change the shape of the effect instead of its strength.
            for (float* v : {&o.startAngle, &o.endAngle, &o.minIntensity, &o.maxIntensity,
                             &o.fragmentGlow, &o.sourceDirection[0], &o.sourceDirection[1],
                             &o.sourceDirection[2], &o.sourceInnerRadius, &o.sourceOuterRadius,
                             &o.sourceInnerIntensity, &o.sourceOuterIntensity, &o.falloffPower})
                *v = PostEffects_divide(*v, t);
            // With partial weight, threshold and intensity move towards 1, while the factor below
            // fades to 0.
            o.threshold = PostEffects_fill(o.threshold, t, 1.0f);
            o.intensity = PostEffects_fill(o.intensity, t, 1.0f);
            o.factorNextGen = PostEffects_keepBelowOne(o.factorNextGen, t);
            break;
        }
        case kPostGroupDoF:
            // The f-stop eases towards 20 as the weight drops: 5 at weight 0.25 gives 1.25 + 0.75
            // * 20 = 16.25. The focal length and plane keep their mean, so the focus does not
            // wander while the effect fades in.
            out->dof.fStop = PostEffects_fill(out->dof.fStop, t, 20.0f);
            out->dof.focalLength = PostEffects_divide(out->dof.focalLength, t);
            out->dof.focalPlane = PostEffects_divide(out->dof.focalPlane, t);
            break;
        case kPostGroupExposure: {
            PostExposureState& o = out->exposure;
            // Both exposure limits approach 1 at low weight, so the range between them closes up
            // as the effect fades. The remaining values are averaged only.
            o.maxExposure = PostEffects_fill(o.maxExposure, t, 1.0f);
            o.minExposure = PostEffects_fill(o.minExposure, t, 1.0f);
            for (float* v : {&o.idealLuminance, &o.brightAdapt, &o.darkAdapt, &o.contrast})
                *v = PostEffects_divide(*v, t);
            break;
        }
        case kPostGroupColour: {
            PostColourState& o = out->colour;
            // These five are neutral at 1, whereas the three colour balances below are neutral at
            // 0.5. A cyan-red of 0.7 at weight 0.5 gives 0.35 + 0.5 * 0.5 = 0.6. The neutral
            // values are the same ones PostEffect_SetDefaults writes.
            for (float* v : {&o.brightness, &o.contrast, &o.saturation, &o.gamma, &o.gain})
                *v = PostEffects_fill(*v, t, 1.0f);
            for (float* v : {&o.cyanRed, &o.magentaGreen, &o.yellowBlue})
                *v = PostEffects_fill(*v, t, 0.5f);
            // Noise and boost fade to zero with the weight, but the grain size is averaged so that
            // the grain does not shrink on the way.
            o.grainNoise = PostEffects_keepBelowOne(o.grainNoise, t);
            o.grainBoost = PostEffects_keepBelowOne(o.grainBoost, t);
            o.grainSize = PostEffects_divide(o.grainSize, t);
            break;
        }
        case kPostGroupSSAO: {
            PostSSAOState& o = out->ssao;
            for (float* v :
                 {&o.traceRadius, &o.linearAttenuation, &o.contrast, &o.angleBias,
                  &o.farFalloffStart, &o.farFalloffRange, &o.nearFalloffStart, &o.nearFalloffRange})
                *v = PostEffects_divide(*v, t);
            break;
        }
        case kPostGroupRing:
            for (float& v : out->ring.values)
                v = PostEffects_divide(v, t);
            break;
        case kPostGroupFog: {
            PostFogState& o = out->fog;
            for (float* v : {&o.fogNear, &o.fogFar, &o.height, &o.multiplier})
                *v = PostEffects_divide(*v, t);
            // Near, far, height and multiplier stay at their mean, so thinning the density alone
            // is what fades the fog at partial weight.
            o.density = PostEffects_keepBelowOne(o.density, t);
            o.densityWii = PostEffects_keepBelowOne(o.densityWii, t);
            // The top byte is always 0xFF, whatever the input colours had there, as it was never
            // summed.
            uint32_t packed = 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                // The cast below truncates, so scaling by slightly more than 255 keeps a byte from
                // slipping down by one through rounding: 127 becomes about 0.498 and then 127.49,
                // which is 127 again. Full intensity gives 255.99 and needs the clamp, which also
                // keeps negative values out of the unsigned conversion.
                float c = sums->fog[k] * 255.99f / t;
                c = c < 0.0f ? 0.0f : c > 255.0f ? 255.0f : c;
                packed |= uint32_t(c) << (8 * k);
            }
            o.colour = packed;
            break;
        }
        case kPostGroupLens:
            out->lens.barrelDistortion = PostEffects_keepBelowOne(out->lens.barrelDistortion, t);
            break;
        case kPostGroupMotionBlur: {
            PostMotionBlurState& o = out->motionBlur;
            o.centreBias = PostEffects_divide(o.centreBias, t);
            o.shutterTime = PostEffects_divide(o.shutterTime, t);
            o.samplesPerFrame = int32_t(float(o.samplesPerFrame) / t);
            o.jitterSamples = int32_t(float(o.jitterSamples) / t);
            break;
        }
        default:
            break;
    }
    return true;
}

// The bytes of a group in the record.
void PostEffects_groupSpan(int32_t group, PostEffectRecord* r, uint8_t** at, size_t* bytes) {
    switch (group) {
        case kPostGroupBloom:
            *at = reinterpret_cast<uint8_t*>(&r->bloom), *bytes = sizeof r->bloom;
            return;
        case kPostGroupDoF:
            *at = reinterpret_cast<uint8_t*>(&r->dof), *bytes = sizeof r->dof;
            return;
        case kPostGroupExposure:
            *at = reinterpret_cast<uint8_t*>(&r->exposure), *bytes = sizeof r->exposure;
            return;
        case kPostGroupColour:
            *at = reinterpret_cast<uint8_t*>(&r->colour), *bytes = sizeof r->colour;
            return;
        case kPostGroupSSAO:
            *at = reinterpret_cast<uint8_t*>(&r->ssao), *bytes = sizeof r->ssao;
            return;
        case kPostGroupRing:
            *at = reinterpret_cast<uint8_t*>(&r->ring), *bytes = sizeof r->ring;
            return;
        case kPostGroupFog:
            *at = reinterpret_cast<uint8_t*>(&r->fog), *bytes = sizeof r->fog;
            return;
        case kPostGroupLens:
            *at = reinterpret_cast<uint8_t*>(&r->lens), *bytes = sizeof r->lens;
            return;
        case kPostGroupMotionBlur:
            *at = reinterpret_cast<uint8_t*>(&r->motionBlur), *bytes = sizeof r->motionBlur;
            return;
        default:
            *at = nullptr, *bytes = 0;
            return;
    }
}

}  // namespace

// Leaves each group filled in and flagged on, so changing the type alone is enough to make a
// record act as another effect. Only non-zero fields are written after the memset; a new field
// whose default is not zero needs a line here.
void PostEffect_SetDefaults(PostEffectRecord* r) {
    if (!r)
        return;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->type = kPostGroupColour;
    r->enabled = 1;
    r->innerRadius = 4.0f;
    r->outerRadius = 5.0f;
    PostBloomState& b = r->bloom;
    b.flag = 1;
    b.endAngle = 180.0f;
    b.maxIntensity = 1.0f;
    b.factorNextGen = 1.0f;
    b.fragmentGlow = 1.0f;
    b.threshold = 0.9f;
    b.sourceDirection[2] = 1.0f;
    b.sourceInnerIntensity = 1.0f;
    b.sourceOuterRadius = 45.0f;
    b.falloffPower = 1.0f;
    b.intensity = 1.0f;
    PostDoFState& d = r->dof;
    d.flag = 1;
    d.fStop = 5.3f;
    d.focalLength = 35.0f;
    d.focalPlane = 10.0f;
    d.blurPasses = 1;
    PostExposureState& e = r->exposure;
    e.flag = 1;
    e.maxExposure = 1.4f;
    e.minExposure = 0.6f;
    e.idealLuminance = 0.5f;
    e.brightAdapt = 40.0f;
    e.darkAdapt = 15.0f;
    e.contrast = 2.0f;
    PostColourState& c = r->colour;
    c.brightness = c.contrast = c.saturation = c.gamma = c.gain = 1.0f;
    c.cyanRed = c.magentaGreen = c.yellowBlue = 0.5f;
    c.grainSize = 1.5f;
    c.flag = 1;
    PostSSAOState& s = r->ssao;
    s.traceRadius = 0.01f;
    s.linearAttenuation = 1.0f;
    s.contrast = 1.25f;
    s.angleBias = 10.0f;
    s.farFalloffStart = 20.0f;
    s.farFalloffRange = 10.0f;
    s.nearFalloffStart = 2.0f;
    s.nearFalloffRange = 2.0f;
    s.flag = 1;
    // The ring group copies the ring filter's current block.
    const QoRingEffectParams& ring = QoRingEffectParamBlock;
    const float* words = &ring.unused;
    // Word 0 of the block is the unused one, so ring value k lies in word k + 1.
    for (int k = 0; k < kPostRingValues; ++k)
        r->ring.values[k] = words[k + 1];
    r->ring.numAccumTextures = ring.numAccumTextures;
    r->ring.ringSwitch = ring.rotate;
    r->ring.flag = 1;
    PostFogState& f = r->fog;
    f.flag = 1;
    f.colour = 0xFF7F7F7Fu;
    f.fogFar = 100.0f;
    f.density = 0.05f;
    f.multiplier = 1.0f;
    r->lens.flag = 1;
    r->motionBlur.flag = 1;
    r->motionBlur.blurSwitch = 1;
}

// Callers blending by hand start from a zeroed group, call this for each input, add up the
// returned weights and finish with PostEffect_Normalise. The same sums object must go to all of
// these calls if the fog colour is wanted; without one, the colour contributions are dropped.
float PostEffect_Accumulate(int32_t group, PostEffectRecord* out, const PostEffectRecord* in,
                            float w, PostEffectBlendSums* sums) {
    if (!out || !in)
        return 0.0f;
    PostEffectBlendSums unused;
    return PostEffects_accumulate(group, out, in, w, sums ? sums : &unused);
}

// Returns false for a null record and for a group that received no weight.
bool PostEffect_Normalise(int32_t group, PostEffectRecord* out, float total,
                          const PostEffectBlendSums* sums) {
    if (!out)
        return false;
    // Without sums there is no colour to compute, yet the fog case still packs one. The colour is
    // saved here and put back below, so the caller's value survives.
    const uint32_t colour = out->fog.colour;
    PostEffectBlendSums none;
    const bool on = PostEffects_normalise(group, out, total, sums ? sums : &none);
    if (!sums && group == kPostGroupFog)
        out->fog.colour = colour;
    return on;
}

// Mixes one group of a and b into out, leaving the other groups of out alone. If only one side has
// the group switched on, its weight is the whole total, so averaged fields keep that side's value
// while others ease towards neutral. If neither side counts, the group ends up cleared and off. An
// unknown group or a null pointer changes nothing.
void PostEffect_Lerp(int32_t group, PostEffectRecord* out, const PostEffectRecord* a,
                     const PostEffectRecord* b, float t) {
    if (!out || !a || !b)
        return;
    // Clamping keeps both weights within 0..1, so their sum never exceeds 1 by more than rounding.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    // a or b may be out itself: blend from copies.
    const PostEffectRecord from = *a, to = *b;
    uint8_t* at = nullptr;
    size_t bytes = 0;
    PostEffects_groupSpan(group, out, &at, &bytes);
    if (!at)
        return;
    // Must come after the copies, because this wipes the input when out is also a or b.
    std::memset(at, 0, bytes);
    PostEffectBlendSums sums;
    float total = PostEffects_accumulate(group, out, &from, 1.0f - t, &sums);
    total += PostEffects_accumulate(group, out, &to, t, &sums);
    PostEffects_normalise(group, out, total, &sums);
}

// Computes the settings that apply at a point and returns a bit for each active group. Bit g of
// the mask asks for group g, and groups not asked for stay zeroed. Even when it returns 0 early
// because of a missing manager or point, out has already been cleared.
uint32_t PostEffect_BlendAtPoint(const PostEffectManager* m, uint32_t mask, const float point[3],
                                 PostEffectRecord* out) {
    if (!out)
        return 0;
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    // The DoF blend keeps the lowest technique, so it starts from 1; from the cleared 0 a record
    // with technique 1 could never show.
    out->dof.technique = 1;
    if (!m || !point)
        return 0;
    PostEffectBlendSums sums;
    float totals[kPostGroups] = {};
    for (int32_t i = 0; i < kPostEffectRecords; ++i) {
        const PostEffectRecord& r = m->records[i];
        // The type is range-checked before the shift, as shifting by a negative or too large
        // number is undefined. A freed slot keeps its old contents, so inUse has to be tested as
        // well.
        if (!m->inUse[i] || !r.enabled || r.type < 0 || r.type >= kPostGroups ||
            !(mask & (1u << r.type)))
            continue;
        const float dx = point[0] - r.position[0], dy = point[1] - r.position[1],
                    dz = point[2] - r.position[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Comparing squares avoids a square root for records out of reach. Written as a negated
        // less-than, the test also skips a record whose distance is not a number.
        if (!(d2 < r.outerRadius * r.outerRadius))
            continue;
        float w = 1.0f;
        // Inside the inner radius the weight stays 1. Between the radii it falls off linearly:
        // with the default radii 4 and 5, a point 4.5 away gets 1 - 0.5 / 1 = 0.5.
        if (d2 > r.innerRadius * r.innerRadius) {
            const float span = r.outerRadius - r.innerRadius;
            // Squaring hides the sign, so a negative outer radius can get this far. Its span is
            // not positive and the record is skipped, which also rules out a division by zero.
            if (!(span > 0.0f))
                continue;
            w = 1.0f - (std::sqrt(d2) - r.innerRadius) / span;
            if (!(w > 0.0f))
                continue;
        }
        totals[r.type] += PostEffects_accumulate(r.type, out, &r, w, &sums);
    }
    uint32_t present = 0;
    // Runs for each requested group, including those without a contribution, so that their flags
    // are cleared and the ring gets its fallback values.
    for (int32_t g = 0; g < kPostGroups; ++g)
        if ((mask & (1u << g)) && PostEffects_normalise(g, out, totals[g], &sums))
            present |= 1u << g;
    return present;
}

// Copies ring settings into the global block that the ring filter uses. The ring's own flag is not
// looked at, so the caller decides whether the settings should apply.
void PostEffect_ApplyRingSettings(const PostRingState* ring) {
    if (!ring)
        return;
    QoRingEffectParams& block = QoRingEffectParamBlock;
    float* words = &block.unused;
    // Starts at 1, so ring value 0 is not copied and word 1 of the block keeps what it had.
    for (int k = 1; k < kPostRingValues; ++k)
        words[k + 1] = ring->values[k];
    block.numAccumTextures = ring->numAccumTextures;
    block.rotate = ring->ringSwitch;
}

// ---------------------------------------------------------------------------
// PostEffectObject

void PostEffectObject::GetMatrix(VuMtx* out) {
    if (!out)
        return;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (record) {
        m[12] = record->position[0];
        m[13] = record->position[1];
        m[14] = record->position[2];
    }
    std::memcpy(static_cast<void*>(out), m, sizeof m);
}

// Only the fourth row is kept; rotation and scale in the given matrix are dropped, so a later
// GetMatrix returns them as identity.
void PostEffectObject::SetMatrix(const VuMtx* value) {
    if (!value || !record)
        return;
    float m[16];
    std::memcpy(m, static_cast<const void*>(value), sizeof m);
    record->position[0] = m[12];
    record->position[1] = m[13];
    record->position[2] = m[14];
    record->positionW = m[15];
}

// Visibility is the record's enabled field, the same one PostEffect_BlendAtPoint tests. Hiding the
// object in the editor therefore also takes its effect out of the blend.
int32_t PostEffectObject::IsVisible() { return record ? record->enabled : 0; }

void PostEffectObject::SetVisible(int32_t on) {
    if (record)
        record->enabled = on;
}

void PostEffectObject::GetPosition(VuVec* out) {
    if (!out)
        return;
    if (record)
        out->Set(record->position[0], record->position[1], record->position[2], record->positionW);
    else
        out->Set(0.0f, 0.0f, 0.0f, 1.0f);
}

// Leaves positionW as it was, unlike SetMatrix, which overwrites it.
void PostEffectObject::SetPosition(float x, float y, float z) {
    if (!record)
        return;
    record->position[0] = x;
    record->position[1] = y;
    record->position[2] = z;
}

// The object deletes itself, so it must come from new and must not be used afterwards. It does not
// release its pool slot or leave the manager's list; the caller does both beforehand, as
// DeleteObject shows.
void PostEffectObject::Destroy() {
    record = nullptr;
    delete this;
}

// ---------------------------------------------------------------------------
// PostEffectManager

PostEffectManager::~PostEffectManager() {
    // Each object is unlinked before it is destroyed, since the list links live inside the
    // objects. Taking the head anew each time avoids reading a link from a deleted one.
    while (PostEffectObject* o = objects.Head()) {
        objects.Remove(o);
        o->Destroy();
    }
}

// Takes the first free slot and resets it to defaults, so nothing from its former use remains.
// Returns null when all slots are taken, which callers have to handle.
PostEffectRecord* PostEffectManager::AllocRecord() {
    for (int32_t i = 0; i < kPostEffectRecords; ++i)
        if (!inUse[i]) {
            inUse[i] = 1;
            PostEffect_SetDefaults(&records[i]);
            return &records[i];
        }
    return nullptr;
}

// Only clears the mark; the contents stay until the slot is handed out again. A pointer from
// outside the pool is ignored, so the call can be made for records this manager does not own.
void PostEffectManager::FreeRecord(PostEffectRecord* record) {
    if (record >= records && record < records + kPostEffectRecords)
        inUse[record - records] = 0;
}

// Passing null starts the walk and a null result ends it. The next object is read from the
// previous one's link, so a caller that deletes while walking has to fetch the next object first.
void* PostEffectManager::NextObject(void* previous, void*) {
    PostEffectObject* next =
        previous ? PostEffects_object(previous)->CSListLink<PostEffectObject>::Next()
                 : objects.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

// Creates an object and the record it edits. A source of size 8 is read as two pointers, a name
// and then a record; with any other size the object gets a default record. Returns null, with
// nothing added to the list, when the pool has no free slot.
void* PostEffectManager::CreateObject(void* source, int32_t sourceSize, uint32_t, void*,
                                      ObjectCreateArgs* args) {
    const char* name = nullptr;
    PostEffectRecord* record = nullptr;
    if (source && sourceSize == 8) {
        void* words[2];
        std::memcpy(words, source, sizeof words);
        name = static_cast<const char*>(words[0]);
        auto* given = static_cast<PostEffectRecord*>(words[1]);
        // A record of this manager is adopted; one from elsewhere is copied
        // into a record of its own.
        if (given >= records && given < records + kPostEffectRecords) {
            record = given;
            // Marks the slot as taken so that AllocRecord cannot give the same record to another
            // object.
            inUse[given - records] = 1;
        } else if (given) {
            record = AllocRecord();
            if (record)
                *record = *given;
        }
    }
    if (!record) {
        // Also reached when a foreign record was given but the pool was full; this second attempt
        // then fails too, and no object is created.
        record = AllocRecord();
        if (!record)
            return nullptr;
        record->type = kPostGroupColour;
        record->enabled = 1;
    }
    PostEffectHelper* helper = PostEffectHelper::Instance();
    // The list position is cut to a byte, so the reset value of -1 would arrive as 255.
    auto* o = new PostEffectObject(args, uint8_t(helper->listPosition), record);
    if (!o) {
        FreeRecord(record);
        return nullptr;
    }
    const char* className = helper->classInfo ? helper->classInfo->name : "PostEffect";
    // An empty name counts as no name. The class name stands in, or the literal if the class has
    // not been registered yet.
    o->SetName(name && *name ? name : className);
    // Appending at the tail makes NextObject return objects in the order they were created.
    objects.InsertAfter(o, objects.Tail());
    return static_cast<PlaceableBase*>(o);
}

// Ignores null and objects that are not in this manager's list. The slot is freed while the object
// still knows its record, and the object is unlinked before Destroy deletes it.
void PostEffectManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    PostEffectObject* o = PostEffects_object(object);
    if (!o || !objects.Contains(o))
        return;
    FreeRecord(o->record);
    o->record = nullptr;
    objects.Remove(o);
    o->Destroy();
}

void PostEffectManager::RemoveLayer(int32_t slot) {
    EdClassInterface* helper = PostEffectHelper::Instance();
    // The search starts again at the head after each removal, so it never follows the link of an
    // object that the call may have deleted. The guard bounds the loop: with 3 objects it runs at
    // most 4 times, even if a call leaves its object in the same scene.
    for (int32_t guard = objects.GetCount() + 1; guard > 0; --guard) {
        PostEffectObject* o = objects.Head();
        while (o && o->GetSceneIndex() != slot)
            o = o->CSListLink<PostEffectObject>::Next();
        if (!o)
            break;
        EdPlaceable_RemoveFromLayer(this, helper, static_cast<PlaceableBase*>(o), slot);
    }
}

// ---------------------------------------------------------------------------
// PostEffectHelper

PostEffectHelper* PostEffectHelper::Instance() { return &s_postEffectHelper; }

// Slots above 119 are left alone here, while PostEffects_manager turns away negative slots and
// those without a scene.
void PostEffectHelper::OnSceneRemoved(int32_t slot) {
    if (slot > 119)
        return;
    if (PostEffectManager* m = PostEffects_manager(slot))
        m->RemoveLayer(slot);
}

EdClassView* PostEffectHelper::GetObjectView(void* object) {
    PostEffectObject* o = PostEffects_object(object);
    if (!o || !o->record || !classInfo)
        return nullptr;
    // The type is checked before it indexes the name table, because a record copied in by
    // CreateObject can hold any number.
    const int32_t type = o->record->type;
    return type >= 0 && type < kPostGroups ? classInfo->FindView(kPostEffectViewNames[type])
                                           : nullptr;
}

namespace {

// One property of the class: its name, type, record offset or id, flags.
struct PostEffectProperty {
    const char* name;
    const char* type;
    // GetValue and SetValue compare this with the kPostRef ids first and take it as a byte offset
    // otherwise, so an id must not equal the offset of a listed field.
    int32_t at;
    uint32_t flags;
};

// The type string and the field have to agree in size: values are copied as raw bytes, as many as
// the property's ElementSize() says, with no conversion.
#define POST_FLOAT(n, field) \
    { n, "Float", int32_t(offsetof(PostEffectRecord, field)), 0 }
#define POST_INT(n, field) \
    { n, "Int", int32_t(offsetof(PostEffectRecord, field)), 0 }
#define POST_RING(n, k) \
    { n, "Float", int32_t(offsetof(PostEffectRecord, ring.values) + 4 * (k)), 0 }

// The ring values' property names are the ring effect's own parameter labels
// (words 1 to 22 of its parameter block).
const char* PostEffects_ringName(int k) { return kQoRingEffectParamLabels[1 + k]; }
// The block has three words besides the ring values. If the two sizes drift apart, the k + 1
// indexing used for labels and values no longer fits, and this stops the build.
static_assert(kPostRingValues + 3 == kQoRingEffectParamWords);

// Registered first, followed by the ring values and then kPostEffectTail. The ring entries are not
// in either table because their names come from the ring filter's label list. The strings must
// match those in the view lists below exactly.
const PostEffectProperty kPostEffectHead[] = {
    {"Type", "Int", 0, 0x8000u},
    POST_INT("Enabled", enabled),
    {"Position", "Vec3", int32_t(offsetof(PostEffectRecord, position)), 0x8u},
    POST_FLOAT("Inner Radius", innerRadius),
    POST_FLOAT("Outer Radius", outerRadius),
    POST_INT("Bloom Hide Original Image", bloom.hideOriginal),
    POST_INT("Bloom Source Available", bloom.sourceAvailable),
    POST_FLOAT("Bloom Start Angle", bloom.startAngle),
    POST_FLOAT("Bloom End Angle", bloom.endAngle),
    POST_FLOAT("Bloom Min Intensity", bloom.minIntensity),
    POST_FLOAT("Bloom Max Intensity", bloom.maxIntensity),
    POST_FLOAT("Bloom Fragment Glow Factor", bloom.fragmentGlow),
    {"Bloom Source Direction", "Vec3", int32_t(offsetof(PostEffectRecord, bloom.sourceDirection)),
     0x8u},
    POST_FLOAT("Bloom Source Inner Intensity", bloom.sourceInnerIntensity),
    POST_FLOAT("Bloom Source Inner Radius", bloom.sourceInnerRadius),
    POST_FLOAT("Bloom Source Outer Intensity", bloom.sourceOuterIntensity),
    POST_FLOAT("Bloom Source Outer Radius", bloom.sourceOuterRadius),
    POST_FLOAT("Bloom Source Falloff Power", bloom.falloffPower),
    POST_FLOAT("Bloom Threshold", bloom.threshold),
    POST_FLOAT("Bloom Intensity", bloom.intensity),
    POST_FLOAT("Bloom Factor (Next-Gen)", bloom.factorNextGen),
    POST_INT("DOF Slow HQ Mode", dof.slowHQ),
    {"DOF Aperture", "Float", kPostRefAperture, 0x10000000u},
    {"DOF Focal Length", "Float", kPostRefFocalLength, 0x10000000u},
    POST_FLOAT("DOF FStop", dof.fStop),
    POST_FLOAT("DOF Focal Plane", dof.focalPlane),
    POST_INT("DOF Blur Passes", dof.blurPasses),
    POST_INT("DOF Technique", dof.technique),
    POST_FLOAT("Exposure Max Exposure", exposure.maxExposure),
    POST_FLOAT("Exposure Min Exposure", exposure.minExposure),
    POST_FLOAT("Exposure Ideal Luminance", exposure.idealLuminance),
    POST_FLOAT("Exposure Bright Adapt Speed", exposure.brightAdapt),
    POST_FLOAT("Exposure Dark Adapt Speed", exposure.darkAdapt),
    POST_FLOAT("Exposure Contrast Control", exposure.contrast),
    POST_FLOAT("Process Colour Gain", colour.gain),
    POST_FLOAT("Process Colour Brightness", colour.brightness),
    POST_FLOAT("Process Colour Contrast", colour.contrast),
    POST_FLOAT("Process Colour Saturation", colour.saturation),
    POST_FLOAT("Process Colour Gamma", colour.gamma),
    POST_FLOAT("Process Colour Cyan-Red", colour.cyanRed),
    POST_FLOAT("Process Colour Magenta-Green", colour.magentaGreen),
    POST_FLOAT("Process Colour Yellow-Blue", colour.yellowBlue),
    {"Process Colour", "Colour3", kPostRefProcessColour, 0},
    POST_FLOAT("Film Grain Noise", colour.grainNoise),
    POST_FLOAT("Film Grain Exposure Boost", colour.grainBoost),
    POST_FLOAT("Film Grain Size", colour.grainSize),
    POST_FLOAT("SSAO Trace Radius", ssao.traceRadius),
    POST_FLOAT("SSAO Angle Bias", ssao.angleBias),
    POST_FLOAT("SSAO Linear Attenuation", ssao.linearAttenuation),
    POST_FLOAT("SSAO Contrast", ssao.contrast),
    POST_FLOAT("SSAO Near Falloff Start", ssao.nearFalloffStart),
    POST_FLOAT("SSAO Near Falloff Range", ssao.nearFalloffRange),
    POST_FLOAT("SSAO Far Falloff Start", ssao.farFalloffStart),
    POST_FLOAT("SSAO Far Falloff Range", ssao.farFalloffRange),
    {"Fog Colour", "Colour3", kPostRefFogColour, 0},
};

// "Fog Density" comes before "Fog Density Wii" on purpose of use: writing 0 to the latter copies
// the density held at that moment, so applying the values in this order picks up the new density.
const PostEffectProperty kPostEffectTail[] = {
    POST_INT("Ring Num Accum Textures", ring.numAccumTextures),
    {"Fog Colour", "Colour3", kPostRefFogColour, 0},
    POST_FLOAT("Fog Near", fog.fogNear),
    POST_FLOAT("Fog Far", fog.fogFar),
    POST_FLOAT("Fog Density", fog.density),
    {"Fog Density Wii", "Float", kPostRefFogDensityWii, 0},
    POST_FLOAT("Fog Height", fog.height),
    POST_FLOAT("Fog Multiplier", fog.multiplier),
    POST_FLOAT("Barrel Distortion", lens.barrelDistortion),
    POST_INT("Samples Per Frame", motionBlur.samplesPerFrame),
    POST_FLOAT("Center Bias", motionBlur.centreBias),
    POST_FLOAT("Shutter Time", motionBlur.shutterTime),
    POST_INT("Jitter Samples", motionBlur.jitterSamples),
};

#undef POST_FLOAT
#undef POST_INT
#undef POST_RING

// The property names of each view after the six every view starts with.
const char* const kPostEffectViewBloom[] = {"Bloom Hide Original Image",
                                            "Bloom Source Available",
                                            "Bloom Start Angle",
                                            "Bloom End Angle",
                                            "Bloom Min Intensity",
                                            "Bloom Max Intensity",
                                            "Bloom Fragment Glow Factor",
                                            "Bloom Source Direction",
                                            "Bloom Source Inner Intensity",
                                            "Bloom Source Inner Radius",
                                            "Bloom Source Outer Intensity",
                                            "Bloom Source Outer Radius",
                                            "Bloom Source Falloff Power",
                                            "Bloom Threshold",
                                            "Bloom Intensity",
                                            "Bloom Factor (Next-Gen)"};
// "DOF Aperture" and "DOF Focal Length" are registered but not shown in this view; GetValue
// reports no value for them, and writing them ends up in the f-stop.
const char* const kPostEffectViewDoF[] = {"DOF Slow HQ Mode", "DOF FStop", "DOF Focal Plane",
                                          "DOF Blur Passes", "DOF Technique"};
const char* const kPostEffectViewExposure[] = {
    "Exposure Max Exposure",       "Exposure Min Exposure",     "Exposure Ideal Luminance",
    "Exposure Bright Adapt Speed", "Exposure Dark Adapt Speed", "Exposure Contrast Control"};
const char* const kPostEffectViewColour[] = {"Process Colour Gain",
                                             "Process Colour Brightness",
                                             "Process Colour Contrast",
                                             "Process Colour Saturation",
                                             "Process Colour Gamma",
                                             "Process Colour Cyan-Red",
                                             "Process Colour Magenta-Green",
                                             "Process Colour Yellow-Blue",
                                             "Process Colour",
                                             "Film Grain Noise",
                                             "Film Grain Exposure Boost",
                                             "Film Grain Size"};
const char* const kPostEffectViewSSAO[] = {"SSAO Trace Radius",       "SSAO Angle Bias",
                                           "SSAO Linear Attenuation", "SSAO Contrast",
                                           "SSAO Near Falloff Start", "SSAO Near Falloff Range",
                                           "SSAO Far Falloff Start",  "SSAO Far Falloff Range"};
const char* const kPostEffectViewFog[] = {"Fog Colour",     "Fog Near",   "Fog Far",
                                          "Fog Density",    "Fog Height", "Fog Multiplier",
                                          "Fog Density Wii"};
const char* const kPostEffectViewLens[] = {"Barrel Distortion"};
const char* const kPostEffectViewMotion[] = {"Samples Per Frame", "Center Bias", "Shutter Time",
                                             "Jitter Samples"};
const char* const kPostEffectViewStart[] = {"Placeable", "Type",         "Enabled",
                                            "Position",  "Inner Radius", "Outer Radius"};

template <size_t N>
void PostEffects_addToView(EdClassInfo* r, EdClassView* view, const char* const (&names)[N]) {
    for (const char* n : names)
        if (EdRef* ref = r->FindRef(n, 0))
            view->AddRef(ref);
}

void PostEffects_addProperties(EdClassInfo* r, const PostEffectProperty* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        r->AddRef(
            new EdRefPostEffectParams(list[i].type, list[i].name, list[i].at, 0, list[i].flags));
}

}  // namespace

// Registers the class, its properties and one view per group. Returns null if the registry gives
// no class, in which case no renames or properties are added either.
EdClassInfo* PostEffectHelper::RegisterClass() {
    EdClassInfo* r = g_edClassRegistry.RegisterClass("PostEffect", this, kPostEffectClassFlags,
                                                     "lighting", "Level Editor.Lighting");
    if (!r)
        return nullptr;
    // Maps the "Luminance" names of the two exposure limits to the names under which they are
    // registered below.
    EdPropertyRenames_Add("Exposure Max Luminance", "Exposure Max Exposure");
    EdPropertyRenames_Add("Exposure Min Luminance", "Exposure Min Exposure");
    r->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    PostEffects_addProperties(r, kPostEffectHead, std::size(kPostEffectHead));
    // Ring values are consecutive 4-byte floats, so each property's offset is the array's start
    // plus 4 * k.
    for (int k = 0; k < kPostRingValues; ++k)
        r->AddRef(new EdRefPostEffectParams(
            "Float", PostEffects_ringName(k),
            int32_t(offsetof(PostEffectRecord, ring.values) + 4 * size_t(k)), 0, 0));
    PostEffects_addProperties(r, kPostEffectTail, std::size(kPostEffectTail));
    // Must follow the registration of all properties, since the views are filled through FindRef.
    for (int32_t g = 0; g < kPostGroups; ++g) {
        EdClassView* view = r->AddView(kPostEffectViewNames[g]);
        if (!view)
            continue;
        PostEffects_addToView(r, view, kPostEffectViewStart);
        switch (g) {
            case kPostGroupBloom:
                PostEffects_addToView(r, view, kPostEffectViewBloom);
                break;
            case kPostGroupDoF:
                PostEffects_addToView(r, view, kPostEffectViewDoF);
                break;
            case kPostGroupExposure:
                PostEffects_addToView(r, view, kPostEffectViewExposure);
                break;
            case kPostGroupColour:
                PostEffects_addToView(r, view, kPostEffectViewColour);
                break;
            case kPostGroupSSAO:
                PostEffects_addToView(r, view, kPostEffectViewSSAO);
                break;
            case kPostGroupRing:
                // Uses the same label function as the registration above, so both sides always
                // look up identical names.
                for (int k = 0; k < kPostRingValues; ++k)
                    if (EdRef* ref = r->FindRef(PostEffects_ringName(k), 0))
                        view->AddRef(ref);
                if (EdRef* ref = r->FindRef("Ring Num Accum Textures", 0))
                    view->AddRef(ref);
                break;
            case kPostGroupFog:
                PostEffects_addToView(r, view, kPostEffectViewFog);
                break;
            case kPostGroupLens:
                PostEffects_addToView(r, view, kPostEffectViewLens);
                break;
            // Motion blur is the one group left at this point. A newly added group without a case
            // of its own would also land here and show the motion blur properties.
            default:
                PostEffects_addToView(r, view, kPostEffectViewMotion);
                break;
        }
    }
    return r;
}

// ---------------------------------------------------------------------------
// EdRefPostEffectParams

namespace {

// Copies all or nothing: a Vec3 needs 12 bytes, so a destination of 8 gets no data and the result
// is 0.
int32_t PostEffects_put(void* destination, int32_t size, const void* value, int32_t bytes) {
    if (!destination || size < bytes)
        return 0;
    std::memcpy(destination, value, size_t(bytes));
    return bytes;
}

// The record bytes of an offset property: within the record, or none.
uint8_t* PostEffects_field(PostEffectRecord* r, int32_t offset, int32_t bytes) {
    if (!r || offset < 0 || bytes <= 0 || size_t(offset) + size_t(bytes) > sizeof *r)
        return nullptr;
    return reinterpret_cast<uint8_t*>(r) + offset;
}

}  // namespace

// Returns the number of bytes written, or 0 when there is no object, no record, no readable value
// or not enough room. The special ids are handled before the offset is used to address the record.
int32_t EdRefPostEffectParams::GetValue(void* object, int32_t, void* destination,
                                        int32_t destinationSize) {
    PostEffectObject* o = PostEffects_object(object);
    PostEffectRecord* r = o ? o->record : nullptr;
    if (!r || !destination)
        return 0;
    switch (fieldOffset) {
        // Both can only be written: SetValue turns them into an f-stop and does not store them in
        // the record, so there is nothing to read back.
        case kPostRefAperture:
        case kPostRefFocalLength:
            return 0;
        case kPostRefFogColour: {
            float v[3];
            // Unpacks the lowest byte first, as the blend does, and leaves out the top byte. The
            // default colour 0xFF7F7F7F reads as about 0.498 in each channel.
            for (int k = 0; k < 3; ++k)
                v[k] = float((r->fog.colour >> (8 * k)) & 0xFFu) / 255.0f;
            return PostEffects_put(destination, destinationSize, v, sizeof v);
        }
        case kPostRefProcessColour: {
            const float v[3] = {r->colour.cyanRed, r->colour.magentaGreen, r->colour.yellowBlue};
            return PostEffects_put(destination, destinationSize, v, sizeof v);
        }
        case kPostRefFogDensityWii:
            return PostEffects_put(destination, destinationSize, &r->fog.densityWii, 4);
        default: {
            const int32_t bytes = ElementSize();
            const uint8_t* at = PostEffects_field(r, fieldOffset, bytes);
            return at ? PostEffects_put(destination, destinationSize, at, bytes) : 0;
        }
    }
}

// Returns the number of bytes taken, or 0 if the value was refused; in that case nothing has been
// changed, since each size test precedes its write. Plain fields are stored without a range check.
int32_t EdRefPostEffectParams::SetValue(void* object, int32_t, const void* source,
                                        int32_t sourceSize) {
    PostEffectObject* o = PostEffects_object(object);
    PostEffectRecord* r = o ? o->record : nullptr;
    if (!r || !source)
        return 0;
    float v[3] = {};
    switch (fieldOffset) {
        case kPostRefFogColour: {
            if (sourceSize < 12)
                return 0;
            std::memcpy(v, source, sizeof v);
            uint32_t packed = 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                const float c = v[k] * 255.0f;
                // Clamping precedes the conversion, since a float outside the unsigned range has
                // no defined result: 1.2 gives 306 and is stored as 255, while 0.5 gives 127.5 and
                // is cut to 127.
                packed |= uint32_t(c <= 0.0f ? 0.0f : c >= 255.0f ? 255.0f : c) << (8 * k);
            }
            r->fog.colour = packed;
            return 12;
        }
        case kPostRefProcessColour:
            if (sourceSize < 12)
                return 0;
            std::memcpy(v, source, sizeof v);
            // Process Colour is another view of the three balance fields, so writing it also
            // changes what the separate properties return.
            r->colour.cyanRed = v[0];
            r->colour.magentaGreen = v[1];
            r->colour.yellowBlue = v[2];
            return 12;
        default:
            break;
    }
    if (fieldOffset == kPostRefFogDensityWii || fieldOffset == kPostRefAperture ||
        fieldOffset == kPostRefFocalLength) {
        if (sourceSize < 4)
            return 0;
        std::memcpy(v, source, 4);
        if (fieldOffset == kPostRefFogDensityWii) {
            // Zero means "use the normal density", and the current density is copied right away. A
            // later change to the density does not follow through to this field.
            r->fog.densityWii = v[0] == 0.0f ? r->fog.density : v[0];
        } else if (fieldOffset == kPostRefAperture) {
            PostEffect_Aperture = v[0];
        } else {
            // A zero length or aperture leaves the f-stop as it is.
            const float d = v[0] * PostEffect_Aperture;
            // The finite test also catches a product so small that the division overflows.
            if (d != 0.0f && std::isfinite(35.0f / d))
                r->dof.fStop = 35.0f / d;
        }
        return 4;
    }
    const int32_t bytes = ElementSize();
    uint8_t* at = PostEffects_field(r, fieldOffset, bytes);
    if (!at || sourceSize < bytes)
        return 0;
    std::memcpy(at, source, size_t(bytes));
    return bytes;
}

// Puts back the state that outlives a single manager. Until the class information is set again,
// GetObjectView returns null and unnamed new objects are called "PostEffect".
void PostEffectsResetForTests() {
    PostEffect_Aperture = 1.0f;
    s_postEffectHelper.classInfo = nullptr;
    s_postEffectHelper.listPosition = -1;
}
