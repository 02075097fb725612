// Views and the viewport: the engine's view records (one per screen) and the
// current view index, the viewport with its screen transform and correction matrix, the
// view constants, the box visibility tests against the current camera, and
// a few matrix helpers of the view set-up.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;

// The engine's identity matrix object: passing it where a matrix is optional
// means "no matrix".
extern const QoMtx QoMtxIdentityRecord;
inline bool QoMtxIsIdentityRecord(const QoMtx* m) { return m == &QoMtxIdentityRecord; }

struct QoLight;       // qolight.h
struct QoRenderList;  // qomtl.h
struct QoScene;       // qoscene.h

// ---------------------------------------------------------------------------
// Projectors

// A view's projector: a volume the instances that cast into it are drawn
// into once more, once per sub-view its mask selects, each sub-view with a
// draw list of its own.
constexpr int32_t kQoProjectorSubViews = 8;
struct QoProjectorSubView {
    QoRenderList* list;    // null: the sub-view draws nothing
    const QoScene* scene;  // the scene of the instance drawn into it last
};
struct QoViewProjector {
    uint8_t active;
    uint8_t enabled;
    uint8_t subViewMask;  // bit i selects sub-view i
    QoProjectorSubView subViews[kQoProjectorSubViews];
};

// ---------------------------------------------------------------------------
// View records

constexpr int32_t kQoViews = 3;
constexpr int32_t kQoViewBlockBytes = 704;
constexpr int32_t kQoViewListMax = 32;

struct QoView {
    uint32_t flags[2];  // select the pass kind of the snapshot
    uint32_t viewWord;
    float vpX, vpY, vpW, vpH;  // viewport, fractions of the target
    uint32_t clearWord;
    uint32_t clearMode;
    uint32_t clearColour;  // ARGB
    float clearDepth;
    uint8_t block[kQoViewBlockBytes];  // per-view light state
    int32_t targetIndex;
    int32_t targetWords[2];
    int32_t clipMode;  // below 6: a clip plane is in use; 7 none
    uint8_t clipEnable;
    float clipPlane[4];     // {a, b, c, d} on view-space (x, y, z, 1)
    int32_t listCounts[2];  // list 0: the view's lights; list 1: its shadow lights
    void* lists[2][kQoViewListMax];
    uint8_t lightListEnable;  // clear: the view's light list counts as empty
    int32_t hasCamera;
    QoMtx cameraMtx;  // the viewProjScreen of the camera made current
    // The screen's parameters (QoRndrSetScreenParams) and the blob shadows
    // recorded for it (QoShadowRecordBlob, davade/qo3d/qorenderstate.h).
    uint32_t screenWords[2];
    float screenValue;
    int32_t blobShadows;
    // What the instance draw reads and leaves of the view: a flag byte (set to
    // 0 by every instance draw unless the draw ran the projector test while
    // the byte was set), the lighting-freeze flag (no probe lighting while
    // set) and the projector list (none: the projector test is not run).
    uint8_t drawFlagByte;
    uint8_t lightingFrozen;
    QoViewProjector* projectors;
    int32_t projectorCount;
};

extern QoView QoViews[kQoViews];
// A view record no view index names; QoViewAddLight refuses it.
extern QoView QoViewDefault;
extern int32_t QoViewCurrentIndex;

inline QoView* QoViewCurrentRecord() {
    return QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews ? &QoViews[QoViewCurrentIndex]
                                                                    : &QoViewDefault;
}
inline bool QoViewHasClipPlane(const QoView* v) { return v->clipMode < 6 && v->clipEnable; }
// The light list's count while the list is enabled, else 0.
inline int32_t QoViewLightCount(const QoView* v) {
    return v->lightListEnable ? v->listCounts[0] : 0;
}

void QoViewInit(QoView* view);

// What the render thread needs of a view.
struct QoViewSnapshotRecord {
    uint32_t viewWord;
    int32_t isMain;
    float viewport[4];
    uint32_t clearWord;
    uint32_t clearMode;
    uint32_t clearColour;
    float clearDepth;
    uint8_t block[kQoViewBlockBytes];
    int32_t listCounts[2];
    void* lists[2][kQoViewListMax];
    int32_t passKind;  // 6, 5 or 4
    int32_t targets[3];
    QoMtx cameraMtx;  // zeros without a camera
};
void QoViewSnapshot(QoViewSnapshotRecord* out, const QoView* view);

// Stores the target index in the current view; a nonzero index moves its
// viewport to (0, 0) with the target's size over the back buffer's (each at
// most 1). A zero back-buffer size keeps the viewport.
void QoViewSetTarget(int32_t targetIndex);
// The target sizes QoViewSetTarget reads, in pixels (index 1 to 63).
constexpr int32_t kQoViewTargets = 64;
extern int32_t QoViewTargetSizes[kQoViewTargets][2];

