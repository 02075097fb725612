/*
 * Stores effect blocks into per-view records and fills the engine views' post settings. The
 * view-number functions look the record up first and do nothing without one; the store step then
 * copies the block before gating its enable byte. Process colour and the lens filter also reach
 * past the record, to the renderer and the engine view's settings. ViewEffects_WritePostSettings
 * reads no record, and its speed-blur matrices depend on what its previous call left behind.
 */
#include "dovidaz/Effects/ViewEffects.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"

#include <cstring>

constinit ViewEffectRecord g_viewEffects[kQoViews] = {};

namespace {

uint8_t ViewEffectsGate(uint8_t enable, int32_t effect) {
    return g_pcSettings.IsEffectOn(effect) ? uint8_t(enable & 1) : uint8_t(0);
}

// Copies a block (null: clears the enable byte), then gates the enable byte.
template <class Block>
void ViewEffectsStore(Block* to, const Block* from, uint8_t* enable, int32_t effect) {
    // A null block leaves the other bytes as last stored. The enable pointer aims into the
    // destination, so the gate below has to read it after the copy.
    if (from)
        std::memcpy(static_cast<void*>(to), from, sizeof(Block));
    else
        *enable = 0;
    *enable = ViewEffectsGate(*enable, effect);
}

ViewEffectRecord* ViewEffectsAt(int32_t view) {
    return view >= 0 && view < kQoViews ? &g_viewEffects[view] : nullptr;
}

}  // namespace

void ViewEffectRecord::SetDoF(const ViewDoFParams* block) {
    ViewEffectsStore(&dof, block, &dof.enable, kPCEffectDoF);
}

void ViewEffectRecord::SetShadow(const ViewShadowParams* block) {
    ViewEffectsStore(&shadow, block, &shadow.enable, kPCEffectShadow);
}

void ViewEffectRecord::SetProcessColour(const ViewProcessColourParams* block) {
    ViewEffectsStore(&processColour, block, &processColour.mode, kPCEffectProcessColour);
}

void ViewEffectRecord::SetEdgeAA(ViewEdgeAAParams* block) {
    // Cleared ahead of the copy, so the record's byte is 0 as well as the caller's.
    if (block)
        block->cleared = 0;
    ViewEffectsStore(&edgeAA, static_cast<const ViewEdgeAAParams*>(block), &edgeAA.enable,
                     kPCEffectEdgeAA);
}

// The result reports the switch, not the stored flag: a null flag still returns 1 while the effect
// is on.
int32_t ViewEffectRecord::SetVendorExtension(const uint8_t* flag) {
    ViewEffectsStore(&vendorExtension, flag, &vendorExtension, kPCEffectVendorExtensions);
    return g_pcSettings.IsEffectOn(kPCEffectVendorExtensions) ? 1 : 0;
}

int32_t ViewEffectRecord::SetRing(const ViewRingParams* block) {
    if (block)
        ring = *block;
    // The enable byte sits inside a word, so it is gated apart and put back under the upper 24
    // bits: 0x1203 becomes 0x1201 with the effect on and 0x1200 with it off.
    const uint8_t enable = block ? uint8_t(ring.word1 & 0xFF) : 0;
    ring.word1 = (ring.word1 & ~0xFFu) | ViewEffectsGate(enable, kPCEffectRingEffect);
    return g_pcSettings.IsEffectOn(kPCEffectRingEffect) ? 1 : 0;
}

void QoRndrSetViewDoF(int32_t view, const ViewDoFParams* block) {
    if (ViewEffectRecord* r = ViewEffectsAt(view))
        r->SetDoF(block);
}

void QoRndrSetViewShadow(int32_t view, const ViewShadowParams* block) {
    if (ViewEffectRecord* r = ViewEffectsAt(view))
        r->SetShadow(block);
}

void QoRndrSetViewProcessColour(int32_t view, const ViewProcessColourParams* block) {
    ViewEffectRecord* r = ViewEffectsAt(view);
    if (!r)
        return;
    if (!block) {
        QoRndrSetProcessColourMode(0);
        return;
    }
    // The renderer gets the mode ungated: a mode of 3 goes out as 3 but is stored as 1 or 0.
    QoRndrSetProcessColourMode(block->mode);
    QoRndrSetProcessColourMode2(block->mode2);
    QoRndrSetProcessColourMatrix(block->matrix);
    r->SetProcessColour(block);
}

void QoRndrSetViewEdgeAA(int32_t view, ViewEdgeAAParams* block) {
    if (ViewEffectRecord* r = ViewEffectsAt(view))
        r->SetEdgeAA(block);
}

