/*
 * Blends the post-effect regions at the camera point into the framework's effect settings and
 * hands the outcome to the renderer. Update phase 0 samples the regions; Render phase 8 sets fog
 * from the stored states, samples again, then settles each group between its current state, a
 * weighted override and, for depth of field and lens, a one-shot state. The presence mask tells
 * which groups the regions gave. Without a framework both steps do nothing. A history per view,
 * together with two earlier split-screen flags, lets motion blur tell a moving camera from a cut.
 */
#include "dovidaz/Effects/EffectsManager.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrviewfx.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Effects/ViewEffects.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"

#include <cmath>
#include <cstring>

namespace {

constinit EffectsCurrentCutsceneFn g_effectsCutsceneHook = nullptr;
// The zero forward vector gives a dot product of 0 on a view's first pass, which therefore counts
// as a cut.
constinit EffectsViewHistory g_effectsHistory[kEffectsViews] = {{{}, {}, 0.0f, 1.0f, nullptr, 0},
                                                                {{}, {}, 0.0f, 1.0f, nullptr, 0},
                                                                {{}, {}, 0.0f, 1.0f, nullptr, 0}};
// The split-screen flags of the previous frame and of the frame before.
constinit uint8_t g_effectsSplitPrevious = 1;
// Starts unlike the previous flag, so no split state can match both and the first pass is a cut
// either way.
constinit uint8_t g_effectsSplitBefore = 0;
constinit EffectsFogReport g_effectsLastFog = {-1, 0, 0, 0, 0, 0, 0};

FrameworkEffectSettings* EffectsManager_block() {
    return g_gameFramework ? &g_gameFramework->effectSettings : nullptr;
}

void EffectsManager_cameraPoint(float out[3]) {
    const QoCamera* camera = QoCameraCurrent ? QoCameraCurrent : &QoCameraMain;
    out[0] = camera->mtx.m[3][0];
    out[1] = camera->mtx.m[3][1];
    out[2] = camera->mtx.m[3][2];
}

// Group states carried through whole records so that the blend family of
// the regions serves them.
template <class State>
State EffectsManager_blend(int32_t group, State PostEffectRecord::*field, const State& a,
                           const State& b, float w) {
    // The records start zeroed and only the group's own member is filled, so only that member of
    // the result has meaning.
    PostEffectRecord ra{}, rb{}, out{};
    ra.*field = a;
    rb.*field = b;
    PostEffect_Lerp(group, &out, &ra, &rb, w);
    return out.*field;
}

// Both sides must agree: bit 0 of the group's flag and the PC setting. A flag of 2 gives 0.
uint8_t EffectsManager_gate(int32_t on, int32_t effect) {
    return (on & 1) && g_pcSettings.IsEffectOn(effect) ? 1 : 0;
}

// The view's colour matrix from the colour-processing values: brightness,
// contrast and gain scale, saturation mixes toward the grey of each pixel,
// the three balances (0.5 neutral) shift the channels.
void EffectsManager_colourBlock(const PostColourState& c, QoPostColourBlock* out) {
    const float s = c.saturation;
    const float grey[3] = {0.299f, 0.587f, 0.114f};
    const float scale = c.brightness * c.contrast * c.gain;
    const float shift[3] = {c.cyanRed - 0.5f, 0.5f - c.magentaGreen, 0.5f - c.yellowBlue};
    for (int row = 0; row < 3; ++row) {
        // The grey weights add up to 1, so saturation leaves grey pixels alone. At saturation 1
        // each row keeps its own channel; at 0 all three rows hold the same grey sum.
        for (int col = 0; col < 3; ++col)
            out->word[row * 4 + col] = scale * ((1.0f - s) * grey[col] + (row == col ? s : 0.0f));
        // The contrast term keeps mid grey in place while brightness and gain are 1: contrast 2
        // doubles 0.5 to 1.0 and shifts it by -0.5, back to 0.5, while 0.75 becomes 1.0.
        out->word[row * 4 + 3] = shift[row] + 0.5f * (1.0f - c.contrast);
    }
}

// One of the plain groups: what the view gets (null: its flag cleared).
template <class State>
const State* EffectsManager_plain(uint32_t presence, uint32_t bit, float w, int32_t group,
                                  State PostEffectRecord::*field, const State& current,
                                  const State& override, State* scratch) {
    // A weight above 0 without the group present gives the override at full strength, so 0.3 then
    // acts like 1. The result may point at scratch, the current state or the override, so the
    // caller keeps scratch alive while using it.
    const bool present = (presence & bit) != 0;
    if (present && w > 0.0f) {
        *scratch = EffectsManager_blend(group, field, current, override, w);
        return scratch;
    }
    if (w > 0.0f)
        return &override;
    return present ? &current : nullptr;
}

// Depth of field and lens filter: the one-shot state, else the override
// without the group present, else current, override or their blend by the
// weight.
template <class State>
State EffectsManager_choose(const State& oneShot, bool oneShotOn, bool present, float w,
                            int32_t group, State PostEffectRecord::*field, const State& current,
                            const State& override) {
    // Unlike EffectsManager_plain this returns a state in every case, and an absent group gives
    // the override even at weight 0; the caller tells on from off by the state's flag.
    if (oneShotOn)
        return oneShot;
    if (!present)
        return override;
    if (w == 0.0f)
        return current;
    if (w == 1.0f)
        return override;
    return EffectsManager_blend(group, field, current, override, w);
}

// Groups without their bit keep the state of an earlier blend. The lens group is left out;
// ApplyToViewport copies it itself.
void EffectsManager_copyBlended(FrameworkEffectSettings* s, const PostEffectRecord& b,
                                uint32_t present) {
    if (present & (1u << kPostGroupBloom))
        s->currentBloom = b.bloom;
    if (present & (1u << kPostGroupDoF))
        s->currentDoF = b.dof;
    if (present & (1u << kPostGroupExposure))
        s->currentExposure = b.exposure;
    if (present & (1u << kPostGroupRing))
        s->currentRing = b.ring;
    if (present & (1u << kPostGroupColour))
        s->currentColour = b.colour;
    if (present & (1u << kPostGroupFog))
        s->currentFog = b.fog;
    if (present & (1u << kPostGroupMotionBlur))
        s->currentMotionBlur = b.motionBlur;
}

void EffectsManager_fog(const FrameworkEffectSettings* s) {
    // The current state is used whether or not a region gives fog now, so the last fog copied
    // stays in force after the camera leaves its region.
    PostFogState fog = s->currentFog;
    const float w = s->weights[kEffectWeightFog];
    if ((s->presence & 0x40u) && w > 0.0f)
        fog = EffectsManager_blend(kPostGroupFog, &PostEffectRecord::fog, fog, s->overrideFog, w);
    // A fog state no region or override ever filled leaves the renderer's
    // fog to the level.
    if (!fog.flag)
        return;
    QoRndrSetFogParams(fog.fogNear, fog.fogFar, fog.colour, 1.0f, 1.0f, 1.0f, fog.density,
                       fog.height, fog.multiplier);
    g_effectsLastFog = {int32_t(QoFrameCount), fog.fogNear, fog.fogFar,    fog.colour,
                        fog.density,           fog.height,  fog.multiplier};
}

bool EffectsManager_splitScreen() {
    for (int32_t v = 1; v < kQoEngineViews; ++v)
        if (QoEngineViews[v].active)
            return true;
    return false;
}

void EffectsManager_motionBlur(int32_t view) {
    EffectsViewHistory& h = g_effectsHistory[view];
    const QoMtx& m = (QoCameraCurrent ? QoCameraCurrent : &QoCameraMain)->view;
    const float* t = m.m[3];
    const float* f = m.m[2];
    const float dx = t[0] - h.translation[0], dy = t[1] - h.translation[1],
                dz = t[2] - h.translation[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float dot = f[0] * h.forward[0] + f[1] * h.forward[1] + f[2] * h.forward[2];
    const void* cutscene = EffectsManager_CurrentCutscene();
    // d2 is a squared distance, so 4 means 2 units per pass, and 0.9848 is about the cosine of 10
    // degrees. The last two tests compare with the previous step: going from 1 to 1.5 units per
    // pass changes d2 from 1 to 2.25, which is over the 0.25 limit and counts as a cut.
    const bool continuous = cutscene == h.cutscene && dot > 0.9848f && d2 < 4.0f &&
                            std::fabs(d2 - h.movement2) <= 0.25f &&
                            std::fabs(dot - h.forwardDot) <= 0.01f;
    const uint8_t enabledSetting = g_pcSettings.MotionBlurEnabled ? 1 : 0;
    float cameraAmount = 0.0f, characterAmount = enabledSetting ? 1.0f : 0.0f;
    if (cutscene) {
        cameraAmount = QoPostGetCameraBlurAmount();
        characterAmount = QoPostGetCharacterBlurAmount();
    }
    const uint8_t split = EffectsManager_splitScreen() ? 1 : 0;
    // The split state has to equal both earlier flags, so a switch of split screen gives two
    // passes of cut: with split 1, the previous and before flags go from 0, 0 to 1, 0 and then to
    // 1, 1.
    const bool cut = !continuous || split != g_effectsSplitPrevious ||
                     split != g_effectsSplitBefore || enabledSetting != h.motionBlurEnabled;
    if (cut) {
        // Capped instead of zeroed: a positive amount stays above 0, so the record below is still
        // enabled, with next to no blur.
        cameraAmount = std::fmin(cameraAmount, 1e-6f);
        characterAmount = std::fmin(characterAmount, 1e-6f);
    }
    const bool paused = g_gameFramework && g_gameFramework->pausedUpdate;
    ViewMotionBlurParams record{};
    if (!paused && (cameraAmount > 0.0f || characterAmount > 0.0f)) {
        // Scales to a 60 Hz frame: a frame time of 1/60 gives 1, and 1/30 gives 0.5. The fallback
        // of 1 avoids a division by zero.
        const float s = QoFrameTime > 0.0f ? 1.0f / (QoFrameTime * 60.0f) : 1.0f;
        record.enable = 1;
        record.cameraAmount = cameraAmount * s;
        record.characterAmount = characterAmount * s;
        for (int k = 0; k < 4; ++k)
            record.matrix[k * 5] = 1.0f;
    }
    // Called in each pass, so that a pause or zero amounts reach the renderer as a cleared record.
    // The history below moves on too; otherwise the first pass after a pause would be compared
    // with an old camera.
    QoRndrSetViewMotionBlur(&record, view);
    h.movement2 = d2;
    h.forwardDot = dot;
    std::memcpy(h.translation, t, sizeof h.translation);
    std::memcpy(h.forward, f, sizeof h.forward);
    h.cutscene = cutscene;
    h.motionBlurEnabled = enabledSetting;
    // The split history moves on in the pass of view 1, or of view 0 while
    // it is the only view (else a single view would see a cut every frame).
    if (view == 1 || (view == 0 && !split)) {
        g_effectsSplitBefore = g_effectsSplitPrevious;
        g_effectsSplitPrevious = split;
    }
}

}  // namespace

// Zeroing leaves the weights at 0 and both one-shot states off; the mask is then set so that no
// group is left out of the sampling.
void FrameworkEffectSettings_Reset(FrameworkEffectSettings* s) {
    if (!s)
        return;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->samplingMask = kPostGroupAll;
}

PostEffectManager* EffectsManager_Regions(const BaseThing* thing) {
    return thing && thing->owner ? thing->owner->postEffectManager : nullptr;
}

void EffectsManagerT::Update(int32_t phase, ThingUpdateData*) {
    if (phase == 0)
        SampleRegions();
}

void EffectsManagerT::Render(int32_t phase, FrameworkEventData*) {
    if (phase == 8)
        ApplyToViewport(QoViewCurrentIndex);
}

void EffectsManagerT::SampleRegions() {
    FrameworkEffectSettings* s = EffectsManager_block();
    if (!s)
        return;
    float at[3];
    EffectsManager_cameraPoint(at);
    PostEffectRecord blended;
    s->presence =
        PostEffect_BlendAtPoint(EffectsManager_Regions(this), s->samplingMask, at, &blended);
    // Saved first, because copying the depth of field state overwrites it.
    const float focalPlane = s->currentDoF.focalPlane;
    EffectsManager_copyBlended(s, blended, s->presence);
    // A focal plane below 0 never replaces the current one.
    if (blended.dof.focalPlane < 0.0f)
        s->currentDoF.focalPlane = focalPlane;
    // Clears the low byte, whose bit 0 becomes the view's depth of field flag in ApplyToViewport,
    // so a region's own value never gets that far.
    s->currentDoF.slowHQ &= ~0xFF;
}

void EffectsManagerT::ApplyToViewport(int32_t view) {
    FrameworkEffectSettings* s = EffectsManager_block();
    if (!s || view < 0 || view >= kEffectsViews)
        return;
    // 1. Fog, from the states of the update's blend.
    EffectsManager_fog(s);

    // 2. The regions blended again.
    float at[3];
    EffectsManager_cameraPoint(at);
    PostEffectRecord blended;
    s->presence =
        PostEffect_BlendAtPoint(EffectsManager_Regions(this), s->samplingMask, at, &blended);
    const float focalPlane = s->currentDoF.focalPlane;
    EffectsManager_copyBlended(s, blended, s->presence);
    // keepFocus is used up by the first pass in which a region gives depth of field; until then it
    // stays set.
    if ((s->presence & (1u << kPostGroupDoF)) && (s->keepFocus || blended.dof.focalPlane < 0.0f)) {
        s->currentDoF.focalPlane = focalPlane;
        s->keepFocus = 0;
    }
    s->currentDoF.slowHQ &= ~0xFF;
    if (s->presence & (1u << kPostGroupLens))
        s->currentLens = blended.lens;

    // 3. The plain groups. Colour processing, exposure and bloom that no
    // region and no override gives are left as the frame's other writers
    // made them (the per-frame defaults, ViewEffects_WritePostSettings, and
    // the level's bloom zones): clearing them would switch those off every
    // frame. The ring, which nothing else writes, is cleared.
    QoPostEffectSettings& settings = QoEngineViews[view].postEffectSettings;
    const uint32_t p = s->presence;
    PostColourState colour;
    if (const PostColourState* c = EffectsManager_plain(
            p, 0x08u, s->weights[kEffectWeightColour], kPostGroupColour, &PostEffectRecord::colour,
            s->currentColour, s->overrideColour, &colour)) {
        EffectsManager_colourBlock(*c, &settings.colour);
        settings.colour.request = EffectsManager_gate(c->flag, kPCEffectProcessColour);
    }
    PostExposureState exposure;
    if (const PostExposureState* e = EffectsManager_plain(
            p, 0x04u, s->weights[kEffectWeightExposure], kPostGroupExposure,
            &PostEffectRecord::exposure, s->currentExposure, s->overrideExposure, &exposure)) {
        static_assert(sizeof settings.exposure == sizeof *e);
        // The copy covers the whole settings block, request included, so request has to be set
        // after it. Exposure and bloom do not ask the PC settings.
        std::memcpy(static_cast<void*>(&settings.exposure), e, sizeof *e);
        settings.exposure.request = uint8_t(e->flag & 1);
    }
    PostBloomState bloom;
    if (const PostBloomState* b = EffectsManager_plain(p, 0x01u, s->weights[kEffectWeightBloom],
                                                       kPostGroupBloom, &PostEffectRecord::bloom,
                                                       s->currentBloom, s->overrideBloom, &bloom)) {
        static_assert(sizeof settings.bloom == sizeof *b);
        std::memcpy(static_cast<void*>(&settings.bloom), b, sizeof *b);
        settings.bloom.request = uint8_t(b->flag & 1);
    }
    PostRingState ring;
    if (const PostRingState* r =
            EffectsManager_plain(p, 0x20u, s->weights[kEffectWeightRing], kPostGroupRing,
                                 &PostEffectRecord::ring, s->currentRing, s->overrideRing, &ring)) {
        PostEffect_ApplyRingSettings(r);
        settings.ring.request = EffectsManager_gate(r->flag, kPCEffectRingEffect);
    } else {
        settings.ring.request = 0;
    }

    // 4. and 5. Depth of field and lens filter, never for the callback view.
    const bool callbackView = view == QoRndrGetCallbackViewport();
    if (callbackView) {
        // The one-shot states are not cleared in this branch, so they wait for the next ordinary
        // view.
        settings.dof.request = 0;
        QoRndrSetViewDoF(view, nullptr);
        QoRndrSetViewLensFilter(nullptr, view);
    } else {
        PostDoFState dof = EffectsManager_choose(
            s->oneShotDoF, s->oneShotDoF.flag != 0, (p & 0x02u) != 0, s->weights[kEffectWeightDoF],
            kPostGroupDoF, &PostEffectRecord::dof, s->currentDoF, s->overrideDoF);
        const QoCamera* camera = QoCameraCurrent ? QoCameraCurrent : &QoCameraMain;
        // The clip distances come from the camera, whichever state was chosen.
        dof.nearDistance = camera->nearclip;
        dof.farDistance = camera->farclip;
        if (dof.flag) {
            settings.dof.request = EffectsManager_gate(dof.flag, kPCEffectDoF);
            settings.dof.word[0] = dof.fStop;
            settings.dof.word[1] = dof.focalLength;
            settings.dof.word[2] = dof.focalPlane;
            settings.dof.word[3] = dof.nearDistance;
            settings.dof.word[4] = dof.farDistance;
            settings.dof.flag = uint8_t(dof.slowHQ & 1);
            ViewDoFParams block{};
            static_assert(sizeof block >= 4 + 5 * sizeof(float));
            block.enable = uint8_t(dof.flag & 1);
            // Copies five floats in one run, so the members from fStop on must stay adjacent and
            // in the order written to word above.
            std::memcpy(block.data + 3, &dof.fStop, 5 * sizeof(float));
            QoRndrSetViewDoF(view, &block);
        } else {
            settings.dof.request = 0;
            QoRndrSetViewDoF(view, nullptr);
        }
        // One request serves one view: with several views, the first one applied uses it up.
        s->oneShotDoF.flag = 0;

        const PostLensState lens =
            EffectsManager_choose(s->oneShotLens, s->oneShotLens.flag != 0, (p & 0x80u) != 0,
                                  s->weights[kEffectWeightLens], kPostGroupLens,
                                  &PostEffectRecord::lens, s->currentLens, s->overrideLens);
        if (lens.flag) {
            const ViewLensParams record = {lens.barrelDistortion, uint32_t(lens.flag)};
            QoRndrSetViewLensFilter(&record, view);
        } else {
            QoRndrSetViewLensFilter(nullptr, view);
        }
        s->oneShotLens.flag = 0;
    }

    // 6. Accumulation motion blur.
    if (g_pcSettings.IsEffectOn(kPCEffectMotionBlur) && !callbackView)
        EffectsManager_motionBlur(view);
}

void EffectsManager_SetCutsceneHook(EffectsCurrentCutsceneFn hook) { g_effectsCutsceneHook = hook; }

const void* EffectsManager_CurrentCutscene() {
    return g_effectsCutsceneHook ? g_effectsCutsceneHook() : nullptr;
}

EffectsViewHistory* EffectsManager_History(int32_t view) {
    return view >= 0 && view < kEffectsViews ? &g_effectsHistory[view] : nullptr;
}

const EffectsFogReport& EffectsManager_LastFog() { return g_effectsLastFog; }

// Repeats the initial values, the unlike split flags included, so the next motion blur pass is a
// cut again.
void EffectsManagerResetForTests() {
    g_effectsCutsceneHook = nullptr;
    for (EffectsViewHistory& h : g_effectsHistory) {
        h = EffectsViewHistory{};
        h.forwardDot = 1.0f;
    }
    g_effectsSplitPrevious = 1;
    g_effectsSplitBefore = 0;
    g_effectsLastFog = {-1, 0, 0, 0, 0, 0, 0};
}
