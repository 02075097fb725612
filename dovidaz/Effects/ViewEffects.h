// The per-view effect record: the post-effect parameters the effects manager
// works out for each view every frame, one record per view, and the setters
// that store a block into a view's record.
//
// Every block has an enable byte. A setter copies the caller's block whole
// (a null block only clears the enable byte) and then gates the enable byte:
// while the effect's user and available switches are both on
// (PCSettings::IsEffectOn) it keeps only its bit 0, otherwise it becomes 0.
// The other bytes belong to the effect that reads them and are copied as
// they are.
#pragma once

#include "davade/qo3d/qoview.h"

#include <cstdint>

struct ViewDoFParams {
    uint8_t enable;
    uint8_t data[27];
};
static_assert(sizeof(ViewDoFParams) == 28);

// The parameters of the effect "DesiredShadowMethod" switches.
struct ViewShadowParams {
    uint8_t enable;
    uint8_t data[35];
};
static_assert(sizeof(ViewShadowParams) == 36);

// The enable byte is also the renderer's first process-colour value.
struct ViewProcessColourParams {
    uint8_t mode;
    uint8_t mode2;
    uint8_t data[10];
    float matrix[16];  // the 4x4 colour matrix
};
static_assert(sizeof(ViewProcessColourParams) == 76);

struct ViewEdgeAAParams {
    uint8_t data[48];
    uint8_t enable;
    uint8_t cleared;  // the setter clears it in the caller's block
    uint8_t tail[2];
};
static_assert(sizeof(ViewEdgeAAParams) == 52);

// Two words; the enable byte is the low byte of the second.
struct ViewRingParams {
    uint32_t word0;
    uint32_t word1;
};
static_assert(sizeof(ViewRingParams) == 8);

// The lens filter: its strength, then the enable word.
struct ViewLensParams {
    float strength;
    uint32_t enable;
};
static_assert(sizeof(ViewLensParams) == 8);

// Accumulation motion blur: enable byte, a second byte, the camera and
// character amounts and the blur matrix.
struct ViewMotionBlurParams {
    uint8_t enable;
    uint8_t second;
    uint8_t pad[2];
    float cameraAmount;
    float characterAmount;
    float matrix[16];
};
static_assert(sizeof(ViewMotionBlurParams) == 76);

constexpr int32_t kViewEffectRecordBytes = 1376;

struct ViewEffectRecord {
    ViewDoFParams dof;
    ViewShadowParams shadow;
    ViewProcessColourParams processColour;
    ViewEdgeAAParams edgeAA;
    ViewRingParams ring;
    uint8_t vendorExtension;  // a block of its own enable byte alone
    uint8_t pad201[3];
    ViewLensParams lens;
    ViewMotionBlurParams motionBlur;
    // The effects manager's further per-view data.
    uint8_t rest[kViewEffectRecordBytes - 204 - 8 - 76];

    void SetDoF(const ViewDoFParams* block);
    void SetShadow(const ViewShadowParams* block);
    // Copies and gates only; the renderer is told nothing.
    void SetProcessColour(const ViewProcessColourParams* block);
    // Clears the caller's byte 49 first.
    void SetEdgeAA(ViewEdgeAAParams* block);
    // 1 while the effect is on, else 0.
    int32_t SetVendorExtension(const uint8_t* flag);
    int32_t SetRing(const ViewRingParams* block);
};
static_assert(sizeof(ViewEffectRecord) == kViewEffectRecordBytes);

// One record per view, filled by the effects manager.
extern ViewEffectRecord g_viewEffects[kQoViews];

// The view-number forms; a view outside 0 to kQoViews - 1 is ignored.
void QoRndrSetViewDoF(int32_t view, const ViewDoFParams* block);
void QoRndrSetViewShadow(int32_t view, const ViewShadowParams* block);
// First hands the renderer the block's two values and its matrix
// (QoRndrSetProcessColourMode, ...Mode2, ...Matrix), then copies and gates.
// A null block only sets the renderer's first value to 0 and leaves the
// view's block alone.
void QoRndrSetViewProcessColour(int32_t view, const ViewProcessColourParams* block);
void QoRndrSetViewEdgeAA(int32_t view, ViewEdgeAAParams* block);
void QoRndrSetViewVendorExtension(int32_t view, const uint8_t* flag);
void QoRndrSetViewRing(int32_t view, const ViewRingParams* block);
// The lens-filter record into the view's record and the engine view's
// settings (null clears the enable word), kept only while both lens-filter
// switches are on.
void QoRndrSetViewLensFilter(const ViewLensParams* record, int32_t view);
// Null switches accumulation motion blur off; otherwise the record is copied
// into the view's record, its enable byte kept only while both motion-blur
// switches are on.
void QoRndrSetViewMotionBlur(const ViewMotionBlurParams* record, int32_t view);

// The effects manager's per-view post-effect settings for the frame, as far
// as built: in every active engine view (view 0 always) bloom, exposure
// control and colour processing are requested with their default values
// (ViewEffectsDefaultBloom and the others), and the speed blur's block gets
// the game camera's view matrix of the frame before and of this one (its
// request and strength come with the effects manager); the other effects
// stay unrequested. The switches of "pcconfig.txt" gate the requests later, on
// the render thread (QoPostEffectApplySettings). Run by the global effects
// thing's update each frame.
void ViewEffects_WritePostSettings();
struct QoPostBloomBlock;
struct QoPostExposureBlock;
struct QoPostColourBlock;
extern const QoPostBloomBlock ViewEffectsDefaultBloom;
extern const QoPostExposureBlock ViewEffectsDefaultExposure;
extern const QoPostColourBlock ViewEffectsDefaultColour;

// Every record cleared.
void ViewEffectsResetForTests();