void QoRndrSetViewVendorExtension(int32_t view, const uint8_t* flag) {
    if (ViewEffectRecord* r = ViewEffectsAt(view))
        r->SetVendorExtension(flag);
}

void QoRndrSetViewRing(int32_t view, const ViewRingParams* block) {
    if (ViewEffectRecord* r = ViewEffectsAt(view))
        r->SetRing(block);
}

void QoRndrSetViewLensFilter(const ViewLensParams* record, int32_t view) {
    ViewEffectRecord* r = ViewEffectsAt(view);
    if (!r)
        return;
    if (record)
        r->lens = *record;
    else
        r->lens.enable = 0;
    r->lens.enable = ViewEffectsGate(uint8_t(r->lens.enable & 1), kPCEffectLensFilter);
    // A view may have a record but no engine view; the lookup has already ruled out negative
    // numbers. After a null record the old strength is passed on with request 0.
    if (view < kQoEngineViews) {
        QoPostLensBlock& lens = QoEngineViews[view].postEffectSettings.lens;
        lens.strength = r->lens.strength;
        lens.request = r->lens.enable;
    }
}

void QoRndrSetViewMotionBlur(const ViewMotionBlurParams* record, int32_t view) {
    ViewEffectRecord* r = ViewEffectsAt(view);
    if (!r)
        return;
    if (record)
        r->motionBlur = *record;
    else
        r->motionBlur.enable = 0;
    r->motionBlur.enable = ViewEffectsGate(r->motionBlur.enable, kPCEffectMotionBlur);
}

// Bloom: strength 1 (word 3), its neighbours 1 and 0 (the view loop keeps a
// bloom whose words 2 and 3 are not 0 and whose word 4 is not 1), the
// bright pass's gain 1.5 (word 8) above the threshold 0.7 (word 9, ten
// times it).
constexpr QoPostBloomBlock ViewEffectsDefaultBloomValue() {
    // The word numbers above run two ahead of this array's index: word[7] is word 9, where 0.7
    // times ten gives 7. Entries not set stay 0, among them word[2], the word 4 that must not be
    // 1.
    QoPostBloomBlock b{};
    b.request = 1;
    b.word[0] = 1.0f;
    b.word[1] = 1.0f;
    b.word[6] = 1.5f;
    b.word[7] = 7.0f;
    return b;
}
constinit const QoPostBloomBlock ViewEffectsDefaultBloom = ViewEffectsDefaultBloomValue();
// The main filter's own exposure defaults: maximum 1.25, minimum 0.5, key
// 0.5, darkening 25, brightening 10, eight bands.
constinit const QoPostExposureBlock ViewEffectsDefaultExposure = {
    1, {}, {1.25f, 0.5f, 0.5f, 25.0f, 10.0f, 8.0f}};
// The colours as they are (-1.0 first), requested.
constinit const QoPostColourBlock ViewEffectsDefaultColour = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1};

namespace {

// The speed blur's two camera matrices: the game camera's view matrix of the
// frame before (the one kept from the last call; this one's in a block that
// has none yet) and of this frame.
void ViewEffectsSpeedBlurCameras(QoPostSpeedBlurBlock* block) {
    static_assert(sizeof block->second == sizeof QoCameraMain.view);
    const float none[16] = {};
    // All zeros means no matrix has been kept yet, so both get the current view and show no
    // movement between them. Otherwise the kept one must move to first before second is
    // overwritten below.
    if (std::memcmp(block->second, none, sizeof none) == 0)
        std::memcpy(block->first, &QoCameraMain.view, sizeof block->first);
    else
        std::memcpy(block->first, block->second, sizeof block->first);
    std::memcpy(block->second, &QoCameraMain.view, sizeof block->second);
}

}  // namespace

// Meant for one call a frame: a second call with the camera unchanged would leave the same matrix
// in both speed-blur slots.
void ViewEffects_WritePostSettings() {
    for (int32_t v = 0; v < kQoEngineViews; ++v) {
        QoEngineView& view = QoEngineViews[v];
        if (v != 0 && !view.active)
            continue;
        QoPostEffectSettings& s = view.postEffectSettings;
        s.bloom = ViewEffectsDefaultBloom;
        s.exposure = ViewEffectsDefaultExposure;
        s.colour = ViewEffectsDefaultColour;
        ViewEffectsSpeedBlurCameras(&s.speedBlur);
    }
}

// The engine views' settings and the renderer's process colour are not reset here.
void ViewEffectsResetForTests() {
    for (ViewEffectRecord& r : g_viewEffects)
        std::memset(static_cast<void*>(&r), 0, sizeof r);
}
