// The engine views the render thread draws each frame, and the drawing
// services its render frame runs: the pass stack, the draw-list replay, the
// binding of targets and viewports, the colour-write and scissor states, the
// views' scene steps, captures and the end of a view; and the per-frame state
// of the draw-list building that the system tick resets.
//
// Drawing itself (the replay of draw-list commands through the device, the
// scene renderer's camera and shadow set-up) is not here yet: each service
// does what is written below and records its call in QoRenderTrace, so that
// the order and the conditions of a rendered frame can be checked.
#pragma once

#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qoview.h"
#include "platform/ui_window.h"

#include <cstdint>

struct QoDrawList;  // a draw list built in the render buffer
struct QoCamera;
struct QoRndrLight;
struct QoVolumeLight;

constexpr int32_t kQoEngineViews = 3;
constexpr int32_t kQoEngineViewSlots = 7;
constexpr int32_t kQoCaptureRecords = 16;

// The draw-list slots of a view, in the order the render frame visits them.
enum : int32_t {
    kQoViewSlotScene = 0,
    kQoViewSlotDeferred = 1,  // deferred lighting
    kQoViewSlot2 = 2,
    kQoViewSlot3 = 3,
    kQoViewSlotEffects = 4,
    kQoViewSlot5 = 5,
    kQoViewSlotOverlay = 6,
};

// A view's phase callbacks (the framework's and the game's render phases),
// run by the view loop (QoRndrDrawViews, davade/qo3d/qorndrviews.h) on the
// main thread with the view and the phase's user word.
using QoEngineViewCallback = void (*)(int32_t view, void* argument);

// The view loop's seven phases, one draw pass each; phase p's pass replays
// from slot p. Phase 7: the view is done.
constexpr int32_t kQoViewPhases = 7;
constexpr int32_t kQoViewPhaseDone = 7;
constexpr int32_t kQoViewBackgroundPoints = 8;
constexpr int32_t kQoViewClipPoints = 5;
constexpr int32_t kQoViewVolumeLights = 8;

struct QoEngineView {
    uint8_t active;  // view 0 is always rendered; views 1 and 2 only while set
    // One set of seven slots per half of the render buffer: the main thread
    // fills the set of the half it builds in, the render thread replays the
    // set of the half handed over. Null slots are empty.
    QoDrawList* slots[2][kQoEngineViewSlots];
    // Engine clear flags (QoRndrClear), colour and depth; before the program
    // sets them: colour, depth and stencil (0xB00), grey, the far plane.
    uint32_t clearFlags = 0xB00;
    uint32_t clearColour = 0xFF808080;
    float clearDepth = 1.0f;
    const plat::ui::Rect* clearRects;  // null: the whole target
    uint32_t clearRectCount;
    QoCamera* camera;
    float viewMatrix[16];  // the camera matrices handed to the deferred filter
    float projectionMatrix[16];
    int32_t postEffectTarget;              // 0: none
    int32_t captureTargets[2] = {-1, -1};  // capture record numbers, -1 none
    void* lights;
    // The view's render-light records (made at the frame hand-over): the
    // deferred filter's list, and the forward lights of slot 0 (the view's
    // directional light) and slot 1 (its point light).
    QoRndrLight* rndrLights[32];
    int32_t rndrLightCount;
    QoRndrLight* forwardLights[2];
    // Of the list's records: their shadow bytes OR-ed, and the light flags
    // (bit 7: one lights the scene with its first fade word set, bit 6: with
    // its second, bit 5: one lights the scene and is not of mode 3).
    uint8_t lightShadows;
    uint8_t lightFlags;
    uint8_t depthPrePass;    // slot 0 asks for a depth pre-pass
    uint8_t stencilShadows;  // the view wants stencil shadows
    // Where its draw phases go (QoPostSelectViewTargets, qopostchain.h): it
    // renders through the scene targets, asks for extra targets, the pass
    // kind of its final pass, and kept off the back buffer.
    int32_t sceneTargetsWord;
    uint8_t extraTargets[4];
    int32_t finalPassKind;
    int32_t keepOffBackBuffer;
    int32_t screenKind;
    int32_t frameWords[2];  // cleared with the view's lights after each frame
    // The view loop's part: a callback and its user word per phase (phase
    // 3's is not called: the phase is the engine's own), the pass mark of
    // each phase in the last frame (the index in the frame's pass list, -1
    // none), phase 1's switch, the view rectangle (fractions of the target),
    // the post-effect settings, the background polygon (a fan around its
    // first point, in the 2-D coordinates of the screen) and the current
    // phase.
    QoEngineViewCallback callbacks[kQoViewPhases];
    void* callbackArguments[kQoViewPhases];
    int32_t passMarks[kQoViewPhases] = {-1, -1, -1, -1, -1, -1, -1};
    uint8_t phase1On;
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    QoPostEffectSettings postEffectSettings;
    int32_t backgroundCount;
    float backgroundPoints[kQoViewBackgroundPoints][2];
    int32_t phase;
    // The view's clip polygon (a diagonal split of the screen): up to
    // kQoViewClipPoints points (x, y, z, w) in clip space, in order around
    // it; fewer than 3 leave the view a rectangle.
    float clipPoints[kQoViewClipPoints][4];
    int32_t clipPointCount;
    // The view's volume lights for its light-volume pass (null slots are
    // skipped), and its switch for the stencil-marked effect of the
    // stencil-values pass (stencilShadows above is the other one).
    QoVolumeLight* volumeLights[kQoViewVolumeLights];
    int32_t volumeLightCount;
    uint8_t stencilEffect;
};