// Appends the light to the view's light list (and marks it in the light);
// false for no light, the default view, an invisible or black light, or a
// full list; true, unchanged, when it is already there.
bool QoViewAddLight(QoView* view, QoLight* light);

// The renderer's three deferred-light lists, one per view: the lights the
// game hands over for the frame. A view's camera set adds its list's enabled
// lights to the view before the other lights of the pool. A list holds the
// lights of the last frame that handed it any, until the first light handed
// in a later frame; a frame that hands it none leaves it empty.
constexpr int32_t kQoDeferredLightLists = kQoViews;
// Appends the light to the list (0 to 2); false for no light, a list out of
// range or a full list (32); true, unchanged, when it is already there.
bool QoDeferredListAddLight(int32_t list, QoLight* light);
// The lights of a list in the order they were handed over; 0 and null out of
// range.
int32_t QoDeferredLightCount(int32_t list);
QoLight* QoDeferredLightAt(int32_t list, int32_t index);
// The end of a frame's tick (QoSystemTick): lights handed from now on are
// the next frame's.
void QoDeferredLightsNextFrame();
void QoDeferredLightsClear();

// ---------------------------------------------------------------------------
// Viewport

struct QoViewportStateRecord {
    float requested[6];  // x, y, width, height, 0, 1
    float transform[6];  // offset x, offset y, scale x, scale y, 0, 1
    float transformed[6];
    float clipped[6];  // what the device gets, fractions of the target
    QoMtx correction;  // clip space of the transformed rect into the clipped one
    // The clipped rect placed in the target in clip units: element 0 and 5
    // its width and height, 12 and 13 its centre's offset (y negated).
    QoMtx placement;
};
extern QoViewportStateRecord QoRndrViewportState;

// Sets the requested viewport (fractions of the screen) and applies it.
void QoRndrSetViewport(float x, float y, float width, float height, int32_t clip);
void QoRndrSetViewportRect(const float* rect);
void QoRndrSetScreenTransform(float offsetX, float offsetY, float scaleX, float scaleY);

struct QoViewConstants {
    QoMtx proj;
    QoMtx view;
    QoMtx viewProj;
    QoMtx invViewProj;
    float nearZ, farZ, depthRange, invM22;
    float invM00, invM11, offsetX, offsetY;  // 1/m00, 1/m11, -m20/m00, -m21/m11
    float left, width, top, height;          // the view volume at the near plane
    QoVec4 position;                         // camera position, w 1
};
extern QoViewConstants QoRndrViewConstantsBlock;
void QoRndrViewConstants(const QoMtx* view, const QoMtx* proj);

// Row 2 the direction, row 3 the position, rows 0 and 1 unit and
// perpendicular to it.
void QoMtxBasisFromDirection(QoMtx* out, const QoVec* direction, const QoVec* position);
// out = table[index] x m.
void QoMtxMulIndexed(const QoMtx* table, uint8_t index, const QoMtx* m, QoMtx* out);
// Ring points (u, v) at the radius through m: positions as points, directions
// (u, v, 0) through rows 0 and 1 only.
void QoMtxTransformRing(const QoMtx* m, QoVec* directions, const float* ring, QoVec* positions,
                        int32_t count, float radius);

// ---------------------------------------------------------------------------
// Box visibility against the current culling set-up

// Set with the current camera (QoViewCullingSet): its view-projection whose
// z column is the view depth, so that z compares with the two distances.
struct alignas(16) QoCullingRecord {
    float viewProj[4][4];
    float nearZ, farZ;
    float clipPlaneWorld[4];  // the current view's clip plane on world points
};
extern QoCullingRecord QoCulling;
void QoViewCullingSet(const QoCamera* camera);

// 1 when the box (min, max, through the matrix when one is given) may be
// visible; a far distance above 0 replaces the culling far value.
int32_t QoViewIsBoxVisible(const QoVec* boxMin, const QoVec* boxMax, const QoMtx* m,
                           float farDistance);
int32_t QoViewIsBoxVisibleDefault(const QoVec* boxMin, const QoVec* boxMax);
// 1 when no plane of the camera (sides, far moved to f when f is nonzero,
// near, and the view's clip plane) has the box outside.
int32_t QoCameraIsBoxVisible(const QoCamera* camera, const QoVec* centre, const QoVec* half,
                             float farDistance);

// Whether the world box (minimum and maximum corners) touches one of the
// current view's projector volumes: none do (0) until the projector code
// installs its query in QoViewProjectorQuery.
int32_t QoViewProjectorTest(const QoVec* boxMin, const QoVec* boxMax);
using QoViewProjectorQueryFn = int32_t (*)(const QoView* view, const QoVec* boxMin,
                                           const QoVec* boxMax);
extern QoViewProjectorQueryFn QoViewProjectorQuery;

// Views, viewport, constants and culling back at their start values.
void QoViewResetForTests();
