/*
 * Draws two debug overlays, one for exposure control and one for occlusion query counts, and
 * passes the occluder list on for drawing. The exposure panel is laid out in fractions of the
 * screen: small helpers turn these into virtual screen units for boxes and lines, and into a -1 to
 * 1 range for text. The occlusion panel prints its text directly at positions in another screen
 * mode. Both drawing functions test their input before pushing a screen mode and font flags, and
 * pop both before they finish.
 */
#include "davade/qo3d/qodebugpanels.h"

#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qooccluderdraw.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostexposure.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimshape.h"

#include <algorithm>
#include <cstdio>

constinit uint8_t QoExposurePanelShown = 0;
// Starts at 1, so QoOcclusionPanelDraw draws nothing until it is cleared, and the occluder display
// it can add stays off as well.
constinit uint8_t QoOcclusionPanelHidden = 1;
constinit uint8_t QoOccluderDisplayOn = 0;

namespace {

// The virtual screen the fractions are of.
constexpr float kPanelsWidth = 640.0f;
constexpr float kPanelsHeight = 224.0f;
// Bounds the axis loop, so a very large luminance range costs at most 65 ticks (0 to 64).
constexpr int32_t kPanelsTicksMax = 64;

constexpr uint32_t kPanelsFrame = 0xff282828u;
constexpr uint32_t kPanelsBlack = 0xff000000u;
constexpr uint32_t kPanelsDark = 0xff141414u;
constexpr uint32_t kPanelsTick = 0xff969696u;
constexpr uint32_t kPanelsTitle = 0xff646464u;
constexpr uint32_t kPanelsVisible = 0xffc83232u;
constexpr uint32_t kPanelsHdr = 0xff641414u;
constexpr uint32_t kPanelsMinMax = 0xffc86464u;
constexpr uint32_t kPanelsIdeal = 0xff00ffffu;
constexpr uint32_t kPanelsReal = 0xffff00ffu;
constexpr uint32_t kPanelsQueries = 0xff0000ffu;

// Boxes and lines at screen fractions, in an ARGB colour.
void PanelsRect(float x, float y, float w, float h, uint32_t argb) {
    QoPrimTexRectF(x * kPanelsWidth, y * kPanelsHeight, 0.0f, w * kPanelsWidth, h * kPanelsHeight,
                   QoPrimConvertColour(argb, 0), QoDebugOverlayMaterial());
}

void PanelsLine(float x1, float y1, float x2, float y2, uint32_t argb) {
    QoPrimLine2dF(x1 * kPanelsWidth, y1 * kPanelsHeight, x2 * kPanelsWidth, y2 * kPanelsHeight,
                  QoPrimConvertColour(argb, 0), QoDebugOverlayMaterial());
}

// Text at screen fractions; the font's position is in screen mode 3.
void PanelsText(float x, float y, uint32_t argb, const char* text) {
    QoFontSetColour(argb);
    // Maps 0 to 1 onto -1 to 1 and flips y so that it grows upwards: (0.3, 0.12) becomes (-0.4,
    // 0.76). The result is right only while the caller has screen mode 3 pushed.
    QoQFntSetPos(nullptr, 2.0f * x - 1.0f, -(2.0f * y - 1.0f), 0.0f);
    QoFontPrint(text);
}

void PanelsValue(float x, float y, uint32_t argb, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    PanelsText(x, y, argb, text);
}

// The query results as bars joined by lines, in the panel (x, y, w, h).
void PanelsHistogram(const QoMainFilterExposure& e, float x, float y, float w, float h) {
    // The clamp keeps the loop inside the query limit. With no results the divisions by n are
    // never reached, and only a flat line along the bottom is drawn.
    const int32_t n = std::clamp(e.queryCount, 0, kQoExposureQueriesMax);
    const float bottom = y + h;
    float lastX = x, lastY = bottom;
    for (int32_t i = 0; i < n; ++i) {
        // The exposure scale is applied before clamping, so a scaled result above 1 fills the
        // panel's height instead of leaving it.
        const float height = std::clamp(e.queryResults[i] * e.exposureScale, 0.0f, 1.0f) * h;
        const float centre = x + w * (float(i) + 0.5f) / float(n);
        const float bar = w / float(n) * 0.5f;
        PanelsRect(centre - bar / 2.0f, bottom - height, bar, height, kPanelsQueries);
        PanelsLine(lastX, lastY, centre, bottom - height, kPanelsQueries);
        lastX = centre;
        lastY = bottom - height;
    }
    PanelsLine(lastX, lastY, x + w, bottom, kPanelsQueries);
}

}  // namespace

