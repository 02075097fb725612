/*
 * Runs the seven screen transitions and draws their shapes. Start sets level (0 clear, 1 covered)
 * and rate, the update steps the run, and Draw turns level into an alpha or a geometry through the
 * shape functions. Kinds that wait for a grab share Transition_GrabCountdown, and their Draw shows
 * nothing until it reaches 0. The shapes use materials made by InitStillRender and
 * Transition_InitMaterials, so those steps come before the first draw. Every shape is also noted
 * in Transition_Drawn.
 */
#include "game/hud/Transitions.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qostilltex.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "game/builder/FadeNames.h"
#include "game/flow/ScreenOverlays.h"
#include "game/levels/FadeTable.h"
#include "game/levels/ScreenFade.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

constinit int32_t Transition_StillShown = 0;
constinit int32_t Transition_GrabCountdown = 0;
constinit TransitionDrawLog Transition_Drawn = {};

namespace {

// Filled by Transitions_Build and emptied by its exit action; Transitions_Get checks for null
// because it can be called before the build.
constinit QoStaticSlot<TransitionsAll> g_transitions;

// Indexed by kind, so the order must match ByKind and each class's GetKind.
constexpr const char* kTransitionNames[kFadeKinds] = {
    "Fade",     "BlackWipe", "StillScreenWipe", "StillScreen",
    "SpinWipe", "CrossFade", "BlackCrossFade"};

// The virtual screen (pixels) and the still rectangle (1/16 pixel: x -2,
// y -0.75, width 641.25, height 224.5).
constexpr int32_t kTransW = 640;
constexpr int32_t kTransH = 224;
constexpr int32_t kTransSixteen = 16;
constexpr int32_t kStillX = -32, kStillY = -12, kStillW = 10260, kStillH = 3592;
constexpr uint32_t kTransBlack = 0xFF000000u;  // black, opaque
constexpr uint32_t kTransGrey = 0x00808080u;   // grey 128, alpha to be or-ed in

// A null material marks a handle that is still to be made. The init steps skip the others, so
// calling them again does not make a material twice.
constinit QoPrimMtlHandle g_transitionMtls[kTransitionMtls] = {};
constinit QoPrimMtlHandle g_stillMtls[2] = {};
constinit QoPrimMtlHandle g_stillCoverMtl = {};

// An alpha of the transitions' scale (128 opaque) as the vertex alpha the
// device blends by (255 opaque).
uint32_t TransAlpha(int32_t alpha) {
    // Clamped first, so the scaled value never passes 255 and the shift keeps it within the top
    // byte.
    alpha = alpha < 0 ? 0 : alpha > 128 ? 128 : alpha;
    // Multiplying before dividing keeps the precision: 64 gives 16320 / 128 = 127, and 128 gives
    // 255.
    return uint32_t(alpha * 255 / 128) << 24;
}

// sin and cos of a quarter turn times p, through the 16-bit angle table.
float TransSinQuarter(float p) { return QoSinAng(int(16384.0f * p)); }
// The sine rises from 0 to 1 as p does, while the cosine falls from 1 to 0; at p 0.5 the angle is
// 8192, 45 degrees, and both are about 0.707.
float TransCosQuarter(float p) { return QoCosAng(int(16384.0f * p)); }

void TransNote(int32_t shape, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
               const QoMaterial* material) {
    TransitionDrawLog& log = Transition_Drawn;
    // Past the 32 kept shapes only count goes on, so a reader of the log must bound its index by
    // kTransitionShapesKept as well.
    if (log.count < kTransitionShapesKept)
        log.shapes[log.count] = {shape, x, y, w, h, colour, material};
    ++log.count;
}

// A rectangle in pixels.
void TransRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, QoMaterial* material) {
    TransNote(kTransitionShapeRect, x, y, w, h, colour, material);
    QoPrimPushScreenMode(1);
    QoPrimTexRect(x * kTransSixteen, y * kTransSixteen, w * kTransSixteen, h * kTransSixteen,
                  colour, material);
    QoPrimPopScreenMode();
}