extern QoEngineView QoEngineViews[kQoEngineViews];
// A list drawn last over the whole screen, null when there is none.
extern QoDrawList* QoFinalOverlayList;
// Set: no depth pre-pass is drawn, whatever slot 0 asks.
extern uint8_t QoDepthPrePassOverride;

// The slots the main thread fills this frame, and the slots the render thread
// replays (those of the half handed over; set 0 before the first hand-over).
QoDrawList** QoEngineViewBuildSlots(int32_t view);
QoDrawList** QoEngineViewRenderSlots(int32_t view);

// Sets the view active with its clear flags, colour and depth (and no clear
// rectangles). Other view numbers change nothing.
void QoEngineViewSetClear(int32_t view, uint32_t flags, uint32_t colour, float depth);

// ---------------------------------------------------------------------------
// The frame handed to the render thread

// What the render thread draws a frame with besides the draw lists in the
// views' slots: the main thread takes it at the frame's hand-over (under the
// render-list and device locks, QoEngineViewHandOver) into the record of the
// render-buffer half it hands over, beside that half's slots. The render
// thread reads only the record of the half handed over, so it draws with the
// values of the frame it draws while the main thread already moves the frame
// count, the frame time, the pause and the views' settings on for the next.
//
// The post-effect settings are the render thread's own copy: the post-effect
// control masks their requests in place, and the speed-blur and occlusion
// filters keep addresses into them for the frame (the record stays until its
// half is handed over again, two frames on).
struct QoRenderFrameRecord {
    uint32_t frameNumber;  // QoFrameCount of the frame
    float frameTime;       // the last ended frame's time (QoFrameTime)
    uint8_t timePaused;    // QoTimePaused
    // The views' clear colours, which the render frame clears their scenes
    // with (the view exposure set-up scales the copy for the scene).
    uint32_t clearColour[kQoEngineViews];
    QoPostEffectSettings postEffectSettings[kQoEngineViews];
    // The main camera's place (QoCameraMain): the render frame sorts its
    // item batches by the distance to it.
    float cameraPosition[3];
};
// One record per render-buffer half.
extern QoRenderFrameRecord QoRenderFrames[2];

