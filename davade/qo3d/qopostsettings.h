// The per-view post-effect settings record: one request and parameter block
// per effect, in the order bloom, exposure, depth of field, motion, post
// motion blur, motion accumulation, speed blur, colour processing, ambient
// occlusion, ring effect, lens. It lives in the view record
// (QoEngineView::postEffectSettings, qoengineview.h), whose reset clears it
// (a fresh view requests nothing); the effects manager writes it each frame
// and the render frame hands it to QoPostEffectApplySettings
// (qopostcontrol.h), which clears the requests the switches do not allow in
// place. The speed-blur and occlusion filters keep addresses of their blocks
// for the frame: the record stays where it is for the life of the view.
#pragma once

#include <cstdint>

// Bloom: 21 words, the request byte first; the whole block is the main
// filter's bloom parameter block. word[k] is the block's word k + 2. The
// words the main filter reads: word 3 (word[1]) the strength the level
// weights are scaled by, word 8 (word[6]) the bright pass's gain (at least
// 1), word 9 (word[7]) ten times its threshold.
struct QoPostBloomBlock {
    uint8_t request;
    uint8_t pad[3];
    float word[20];
};
static_assert(sizeof(QoPostBloomBlock) == 21 * 4);

// Exposure: the request byte, then six words: maximum, minimum, key,
// darkening rate, brightening rate, band count.
struct QoPostExposureBlock {
    uint8_t request;
    uint8_t pad[3];
    float word[6];
};

// Depth of field: the request byte, parameter words 1 to 5, a byte.
struct QoPostDoFBlock {
    uint8_t request;
    uint8_t pad[3];
    float word[5];
    uint8_t flag;
    uint8_t pad2[3];
};

struct QoPostMotionBlock {
    uint8_t request;
    uint8_t pad[3];
    float first[16];
    float second[16];
    float values[3];
};

// Post motion blur: 19 words, the request byte first.
struct QoPostMotionBlurBlock {
    uint8_t request;
    uint8_t pad[3];
    float word[18];
};
static_assert(sizeof(QoPostMotionBlurBlock) == 19 * 4);

struct QoPostMotionAccumBlock {
    uint8_t request;
    uint8_t pad[3];
    int32_t samplesPerFrame;  // "Samples Per Frame"
    float centreBias;         // "Center Bias"
    float shutterTime;        // "Shutter Time"
    int32_t jitterSamples;    // "Jitter Samples"
};

// Speed blur: passed by address; the request byte, the camera matrices of
// the previous and of this frame (each a view matrix), two further words and
// the strength (`amount`; below 0.005 in size it asks for nothing).
struct QoPostSpeedBlurBlock {
    uint8_t request;
    uint8_t pad[3];
    float first[16];
    float second[16];
    float word[2];
    float amount;
};

// Colour processing: 13 words, the last the request. Words 1 to 12 are the
// rows of a 3 x 4 colour matrix (out = row . (r, g, b) + row.w); -1.0 in the
// first word leaves the colours as they are.
struct QoPostColourBlock {
    float word[12];
    uint32_t request;
};
static_assert(sizeof(QoPostColourBlock) == 13 * 4);

// Ambient occlusion: eight words, then the request byte.
struct QoPostSSAOBlock {
    float word[8];
    uint8_t request;
    uint8_t pad[3];
};

struct QoPostRingBlock {
    uint8_t request;
    uint8_t pad[3];
};

// Lens: a parameter word, then the request word.
struct QoPostLensBlock {
    float strength;
    uint32_t request;
};

struct QoPostEffectSettings {
    QoPostBloomBlock bloom;
    QoPostExposureBlock exposure;
    QoPostDoFBlock dof;
    QoPostMotionBlock motion;
    QoPostMotionBlurBlock postMotionBlur;
    QoPostMotionAccumBlock motionAccum;
    QoPostSpeedBlurBlock speedBlur;
    QoPostColourBlock colour;
    QoPostSSAOBlock ssao;
    QoPostRingBlock ring;
    QoPostLensBlock lens;
};
