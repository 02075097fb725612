// Where the post-processing passes and several scene passes draw, and how:
// the target states (kQoTarget*, davade/qo3d/qodevicelayer.h), the clear of
// the current targets, the two shared working targets, the full-screen
// meshes and their draws, the unit-mesh draws, the matrix and constant-array
// uploads, and the per-frame double buffer; with the renderer's two start-up
// steps of the post-effect targets and buffers.
//
// Render thread with the device lock held, and the start-up (main thread,
// device lock held).
#pragma once

#include "davade/qocore/qoarray.h"
#include "platform/ui_window.h"

#include <cstdint>

namespace plat::gfx {
class Resource;
}
struct QoMtx;
struct QoRenderMesh;
struct QoTexture;

// Engine clear flags of QoRndrClear.
enum : uint32_t {
    kQoClearColour = 0x100,
    kQoClearDepthStencil = 0x200,
    kQoClearStencil = 0x800,
};

// Binds the targets of a target state: 1, 2 and 3 the scene targets
// (QoRndrSetSceneTargets with (0, 1), (1, 1) and (1, 0)), 4 the back buffer;
// any other state binds nothing. The state is recorded in QoRndrPassKind and
// the viewport applied again.
void QoRndrSetTargetState(int32_t state);

// The width and height in pixels of colour target 0 as bound now (the
// current target size when none is known).
void QoRndrCurrentTargetSize(uint32_t* width, uint32_t* height);

// Clears the current targets: kQoClearColour the colours, kQoClearDepthStencil
// depth and stencil, kQoClearStencil the stencil. The colour has red in its
// low byte (red and blue are exchanged for the device). In target state 5
// only the colour is cleared unless the render texture has a depth target;
// depth flags are dropped while no depth surface is bound. In states 1 and 2
// without a depth texture, a depth clear also clears the scene depth target
// (a colour target) to 0xFFFFFFFF, the farthest depth. With rectangles only
// they are cleared, cut into bands of 32 rows of the viewport (the last band
// reaching its bottom). The depth goes with stencil 0. Afterwards the
// state's targets are stamped with the frame number (QoTexture::
// lastUseFrame): state 1 the scene colour target and the extra and depth
// targets bound, 2 the scene colour and depth targets, 3 the scene colour
// target, 5 the render texture; the last one stamped is returned (null for
// none).
QoTexture* QoRndrClear(uint32_t flags, uint32_t colour, float depth, const plat::ui::Rect* rects,
                       uint32_t count);

// ---------------------------------------------------------------------------
// Working targets

// The two render targets the blur and the filters use as scratch space, at
// the screen size capped to 512 x 512 (powers of two on a device that only
// takes those).
struct QoRndrWorkingTargetRecord {
    QoTexture* targets[2];
    int32_t width;
    int32_t height;
};
extern QoRndrWorkingTargetRecord QoRndrWorkingTargets;
// The working size for a screen: min(width, 512) x min(height, 512), each
// rounded down to a power of two when the device's texture capabilities ask
// for powers of two (or take others only under conditions).
void QoRndrWorkingSize(uint32_t width, uint32_t height, int32_t* outWidth, int32_t* outHeight);
// Records the working size and makes both targets at it (made the first
// time, re-made at the new size after). A target the device refuses stays
// null.
void QoRndrWorkingTargetsResize(uint32_t width, uint32_t height);
// Frees the first working target and clears its pointer.
void QoRndrWorkingTargetFreeFirst();

// The glow falloff kernel: nine weights w4 .. w1, w0, w1 .. w4 with
// wn = (1/1.5)^n, scaled so that they sum to 1.
constexpr uint32_t kQoRndrGlowKernelTaps = 9;
extern QoArray<float> QoRndrGlowKernel;
// Makes the first working target at the working size (one level, the
// render-target usage with the glow bit, format 102; re-sized when there is
// one) and fills the glow kernel. Null, with the kernel filled,
// when the size is not known yet or the device refuses the target.
QoTexture* QoRndrCreateGlowTarget();

// Exchanges scene target 0 with scene target 2, with their surfaces.
void QoRndrSwapSceneTargets();

// The renderer's shared device object, made by the device layer (null while
// there is none).
extern plat::gfx::Resource* QoRndrSharedDeviceObject;
// Releases it and clears the pointer.
void QoRndrSharedDeviceObjectRelease();

// ---------------------------------------------------------------------------
// Full-screen meshes and unit meshes

// The full-screen mesh holds 13 copies of a triangle covering its target:
// copy 0 for targets that are not square, copy k + 1 for a square target of
// side 2048 >> k. The second full-screen mesh is a grid of screen tiles. The
// table mesh is the unit sphere (kQoPrimSphereVertices, qoprimmesh.h), the
// unit box has its corners at -1 and 1 on each axis (the corners and faces of
// kQoPrimBoxIndexList, wound alike), and the unit cone has 36 segments and
// depth 1 (QoPrimConeVertices); their vertices are positions. Each is made
// with the full-screen meshes (null: its draw draws nothing).
// The view clip polygon's two rings of kQoRndrPolygonRing meshes (the
// polygon's levels and its centre, davade/qo3d/qoviewpolygon.h) are made
// with them too.
constexpr int32_t kQoRndrPolygonRing = 3;
struct QoRndrUnitMeshRecord {
    QoRenderMesh* fullScreen;
    QoRenderMesh* fullScreen2;
    QoRenderMesh* table;
    QoRenderMesh* box;
    QoRenderMesh* cone;
    QoRenderMesh* polygon[kQoRndrPolygonRing];
    QoRenderMesh* centre[kQoRndrPolygonRing];
};
extern QoRndrUnitMeshRecord QoRndrUnitMeshes;
// Draws post passes with the view's own mesh in place of the full-screen
// mesh (null: the full-screen mesh).
extern QoRenderMesh* QoRndrViewPassMesh;