// A soft edge in pixels: opaque black on the black side, clear on the other.
void TransEdge(int32_t x, int32_t y, int32_t w, int32_t h, bool opaqueLeft, bool opaqueRight,
               bool opaqueTop, bool opaqueBottom) {
    // A corner is opaque when either side it touches is. With only opaqueLeft set, both left
    // corners are black and both right ones clear, which gives a horizontal gradient.
    const auto corner = [&](bool left, bool top) {
        const bool opaque = (left ? opaqueLeft : opaqueRight) || (top ? opaqueTop : opaqueBottom);
        return opaque ? kTransBlack : 0u;
    };
    QoMaterial* edge = Transition_Material(kTransitionMtlEdge);
    TransNote(kTransitionShapeEdge, x, y, w, h, corner(true, true), edge);
    QoPrimPushScreenMode(1);
    QoPrimQuadColours(x * kTransSixteen, y * kTransSixteen, w * kTransSixteen, h * kTransSixteen,
                      0.0f, 0.0f, 1.0f, 1.0f, corner(true, true), corner(false, true),
                      corner(true, false), corner(false, false), edge);
    QoPrimPopScreenMode();
}

// The view cleared to black (colour, depth and stencil).
void TransClearView() {
    TransNote(kTransitionShapeClear, 0, 0, kTransW, kTransH, 0, nullptr);
    QoRndrSetViewClear(0x500, 0, 1.0f);
}

// The still image in 1/16 pixel with texture coordinates.
void TransStill(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
                uint32_t colour, QoMaterial* material) {
    // The log takes whole pixels, cut toward zero: y -12 is noted as 0 and width 10260 as 641,
    // while the drawing keeps the sixteenths. It is noted even without a material.
    TransNote(kTransitionShapeImage, x / kTransSixteen, y / kTransSixteen, w / kTransSixteen,
              h / kTransSixteen, colour, material);
    if (!material)
        return;  // no still image to draw with
    QoPrimPushScreenMode(1);
    QoPrimTexRectUV(x, y, w, h, ua, va, ub, vb, colour, material);
    QoPrimPopScreenMode();
}

// The parameter word takes a new direction bit: 1, 2, 4 or 8, never the
// one it holds.
void TransNewDirection(FadeBase* fade) {
    // The field colour holds the direction of the last run here, not a colour. Dividing by 16384
    // splits the 16-bit range into four: 40000 gives 2, so d becomes 4. The draw repeats while it
    // equals the old direction, so two runs of one object never go the same way in a row.
    uint32_t d = 0;
    do
        d = 1u << (uint32_t(Rand16()) / 16384u);
    while (d == fade->colour);
    fade->colour = d;
}

void TransGrab(bool onlyIfAllowed) {
    // The countdown below starts even when the request is withheld, so Draw waits the same number
    // of frames either way.
    if (!onlyIfAllowed || Fade_GrabAllowed)
        SetScreenGrabPending(1);
    Transition_GrabCountdown = kFadeGrabWaitFrames;
}

// Start: reveal from covered, or cover from clear.
void TransStart(FadeBase* fade, float revealRate, float coverRate) {
    Transition_StillShown = 0;
    // A reveal runs from 1 down and needs a negative rate; a cover runs from 0 up and needs a
    // positive one.
    if (fade->mode & kFadeModeReveal) {
        fade->level = 1.0f;
        fade->rate = revealRate;
    } else {
        fade->level = 0.0f;
        fade->rate = coverRate;
    }
}

bool TransRevealing(const FadeBase* fade) { return (fade->mode & kFadeModeReveal) != 0; }

// The still-image kinds' step after the base update: the countdown, then the
// still image is kept once it has run out in a hold.
void TransCountdownAndHold(const FadeBase* fade) {
    // Counted down before the test, so in a hold the same update that takes the countdown from 1
    // to 0 also sets the flag.
    if (Transition_GrabCountdown > 0)
        --Transition_GrabCountdown;
    if ((fade->mode & kFadeModeHold) && Transition_GrabCountdown == 0)
        Transition_StillShown = 1;
}

}  // namespace