// Fills the record of the half being built from the frame's values and the
// views' settings; the render buffer's flip calls it just before it hands
// the half over.
void QoEngineViewHandOver();
// The record of the half handed over (half 0's before the first hand-over).
QoRenderFrameRecord& QoRenderFrameHanded();
// The record the render frame draws with, at its start: the handed one.
// Before the first hand-over no render thread draws (a hand-over wakes it),
// and half 0's record is taken then from the frame's values as they are.
QoRenderFrameRecord& QoRenderFrameBegin();
// The number of the frame the render side draws: the handed record's
// (QoFrameCount before the first hand-over). The render side stamps the
// targets it binds with it.
uint32_t QoRenderFrameNumber();

// ---------------------------------------------------------------------------
// Draw-list building state, reset by the system tick once per frame.

constexpr int32_t kQoDrawListFrameRecords = 16;

struct QoDrawListState {
    int32_t currentMaterial;  // -1 none
    int32_t counters[2];
    int32_t frameRecords[kQoDrawListFrameRecords];  // the first word of each per-frame record
};
extern QoDrawListState QoDrawListFrameState;
void QoDrawListFrameReset();

// ---------------------------------------------------------------------------
// Render-thread services

// The current pass stack; the top is the pass being drawn (QoRenderPassId),
// -1 when the stack is empty. Pushing onto a full stack (16) and popping an
// empty one change nothing.
extern int32_t QoRenderPassId;
void QoPushRenderPhase(int32_t pass);
void QoPopRenderPhase();
int32_t QoRndrPassDepth();

// The view the render frame draws, made current by QoViewMakeCurrent: the
// render side's current view. The main thread's view loop has its own
// (QoViewCurrentIndex, qoview.h) for the frame it builds.
extern int32_t QoRenderViewIndex;

// The current viewport as fractions of the target: kept in
// QoRndrViewportFraction (davade/qo3d/qodevicelayer.h), the clip switch in
// QoRndrViewportClamp; QoRndrSetViewport is in davade/qo3d/qoview.h.
extern int32_t QoRndrViewportClamp;
// The view's selected lights; the view made current (QoRenderViewIndex; a
// number outside the views makes view 0 current); its scene set-up
// (camera, shadows) and pass preparation; its scene finished; its lights and
// two per-frame words cleared; its end in the device layer.
void QoViewSelectLights(int32_t view);
void QoViewMakeCurrent(int32_t view);
void QoViewSceneSetup(int32_t view);
void QoViewPassPrepare(int32_t view);
void QoViewSceneFinish(int32_t view);
void QoViewClearLights(int32_t view);
void QoViewEnd(int32_t view);
// Binds the view's render targets and viewport.
void QoViewBindTargets(int32_t view);
// The viewport of the pass being drawn.
void QoRndrSetPassViewport();
// Replays a draw list; the depth pre-pass of slot 0.
void QoDrawListReplay(int32_t view, int32_t slot, QoDrawList* list);
// Draws the current view's (QoRenderViewIndex) list of a layer (a slot of
// its render set) with the draw mode word set to `mode`; the word is left
// as the mode. A layer outside the slots draws nothing.
void QoDrawLayerInMode(int8_t layer, int32_t mode);
void QoDrawListReplayPrePass(int32_t view, QoDrawList* list);
// Replays the final overlay list.
void QoDrawListReplayFinalOverlay(QoDrawList* list);
// The colour-write mask, 0 (off) or 15 (all channels), through the device
// layer's QoRndrSetColourWrite; and the scissor test.
void QoRndrSetColourWrites(uint32_t mask);
void QoRndrSetScissorTest(uint32_t on);
// Binds the back buffer's colour and depth targets (QoRndrSetBackBufferTargets).
void QoRndrBindBackBufferTargets();
// Binds the scene targets (once per frame, when their state asks for it).
void QoRndrBindSceneTargetsOnce();
// Forgets the 16 cached sampler bindings (QoRndrSamplerCacheInvalidate), and
// the device's current shader object.
void QoRndrForgetSamplerBindings();
void QoRndrForgetShaderObject();
// The shader manager closes the pass.
void QoShaderManagerClosePass();