// The coloured square sits on a dark one that is 0.0025 larger on each side. Without a box the
// text keeps its indent, so headings line up with the entries. Because the text goes through
// PanelsText, screen mode 3 must be in force here too.
void QoDebugLegendEntry(float x, float y, uint32_t colour, const char* text, int32_t box) {
    if (box) {
        PanelsRect(x - 0.0025f, y - 0.0025f, 0.03f, 0.03f, kPanelsDark);
        PanelsRect(x, y, 0.025f, 0.025f, colour);
    }
    if (text)
        PanelsText(x + 0.0375f, y + 0.02f, colour, text);
}

void QoExposurePanelDraw(const QoMainFilterExposure* exposure) {
    if (!exposure || !exposure->active)
        return;
    const QoMainFilterExposure& e = *exposure;
    // An early return added below this point would have to undo both pushes, as the end of the
    // function does.
    QoPrimPushScreenMode(3);
    QoQFntPushFlags(kQoQFntFlag2D);
    QoQFntSetScale(nullptr, 0.4f, 0.4f);

    // The main panel: the axis spans the luminance range, 0 to the HDR range.
    constexpr float px = 0.3f, py = 0.12f, pw = 0.4f, ph = 0.15f;
    PanelsRect(0.296f, 0.111f, 0.408f, 0.1905f, kPanelsFrame);
    PanelsRect(px, py, pw, ph, kPanelsBlack);
    // The fallbacks keep the divisor in the lambda below positive: without an HDR range the
    // maximum luminance is used, and without that 1.
    const float range = e.hdrRange > 0.0f       ? e.hdrRange
                        : e.maxLuminance > 0.0f ? e.maxLuminance
                                                : 1.0f;
    // With a range of 4, luminance 1 lands at 0.3 + 0.4 * 0.25 = 0.4. Luminances outside the range
    // are pinned to the panel's edges, though the numbers printed beside the markers are the
    // unclamped values.
    const auto at = [&](float luminance) {
        return px + pw * std::clamp(luminance / range, 0.0f, 1.0f);
    };
    for (int32_t u = 0; u <= kPanelsTicksMax && float(u) <= range; ++u) {
        const float x = at(float(u));
        PanelsLine(x, py + ph, x, py + ph + 0.01f, kPanelsTick);
        char number[16];
        std::snprintf(number, sizeof number, "%d", u);
        PanelsText(x, py + ph + 0.04f, kPanelsTick, number);
    }
    PanelsHistogram(e, px, py, pw, ph);

    const float real = at(e.realLuminance);
    PanelsLine(real, py, real, py + ph, kPanelsReal);
    PanelsValue(real, py - 0.005f, kPanelsReal, e.realLuminance);
    // The full-width strip goes first, so that the visible range drawn next covers its part of it.
    PanelsRect(px, py + ph + 0.012f, pw, 0.008f, kPanelsHdr);
    PanelsValue(px + pw + 0.005f, py + ph + 0.02f, kPanelsHdr, e.hdrRange);
    const float low = at(e.minLuminance), high = at(e.maxLuminance);
    // The width is held at 0 or more in case the minimum luminance lies above the maximum.
    PanelsRect(low, py + ph + 0.012f, std::max(high - low, 0.0f), 0.008f, kPanelsVisible);
    PanelsLine(low, py, low, py + ph + 0.02f, kPanelsMinMax);
    PanelsLine(high, py, high, py + ph + 0.02f, kPanelsMinMax);
    const float idealLuminance = e.idealFactor * e.idealScale;
    const float ideal = at(idealLuminance);
    PanelsLine(ideal, py, ideal, py + ph, kPanelsIdeal);
    PanelsValue(ideal, py + ph + 0.06f, kPanelsIdeal, idealLuminance);

    // The small panel: the same histogram.
    PanelsRect(0.748f, 0.148f, 0.204f, 0.104f, kPanelsFrame);
    PanelsRect(0.75f, 0.15f, 0.2f, 0.1f, kPanelsBlack);
    PanelsHistogram(e, 0.75f, 0.15f, 0.2f, 0.1f);

    QoQFntSetScale(nullptr, 0.6f, 0.6f);
    QoDebugLegendEntry(0.03f, 0.1f, kPanelsTitle, "Exposure Control", 0);
    QoDebugLegendEntry(0.03f, 0.15f, kPanelsVisible, "Visible range", 1);
    QoDebugLegendEntry(0.03f, 0.2f, kPanelsHdr, "Non-visible HDR range", 1);
    QoDebugLegendEntry(0.03f, 0.25f, kPanelsMinMax, "Min/Max luminance", 1);
    QoDebugLegendEntry(0.03f, 0.3f, kPanelsIdeal, "Ideal camera luminance", 1);
    QoDebugLegendEntry(0.03f, 0.35f, kPanelsReal, "Real luminance", 1);
    QoDebugLegendEntry(0.03f, 0.4f, kPanelsQueries, "Luminance query results", 1);

    QoQFntPopFlags();
    QoPrimPopScreenMode();
}