// ---- The kinds --------------------------------------------------------------

void Fade::Start() { TransStart(this, kFadeRevealRate, kFadeCoverRate); }

void Fade::Draw(FrameworkEventData*) {
    QoMaterial* black = Transition_Material(kTransitionMtlBlack);
    // Written as a negated comparison, so a level that is not a number draws nothing either.
    if (!(level > 0.0f) || !black)
        return;
    // The sine darkens quickly at first: level 0.5 gives alpha 90 of 128, where a linear fade
    // would give 64.
    const int32_t alpha = int32_t(128.0f * TransSinQuarter(level));
    TransRect(0, 0, kTransW, kTransH, TransAlpha(alpha), black);
}

void BlackWipe::Start() {
    TransStart(this, kFadeRevealRate, kFadeCoverRate);
    TransNewDirection(this);
}

// The rate goes along because its sign decides, together with the direction, which side the black
// is anchored to.
void BlackWipe::Draw(FrameworkEventData*) { BlackWipe_DrawAt(level, rate, colour); }

void StillScreenWipe::Start() {
    TransStart(this, kFadeRevealRate, kFadeCoverRate);
    // Only a cover asks for a grab here; a reveal draws what the still texture already holds.
    if (TransRevealing(this))
        Fade_PlayRevealSound();
    else
        TransGrab(false);
    TransNewDirection(this);
}

void StillScreenWipe::Update(ThingUpdateData* data) {
    // The base update comes first, so the hold test sees the mode as that update leaves it.
    FadeBase::Update(data);
    TransCountdownAndHold(this);
}

void StillScreenWipe::Draw(FrameworkEventData*) {
    if (Transition_GrabCountdown != 0)
        return;
    // A hold shows the whole still whatever the level; otherwise the level cuts it along the
    // direction.
    if (mode & kFadeModeHold)
        StillImage_Draw(1);
    else
        StillImage_DrawWipe(level, colour);
}

void StillScreen::Start() {
    // A reveal stays covered until its rate or level is set from outside.
    TransStart(this, 0.0f, kFadeCoverRate);
    if (!TransRevealing(this))
        TransGrab(false);
    TransNewDirection(this);
}

void StillScreen::Update(ThingUpdateData* data) {
    FadeBase::Update(data);
    // Set without waiting for the countdown, unlike TransCountdownAndHold, because this kind
    // counts down in Draw.
    if (mode & kFadeModeHold)
        Transition_StillShown = 1;
}

void StillScreen::Draw(FrameworkEventData*) {
    if (Transition_GrabCountdown != 0) {
        // Counting here skips exactly two draws after a grab: 2 becomes 1, 1 becomes 0, and the
        // third call draws. Calling TransCountdownAndHold in Update as well would count each frame
        // twice.
        --Transition_GrabCountdown;
        return;
    }
    if (mode & kFadeModeHold)
        StillImage_Draw(1);
    else
        StillImage_DrawWipe(level, colour);
}

void SpinWipe::Start() {
    // At these rates a cover lasts a full second and a reveal half a second.
    TransStart(this, kSpinRevealRate, 1.0f / kSpinRunTime);
    if (TransRevealing(this))
        Fade_PlayRevealSound();
    else
        TransGrab(true);
    TransNewDirection(this);
}

void SpinWipe::Update(ThingUpdateData* data) {
    FadeBase::Update(data);
    TransCountdownAndHold(this);
}

void SpinWipe::Draw(FrameworkEventData*) {
    if (Transition_GrabCountdown != 0)
        return;
    // The spin belongs to the hold mode alone; a run without that bit, such as a plain reveal, is
    // drawn as a black wipe.
    if (mode & kFadeModeHold)
        SpinWipe_DrawSpin(1, level);
    else
        BlackWipe_DrawAt(level, rate, colour);
}