// The copy of the full-screen mesh for a target: k + 1 when the target is
// square with side s, k the halvings that take 2048 to s or below (at most
// 11); 0 otherwise.
int32_t QoRndrFullScreenCopy(uint32_t width, uint32_t height);
// Draws the copy of the full-screen mesh that fits the current target with
// what is bound; texel i of a target-sized texture lands on pixel i. While
// a view clip polygon is in force the same level of the current polygon
// mesh is drawn instead (its three triangle slots).
void QoRndrDrawFullScreen();
// QoRndrDrawFullScreen with the view's mesh when there is one.
void QoRndrDrawFullScreenForView();
// The unit meshes; each but the first draws nothing with `skip` set.
void QoRndrDrawFullScreen2();
void QoRndrDrawTableMesh(uint8_t skip);
void QoRndrDrawUnitBox(uint8_t skip);
void QoRndrDrawUnitCone(uint8_t skip);
// Writes both full-screen meshes again for the current screen size (after a
// device reset, whose new size the first copy follows).
void QoRndrFullScreenMeshesWrite();

// The backdrop: unless drawing is suppressed (QoRndrDrawState.suppressed),
// the refresh step runs when one is installed, constant 57 takes the colour
// of the fog record in force (black without one) with the alpha 1, or with
// `keptAlpha` the element 15 the last matrix upload kept
// (QoRndrBackdropAlpha), and the mesh is drawn at the current animation
// frame (QoRndrDrawState.frameWord).
void QoRndrDrawBackdrop(QoRenderMesh* mesh, uint8_t keptAlpha);
extern void (*QoRndrBackdropRefresh)();

// ---------------------------------------------------------------------------
// Matrix and constant-array uploads

// Uploads the matrix as constant 18 with its elements 14 and 15 taken as 0
// and 1 (the matrix is left as it was); its element 15 is kept for the next
// backdrop colour (QoRndrBackdropAlpha). In target state 4 the matrix that
// follows it (matrix[1]) goes up as constant 138 too.
void QoRndrUploadMatrix(const QoMtx* matrix);
extern float QoRndrBackdropAlpha;
// The sky's form: QoRndrUploadMatrix, then the fade from the two matrices
// (a, b, c the dot products of their first, second and third rows' x, y
// and z; m = 3 min(a, b, c) - 2 within [0, 1]; f = 0.8 m^3 + 0.2) goes up as
// constant 139 (f k1, f k2, 0, 0) with the renderer's two sky parameters;
// then the after-matrix step runs when one is installed.
void QoRndrUploadSkyMatrix(const QoMtx* matrix);
extern float QoRndrSkyParams[2];
extern void (*QoRndrSkyAfterMatrix)();
// Constant 78 from `count` floats: (count + 3) / 4 registers, at most 32 (the
// last register filled up with zeros); constant 77 from `count` four-float
// entries, at most 8. Nothing for a count of 0 or less.
void QoRndrUploadFloatArray(int32_t count, const float* floats);
void QoRndrUploadEntryArray(int32_t count, const float* entries);

// ---------------------------------------------------------------------------
// The per-frame double buffer

// Two zeroed buffers of one size, a fill counter, and the current one.
struct QoRndrDoubleBufferRecord {
    uint8_t* buffers[2];
    uint32_t size;
    uint32_t fill;
    uint8_t* current;
};
extern QoRndrDoubleBufferRecord QoRndrDoubleBuffer;
// Makes both buffers of `size` bytes: from the start-up cursor (aligned to 32,
// the cursor moved past both) when one is given, else from the engine heap;
// zeroed, the fill counter 0 and buffer 0 current. Heap buffers made before
// go back to the heap first. False (the record left empty, the cursor
// unmoved) when they do not fit below `end` or the heap refuses them.
bool QoRndrDoubleBufferCreate(uint32_t size, uintptr_t* cursor, uintptr_t end);

// ---------------------------------------------------------------------------
// The renderer's post-effect start-up steps (run by QoPostEffectInit)

// Before the filters make their targets: the device record learns whether
// the scene needs a depth texture (a filter that reads scene depth and a
// device that offers one) and whether the scene targets are off (no filter),
// the shader set-up whether materials keep their deferred pass bits (the
// deferred filter exists); the scene targets are made again when the depth
// texture wish changed; the working targets are made for the screen size.
struct QoPostTargetWishes {
    uint8_t readsSceneDepth;
    uint8_t anyFilter;
    uint8_t deferred;
};
void QoRndrPostTargetsInit(const QoPostTargetWishes* wishes, uint32_t width, uint32_t height);
// Before the filters make their shaders: the full-screen meshes and the
// double buffer from the start-up buffer. False when they do not fit.
bool QoRndrPostBuffersInit(uintptr_t* cursor, uintptr_t* end, uint32_t width, uint32_t height);

// The double buffer's size.
constexpr uint32_t kQoRndrDoubleBufferSize = 0x10000;

// Before the device goes (the shut-down): the full-screen and unit meshes
// with their buffers and the full-screen declaration, the working targets
// and the shared device object are given back. The double buffer is kept.
void QoRndrPostDeviceObjectsRelease();

// Gives back the meshes, their device objects and heap double buffers, and
// forgets the records above (the working targets are forgotten, not freed:
// the pool's reset frees them).
void QoPostDrawResetForTests();