void QoOcclusionPanelDraw(const QoOcclusionManager* manager) {
    if (!manager || !manager->enabled || !manager->active || QoOcclusionPanelHidden)
        return;
    QoPrimPushScreenMode(1);
    QoQFntPushFlags(kQoQFntFlag2D);
    QoQFntSetScale(nullptr, 0.7f, 0.7f);
    // A manager may have no test list yet still be active, which counts as 0 occluders.
    const int32_t occluders = manager->test ? manager->test->count : 0;
    char text[128];
    // Hits are printed as occluded and the remainder as visible: 10 tests with 3 hits give 3 and
    // 7.
    std::snprintf(text, sizeof text,
                  "Occluders : %2d, Queries : %2d, Occluded : %2d, Visible : %2d", occluders,
                  manager->testsThisFrame, manager->hitsThisFrame,
                  manager->testsThisFrame - manager->hitsThisFrame);
    // The same text is printed twice, first in half-transparent black 16 units further along both
    // axes, as a shadow. The order matters, since the bright copy has to land on top.
    QoFontSetColour(0x80000000u);
    QoQFntSetPos(nullptr, 112.0f, 112.0f, 0.0f);
    QoFontPrint(text);
    QoFontSetColour(0xff00ffffu);
    QoQFntSetPos(nullptr, 96.0f, 96.0f, 0.0f);
    QoFontPrint(text);
    QoQFntPopFlags();
    QoPrimPopScreenMode();
    // Comes after both pops, so the occluders are drawn in the caller's screen mode and not in the
    // panel's.
    if (QoOccluderDisplayOn)
        QoOccluderListDraw(manager->test, 0);
}

// Ignores the panel's hidden flag and the occluder display switch, so the list is passed on
// whenever the manager is enabled and active.
void QoOcclusionDrawOccluders(const QoOcclusionManager* manager) {
    if (manager && manager->enabled && manager->active)
        QoOccluderListDraw(manager->test, 1);
}

void QoOcclusionDrawOccluders() { QoOcclusionDrawOccluders(&QoOcclusionMgr); }

void QoDebugPanelsResetForTests() {
    QoExposurePanelShown = 0;
    QoOcclusionPanelHidden = 1;
    QoOccluderDisplayOn = 0;
}