void CrossFade::Start() {
    TransStart(this, kFadeRevealRate, kFadeCoverRate);
    if (TransRevealing(this))
        Fade_PlayRevealSound();
    else
        TransGrab(false);
    TransNewDirection(this);
}

void CrossFade::Update(ThingUpdateData* data) {
    FadeBase::Update(data);
    TransCountdownAndHold(this);
}

void CrossFade::Draw(FrameworkEventData*) {
    if (Transition_GrabCountdown != 0)
        return;
    // Both branches fade the still out. In a hold the level climbs and 1 - sine falls from 1 to 0;
    // in a reveal the level falls and 1 - cosine does the same. At level 0.5 each gives about
    // 0.293, alpha 37 of 128.
    if (mode & kFadeModeHold) {
        StillImage_DrawAlpha(1.0f - TransSinQuarter(level));
    } else {
        StillImage_DrawAlpha(1.0f - TransCosQuarter(level));
        // Dropped on each draw outside a hold, so the frame does not go on showing the still once
        // the fade has ended.
        Transition_StillShown = 0;
    }
}

void BlackCrossFade::Start() {
    // No direction is picked, since this kind covers the whole screen evenly.
    TransStart(this, kFadeRevealRate, kFadeCoverRate);
    if (TransRevealing(this))
        Fade_PlayRevealSound();
    else
        TransGrab(true);
}

void BlackCrossFade::Update(ThingUpdateData* data) {
    FadeBase::Update(data);
    // Only the countdown is stepped: this kind draws black and never sets the still-shown flag,
    // even in a hold.
    if (Transition_GrabCountdown > 0)
        --Transition_GrabCountdown;
}

void BlackCrossFade::Draw(FrameworkEventData*) {
    if (Transition_GrabCountdown != 0)
        return;
    // FadeBlack_Draw inverts its argument, so the cosine makes the black start slowly: level 0.5
    // gives alpha 37, where Fade has 90.
    FadeBlack_Draw(0, TransCosQuarter(level));
}

// ---- Shapes -----------------------------------------------------------------

void BlackWipe_DrawAt(float p, float rate, uint32_t direction) {
    QoMaterial* solid = Transition_Material(kTransitionMtlSecond);
    // The horizontal bits win when bits of both pairs are set; with none of the four, the whole
    // screen is filled.
    const bool horizontal = (direction & 0x3u) != 0;
    const bool vertical = !horizontal && (direction & 0xCu) != 0;
    if (!horizontal && !vertical) {
        // Colour 0 is black, and its zero alpha does not matter because the second material draws
        // opaque.
        TransRect(-16, -16, kTransW + 16, kTransH + 16, 0, solid);
        return;
    }
    const bool first = (direction & 0x5u) != 0;  // 1 or 4: from the left or the top
    // Swapping the anchor with the rate's sign keeps the front moving one way. With direction 1, a
    // cover grows black from the left, and a reveal leaves it on the right, so the screen also
    // clears from the left.
    const bool nearEdge = first ? rate > 0.0f : rate <= 0.0f;
    if (horizontal && nearEdge) {
        // At p 0.5, e is 320: the soft edge spans 304 to 384 and the bar -16 to 320. The bar is
        // drawn over the edge's first 16 pixels, which leaves no seam and 64 soft pixels ahead of
        // it.
        const int32_t e = int32_t(float(kTransW) * p);
        TransEdge(e - 16, -16, 80, 240, true, false, false, false);
        TransRect(-16, -16, e + 16, kTransH + 16, 0, solid);
    } else if (horizontal) {
        // The mirror case: at p 0.5 the edge spans 240 to 320 and the bar 304 to 640, again
        // sharing 16 pixels.
        const int32_t b = int32_t(float(kTransW) * (1.0f - p));
        TransEdge(int32_t(float(kTransW) * (1.0f - p) - 64.0f) - 16, -16, 80, 240, false, true,
                  false, false);
        TransRect(b - 16, -16, kTransW - (b - 16), kTransH + 16, 0, solid);
    } else if (nearEdge) {
        // The same layout turned: at p 0.5, e is 112, the edge spans 96 to 134 and the bar ends at
        // 112, so 22 soft lines show.
        const int32_t e = int32_t(float(kTransH) * p);
        TransEdge(-16, e - 16, 656, 38, false, false, true, false);
        TransRect(-16, -16, kTransW + 16, e + 16, 0, solid);
    } else {
        // At p 0.5 the edge spans 74 to 112 and the bar 96 to 224.
        const int32_t t = int32_t(float(kTransH) * (1.0f - p));
        TransEdge(-16, int32_t(float(kTransH) * (1.0f - p) - 22.0f) - 16, 656, 38, false, false,
                  false, true);
        TransRect(-16, t - 16, kTransW + 16, kTransH - (t - 16), 0, solid);
    }
}