// A capture record: when it holds a capture, taking the view's capture
// counts it.
struct QoCaptureRecord {
    void* capture;
    int32_t taken;
};
extern QoCaptureRecord QoCaptureRecords[kQoCaptureRecords];
// Takes the capture of record `record` when the number names one of the 16
// records and that record has a capture.
void QoRndrTakeCapture(int32_t view, int32_t record);

// ---------------------------------------------------------------------------
// The trace of the services above (and of the post-filter steps and the
// frame end's device calls): the first kQoRenderTraceMax calls are kept, the
// count goes on.

enum QoRenderOp : uint8_t {
    kQoRopNone,
    kQoRopViewLights,
    kQoRopViewCurrent,
    kQoRopSceneSetup,
    kQoRopPassPrepare,
    kQoRopPassPush,  // arg: the pass
    kQoRopPassPop,
    kQoRopViewport,  // arg: 1 for the full screen, 0 otherwise
    kQoRopBindView,
    kQoRopPassViewport,
    kQoRopClear,         // arg: the clear flags
    kQoRopColourWrites,  // arg: the mask
    kQoRopScissor,       // arg: on
    kQoRopDrawPrePass,
    kQoRopDrawList,  // arg: the slot
    kQoRopSceneTargets,
    kQoRopForgetSamplers,
    kQoRopForgetShader,
    kQoRopShaderPassClose,
    kQoRopCapture,  // arg: the record
    kQoRopSceneFinish,
    kQoRopClearLights,
    kQoRopViewEnd,
    kQoRopFinalOverlay,
    kQoRopBackBufferTargets,
    // Post-filter steps (davade/qo3d/qopostframe.h, qopostchain.h).
    kQoRopFrameStart,
    kQoRopForwardLights,
    kQoRopDeferredLights,  // arg: the view's light count
    kQoRopChainRun,        // arg: toBackBuffer (QoPostFilterChainRun, qopostchain.h)
    kQoRopPostEffects,     // arg: 1 when an effect ran
    kQoRopPassBegin,       // arg: the target state (QoPostPassBegin, qopostchain.h)
    // Passes of other parts and the end of the frame.
    kQoRopStencilShadows,
    kQoRopLightPass,
    kQoRopVertexConstant,  // arg: the register
    kQoRopEndScene,
    kQoRopPresent,
    // The framework's render steps on the main thread (davade/qo3d/qorndrpass.h).
    kQoRopPassReset,   // arg: the argument
    kQoRopPassAppend,  // arg: the pass count after it
    kQoRopViewClear,   // arg: the clear flags
    kQoRopSetCamera,   // arg: the camera's pool index (-1 the main camera)
    // A device owner recreating or releasing its objects (davade/qo3d/qorndrowners.h).
    kQoRopDeviceOwner,  // arg: the owner (QoDeviceOwner)
    // The filter chain's passes (davade/qo3d/qopostservices.h).
    kQoRopMarkerPush,  // arg: the marker
    kQoRopMarkerPop,   // arg: the marker popped (-1 none)
    kQoRopFilterPass,  // arg: the pass kind
    kQoRopFilterDraw,
    kQoRopFilterReset,
    kQoRopFilterConstants,
    kQoRopUnbindSource,  // arg: the stage
    // The view's passes after its scene (qovolumelight.h, qorndrframe.h).
    kQoRopVolumeLights,  // arg: the view's volume lights
    kQoRopStencilValues,
    kQoRopCount
};

constexpr int32_t kQoRenderTraceMax = 256;

struct QoRenderTraceEntry {
    uint8_t op;
    int8_t view;  // -1 when the call names none
    int32_t arg;
};
struct QoRenderTraceRecord {
    QoRenderTraceEntry entries[kQoRenderTraceMax];
    int32_t count;
};
extern QoRenderTraceRecord QoRenderTrace;

void QoRenderTraceAdd(uint8_t op, int32_t view, int32_t arg);
// The operation's name, as in "PassPush"; "" outside the table.
const char* QoRenderOpName(uint8_t op);

// Views, lists, pass stack, captures, draw-list state and trace cleared.
void QoEngineViewResetForTests();
