/*
 * Gives an image an atlas area that suits its size on screen and draws the image as a four-vertex
 * strip. The corner draw measures a level from the projected corners, halves the full size that
 * many times, asks for the nearest free area and then samples the texture rectangle copied from
 * it. The other two draws measure nothing and use the rectangle already there. An image owns at
 * most one area, and an area taken from the free list is either kept or put back.
 */
#include "davade/qo3d/qortimage.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qolayout.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qofastlog.h"

#include <cmath>

constinit int32_t QoRtImageQuadsDrawn = 0;

namespace {

constexpr float kRtImageLog2 = 0.30102999566398120f;  // log10 2
constexpr float kRtImageOutOfView = 1000.0f;

float RtImageLog2(float x) { return QoLog10Fast(x) / kRtImageLog2; }

// Length of (v, v) counting a non-positive square as 0.
float RtImagePairLength(float v) {
    const float sq = v * v + v * v;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

}  // namespace

void QoRtAreaGive(QoRtImage* image) {
    if (!image)
        return;
    if (image->area)
        QoRtAreaAdd(image->area);
    // Cleared so that the same area cannot enter the free list twice; the texture rectangle and
    // areaLevel keep their old values.
    image->area = nullptr;
}

bool QoRtImageChooseArea(QoRtImage* image, int32_t w, int32_t h) {
    if (!image)
        return false;
    if ((w == 0 || h == 0) && image->area) {
        QoRtAreaGive(image);
        return true;
    }
    // The candidate leaves the free list before it is compared, so a path that turns it down must
    // add it back.
    QoRtArea* taken = QoRtAreaTakeNearest(w, h);
    QoRtArea* cur = image->area;
    if (cur) {
        if (!taken)
            return false;
        const int64_t cx = int64_t(w) - cur->width, cy = int64_t(h) - cur->height;
        const int64_t nx = int64_t(w) - taken->width, ny = int64_t(h) - taken->height;
        // Squared size errors, in 64 bits because 32 could overflow; a tie keeps the held area.
        // For a wanted 256 by 256, a held 256 by 128 scores 16384 and beats a free 128 by 128 at
        // 32768.
        if (cx * cx + cy * cy <= nx * nx + ny * ny) {
            QoRtAreaAdd(taken);
            return false;
        }
    }
    if (!taken)
        return false;
    if (taken->width <= 0 || taken->height <= 0) {
        // An empty area has no level: it goes back and nothing changes.
        QoRtAreaAdd(taken);
        return false;
    }
    image->ua = taken->ua;
    image->va = taken->va;
    image->ub = taken->ub;
    image->vb = taken->vb;
    // The old area goes back before the new one is stored, because giving it back sets image->area
    // to null.
    QoRtAreaGive(image);
    image->area = taken;
    // The level comes from the size really obtained, rounded to the nearest whole number, and the
    // smaller axis wins: 1024 by 512 in a 256 by 256 area gives 2 and 1, so 1.
    const int32_t lx = int32_t(RtImageLog2(float(image->fullWidth) / float(taken->width)) + 0.5f);
    const int32_t ly = int32_t(RtImageLog2(float(image->fullHeight) / float(taken->height)) + 0.5f);
    image->areaLevel = lx < ly ? lx : ly;
    return true;
}

float QoRtImageScreenLevel(QoRtImage* image, const QoCamera* camera, const QoMtx* matrix,
                           float* corners, int32_t screenWidth, int32_t screenHeight,
                           bool* visible) {
    *visible = true;
    if (QoCameraTestPoints4(camera, corners, 4, matrix) != 0) {
        *visible = false;
        return kRtImageOutOfView;
    }
    QoVec4 clip[4];
    for (int32_t i = 0; i < 4; ++i) {
        corners[4 * i + 3] = 1.0f;
        clip[i] = {corners[4 * i], corners[4 * i + 1], corners[4 * i + 2], 1.0f};
    }
    QoCameraToClip(camera, clip, clip, matrix, 4);
    float X[3], Y[3];
    for (int32_t i = 0; i < 3; ++i) {
        X[i] = clip[i].x / clip[i].w;
        Y[i] = clip[i].y / clip[i].w;
    }
    // Half a difference in normalised coordinates is a share of the screen, so ratio over share is
    // texels per pixel: 1024 texels on 1280 pixels give 0.8, and a share of 0.2 (256 pixels) makes
    // that 4, which is level 2.
    const float rx = float(image->fullWidth) / float(screenWidth);
    const float ry = float(image->fullHeight) / float(screenHeight);
    const float a = (X[1] - X[0]) * 0.5f, b = (X[1] - X[2]) * 0.5f;
    // The differences are compared with their signs; a tie goes to the second edge, whose ratio is
    // multiplied by the square root of 2.
    const float gx = b < a ? std::fabs(rx / a) : RtImagePairLength(std::fabs(rx / b));
    const float c = (Y[1] - Y[0]) * 0.5f, e = (Y[1] - Y[2]) * 0.5f;
    const float gy = e < c ? std::fabs(ry / c) : RtImagePairLength(std::fabs(ry / e));
    // The smaller ratio gives the finer level, so the more demanding axis decides; a magnified
    // image stops at level 0.
    const float m = gx < gy ? gx : gy;
    const float level = RtImageLog2(m);
    return level > 0.0f ? level : 0.0f;
}

void QoRtImageRefresh(QoRtImage* image, const QoMtx* matrix, float* corners) {
    if (!image)
        return;
    const QoCamera camera = *QoCameraCurrent;
    const float px = camera.mtx.m[3][0], py = camera.mtx.m[3][1], pz = camera.mtx.m[3][2];
    if (!matrix || !corners) {
        image->level = 0.0f;
    } else {
        bool visible = false;
        image->level = QoRtImageScreenLevel(image, &camera, matrix, corners, QoScreenWidth,
                                            QoScreenHeight, &visible);
        const float lf = image->level;
        // Levels beyond 31 would shift every size to nothing: they all mean the floor.
        const int32_t L = lf >= 31.0f ? 31 : int32_t(lf);
        if (!visible) {
            QoRtAreaGive(image);
        } else if (image->skipOnce) {
            image->skipOnce = 0;
        } else if (!image->area || L != image->areaLevel) {
            int32_t w = int32_t(uint32_t(image->fullWidth) >> L);
            int32_t h = int32_t(uint32_t(image->fullHeight) >> L);
            if (w <= 8)
                w = 8;
            if (h <= 8)
                h = 8;
            // With the floor of 8, areaLevel may never reach L: a 64 by 64 image at L 5 holds an 8
            // by 8 area of level 3. Comparing sizes avoids a new search at every refresh.
            if (!image->area || image->area->width != w || image->area->height != h)
                QoRtImageChooseArea(image, w, h);
        }
    }
    if (image->bandSwitch) {
        const float dx = px - image->world.m[3][0], dy = py - image->world.m[3][1],
                    dz = pz - image->world.m[3][2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float span = image->farDistance - image->nearDistance;
        float t;
        if (span > 0.0f)
            t = (d - image->nearDistance) / span;
        else  // no range: the near band up to the distance, the last beyond it
            t = d >= image->farDistance ? 1.0f : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        // Band 4 is reached only at the far distance or beyond: with near 10 and far 40, a
        // distance of 25 gives t 0.5 and band 2.
        image->distanceBand = int32_t(t * 3.0f + 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Draws

namespace {

constexpr uint32_t kRtImageColour = 0x80808080u;

void RtImageStripVertex(float x, float y, float z, uint32_t colour, float u, float v, bool screen) {
    QoPrimVtxColour(0, colour);
    QoPrimVtxUV(0, u, v);
    if (screen)
        QoPrimVtxPos2D(0, x, y, z);
    else
        QoPrimVtxPos(0, x, y, z);
}

// Alpha runs from 0 to 128: a fade of 0.5 gives 64, so 0x40808080. Without the clamp a fade of 2
// would shift its 256 out of the word.
uint32_t RtImageFadeColour(float fade) {
    const float f = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
    return (uint32_t(f * 128.0f) << 24) | (kRtImageColour & 0x00FFFFFFu);
}

}  // namespace

void QoRtImageDraw2d(QoRtImage* image, float x, float y, float width, float height,
                     int32_t coordMode) {
    if (!image)
        return;
    ++QoRtImageQuadsDrawn;
    QoPrimPushCoordSys(coordMode, 0);
    if (QoPrim2dBegin(kQoPrimTypeTriStrip, 0x25, image->material, 4, 0)) {
        RtImageStripVertex(x, y, 0, kRtImageColour, image->ua, image->va, true);
        RtImageStripVertex(x + width, y, 0, kRtImageColour, image->ub, image->va, true);
        RtImageStripVertex(x, y + height, 0, kRtImageColour, image->ua, image->vb, true);
        RtImageStripVertex(x + width, y + height, 0, kRtImageColour, image->ub, image->vb, true);
        QoPrim2dEnd(0);
    }
    // Popped even when the begin was refused, to match the push.
    QoPrimPopCoordSys(0);
}

void QoRtImageDraw3d(QoRtImage* image, float fade) {
    if (!image)
        return;
    ++QoRtImageQuadsDrawn;
    // Null corners leave the held area alone and set the level to 0, so an image without an area
    // draws nothing here.
    QoRtImageRefresh(image, nullptr, nullptr);
    if (!image->area)
        return;
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, 0x25, image->material, &image->world, 4, 0, 0, nullptr))
        return;
    const float hw = image->width * 0.5f, hh = image->height * 0.5f;
    const uint32_t colour = RtImageFadeColour(fade);
    RtImageStripVertex(-hw, hh, 0, colour, image->ua, image->va, false);
    RtImageStripVertex(hw, hh, 0, colour, image->ub, image->va, false);
    RtImageStripVertex(-hw, -hh, 0, colour, image->ua, image->vb, false);
    RtImageStripVertex(hw, -hh, 0, colour, image->ub, image->vb, false);
    QoPrim3dEnd(0);
}

void QoRtImageDrawCorners3d(QoRtImage* image, const QoMtx* matrix, float* corners, float fade) {
    if (!image || !corners)
        return;
    ++QoRtImageQuadsDrawn;
    // Must come before the texture rectangle is read below, since it can swap or give back the
    // area; it may also write 1 into the fourth float of each corner.
    QoRtImageRefresh(image, matrix, corners);
    if (!image->area)
        return;
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, 0x25, image->material, matrix, 4, 0, 0, nullptr))
        return;
    const uint32_t colour = RtImageFadeColour(fade);
    const float uv[4][2] = {{image->ua, image->va},
                            {image->ub, image->va},
                            {image->ua, image->vb},
                            {image->ub, image->vb}};
    for (int32_t i = 0; i < 4; ++i)
        RtImageStripVertex(corners[4 * i], corners[4 * i + 1], corners[4 * i + 2], colour, uv[i][0],
                           uv[i][1], false);
    QoPrim3dEnd(0);
}