void SpinWipe_DrawSpin(int32_t clear, float p) {
    if (clear)
        TransClearView();
    // A plain black backdrop without a material, so it is there even when the still material is
    // missing.
    TransRect(0, 0, kTransW, kTransH, kTransBlack, nullptr);
    QoMaterial* still = StillImage_SecondMaterial();
    const float s = 1.0f - TransCosQuarter(p);
    for (int32_t i = kSpinCopies; i >= 1; --i) {
        // Higher i lags further behind: with s at 0.5, copy 20 stands at 0.4 and copy 1 at 0.495.
        // Counting down puts the newest copy on top.
        const float o = s - float(i) * kSpinLag;
        const float u = 1.0f - o;
        // Corners are relative to the screen centre, so the copy shrinks and turns about it; 320
        // and 112 are added back only after the rotation. With o at 0.5 the copy spans -160 to 160
        // by -56 to 56, half size, after 360 degrees.
        const int32_t x0 = -320 + int32_t(320.0f * o), y0 = -112 + int32_t(112.0f * o);
        const int32_t x1 = x0 + int32_t(640.0f * u), y1 = y0 + int32_t(224.0f * u);
        const float theta = kSpinDegrees * o;
        constexpr float kDegToRad = 3.14159265f / 180.0f;
        const float c = std::cos(theta * kDegToRad);
        const float sn = std::sin(std::trunc(theta) * kDegToRad);
        // Top left, top right, bottom left, bottom right: the order a triangle strip needs to form
        // a quad, and the order of uvs too.
        const int32_t xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Integer division fades the older copies: 128 for copy 1, 64 for copy 2 and 6 for copy
        // 20.
        const uint32_t colour = kTransGrey | TransAlpha(128 / i);
        if (still)
            still->alpha = 1.0f - 0.1f * float(i);
        int32_t px[4], py[4];
        for (int32_t k = 0; k < 4; ++k) {
            px[k] = int32_t(float(xs[k]) * c - float(ys[k]) * sn + 320.0f);
            py[k] = int32_t(float(xs[k]) * sn + float(ys[k]) * c + 112.0f);
        }
        TransNote(kTransitionShapeSpin, px[0], py[0], 0, 0, colour, still);
        if (!still)
            continue;
        QoPrimPushScreenMode(1);
        if (!QoPrim2dBegin(kQoPrimTypeTriStrip, 0x25, still, 4, 0)) {
            // The mode was already pushed, so it must be popped before this copy is skipped.
            QoPrimPopScreenMode();
            continue;
        }
        for (int32_t k = 0; k < 4; ++k) {
            QoPrimVtxColour(0, colour);
            QoPrimVtxUV(0, uvs[k][0], uvs[k][1]);
            QoPrimVtxPos2D(0, float(px[k]), float(py[k]), 0.0f);
        }
        QoPrim2dEnd(0);
        QoPrimPopScreenMode();
    }
}

void StillImage_Draw(int32_t clear) {
    if (clear)
        TransClearView();
    // The two constants or-ed give 0xFF808080, grey 128 at full alpha.
    TransStill(kStillX, kStillY, kStillW, kStillH, 0.0f, 0.0f, 1.0f, 1.0f, kTransGrey | kTransBlack,
               StillImage_Material());
}

void StillImage_DrawAlpha(float f) {
    // f is not clamped here; TransAlpha limits the result, so 1.2 draws as 1 and a negative f as
    // fully clear.
    TransStill(kStillX, kStillY, kStillW, kStillH, 0.0f, 0.0f, 1.0f, 1.0f,
               kTransGrey | TransAlpha(int32_t(128.0f * f)), StillImage_SecondMaterial());
}

void StillImage_DrawWipe(float p, uint32_t direction) {
    // Keeps the cut inside the still rectangle and the texture range within 0 to 1.
    p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
    QoMaterial* still = StillImage_SecondMaterial();
    const uint32_t colour = kTransGrey | kTransBlack;
    int32_t x = kStillX, y = kStillY, w = kStillW, h = kStillH;
    float ua = 0.0f, va = 0.0f, ub = 1.0f, vb = 1.0f;
    if (direction & 0x3u) {
        // Rectangle and texture are cut by the same share, so the image is uncovered rather than
        // squeezed. At p 0.25 the width is 2565: direction 1 shows texture 0 to 0.25 at x -32,
        // direction 2 shows 0.75 to 1 at x 7663.
        w = int32_t(float(kStillW) * p);
        if (direction & 0x2u) {
            x = kStillX + kStillW - w;
            ua = 1.0f - p;
        } else {
            ub = p;
        }
    } else if (direction & 0xCu) {
        h = int32_t(float(kStillH) * p);
        if (direction & 0x8u) {
            y = kStillY + kStillH - h;
            va = 1.0f - p;
        } else {
            vb = p;
        }
    }
    // An empty cut, as at p 0 with a direction set, is neither drawn nor noted.
    if (w > 0 && h > 0)
        TransStill(x, y, w, h, ua, va, ub, vb, colour, still);
}

void FadeBlack_Draw(int32_t clear, float x) {
    if (clear)
        TransClearView();
    QoMaterial* black = Transition_Material(kTransitionMtlBlack);
    const uint32_t colour = TransAlpha(int32_t(128.0f * (1.0f - x)));
    // Fixed whole-pixel figures for the rectangle drawn below, so a change to one must be repeated
    // in the other.
    TransNote(kTransitionShapeRect, -3, -2, 641, 224, colour, black);
    if (!black)
        return;
    QoPrimPushScreenMode(1);
    QoPrimTexRectUV(-48, -28, 10260, 3592, 0.0f, 0.0f, 1.0f, 1.0f, colour, black);
    QoPrimPopScreenMode();
}

// ---- The grab and the still image -------------------------------------------

int32_t SetScreenGrabPending(int32_t flag) {
    Game_RenderState.grabPending = flag != 0 ? 1 : 0;
    return Game_RenderState.grabPending;
}

int32_t IsScreenGrabPending() { return Game_RenderState.grabPending; }

void InitStillRender(uintptr_t* cursor, uintptr_t* end) {
    Transition_StillShown = 0;
    // A handle of 0 or less counts as no texture: the still materials are then not made, and
    // TransStill only notes its shape. A null end is passed on as 0.
    const int32_t handle = QoStillTexCreate(cursor, end ? *end : 0);
    // Both still materials draw the still texture blended by their alpha.
    for (QoPrimMtlHandle& still : g_stillMtls)
        if (!still.material && handle > 0)
            QoPrimMtlCreate(nullptr, &still, handle, 1, nullptr);
    // The covered screen under the still clears the view: opaque, written
    // whatever the depth below.
    if (!g_stillCoverMtl.material && QoPrimMtlCreate(nullptr, &g_stillCoverMtl, 0, 0, nullptr)) {
        QoMtlSetDepthMode(g_stillCoverMtl.material, 2);
        QoMtlUpdate(g_stillCoverMtl.material);
    }
    // The frame renderer grabs into it and shows it while the screen is
    // covered.
    Game_RenderState.stillTexture = QoStillTexGet();
    // These are copies of the pointers, so the handover must follow the creation above.
    Game_RenderState.stillMaterial = g_stillMtls[0].material;
    Game_RenderState.coverMaterial = g_stillCoverMtl.material;
}

void Transition_InitMaterials() {
    // First: a flash (subtractive); second: opaque; edge and black: by alpha.
    constexpr int32_t kBlend[kTransitionMtls] = {3, 0, 1, 1};
    for (int32_t i = 0; i < kTransitionMtls; ++i)
        if (!g_transitionMtls[i].material)
            QoPrimMtlCreate(nullptr, &g_transitionMtls[i], 0, kBlend[i], nullptr);
    // The fades vary their alpha through the vertex colour, so the material's own alpha stays at
    // full.
    if (QoMaterial* black = g_transitionMtls[kTransitionMtlBlack].material)
        black->alpha = 1.0f;
}

QoMaterial* Transition_Material(int32_t which) {
    return which >= 0 && which < kTransitionMtls ? g_transitionMtls[which].material : nullptr;
}

QoMaterial* StillImage_Material() { return g_stillMtls[0].material; }
QoMaterial* StillImage_SecondMaterial() { return g_stillMtls[1].material; }

// ---- The seven objects -------------------------------------------------------

FadeBase* TransitionsAll::ByKind(int32_t kind) {
    if (kind < 0 || kind >= kFadeKinds)
        return nullptr;
    // The position is the kind, as in kTransitionNames: 4 is the spin in both.
    FadeBase* const all[kFadeKinds] = {&fade,     &blackWipe, &stillScreenWipe, &stillScreen,
                                       &spinWipe, &crossFade, &blackCrossFade};
    return all[kind];
}

FadeBase* Transitions_Get(int32_t kind) {
    TransitionsAll* t = g_transitions.Get();
    return t ? t->ByKind(kind) : nullptr;
}

void Transitions_Build() {
    g_transitions.Build();
    // The action captures nothing and finds each object through Transitions_Get, so it needs the
    // slot still built while it runs.
    QoStaticExitAdd("transitions", [] {
        // Nothing may keep a transition that is going away.
        for (int32_t kind = 0; kind < kFadeKinds; ++kind) {
            FadeBase* fade = Transitions_Get(kind);
            if (Fade_GetCurrent() == fade)
                Fade_SetCurrent(nullptr);
            // Cleared only if the table still points to this object; another fade entered for the
            // kind is left alone.
            if (Fade_Table.fades[kind] == fade)
                Fade_Table.fades[kind] = nullptr;
            if (g_overlaySystem)
                g_overlaySystem->RemoveOverlay(fade);
        }
        // Destroyed last, once the current fade, the table and the overlay system have let go of
        // the objects.
        g_transitions.Destroy();
    });
}

const char* Transitions_Name(int32_t kind) {
    return kind >= 0 && kind < kFadeKinds ? kTransitionNames[kind] : nullptr;
}

int32_t Transitions_KindByName(const char* name) {
    // A null name never enters the loop and gives -1. The match is whole and case-sensitive, so
    // "fade" gives -1 as well.
    for (int32_t kind = 0; name && kind < kFadeKinds; ++kind)
        if (std::strcmp(name, kTransitionNames[kind]) == 0)
            return kind;
    return -1;
}

void TransitionsResetForTests() {
    Transition_StillShown = 0;
    Transition_GrabCountdown = 0;
    Game_RenderState.grabPending = 0;
    Transition_Drawn = {};
    // Emptied handles make the next init steps create their materials again. The seven transition
    // objects are not touched and stay built.
    for (QoPrimMtlHandle& h : g_transitionMtls)
        h = {};
    for (QoPrimMtlHandle& h : g_stillMtls)
        h = {};
    g_stillCoverMtl = {};
    Game_RenderState.coverMaterial = nullptr;
}
